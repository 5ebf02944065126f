// The real-estate section on the large demo city (at least 20 000 offers): the search and list
// of the widest query (every offer), unfolding one card, and marking the addresses of 500 listed
// offers on the whole city map.
//
// Usage: bench_realestate [RUNS] [--city DIR]
//   RUNS     runs per figure (default 15; medians are reported)
//   --city   where the large city is kept (default /tmp/gradnik-bench-realestate-city); built
//            there once, on the first run, and reused afterwards

#include "BenchCity.h"
#include "BenchSupport.h"
#include "DataMod.h"
#include "GuideServicesNull.h"
#include "Kartoid.h"
#include "PictureContainer.h"
#include "realestate/FrameSearshNedvig.h"

#include <QApplication>
#include <QComboBox>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const char *const kDefaultCity = "/tmp/gradnik-bench-realestate-city";
constexpr int kMarkedOffers = 500;

// Median of `runs` timings of `work` (milliseconds); `prepare` runs untimed before each, and the
// pair runs once more beforehand so that first-use costs stay out of the figure.
double medianMs(int runs, const std::function<void()> &prepare, const std::function<void()> &work)
{
    prepare();
    work();
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        prepare();
        const double t0 = bench::nowMs();
        work();
        times.push_back(bench::nowMs() - t0);
    }
    return bench::median(times);
}

// The main window as far as the real-estate frame needs it: map, data and pictures; no flights.
class EstateBenchGuide : public GuideServicesNull
{
public:
    EstateBenchGuide(TKartoid *map, TDM *dm)
        : m_map(map)
        , m_dm(dm)
    {
    }
    TKartoid *map() override { return m_map; }
    TDM *dataModule() override { return m_dm; }
    const PictureContainer *pictures() const override { return &m_pictures; }

private:
    TKartoid *m_map;
    TDM *m_dm;
    PictureContainer m_pictures;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int runs = 15;
    QString dir = QString::fromLatin1(kDefaultCity);
    const QStringList args = QApplication::arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--city") && i + 1 < args.size())
            dir = args[++i];
        else if (args[i].toInt() > 0)
            runs = args[i].toInt();
    }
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
    EstateBenchGuide guide(&map, &dm);
    TFrameSearshNedvig frame(&guide);
    frame.resize(300, 900);
    frame.Init();
    TTableView *offers = dm.Nedvigimost;
    std::printf("offers: %d, map objects: %d\n", offers->RecordCount(), map.ObjectCount());

    // Search and list of every offer, sorted by price, with the first screen of rows laid out.
    frame.Sorted->setCurrentText(QStringLiteral("Цена"));
    int listed = 0;
    const double search = medianMs(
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
    std::printf("listed: %d offers\n", listed);

    // Unfolding the card of an offer in the middle of the list.
    const int row = std::max(1, frame.NedvigGrid->rowCount() / 2);
    const double card = medianMs(
        runs, [&] { frame.CollapseCard(row); }, [&] { frame.ExpandCard(row); });

    // Markers for 500 listed offers.
    offers->setFilter(TFilter::compare(QStringLiteral("ID"), TFilter::Le, kMarkedOffers));
    offers->setFiltered(true);
    frame.BuildNedvigList();
    size_t placed = 0;
    const double markers = medianMs(
        runs, [&] { frame.ShowAddressesOnMap(false); },
        [&] {
            frame.ShowAddressesOnMap(true);
            placed = nedvig::markerIndexes(map).size();
        });
    std::printf("markers: %zu for %d listed offers\n", placed, frame.OfferCount());

    bench::headline("nedvig_search_ms", search, "ms");
    bench::headline("nedvig_card_ms", card, "ms");
    bench::headline("nedvig_markers_ms", markers, "ms");
    return 0;
}
