// The online update on the large demo city: merging an update of 5 000 changed and 500 deleted
// firms with their addresses into the live data (one transaction), and downloading from a
// server on loopback.
//
// Usage: bench_update [RUNS] [--reuse DIR]
//   RUNS      runs per figure (default 5; medians are reported)
//   --reuse   the large demo city is built into DIR once and reused by later runs

#include "BenchCity.h"
#include "BenchSupport.h"

#include "Http.h"
#include "Publish.h"
#include "TableEngine.h"
#include "TableSql.h"
#include "UpdateMerge.h"

#include <QGuiApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <httplib.h>
#include <thread>

namespace {

// Times applying an update to a database and downloading a large file over loopback HTTP. main()
// prepares a demo city, edits a copy of its data into a new state and turns the difference between
// the two into one update file. Each merge run then applies that same file to a fresh copy of the
// unedited data, so the runs do equal work. The download part uses no database and serves a buffer
// from memory. A failure up to the end of the merges exits with code 1.
bool openData(TDatabase &db, const QString &path, const QString &password)
{
    db.setDatabaseFileName(path);
    db.setPassword(password);
    db.setAutoIncrementAllowed(false);
    return db.Open(false) == TOpenStatus::Opened;
}

// The publisher's new state: firms 1..5000 renamed with their addresses moved, the next 500
// firms deleted with their addresses.
bool makeNewState(const QString &path, const QString &password)
{
    TDatabase db(QStringLiteral("NEW"));
    if (!openData(db, path, password))
        return false;
    TTransaction t(db);
    // The order matters: each subquery picks firms by their rank in Main.ADT. The addresses go
    // first because, once the 500 firms were deleted, OFFSET 5000 would select the next 500 firms
    // instead. The && chain reaches commit() only when every statement has succeeded.
    return db.execute(QStringLiteral("UPDATE \"Main.ADT\" SET \"Name\" = \"Name\" || ' (новое)' WHERE \"ID\" IN "
                                     "(SELECT \"ID\" FROM \"Main.ADT\" ORDER BY \"ID\" LIMIT 5000)"))
        && db.execute(QStringLiteral("UPDATE \"Address.ADT\" SET \"Office\" = 'оф. 1' WHERE \"Link\" IN "
                                     "(SELECT \"ID\" FROM \"Main.ADT\" ORDER BY \"ID\" LIMIT 5000)"))
        && db.execute(QStringLiteral("DELETE FROM \"Address.ADT\" WHERE \"Link\" IN "
                                     "(SELECT \"ID\" FROM \"Main.ADT\" ORDER BY \"ID\" LIMIT 500 OFFSET 5000)"))
        && db.execute(QStringLiteral("DELETE FROM \"Main.ADT\" WHERE \"ID\" IN "
                                     "(SELECT \"ID\" FROM \"Main.ADT\" ORDER BY \"ID\" LIMIT 500 OFFSET 5000)"))
        && db.execute(QStringLiteral("UPDATE \"Data.adt\" SET \"DATE_PUBLIC\" = date(\"DATE_PUBLIC\", '+1 day')"))
        && t.commit();
}

double downloadMbPerSecond(int runs)
{
    // 256 << 20 is 268,435,456 bytes. The handler lambdas hold copies of the shared pointer, not
    // of the buffer.
    const auto data = std::make_shared<std::string>(size_t(256) << 20, 'x');
    // Changes one byte in every 4096, so that the blocks are not all alike; the values repeat
    // after 256 blocks.
    for (size_t i = 0; i < data->size(); i += 4096)
        (*data)[i] = char(i / 4096);
    httplib::Server server;
    server.Get("/big", [data](const httplib::Request &, httplib::Response &res) {
        res.set_content_provider(data->size(), "application/octet-stream",
            [data](size_t offset, size_t length, httplib::DataSink &sink) {
                // Sends at most 1 MiB a call; the server calls again with a higher offset until
                // the whole length is out.
                sink.write(data->data() + offset, std::min<size_t>(length, 1 << 20));
                return true;
            });
    });
    // Binding comes before the thread starts, so the port is known here and an early request waits
    // in the socket's queue.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    QTemporaryDir dir;
    std::vector<double> rates;
    for (int run = 0; run < runs; ++run) {
        HttpDownloadRequest request;
        request.Url = QStringLiteral("http://127.0.0.1:%1/big").arg(port);
        request.TargetFile = dir.filePath(QStringLiteral("big.bin"));
        // Removed before the clock starts, so no run finds the previous run's file or pays for
        // deleting it.
        QFile::remove(request.TargetFile);
        const double start = bench::nowMs();
        const HttpResult result = http::download(request);
        const double ms = bench::nowMs() - start;
        if (!result.Ok) {
            std::fprintf(stderr, "download failed: %s\n", qPrintable(result.Message));
            break;
        }
        // MB here means 2^20 bytes: 256 of them in 500 ms give 512 MB/s.
        rates.push_back(double(data->size()) / (1 << 20) / (ms / 1000.0));
        std::printf("download run %d: %.1f MB/s\n", run + 1, rates.back());
    }
    // stop() makes listen_after_bind() return; joining first would wait forever. A failed download
    // leaves the loop by break, so it passes here too.
    server.stop();
    thread.join();
    return bench::median(rates);
}

} // namespace

int main(int argc, char **argv)
{
    bench::offscreenByDefault();
    QGuiApplication app(argc, argv); // the demo city generator draws pictures
    int runs = 5;
    QString reuse;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        // Anything but --reuse with a directory after it is read as the run count; text that is no
        // number converts to 0 and is raised to 1.
        if (arg == QLatin1String("--reuse") && i + 1 < argc)
            reuse = QString::fromLocal8Bit(argv[++i]);
        else
            runs = std::max(1, arg.toInt());
    }
    QTemporaryDir scratch;
    const QString city = reuse.isEmpty() ? scratch.filePath(QStringLiteral("city")) : reuse;
    if (!bench::ensureDemoCity(city, democity::CitySize::Large, "bench_update"))
        return 1;
    const QString password
        = QSettings(city + QStringLiteral("/gradnik.ini"), QSettings::IniFormat).value(QStringLiteral("Database/Password")).toString();
    const QString live = city + QStringLiteral("/base/data.dat");
    const QString newState = scratch.filePath(QStringLiteral("new.dat"));
    const QString update = scratch.filePath(QStringLiteral("U.DAT"));
    QFile::copy(live, newState);
    QString error;
    publish::DiffStats stats;
    if (!makeNewState(newState, password)
        || !publish::makeUpdateDatabase(live, newState, password, update, &stats, &error)) {
        std::fprintf(stderr, "bench_update: cannot make the update: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("update: %d rows changed, %d deleted\n", stats.Changed, stats.Deleted);

    std::vector<double> merges;
    for (int run = 0; run < runs; ++run) {
        const QString target = scratch.filePath(QStringLiteral("live.dat"));
        // QFile::copy does not overwrite, so the old target has to go, and SQLite's side files
        // with it, since they belong to the previous copy.
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(target + suffix);
        QFile::copy(live, target);
        TDatabase db(QStringLiteral("BASE"));
        if (!openData(db, target, password))
            return 1;
        // Copying and opening stay outside the timed span.
        const double start = bench::nowMs();
        const TMergeResult result = MergeUpdateDatabase(db, update, password);
        merges.push_back(bench::nowMs() - start);
        if (!result.Ok) {
            std::fprintf(stderr, "bench_update: merge failed: %s\n", qPrintable(result.Error));
            return 1;
        }
        std::printf("merge run %d: %.1f ms (%d written, %d deleted)\n", run + 1, merges.back(), result.Written,
            result.Deleted);
    }
    // Half the merge runs plus one, but at least 3: 5 gives 3, 9 gives 5.
    const double download = downloadMbPerSecond(std::max(3, runs / 2 + 1));
    bench::headline("merge_5000_ms", bench::median(merges), "ms");
    bench::headline("download_mb_per_s", download, "MB/s");
    return 0;
}
