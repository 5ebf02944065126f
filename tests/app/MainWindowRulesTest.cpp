// The main window's window-free rules: scale limits and zoom steps, the wheel accumulator, the
// house-number font, help-copy names, the ticker wrap, the hover popup's HTML, which objects are
// drawn and how the picked address is coloured, and where a move to found objects goes.

#include "MainUnitRules.h"

#include <cstring>
#include <gtest/gtest.h>
#include <ostream>

// Google Test finds PrintTo by argument-dependent lookup. QString is a global type, so this
// function has to stay outside the unnamed namespace; without it a failed comparison would not
// show readable text.
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

using namespace mainrules;

// A map record with an optional address; the address block lives in the helper.
struct TestObject {
    // The record passed to the rules under test. Its AddressBlock stays null until at() points it
    // to the member below.
    TXemMapObjectMem rec;
    TXemMapAddress address;

    // Both structures are zeroed before any field is set, so a new object has no address and no
    // leftover bytes. The defaults give a plain polygon that is not one of the program's own
    // objects.
    explicit TestObject(int kind = cPolygon, int category = 0, int id = 1)
    {
        std::memset(&rec, 0, sizeof(rec));
        std::memset(&address, 0, sizeof(address));
        rec.Kind = uint8_t(kind);
        rec.Category = category;
        rec.ID = id;
    }
    // Gives the object an address. The record then points into this same object, so it must not be
    // copied afterwards: the copy's record would still point to the original's address. Town and
    // street must fit into 16 bits.
    TestObject &at(int town, int street, const QString &house)
    {
        address.TownId = int16_t(town);
        address.StreetId = int16_t(street);
        address.House.setText(house);
        rec.HasAddress = 1;
        rec.AddressBlock = &address;
        return *this;
    }
};

TEST(MainWindowScale, UnsetLimitsKeepEveryScaleWithinOneTo5000)
{
    struct Case {
        double scale, minScale, maxScale, expected;
    };
    // A limit of 0 counts as unset and falls back to 1 below and 5000 above. Set limits replace
    // these: with 10 to 300, a scale of 5 becomes 10 and 400 becomes 300.
    const Case cases[] = {
        { 0.2, 0, 0, 1 },
        { 0.999, 0, 0, 1 },
        { 1, 0, 0, 1 },
        { 250, 0, 0, 250 },
        { 5000, 0, 0, 5000 },
        { 7000, 0, 0, 5000 },
        { 5, 0.000001, 0.000001, 5 }, // below 1e-5 counts as unset
        { 5, 10, 300, 10 },
        { 400, 10, 300, 300 },
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(clampScale(c.scale, c.minScale, c.maxScale), c.expected)
            << c.scale << " in [" << c.minScale << ", " << c.maxScale << "]";
}

TEST(MainWindowScale, ZoomStepsStopExactlyAtTheLimits)
{
    // Page Up whose 0.7 fold falls below the lower limit sets the limit itself.
    ZoomStep out = zoomOutStep(1.3, lowerScale(0), kKeyZoomOut);
    // A step has two outcomes. Here 1.3 * 0.7 = 0.91 is below the limit 1, so atMouse is false and
    // scale holds the limit to set directly.
    EXPECT_FALSE(out.atMouse);
    EXPECT_DOUBLE_EQ(out.scale, 1.0);
    out = zoomOutStep(100, lowerScale(0), kKeyZoomOut);
    // 100 * 0.7 = 70 stays above the limit, so the step is an ordinary zoom at the mouse,
    // described by factor and not by scale.
    EXPECT_TRUE(out.atMouse);
    EXPECT_DOUBLE_EQ(out.factor, 0.7);
    // The wheel tests against 0.7 too but zooms by 0.6.
    out = zoomOutStep(1.5, 1, kWheelZoomOut);
    // 1.5 * 0.7 = 1.05 is still above 1, so the step counts as an ordinary zoom, although the
    // factor then handed back is 0.6.
    EXPECT_TRUE(out.atMouse);
    EXPECT_DOUBLE_EQ(out.factor, 0.6);

    // Zooming in mirrors this: a key step from 4000 would pass the upper limit, so 5000 itself is
    // returned.
    ZoomStep in = zoomInStep(4000, upperScale(0), kKeyZoomIn);
    EXPECT_FALSE(in.atMouse);
    EXPECT_DOUBLE_EQ(in.scale, 5000);
    in = zoomInStep(1000, upperScale(0), kWheelZoomIn);
    // From 1000 the wheel step leads to 1400, far below 5000, so the factor is returned.
    EXPECT_TRUE(in.atMouse);
    EXPECT_DOUBLE_EQ(in.factor, 1.4);
}

TEST(MainWindowScale, OneWheelNotchDoesNothingTwoMakeOneStep)
{
    // The caller owns the running total and accumulateWheel changes it in place, so what one event
    // leaves over counts for the next.
    int total = 0;
    EXPECT_EQ(accumulateWheel(total, 120), 0);
    EXPECT_EQ(total, 120);
    // The second notch makes 240, which is beyond 200: one step is reported and the total goes
    // back to 0. The 40 above the threshold are not carried over.
    EXPECT_EQ(accumulateWheel(total, 120), 1);
    EXPECT_EQ(total, 0);
    EXPECT_EQ(accumulateWheel(total, -120), 0);
    // Downward notches work the same way with the sign turned, so -240 gives a step of -1.
    EXPECT_EQ(accumulateWheel(total, -120), -1);
    EXPECT_EQ(total, 0);
    // Opposite notches cancel out.
    EXPECT_EQ(accumulateWheel(total, 120), 0);
    // 120 - 120 leaves 0, so the notch after it starts from nothing again and makes no step.
    EXPECT_EQ(accumulateWheel(total, -120), 0);
    EXPECT_EQ(accumulateWheel(total, 120), 0);
    // Exactly 200 is not beyond the threshold.
    total = 0;
    EXPECT_EQ(accumulateWheel(total, 200), 0);
    // One more unit makes 201, the smallest total that gives a step.
    EXPECT_EQ(accumulateWheel(total, 1), 1);
}

TEST(MainWindowScale, HouseNumberFontFollowsTheScale)
{
    // The size is a tenth of the scale, rounded to the nearest whole number with a half going up:
    // 125 gives 12.5 and so 13, and 299 gives 29.9 and so 30.
    EXPECT_EQ(houseNumberFontSize(100), 10);
    EXPECT_EQ(houseNumberFontSize(125), 13);
    EXPECT_EQ(houseNumberFontSize(299), 30);
    EXPECT_EQ(houseNumberFontSize(40), 4);
}

TEST(MainWindowTicker, RestartsOnceTheRightEndPassesX500)
{
    // Text 700 wide in a 900-wide area: x 0 puts the right end at 700.
    int x = -199; // right end at 501
    // Each call moves the text one pixel to the left and then tests the new position, not the old
    // one.
    x = tickerStep(x, 700, 900);
    EXPECT_EQ(x, -200); // right end at 500: not yet past
    x = tickerStep(x, 700, 900);
    EXPECT_EQ(x, 910); // 499 < 500: back to the right edge + 10
    // Here the right end is near 1300, far from the limit, so only the one-pixel move happens.
    EXPECT_EQ(tickerStep(600, 700, 900), 599);
}

TEST(MainWindowPopup, FullTextInTheFixedOrder)
{
    // Filling all the facts at once fixes the order of the parts: both addresses, name, postal
    // index, floors and category.
    PopupFacts facts;
    facts.street = QStringLiteral("Ленина");
    facts.house = QStringLiteral("12а");
    facts.street2 = QStringLiteral("Мира");
    facts.house2 = QStringLiteral("3");
    facts.name = QStringLiteral("Дом книги");
    facts.mailIndex = 610000;
    facts.level = 5;
    facts.categoryName = QStringLiteral("Жилой дом");
    // The comparison is literal, down to the order of the closing tags and the link targets, which
    // carry street and house separated by colons.
    const QString expected = QStringLiteral(
        "<p>Адрес: <A href=\"#A_:Ленина:12а\"><font color=\"#2B60DE\"></font><b> <font color=\"#41A317\">ул. Ленина"
        " д. 12а</font></b></A></p>"
        "<p>Адрес: <A href=\"#A_:Мира:3\"><font color=\"#2B60DE\"></font><b> <font color=\"#41A317\">ул. Мира"
        " д. 3</font></b></A></p>"
        "<p><font color=\"#2B60DE\">Название:</font><b><font color=\"#41A317\">Дом книги</b></font></p>"
        "<p><font color=\"#2B60DE\">Индекс:</font><b><font color=\"#41A317\">610000</b></font></p>"
        "<p><font color=\"#2B60DE\">Этажей:</font><b><font color=\"#41A317\">5</b></font></p>"
        "</FONT><p><font color=\"#000000\">Жилой дом</font></p>");
    EXPECT_EQ(popupHtml(facts), expected);
}

TEST(MainWindowPopup, HouseWordOnlyWhereItBelongs)
{
    PopupFacts street;
    street.street = QStringLiteral("Ленина");
    // Without a house the visible text drops the house word, but the link keeps its last colon, so
    // its target has the same number of parts as before.
    EXPECT_EQ(popupHtml(street),
        QStringLiteral("<p>Адрес: <A href=\"#A_:Ленина:\"><font color=\"#2B60DE\"></font><b> <font "
                       "color=\"#41A317\">ул. Ленина</font></b></A></p>"));
    // The second address always names its house, even an empty one.
    PopupFacts second;
    second.street2 = QStringLiteral("Мира");
    EXPECT_TRUE(popupHtml(second).contains(QStringLiteral("ул. Мира д. </font>")));
    // Nothing to say: no popup.
    EXPECT_TRUE(popupHtml(PopupFacts()).isEmpty());
    // A name made of blanks alone counts as no name, so it does not bring up a popup with an empty
    // line.
    PopupFacts zeros;
    zeros.name = QStringLiteral("  ");
    EXPECT_TRUE(popupHtml(zeros).isEmpty());
}

TEST(MainWindowDrawing, WhichObjectsAreDrawn)
{
    struct Case {
        const char *what;
        int kind, category, id;
        FilterState state;
        bool drawn;
    };
    // Each state changes one side of the default, in which logos and notes are shown, no flight is
    // running and no route is chosen.
    FilterState flight;
    flight.flightRunning = true;
    FilterState hidden;
    hidden.logosShown = false;
    hidden.notesShown = false;
    FilterState route;
    route.shownRouteId = 7;
    // Flight hides texts, pictures and notes by kind, whatever their category. Outside flight,
    // logos and notes follow their own flags, while firm markers follow neither. An object of
    // category 69 is drawn only if its ID is the shown route's.
    const Case cases[] = {
        { "plain polygon", cPolygon, 0, 1, FilterState(), true },
        { "text in flight", cText, 0, 1, flight, false },
        { "picture in flight", cBitmap, 0, 1, flight, false },
        { "note in flight", cZametka, 0, 1, flight, false },
        { "polygon in flight", cPolygon, 0, 1, flight, true },
        { "logo in flight is a picture", cBitmap, 400002, 1, flight, false },
        { "logo shown", cZametka, 400002, 1, FilterState(), true },
        { "logo hidden", cZametka, 400002, 1, hidden, false },
        { "note shown", cZametka, 400001, 1, FilterState(), true },
        { "note hidden", cZametka, 400001, 1, hidden, false },
        { "firm marker with logos and notes hidden", cZametka, 400000, 1, hidden, true },
        { "route not shown", cLine, 69, 7, FilterState(), false },
        { "the shown route", cLine, 69, 7, route, true },
        { "another route", cLine, 69, 8, route, false },
    };
    for (const Case &c : cases) {
        TestObject object(c.kind, c.category, c.id);
        EXPECT_EQ(objectDrawn(object.rec, c.state), c.drawn) << c.what;
    }
}

TEST(MainWindowDrawing, PickedAddressColours)
{
    // The select, pen and brush colours all differ, so a failed check tells which colour was
    // wrongly used or left.
    const int32_t select = 0x1234AB;
    struct Case {
        const char *what;
        int pickedStreet;
        QString pickedHouse;
        bool selected;
        int town, street;
        QString house;
        bool hasAddress;
        int expectPenWidth;
        int32_t expectPen, expectBrush;
    };
    const int32_t pen0 = 0x111111, brush0 = 0x222222;
    // An empty picked house means that the whole street is picked: objects on it that have a house
    // get a wider pen in the street colour, and the street line itself does not. A picked building
    // needs the same town, street and house and the selected flag; then pen and brush both change,
    // but the width stays 2.
    const Case cases[] = {
        { "street picked, building on it", 5, "", false, 1, 5, "12", true, 3, kStreetPickColor, brush0 },
        { "street picked, street line itself", 5, "", false, 1, 5, "", true, 2, pen0, brush0 },
        { "street picked, other street", 5, "", true, 1, 6, "12", true, 2, pen0, brush0 },
        { "building picked and selected", 5, "12", true, 1, 5, "12", true, 2, select, select },
        { "building picked, selection cleared", 5, "12", false, 1, 5, "12", true, 2, pen0, brush0 },
        { "building picked, neighbour", 5, "12", true, 1, 5, "14", true, 2, pen0, brush0 },
        { "building picked, other town", 5, "12", true, 2, 5, "12", true, 2, pen0, brush0 },
        { "nothing picked", -1, "", true, 1, 5, "12", true, 2, pen0, brush0 },
        { "object without address", 5, "", true, 0, 0, "", false, 2, pen0, brush0 },
    };
    for (const Case &c : cases) {
        TestObject object;
        // Without this call the record keeps HasAddress 0 and a null block, which the last case
        // needs.
        if (c.hasAddress)
            object.at(c.town, c.street, c.house);
        PaintState state;
        state.pickedTown = 1;
        state.pickedStreet = c.pickedStreet;
        state.pickedHouse = c.pickedHouse;
        state.selected = c.selected;
        state.colorSelect = select;
        TXemCanvasPen pen;
        pen.Color = pen0;
        pen.Width = 2;
        TXemCanvasBrush brush;
        brush.Color = brush0;
        // The first record supplies the address and the second is the object being drawn. For an
        // object outside a group they are the same.
        paintObject(object.rec, object.rec, state, pen, brush);
        EXPECT_EQ(pen.Width, c.expectPenWidth) << c.what;
        EXPECT_EQ(pen.Color, c.expectPen) << c.what;
        EXPECT_EQ(brush.Color, c.expectBrush) << c.what;
    }
}

// A member of a group is coloured by the group's address. Its own record has none, so judged by
// that alone it would keep its colour.
TEST(MainWindowDrawing, GroupAddressCountsForItsMembers)
{
    TestObject group(cGroup);
    group.at(1, 5, QStringLiteral("12"));
    TestObject member(cPolygon); // members carry no address of their own
    PaintState state;
    state.pickedTown = 1;
    state.pickedStreet = 5;
    TXemCanvasPen pen;
    TXemCanvasBrush brush;
    paintObject(group.rec, member.rec, state, pen, brush);
    EXPECT_EQ(pen.Color, kStreetPickColor);
}

TEST(MainWindowDrawing, ShownRouteIsWideAndSolidRailwaysUseTheRailStyle)
{
    // The route is a group of category 69 whose ID, 7, is compared with shownRouteId.
    TestObject route(cGroup, 69, 7);
    PaintState state;
    state.shownRouteId = 7;
    TXemCanvasPen pen;
    pen.Style = psDash;
    pen.Width = 1;
    TXemCanvasBrush brush;
    paintObject(route.rec, route.rec, state, pen, brush);
    EXPECT_EQ(pen.Width, 5);
    EXPECT_EQ(pen.Style, int(psSolid));
    // Now route 8 is the shown one. The width is set back to 1 because the first call widened the
    // same pen, and it must stay 1.
    state.shownRouteId = 8;
    pen.Width = 1;
    paintObject(route.rec, route.rec, state, pen, brush);
    EXPECT_EQ(pen.Width, 1);

    // Category 49 replaces the style passed in with the railway style; the neighbouring 50 shows
    // that other lines keep theirs.
    EXPECT_EQ(polylineStyle(TestObject(cLine, 49).rec, xemLineStandart), int(xemLineRailRoad));
    EXPECT_EQ(polylineStyle(TestObject(cLine, 50).rec, xemLineStandart), int(xemLineStandart));
}

TEST(MainWindowFlight, WhereAMoveToFoundObjectsGoes)
{
    struct Case {
        const char *what;
        double scale;
        bool fly, outside;
        FlightKind kind;
        double target;
    };
    // FindScale 100: "far" below 80.
    const Case cases[] = {
        { "far, no flight", 50, false, false, FlightKind::Centre, 40 },
        { "far, no flight, outside too", 79.9, false, true, FlightKind::Centre, 40 },
        { "far, flight", 50, true, false, FlightKind::Fly, 150 },
        { "near, outside, no flight", 80, false, true, FlightKind::Centre, 30 },
        { "near, outside, flight", 200, true, true, FlightKind::Fly, 150 },
        { "near, all inside", 80, false, false, FlightKind::None, 0 },
        { "near, all inside, flight", 300, true, false, FlightKind::None, 0 },
    };
    for (const Case &c : cases) {
        const FlightDecision d = flightDecision(c.scale, 100, c.fly, c.outside, 150);
        EXPECT_EQ(d.kind, c.kind) << c.what;
        EXPECT_DOUBLE_EQ(d.scale, c.target) << c.what;
    }
    // The find scale is raised to at least 2, so 0.5 becomes 2, while a larger value such as 300
    // passes unchanged.
    EXPECT_DOUBLE_EQ(effectiveFindScale(0.5), 2);
    EXPECT_DOUBLE_EQ(effectiveFindScale(300), 300);
}

} // namespace
