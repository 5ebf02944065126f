#pragma once
// Pictures stored in the data (banners, photos, logos, note icons) are told apart by their first
// bytes: "GIF" is a GIF, FF D8 FF a JPEG, anything else a Windows bitmap. Damaged or truncated
// bytes give a null image, never a crash.

#include <QByteArray>
#include <QImage>

namespace pictures {

enum class PictureKind { Gif, Jpeg, Bitmap };

// The kind by the first bytes (empty data counts as a bitmap, which then fails to decode).
PictureKind kindOf(const QByteArray &data);

// The picture (the first frame of an animated GIF). JPEGs go through our libjpeg-turbo decoder
// at 1 / jpegScaleDenom of their size (1, 2, 4 or 8). Null when the bytes cannot be decoded.
QImage decode(const QByteArray &data, int jpegScaleDenom = 1);

// True for a GIF with more than one frame (shown through QMovie).
bool isAnimatedGif(const QByteArray &data);

// The picture as the bytes of a Windows bitmap file, for places that keep bitmaps only (icon
// libraries): bitmap bytes pass unchanged, a GIF or JPEG is decoded and written as a bitmap whose
// see-through pixels take the colour `seeThrough`. Empty when the bytes cannot be decoded.
QByteArray asWindowsBitmap(const QByteArray &data, QRgb seeThrough);

} // namespace pictures
