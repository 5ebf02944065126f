// libFuzzer target: arbitrary bytes loaded as a stored map blob (raw deflate of a map stream).
#include "Kartoid.h"

#include <QApplication>
#include <QByteArray>

#include <cstdint>
#include <cstdlib>

// Font caches the text measuring fills stay alive until exit.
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static TKartoid map;
    const QByteArray blob = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    map.LoadFromBlob(blob);
    return 0;
}
