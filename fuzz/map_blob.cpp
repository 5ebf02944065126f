// libFuzzer target: arbitrary bytes read as a stored map blob (raw deflate of a map stream).
#include "FuzzSupport.h"
#include "MapModel.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static MapModel map;
    const QByteArray blob = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    loadMapBlob(map, blob);
    return 0;
}
