// Finding organisations on the large demo city (50 000 firms): the firm search by name words,
// phone, street alone and comment words, the rubricator's filter while typing "кафе" over the
// whole category tree, and listing the largest category. Beside each search, the same question
// asked of SQLite directly as a LIKE query with bound parameters over the same tables, for
// comparison.
//
// Usage: bench_firm_search [RUNS] [--city DIR]
//   RUNS     runs per figure (default 15; medians are reported)
//   --city   where the large city is kept (default /tmp/gradnik-bench-large-city); it is built
//            there once, on the first run, and reused afterwards
//   --only   measure only the figure of that name (for profiling)

#include "BenchCity.h"
#include "BenchSupport.h"
#include "DataMod.h"
#include "QuietGuideServices.h"
#include "Rubrikator.h"
#include "RubrikatorTree.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

const char *const kDefaultCity = "/tmp/gradnik-bench-large-city";

// Processor time of this thread in milliseconds: unlike the wall clock, it does not grow while
// other processes hold the processor.
double threadCpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// Median processor time of the last medianMs, for the information lines.
double g_lastCpuMs = 0;

// Median of `runs` wall-clock timings of `work` in milliseconds; `work` runs once more
// beforehand so that first-use costs (reading columns into the row cache) stay out of the figure.
double medianMs(int runs, const std::function<void()> &work)
{
    work();
    std::vector<double> times, cpu;
    for (int r = 0; r < runs; ++r) {
        const double c0 = threadCpuMs();
        const double t0 = bench::nowMs();
        work();
        times.push_back(bench::nowMs() - t0);
        cpu.push_back(threadCpuMs() - c0);
    }
    g_lastCpuMs = bench::median(cpu);
    return bench::median(times);
}

// Median of `runs` values of `timedWork`, which measures the part that counts itself and
// returns its milliseconds; it runs once more beforehand.
double medianOfTimed(int runs, const std::function<double()> &timedWork)
{
    timedWork();
    std::vector<double> times;
    for (int r = 0; r < runs; ++r)
        times.push_back(timedWork());
    return bench::median(times);
}

// One statement of the comparison: firm IDs by a LIKE query with bound values.
int sqlCount(TDatabase &db, const QString &sql, const std::vector<QVariant> &binds)
{
    TDatabase::Query q(db, sql);
    if (!q.ok() || !q.bind(binds))
        return -1;
    int n = 0;
    while (q.step() == 100 /* SQLITE_ROW */)
        ++n;
    return n;
}

QVariant like(const QString &text)
{
    return QVariant(QLatin1Char('%') + text + QLatin1Char('%'));
}

} // namespace

int main(int argc, char **argv)
{
    bench::offscreenByDefault();
    QApplication app(argc, argv);
    int runs = 15;
    QString dir = QString::fromLatin1(kDefaultCity);
    QString only;
    const QStringList args = QApplication::arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--city") && i + 1 < args.size())
            dir = args[++i];
        else if (args[i] == QLatin1String("--only") && i + 1 < args.size())
            only = args[++i];
        else if (args[i].toInt() > 0)
            runs = args[i].toInt();
    }
    if (!bench::ensureDemoCity(dir, democity::CitySize::Large, "bench_firm_search"))
        return 1;

    TDM dm(dir);
    if (!dm.OpenDatabases(false)) {
        std::fprintf(stderr, "bench_firm_search: %s\n", qPrintable(dm.OpenError()));
        return 1;
    }
    TDatabase &db = *dm.BaseDatabase();

    // The street with the most firm addresses, and its busiest house.
    QString street, house;
    {
        TDatabase::Query q(db,
            QStringLiteral("SELECT s.NAME, count(*) AS n FROM \"Address.ADT\" a JOIN \"Street.ADT\" s "
                           "ON s.ID = a.Street GROUP BY a.Street ORDER BY n DESC LIMIT 1"));
        if (q.ok() && q.step() == 100)
            street = q.value(0).toString();
    }
    {
        TDatabase::Query q(db,
            QStringLiteral("SELECT a.House, count(*) AS n FROM \"Address.ADT\" a JOIN \"Street.ADT\" s "
                           "ON s.ID = a.Street WHERE s.NAME = ? GROUP BY a.House ORDER BY n DESC LIMIT 1"));
        if (q.ok() && q.bind({ QVariant(street) }) && q.step() == 100)
            house = q.value(0).toString();
    }
    // The phone of some firm, without dashes as the firm index keeps it.
    QString phone;
    for (const TypeMainTable &firm : dm.FirmIndex)
        if (firm.Phones.trimmed().size() >= 6) {
            phone = firm.Phones.trimmed().section(QLatin1Char(' '), 0, 0);
            break;
        }
    // The largest category.
    int category = -1;
    {
        TDatabase::Query q(db,
            QStringLiteral("SELECT KATEG, count(*) AS n FROM \"Tovar.ADT\" GROUP BY KATEG ORDER BY n DESC LIMIT 1"));
        if (q.ok() && q.step() == 100)
            category = q.value(0).toInt();
    }

    struct Search {
        const char *figure;
        QString street, house, name, phone, comment;
        bool needSite = false;
    };
    const std::vector<Search> searches = {
        { "search_name_one_word_ms", {}, {}, QStringLiteral("кафе"), {}, {} },
        { "search_name_two_words_ms", {}, {}, QStringLiteral("кафе  восток"), {}, {} },
        { "search_phone_ms", {}, {}, {}, phone, {} },
        { "search_street_only_ms", street, {}, {}, {}, {} },
        { "search_comment_ms", {}, {}, {}, {}, QStringLiteral("парковка посетителей") },
        // Searches without a pre-selection that read every firm's rows.
        { "search_site_only_ms", {}, {}, {}, {}, {}, true },
        { "search_street_and_comment_ms", street, {}, {}, {}, QStringLiteral("карты"), false },
        { "search_street_and_name_ms", street, house, QStringLiteral("о"), {}, {}, false },
    };
    std::vector<std::pair<const char *, double>> figures;
    auto skip = [&](const char *figure) { return !only.isEmpty() && only != QLatin1String(figure); };
    for (const Search &s : searches) {
        if (skip(s.figure))
            continue;
        int found = 0;
        const double ms = medianMs(runs, [&] {
            dm.SearshFirms(s.street, s.house, true, s.name, s.phone, s.comment, {}, {}, s.needSite, false);
            found = dm.FirmFilterIDs.size();
        });
        std::printf("%s: %d firms, processor time %.3f ms\n", s.figure, found, g_lastCpuMs);
        figures.push_back({ s.figure, ms });
    }

    // The same questions as LIKE queries (SQLite's LIKE folds Latin letters only; the counts are
    // for orientation, the times are the point).
    struct SqlSearch {
        const char *figure;
        QString sql;
        std::vector<QVariant> binds;
    };
    const std::vector<SqlSearch> sqlSearches = {
        { "search_name_one_word_sql_ms", QStringLiteral("SELECT ID FROM \"Main.ADT\" WHERE Name LIKE ?"),
            { like(QStringLiteral("кафе")) } },
        { "search_name_two_words_sql_ms",
            QStringLiteral("SELECT ID FROM \"Main.ADT\" WHERE Name LIKE ? AND Name LIKE ?"),
            { like(QStringLiteral("кафе")), like(QStringLiteral("восток")) } },
        { "search_phone_sql_ms",
            QStringLiteral("SELECT DISTINCT Link FROM \"Address.ADT\" WHERE replace(Phone, '-', '') LIKE ? OR "
                           "replace(FAX, '-', '') LIKE ?"),
            { like(phone), like(phone) } },
        { "search_street_only_sql_ms",
            QStringLiteral(
                "SELECT a.Link FROM \"Address.ADT\" a JOIN \"Street.ADT\" s ON s.ID = a.Street WHERE s.NAME LIKE ?"),
            { QVariant(street) } },
        { "search_comment_sql_ms", QStringLiteral("SELECT Link FROM \"Remarks.ADT\" WHERE Text LIKE ? AND Text LIKE ?"),
            { like(QStringLiteral("парковка")), like(QStringLiteral("посетителей")) } },
    };
    for (const SqlSearch &s : sqlSearches) {
        if (skip(s.figure))
            continue;
        int rows = 0;
        const double ms = medianMs(runs, [&] { rows = sqlCount(db, s.sql, s.binds); });
        std::printf("%s: %d rows, processor time %.3f ms\n", s.figure, rows, g_lastCpuMs);
        figures.push_back({ s.figure, ms });
    }

    // The rubricator: the filtering that runs once "кафе" has been typed, over the whole tree.
    if (!skip("rubricator_filter_ms")) {
        const RubrikatorTree full = rubrikator::BuildTree(dm);
        int shown = 0;
        const double filterMs = medianMs(
            runs, [&] { shown = rubrikator::nodeCount(rubrikator::FilterTree(full, QStringLiteral("кафе"))); });
        std::printf("rubricator: %d categories, %d shown for \"кафе\"\n", rubrikator::nodeCount(full), shown);
        figures.push_back({ "rubricator_filter_ms", filterMs });
    }
    // The same in the frame: the narrowed tree shown, expanded and sorted in the tree widget.
    if (!skip("rubricator_filter_frame_ms")) {
        QuietGuideServices guide(nullptr, &dm);
        TFrameRubrikator frame(&guide);
        frame.Timer2.stop();
        frame.resize(260, 500);
        frame.show();
        frame.BuildTree();
        frame.SetRubrikatorActive(true);
        const double frameMs = medianOfTimed(runs, [&] {
            frame.FilterTree(QString());
            QApplication::processEvents();
            const double t0 = bench::nowMs();
            frame.FilterTree(QStringLiteral("кафе"));
            QApplication::processEvents(); // sorting and painting
            return bench::nowMs() - t0;
        });
        figures.push_back({ "rubricator_filter_frame_ms", frameMs });
    }

    if (!skip("show_category_firms_ms")) {
        int listed = 0;
        const double categoryMs = medianMs(runs, [&] { listed = dm.CategoryFirmIDs(category); });
        std::printf("largest category %d: %d firms, processor time %.3f ms\n", category, listed, g_lastCpuMs);
        figures.push_back({ "show_category_firms_ms", categoryMs });
    }
    if (!skip("show_category_firms_sql_ms")) {
        const double categorySqlMs = medianMs(runs, [&] {
            sqlCount(db,
                QStringLiteral(
                    "SELECT m.ID FROM \"Tovar.ADT\" t JOIN \"Main.ADT\" m ON m.ID = t.Link WHERE t.KATEG = ?"),
                { QVariant(category) });
        });
        figures.push_back({ "show_category_firms_sql_ms", categorySqlMs });
    }

    double load[1] = { 0 };
    if (getloadavg(load, 1) < 1)
        load[0] = -1;
    std::printf("%d runs (medians), load average %.2f; targets: every search <= 50 ms, rubricator filter <= 30 ms\n",
        runs, load[0]);
    for (const auto &[figure, ms] : figures)
        bench::headline(figure, ms, "ms");
    return 0;
}
