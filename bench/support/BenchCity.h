#pragma once
// The demo city a benchmark runs on: built once into a folder that later runs reuse. Only for
// benchmarks that link the demo city generator.

#include "DataMod.h"
#include "DemoCity.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QString>
#include <cstdio>
#include <memory>

namespace bench {

inline bool ensureDemoCity(const QString &dir, democity::CitySize size, const char *benchName)
{
    if (QFileInfo::exists(QDir(dir).filePath(QStringLiteral("base/data.dat"))))
        return true;
    std::printf("building the demo city into %s (once)...\n", qPrintable(dir));
    std::fflush(stdout);
    democity::DemoCityOptions options;
    options.size = size;
    QString error;
    if (!democity::buildDemoCity(dir, options, nullptr, &error)) {
        std::fprintf(stderr, "%s: %s\n", benchName, qPrintable(error));
        return false;
    }
    return true;
}

// The arguments of a benchmark on the large demo city: [RUNS] [--city DIR].
struct CityArgs {
    int runs = 15;
    QString dir = QStringLiteral("/tmp/gradnik-bench-large-city");
};

inline CityArgs cityArgs(const QStringList &args, const QString &defaultDir = QString())
{
    CityArgs parsed;
    if (!defaultDir.isEmpty())
        parsed.dir = defaultDir;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--city") && i + 1 < args.size())
            parsed.dir = args[++i];
        else if (args[i].toInt() > 0)
            parsed.runs = args[i].toInt();
    }
    return parsed;
}

// The large demo city, built on the first run, with its data store opened into `dm`; false after
// saying why not.
inline bool openLargeCity(const CityArgs &args, std::unique_ptr<TDM> &dm, const char *benchName)
{
    if (!ensureDemoCity(args.dir, democity::CitySize::Large, benchName))
        return false;
    dm = std::make_unique<TDM>(args.dir);
    if (!dm->OpenDatabases(false)) {
        std::fprintf(stderr, "%s: %s\n", benchName, qPrintable(dm->OpenError()));
        return false;
    }
    return true;
}

} // namespace bench
