// The view of the map control: conversions, the scale setter, polyline conversion, centring,
// scrolling (buffer shift and strip render), flights and window resizes.

#include "RenderFixture.h"

#include <QPainter>

#include <cmath>
#include <vector>

namespace {

using namespace rendertest;

class ViewportTest : public RenderFixture
{
protected:
    // Device rectangles the renders of the test covered (the clip of each region render, the
    // whole buffer for a full one).
    void watchRenders()
    {
        renders.clear();
        map->OnBeforeRisovan = [this](QPainter &canvas) {
            renders.push_back(canvas.hasClipping() ? canvas.clipBoundingRect().toAlignedRect() : canvas.window());
        };
    }
    std::vector<QRect> renders;
};

TEST_F(ViewportTest, WorldToScreenFollowsScaleAndWindow)
{
    const struct {
        double scale;
        float xWind, yWind;
        float x, y;
        float px, py;
    } cases[] = {
        {100, 0, 0, 10, 20, 10, 20},
        {200, 0, 0, 10, 20, 20, 40},
        {50, 100, -50, 110, -30, 5, 10},
    };
    for (const auto &c : cases) {
        map->setScale(c.scale);
        map->setXWind(c.xWind);
        map->setYWind(c.yWind);
        float x = c.x, y = c.y;
        map->MapToScreen(x, y);
        EXPECT_FLOAT_EQ(x, c.px) << "scale " << c.scale;
        EXPECT_FLOAT_EQ(y, c.py) << "scale " << c.scale;
        map->ScreenToMap(x, y);
        EXPECT_FLOAT_EQ(x, c.x);
        EXPECT_FLOAT_EQ(y, c.y);
    }
}

TEST_F(ViewportTest, OutputFactorAppliesToWorldToScreenOnly)
{
    map->setOutputFactor(2);
    float x = 10, y = 20;
    map->MapToScreen(x, y);
    EXPECT_FLOAT_EQ(x, 20);
    EXPECT_FLOAT_EQ(y, 40);
    map->ScreenToMap(x, y);
    EXPECT_FLOAT_EQ(x, 20);
    // A screen render puts the factor back to 1.
    render();
    EXPECT_FLOAT_EQ(map->OutputFactor(), 1.0f);
}

TEST_F(ViewportTest, ScaleSetterKeepsCentreAndHandlersSeeOldWindow)
{
    map->setXWind(100);
    map->setYWind(200);
    float cx = 0, cy = 0;
    map->GetCenter(cx, cy);
    EXPECT_FLOAT_EQ(cx, 150);
    EXPECT_FLOAT_EQ(cy, 250);

    float seenXWind = -1;
    map->OnChangeScale = [&](TKartoid *k) { seenXWind = k->XWind(); };
    map->OnBeforeChangeScale = [](double &s) { s = std::min(s, 400.0); };
    map->setScale(1000);
    EXPECT_DOUBLE_EQ(map->Scale(), 400); // the handler's lower value wins
    EXPECT_FLOAT_EQ(seenXWind, 100);     // the event comes before the window moves
    EXPECT_DOUBLE_EQ(map->ZoomFactor(), 4);
    map->GetCenter(cx, cy);
    EXPECT_FLOAT_EQ(cx, 150);
    EXPECT_FLOAT_EQ(cy, 250);
    EXPECT_FLOAT_EQ(map->ViewWidth(), 25);
}

TEST_F(ViewportTest, SimplifyingConversionDropsPointsWithinOnePixel)
{
    // Eleven points: 2..10 lie within one pixel of point 1 except the ones that move on.
    const TXemPoint pts[11] = {{0, 0},   {0.4f, 0}, {1, 0},   {0.6f, 0.3f}, {5, 0},  {5.4f, 0.4f},
                               {5, 1},   {9, 9},    {9, 9.4f}, {20, 20},   {20.3f, 20}};
    QPoint out[11];
    const int n = map->PolylineToScreen(11, pts, out);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(out[0], QPoint(0, 0));
    EXPECT_EQ(out[1], QPoint(5, 0));
    EXPECT_EQ(out[2], QPoint(9, 9));
    EXPECT_EQ(out[3], QPoint(20, 20));

    // Ten points or fewer are all written; the plain flavour never drops.
    EXPECT_EQ(map->PolylineToScreen(10, pts, out), 10);
    EXPECT_EQ(map->PolylineToScreenPlain(11, pts, out), 11);
    EXPECT_EQ(out[1], QPoint(0, 0)); // 0.4 rounds to 0
    EXPECT_EQ(out[3], QPoint(1, 0)); // 0.6 rounds to 1, 0.3 to 0
}

TEST_F(ViewportTest, ConversionRefusesCoordinatesThatAreNoPixels)
{
    const TXemPoint bad[3] = {{0, 0}, {std::nanf(""), 0}, {1, 1}};
    const TXemPoint huge[2] = {{0, 0}, {3.0e7f, 0}};
    QPoint out[12];
    EXPECT_EQ(map->PolylineToScreen(3, bad, out), -1);
    EXPECT_EQ(map->PolylineToScreenPlain(3, bad, out), -1);
    map->setScale(100000); // 3e7 world units are 3e10 pixels
    EXPECT_EQ(map->PolylineToScreen(2, huge, out), -1);
}

TEST_F(ViewportTest, CentreAtCloseTargetScrollsAndRendersOnlyTheStrip)
{
    map->resize(200, 100);
    render();
    watchRenders();
    float cx = 0, cy = 0;
    map->GetCenter(cx, cy);
    map->CentreAt(100, cy + 0.3f, cx + 100); // 100 pixels right, 0.3 down
    EXPECT_FLOAT_EQ(map->XWind(), 100);
    EXPECT_FLOAT_EQ(map->YWind(), 0); // no vertical step
    ASSERT_EQ(renders.size(), 1u);
    EXPECT_EQ(renders[0], QRect(100, 0, 100, 100)); // only the uncovered right strip

    // A target more than a screen away, or another scale, renders in full.
    renders.clear();
    map->CentreAt(100, cy, cx + 5000);
    ASSERT_EQ(renders.size(), 1u);
    EXPECT_EQ(renders[0], QRect(0, 0, 200, 100));
    float nx = 0, ny = 0;
    map->GetCenter(nx, ny);
    EXPECT_NEAR(nx, cx + 5000, 0.01);

    map->CentreAt(200, 40, 60);
    EXPECT_DOUBLE_EQ(map->Scale(), 200);
    map->GetCenter(cx, cy);
    EXPECT_NEAR(cx, 60, 0.01);
    EXPECT_NEAR(cy, 40, 0.01);
}

TEST_F(ViewportTest, ScrollShiftsThePictureAndFillsTheStrip)
{
    addRect(10, 10, 20, 20, kRed, 0, kRed);
    addRect(-30, 50, -20, 60, kBlue, 0, kBlue); // outside the view until the scroll
    render();
    ASSERT_EQ(pixel(15, 15), rgbOf(kRed));

    const struct {
        int direction, dx, dy;
        float xWind, yWind; // after the step
        QPoint red;         // where the red square's middle is now
    } steps[] = {
        {0, 30, 0, -30, 0, {45, 15}},   // left: the picture moves right
        {3, 0, 5, -30, 5, {45, 10}},    // down
        {6, 10, 5, -20, 10, {35, 5}},   // down-right
        {4, 10, 10, -30, 0, {45, 15}},  // up-left
    };
    for (const auto &s : steps) {
        map->ScrollMap(s.direction, s.dx, s.dy);
        EXPECT_FLOAT_EQ(map->XWind(), s.xWind) << "direction " << s.direction;
        EXPECT_FLOAT_EQ(map->YWind(), s.yWind) << "direction " << s.direction;
        EXPECT_EQ(pixel(s.red.x(), s.red.y()), rgbOf(kRed)) << "direction " << s.direction;
    }
    // The blue square came in through the rendered strip.
    EXPECT_EQ(pixel(5, 55), rgbOf(kBlue));
    // The shifted picture equals a full render of the same view.
    const QImage shifted = map->BackBuffer().copy();
    map->RedrawMap();
    EXPECT_EQ(shifted, map->BackBuffer());
}

TEST_F(ViewportTest, LockScrollOutMapRefusesStepsBeyondAThirdOfTheView)
{
    map->resize(90, 90);
    addRect(0, 0, 300, 300, kGreen); // the extent 0..300 on both axes
    render();
    map->Options().setLockScrollOutMap(true);
    // The margin is a third of the view width: 30 world units at Scale 100.
    map->ScrollMap(0, 30, 0);
    EXPECT_FLOAT_EQ(map->XWind(), -30);
    map->ScrollMap(0, 1, 0); // would pass MinX - 30
    EXPECT_FLOAT_EQ(map->XWind(), -30);
    map->ScrollMap(7, 1, 1); // a diagonal step is refused when one of its parts is
    EXPECT_FLOAT_EQ(map->XWind(), -30);
    EXPECT_FLOAT_EQ(map->YWind(), 0);
    map->ScrollMap(2, 10, 0); // right is still possible
    EXPECT_FLOAT_EQ(map->XWind(), -20);

    map->Options().setLockScrollOutMap(false);
    map->ScrollMap(0, 100, 0);
    EXPECT_FLOAT_EQ(map->XWind(), -120);
}

TEST_F(ViewportTest, FlyToTheCurrentCentreShowsTwoFrames)
{
    float cx = 0, cy = 0;
    map->GetCenter(cx, cy);
    map->FlyTo(60, 100, cy, cx);
    EXPECT_EQ(map->FlyFrames(), 2);
    EXPECT_DOUBLE_EQ(map->Scale(), 100);
}

TEST_F(ViewportTest, FlightZoomsOutToTheTravelScaleAndInAgain)
{
    // The target lies ten view widths to the right.
    std::vector<double> scales;
    map->OnChangeScale = [&](TKartoid *k) { scales.push_back(k->Scale()); };
    map->FlyTo(60, 200, 50, 50 + 1000);
    ASSERT_FALSE(scales.empty());
    const double travel = 100.0 / (1000.0 / 100); // start and target fit in one view: Scale 10
    // Frames closer than 10 % in scale are skipped, so the lowest shown scale lies within that.
    const double lowest = *std::min_element(scales.begin(), scales.end());
    EXPECT_GE(lowest, travel - 0.001);
    EXPECT_LE(lowest, travel * 1.1);
    EXPECT_DOUBLE_EQ(scales.back(), 200);
    // The flight ends 1/401 of the way short of the target.
    float cx = 0, cy = 0;
    map->GetCenter(cx, cy);
    EXPECT_NEAR(cx, 50 + 1000 * 400.0 / 401, 0.05);
    // Both switched-off options are back.
    EXPECT_FALSE(map->Options().UseGDIPlus());

    // A larger Steps shows fewer frames.
    std::vector<int> frames;
    for (const double steps : {5.0, 60.0, 600.0}) {
        map->setScale(100);
        map->CentreAt(100, 50, 50);
        map->FlyTo(steps, 100, 50, 50 + 1000);
        frames.push_back(map->FlyFrames());
    }
    EXPECT_GT(frames[0], frames[1]);
    EXPECT_GE(frames[1], frames[2]);
    EXPECT_LE(frames[0], 401);
}

TEST_F(ViewportTest, FlightRestoresTheSmoothBackEndAndLabels)
{
    map->Options().setUseGDIPlus(true);
    map->Options().setmpNumberDom(true);
    bool smoothDuringFlight = true;
    map->OnBeforeRisovan = [&](QPainter &) { smoothDuringFlight = smoothDuringFlight && map->DrawObject().useGDIPlus(); };
    map->FlyTo(60, 50, 500, 500);
    EXPECT_FALSE(smoothDuringFlight);
    EXPECT_TRUE(map->Options().UseGDIPlus());
    EXPECT_TRUE(map->Options().mpNumberDom());
}

TEST_F(ViewportTest, ShowRectFitsTheRectangle)
{
    map->resize(200, 100);
    map->ShowRect(0, 0, 400, 100); // width decides: 200 pixels for 400 units
    EXPECT_DOUBLE_EQ(map->Scale(), 50);
    float cx = 0, cy = 0;
    map->GetCenter(cx, cy);
    EXPECT_NEAR(cx, 200, 0.01);
    EXPECT_NEAR(cy, 50, 0.01);
    map->ShowRect(10, 10, 10, 10); // an empty rectangle counts as one unit
    EXPECT_DOUBLE_EQ(map->Scale(), 100.0 * 100);
}

TEST_F(ViewportTest, GrowingTheControlRendersOnlyTheNewStrips)
{
    addRect(10, 10, 20, 20, kRed);
    addRect(105, 10, 115, 20, kBlue); // right of the first 100 pixels
    render();
    std::vector<int> drawn;
    map->OnPaintObject = [&](const TXemMapObjectMem &, const TXemMapObjectMem &o, uint8_t &, TXemCanvasPen &, TXemCanvasBrush &,
                             bool) { drawn.push_back(o.Brush.Color); };
    watchRenders();
    map->resize(130, 110);
    const QImage shown = map->grab().toImage();
    EXPECT_EQ(map->BackBuffer().size(), QSize(130, 110));
    ASSERT_EQ(renders.size(), 2u);
    EXPECT_EQ(renders[0], QRect(100, 0, 30, 110));
    EXPECT_EQ(renders[1], QRect(0, 100, 100, 10));
    EXPECT_EQ(drawn, std::vector<int>{kBlue}); // the red square was kept, not drawn again
    EXPECT_EQ(shown.pixel(15, 15), rgbOf(kRed));
    EXPECT_EQ(shown.pixel(110, 15), rgbOf(kBlue));
}

TEST_F(ViewportTest, LockedPaintRendersNothingUntilUnlocked)
{
    render();
    watchRenders();
    map->LockPaint();
    map->setScale(300);
    map->RedrawMap();
    EXPECT_TRUE(renders.empty());
    map->UnlockPaint();
    EXPECT_EQ(renders.size(), 1u);
}

} // namespace
