#pragma once
// The demo city a benchmark runs on: built once into a folder that later runs reuse. Only for
// benchmarks that link the demo city generator.

#include "DemoCity.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <cstdio>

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

} // namespace bench
