// Fuzz target: pictures of the data store (photos, banners, logos) told apart by their first
// bytes and decoded — GIF (animated ones too), JPEG through our decoder, anything else as a
// bitmap — as the photo window and the banners read them.

#include "FuzzSupport.h"
#include "platform/JpegDecoder.h"
#include "platform/PictureDecoder.h"

#include <QByteArray>
#include <QSize>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const pictures::PictureKind kind = pictures::kindOf(bytes);
    int denom = 1;
    if (kind == pictures::PictureKind::Jpeg) {
        // Large JPEGs only at the smallest scale, so that one input stays quick.
        QSize full;
        if (jpeg::readSize(bytes, full) && qint64(full.width()) * full.height() > 4 * 1024 * 1024)
            denom = 8;
    }
    const QImage image = pictures::decode(bytes, denom);
    if (!image.isNull() && (image.width() <= 0 || image.height() <= 0))
        __builtin_trap();
    pictures::isAnimatedGif(bytes);
    return 0;
}
