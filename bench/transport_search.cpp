// Journeys between two stops on the large demo city, in the guide's transport section:
// - transport_search_median_ms / _worst_ms: SearchRoutes over 300 random stop pairs through the
//   indexes built once per data load (hashed look-ups); each pair timed as the median of 5 runs;
// - transport_search_median_literal_ms / _worst_literal_ms: the same pairs through the plain
//   search that rebuilds both indexes from the tables at every search and scans them linearly;
//   both must give identical rows (the run fails otherwise);
// - transport_render_ms: the grid filled with the largest answer of those pairs and painted;
// - information: the indexes built from the tables, and both lists filled with them.
//
// Usage: bench_transport_search [PAIRS] [--city DIR]
//   PAIRS    stop pairs (default 300)
//   --city   where the large city is kept (default /tmp/gradnik-bench-transport-city); it is
//            built there once, on the first run, and reused afterwards

#include "BenchCity.h"
#include "BenchSupport.h"
#include "CityServices.h"
#include "DataMod.h"
#include "GuideApplication.h"
#include "HtmlGrid.h"
#include "MainUnit.h"
#include "transport/FrameTransport.h"
#include "transport/TransportSearchLiteral.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

namespace {

const char *const kDefaultCity = "/tmp/gradnik-bench-transport-city";

// Processor time of this thread in milliseconds: unlike the wall clock, it does not grow while
// other processes hold the processor.
double threadCpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

double worst(const std::vector<double> &values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

} // namespace

int main(int argc, char **argv)
{
    bench::offscreenByDefault();
    QApplication app(argc, argv);

    int pairs = 300;
    QString city = QString::fromLatin1(kDefaultCity);
    const QStringList args = QApplication::arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--city") && i + 1 < args.size())
            city = args[++i];
        else if (args[i].toInt() > 0)
            pairs = args[i].toInt();
    }
    if (!bench::ensureDemoCity(city, democity::CitySize::Large, "bench_transport_search"))
        return 1;

    prepareGuideApplication();
    registerCityServices();
    auto form = std::make_unique<TForm1>(city);
    if (!form->FormCreate(nullptr))
        return 1;
    form->resize(1280, 900);
    form->show();
    form->TransportClick();
    TFrameTransport *frame = form->findChild<TFrameTransport *>();
    if (!frame) {
        std::fprintf(stderr, "bench_transport_search: no transport section\n");
        return 1;
    }
    TDM &dm = *form->DM();

    std::vector<double> loads, builds, cpuLoads;
    for (int r = 0; r < 5; ++r) {
        double t0 = bench::nowMs();
        TransportNetwork network;
        network.loadRoutes(dm);
        network.loadStops(dm);
        builds.push_back(bench::nowMs() - t0);
        const double c0 = threadCpuMs();
        t0 = bench::nowMs();
        frame->FillRouteList();
        frame->FillStopLists();
        loads.push_back(bench::nowMs() - t0);
        cpuLoads.push_back(threadCpuMs() - c0);
    }
    const std::vector<TOstanov> &stops = frame->network().stops();
    std::printf("network: %zu routes, %zu stops\n", frame->network().routes().size(), stops.size());
    if (stops.size() < 2)
        return 1;

    std::mt19937 random(20261215);
    std::uniform_int_distribution<size_t> pick(0, stops.size() - 1);
    std::vector<std::pair<int, int>> questions;
    for (int k = 0; k < pairs; ++k)
        questions.emplace_back(stops[pick(random)].ID, stops[pick(random)].ID);

    std::vector<double> indexed, literal;
    size_t largest = 0, largestRows = 0, mismatches = 0, transfers = 0, directs = 0;
    for (size_t k = 0; k < questions.size(); ++k) {
        const auto [from, to] = questions[k];
        // A pair's time is the median of five runs, so that a moment when another process held
        // the processor does not pass for the search's own worst case.
        TransportSearchResult fast;
        std::vector<double> runs;
        for (int r = 0; r < 5; ++r) {
            const double t0 = bench::nowMs();
            fast = frame->network().search(from, to);
            runs.push_back(bench::nowMs() - t0);
        }
        indexed.push_back(bench::median(runs));
        const double t0 = bench::nowMs();
        const TransportSearchResult plain = literalSearchRoutes(dm, from, to);
        literal.push_back(bench::nowMs() - t0);
        mismatches += fast == plain ? 0 : 1;
        transfers += fast.Transfers.size();
        directs += fast.DirectRoutes.size();
        if (fast.Transfers.size() + fast.DirectRoutes.size() >= largestRows) {
            largestRows = fast.Transfers.size() + fast.DirectRoutes.size();
            largest = k;
        }
    }
    std::printf("pairs: %zu, direct routes: %zu, variants with a change: %zu, largest answer: %zu\n",
        questions.size(), directs, transfers, largestRows);
    if (mismatches) {
        std::fprintf(stderr, "bench_transport_search: %zu pairs differ from the plain search\n", mismatches);
        return 1;
    }

    // The largest answer into the grid, painted.
    frame->SelectStop(frame->FirstStop, questions[largest].first);
    frame->SelectStop(frame->EndStop, questions[largest].second);
    QApplication::processEvents();
    std::vector<double> renders, cpuRenders;
    for (int r = 0; r < 9; ++r) {
        frame->ShowTransportHelp();
        frame->TransportGrid->viewport()->repaint();
        const double c0 = threadCpuMs();
        const double t0 = bench::nowMs();
        frame->SearchRoutes(questions[largest].first, questions[largest].second);
        frame->TransportGrid->viewport()->repaint();
        renders.push_back(bench::nowMs() - t0);
        cpuRenders.push_back(threadCpuMs() - c0);
    }
    std::printf("grid rows: %d\n", frame->TransportGrid->rowCount());

    std::printf("indexes built from the tables: %.3f ms; both lists filled with them: %.3f ms (processor %.3f ms)\n",
        bench::median(builds), bench::median(loads), bench::median(cpuLoads));
    std::printf("grid filled, processor time: %.3f ms\n", bench::median(cpuRenders));
    bench::headline("transport_search_median_ms", bench::median(indexed), "ms");
    bench::headline("transport_search_worst_ms", worst(indexed), "ms");
    bench::headline("transport_search_median_literal_ms", bench::median(literal), "ms");
    bench::headline("transport_search_worst_literal_ms", worst(literal), "ms");
    bench::headline("transport_render_ms", bench::median(renders), "ms");
    return 0;
}
