// Golden images of a small hand-made scene in both back ends, flat and in the 3D view. The
// references live in tests/map/data; GRADNIK_UPDATE_GOLDEN=1 rewrites them (look at them before
// committing). Text is left out so that font versions cannot move the references.

#include "RenderFixture.h"

#include <QDir>

namespace {

using namespace rendertest;

struct Golden {
    const char *name;
    bool smooth;
    bool view3d;
};

class RenderGolden : public RenderFixture, public ::testing::WithParamInterface<Golden>
{
protected:
    void buildScene()
    {
        map->resize(160, 120);
        map->setBackgroundColor(0xE8E8E8);
        // A park under everything, a hatched lot, houses with heights, roads with casings, a
        // dashed path, a stream, a pond, and a frame polygon.
        add(iPolygon, {{0, 70}, {70, 60}, {80, 120}, {0, 120}}, 0x40A040, 0, 0xA0E0A0, 0, -10);
        add(iPolygon, {{95, 75}, {150, 75}, {150, 110}, {95, 110}}, 0x404040, 1, 0x4080C0, 5, -5);
        const int h1 = add(iPolygon, {{20, 15}, {45, 15}, {45, 35}, {20, 35}}, 0x404040, 1, 0xB0C8E0, 0, 2);
        const int h2 = add(iPolygon, {{55, 10}, {80, 14}, {76, 38}, {60, 40}, {50, 30}}, 0x404040, 1, 0xC0D8E8, 0, 2);
        const int h3 = add(iPolygon, {{100, 20}, {140, 20}, {140, 30}, {115, 30}, {115, 50}, {100, 50}}, 0x404040, 1,
                           0xA0B8D0, 0, 2);
        object(h1).HeightObject = 12;
        object(h2).HeightObject = 6;
        object(h3).HeightObject = 20;
        add(iLine, {{0, 55}, {60, 50}, {160, 58}}, kWhite, 6, 0x707070, 1, 1, 2);
        add(iLine, {{88, 0}, {90, 60}, {84, 120}}, kWhite, 5, 0x707070, 1, 1, 2);
        add(iLine, {{5, 100}, {30, 90}, {60, 105}}, 0x2060C0, 1, kWhite, 1, 3);
        TXemMapPen dashed = object(map->ObjectCount() - 1).Pen;
        dashed.Style = psDash;
        object(map->ObjectCount() - 1).Pen = dashed;
        add(iBezier, {{0, 5}, {30, 0}, {40, 10}, {70, 4}}, 0xFF8000, 2, kWhite, 1, 0);
        add(iEllipse, {{30, 72}, {55, 72}, {55, 88}, {30, 88}}, 0x804000, 1, 0xE0C080, 0, 0);
        const int frame = add(iPolygon, {{120, 60}, {155, 60}, {155, 70}, {120, 70}}, 0x0000C0, 1, 0x80FFFF, 0, 3, 2);
        (void)frame;
    }
};

INSTANTIATE_TEST_SUITE_P(Scenes, RenderGolden,
                         ::testing::Values(Golden{"golden_plain", false, false}, Golden{"golden_smooth", true, false},
                                           Golden{"golden_plain_3d", false, true}, Golden{"golden_smooth_3d", true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(RenderGolden, SceneMatchesItsReference)
{
    const Golden g = GetParam();
    buildScene();
    map->Options().setUseGDIPlus(g.smooth);
    map->Options().setView3D(g.view3d);
    map->Options().setView3DAngle(45);
    map->Options().setMinScale3D(100);
    const QImage got = render().convertToFormat(QImage::Format_RGB32);
    const QString path = QDir(QStringLiteral(GRADNIK_TEST_DATA)).filePath(QString::fromLatin1(g.name) + QStringLiteral(".png"));
    if (qEnvironmentVariableIntValue("GRADNIK_UPDATE_GOLDEN") == 1) {
        ASSERT_TRUE(got.save(path, "PNG")) << path.toStdString();
        GTEST_SKIP() << "reference rewritten: " << path.toStdString();
    }
    const QImage want = QImage(path).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(want.isNull()) << "missing reference " << path.toStdString() << " (GRADNIK_UPDATE_GOLDEN=1 writes it)";
    ASSERT_EQ(want.size(), got.size());
    // Tolerance: channels may differ by a little anywhere (rasteriser versions), and a few
    // pixels (0.5 %) may differ more.
    int off = 0;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x) {
            const QColor a(got.pixel(x, y)), b(want.pixel(x, y));
            const int d = std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
            off += d > 24;
        }
    EXPECT_LE(off, got.width() * got.height() / 200) << "pixels off in " << g.name;
}

} // namespace
