// The data store on the large demo city: how long the generator takes to build it, how long the
// data module takes to open both databases (the whole opening sequence without the wait window),
// to build the in-memory firm index, and to walk the firm list filtered by 10 000 random firm IDs.
//
// Usage: bench_data_store [RUNS] [--reuse DIR]
//   RUNS      runs per figure (default 5; medians are reported)
//   --reuse   measure on a large city already built in DIR instead of building one (the
//             generation figure is then left out)
//
// The generator is the gradnik-democity program beside this one, run as a child process.

#include "BenchSupport.h"

#include "DataMod.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

// A sample of `count` distinct IDs from 1..maxId, different for every seed.
std::vector<int> randomIds(int maxId, int count, uint32_t seed)
{
    std::vector<int> ids(static_cast<size_t>(maxId));
    for (int i = 0; i < maxId; ++i)
        ids[size_t(i)] = i + 1;
    std::mt19937 gen(seed);
    for (int i = 0; i < count && i < maxId; ++i) {
        const int j = i + int(gen() % uint32_t(maxId - i));
        std::swap(ids[size_t(i)], ids[size_t(j)]);
    }
    ids.resize(size_t(std::min(count, maxId)));
    return ids;
}

} // namespace

int main(int argc, char **argv)
{
    bench::offscreenByDefault();
    QApplication app(argc, argv);
    int runs = 5;
    QString reuse;
    const QStringList args = QApplication::arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--reuse") && i + 1 < args.size())
            reuse = args[++i];
        else if (args[i].toInt() > 0)
            runs = args[i].toInt();
    }

    std::unique_ptr<QTemporaryDir> scratch;
    QString dir = reuse;
    double generationS = -1;
    if (dir.isEmpty()) {
        scratch = std::make_unique<QTemporaryDir>();
        dir = scratch->path();
        const QString generator = QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("gradnik-democity"));
        if (!QFileInfo::exists(generator)) {
            std::fprintf(stderr, "bench_data_store: %s not found (build the gradnik-democity target)\n", qPrintable(generator));
            return 1;
        }
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        const double t0 = bench::nowMs();
        p.start(generator, {dir, QStringLiteral("--size"), QStringLiteral("large")});
        if (!p.waitForFinished(-1) || p.exitCode() != 0) {
            std::fprintf(stderr, "bench_data_store: the generator failed\n");
            return 1;
        }
        generationS = (bench::nowMs() - t0) / 1000;
    }

    // The first opening makes the user's database; the measured ones open both files as they are.
    {
        TDM warm(dir);
        if (!warm.OpenDatabases(false)) {
            std::fprintf(stderr, "bench_data_store: %s\n", qPrintable(warm.OpenError()));
            return 1;
        }
    }
    std::vector<double> open, index, scan;
    int firms = 0, listed = 0;
    for (int r = 0; r < runs; ++r) {
        TDM dm(dir);
        const double t0 = bench::nowMs();
        if (!dm.OpenDatabases(false)) {
            std::fprintf(stderr, "bench_data_store: %s\n", qPrintable(dm.OpenError()));
            return 1;
        }
        open.push_back(bench::nowMs() - t0);
        firms = int(dm.FirmIndex.size());
        const double t1 = bench::nowMs();
        dm.BuildFirmIndex();
        index.push_back(bench::nowMs() - t1);

        dm.FirmFilterIDs.assign(randomIds(firms, 10000, uint32_t(r + 1)));
        dm.MainTable->setFiltered(true);
        const double t2 = bench::nowMs();
        listed = 0;
        TField &id = dm.MainTable->FieldByName(QStringLiteral("ID"));
        TField &name = dm.MainTable->FieldByName(QStringLiteral("Name"));
        for (dm.MainTable->First(); !dm.MainTable->Eof(); dm.MainTable->Next()) {
            listed += id.AsInteger() > 0 && !name.AsString().isEmpty();
        }
        scan.push_back(bench::nowMs() - t2);
        dm.MainTable->setFiltered(false);
    }
    std::printf("large city in %s: %d firms, %d listed by the filter; %d runs (medians)\n", qPrintable(dir), firms, listed, runs);
    std::printf("targets: open <= 300 ms, firm index <= 150 ms, filtered scan <= 50 ms\n");
    if (generationS >= 0)
        bench::headline("democity_large_s", generationS, "s");
    bench::headline("open_databases_ms", bench::median(open), "ms");
    bench::headline("build_firm_index_ms", bench::median(index), "ms");
    bench::headline("firm_list_scan_ms", bench::median(scan), "ms");
    return 0;
}
