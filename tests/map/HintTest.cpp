// Hint boxes: the fixed box geometry (left edge, bottom, height), the chosen layout inside it,
// drawing with the pointer merged into the box, clicks on the glyphs, and the map control's
// hints anchored in world units.

#include "InputFixture.h"
#include "XemHint.h"
#include "XemIcon.h"

#include <QFontMetrics>
#include <QPainter>

using namespace inputtest;

namespace {

// Screen = world for the hint tests that use TXemHint alone.
QPointF identity(float x, float y)
{
    return QPointF(x, y);
}

class HintBox : public ::testing::Test
{
protected:
    QImage paint()
    {
        QImage img(200, 200, QImage::Format_RGB32);
        img.fill(QColor(128, 128, 128));
        QPainter p(&img);
        hints.layout(identity);
        hints.paint(p);
        return img;
    }
    TXemHint hints;
};

TEST_F(HintBox, GeometryHangsTheBoxFromTheAnchor)
{
    const int i = hints.AddHint(50, 100, -10, QStringLiteral("Улица Ленина\rдом 12"));
    hints.layout(identity);
    const TXemMapHintMemory &h = hints.Hint(i);
    const QFontMetrics metrics(hints.Font);
    ASSERT_EQ(h.Lines, (QStringList{QStringLiteral("Улица Ленина"), QStringLiteral("дом 12")}));
    ASSERT_EQ(h.LineSizes.size(), 2u);
    EXPECT_EQ(h.LineSizes[0].width(), metrics.horizontalAdvance(QStringLiteral("Улица Ленина")));
    EXPECT_EQ(h.Anchor, QPoint(50, 100));
    EXPECT_EQ(h.Corners[0].x(), 35);                                    // 15 pixels left of the anchor
    EXPECT_EQ(h.Corners[2].y(), 90);                                    // anchor y + offset
    EXPECT_EQ(h.Corners[2].y() - h.Corners[0].y(), 2 * metrics.height()); // the lines' total height
    EXPECT_EQ(h.RadiusX, 5);
    // As wide as the widest line with its padding and the glyph column, not the sum of the lines.
    const int width = h.Corners[1].x() - h.Corners[0].x();
    EXPECT_GE(width, h.LineSizes[0].width() + 8);
    EXPECT_LT(width, h.LineSizes[0].width() + h.LineSizes[1].width());
    // The glyphs sit at the top right, inside the box, right of the text.
    EXPECT_TRUE(h.box().contains(h.CloseRect));
    EXPECT_TRUE(h.box().contains(h.LockRect));
    EXPECT_GT(h.LockRect.left(), h.Corners[0].x() + 4 + h.LineSizes[0].width());
    EXPECT_LT(h.LockRect.right(), h.CloseRect.left());
    EXPECT_EQ(h.CloseRect.top(), h.Corners[0].y() + 2);
}

TEST_F(HintBox, CarriageReturnLineFeedPairsSplitOnce)
{
    hints.AddHint(0, 0, 0, QStringLiteral("a\r\nb\r\rc"));
    hints.layout(identity);
    EXPECT_EQ(hints.Hint(0).Lines, (QStringList{"a", "b", "", "c"}));
}

TEST_F(HintBox, DrawsBoxBorderTextAndAMergedPointer)
{
    hints.BorderColor = 0x0000FF; // red
    hints.AddHint(50, 100, -20, QStringLiteral("Текст подсказки"));
    const QImage img = paint();
    const TXemMapHintMemory &h = hints.Hint(0);
    const int bottom = h.Corners[2].y(), top = h.Corners[0].y();
    EXPECT_EQ(img.pixel(h.Corners[0].x() + 2, (top + bottom) / 2 + 4), qRgb(255, 255, 255)); // background
    EXPECT_EQ(img.pixel(h.Corners[0].x() + 8, bottom), qRgb(255, 0, 0));                     // bottom border
    EXPECT_EQ(img.pixel(h.Corners[0].x(), (top + bottom) / 2), qRgb(255, 0, 0));             // left border
    // The pointer: filled down to the anchor, its edge with the box drawn over in the background.
    EXPECT_EQ(img.pixel(50, bottom + 10), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(50, bottom), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(50, 100), qRgb(255, 0, 0)); // the tip
    EXPECT_EQ(img.pixel(40, bottom + 10), qRgb(128, 128, 128));
    int dark = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = h.Corners[0].x() + 4; x < h.Corners[0].x() + 4 + h.LineSizes[0].width(); ++x)
            dark += qGray(img.pixel(x, y)) < 80;
    EXPECT_GT(dark, 20);
}

TEST_F(HintBox, APictureSitsLeftOfTheTextAtTheBoxHeight)
{
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    hints.AddHint(50, 100, -20, QStringLiteral("x"), picture);
    hints.AddHint(50, 150, -20, QStringLiteral("x"));
    const QImage img = paint();
    const TXemMapHintMemory &h = hints.Hint(0);
    const int height = h.Corners[2].y() - h.Corners[0].y();
    EXPECT_EQ(h.PictureRect.height(), height);
    EXPECT_EQ(h.PictureRect.width(), 2 * height);
    EXPECT_EQ(img.pixel(h.PictureRect.center()), qRgb(0, 0, 255));
    EXPECT_GT(h.Corners[1].x() - h.Corners[0].x(), hints.Hint(1).Corners[1].x() - hints.Hint(1).Corners[0].x());
}

TEST_F(HintBox, GlyphClicksCloseAndLock)
{
    hints.AddHint(50, 60, -10, QStringLiteral("первая"));
    hints.AddHint(50, 120, -10, QStringLiteral("вторая"));
    hints.layout(identity);
    EXPECT_EQ(hints.HintAt(QPoint(40, 45)), 0);
    EXPECT_EQ(hints.HintAt(QPoint(50, 58)), 0); // on the pointer
    EXPECT_EQ(hints.HintAt(QPoint(5, 5)), -1);
    EXPECT_FALSE(hints.Click(QPoint(38, 45))); // on the text: no glyph

    // Lock the second one: its close glyph goes, and ClearUnlocked keeps it.
    EXPECT_TRUE(hints.Click(hints.Hint(1).LockRect.center()));
    EXPECT_TRUE(hints.Hint(1).Locked);
    hints.layout(identity);
    EXPECT_TRUE(hints.Hint(1).CloseRect.isEmpty());
    EXPECT_TRUE(hints.Click(hints.Hint(0).CloseRect.center()));
    ASSERT_EQ(hints.Count(), 1);
    EXPECT_EQ(hints.Hint(0).Text, QStringLiteral("вторая"));
    hints.AddHint(0, 0, 0, QStringLiteral("третья"));
    hints.ClearUnlocked();
    EXPECT_EQ(hints.Count(), 1);
    hints.DeleteHint(5); // outside the list: ignored
    hints.ClearHints();
    EXPECT_EQ(hints.Count(), 0);
}

// ---- On the map control ----------------------------------------------------------------------------------

using HintMap = InputFixture;

TEST_F(HintMap, HintsAreAnchoredInWorldUnitsAndDrawnOnTheOverlay)
{
    map->setScale(200); // view (25, 25)-(75, 75)
    map->MapHint().AddHint(40, 50, -5, QStringLiteral("Заметка"));
    QImage overlay(100, 100, QImage::Format_RGB32);
    overlay.fill(QColor(128, 128, 128));
    {
        QPainter p(&overlay);
        map->paintHints(p);
    }
    const TXemMapHintMemory &h = map->MapHint().Hint(0);
    EXPECT_EQ(h.Anchor, QPoint(30, 50));
    EXPECT_EQ(overlay.pixel(h.Corners[0].x() + 2, h.Corners[0].y() + 4), qRgb(255, 255, 255));
}

TEST_F(HintMap, AClickOnTheCloseGlyphRemovesTheHintInsteadOfPicking)
{
    addRect(0, 0, 100, 100, rendertest::kWhite);
    map->changeInstrument(iPick);
    map->MapHint().AddHint(30, 60, -5, QStringLiteral("Заметка"));
    QImage overlay(100, 100, QImage::Format_RGB32);
    {
        QPainter p(&overlay);
        map->paintHints(p);
    }
    click(map->MapHint().Hint(0).CloseRect.center());
    EXPECT_EQ(map->MapHint().Count(), 0);
    EXPECT_FALSE(map->SelectedObject());
    click({50, 90});
    EXPECT_TRUE(map->SelectedObject());
}

} // namespace
