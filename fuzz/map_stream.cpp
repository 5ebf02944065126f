// libFuzzer target: arbitrary bytes read as a map stream into a map model.
#include "FuzzSupport.h"
#include "MapModel.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static MapModel map;
    const QByteArray stream = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    // A small limit sometimes, so the version-14 limit path is exercised too.
    const int limit = size > 0 && data[size - 1] == 0xA5 ? 3 : 0;
    map.load(stream, limit, TXemTextFaces());
    map.save();
    return 0;
}
