#pragma once
// Shared set-up of the fuzz targets, included by the one source of each target: a widget
// application on the offscreen platform (the map control is a widget), and leak suppressions for
// the system's font caches, which live until exit.

#include <QApplication>

#include <cstdlib>

extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(*argc, *argv);
    return 0;
}
