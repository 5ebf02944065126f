#include "JpegDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace jpeg {
namespace {

// The library reports fatal errors through error_exit, which must not return: it jumps back to
// the decoder's set-up point instead of ending the process.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void errorExit(j_common_ptr info)
{
    auto *err = reinterpret_cast<ErrorManager *>(info->err);
    std::longjmp(err->jump, 1);
}

void outputMessage(j_common_ptr) {} // warnings are counted, never printed

// One decompression; the destructor releases the library's memory on every path.
struct Decompressor {
    jpeg_decompress_struct info;
    ErrorManager err;
    bool created = false;

    Decompressor()
    {
        std::memset(&info, 0, sizeof(info));
        info.err = jpeg_std_error(&err.pub);
        err.pub.error_exit = errorExit;
        err.pub.output_message = outputMessage;
    }
    ~Decompressor()
    {
        if (created)
            jpeg_destroy_decompress(&info);
    }
};

bool plausibleJpeg(const QByteArray &data)
{
    return data.size() >= 4 && uchar(data[0]) == 0xFF && uchar(data[1]) == 0xD8;
}

// Huffman coding spends at least one bit on every 8x8 block of every component it codes, and a
// component has at least one block per 32x32 pixels (sampling factors are at most 4), so a
// complete picture needs at least one byte per 8192 pixels. A header that claims more than the
// data could hold belongs to a truncated stream, which decodes with a warning and is refused;
// it is refused before the library allocates and fills the whole picture. Arithmetic coding can
// spend less than a bit on a block, so it is not held to this.
constexpr qint64 kMaxPixelsPerByte = 8192;

// The library keeps the coefficients of the whole picture, whatever the scale, for progressive
// and multi-scan pictures (about three bytes a pixel); a header may claim gigabytes of them.
// Beyond this the library stops with an error instead of allocating.
constexpr long kMaxLibraryMemory = 512L * 1024 * 1024;

bool dataCanHoldPicture(const jpeg_decompress_struct &info, qint64 dataSize)
{
    return info.arith_code || qint64(info.image_width) * info.image_height <= kMaxPixelsPerByte * dataSize;
}

// Creates the decompressor over `data` and reads its header. Called only inside the caller's
// set-up point (after its setjmp on d.err.jump), which a library error jumps back to.
bool readHeader(Decompressor &d, const QByteArray &data)
{
    jpeg_create_decompress(&d.info);
    d.created = true;
    d.info.mem->max_memory_to_use = kMaxLibraryMemory;
    jpeg_mem_src(&d.info, reinterpret_cast<const unsigned char *>(data.constData()), static_cast<unsigned long>(data.size()));
    return jpeg_read_header(&d.info, TRUE) == JPEG_HEADER_OK;
}

// Decodes inside the set-up point. Everything that must survive a longjmp lives in `d` or in
// `out`, which the caller owns; no C++ object with a destructor is created between setjmp and
// the end of decoding except through these.
bool decodeInto(Decompressor &d, const QByteArray &data, int denom, QImage &out)
{
    if (setjmp(d.err.jump))
        return false;
    if (!readHeader(d, data) || !dataCanHoldPicture(d.info, data.size()))
        return false;
    d.info.scale_num = 1;
    d.info.scale_denom = static_cast<unsigned int>(denom);
    const bool cmyk = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
    d.info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    jpeg_calc_output_dimensions(&d.info);
    const qint64 w = d.info.output_width, h = d.info.output_height;
    if (w <= 0 || h <= 0 || w * h > MaxPixels || w > 65535 || h > 65535)
        return false;
    jpeg_start_decompress(&d.info);
    if (d.info.output_components != 4)
        return false;
    out = QImage(int(w), int(h), QImage::Format_RGB32);
    if (out.isNull())
        return false;
    while (d.info.output_scanline < d.info.output_height) {
        JSAMPROW row = out.scanLine(int(d.info.output_scanline));
        if (jpeg_read_scanlines(&d.info, &row, 1) != 1)
            return false;
        if (cmyk) {
            // Adobe writes inverted CMYK: each channel is already 255 - ink.
            uchar *p = row;
            for (qint64 x = 0; x < w; ++x, p += 4) {
                const int c = p[0], m = p[1], y = p[2], k = p[3];
                const uchar r = uchar(c * k / 255), g = uchar(m * k / 255), b = uchar(y * k / 255);
                p[0] = b;
                p[1] = g;
                p[2] = r;
                p[3] = 0xFF;
            }
        }
    }
    jpeg_finish_decompress(&d.info);
    return d.err.pub.num_warnings == 0;
}

} // namespace

bool readSize(const QByteArray &data, QSize &size)
{
    if (!plausibleJpeg(data))
        return false;
    Decompressor d;
    if (setjmp(d.err.jump))
        return false;
    if (!readHeader(d, data))
        return false;
    size = QSize(int(d.info.image_width), int(d.info.image_height));
    return size.width() > 0 && size.height() > 0;
}

QImage decode(const QByteArray &data, int scaleDenom)
{
    if (!plausibleJpeg(data))
        return QImage();
    const int denom = scaleDenom == 2 || scaleDenom == 4 || scaleDenom == 8 ? scaleDenom : 1;
    Decompressor d;
    QImage out;
    if (!decodeInto(d, data, denom, out))
        return QImage();
    return out;
}

} // namespace jpeg
