// The demo banners' texts: in every place the name, slogan and phone strip have boxes of their
// own inside the banner, and any text is fitted into its box at a readable size, wrapped or cut
// with an ellipsis when it is too long.

#include "BannerLayout.h"
#include "Pictures.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

using namespace democity;

namespace {

// Both tests loop over this list, so a place that is missing from it gets neither its boxes nor
// its texts checked.
const BannerPlace kTextPlaces[] = { BannerPlace::Logo, BannerPlace::Vip, BannerPlace::Splash, BannerPlace::Rotator,
    BannerPlace::Exit, BannerPlace::Nedvi };

// Boxes may touch, and rounding may leave a sliver: an overlap of 200 by 0.00001 has an area of
// 0.002 and passes, while one of 1 by 1 fails.
bool apart(const QRectF &a, const QRectF &b)
{
    const QRectF both = a.intersected(b);
    return both.isEmpty() || both.width() * both.height() < 0.01;
}

} // namespace

TEST(BannerLayout, BoxesOfEveryPlaceStayApartAndInside)
{
    // Line heights come from the font metrics at the smallest allowed sizes, because they depend
    // on the font and not on the pixel size alone. A box lower than this could not hold even one
    // line.
    const double nameLine = QFontMetricsF(bannerFont(kMinNamePixels, true)).height();
    const double textLine = QFontMetricsF(bannerFont(kMinTextPixels, false)).height();
    for (const BannerPlace place : kTextPlaces) {
        const QSize size = bannerSize(place);
        const BannerBoxes b = bannerBoxes(size);
        // Widened by a hundredth on each side so that a box edge computed as 100.000001 in a
        // banner 100 wide still counts as inside.
        const QRectF whole = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(-0.01, -0.01, 0.01, 0.01);
        const std::string name = std::to_string(size.width()) + "x" + std::to_string(size.height());
        for (const QRectF &box : { b.emblem, b.name, b.slogan })
            EXPECT_TRUE(whole.contains(box)) << name;
        EXPECT_TRUE(apart(b.name, b.slogan)) << name;
        EXPECT_TRUE(apart(b.emblem, b.name) && apart(b.emblem, b.slogan)) << name;
        EXPECT_GE(b.name.height() + 1, nameLine) << name;
        EXPECT_GE(b.slogan.height() + 1, textLine) << name;
        // An empty strip means the place has no phone line, and its checks are skipped. The phone
        // box has to lie inside the strip, so keeping the other boxes clear of the strip keeps
        // them clear of the phone too.
        if (!b.strip.isEmpty()) {
            EXPECT_TRUE(whole.contains(b.strip)) << name;
            EXPECT_TRUE(b.strip.contains(b.phone)) << name;
            for (const QRectF &box : { b.emblem, b.name, b.slogan })
                EXPECT_TRUE(apart(box, b.strip)) << name << " overlaps the phone strip";
            EXPECT_GE(b.phone.height() + 1, textLine) << name;
        }
    }
}

TEST(BannerLayout, TextsFitTheirBoxesAtAReadableSize)
{
    const QString texts[] = {
        QStringLiteral("Скидки"),
        QStringLiteral("Надёжный партнёр с 1998 года"),
        QStringLiteral("Консультация бесплатно по телефону и в офисе каждый день без выходных и перерыва"),
        QStringLiteral("Электрооборудованиеиавтоматикадлялюбогопроизводства"),
        QStringLiteral("  два   пробела  "),
    };
    for (const BannerPlace place : kTextPlaces) {
        const BannerBoxes b = bannerBoxes(bannerSize(place));
        for (const QString &text : texts) {
            // The size offered is 80% of the box height, so a box 30 high starts from 24 pixels
            // and the fitting may go down to the minimum.
            const FittedText fitted = fitText(text, b.slogan.size(), b.slogan.height() * 0.8, kMinTextPixels, false);
            const QFontMetricsF metrics(fitted.font);
            const std::string what = text.toStdString() + " in " + std::to_string(int(b.slogan.width())) + "x"
                + std::to_string(int(b.slogan.height()));
            EXPECT_GE(fitted.font.pixelSize(), kMinTextPixels) << what;
            // Fatal, because last() below must not be called on an empty list.
            ASSERT_FALSE(fitted.lines.isEmpty()) << what;
            EXPECT_LE(metrics.height() * fitted.lines.size(), b.slogan.height() + 1) << what;
            for (const QString &line : fitted.lines)
                EXPECT_LE(metrics.horizontalAdvance(line), b.slogan.width() + 0.5) << what;
            // Text that was not cut must come back whole: joining the lines with single spaces
            // gives the simplified source, so no word is lost or split, and the sample with extra
            // spaces is expected as two words with one space.
            if (fitted.cut) {
                EXPECT_TRUE(fitted.lines.last().endsWith(QChar(0x2026))) << what;
            } else {
                EXPECT_EQ(fitted.lines.join(QLatin1Char(' ')), text.simplified()) << what;
            }
        }
    }
    // A short text keeps the size it was offered; a long one gets no smaller than the minimum.
    const FittedText shortText = fitText(QStringLiteral("Скидки"), QSizeF(200, 30), 20, kMinTextPixels, false);
    EXPECT_EQ(shortText.font.pixelSize(), 20);
    EXPECT_EQ(shortText.lines, QStringList { QStringLiteral("Скидки") });
    // The long sentence cannot stay at 20 pixels in a box of 120 by 60, so it must reach the
    // minimum exactly and still take several lines.
    const FittedText wrapped = fitText(texts[2], QSizeF(120, 60), 20, kMinTextPixels, false);
    EXPECT_EQ(wrapped.font.pixelSize(), kMinTextPixels);
    EXPECT_GT(wrapped.lines.size(), 1);
}
