// A text object's box against the characters drawn: the stored size is the full line height for
// both, so the box holds the ink and does not overhang it (a click beside a name must not pick it).

#include "RenderFixture.h"

#include <QPainter>

namespace {

using namespace rendertest;

struct TextBoxCase {
    const char *what;
    bool smooth;
    double scale;
    float size; // world units; the drawn line is size * scale / 100 pixels high
};

class TextBoxTest : public RenderFixture, public ::testing::WithParamInterface<TextBoxCase>
{
};

TEST_P(TextBoxTest, BoxFitsTheDrawnInk)
{
    const TextBoxCase &c = GetParam();
    map->resize(400, 120);
    map->Options().setUseGDIPlus(c.smooth);
    // Ё reaches above the capitals, у and д below the line: the ink spans nearly the whole line.
    const int i = addText(10.0f * 100 / float(c.scale), 20.0f * 100 / float(c.scale), c.size, QStringLiteral("Ёлкину ул."));
    map->setScale(c.scale);
    map->setXWind(0);
    map->setYWind(0);
    const QImage &img = render();

    QRect ink;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 160)
                ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty()) << c.what;

    float x0 = object(i).Corners[0].X, y0 = object(i).Corners[0].Y;
    float x2 = object(i).Corners[2].X, y2 = object(i).Corners[2].Y;
    map->MapToScreen(x0, y0);
    map->MapToScreen(x2, y2);
    const QRectF box(QPointF(x0, y0), QPointF(x2, y2));

    // The ink lies inside the box (a pixel of slack for rounding) ...
    EXPECT_LE(box.left(), ink.left() + 1) << c.what;
    EXPECT_LE(box.top(), ink.top() + 1) << c.what;
    EXPECT_GE(box.right() + 1, ink.right()) << c.what;
    EXPECT_GE(box.bottom() + 1, ink.bottom()) << c.what;
    // ... and the box is not much larger: a box measured with the size as letter height is 15 %
    // larger on both axes.
    EXPECT_LE(box.height(), ink.height() * 1.08 + 1) << c.what;
    EXPECT_LE(box.width(), ink.width() * 1.05 + 3) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Texts, TextBoxTest,
                         ::testing::Values(TextBoxCase{"plain, size 40", false, 100, 40},
                                           TextBoxCase{"smooth, size 40", true, 100, 40},
                                           // below size 10 the box is measured a hundred times larger
                                           TextBoxCase{"plain, size 4 at Scale 1000", false, 1000, 4},
                                           TextBoxCase{"smooth, size 4 at Scale 1000", true, 1000, 4}),
                         [](const auto &info) { return std::string(info.param.smooth ? "Smooth" : "Plain") + std::to_string(info.index); });

} // namespace
