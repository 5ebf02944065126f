#pragma once
// JPEG decoding with libjpeg-turbo at full, half, quarter or eighth size (the library scales
// while it decodes, so a reduced picture costs a fraction of a full decode). Damaged data never
// aborts the program: the library's errors come back here and the result is a null image.

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace jpeg {

// Largest picture (in pixels, after scaling) the decoder is willing to allocate.
constexpr qint64 MaxPixels = qint64(64) * 1024 * 1024;

// Size of the full picture from the header; false when the bytes are not a readable JPEG.
bool readSize(const QByteArray &data, QSize &size);

// The picture at 1 / scaleDenom of its size (scaleDenom 1, 2, 4 or 8; other values count as 1),
// as an opaque RGB32 image. Null for damaged or unsupported data, including data the library
// could only decode with warnings (a truncated stream, corrupt entropy data).
QImage decode(const QByteArray &data, int scaleDenom = 1);

} // namespace jpeg
