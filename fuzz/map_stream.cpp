// libFuzzer target: arbitrary bytes loaded as a map stream into a map control.
#include "FuzzSupport.h"
#include "Kartoid.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static TKartoid map;
    const QByteArray stream = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    // A small limit sometimes, so the version-14 limit path is exercised too.
    const int limit = size > 0 && data[size - 1] == 0xA5 ? 3 : 0;
    map.LoadFromStream(stream, false, limit);
    map.SaveToStream();
    return 0;
}
