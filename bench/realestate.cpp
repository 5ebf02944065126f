// The real-estate section on the large demo city (at least 20 000 offers): the search and list
// of the widest query of the search panel (the most common kind, nothing else asked for),
// unfolding one card, and marking the addresses of 500 listed offers on the whole city map.
// Beside the figures: every offer listed (a change of order after an agency link lists them all),
// and the one repaint of the map that follows the markers (a matter of the map's drawing).
// Each figure also gives the processor time of the thread, which other processes on the machine
// do not inflate.
//
// Usage: bench_realestate [RUNS] [--city DIR]
//   RUNS     runs per figure (default 15; medians are reported)
//   --city   where the large city is kept (default /tmp/gradnik-bench-realestate-city); built
//            there once, on the first run, and reused afterwards

#include "BenchCity.h"
#include "BenchSupport.h"
#include "DataMod.h"
#include "QuietGuideServices.h"
#include "Kartoid.h"
#include "realestate/FrameSearshNedvig.h"

#include <QApplication>
#include <QComboBox>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

const char *const kDefaultCity = "/tmp/gradnik-bench-realestate-city";
constexpr int kMarkedOffers = 500;

// Processor time of this thread in milliseconds.
double threadCpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

struct Timing {
    double wallMs = 0; // median
    double cpuMs = 0; // median
};

// Medians of `runs` timings of `work`; `prepare` runs untimed before each, and the pair runs once
// more beforehand so that first-use costs stay out of the figure.
Timing measure(int runs, const std::function<void()> &prepare, const std::function<void()> &work)
{
    prepare();
    work();
    std::vector<double> wall, cpu;
    for (int r = 0; r < runs; ++r) {
        prepare();
        const double c0 = threadCpuMs();
        const double t0 = bench::nowMs();
        work();
        wall.push_back(bench::nowMs() - t0);
        cpu.push_back(threadCpuMs() - c0);
    }
    return { bench::median(wall), bench::median(cpu) };
}

void info(const char *what, const Timing &t)
{
    std::printf("%s: %.3f ms (processor time %.3f ms)\n", what, t.wallMs, t.cpuMs);
}

} // namespace

int main(int argc, char **argv)
{
    bench::offscreenByDefault();
    QApplication app(argc, argv);
    const bench::CityArgs parsed = bench::cityArgs(QApplication::arguments().mid(1), QString::fromLatin1(kDefaultCity));
    const int runs = parsed.runs;
    const QString &dir = parsed.dir;
    if (!bench::ensureDemoCity(dir, democity::CitySize::Large, "bench_realestate"))
        return 1;

    TDM dm(dir);
    if (!dm.OpenDatabases(false)) {
        std::fprintf(stderr, "bench_realestate: %s\n", qPrintable(dm.OpenError()));
        return 1;
    }
    dm.ProjectTable->First();
    TKartoid map;
    map.resize(1000, 800);
    if (!map.LoadFromBlob(dm.ProjectTable->FieldByName(QStringLiteral("DATA")).AsBytes())) {
        std::fprintf(stderr, "bench_realestate: the map cannot be read\n");
        return 1;
    }
    QuietGuideServices guide(&map, &dm);
    TFrameSearshNedvig frame(&guide);
    frame.resize(300, 900);
    frame.Init();
    TTableView *offers = dm.Nedvigimost;
    std::printf("offers: %d, map objects: %d\n", offers->RecordCount(), map.ObjectCount());

    // The widest search of the panel: the first (most common) kind, nothing else.
    frame.Sorted->setCurrentText(QStringLiteral("Цена"));
    frame.ResetSearch();
    int listed = 0;
    const Timing search = measure(runs, [] {}, [&] {
        frame.Search();
        frame.NedvigGrid->grab();
        listed = frame.OfferCount();
    });
    std::printf("search: %d offers of \"%s\"\n", listed, qPrintable(frame.TeComboBox2->currentText()));
    info("search and list", search);

    // Every offer listed.
    const Timing all = measure(
        runs,
        [&] {
            offers->clearFilter();
            offers->setFiltered(false);
        },
        [&] {
            frame.BuildNedvigList();
            frame.NedvigGrid->grab();
            listed = frame.OfferCount();
        });
    std::printf("every offer: %d listed\n", listed);
    info("every offer listed", all);

    // Unfolding the card of an offer in the middle of the list.
    const int row = std::max(1, frame.NedvigGrid->rowCount() / 2);
    const Timing card = measure(runs, [&] { frame.CollapseCard(row); }, [&] { frame.ExpandCard(row); });
    info("card", card);

    // Markers for 500 listed offers, with the map's painting suspended as the frame does it; the
    // repaint that follows is timed on its own.
    offers->setFilter(TFilter::compare(QStringLiteral("ID"), TFilter::Le, kMarkedOffers));
    offers->setFiltered(true);
    frame.BuildNedvigList();
    size_t placed = 0;
    const Timing markers = measure(
        runs,
        [&] {
            map.LockPaint();
            frame.ShowAddressesOnMap(false);
        },
        [&] {
            frame.ShowAddressesOnMap(true);
            placed = nedvig::markerIndexes(map).size();
        });
    std::printf("markers: %zu for %d listed offers\n", placed, frame.OfferCount());
    info("markers", markers);
    const double r0 = bench::nowMs();
    map.UnlockPaint();
    std::printf("map repaint at the markers' view: %.1f ms (once)\n", bench::nowMs() - r0);

    bench::headline("nedvig_search_ms", search.wallMs, "ms");
    bench::headline("nedvig_card_ms", card.wallMs, "ms");
    bench::headline("nedvig_markers_ms", markers.wallMs, "ms");
    return 0;
}
