#include "PictureDecoder.h"

#include "JpegDecoder.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace pictures {

namespace {

// Largest GIF or bitmap the readers may allocate (pixels); larger claims are refused.
constexpr qint64 kMaxPixels = qint64(64) * 1024 * 1024;
// A GIF's screen or a bitmap may claim far more pixels than its bytes could ever fill (a few
// dozen bytes asking for a picture of a hundred megabytes, most of it left blank). A picture may
// have this many pixels for free, and this many more for every byte of the file: more than
// LZW-packed GIF frames or run-length bitmaps can unpack to.
constexpr qint64 kFreePixels = qint64(1024) * 1024;
constexpr qint64 kPixelsPerByte = 4096;
constexpr qint64 kBytesPerPixel = 4;

QImage readWithQt(const QByteArray &data, const char *format)
{
    const qint64 maxPixels = std::min(kMaxPixels, kFreePixels + kPixelsPerByte * data.size());
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    // The reader's own limit also holds where the header gives no size (a GIF's screen of zero
    // height takes the height of its first frame).
    reader.setAllocationLimit(int((maxPixels * kBytesPerPixel + (1 << 20) - 1) >> 20));
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > maxPixels)
        return {};
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}

} // namespace

PictureKind kindOf(const QByteArray &data)
{
    if (data.startsWith("GIF"))
        return PictureKind::Gif;
    if (data.startsWith("\xFF\xD8\xFF"))
        return PictureKind::Jpeg;
    return PictureKind::Bitmap;
}

QImage decode(const QByteArray &data, int jpegScaleDenom)
{
    switch (kindOf(data)) {
    case PictureKind::Gif:
        return readWithQt(data, "GIF");
    case PictureKind::Jpeg:
        return jpeg::decode(data, jpegScaleDenom);
    case PictureKind::Bitmap:
        return readWithQt(data, "BMP");
    }
    return {};
}

bool isAnimatedGif(const QByteArray &data)
{
    if (kindOf(data) != PictureKind::Gif)
        return false;
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "GIF");
    return reader.supportsAnimation() && reader.imageCount() > 1;
}

QByteArray asWindowsBitmap(const QByteArray &data, QRgb seeThrough)
{
    if (kindOf(data) == PictureKind::Bitmap)
        return data;
    QImage image = decode(data);
    if (image.isNull())
        return {};
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(seeThrough);
        const QImage source = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < source.height(); ++y) {
            const auto *from = reinterpret_cast<const QRgb *>(source.constScanLine(y));
            auto *to = reinterpret_cast<QRgb *>(flat.scanLine(y));
            for (int x = 0; x < source.width(); ++x)
                if (qAlpha(from[x]) >= 128)
                    to[x] = from[x] | 0xFF000000u;
        }
        image = flat;
    }
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    return image.convertToFormat(QImage::Format_RGB32).save(&buffer, "BMP") ? bmp : QByteArray();
}

} // namespace pictures
