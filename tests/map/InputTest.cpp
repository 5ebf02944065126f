// Instruments and input of the map control driven with mouse and key events: edge scroll zones
// and AutoScroll, the middle-button pan, the drag instrument, the zoom lens, border margins,
// cursors through OnCursorChange and the inherited events.

#include "InputFixture.h"
#include "MapCursors.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <ostream>
#include <string>

using namespace inputtest;

namespace {

using InputTest = InputFixture;

// ---- Edge scroll zones ---------------------------------------------------------------------------

struct ZoneCase {
    int x, y;
    // Passed to setBorderLeft. The left zone then reaches to ZoneScroll + BorderLeft, so with 20 +
    // 10 the point x 25 counts as inside.
    int borderLeft;
    bool noScroll;
    int zone; // ScrollMap direction, -1 outside every zone
};

// GoogleTest finds this overload through the namespace of ZoneCase and uses it to print the
// parameter of a failed case. Without it the struct would be shown as raw bytes.
void PrintTo(const ZoneCase &c, std::ostream *os)
{
    *os << "(" << c.x << ", " << c.y << ") borderLeft " << c.borderLeft << (c.noScroll ? " mpNoScroll" : "")
        << " -> " << c.zone;
}

class InputScrollZone : public InputFixture, public ::testing::WithParamInterface<ZoneCase>
{
};

// One expected number drives three checks: the return value (zone >= 0), the stored direction and
// the cursor. For zone 4 they are true, 4 and XemLeft + 4; for -1 they are false, -1 and the
// default cursor.
TEST_P(InputScrollZone, ZonesFollowTheTableOrderWithInclusiveBounds)
{
    // 300 x 300: the thirds lie at 100 and 200; ZoneScroll 20.
    const ZoneCase c = GetParam();
    // The size has to be set before the query, because the zones are measured from the control's
    // current width and height. The fixture's 100 x 100 would put the thirds elsewhere.
    map->resize(300, 300);
    map->Options().setZoneScroll(20);
    map->Options().setBorderLeft(c.borderLeft);
    map->Options().setmpNoScroll(c.noScroll);
    EXPECT_EQ(map->UpdateScrollZone(c.x, c.y), c.zone >= 0);
    EXPECT_EQ(map->ScrollDirection(), c.zone);
    // The zone cursors are numbered consecutively from XemLeft in the order of the directions:
    // left, up, right, down, up-left, up-right, down-right, down-left. Renumbering either side
    // alone breaks this sum.
    EXPECT_EQ(map->CurrentCursor(), c.zone >= 0 ? MapCursors::XemLeft + c.zone : MapCursors::crDefault);
}

// The corner zones run along both edges for a third of the side. (250, 10) and (295, 40) therefore
// both give 5, although the first is 50 pixels from the right edge and the second 40 from the top.
// At the shared bounds the straight zones win: (5, 100) is left and (100, 10) is up.
INSTANTIATE_TEST_SUITE_P(
    Table, InputScrollZone,
    ::testing::Values(ZoneCase{5, 150, 0, false, 0},  // left edge at mid height
                      ZoneCase{5, 75, 0, false, 4},   // the same at H/4 is up-left, not left
                      ZoneCase{5, 100, 0, false, 0},  // H/3 belongs to the left zone (tested first)
                      ZoneCase{20, 150, 0, false, 0}, // Z itself is inside
                      ZoneCase{21, 150, 0, false, -1},
                      ZoneCase{25, 150, 10, false, 0}, // BorderLeft widens the zone
                      ZoneCase{150, 5, 0, false, 1}, ZoneCase{100, 10, 0, false, 1}, ZoneCase{295, 150, 0, false, 2},
                      ZoneCase{150, 295, 0, false, 3}, ZoneCase{250, 10, 0, false, 5}, ZoneCase{295, 40, 0, false, 5},
                      ZoneCase{295, 295, 0, false, 6}, ZoneCase{250, 290, 0, false, 6}, ZoneCase{5, 295, 0, false, 7},
                      ZoneCase{150, 150, 0, false, -1}, ZoneCase{5, 150, 0, true, -1}));

// The bounds are inclusive, so with a zone width of 0 a pointer at x 0 would still satisfy x <= 0.
// Zero has to act as a switch, not just as a very narrow zone.
TEST_F(InputTest, ZoneScrollZeroSwitchesZonesOff)
{
    map->Options().setZoneScroll(0);
    EXPECT_FALSE(map->UpdateScrollZone(0, 50));
    EXPECT_EQ(map->ScrollDirection(), -1);
}

// ---- AutoScroll -------------------------------------------------------------------------------------

class InputAutoScroll : public InputFixture
{
protected:
    // The base SetUp must come first: it sets ZoneScroll to 0, which would undo the 20 set here.
    // It also sets DelayScroll to 1, which keeps the waits between steps short.
    void SetUp() override
    {
        InputFixture::SetUp();
        map->resize(300, 300);
        map->Options().setZoneScroll(20);
        map->Options().setStepScroll(50);
        // Both handlers count whole scrolls, not steps: a scroll of three steps still adds one to
        // each counter.
        map->OnBeforeScroll = [this](TKartoid *) { ++before; };
        map->OnAfterScroll = [this](TKartoid *) { ++after; };
    }
    int before = 0;
    int after = 0;
};

// A press in a zone runs the scroll loop inside the press call and returns when the scroll has
// ended. Whatever ends it must therefore be queued beforehand; a release written after the press
// would never be reached.
TEST_F(InputAutoScroll, PressInAZoneScrollsUntilRelease)
{
    struct Case {
        QPoint p;
        float xWind, yWind;
    };
    // One step each: the release is queued before the press and arrives during the first wait.
    for (const Case &c : {Case{{5, 150}, -50, 0}, Case{{5, 75}, -50, -50}, Case{{295, 295}, 50, 50}}) {
        // Each pass leaves the view moved by one step, so the origin and the counters go back to
        // zero before the next one.
        map->setXWind(0);
        map->setYWind(0);
        before = after = 0;
        // The lambda refers to the loop variable c, which is still alive when it runs, because the
        // press below does not return before the release has been delivered.
        QTimer::singleShot(0, map.get(), [&] { release(c.p); });
        press(c.p);
        // StepScroll is in pixels, and at Scale 100 a pixel is one world unit, so a step moves the
        // origin by 50. The point (5, 75) lies in the up-left zone and moves both axes by the full
        // 50.
        EXPECT_FLOAT_EQ(map->XWind(), c.xWind) << c.p.x() << "," << c.p.y();
        EXPECT_FLOAT_EQ(map->YWind(), c.yWind) << c.p.x() << "," << c.p.y();
        EXPECT_EQ(before, 1);
        EXPECT_EQ(after, 1);
        // The end of the scroll also clears the zone, though the pointer has not left it.
        EXPECT_EQ(map->ScrollDirection(), -1);
    }
}

TEST_F(InputAutoScroll, StepsRepeatWhileTheButtonIsHeld)
{
    // Release once three steps of StepScroll pixels (at Scale 100: 50 world units each) were made.
    QTimer watch;
    // An interval of 0 fires whenever the event loop gets a turn, here during the waits of the
    // scroll. The origin goes -50, -100, -150, and the release is sent on the first turn that sees
    // the third step.
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, map.get(), [&] {
        if (map->XWind() <= -150) {
            // The timer is stopped first so that a later turn does not send a second release.
            watch.stop();
            release({5, 150});
        }
    });
    watch.start();
    press({5, 150});
    // Exactly -150 shows that no further step is made once the release has arrived.
    EXPECT_FLOAT_EQ(map->XWind(), -150);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
}

// No release is sent here. The Leave event alone has to end the loop, otherwise the press would
// not return. The first step is made before the event is delivered, hence the -50.
TEST_F(InputAutoScroll, LeavingTheControlEndsTheScroll)
{
    int left = 0;
    map->OnMouseLeave = [&](TKartoid *) { ++left; };
    QTimer::singleShot(0, map.get(), [&] {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(map.get(), &leave);
    });
    press({5, 150});
    EXPECT_FLOAT_EQ(map->XWind(), -50);
    // The scroll uses the Leave event to stop but does not swallow it: the handler still gets it
    // once.
    EXPECT_EQ(left, 1);
}

// With the lens selected, an ordinary click would raise Scale from 100 to 150 on release. Both the
// press and the release that ends the scroll have to be kept from the instrument.
TEST_F(InputAutoScroll, AScrollingPressDoesNotReachTheInstrument)
{
    map->changeInstrument(iLinza);
    QTimer::singleShot(0, map.get(), [&] { release({5, 150}); });
    press({5, 150});
    EXPECT_DOUBLE_EQ(map->Scale(), 100); // no lens zoom at the release
    EXPECT_FLOAT_EQ(map->XWind(), -50);
}

TEST_F(InputAutoScroll, CalledDirectlyItNeedsAHeldButtonAndAZone)
{
    EXPECT_FALSE(map->AutoScroll()); // no zone
    // This sets the zone without any mouse event, so the next call has a direction but no held
    // button. That separates the two conditions.
    map->UpdateScrollZone(5, 150);
    EXPECT_FALSE(map->AutoScroll()); // no button held: nothing scrolls
    EXPECT_FLOAT_EQ(map->XWind(), 0);
}

// ---- Middle-button pan ------------------------------------------------------------------------------

struct PanCase {
    // Pointer position relative to the point where the middle button went down.
    QPoint offset;
    // Uses the same numbering as the edge zones, 0 for left to 7 for down-left.
    int direction;
    float dx, dy; // world units at Scale 100
};

void PrintTo(const PanCase &c, std::ostream *os)
{
    *os << "offset (" << c.offset.x() << ", " << c.offset.y() << ") -> direction " << c.direction;
}

class InputPan : public InputFixture, public ::testing::WithParamInterface<PanCase>
{
};

// The press runs the pan loop and returns when the pan is over, so the input is chained: the
// queued move arrives inside the loop, the loop chooses a direction cursor, and OnCursorChange
// reacts to that cursor by queuing the release.
TEST_P(InputPan, TheOffsetPicksTheSectorAndTheStep)
{
    const PanCase c = GetParam();
    const QPoint anchor(50, 50);
    std::vector<int> cursors;
    bool released = false;
    // The cursor range picks out the eight direction cursors, so other cursor changes of the pan
    // do not trigger the release. The flag keeps it to one release even if a direction cursor is
    // reported again.
    map->OnCursorChange = [&](int &cursor, bool &) {
        cursors.push_back(cursor);
        // Release right after the first scrolling round chose its cursor: exactly one step.
        if (cursor >= MapCursors::XemScrLeft && cursor <= MapCursors::XemScrLeftDown && !released) {
            released = true;
            // The release is queued rather than sent from the handler, because the cursor is
            // chosen before the step is made. Sent at once, it would end the pan too early for the
            // expected movement.
            QTimer::singleShot(0, map.get(), [&] { release(anchor + c.offset, Qt::MiddleButton); });
        }
    };
    QTimer::singleShot(0, map.get(), [&] { move(anchor + c.offset, Qt::MiddleButton); });
    press(anchor, Qt::MiddleButton);
    EXPECT_FALSE(map->Panning());
    EXPECT_FLOAT_EQ(map->XWind(), c.dx);
    EXPECT_FLOAT_EQ(map->YWind(), c.dy);
    ASSERT_GE(cursors.size(), 2u);
    // The last entry is the default cursor restored at the end, so the direction cursor is the one
    // before it. These cursors follow the direction order from XemScrLeft on.
    EXPECT_EQ(cursors[cursors.size() - 2], MapCursors::XemScrLeft + c.direction);
    EXPECT_EQ(cursors.back(), MapCursors::crDefault); // back to the default after the pan
}

INSTANTIATE_TEST_SUITE_P(Table, InputPan,
                         ::testing::Values(PanCase{{30, 2}, 2, 30, 0},   // inside the dead square vertically
                                           PanCase{{-30, 0}, 0, -30, 0}, //
                                           PanCase{{0, -40}, 1, 0, -40}, //
                                           PanCase{{5, 40}, 3, 0, 40},   //
                                           PanCase{{30, 30}, 6, 42, 42}, // diagonal: the offset's length
                                           PanCase{{-20, 25}, 7, -32, 32},
                                           PanCase{{-20, -25}, 4, -32, -32}, //
                                           PanCase{{25, -20}, 5, 32, -32}));

// ---- Drag instrument -----------------------------------------------------------------------------------

TEST_F(InputTest, DragMovesTheViewByThePointerOffset)
{
    // The view moves against the pointer: 30 right and 20 up gives -30 and +20. Two moves are sent
    // to show that the offset from the press is not added up twice. The moves lie 20 and then 30
    // pixels from the press, and the result is -30, not -50.
    map->changeInstrument(iDragMap);
    press({50, 50});
    EXPECT_EQ(map->CurrentCursor(), MapCursors::XemHand);
    move({70, 40}, Qt::LeftButton);
    move({80, 30}, Qt::LeftButton);
    release({80, 30});
    EXPECT_FLOAT_EQ(map->XWind(), -30);
    EXPECT_FLOAT_EQ(map->YWind(), 20);
    // Moves after the release leave the view alone.
    move({10, 10});
    EXPECT_FLOAT_EQ(map->XWind(), -30);
}

TEST_F(InputTest, DragIsScaledToWorldUnits)
{
    map->setScale(200); // centre (50, 50) kept; two pixels per world unit
    map->changeInstrument(iDragMap);
    // Read after setScale, because zooming about the centre has already shifted the origin away
    // from 0.
    const float x0 = map->XWind(), y0 = map->YWind();
    press({50, 50});
    move({90, 30}, Qt::LeftButton);
    release({90, 30});
    // At two pixels per unit, 40 pixels to the right are 20 units and 20 pixels up are 10 units.
    EXPECT_FLOAT_EQ(map->XWind(), x0 - 20);
    EXPECT_FLOAT_EQ(map->YWind(), y0 + 10);
}

TEST_F(InputTest, LockScrollOutMapKeepsTheDraggedCentreOnTheMap)
{
    // The rectangle is what gives the map an extent for the centre to be compared with.
    addRect(0, 0, 100, 100, rendertest::kWhite); // extent (0, 0)-(100, 100); centre (50, 50)
    map->Options().setLockScrollOutMap(true);
    map->changeInstrument(iDragMap);
    press({50, 50});
    move({60, 50}, Qt::LeftButton); // centre 40: on the map
    EXPECT_FLOAT_EQ(map->XWind(), -10);
    // The move is dropped as a whole, not clamped: stopping at the map's edge would put the centre
    // at 0 and XWind at -50, but it stays at -10.
    move({120, 50}, Qt::LeftButton); // centre -20: off the map, ignored
    EXPECT_FLOAT_EQ(map->XWind(), -10);
    release({120, 50});
}

// The instrument must be looked up after OnMouseDown has run, so that the press which switches to
// iDragMap also starts the drag. Likewise OnMouseUp must still see the drag instrument before it
// restores iPick.
TEST_F(InputTest, MouseDownHandlerRunsBeforeTheInstrument)
{
    // The main window turns a right press in the pick instrument into a drag, and back on release.
    map->changeInstrument(iPick);
    map->OnMouseDown = [](TKartoid *k, Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
        if (button == Qt::RightButton && k->Instrument() == iPick)
            k->changeInstrument(iDragMap);
    };
    // Starts as iNone, a value the handler should not find, so a handler that is not called makes
    // the check below fail.
    TInstrument atUp = iNone;
    map->OnMouseUp = [&](TKartoid *k, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        atUp = k->Instrument();
        k->changeInstrument(iPick);
    };
    press({50, 50}, Qt::RightButton);
    move({40, 45}, Qt::RightButton);
    release({40, 45}, Qt::RightButton);
    // The pointer went 10 left and 5 up, so the origin moves by +10 and +5.
    EXPECT_FLOAT_EQ(map->XWind(), 10);
    EXPECT_FLOAT_EQ(map->YWind(), 5);
    EXPECT_EQ(atUp, iDragMap);
    EXPECT_EQ(map->Instrument(), iPick);
}

// ---- Zoom lens -------------------------------------------------------------------------------------------

struct LensCase {
    // Serves as the test's name suffix and labels its failure messages.
    const char *name;
    Qt::MouseButton button;
    QPoint from, to; // press and release (a click when equal)
    // When set, a left click doubles Scale and StepLinza is not used: 100 becomes 200, not 150.
    bool doubleStep;
    // Percentage of the current Scale added by a left click or taken off by a right click. A step
    // of 20 turns 100 into 120 or 80.
    double step;
    double scale;     // expected Scale
    TXemPoint centre; // expected view centre
};

class InputLens : public InputFixture, public ::testing::WithParamInterface<LensCase>
{
};

// The action is decided at the release: a band that is large enough is fitted to the view,
// anything smaller counts as a click there. In both cases the view is centred anew, on the clicked
// point or on the middle of the band.
TEST_P(InputLens, ClicksZoomAroundThePointAndBandsShowTheirRectangle)
{
    const LensCase c = GetParam();
    map->Options().setmpLinzaDouble(c.doubleStep);
    map->Options().setStepLinza(c.step);
    map->changeInstrument(iLinza);
    press(c.from, c.button);
    if (c.to != c.from)
        move(c.to, c.button == Qt::LeftButton ? Qt::LeftButton : Qt::RightButton);
    release(c.to, c.button);
    EXPECT_NEAR(map->Scale(), c.scale, 1e-9) << c.name;
    const TXemPoint m = centre();
    EXPECT_NEAR(m.X, c.centre.X, 1e-3) << c.name;
    EXPECT_NEAR(m.Y, c.centre.Y, 1e-3) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, InputLens,
    ::testing::Values(LensCase{"click", Qt::LeftButton, {30, 60}, {30, 60}, false, 50, 150, {30, 60}},
                      LensCase{"right click", Qt::RightButton, {30, 60}, {30, 60}, false, 50, 50, {30, 60}},
                      LensCase{"double click", Qt::LeftButton, {30, 60}, {30, 60}, true, 50, 200, {30, 60}},
                      LensCase{"double right", Qt::RightButton, {30, 60}, {30, 60}, true, 50, 50, {30, 60}},
                      LensCase{"step 20", Qt::LeftButton, {70, 20}, {70, 20}, false, 20, 120, {70, 20}},
                      LensCase{"step 20 right", Qt::RightButton, {70, 20}, {70, 20}, false, 20, 80, {70, 20}},
                      // A band of 5 x 20 world units is a click at the release point.
                      LensCase{"small band", Qt::LeftButton, {20, 20}, {25, 40}, false, 50, 150, {25, 40}},
                      // 40 x 30: ShowRect, Scale min(100 / 0.4, 100 / 0.3) = 250 on the band's middle.
                      LensCase{"band", Qt::LeftButton, {10, 20}, {50, 50}, false, 50, 250, {30, 35}}),
    [](const auto &info) {
        // GoogleTest accepts only letters, digits and underscores in parameter names, so "right
        // click" becomes "right_click".
        std::string n = info.param.name;
        std::replace(n.begin(), n.end(), ' ', '_');
        return n;
    });

TEST_F(InputTest, LensScaleIsCappedAndStepLinzaResetsOutsideItsRange)
{
    // A click would add 50 percent and give 135000, which is above the cap.
    map->setScale(90000);
    map->changeInstrument(iLinza);
    click({50, 50});
    EXPECT_DOUBLE_EQ(map->Scale(), 100000);

    for (double bad : {100.0, 150.0, -0.5}) {
        // A valid 20 is set first to tell a reset from a refusal: if the bad value were merely
        // ignored, 20 would remain instead of 50.
        map->Options().setStepLinza(20);
        map->Options().setStepLinza(bad);
        EXPECT_DOUBLE_EQ(map->Options().StepLinza(), 50) << bad;
    }
    // The accepted range includes 0 and excludes 100, since taking off 100 percent would leave a
    // Scale of 0.
    for (double good : {0.0, 99.5}) {
        map->Options().setStepLinza(good);
        EXPECT_DOUBLE_EQ(map->Options().StepLinza(), good);
    }
}

TEST_F(InputTest, LensRubberBandIsDrawnWhileTheButtonIsHeld)
{
    map->changeInstrument(iLinza);
    press({20, 20});
    move({60, 70}, Qt::LeftButton);
    QImage screen(100, 100, QImage::Format_RGB32);
    // XOR with white turns black pixels white, so on this background the lit pixels are exactly
    // those the band touched.
    screen.fill(Qt::black);
    {
        QPainter p(&screen);
        map->paintControlOverlays(p);
    }
    // Dotted white XOR band, WidthRectLinza (3) wide, along the band's edges only.
    int lit = 0;
    // Samples 40 pixels of the left edge, clear of the corners at y 20 and 70. More than 5 lit
    // means that the edge is drawn, fewer than 40 that it has gaps.
    for (int y = 25; y < 65; ++y)
        lit += screen.pixel(20, y) == qRgb(255, 255, 255);
    EXPECT_GT(lit, 5);
    EXPECT_LT(lit, 40); // dotted
    // The middle of the band, which must stay unfilled.
    EXPECT_EQ(screen.pixel(40, 45), qRgb(0, 0, 0));
    release({60, 70});
    screen.fill(Qt::black);
    {
        QPainter p(&screen);
        map->paintControlOverlays(p);
    }
    EXPECT_EQ(screen.pixel(20, 40), qRgb(0, 0, 0)); // gone after the release
}

// The second press arrives as a double-click event and must zoom like an ordinary one. The steps
// multiply: 100 * 1.5 = 150, then 150 * 1.5 = 225.
TEST_F(InputTest, DoubleClickInTheLensZoomsTwice)
{
    map->changeInstrument(iLinza);
    doubleClick({50, 50});
    EXPECT_DOUBLE_EQ(map->Scale(), 225);
}

TEST_F(InputTest, PressesInTheBorderMarginsOnlyResetTheCursor)
{
    // The control is 100 x 100 and the fixture has edge scrolling off, so these presses can only
    // fall in a margin: x 10 is within the left 20 pixels and y 95 within the bottom 10.
    map->Options().setBorderLeft(20);
    map->Options().setBorderBottom(10);
    map->changeInstrument(iLinza);
    click({10, 50});
    click({50, 95});
    EXPECT_DOUBLE_EQ(map->Scale(), 100);
    EXPECT_EQ(map->CurrentCursor(), MapCursors::crDefault);
    // The lens is still selected after the ignored presses, so the first click outside the margins
    // zooms.
    click({30, 50});
    EXPECT_DOUBLE_EQ(map->Scale(), 150);
}

// ---- Instrument property and cursors ------------------------------------------------------------------------

TEST_F(InputTest, SettingTheInstrumentSetsItsCursorAndFiresOnChangeInstrument)
{
    int changes = 0;
    map->OnChangeInstrument = [&](TKartoid *) { ++changes; };
    map->changeInstrument(iLinza);
    EXPECT_EQ(map->CurrentCursor(), MapCursors::Linza);
    map->changeInstrument(iDragMap);
    EXPECT_EQ(map->CurrentCursor(), MapCursors::crDefault); // the hand comes with the press
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(map->Instrument(), iDragMap);
}

TEST_F(InputTest, OnCursorChangeMayReplaceTheCursor)
{
    // Records what the handler is offered, before it replaces anything.
    std::vector<std::pair<int, bool>> asked;
    map->OnCursorChange = [&](int &cursor, bool &active) {
        asked.emplace_back(cursor, active);
        if (cursor == MapCursors::Linza)
            cursor = MapCursors::Eyedropper;
    };
    map->changeInstrument(iLinza);
    // The replacement counts as the current cursor, not the one first asked for.
    EXPECT_EQ(map->CurrentCursor(), MapCursors::Eyedropper);
    EXPECT_EQ(map->cursor().shape(), Qt::BitmapCursor);
    // Images of different formats do not compare equal, and a pixmap may hand back another format,
    // so it is converted before the comparison.
    EXPECT_EQ(map->cursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              MapCursors::picture(MapCursors::Eyedropper));
    map->changeInstrument(iPick);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], std::make_pair(MapCursors::Linza, true));
    EXPECT_EQ(asked[1], std::make_pair(MapCursors::crDefault, false)); // the default: not the map's own
    EXPECT_EQ(map->cursor().shape(), Qt::ArrowCursor);
}

// A zone cursor takes precedence over the instrument's own. For iDragMap a move without a button
// is enough to show the hand, although selecting the instrument leaves the default cursor.
TEST_F(InputTest, MovesSetZoneAndInstrumentCursors)
{
    map->resize(300, 300);
    map->Options().setZoneScroll(20);
    struct Case {
        TInstrument instrument;
        QPoint p;
        int cursor;
    };
    for (const Case &c : {Case{iPick, {5, 150}, MapCursors::XemLeft}, Case{iPick, {150, 150}, MapCursors::crDefault},
                          Case{iLinza, {150, 295}, MapCursors::XemDown}, Case{iLinza, {150, 150}, MapCursors::Linza},
                          Case{iDragMap, {150, 150}, MapCursors::XemHand}}) {
        map->changeInstrument(c.instrument);
        move(c.p);
        EXPECT_EQ(map->CurrentCursor(), c.cursor) << c.p.x() << "," << c.p.y();
    }
}

TEST_F(InputTest, OwnCursorPicturesExistForEveryNumber)
{
    for (int n = MapCursors::XemLeft; n <= MapCursors::XemHand; ++n) {
        const QImage img = MapCursors::picture(n);
        ASSERT_EQ(img.size(), QSize(32, 32)) << n;
        // Counts clearly visible pixels, so that a blank picture of the right size does not pass.
        int opaque = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                opaque += qAlpha(img.pixel(x, y)) > 128;
        EXPECT_GT(opaque, 20) << n;
        const QPoint spot = MapCursors::hotSpot(n);
        EXPECT_TRUE(QRect(0, 0, 32, 32).contains(spot)) << n;
        EXPECT_FALSE(MapCursors::resourceName(n).isEmpty()) << n;
    }
    EXPECT_EQ(MapCursors::resourceName(1000), QStringLiteral("XEMLEFT"));
    EXPECT_EQ(MapCursors::resourceName(1008), QStringLiteral("Linza"));
    EXPECT_EQ(MapCursors::resourceName(1017), QStringLiteral("XEMSCRRIGHTDOWN"));
    EXPECT_EQ(MapCursors::resourceName(1020), QStringLiteral("XEMHAND"));
    // One below the first own number: unknown numbers give an empty name.
    EXPECT_TRUE(MapCursors::resourceName(999).isEmpty());
    // Arrows point the way they scroll: the left arrow's ink lies left of centre at its tip.
    EXPECT_LT(MapCursors::hotSpot(MapCursors::XemLeft).x(), 8);
    EXPECT_GT(MapCursors::hotSpot(MapCursors::XemRight).x(), 24);
    // The program may register another picture under a number.
    QPixmap ruler(16, 16);
    ruler.fill(Qt::red);
    // The number 900 lies outside the range of the built-in pictures. The 16 x 16 size checked
    // below shows that a registered picture is not scaled to 32 x 32.
    MapCursors::registerCursor(900, QCursor(ruler, 0, 0));
    EXPECT_TRUE(MapCursors::isKnown(900));
    EXPECT_EQ(MapCursors::cursor(900).pixmap().size(), QSize(16, 16));
    EXPECT_EQ(MapCursors::cursor(MapCursors::crSizeNWSE).shape(), Qt::SizeFDiagCursor);
}

// ---- Inherited events -----------------------------------------------------------------------------------------

TEST_F(InputTest, WheelKeyEnterAndLeaveAreForwarded)
{
    int wheel = 0, enter = 0, leave = 0;
    map->OnMouseWheel = [&](TKartoid *, Qt::KeyboardModifiers, int delta, QPoint pos, bool &handled) {
        // Summing the deltas also catches a wheel event that is reported twice.
        wheel += delta;
        EXPECT_EQ(pos, QPoint(30, 40));
        // The flag goes back to the control, which must then leave the Qt event accepted.
        handled = true;
    };
    map->OnMouseEnter = [&](TKartoid *) { ++enter; };
    map->OnMouseLeave = [&](TKartoid *) { ++leave; };
    QWheelEvent w(QPointF(30, 40), QPointF(30, 40), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(map.get(), &w);
    EXPECT_TRUE(w.isAccepted());
    EXPECT_EQ(wheel, -120);
    QEnterEvent in(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(map.get(), &in);
    QEvent out(QEvent::Leave);
    QApplication::sendEvent(map.get(), &out);
    EXPECT_EQ(enter, 1);
    EXPECT_EQ(leave, 1);

    std::vector<int> keys;
    map->OnKeyDown = [&](TKartoid *, int &key, Qt::KeyboardModifiers) { keys.push_back(key); };
    // keyClick sends a press and a release, and only the press may reach OnKeyDown, hence the
    // single entry.
    QTest::keyClick(map.get(), Qt::Key_Left);
    EXPECT_EQ(keys, std::vector<int>{Qt::Key_Left});
}

TEST_F(InputTest, MouseMoveRecordsThePointerInWorldUnits)
{
    map->setScale(200); // view (25, 25)-(75, 75)
    int moves = 0;
    map->OnMouseMove = [&](TKartoid *k, Qt::MouseButtons, Qt::KeyboardModifiers, int x, int y) {
        // The count proves that the handler ran; without it the checks inside could be skipped
        // unnoticed.
        ++moves;
        EXPECT_EQ(QPoint(x, y), QPoint(20, 60));
        // The view starts at 25 and a world unit takes two pixels: 25 + 20 / 2 = 35, and for y 25
        // + 60 / 2 = 55. The position has to be stored before the handler is called.
        EXPECT_FLOAT_EQ(k->MouseMapX(), 35); // handlers see the new position
    };
    move({20, 60});
    EXPECT_EQ(moves, 1);
    EXPECT_FLOAT_EQ(map->MouseMapX(), 35);
    EXPECT_FLOAT_EQ(map->MouseMapY(), 55);
    EXPECT_EQ(map->MousePos(), QPoint(20, 60));
}

} // namespace
