// Blinking: the blink list and phase, the blink colours and OnBlinkObject as the renderer draws
// them, group members, StopBlink, the timer and its interval, and RefreshObject.

#include "InputFixture.h"

#include <QElapsedTimer>

using namespace inputtest;
using namespace rendertest;

namespace {

// Gives the tests control over time: the timer is slowed down so far that the phase changes only
// through explicit calls of BlinkTimer, and a hook counts the finished renders.
class BlinkTest : public InputFixture
{
protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        map->setTimerInterval(100000); // ticks only when a test asks for them
        // Counts every render, also those a test asks for itself, so a test sets renders to 0 just
        // before the action it measures.
        map->OnAfterRisovan = [this](QPainter &) { ++renders; };
    }
    // Ticks until the phase is `on`.
    void phase(bool on)
    {
        // One tick is enough, as each tick flips the phase. The map must hold at least one object,
        // because a tick on an empty map leaves the phase alone. If the list holds objects the
        // tick also redraws.
        if (map->BlinkPhase() != on)
            map->BlinkTimer();
        ASSERT_EQ(map->BlinkPhase(), on);
    }
    int renders = 0;
};

// The second argument is the last index to copy, not a count: 1 takes two entries, 7 is cut to the
// length of the list, and -1 leaves the list empty. The given order is kept.
TEST_F(BlinkTest, StartBlinkCopiesTheIndexesUpToHigh)
{
    addRect(0, 0, 10, 10, kWhite);
    map->StartBlink({3, 1, 2}, 1);
    EXPECT_EQ(map->BlinkList(), (std::vector<int>{3, 1}));
    map->StartBlink({3, 1, 2}, 7);
    EXPECT_EQ(map->BlinkList(), (std::vector<int>{3, 1, 2}));
    map->StartBlink({3, 1, 2}, -1);
    EXPECT_TRUE(map->BlinkList().empty());
}

TEST_F(BlinkTest, TicksFlipThePhaseAndAnEmptyMapEmptiesTheList)
{
    map->StartBlink({0}, 0);
    const bool before = map->BlinkPhase();
    map->BlinkTimer(); // no objects: the list goes, the phase stays
    EXPECT_TRUE(map->BlinkList().empty());
    EXPECT_EQ(map->BlinkPhase(), before);

    addRect(0, 0, 10, 10, kWhite);
    // The list has to be started again, since the tick on the empty map dropped it.
    map->StartBlink({0}, 0);
    map->BlinkTimer();
    EXPECT_NE(map->BlinkPhase(), before);
    map->BlinkTimer();
    EXPECT_EQ(map->BlinkPhase(), before);
}

TEST_F(BlinkTest, IsBlinkingOnlyForListedObjectsInTheOnPhase)
{
    addRect(0, 0, 10, 10, kWhite);
    addRect(20, 0, 30, 10, kWhite);
    map->StartBlink({1}, 0);
    phase(true);
    EXPECT_TRUE(map->isBlinking(1));
    EXPECT_FALSE(map->isBlinking(0));
    phase(false);
    EXPECT_FALSE(map->isBlinking(1));
}

TEST_F(BlinkTest, BlinkColoursComplementPenAndBrushThenAskTheHandler)
{
    addRect(0, 0, 10, 10, kWhite);
    // This record is not in the map: blinkColours works on the record it is given and changes it
    // in place.
    TXemMapObjectMem copy{};
    copy.Pen.Color = 0x00FFFFFF;
    copy.Brush.Color = 0x00123456;
    int asked = 0;
    map->OnBlinkObject = [&](const TXemMapObjectMem &, TXemMapPen &pen, TXemMapBrush &brush) {
        ++asked;
        // The pen complement takes in the top byte, 0x00FFFFFF to 0xFF000000, while the brush
        // keeps its top byte at 0: 0x12, 0x34, 0x56 become 0xED, 0xCB, 0xA9.
        EXPECT_EQ(pen.Color, int32_t(0xFF000000)); // bitwise complement
        EXPECT_EQ(brush.Color, 0x00EDCBA9);         // 255 - each of r, g, b
        // The handler gets references, and its change must arrive in the record, which is checked
        // after the call.
        pen.Width = 3;
    };
    phase(false);
    TXemMapObjectMem off = copy;
    // A second copy is used here so that the untouched colours are still there for the on phase
    // below.
    map->blinkColours(off); // the "off" phase draws normally
    EXPECT_EQ(off.Brush.Color, 0x00123456);
    EXPECT_EQ(asked, 0);
    phase(true);
    map->blinkColours(copy);
    EXPECT_EQ(asked, 1);
    EXPECT_FLOAT_EQ(copy.Pen.Width, 3);
    EXPECT_EQ(copy.Brush.Color, 0x00EDCBA9);
}

TEST_F(BlinkTest, AWhitePolygonShowsBlackInTheOnPhaseOrTheHandlersColour)
{
    const int r = addRect(20, 20, 60, 60, kWhite);
    addRect(70, 70, 90, 90, kWhite, 0, kBlack);
    int painted = 0;
    // Counts only the polygon whose left edge is at 20; the second one does not blink and reaches
    // the hook in both phases.
    map->OnPaintObject = [&](const TXemMapObjectMem &, const TXemMapObjectMem &rec, uint8_t &, TXemCanvasPen &,
                             TXemCanvasBrush &, bool) { painted += rec.Corners[0].X == 20; };
    // Grey differs from both black and white, so a polygon that was not drawn at all fails the
    // check in either phase.
    map->setBackgroundColor(0x808080);
    map->StartBlink({r}, 0);
    phase(true);
    render();
    EXPECT_EQ(pixel(40, 40), rgbOf(kBlack));
    EXPECT_EQ(pixel(80, 80), rgbOf(kWhite)); // not in the list
    EXPECT_EQ(painted, 0);                   // blinking draws skip OnPaintObject
    phase(false);
    render();
    EXPECT_EQ(pixel(40, 40), rgbOf(kWhite));
    EXPECT_GT(painted, 0);

    // The handler runs after the complement was taken, so its red replaces the black.
    map->OnBlinkObject = [](const TXemMapObjectMem &, TXemMapPen &, TXemMapBrush &brush) { brush.Color = kRed; };
    phase(true);
    render();
    EXPECT_EQ(pixel(40, 40), rgbOf(kRed));
}

TEST_F(BlinkTest, GroupMembersBlinkWithTheirGroup)
{
    addSquareGroup({{10, 10}, {60, 10}}, 30, [](TXemMapObjectMem &rec) {
        rec.Pen = TXemMapPen{kBlack, 0, 0, 0};
        rec.Brush = TXemMapBrush{kWhite, 0};
    });
    map->setBackgroundColor(0x808080);
    // Only the group's own index is listed. The pixels read below are the centres of its two
    // squares, (25, 25) and (75, 25).
    map->StartBlink({0}, 0);
    phase(true);
    render();
    EXPECT_EQ(pixel(25, 25), rgbOf(kBlack));
    EXPECT_EQ(pixel(75, 25), rgbOf(kBlack));
    phase(false);
    render();
    EXPECT_EQ(pixel(25, 25), rgbOf(kWhite));
}

TEST_F(BlinkTest, TicksRedrawOnlyWhileTheListHoldsObjects)
{
    addRect(20, 20, 60, 60, kWhite);
    render();
    renders = 0;
    map->BlinkTimer();
    EXPECT_EQ(renders, 0);
    map->StartBlink({0}, 0);
    map->BlinkTimer();
    // One render for both calls together, so StartBlink by itself does not redraw.
    EXPECT_EQ(renders, 1);
}

TEST_F(BlinkTest, StopBlinkClearsTheListAndRedraws)
{
    const int r = addRect(20, 20, 60, 60, kWhite);
    map->StartBlink({r}, 0);
    phase(true);
    render();
    ASSERT_EQ(pixel(40, 40), rgbOf(kBlack));
    renders = 0;
    // Called in the on phase, so the white pixel below shows that the redraw happens after the
    // list was cleared.
    map->StopBlink();
    EXPECT_TRUE(map->BlinkList().empty());
    EXPECT_EQ(renders, 1);
    EXPECT_EQ(pixel(40, 40), rgbOf(kWhite));
    map->StopBlink(); // nothing to stop: no redraw
    EXPECT_EQ(renders, 1);
}

TEST_F(BlinkTest, TheTimerRunsFromCreationAndItsIntervalAppliesAtOnce)
{
    // A fresh map is needed to read the default, because SetUp has already changed the interval of
    // the shared one.
    auto fresh = std::make_unique<TKartoid>();
    EXPECT_EQ(fresh->TimerInterval(), 750);
    fresh.reset();

    // Ticks flip the phase only while the map holds an object.
    addRect(20, 20, 60, 60, kWhite);
    map->setTimerInterval(750);
    // Runs the event loop in slices of up to 5 ms and compares the phase after each. Two flips
    // within one slice cancel out, so the result is a lower bound.
    auto flipsWithin = [&](int ms) {
        int flips = 0;
        bool last = map->BlinkPhase();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (map->BlinkPhase() != last) {
                ++flips;
                last = map->BlinkPhase();
            }
        }
        return flips;
    };
    EXPECT_EQ(flipsWithin(150), 0);
    map->setTimerInterval(20);
    EXPECT_EQ(map->TimerInterval(), 20);
    // Some twelve ticks of 20 ms fit into 250 ms; asking for three leaves room for a slow machine.
    EXPECT_GE(flipsWithin(250), 3);
}

TEST_F(BlinkTest, RefreshObjectRedrawsOnlyThatObjectsRectangleWhenInView)
{
    const int a = addRect(10, 10, 30, 30, kWhite);
    const int b = addRect(60, 60, 80, 80, kWhite);
    const int away = addRect(500, 500, 520, 520, kWhite);
    render();
    // Recolour both in place, without a redraw.
    object(a).Brush.Color = kRed;
    object(b).Brush.Color = kRed;
    renders = 0;
    map->RefreshObject(a);
    EXPECT_EQ(renders, 1);
    EXPECT_EQ(pixel(20, 20), rgbOf(kRed));
    // The record of b is already red, so white here shows that the redraw was limited to the
    // rectangle of a.
    EXPECT_EQ(pixel(70, 70), rgbOf(kWhite)); // not refreshed
    // An index below the range, one just past its end, and an object out of view: none of them may
    // cause a render.
    for (int bad : {-1, map->ObjectCount(), away})
        map->RefreshObject(bad);
    EXPECT_EQ(renders, 1);
}

} // namespace
