#include "platform/PictureDecoder.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// A one-pixel GIF whose screen and frame place are given: LZW data for one pixel, 43 bytes.
QByteArray gif(quint16 screenWidth, quint16 screenHeight, quint16 frameTop = 0)
{
    QByteArray bytes("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF"
                     "\x21\xF9\x04\x01\x00\x00\x00\x00"
                     "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B",
                     43);
    auto put16 = [&bytes](int at, quint16 value) {
        bytes[at] = char(value & 0xFF);
        bytes[at + 1] = char(value >> 8);
    };
    put16(6, screenWidth);
    put16(8, screenHeight);
    put16(30, frameTop);
    return bytes;
}

QByteArray bitmap(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

} // namespace

// A picture may not ask for far more pixels than its bytes could fill; real pictures, however
// large, and small screens around a small frame still decode.
TEST(PictureDecoder, RefusesScreensTheBytesCannotFill)
{
    const struct {
        const char *what;
        QByteArray bytes;
        QSize size; // invalid: refused
    } cases[] = {
        {"one pixel", gif(1, 1), {1, 1}},
        {"a small screen around one pixel", gif(1000, 1000), {1000, 1000}},
        {"32 million pixels from 43 bytes", gif(8000, 4000), {}},
        {"a screen without height takes the frame's place", gif(4000, 0, 2000), {}},
        {"a large bitmap with all its bytes", bitmap(1500, 1500), {1500, 1500}},
    };
    for (const auto &c : cases) {
        const QImage image = pictures::decode(c.bytes);
        EXPECT_EQ(image.isNull() ? QSize() : image.size(), c.size) << c.what;
    }
}
