#pragma once
// Raw deflate (RFC 1951, no zlib or gzip wrapper) of stored map blobs.

#include <QByteArray>

#include <cstddef>

namespace xem {

// The output buffer starts at this size so maps up to it inflate without reallocating (smaller
// when the blob could not inflate to that much).
constexpr qsizetype kInflatePresize = 15000000;
// Inflate works in chunks of this many output bytes.
constexpr qsizetype kInflateChunk = 32768;
// Inflating stops once this much has been produced (a guard against decompression bombs).
constexpr qsizetype kInflateCap = qsizetype(1) << 30;

struct InflateResult {
    QByteArray data;       // the inflated bytes, exactly as many as were produced
    bool inflated = false; // at least one byte came out
    bool complete = false; // the compressed data ended properly
};

// Inflates until the end of the compressed data, the first chunk that yields no output (damaged
// or truncated input), or `cap` bytes.
InflateResult rawInflate(const char *data, size_t size, qsizetype cap = kInflateCap);
inline InflateResult rawInflate(const QByteArray &blob, qsizetype cap = kInflateCap)
{
    return rawInflate(blob.constData(), size_t(blob.size()), cap);
}

// Compresses into raw deflate; level as zlib's (-1 = default, 0..9).
QByteArray rawDeflate(const char *data, size_t size, int level = -1);
inline QByteArray rawDeflate(const QByteArray &bytes, int level = -1)
{
    return rawDeflate(bytes.constData(), size_t(bytes.size()), level);
}

} // namespace xem
