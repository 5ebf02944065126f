// The forgiving search and the "open now" filter on the large demo city (50 000 firms): the
// drop-down's answers after every keystroke of 200 typing sequences (plain words, typos, the
// wrong keyboard layout, Latin spelling, two words), the "open now" filter over every firm, and
// the time and memory of building the index at start-up.
//
// Usage: bench_smart_search [RUNS] [--city DIR]
//   RUNS     runs of the open-now filter (default 15; medians are reported)
//   --city   where the large city is kept (default /tmp/gradnik-bench-large-city; built there
//            once, on the first run)

#include "BenchCity.h"
#include "BenchSupport.h"
#include "DataMod.h"
#include "SmartSearchIndex.h"
#include "SmartText.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cstdio>

namespace {

constexpr int kSequences = 200;
constexpr int kSuggestions = 10;

// Queries a user would type, forgiving cases included.
const char16_t *const kTyped[] = {
    u"кафе", u"rfat", u"kofe", u"kafe", u"shkola", u"аптека ленина", u"стамотология", u"ёлка", u"елка",
    u"ресторан", u"htcnjhfy", u"pizza", u"магазин продукты", u"автосервис", u"ulitsa lenina", u"парикмахерская",
    u"gfhbrvf[thcrfz", u"стоматология", u"банк", u"гостиница", u"школа", u"кофейня", u"аптека", u"салон красоты",
};

// A firm name with a typo in one word (a swap of neighbours or a changed letter).
QString withTypo(QString name, QRandomGenerator &rnd)
{
    if (name.size() < 5)
        return name;
    const int at = 1 + int(rnd.bounded(quint32(name.size() - 3)));
    if (rnd.bounded(2) == 0)
        std::swap(name[at], name[at + 1]);
    else
        name[at] = QChar(u'о');
    return name;
}

} // namespace

int main(int argc, char **argv)
{
    bench::offscreenByDefault();
    QApplication app(argc, argv);
    const bench::CityArgs args = bench::cityArgs(QApplication::arguments().mid(1));
    std::unique_ptr<TDM> city;
    if (!bench::openLargeCity(args, city, "bench_smart_search"))
        return 1;
    TDM &dm = *city;
    const int runs = args.runs;

    const double t0 = bench::nowMs();
    const std::unique_ptr<SmartSearchIndex> index = SmartSearchIndex::build(dm);
    const double buildMs = bench::nowMs() - t0;
    const SmartMatcher &matcher = index->Matcher;
    std::printf("index: %zu entries, %d distinct words, %d addresses with hours\n", matcher.entries().size(),
        matcher.wordCount(), index->Hours.addressCount());

    // The typing sequences: the fixed queries, then firm names with a typo, typed on the wrong
    // layout or cut to their first two words.
    QRandomGenerator rnd(17);
    std::vector<QString> sequences;
    for (const char16_t *q : kTyped)
        sequences.push_back(QString::fromUtf16(q));
    std::vector<QString> firmNames;
    for (const SmartMatcher::Entry &e : matcher.entries())
        if (e.kind == SmartMatcher::Kind::Firm)
            firmNames.push_back(e.text);
    while (int(sequences.size()) < kSequences && !firmNames.empty()) {
        const QString name = firmNames[rnd.bounded(quint32(firmNames.size()))];
        const QString words = name.section(QLatin1Char(' '), 0, 1).remove(QRegularExpression(QStringLiteral("[«»\"]")));
        switch (sequences.size() % 3) {
        case 0:
            sequences.push_back(withTypo(words, rnd));
            break;
        case 1:
            sequences.push_back(smarttext::swapLayout(words));
            break;
        default:
            sequences.push_back(words.toLower());
        }
    }

    std::vector<double> keystrokes;
    std::vector<std::pair<double, QString>> slowest;
    int answered = 0;
    for (const QString &sequence : sequences) {
        for (qsizetype n = 1; n <= sequence.size(); ++n) {
            const double k0 = bench::nowMs();
            const auto hits = matcher.suggest(sequence.left(n), kSuggestions);
            keystrokes.push_back(bench::nowMs() - k0);
            slowest.push_back({ keystrokes.back(), sequence.left(n) });
            if (n == sequence.size() && !hits.empty())
                ++answered;
        }
    }
    const double worst = *std::max_element(keystrokes.begin(), keystrokes.end());
    std::printf("%zu sequences, %zu keystrokes; %d sequences end with answers\n", sequences.size(), keystrokes.size(),
        answered);
    std::partial_sort(slowest.begin(), slowest.begin() + std::min<size_t>(5, slowest.size()), slowest.end(),
        [](const auto &a, const auto &b) { return a.first > b.first; });
    for (size_t i = 0; i < std::min<size_t>(5, slowest.size()); ++i)
        std::printf("  slow keystroke: \"%s\" %.2f ms\n", qPrintable(slowest[i].second), slowest[i].first);
    for (const char16_t *q : { u"rfat", u"kofe", u"shkola", u"аптека ленина", u"стамотология", u"ёлка" }) {
        const auto hits = matcher.suggest(QString::fromUtf16(q), 3);
        std::printf("  %s ->", qPrintable(QString::fromUtf16(q)));
        for (const auto &h : hits)
            std::printf(" [%s]", qPrintable(matcher.entry(h).text));
        std::printf("\n");
    }

    std::vector<int> ids;
    for (const TypeMainTable &firm : dm.FirmIndex)
        ids.push_back(firm.ID);
    const QDateTime moment(QDate(2026, 12, 16), QTime(13, 30));
    size_t open = 0;
    std::vector<double> filterTimes;
    for (int r = 0; r < runs; ++r) {
        const double f0 = bench::nowMs();
        open = index->Hours.openFirms(ids, moment).size();
        filterTimes.push_back(bench::nowMs() - f0);
    }
    std::printf("open now (Wednesday 13:30): %zu of %zu firms\n", open, ids.size());
    std::printf("targets: suggest_keystroke_ms <= 15 median, <= 40 worst; open_now_filter_ms <= 20\n");

    bench::headline("suggest_keystroke_ms", bench::median(keystrokes), "ms");
    bench::headline("suggest_keystroke_worst_ms", worst, "ms");
    bench::headline("open_now_filter_ms", bench::median(filterTimes), "ms");
    bench::headline("index_build_ms", buildMs, "ms");
    bench::headline("index_memory_mb", double(index->memoryBytes()) / (1024.0 * 1024.0), "MB");
    return 0;
}
