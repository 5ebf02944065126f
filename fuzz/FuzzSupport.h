#pragma once
// Shared set-up of the fuzz targets, included by the one source of each target: a GUI
// application on the offscreen platform (text bounds and pictures need fonts and image formats,
// no widget), and leak suppressions for the system's font caches, which live until exit.

#include <QGuiApplication>

#include <cstdlib>

extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}
