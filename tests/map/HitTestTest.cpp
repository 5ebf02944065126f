// Hit-testing of every object kind (HitTestObject), the pick bitset, FindObjectsAt's candidates,
// filter and order, and PickObjectAt with OnAfterLocate. The view is the rendering fixture's:
// 100 x 100 pixels at Scale 100, one world unit per pixel.

#include "InputFixture.h"
#include "XemIcon.h"

#include <cmath>
#include <ostream>

using namespace inputtest;

namespace {

class HitTest : public InputFixture
{
protected:
    bool hits(float x, float y, int index) { return map->HitTestObject(x, y, index, map->ObjectList()) == index; }

    // A group of two 20 x 20 squares at x 10..30 and 60..80 (y 10..30).
    int addGroup() { return addSquareGroup({{10, 10}, {60, 10}}, 20); }

    // A regular polygon of `n` vertices, radius r about (cx, cy), with a height for the 3D view.
    int addRing(int n, float cx, float cy, float r, float height)
    {
        map->setInstrument(iPolygon);
        map->NewObject();
        for (int i = 0; i < n; ++i) {
            const double a = 2 * 3.14159265358979323846 * i / n;
            map->SetPoint(i, float(cx + r * std::cos(a)), float(cy + r * std::sin(a)));
        }
        map->BufferObject().HeightObject = height;
        map->BufferObject().Brush = TXemMapBrush{rendertest::kWhite, 0};
        map->PostObject();
        return map->ObjectCount() - 1;
    }

    void view3D(int angle)
    {
        map->Options().setView3D(true);
        map->Options().setMinScale3D(100);
        map->Options().setView3DAngle(angle);
    }
};

TEST_F(HitTest, PolygonHitsInsideItsOutlineOnly)
{
    // An L: the box's upper right quarter is outside the outline.
    const int l = add(iPolygon, {{10, 10}, {90, 10}, {90, 30}, {30, 30}, {30, 90}, {10, 90}});
    EXPECT_TRUE(hits(20, 50, l));
    EXPECT_TRUE(hits(80, 20, l));
    EXPECT_FALSE(hits(60, 60, l)); // in the box, in the notch
    EXPECT_FALSE(hits(95, 50, l));
    EXPECT_EQ(map->HitTestObject(20, 50, 5, map->ObjectList()), -1); // index outside the list
    EXPECT_EQ(map->HitTestObject(20, 50, -1, map->ObjectList()), -1);
}

struct LineCase {
    double scale;
    int zoneFindLine;
    float penWidth;
    TXemPoint p;
    bool hit;
};

void PrintTo(const LineCase &c, std::ostream *os)
{
    *os << "Scale " << c.scale << " ZoneFindLine " << c.zoneFindLine << " pen " << c.penWidth << " at (" << c.p.X << ", "
        << c.p.Y << ") -> " << (c.hit ? "hit" : "miss");
}

class HitTestLine : public HitTest, public ::testing::WithParamInterface<LineCase>
{
};

TEST_P(HitTestLine, LinesHitWithinHalfOfZoneFindLineInWorldUnitsPlusPen)
{
    const LineCase c = GetParam();
    const int line = add(iLine, {{10, 10}, {90, 90}}, rendertest::kBlack, c.penWidth);
    map->setScale(c.scale);
    map->Options().setZoneFindLine(3);
    map->Options().setZoneFindLine(c.zoneFindLine);
    EXPECT_EQ(hits(c.p.X, c.p.Y, line), c.hit);
}

// (50, 53) lies 2.12 units from the diagonal; the distance is rounded to 2.
INSTANTIATE_TEST_SUITE_P(Table, HitTestLine,
                         ::testing::Values(LineCase{100, 3, 0, {50, 50}, true},  //
                                           LineCase{100, 3, 0, {50, 53}, false}, // 2 > 3 / 2
                                           LineCase{100, 5, 0, {50, 53}, true},  // 2 <= 5 / 2
                                           LineCase{50, 3, 0, {50, 53}, true},   // 3 pixels = 6 units
                                           LineCase{100, 3, 2, {50, 53}, true},  // (3 + 2) / 2
                                           LineCase{100, -4, 0, {50, 53}, false}, // negative: ignored (3)
                                           LineCase{400, 3, 0, {50, 52}, false}));

TEST_F(HitTest, AZeroWidthBoxGrowsByOneUnit)
{
    const int line = add(iLine, {{50, 10}, {50, 90}});
    map->Options().setZoneFindLine(10);
    EXPECT_TRUE(hits(51, 50, line));
    EXPECT_FALSE(hits(52, 50, line)); // within the line tolerance, outside the grown box
}

TEST_F(HitTest, BeziersAreFlattenedFirst)
{
    // Through (10, 80) and (90, 80) with its apex at (50, 27.5); the control points lie off it.
    const int open = add(iBezier, {{10, 80}, {10, 10}, {90, 10}, {90, 80}});
    EXPECT_TRUE(hits(50, 28, open));
    EXPECT_TRUE(hits(10, 79, open));
    EXPECT_FALSE(hits(10, 12, open));
    EXPECT_FALSE(hits(50, 50, open)); // inside the curve's hull, not on it

    const int filled = add(iBezierFill, {{10, 80}, {10, 10}, {90, 10}, {90, 80}});
    EXPECT_TRUE(hits(50, 50, filled));
    EXPECT_TRUE(hits(50, 75, filled));
    EXPECT_FALSE(hits(50, 20, filled)); // above the apex
    EXPECT_FALSE(hits(12, 15, filled));
}

TEST_F(HitTest, EllipseHitsInsideTheInscribedCurve)
{
    const int e = add(iEllipse, {{10, 10}, {90, 10}, {90, 90}, {10, 90}});
    EXPECT_TRUE(hits(50, 50, e));
    EXPECT_TRUE(hits(50, 11, e));
    EXPECT_TRUE(hits(23, 23, e));  // 38.2 from the centre (radius 40)
    EXPECT_FALSE(hits(20, 20, e)); // 42.4 from the centre, in the box's corner
    EXPECT_FALSE(hits(88, 88, e));
}

TEST_F(HitTest, TextHitsInsideItsTurnedBox)
{
    const int t = addText(20, 40, 20, QStringLiteral("Текст"));
    map->EditObject(t);
    map->RotateBufferObject(45, 20, 40);
    map->PostObject();
    const TXemMapObjectMem &rec = object(t);
    float cx = 0, cy = 0;
    for (int i = 0; i < 4; ++i) {
        cx += rec.Corners[i].X / 4;
        cy += rec.Corners[i].Y / 4;
    }
    EXPECT_TRUE(hits(cx, cy, t));
    // The corner of the axis-aligned box around the turned text lies outside the text.
    float maxX = rec.Corners[0].X, minY = rec.Corners[0].Y;
    for (int i = 1; i < 4; ++i) {
        maxX = std::max(maxX, float(rec.Corners[i].X));
        minY = std::min(minY, float(rec.Corners[i].Y));
    }
    EXPECT_FALSE(hits(maxX - 1, minY + 1, t));
}

TEST_F(HitTest, PictureHitsInsideItsFourCorners)
{
    map->setInstrument(iBitmap);
    map->NewObject();
    TXemMapBitmap b{};
    b.Corners[0] = {50, 10};
    b.Corners[1] = {90, 50};
    b.Corners[2] = {50, 90};
    b.Corners[3] = {10, 50};
    ASSERT_TRUE(map->SetBufferBitmap(b, nullptr));
    map->PostObject();
    const int pic = map->ObjectCount() - 1;
    EXPECT_TRUE(hits(50, 50, pic));
    EXPECT_TRUE(hits(50, 12, pic));
    EXPECT_FALSE(hits(15, 15, pic));
}

TEST_F(HitTest, NoteHitsWithinHalfItsIconAtTheCurrentScale)
{
    TXemIcon icons;
    ASSERT_TRUE(loadBuiltinLibrary(icons));
    const QImage *picture = icons.GetPicture(QStringLiteral("Default"), QStringLiteral("0"));
    ASSERT_NE(picture, nullptr);
    const float halfW = picture->width() / 2.0f;

    const int note = addNote(50, 50, QStringLiteral("Default"), QStringLiteral("0"));
    EXPECT_TRUE(hits(50 + halfW - 0.5f, 50, note));
    EXPECT_FALSE(hits(50 + halfW + 1, 50, note));
    map->setScale(200); // half the world size
    EXPECT_TRUE(hits(50 + halfW / 2 - 0.5f, 50, note));
    EXPECT_FALSE(hits(50 + halfW / 2 + 1, 50, note));

    // A picture that cannot be found is the 32 x 32 "Error!" picture.
    map->setScale(100);
    const int missing = addNote(20, 20, QStringLiteral("Default"), QStringLiteral("нет такой"));
    EXPECT_TRUE(hits(35.5f, 20, missing));
    EXPECT_FALSE(hits(37, 20, missing));
}

TEST_F(HitTest, NotesCountOnlyFromMinScaleIcon)
{
    addNote(50, 50, QStringLiteral("Default"), QStringLiteral("0"));
    map->setScale(0.5);
    map->Options().setMinScaleIcon(1);
    EXPECT_FALSE(map->FindObjectsAt(50, 50));
    map->Options().setMinScaleIcon(0.5);
    EXPECT_TRUE(map->FindObjectsAt(50, 50));
}

TEST_F(HitTest, GroupHitsWhenAMemberHits)
{
    const int g = addGroup();
    EXPECT_TRUE(hits(20, 20, g));
    EXPECT_TRUE(hits(70, 20, g));
    EXPECT_FALSE(hits(45, 20, g)); // in the group's box, between its members
    const TXemMapList &members = *xem::members(object(g));
    EXPECT_EQ(map->HitTestObject(70, 20, 1, members), 1);
    EXPECT_EQ(map->HitTestObject(20, 20, 1, members), -1);
    ASSERT_TRUE(map->FindObjectsAt(70, 20));
    EXPECT_EQ(map->FoundList(), std::vector<int>{g});
}

TEST_F(HitTest, PickBitsSwitchCategoriesOff)
{
    const int r = addRect(10, 10, 50, 50, rendertest::kWhite);
    object(r).Category = 400001;
    map->SetPickBit(400001, false);
    EXPECT_FALSE(hits(30, 30, r));
    EXPECT_FALSE(map->FindObjectsAt(30, 30));
    map->SetPickBit(400001, true);
    EXPECT_TRUE(hits(30, 30, r));
}

TEST_F(HitTest, RaisedBuildingsHitOnTheirRoofAndWalls)
{
    // Footprint (20, 40)-(40, 60), 20 units high.
    const int b = addRect(20, 40, 40, 60, rendertest::kWhite);
    object(b).HeightObject = 20;
    EXPECT_FALSE(hits(55, 50, b)); // flat: right of the footprint
    view3D(0);                     // roofs shift 20 pixels to the right
    EXPECT_TRUE(hits(55, 50, b));
    EXPECT_TRUE(hits(30, 50, b)); // the footprint still counts
    EXPECT_FALSE(hits(62, 50, b));
    view3D(45); // roof (34, 26)-(54, 46); the right wall joins x 40 and x 54
    EXPECT_TRUE(hits(46, 50, b)); // on the right wall only
    EXPECT_TRUE(hits(50, 30, b)); // on the roof
    EXPECT_FALSE(hits(47, 57, b));
    map->Options().setMinScale3D(101); // Scale below MinScale3D: flat
    EXPECT_FALSE(hits(46, 50, b));
    map->Options().setMinScale3D(100);
    map->OnHeightObject = [](const TXemMapObjectMem &, float &height) { height = 0; };
    EXPECT_FALSE(hits(46, 50, b));
}

TEST_F(HitTest, BuildingsOfMoreThan500PointsStayFlat)
{
    view3D(0);
    // Rings of radius 200 about (50, 50), 20 units high: (255, 50) lies only under the roof.
    const int ring500 = addRing(500, 50, 50, 200, 20);
    const int ring501 = addRing(501, 50, 50, 200, 20);
    EXPECT_TRUE(hits(255, 50, ring500));
    EXPECT_FALSE(hits(255, 50, ring501));
    EXPECT_TRUE(hits(240, 50, ring501));
}

// ---- FindObjectsAt -----------------------------------------------------------------------------------

class HitTestFind : public HitTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        HitTest::SetUp();
        map->setUseIndex(GetParam());
    }
};

TEST_P(HitTestFind, FoundListIsOrderedByLayerThenIndex)
{
    const int a = addRect(0, 0, 60, 60, rendertest::kWhite, 5);
    const int b = addRect(10, 10, 70, 70, rendertest::kWhite, -3);
    const int c = addRect(20, 20, 80, 80, rendertest::kWhite, 5);
    const int d = addRect(30, 30, 90, 90, rendertest::kWhite, 0);
    addRect(70, 0, 90, 20, rendertest::kWhite, 0); // elsewhere
    ASSERT_TRUE(map->FindObjectsAt(40, 40));
    EXPECT_EQ(map->FoundList(), (std::vector<int>{b, d, a, c}));
    EXPECT_FALSE(map->FindObjectsAt(95, 5));
    EXPECT_TRUE(map->FoundList().empty());
}

TEST_P(HitTestFind, ObjectsFarFromTheQueryCellAreFoundThroughTheirOwnCells)
{
    // Large objects spanning many index cells, and one far away from the origin.
    const int big = addRect(-5000, -5000, 5000, 5000, rendertest::kWhite);
    const int far = addRect(30000, 30000, 30010, 30010, rendertest::kWhite, 1);
    ASSERT_TRUE(map->FindObjectsAt(30005, 30005));
    EXPECT_EQ(map->FoundList(), std::vector<int>{far});
    ASSERT_TRUE(map->FindObjectsAt(4999, -4999));
    EXPECT_EQ(map->FoundList(), std::vector<int>{big});
}

TEST_P(HitTestFind, RaisedBuildingsComeAfterFlatObjectsNearestLast)
{
    view3D(0); // depth grows to the right; the building on the left is the nearest
    const int left = addRect(10, 40, 50, 60, rendertest::kWhite);
    const int right = addRect(30, 40, 70, 60, rendertest::kWhite);
    object(left).HeightObject = 5;
    object(right).HeightObject = 5;
    const int flat = addRect(0, 0, 100, 100, rendertest::kWhite);
    ASSERT_TRUE(map->FindObjectsAt(40, 50));
    EXPECT_EQ(map->FoundList(), (std::vector<int>{flat, right, left}));
    view3D(180); // roofs shift left: the right building is the nearest now
    ASSERT_TRUE(map->FindObjectsAt(40, 50));
    EXPECT_EQ(map->FoundList(), (std::vector<int>{flat, left, right}));
}

TEST_P(HitTestFind, FilterBitsAndOnFilteredObjectApplyOnlyWithFilter)
{
    const int a = addRect(0, 0, 60, 60, rendertest::kWhite);
    const int b = addRect(10, 10, 70, 70, rendertest::kWhite);
    object(a).Category = 12;
    object(b).Category = 13;
    int asked = 0;
    map->OnFilteredObject = [&](const TXemMapObjectMem &rec, bool &visible) {
        ++asked;
        visible = rec.Category != 13;
    };
    map->SetFilterBit(12, false);
    ASSERT_TRUE(map->FindObjectsAt(40, 40));
    EXPECT_EQ(map->FoundList(), (std::vector<int>{a, b})); // Filter off: neither applies
    EXPECT_EQ(asked, 0);
    map->setFilter(true);
    EXPECT_FALSE(map->FindObjectsAt(40, 40)); // a: bit off; b: hidden by the handler
    map->SetFilterBit(12, true);
    ASSERT_TRUE(map->FindObjectsAt(40, 40));
    EXPECT_EQ(map->FoundList(), std::vector<int>{a});
}

INSTANTIATE_TEST_SUITE_P(IndexOnOff, HitTestFind, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "index" : "scan"; });

// ---- PickObjectAt -----------------------------------------------------------------------------------

TEST_F(HitTest, PickTakesTheLastFoundObjectAndReportsIt)
{
    const int under = addRect(0, 0, 60, 60, rendertest::kWhite);
    const int over = addRect(10, 10, 70, 70, rendertest::kWhite);
    std::vector<bool> located;
    map->OnAfterLocate = [&](TKartoid *k, bool found) {
        located.push_back(found);
        EXPECT_EQ(k->SelectedObject(), found); // handlers see the selection already made
    };
    EXPECT_EQ(map->PickObjectAt(40, 40), over);
    EXPECT_EQ(map->BufferIndex(), over);
    EXPECT_TRUE(map->BufferValid());
    EXPECT_EQ(map->PickObjectAt(5, 5), under);
    EXPECT_EQ(map->PickObjectAt(95, 95), -1);
    EXPECT_FALSE(map->SelectedObject());
    EXPECT_EQ(located, (std::vector<bool>{true, true, false}));
}

} // namespace
