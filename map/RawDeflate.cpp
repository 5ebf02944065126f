#include "RawDeflate.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace xem {

namespace {

constexpr int kRawWindowBits = -15;
// Deflate expands at most about 1032 times (a 258-byte match coded in two bits); a blob can never
// need a larger output buffer than this many bytes per input byte.
constexpr size_t kMaxExpansion = 1040;

// zlib counts input in uInt; larger inputs are handed over in slices.
void feed(z_stream &zs, const char *&next, size_t &left)
{
    if (zs.avail_in != 0 || left == 0)
        return;
    const size_t slice = std::min<size_t>(left, UINT_MAX);
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(next));
    zs.avail_in = uInt(slice);
    next += slice;
    left -= slice;
}

} // namespace

InflateResult rawInflate(const char *data, size_t size, qsizetype cap)
{
    InflateResult result;
    z_stream zs{};
    if (inflateInit2(&zs, kRawWindowBits) != Z_OK)
        return result;

    QByteArray &out = result.data;
    // The pre-size, unless the blob is too small to ever fill it.
    qsizetype presize = std::min(kInflatePresize, cap + kInflateChunk);
    if (size < size_t(presize) / kMaxExpansion)
        presize = qsizetype(size * kMaxExpansion) + kInflateChunk;
    out.resize(presize);
    qsizetype produced = 0;
    const char *next = data;
    size_t left = size;

    while (produced < cap) {
        if (out.size() - produced < kInflateChunk)
            out.resize(std::min(std::max(out.size() * 2, produced + kInflateChunk), cap + kInflateChunk));
        feed(zs, next, left);
        zs.next_out = reinterpret_cast<Bytef *>(out.data() + produced);
        zs.avail_out = uInt(kInflateChunk);
        const int rc = inflate(&zs, Z_NO_FLUSH);
        const qsizetype chunk = kInflateChunk - qsizetype(zs.avail_out);
        produced += chunk;
        if (rc == Z_STREAM_END) {
            result.complete = true;
            break;
        }
        if ((rc != Z_OK && rc != Z_BUF_ERROR) || chunk == 0)
            break;
    }
    inflateEnd(&zs);
    out.resize(produced);
    result.inflated = produced > 0;
    return result;
}

QByteArray rawDeflate(const char *data, size_t size, int level)
{
    z_stream zs{};
    if (deflateInit2(&zs, level, Z_DEFLATED, kRawWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray out;
    out.resize(qsizetype(deflateBound(&zs, uLong(size))) + 64);
    qsizetype written = 0;
    const char *next = data;
    size_t left = size;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        feed(zs, next, left);
        if (out.size() - written < kInflateChunk)
            out.resize(out.size() * 2 + kInflateChunk);
        const qsizetype room = std::min<qsizetype>(out.size() - written, UINT_MAX);
        zs.next_out = reinterpret_cast<Bytef *>(out.data() + written);
        zs.avail_out = uInt(room);
        rc = deflate(&zs, left == 0 ? Z_FINISH : Z_NO_FLUSH);
        written += room - qsizetype(zs.avail_out);
        if (rc == Z_STREAM_ERROR)
            break;
    }
    deflateEnd(&zs);
    out.resize(written);
    return out;
}

} // namespace xem
