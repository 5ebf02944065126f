// The guide's start-up and its firm list on the default demo city (about 3 000 firms), headless:
// - startup_to_first_frame_ms: from starting the process to the first painted map. Each run starts
//   this program anew as a child that does what the guide does (splash, data store, icon
//   libraries, map, frames, logos, the start list; then the splash's button: the main window shown
//   maximised with the whole map fitted) and reports the first paint of the map; the parent times
//   from starting the child to that report.
// - fill_firm_list_ms: the firm list filled with every firm of the city (names and addresses).
// - expand_card_ms: one firm's card opened in that list.
// - zoom_step_ms: one wheel step into the whole fitted map, to the painted frame.
// - startup_large_ms and zoom_step_large_ms: the same two on the large demo city.
//
// Usage: bench_app_startup [RUNS] [--city DIR] [--large-city DIR]
//   RUNS          runs per figure (default 9; medians are reported)
//   --city        where the default city is kept (default /tmp/gradnik-bench-default-city); it
//                 is built there once, on the first run, and reused afterwards
//   --large-city  the same for the large city (default /tmp/gradnik-bench-large-city)

#include "BenchCity.h"
#include "BenchSupport.h"
#include "DataMod.h"
#include "FirstFrameReporter.h"
#include "FrameFirm.h"
#include "GuideApplication.h"
#include "HtmlGrid.h"
#include "Kartoid.h"
#include "MainUnit.h"
#include "MainUnitRules.h"
#include "Zastav.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const char *const kDefaultCity = "/tmp/gradnik-bench-default-city";
const char *const kLargeCity = "/tmp/gradnik-bench-large-city";
const char *const kChildSwitch = "--first-frame";
const char *const kFrameLine = FirstFrameReporter::kLine;

// The child: the guide's start-up in the city's folder, up to the first painted map.
int runChild(const QString &city)
{
    prepareGuideApplication();
    TFormZastav splash;
    TForm1 form(city);
    if (!form.FormCreate(&splash))
        return 1;
    FirstFrameReporter::install(form.Karta);
    splash.Continue();
    return QApplication::exec();
}

double startupMs(const QString &self, const QString &city)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const double t0 = bench::nowMs();
    child.start(self, { QString::fromLatin1(kChildSwitch), city });
    double at = -1;
    while (child.waitForReadyRead(60000)) {
        if (child.readAll().contains(kFrameLine)) {
            at = bench::nowMs() - t0;
            break;
        }
    }
    child.waitForFinished(60000);
    return at;
}

// Median start-up to the first painted map over `runs` runs; one run first, so that the files
// are in the system's cache for every run. Negative when a child did not paint its map.
double medianStartup(const QString &self, const QString &city, int runs)
{
    std::vector<double> startups;
    for (int r = 0; r <= runs; ++r) {
        const double ms = startupMs(self, city);
        if (ms < 0) {
            std::fprintf(stderr, "bench_app_startup: the child did not paint its map\n");
            return -1;
        }
        if (r > 0)
            startups.push_back(ms);
    }
    return bench::median(startups);
}

// The main window on `city`, the size of the screen, shown; null when it could not start.
std::unique_ptr<TForm1> openMainWindow(const QString &city)
{
    auto form = std::make_unique<TForm1>(city);
    if (!form->FormCreate(nullptr))
        return nullptr;
    form->setGeometry(QApplication::primaryScreen()->availableGeometry());
    form->show();
    QCoreApplication::processEvents();
    // The forgiving search's index is built on a worker after the first frame: the figures are
    // taken once it is there, not beside it.
    form->smartSearch();
    return form;
}

// Median of a wheel step in from the whole map, as the user starts exploring the city.
double medianZoomStep(TForm1 &form, int runs)
{
    std::vector<double> zooms;
    for (int r = 0; r <= runs; ++r) {
        form.FitWholeMap();
        form.Karta->repaint();
        const double t0 = bench::nowMs();
        form.ZoomInStep(mainrules::kWheelZoomIn);
        form.Karta->repaint();
        if (r > 0)
            zooms.push_back(bench::nowMs() - t0);
    }
    return bench::median(zooms);
}

// Rows are fitted to their content when they are first shown: the figures include the paint that
// shows the result.
void paintNow(QAbstractScrollArea &grid) { grid.viewport()->repaint(); }

} // namespace

int main(int argc, char **argv)
{
    bench::offscreenByDefault();
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String(kChildSwitch))
        return runChild(args[1]);

    int runs = 9;
    QString city = QString::fromLatin1(kDefaultCity);
    QString largeCity = QString::fromLatin1(kLargeCity);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--city") && i + 1 < args.size())
            city = args[++i];
        else if (args[i] == QLatin1String("--large-city") && i + 1 < args.size())
            largeCity = args[++i];
        else if (args[i].toInt() > 0)
            runs = args[i].toInt();
    }
    if (!bench::ensureDemoCity(city, democity::CitySize::Default, "bench_app_startup"))
        return 1;

    const QString self = QApplication::applicationFilePath();
    const double startup = medianStartup(self, city, runs);
    if (startup < 0)
        return 1;

    // The firm list and a card, in a main window the size of the screen.
    prepareGuideApplication();
    auto form = openMainWindow(city);
    if (!form)
        return 1;
    TDM &dm = *form->DM();
    TFrameFirm &list = *form->firmList();

    std::vector<double> fills;
    for (int r = 0; r <= runs; ++r) {
        dm.ResetFirmFilter();
        dm.MainTable->setFiltered(true);
        const double t0 = bench::nowMs();
        list.FillFirmList(true);
        paintNow(*list.SpisokFirm);
        if (r > 0)
            fills.push_back(bench::nowMs() - t0);
    }
    const int firms = list.FirmCount();

    // A different firm each run, from the top of the list as a user would open them.
    std::vector<int> topFirms;
    for (int row = 0; row < list.SpisokFirm->rowCount() && int(topFirms.size()) <= runs; ++row)
        if (const auto record = list.FirmRow(row); record && record->Header)
            topFirms.push_back(record->FirmID);
    std::vector<double> cards;
    for (size_t r = 0; r < topFirms.size(); ++r) {
        const int header = list.HeaderRowOfFirm(topFirms[r]);
        const int rowsBefore = list.SpisokFirm->rowCount();
        const double t0 = bench::nowMs();
        list.ExpandFirmCard(header);
        paintNow(*list.SpisokFirm);
        const double ms = bench::nowMs() - t0;
        if (list.SpisokFirm->rowCount() <= rowsBefore) {
            std::fprintf(stderr, "bench_app_startup: the card of firm %d did not open\n", topFirms[r]);
            return 1;
        }
        if (r > 0)
            cards.push_back(ms);
        list.CollapseFirmCard(header);
    }

    const double zoom = medianZoomStep(*form, runs);
    form.reset();

    // The large city: start-up and a wheel step.
    if (!bench::ensureDemoCity(largeCity, democity::CitySize::Large, "bench_app_startup"))
        return 1;
    const double startupLarge = medianStartup(self, largeCity, runs);
    if (startupLarge < 0)
        return 1;
    auto large = openMainWindow(largeCity);
    if (!large)
        return 1;
    const double zoomLarge = medianZoomStep(*large, runs);

    std::printf("firms in the list: %d\n", firms);
    bench::headline("startup_to_first_frame_ms", startup, "ms");
    bench::headline("fill_firm_list_ms", bench::median(fills), "ms");
    bench::headline("expand_card_ms", bench::median(cards), "ms");
    bench::headline("zoom_step_ms", zoom, "ms");
    bench::headline("startup_large_ms", startupLarge, "ms");
    bench::headline("zoom_step_large_ms", zoomLarge, "ms");
    return 0;
}
