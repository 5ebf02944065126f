// The 3D view: which polygons are raised, their order, the roof shift and the walls.

#include "RenderFixture.h"

#include "Building3D.h"

#include <cmath>
#include <vector>

namespace {

using namespace rendertest;

class View3DTest : public RenderFixture
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        map->Options().setView3D(true);
        map->Options().setMinScale3D(100);
    }
    int addBuilding(float x0, float y0, float x1, float y1, float height, int32_t fill = kRed)
    {
        const int i = addRect(x0, y0, x1, y1, fill, 0, kBlack);
        object(i).HeightObject = height;
        return i;
    }
};

TEST_F(View3DTest, AngleIsKeptWithinOneTurnWithItsSign)
{
    const struct {
        int set, read;
    } cases[] = {{370, 10}, {-45, -45}, {-370, -10}, {359, 359}, {720, 0}};
    for (const auto &c : cases) {
        map->Options().setView3DAngle(c.set);
        EXPECT_EQ(map->Options().View3DAngle(), c.read) << c.set;
    }
}

TEST(View3DGeometry, RoofOffsetTurnsCounterClockwiseOnTheScreen)
{
    EXPECT_EQ(roofOffset(10, 0), QPoint(10, 0));
    EXPECT_EQ(roofOffset(10, 90), QPoint(0, -10));
    EXPECT_EQ(roofOffset(10, 180), QPoint(-10, 0));
    EXPECT_EQ(roofOffset(10, -90), QPoint(0, 10));
    EXPECT_EQ(roofOffset(10, 45), QPoint(7, -7));
}

TEST(View3DGeometry, WallsComeFarFirstAndTheBlockContainsItsRoofAndFrontWalls)
{
    TDepthLine depth;
    depth.rebuild(0, 0, 0); // depth grows to the right
    const QPoint footprint[4] = {{20, 20}, {40, 20}, {40, 40}, {20, 40}};
    TBuilding3D b;
    ASSERT_TRUE(b.build(footprint, 4, 10, 0, depth));
    EXPECT_EQ(b.offset(), QPoint(10, 0));
    EXPECT_EQ(b.roof()[0], QPoint(30, 20));
    int last = std::numeric_limits<int>::max();
    for (int w = 0; w < b.wallCount(); ++w) {
        EXPECT_LE(b.wall(w).depth, last);
        last = b.wall(w).depth;
    }
    // Wall 1 is the right-hand edge (40,20)-(40,40): far, under the roof; wall 3 the left one.
    EXPECT_FALSE(b.wall(0).front);
    EXPECT_EQ(b.wall(0).points[2], QPoint(40, 40));
    EXPECT_TRUE(b.wall(b.wallCount() - 1).front);
    EXPECT_TRUE(b.contains(QPoint(25, 30)));  // left wall
    EXPECT_TRUE(b.contains(QPoint(45, 30)));  // roof
    EXPECT_FALSE(b.contains(QPoint(52, 30)));
    EXPECT_FALSE(b.contains(QPoint(15, 30)));

    EXPECT_FALSE(b.build(footprint, 4, 0, 0, depth)); // no height
    std::vector<QPoint> many(501, QPoint(1, 1));
    EXPECT_FALSE(b.build(many.data(), 501, 10, 0, depth));
    EXPECT_FALSE(b.raised());
}

TEST_F(View3DTest, RoofIsTheFootprintShiftedAndTheVisibleWallIsDarker)
{
    addBuilding(20, 20, 40, 40, 10); // 10 units at Scale 100: a 10-pixel shift to the right
    render();
    EXPECT_EQ(pixel(45, 30), rgbOf(kRed));                 // roof beyond the footprint
    EXPECT_EQ(pixel(25, 30), qRgb(191, 0, 0));             // the left wall, red x 0.75
    EXPECT_EQ(pixel(15, 30), rgbOf(kWhite));
    EXPECT_EQ(pixel(55, 30), rgbOf(kWhite));
    EXPECT_EQ(map->BuildingLists(64), std::vector<int>{0});
    EXPECT_TRUE(map->DrawLists(64).empty());
}

TEST_F(View3DTest, BelowMinScale3DEveryBuildingIsFlat)
{
    addBuilding(20, 20, 40, 40, 10);
    map->Options().setMinScale3D(100.5f);
    render();
    EXPECT_EQ(pixel(45, 30), rgbOf(kWhite));
    EXPECT_EQ(pixel(30, 30), rgbOf(kRed));
    EXPECT_TRUE(map->BuildingLists(64).empty());
    TBuilding3D b;
    EXPECT_FALSE(map->buildingGeometry(object(0), b));
}

TEST_F(View3DTest, BuildingsFartherAlongTheShiftAreDrawnFirst)
{
    for (const int angle : {0, 180}) {
        map->ClearMap();
        map->setXWind(0);
        map->setYWind(0);
        map->Options().setView3DAngle(angle);
        const int left = addBuilding(10, 40, 20, 50, 5);
        const int right = addBuilding(60, 40, 70, 50, 5);
        render();
        const std::vector<int> expected = angle == 0 ? std::vector<int>{right, left} : std::vector<int>{left, right};
        EXPECT_EQ(map->BuildingLists(64), expected) << "angle " << angle;
    }
}

TEST_F(View3DTest, OverlappingBuildingsFollowPainterOrder)
{
    // The near building's roof covers the far one where they overlap on the screen.
    addBuilding(30, 20, 50, 40, 5, kBlue); // far (right)
    addBuilding(10, 20, 30, 40, 20, kRed); // near (left), its roof reaches x = 50
    render();
    EXPECT_EQ(pixel(40, 30), rgbOf(kRed));
}

TEST_F(View3DTest, ManyPointedPolygonsAndZeroHeightsStayFlat)
{
    // 501 points round a 260-unit square, two pixels apart, so none is simplified away.
    map->resize(300, 300);
    map->setInstrument(iPolygon);
    map->NewObject();
    for (int k = 0; k < 501; ++k) {
        const double t = k * 1040.0 / 501; // position along the perimeter
        const double side = std::floor(t / 260), along = t - side * 260;
        const double x = side == 0 ? 20 + along : side == 1 ? 280 : side == 2 ? 280 - along : 20;
        const double y = side == 0 ? 20 : side == 1 ? 20 + along : side == 2 ? 280 : 280 - along;
        map->SetPoint(k, float(x), float(y));
    }
    map->BufferObject().Brush = TXemMapBrush{kRed, 0};
    map->BufferObject().HeightObject = 10;
    map->PostObject();
    const int flat = addBuilding(0, 0, 10, 10, 10, kBlue);
    map->OnHeightObject = [&](const TXemMapObjectMem &o, float &h) {
        if (o.ID == object(flat).ID)
            h = 0;
    };
    render();
    EXPECT_EQ(map->PolylineToScreen(501, xem::points(object(0)), map->PointBuffer() + 1), 501);
    EXPECT_EQ(pixel(285, 150), rgbOf(kWhite)); // no roof shifted 10 pixels to the right
    EXPECT_EQ(pixel(150, 150), rgbOf(kRed));
    TBuilding3D b;
    EXPECT_FALSE(map->buildingGeometry(object(0), b));
    EXPECT_EQ(map->BuildingLists(64), std::vector<int>{0}); // raised by its height, drawn flat
    EXPECT_EQ(map->DrawLists(64), std::vector<int>{flat});  // the handler's 0 keeps it in DrawLists
}

TEST_F(View3DTest, RenderExtentTakesInRoofsOfBuildingsJustOutsideTheView)
{
    // The footprint ends left of the view; its roof, 30 pixels to the right, reaches into it.
    addBuilding(-40, 20, -5, 40, 30);
    render();
    EXPECT_EQ(pixel(10, 30), rgbOf(kRed));
    // A footprint farther away than 70 pixels plus 5 units is not collected at all.
    map->ClearMap();
    map->setXWind(0);
    map->setYWind(0);
    addBuilding(-120, 20, -80, 40, 100);
    render();
    EXPECT_TRUE(map->BuildingLists(64).empty());
}

TEST_F(View3DTest, SharedGeometryMatchesTheDrawing)
{
    const int i = addBuilding(20, 20, 40, 40, 10);
    map->Options().setView3DAngle(90); // roofs go up
    render();
    TBuilding3D b;
    ASSERT_TRUE(map->buildingGeometry(object(i), b));
    EXPECT_EQ(b.offset(), QPoint(0, -10));
    const struct {
        QPoint p;
        bool inside;
    } probes[] = {{{30, 15}, true}, {{30, 35}, true}, {{30, 5}, false}, {{30, 45}, false}, {{45, 25}, false}};
    for (const auto &probe : probes) {
        EXPECT_EQ(b.contains(probe.p), probe.inside) << probe.p.x() << "," << probe.p.y();
        EXPECT_EQ(pixel(probe.p.x(), probe.p.y()) != rgbOf(kWhite), probe.inside) << probe.p.x() << "," << probe.p.y();
    }
}

} // namespace
