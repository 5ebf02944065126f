// OpenStreetMap import speed and memory on the large demo city written as OSM
// (gradnik-democity --osm --size large), beside `osmium fileinfo -e` on the same file.
//
//   bench_osm_import [RUNS]          (default 3; the figures are medians)
//
// Each import runs in a child process of this program (bench_osm_import --import FILE OUT), so
// that its peak resident memory (VmHWM) is the import's alone.

#include "BenchSupport.h"
#include "DemoCityOsm.h"
#include "OsmImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Peak resident memory of this process, megabytes.
double peakMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // VmHWM is the kernel's high-water mark for resident memory, so one reading after the import
    // still shows the peak even if memory has been released since.
    const QRegularExpression hwm(QStringLiteral("VmHWM:\\s*(\\d+) kB"));
    const QRegularExpressionMatch m = hwm.match(QString::fromLatin1(status.readAll()));
    // The kernel gives kB, so 204800 kB becomes 200.0 MB; an unopened file or a missing VmHWM line
    // yields 0.
    return m.hasMatch() ? m.captured(1).toDouble() / 1024.0 : 0;
}

// Runs in the child process. Results go to standard output for main to parse; on failure the
// message goes to standard error and exit code 1 makes main stop the benchmark.
int importChild(const QString &file, const QString &out)
{
    osmimport::ImportOptions o;
    o.input = file;
    o.outDir = out;
    osmimport::ImportSummary s;
    QString error;
    const double start = bench::nowMs();
    if (!osmimport::importOsm(o, &s, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // The wording, number formats and order here must match the childLine pattern in main, or the
    // run ends with code 1.
    std::printf("child: %.3f ms %.3f MB %lld nodes %lld ways\n", bench::nowMs() - start, peakMb(), static_cast<long long>(s.counts.nodes),
                static_cast<long long>(s.counts.ways));
    // The summary has to come after the "child:" line, because main prints whatever follows the
    // first newline.
    std::printf("%s", qPrintable(osmimport::summaryText(s)));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    bench::offscreenByDefault();
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Four arguments count the program name itself: program, --import, FILE, OUT.
    if (args.size() == 4 && args[1] == QLatin1String("--import"))
        return importChild(args[2], args[3]);
    // Text that is not a number converts to 0 and is raised to 1, so "abc", "0" and "-2" all give
    // one run.
    const int runs = args.size() > 1 ? std::max(1, args[1].toInt()) : 3;

    // Holds the input file and the output of every run, and is removed when main returns, early
    // returns included.
    QTemporaryDir temp;
    const QString file = QDir(temp.path()).filePath(QStringLiteral("large.osm.pbf"));
    {
        democity::City city;
        democity::layoutCity(city, democity::CitySize::Large, 1);
        democity::layoutTransport(city);
        democity::OsmWriteReport w;
        QString error;
        if (!democity::writeCityOsm(city, file, &w, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        std::printf("large demo city as OSM: %lld nodes, %lld ways, %lld relations, %lld bytes\n", static_cast<long long>(w.nodes),
                    static_cast<long long>(w.ways), static_cast<long long>(w.relations), static_cast<long long>(QFileInfo(file).size()));
    }

    std::vector<double> importMs, osmiumMs, peak;
    double nodes = 0, ways = 0;
    const QRegularExpression childLine(QStringLiteral("child: ([\\d.]+) ms ([\\d.]+) MB (\\d+) nodes (\\d+) ways"));
    for (int r = 0; r < runs; ++r) {
        QProcess child;
        // Each run gets its own output folder (city0, city1, ...), so no import meets the results
        // of an earlier one.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--import"), file, QDir(temp.path()).filePath(QStringLiteral("city%1").arg(r))});
        // The limit is ten minutes; a child that cannot start also ends up here.
        if (!child.waitForFinished(600000) || child.exitCode() != 0) {
            std::fprintf(stderr, "import failed: %s\n", child.readAllStandardError().constData());
            return 1;
        }
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        const QRegularExpressionMatch m = childLine.match(out);
        if (!m.hasMatch())
            return 1;
        if (r == 0)
            std::printf("%s", qPrintable(out.mid(out.indexOf(QLatin1Char('\n')) + 1)));
        importMs.push_back(m.captured(1).toDouble());
        peak.push_back(m.captured(2).toDouble());
        nodes = m.captured(3).toDouble();
        ways = m.captured(4).toDouble();

        QProcess osmium;
        // The clock starts before the launch, so this figure includes osmium's process start-up,
        // while the import is timed inside its child around importOsm alone.
        const double start = bench::nowMs();
        osmium.start(QStringLiteral("osmium"), {QStringLiteral("fileinfo"), QStringLiteral("-e"), file});
        if (!osmium.waitForFinished(600000) || osmium.exitCode() != 0) {
            std::fprintf(stderr, "osmium fileinfo failed\n");
            return 1;
        }
        osmiumMs.push_back(bench::nowMs() - start);
    }
    // Each median is taken separately, so the peak may come from a different run than the import
    // time.
    const double importMedian = bench::median(importMs), osmiumMedian = bench::median(osmiumMs), peakMedian = bench::median(peak);
    bench::headline("osm_nodes", nodes, "nodes");
    bench::headline("osm_ways", ways, "ways");
    bench::headline("osm_import_ms", importMedian, "ms");
    bench::headline("osmium_fileinfo_ms", osmiumMedian, "ms");
    // Above 1 the import is the slower: 3000 ms against 1500 ms gives 2.
    bench::headline("osm_import_to_osmium_ratio", osmiumMedian > 0 ? importMedian / osmiumMedian : 0, "x");
    bench::headline("osm_import_peak_mb", peakMedian, "MB");
    // Megabytes are turned back into bytes first: 200 MB over 2,000,000 nodes gives about 104.9.
    // The peak covers the whole child process, not node storage alone.
    bench::headline("osm_import_peak_bytes_per_node", nodes > 0 ? peakMedian * 1024 * 1024 / nodes : 0, "bytes");
    return 0;
}
