// The drawing back ends on a bare image: crispness, dashes, alpha, text with halo, the font
// cache, the style hash; and the JPEG decoder behind picture objects.

#include "DrawObject.h"
#include "XemIcon.h"
#include "platform/Fonts.h"
#include "platform/JpegDecoder.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace {

// A painter on a white image with a TDrawObject attached.
struct Canvas {
    explicit Canvas(bool smooth, int w = 60, int h = 40)
        : image(w, h, QImage::Format_RGB32)
    {
        fonts::installSubstitutions();
        image.fill(Qt::white);
        painter.begin(&image);
        // The back end and smoothing are chosen before the painter is attached, so that nothing is
        // drawn under other settings.
        draw.setUseGDIPlus(smooth);
        draw.setSmoothingMode(xemSmoothingModeAntiAlias);
        draw.setCanvas(&painter);
    }
    // Detaches the back end before ending the painter it draws with. The reference points into
    // this Canvas, so it is valid only as long as the Canvas lives, and nothing can be drawn
    // afterwards.
    QImage &finish()
    {
        draw.setCanvas(nullptr);
        painter.end();
        return image;
    }
    // The order of these members matters: they are destroyed from the last to the first, so the
    // painter is gone before the image it paints on.
    QImage image;
    QPainter painter;
    TDrawObject draw;
};

// Counts exact matches only; blended edge pixels of the smooth back end are left out.
int countColour(const QImage &img, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixel(x, y) == colour;
    return n;
}

TEST(DrawStyleHash, RotatesAndXorsLittleEndianWords)
{
    const uint8_t one[4] = {1, 0, 0, 0};
    // h = rol(0,5)^1 = 1; then ^0 three times while rotating: 1 << 15.
    EXPECT_EQ(StyleHash(one, 4), 32768u);
    // The hash moves on one byte at a time and reads a four-byte word at each step; bytes past the
    // end count as zero, so the single 0xFF is read as 0x000000FF.
    const uint8_t ff[1] = {0xFF};
    EXPECT_EQ(StyleHash(ff, 1), 0xFFu);
    const uint8_t two[2] = {0x01, 0x02};
    // i=0: word 0x0201 -> 0x201; i=1: rol(0x201, 5) ^ 0x02 = 0x4020 ^ 0x02.
    EXPECT_EQ(StyleHash(two, 2), 0x4022u);
}

// The parameter picks the back end, false for the plain and true for the smooth one, so each test
// states what both must do.
class DrawBackEnds : public ::testing::TestWithParam<bool>
{
};
INSTANTIATE_TEST_SUITE_P(BackEnds, DrawBackEnds, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Smooth" : "Plain"; });

TEST_P(DrawBackEnds, OnePixelLinesThroughWholePixelsAreCrisp)
{
    Canvas c(GetParam());
    c.draw.setPen(TXemCanvasPen{0, psSolid, 1, false});
    const QPoint line[2] = {{5, 10}, {50, 10}};
    c.draw.polyline(line, 2);
    const QImage &img = c.finish();
    // The ends of the line are left out. With antialiasing a line on whole coordinates would
    // normally lie between two pixel rows and come out grey in both; black in row 10 and white in
    // rows 9 and 11 rule that out.
    for (int x = 6; x < 50; ++x) {
        EXPECT_EQ(img.pixel(x, 10), qRgb(0, 0, 0)) << x;
        EXPECT_EQ(img.pixel(x, 9), qRgb(255, 255, 255)) << x;
        EXPECT_EQ(img.pixel(x, 11), qRgb(255, 255, 255)) << x;
    }
}

TEST_P(DrawBackEnds, OnlyTheSmoothBackEndBlendsEdges)
{
    Canvas c(GetParam());
    c.draw.setPen(TXemCanvasPen{0, psSolid, 3, false});
    // The line is slanted so that its edges cut through pixels. A level one could look the same in
    // both back ends.
    const QPoint line[2] = {{2, 2}, {57, 30}};
    c.draw.polyline(line, 2);
    const QImage &img = c.finish();
    int grey = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            grey += p != qRgb(0, 0, 0) && p != qRgb(255, 255, 255);
        }
    // Checks both directions: the smooth back end must blend some pixels, and the plain one must
    // blend none.
    EXPECT_EQ(grey > 0, GetParam());
}

TEST_P(DrawBackEnds, WideRoundJoinedStrokesMatchThePathStroker)
{
    // The smooth back end draws wide opaque strokes in pieces; they must look like one stroke.
    const bool smooth = GetParam();
    Canvas pieces(smooth, 80, 60);
    pieces.draw.setPen(TXemCanvasPen{0, psSolid, 7, false});
    pieces.draw.setBrush(TXemCanvasBrush{0x00FF00, bsSolid});
    const QPoint shape[5] = {{10, 10}, {60, 15}, {70, 50}, {30, 40}, {15, 30}};
    pieces.draw.polygon(shape, 5);
    const QPoint path[4] = {{5, 55}, {40, 45}, {45, 55}, {75, 50}};
    pieces.draw.polyline(path, 4);
    const QImage &a = pieces.finish();

    QImage b(80, 60, QImage::Format_RGB32);
    b.fill(Qt::white);
    QPainter p(&b);
    p.setRenderHint(QPainter::Antialiasing, smooth);
    // With antialiasing Qt takes whole coordinates as the corners of pixels. Half a pixel of shift
    // puts them on the centres, to match the back end under test.
    if (smooth)
        p.translate(0.5, 0.5);
    QPen pen(Qt::black, 7);
    // Qt's default pen has square caps and bevelled joins, so both are set to round for the
    // reference.
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(QColor(0, 255, 0)); // TColor 0x00FF00

    p.drawPolygon(shape, 5, Qt::OddEvenFill);
    p.drawPolyline(path, 4);
    p.end();
    int differ = 0, far = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) {
            const QColor ca(a.pixel(x, y)), cb(b.pixel(x, y));
            // The largest difference of the three channels. Up to 8 passes as rounding, and more
            // than 100 means a visibly different pixel. Without antialiasing the picture holds
            // only black, green and white, so there a differing pixel is off by 255 and counts in
            // both sums.
            const int d = std::max({std::abs(ca.red() - cb.red()), std::abs(ca.green() - cb.green()), std::abs(ca.blue() - cb.blue())});
            differ += d > 8;
            far += d > 100;
        }
    // Aliased edges may flip a pixel here and there; nothing else may differ.
    EXPECT_LT(differ, 80) << "pixels that differ";
    EXPECT_LT(far, smooth ? 8 : 16);
}

TEST(DrawPens, WideRasterPensWithADashStyleAreSolidSmoothOnesStayDashed)
{
    for (const bool smooth : {false, true}) {
        Canvas c(smooth, 200, 20);
        c.draw.setPen(TXemCanvasPen{0, psDash, 3, false});
        const QPoint line[2] = {{0, 10}, {199, 10}};
        c.draw.polyline(line, 2);
        const QImage &img = c.finish();
        int white = 0;
        // Counts the gaps along the line's middle row: the smooth back end must leave more than
        // ten white pixels, the plain one at most ten.
        for (int x = 0; x < 200; ++x)
            white += img.pixel(x, 10) == qRgb(255, 255, 255);
        EXPECT_EQ(white > 10, smooth) << (smooth ? "smooth" : "plain");
    }
    // A one-pixel raster dash: 18 on, 6 off.
    Canvas c(false, 100, 5);
    c.draw.setPen(TXemCanvasPen{0, psDash, 1, false});
    const QPoint line[2] = {{0, 2}, {99, 2}};
    c.draw.polyline(line, 2);
    const QImage &img = c.finish();
    std::vector<int> runs;
    // Pixel 0 opens the first run, so the count starts at 1 and the loop at pixel 1. The run still
    // open at the right edge is not stored, so a dash cut off there cannot spoil the lengths. Four
    // periods of 18 + 6 = 24 fit into the 100 pixels.
    int run = 1;
    for (int x = 1; x < 100; ++x) {
        if ((img.pixel(x, 2) == qRgb(0, 0, 0)) == (img.pixel(x - 1, 2) == qRgb(0, 0, 0))) {
            ++run;
        } else {
            runs.push_back(run);
            run = 1;
        }
    }
    ASSERT_GE(runs.size(), 3u);
    EXPECT_EQ(runs[0], 18);
    EXPECT_EQ(runs[1], 6);
    EXPECT_EQ(runs[2], 18);
}

TEST_P(DrawBackEnds, HatchedBrushesLeaveTheBackgroundBetweenTheirLines)
{
    Canvas c(GetParam());
    // The clear pen draws no outline, so every red pixel comes from the brush.
    c.draw.setPen(TXemCanvasPen{0, psClear, 1, false});
    c.draw.setBrush(TXemCanvasBrush{0x0000FF, bsHorizontal});
    // The box covers the whole 60 by 40 image, so white pixels can only lie between the hatch
    // lines.
    const QPoint box[4] = {{0, 0}, {60, 0}, {60, 40}, {0, 40}};
    c.draw.polygon(box, 4);
    const QImage &img = c.finish();
    const int red = countColour(img, qRgb(255, 0, 0)), white = countColour(img, qRgb(255, 255, 255));
    EXPECT_GT(red, 100);
    EXPECT_GT(white, 1000);
}

TEST_P(DrawBackEnds, HaloTextHasABorderAndNoBox)
{
    Canvas c(GetParam(), 80, 30);
    c.image.fill(QColor(0, 0, 255));
    // With a halo the brush colour serves as the colour of the border; the hatched style keeps the
    // text from filling its box as a solid brush would.
    c.draw.setBrush(TXemCanvasBrush{0xFFFFFF, bsHorizontal}); // halo colour white
    c.draw.setFont(QStringLiteral("Arial Cyr"), 18, 0x000000, true);
    c.draw.text(4, 4, true, QStringLiteral("12/3"), 0);
    const QImage &img = c.finish();
    int light = 0, dark = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor p(img.pixel(x, y));
            // The blue background counts in neither sum: it has no red, so it is not halo, and its
            // blue is too high for a letter.
            light += p.red() > 200 && p.blue() > 200; // the halo
            dark += p.lightness() < 60 && p.blue() < 60; // the letters
        }
    EXPECT_GT(light, 20);
    EXPECT_GT(dark, 10);
    EXPECT_EQ(img.pixel(2, 26), qRgb(0, 0, 255));         // no filled box
}

TEST_P(DrawBackEnds, SolidBrushTextFillsItsBox)
{
    Canvas c(GetParam(), 80, 30);
    c.draw.setBrush(TXemCanvasBrush{0x0000FF, bsSolid});
    c.draw.setFont(QStringLiteral("Arial Cyr"), 16, 0xFFFFFF, false);
    // The text is measured with the same font, height and weight it is drawn with, so the size
    // gives the box: its last filled pixel is at 10 + width - 1, and one further on from the edge
    // must be white.
    const QSize size = c.draw.textExtent(QStringLiteral("Arial Cyr"), 16, false, QStringLiteral("88"));
    c.draw.text(10, 5, false, QStringLiteral("88"), 0);
    const QImage &img = c.finish();
    EXPECT_EQ(img.pixel(10, 5), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(10 + size.width() - 1, 5 + size.height() - 1), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(10 + size.width() + 1, 5), qRgb(255, 255, 255));
}

TEST(DrawFonts, TheFontCacheKeepsFiftyAndDropsTheLeastUsed)
{
    fonts::installSubstitutions();
    TDrawObject draw;
    // Asks for 65 different sizes, 5 to 69, fifteen more than the cache keeps.
    for (int size = 5; size < 70; ++size)
        draw.textExtent(QStringLiteral("Arial Cyr"), size, false, QStringLiteral("x"));
    EXPECT_EQ(draw.cachedFonts(), TDrawObject::FontCacheSize);
    // Plain fonts are asked for by cell height: the metrics' height is the requested size.
    const QSize s = draw.textExtent(QStringLiteral("Arial Cyr"), 40, false, QStringLiteral("Ж"));
    EXPECT_NEAR(s.height(), 40, 1);
}

// ---- JPEG ---------------------------------------------------------------------------------------

QByteArray encodeJpeg(int w, int h)
{
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    // libjpeg needs its error manager in place before jpeg_create_compress, which may already
    // report errors through it.
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char *out = nullptr;
    unsigned long size = 0;
    // Given a null buffer, libjpeg allocates one itself and enlarges it as needed, so out and size
    // are final only after jpeg_finish_compress.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(w);
    info.image_height = JDIMENSION(h);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that has to be set first; the quality then
    // overrides part of them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(size_t(w) * 3);
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < w; ++x) {
            row[size_t(x) * 3] = x < w / 2 ? 220 : 20; // red left, blue right
            row[size_t(x) * 3 + 1] = 20;
            row[size_t(x) * 3 + 2] = x < w / 2 ? 20 : 220;
        }
        JSAMPROW r = row.data();
        // Writing a row advances next_scanline, which is what ends the loop.
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    QByteArray bytes(reinterpret_cast<const char *>(out), qsizetype(size));
    jpeg_destroy_compress(&info);
    // The buffer came from libjpeg's malloc and belongs to the caller. QByteArray has made its own
    // copy above, so it can go now.
    std::free(out);
    return bytes;
}

TEST(DrawJpeg, DecodesAtFullHalfQuarterAndEighthSize)
{
    const QByteArray data = encodeJpeg(64, 48);
    QSize full;
    ASSERT_TRUE(jpeg::readSize(data, full));
    EXPECT_EQ(full, QSize(64, 48));
    const struct {
        int denom;
        // Only the divisors 1, 2, 4 and 8 scale; 3 is not one of them and gives the full 64 by 48.
        QSize size;
    } cases[] = {{1, {64, 48}}, {2, {32, 24}}, {4, {16, 12}}, {8, {8, 6}}, {3, {64, 48}}};
    for (const auto &c : cases) {
        const QImage img = jpeg::decode(data, c.denom);
        ASSERT_FALSE(img.isNull()) << c.denom;
        EXPECT_EQ(img.size(), c.size) << c.denom;
        // Samples one pixel in from each side at mid height, away from the colour border even at 8
        // by 6, where the columns are 1 and 6. The limit of 180 against the encoded 220 allows for
        // the losses of compression.
        const QColor left(img.pixel(1, img.height() / 2)), right(img.pixel(img.width() - 2, img.height() / 2));
        EXPECT_GT(left.red(), 180);
        EXPECT_GT(right.blue(), 180);
    }
}

TEST(DrawJpeg, LargeFlatPicturesDecodeDespiteTheirSmallData)
{
    // Two flat halves: about a hundred pixels per byte, well inside what complete data can hold.
    const QByteArray data = encodeJpeg(2048, 2048);
    // Makes sure the premise holds: under 131072 bytes for 4194304 pixels, more than 32 pixels per
    // byte. A decoder that refuses data as too short for its picture size must still accept this
    // one.
    ASSERT_LT(data.size(), 2048 * 2048 / 32);
    const QImage img = jpeg::decode(data, 8);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), QSize(256, 256));
}

TEST(DrawJpeg, DamagedDataGivesANullImageNeverACrash)
{
    const QByteArray data = encodeJpeg(64, 48);
    QSize size;
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("\xFF\xD8"),
        data.left(data.size() / 2), // truncated: decoded only with warnings
        data.left(30),
        QByteArray("\xFF\xD8\xFF\xE0 garbage garbage garbage", 27),
        QByteArray(500, '\xFF'),
    };
    for (const QByteArray &bad : cases)
        EXPECT_TRUE(jpeg::decode(bad, 1).isNull()) << bad.size();
    EXPECT_FALSE(jpeg::readSize(QByteArray("not a jpeg"), size));
    // Flipped bytes in the entropy-coded data.
    QByteArray flipped = data;
    // Inverts every seventh byte from the middle on and spares the last two, which hold the end
    // marker, so header and ending stay intact.
    for (qsizetype i = data.size() / 2; i < data.size() - 2; i += 7)
        flipped[i] = char(~flipped[i]);
    const QImage img = jpeg::decode(flipped, 2);
    // Either outcome is accepted, because it depends on which codes were hit; an image that does
    // come back must have the halved size, 64 / 2 by 48 / 2.
    EXPECT_TRUE(img.isNull() || img.size() == QSize(32, 24));
}

} // namespace
