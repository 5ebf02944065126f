// Fuzz target: JPEG pictures (map picture objects, banners, photos, logos) through the decoder at
// every scale the program asks for.

#include "FuzzSupport.h"
#include "platform/JpegDecoder.h"

#include <QByteArray>
#include <QSize>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QSize full;
    if (!jpeg::readSize(bytes, full))
        return 0;
    // Large pictures only at the smallest scale, so that one input stays quick.
    const qint64 pixels = qint64(full.width()) * full.height();
    for (int denom : { 8, 4, 2, 1 }) {
        if (denom < 8 && pixels / (qint64(denom) * denom) > 4 * 1024 * 1024)
            continue;
        jpeg::decode(bytes, denom);
    }
    return 0;
}
