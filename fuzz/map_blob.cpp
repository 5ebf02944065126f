// libFuzzer target: arbitrary bytes loaded as a stored map blob (raw deflate of a map stream).
#include "FuzzSupport.h"
#include "Kartoid.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static TKartoid map;
    const QByteArray blob = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    map.LoadFromBlob(blob);
    return 0;
}
