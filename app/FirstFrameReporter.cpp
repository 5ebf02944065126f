// FirstFrameReporter: the first paint of the map, reported once.

#include "FirstFrameReporter.h"

#include "FirstPaintHook.h"

#include <QCoreApplication>
#include <cstdio>

void FirstFrameReporter::install(QWidget *map)
{
    FirstPaintHook::install(map, [] {
        std::printf("%s\n", kLine);
        std::fflush(stdout);
        QCoreApplication::quit();
    });
}
