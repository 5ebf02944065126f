// LoadBannerPicture: the kind by the first bytes, animation through QMovie, fitting into the
// place, and damaged bytes that leave the place as it was.

#include "banners/BannerPicture.h"
#include "tools/gradnik-democity/Pictures.h" // the demo city's encoders

#include <QLabel>
#include <QMovie>
#include <QResizeEvent>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Draws a 60 x 20 picture, three times as wide as high, so the expected sizes show which side
// limited the scaling. Colours differ between calls to give an animation distinct frames.
QImage frame(QColor colour)
{
    QImage image(60, 20, QImage::Format_RGB32);
    image.fill(colour);
    QPainter p(&image);
    p.fillRect(5, 5, 10, 10, Qt::white);
    return image;
}

struct PictureCase {
    const char *name;
    QByteArray bytes;
    BannerFit fit;
    bool animated;
    QSize shown; // size of the picture in a 180 x 41 place
};

TEST(BannerPictureTest, EveryKindIsShownFittedIntoItsPlace)
{
    // In a 180 x 41 place the width allows a factor of 3 and the height 2.05; the smaller one
    // wins, giving 123 x 41. Stretch ignores the proportions and fills 180 x 41. A GIF with one
    // frame is expected as a still picture, so the format alone doesn't decide.
    const PictureCase cases[] = {
        { "animated GIF", democity::encodeGif({ frame(Qt::red), frame(Qt::blue), frame(Qt::green) }), BannerFit::Proportional,
            true, { 123, 41 } },
        { "single-frame GIF", democity::encodeGif({ frame(Qt::red) }), BannerFit::Proportional, false, { 123, 41 } },
        { "JPEG", democity::encodeImage(frame(Qt::red), "JPEG"), BannerFit::Proportional, false, { 123, 41 } },
        { "bitmap", democity::encodeImage(frame(Qt::red), "BMP"), BannerFit::Proportional, false, { 123, 41 } },
        { "stretched bitmap", democity::encodeImage(frame(Qt::red), "BMP"), BannerFit::Stretch, false, { 180, 41 } },
        { "stretched animation", democity::encodeGif({ frame(Qt::red), frame(Qt::blue) }), BannerFit::Stretch, true,
            { 180, 41 } },
    };
    for (const PictureCase &c : cases) {
        SCOPED_TRACE(c.name);
        QLabel place;
        place.resize(180, 41);
        ASSERT_TRUE(LoadBannerPicture(c.bytes, &place, c.fit));
        // QLabel holds either a movie or a pixmap, so the kind of picture shows in which of the
        // two is set. A movie must already be running when the loader returns.
        if (c.animated) {
            ASSERT_NE(place.movie(), nullptr);
            EXPECT_EQ(place.movie()->state(), QMovie::Running);
            EXPECT_GT(place.movie()->frameCount(), 1);
            EXPECT_EQ(place.movie()->scaledSize(), c.shown);
        } else {
            EXPECT_EQ(place.movie(), nullptr);
            EXPECT_EQ(place.pixmap().size(), c.shown);
        }
        // Only Stretch leaves scaling to the label; with Proportional the label's own scaling
        // would distort the picture to the full place.
        EXPECT_EQ(place.hasScaledContents(), c.fit == BannerFit::Stretch);
    }
}

TEST(BannerPictureTest, DamagedOrEmptyBytesKeepWhatThePlaceShowed)
{
    QLabel place;
    place.resize(180, 41);
    ASSERT_TRUE(LoadBannerPicture(democity::encodeImage(frame(Qt::red), "BMP"), &place));
    // The cache key identifies the pixmap's contents, so an equal key later means the label still
    // holds this pixmap, not a reloaded lookalike.
    const qint64 shown = place.pixmap().cacheKey();
    // Apart from the empty and plain text entries, each starts with a real format signature and
    // then breaks off or turns to rubbish, so recognising the first bytes is not enough to
    // succeed. Built from a C string, the GIF entry ends before its zero byte and holds 7 bytes.
    const QByteArray damaged[] = { QByteArray(), QByteArray("GIF89a\x10\x00"), QByteArray("\xFF\xD8\xFF\xE0garbage"),
        QByteArray("BM\xFF\xFF\xFF\x7F"), QByteArray("plain text") };
    for (const QByteArray &bytes : damaged) {
        EXPECT_FALSE(LoadBannerPicture(bytes, &place)) << bytes.toHex().toStdString();
        EXPECT_EQ(place.pixmap().cacheKey(), shown);
    }
}

TEST(BannerPictureTest, AStillPictureReplacesAnAnimation)
{
    QLabel place;
    place.resize(180, 41);
    ASSERT_TRUE(LoadBannerPicture(democity::encodeGif({ frame(Qt::red), frame(Qt::blue) }), &place));
    ASSERT_NE(place.movie(), nullptr);
    // The second load goes to the same label, which must drop the movie or the old animation would
    // stay in place.
    ASSERT_TRUE(LoadBannerPicture(democity::encodeImage(frame(Qt::red), "JPEG"), &place));
    EXPECT_EQ(place.movie(), nullptr);
    EXPECT_FALSE(place.pixmap().isNull());
}

} // namespace

namespace {

// Banners are loaded while the window is still being built; the place gets its size later.
TEST(BannerPictureTest, PictureFollowsThePlaceWhenItGetsItsSize)
{
    // Both kinds are loaded at 40 x 20 and must be refitted to 295 x 70. The height limits again:
    // 70 / 20 = 3.5, and 60 x 3.5 = 210, hence 210 x 70.
    for (bool animated : { false, true }) {
        QLabel place;
        place.resize(40, 20);
        const QByteArray bytes = animated ? democity::encodeGif({ frame(Qt::red), frame(Qt::blue) })
                                          : democity::encodeImage(frame(Qt::red), "BMP");
        ASSERT_TRUE(LoadBannerPicture(bytes, &place));
        place.resize(295, 70);
        // Qt holds back the resize event of a widget that has not been shown, so the test delivers
        // one by hand; sendEvent returns after it is handled, and the size can be checked straight
        // away.
        QResizeEvent resize(place.size(), QSize(40, 20));
        QCoreApplication::sendEvent(&place, &resize);
        if (animated)
            EXPECT_EQ(place.movie()->scaledSize(), QSize(210, 70));
        else
            EXPECT_EQ(place.pixmap().size(), QSize(210, 70));
    }
}

} // namespace
