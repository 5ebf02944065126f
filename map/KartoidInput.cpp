// Instruments and mouse/key input of the map control: the press, move, release and double-click
// handlers of every instrument, edge scrolling, the middle-button pan, measuring with its
// drawing and OnMeasure, cursors through OnCursorChange, and the editing instruments' least
// behaviour (creating objects of the matching kinds, region selection).
//
// Pixels are the control's screen pixels; world points are in world units.

#include "KartoidInputState.h"

#include "Geometry.h"
#include "InstrumentDialogs.h"
#include "MapCursors.h"
#include "MapObjects.h"
#include "XemIcon.h"

#include <QEventLoop>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Caps only the scale that linzaZoom asks for when zooming in; zooming out has its own test
// against zero.
constexpr double kMaxLinzaScale = 100000;
// A lens rubber band must span this many world units on both axes to be shown as a rectangle.
constexpr double kMinLinzaBand = 7;

// These instruments gather their nodes in InputState::drawing. An instrument added here also needs
// a case in finishDrawing, because its default case makes a polygon.
bool isDrawingInstrument(TInstrument i)
{
    return i == iPolygon || i == iLine || i == iPixel || i == iBezier || i == iBezierFill;
}

// Used in pressInstrument after the mpEdit test. iLinza never gets that far, since its own case
// returns first and so works without editing.
bool isBandInstrument(TInstrument i)
{
    return i == iLinza || i == iRegionRect || i == iRectangle || i == iEllipse;
}

// ScrollMap direction of a pan offset and its step: eight sectors around the press point, with a
// dead square whose half-side is two thirds of the larger offset. -1 for no offset.
int panDirection(QPoint offset, int &step)
{
    // Example: offset (30, 10) gives a dead half-side of 20, so only x counts: direction 2, step
    // 30. Offset (30, -25) passes 20 on both axes: direction 5, step 39, the rounded diagonal
    // length.
    const int ax = std::abs(offset.x()), ay = std::abs(offset.y());
    const int larger = std::max(ax, ay);
    if (larger == 0)
        return -1;
    const double dead = larger * 2.0 / 3.0;
    const int h = ax > dead ? (offset.x() < 0 ? -1 : 1) : 0;
    const int v = ay > dead ? (offset.y() < 0 ? -1 : 1) : 0;
    if (h != 0 && v != 0) {
        step = int(std::lround(std::hypot(double(offset.x()), double(offset.y()))));
        // Directions run left, up, right, down, then left-up, right-up, right-down, left-down as 0
        // to 7. runPan adds the number to XemScrLeft to choose a cursor, so the cursor numbers
        // must keep this order.
        if (v < 0)
            return h < 0 ? 4 : 5;
        return h < 0 ? 7 : 6;
    }
    if (h != 0) {
        step = ax;
        return h < 0 ? 0 : 2;
    }
    // The larger offset is always beyond two thirds of itself, so with h at 0 the vertical axis
    // must be the one that counts.
    step = ay;
    return v < 0 ? 1 : 3;
}

// Selects the objects a region took in, opens the first of them for editing and reports the
// region's end.
void takeRegion(TKartoid &map, const std::vector<int> &inside)
{
    // An empty list is passed on as well, so a region that took in nothing replaces the old
    // selection with an empty one, and OnAfterRegion still runs.
    map.setSelectedList(inside);
    if (!inside.empty())
        map.EditObject(inside.front());
    if (map.OnAfterRegion)
        map.OnAfterRegion(&map);
}

// Places a node at world point `w` on a line being drawn: the node that followed the pointer stays
// at `w` and a new one follows on; an empty line starts with two nodes at `w`.
void placeNode(std::vector<TXemPoint> &nodes, TXemPoint w)
{
    // Clicks at A and then B turn the list into {A, A} and then {A, B, B}. It thus holds one entry
    // more than the clicks made, which is why finishDrawing and finishRegion drop the last one.
    if (nodes.empty()) {
        nodes = {w, w};
    } else {
        nodes.back() = w;
        nodes.push_back(w);
    }
}

// The event's pixel position, kept in `pixel` with the world point under it in (worldX, worldY)
// as the pointer's last place.
QPoint notePointer(const TKartoid &map, const QMouseEvent *event, QPoint &pixel, float &worldX, float &worldY)
{
    const QPoint p = event->position().toPoint();
    pixel = p;
    // ScreenToMap converts in place, so the variables start as pixels and end as world units.
    float wx = p.x(), wy = p.y();
    map.ScreenToMap(wx, wy);
    worldX = wx;
    worldY = wy;
    return p;
}

double segmentLength(const TXemPoint &a, const TXemPoint &b)
{
    // The differences are taken in double precision before the length is computed.
    return std::hypot(double(b.X) - a.X, double(b.Y) - a.Y);
}

} // namespace

// ---- State -----------------------------------------------------------------------------------

TKartoid::InputState::InputState(TKartoid &owner)
    : map(owner)
{
    // The timer runs from construction on, whether or not anything blinks. The owner is the
    // connection's context object, so Qt drops the connection when the owner is destroyed and the
    // captured reference is not used after that.
    blinkTimer.setInterval(750);
    QObject::connect(&blinkTimer, &QTimer::timeout, &owner, [&owner] { owner.BlinkTimer(); });
    blinkTimer.start();
    // Moves without a button drive the measure line, the rubber bands and the cursors.
    owner.setMouseTracking(true);
}

TKartoid::InputState *TKartoid::createInputState(TKartoid *map)
{
    return new InputState(*map);
}

void TKartoid::InputStateDeleter::operator()(InputState *state) const
{
    // The delete stands here because InputState is a complete type in this file, while the
    // facade's header does not carry its definition.
    delete state;
}

TXemHint &TKartoid::MapHint()
{
    return m_input->hint;
}

QPoint TKartoid::MousePos() const
{
    return m_input->mousePos;
}

int TKartoid::ScrollDirection() const
{
    return m_input->scrollDirection;
}

bool TKartoid::Panning() const
{
    return m_input->panning;
}

bool TKartoid::IsDrawing() const
{
    // The first two flags are true while AutoScroll or runPan waits in a nested event loop.
    // mouseDoubleClickEvent relies on this so as not to end an action in the middle of a scroll.
    return m_input->autoScrolling || m_input->panning || isRendering();
}

int TKartoid::CurrentCursor() const
{
    return m_input->cursor;
}

const std::vector<TXemPoint> &TKartoid::MeasurePoints() const
{
    // This is the live list, not a snapshot: its last point moves with the pointer, and later
    // clicks, keys or ClearMeasure change it.
    return m_input->measure;
}

// ---- Instrument and cursor ---------------------------------------------------------------------

void TKartoid::changeInstrument(TInstrument instrument)
{
    InputState &st = *m_input;
    // The clean-up compares against the old instrument, so it has to run before m_instrument is
    // assigned. Choosing the same instrument again keeps a measure line or region outline, whereas
    // an unfinished drawing is dropped either way.
    if (m_instrument == iMeasure && instrument != iMeasure)
        ClearMeasure();
    if ((m_instrument == iRegion || m_instrument == iRegionRect) && instrument != m_instrument) {
        st.region.clear();
        update();
    }
    st.drawing.clear(); // an unfinished object of a drawing instrument is dropped
    m_instrument = instrument;
    // The hand of iDragMap is not set here; it appears with the next pointer move through
    // instrumentCursor, or with the press.
    setMapCursor(instrument == iLinza ? MapCursors::Linza : MapCursors::crDefault);
    st.band = false;
    if (m_options.ShowPointsObject())
        RedrawMap();
    update();
    if (OnChangeInstrument)
        OnChangeInstrument(this);
}

int TKartoid::instrumentCursor() const
{
    switch (m_instrument) {
    case iLinza:
        return MapCursors::Linza;
    case iDragMap:
        return MapCursors::XemHand;
    default:
        return MapCursors::crDefault;
    }
}

void TKartoid::setMapCursor(int number)
{
    // OnCursorChange is called each time, even when the number is the one already shown, so
    // handlers must expect repeats.
    int cursor = number;
    bool active = number != MapCursors::crDefault;
    if (OnCursorChange)
        OnCursorChange(cursor, active);
    InputState &st = *m_input;
    // A widget that has no cursor of its own lacks WA_SetCursor, so the first call reaches
    // setCursor even if the number equals the initial value of st.cursor.
    if (cursor == st.cursor && testAttribute(Qt::WA_SetCursor))
        return;
    st.cursor = cursor;
    setCursor(MapCursors::cursor(cursor));
}

bool TKartoid::inBorderMargins(QPoint p) const
{
    // A pixel exactly on the limit still belongs to the map: with a width of 800 and a right
    // border of 10, x = 790 is inside and 791 is in the margin.
    return p.x() < m_options.BorderLeft() || p.y() < m_options.BorderTop()
        || p.x() > width() - m_options.BorderRight() || p.y() > height() - m_options.BorderBottom();
}

void TKartoid::waitProcessingEvents(int milliseconds)
{
    // The nested loop delivers mouse, paint and timer events while the caller waits, so state can
    // change and the control can even be destroyed before this returns. Callers must check that
    // the control still exists. A wait of 0 still lets the loop run.
    QEventLoop loop;
    QTimer::singleShot(std::max(milliseconds, 0), &loop, &QEventLoop::quit);
    loop.exec();
}

// ---- Edge scrolling and the middle-button pan ----------------------------------------------------

bool TKartoid::UpdateScrollZone(int x, int y)
{
    InputState &st = *m_input;
    int code = -1;
    const int z = m_options.ZoneScroll();
    if (z > 0 && !m_options.mpNoScroll()) {
        const int w = width(), h = height();
        const int bl = m_options.BorderLeft(), br = m_options.BorderRight();
        const int bt = m_options.BorderTop(), bb = m_options.BorderBottom();
        // Ranges include both ends, and the side zones are tested before the corners. With a 900
        // by 600 control, a zone of 20 and no borders, (10, 300) is left, (10, 100) and (100, 10)
        // are left-up, and (10, 200) on the shared limit is still left.
        auto in = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
        const bool leftCol = in(x, 0, z + bl), rightCol = in(x, w - z - br, w);
        const bool topRow = in(y, 0, z + bt), bottomRow = in(y, h - z - bb, h);
        const bool midRows = in(y, h / 3, h - h / 3), midCols = in(x, w / 3, w - w / 3);
        if (leftCol && midRows)
            code = MapCursors::XemLeft;
        else if (rightCol && midRows)
            code = MapCursors::XemRight;
        else if (topRow && midCols)
            code = MapCursors::XemUp;
        else if (bottomRow && midCols)
            code = MapCursors::XemDown;
        else if ((leftCol && in(y, 0, h / 3)) || (in(x, 0, w / 3) && topRow))
            code = MapCursors::XemLeftUp;
        else if ((rightCol && in(y, 0, h / 3)) || (in(x, w - w / 3, w) && topRow))
            code = MapCursors::XemRightUp;
        else if ((rightCol && in(y, h - h / 3, h)) || (in(x, w - w / 3, w) && bottomRow))
            code = MapCursors::XemRightDown;
        else if ((leftCol && in(y, h - h / 3, h)) || (in(x, 0, w / 3) && bottomRow))
            code = MapCursors::XemLeftDown;
    }
    // The subtraction turns a cursor number into a ScrollMap direction, so the cursors from
    // XemLeft on must be numbered in the direction order that panDirection uses.
    st.scrollDirection = code < 0 ? -1 : code - MapCursors::XemLeft;
    // Outside the zones the instrument's cursor comes back, except during a pan, whose arrow
    // cursor must stay.
    if (code >= 0)
        setMapCursor(code);
    else if (!st.panning)
        setMapCursor(instrumentCursor());
    return code >= 0;
}

bool TKartoid::AutoScroll()
{
    InputState &st = *m_input;
    // A press that arrives while the loop below is waiting would otherwise start a second loop
    // inside the first.
    if (st.scrollDirection < 0 || st.autoScrolling)
        return false;
    QPointer<TKartoid> guard(this);
    if (OnBeforeScroll)
        OnBeforeScroll(this);
    st.autoScrolling = true;
    bool scrolled = false;
    // The waits deliver the events that end this loop: a release or leave clears pressed and the
    // direction, and a move out of the zone sets the direction to -1.
    while (st.pressed && st.scrollDirection >= 0) {
        const float x = m_view.xWind(), y = m_view.yWind();
        const int step = m_options.StepScroll();
        ScrollMap(st.scrollDirection, step, step);
        // Comparing the view origin before and after shows whether ScrollMap really moved.
        // mousePressEvent needs the answer: a press that scrolled is used up, while one that could
        // not scroll goes on to the instrument.
        scrolled = scrolled || x != m_view.xWind() || y != m_view.yWind();
        update();
        waitProcessingEvents(m_options.DelayScroll());
        // The state belongs to the control, so once the control is gone neither `st` nor any
        // member may be touched; only the local result is returned.
        if (!guard)
            return scrolled;
        // Works out the direction again from the last known pointer place, so the scroll turns
        // when the pointer slides into another zone.
        if (st.pressed)
            UpdateScrollZone(st.mousePos.x(), st.mousePos.y());
    }
    // Cleared before OnAfterScroll, so the handler no longer finds the edge scroll reported
    // through IsDrawing.
    st.autoScrolling = false;
    st.scrollDirection = -1;
    if (OnAfterScroll)
        OnAfterScroll(this);
    return scrolled;
}

void TKartoid::runPan(QPoint anchor)
{
    InputState &st = *m_input;
    if (st.panning)
        return;
    QPointer<TKartoid> guard(this);
    st.panning = true;
    st.panAnchor = anchor;
    // Runs inside the press handler until the pan ends. Releasing the middle button clears both
    // flags; leaving the control or releasing another button clears only `pressed`, and the code
    // after the loop then resets the rest.
    while (st.panning && st.pressed) {
        int step = 0;
        const int direction = panDirection(st.mousePos - anchor, step);
        if (direction >= 0) {
            setMapCursor(MapCursors::XemScrLeft + direction);
            // The step is the distance from the anchor, so the map moves faster the further the
            // pointer is pulled away; a pointer back on the anchor pauses the scroll without
            // ending the pan.
            ScrollMap(direction, step, step);
            update();
        }
        waitProcessingEvents(m_options.DelayScroll());
        if (!guard)
            return;
    }
    if (st.panning) {
        // Ended by leaving the control; a release has already reset the cursor.
        st.panning = false;
        setMapCursor(m_instrument == iLinza ? MapCursors::Linza : MapCursors::crDefault);
    }
}

// ---- Measuring ---------------------------------------------------------------------------------

QString TKartoid::measureText(double metres)
{
    return QStringLiteral("L= ") + QString::number(metres, 'f', 1) + QStringLiteral(" м");
}

QString TKartoid::measureHintText(double metres)
{
    // The unit is chosen before rounding: 1234 gives "1.23 км", while 999.6 stays in metres and
    // reads "1000 м".
    if (metres >= 1000)
        return QString::number(metres / 1000, 'f', 2) + QStringLiteral(" км");
    return QString::number(metres, 'f', 0) + QStringLiteral(" м");
}

void TKartoid::ClearMeasure()
{
    InputState &st = *m_input;
    if (st.measure.empty())
        return;
    st.measure.clear();
    st.measureLabel.clear();
    update();
}

void TKartoid::measureChanged()
{
    InputState &st = *m_input;
    const size_t n = st.measure.size();
    if (n < 2)
        return;
    // A Mashtab of 2000 makes one world unit 2 metres, so a segment of 5 units measures 10 metres.
    const double metresPerUnit = Mashtab() / 1000.0;
    double total = 0;
    for (size_t i = 1; i < n; ++i)
        total += segmentLength(st.measure[i - 1], st.measure[i]);
    total *= metresPerUnit;
    // This is the segment that ends at the pointer. Right after a click placeNode has doubled the
    // point, so the length is 0 until the pointer moves.
    const double last = segmentLength(st.measure[n - 2], st.measure[n - 1]) * metresPerUnit;
    QString text = measureText(last);
    if (OnMeasure)
        OnMeasure(this, text, last, total);
    st.measureLabel = text;
    update();
}

// Writes `text` centred on the segment a-b, turned to its direction and kept readable, as white
// letters with a black outline.
static void drawTextAlong(QPainter &p, const QFont &font, const QString &text, QPointF a, QPointF b)
{
    // A segment of zero length has no direction to turn the text to, which is the case for the
    // last segment just after a click.
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    if (text.isEmpty() || (dx == 0 && dy == 0))
        return;
    // Direction counter-clockwise from the x axis with Y up, as text angles are given.
    double angle = std::atan2(-dy, dx) * 180 / kPi;
    if (angle < 0)
        angle += 360;
    // Turns text that would stand on its head by half a circle. A segment running to the lower
    // left at 225 degrees gets 45, so it reads upwards to the right; exactly 90 and 270 stay as
    // they are.
    if (angle > 90 && angle < 270)
        angle -= 180;
    const QFontMetricsF metrics(font);
    QPainterPath path;
    // The path is centred on the origin, which is then moved to the middle of the segment. With an
    // ascent of 12 and a descent of 4 the baseline lies at 4, so the letters' box spans -8 to 8.
    path.addText(-metrics.horizontalAdvance(text) / 2, (metrics.ascent() - metrics.descent()) / 2, font, text);
    p.save();
    p.translate((a + b) / 2);
    p.rotate(-angle);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The outline is stroked first and the fill covers its inner half, leaving about 2 pixels of
    // black around each letter.
    p.strokePath(path, QPen(Qt::black, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.fillPath(path, Qt::white);
    p.restore();
}

void TKartoid::paintMeasureLine(QPainter &overlay)
{
    InputState &st = *m_input;
    const size_t n = st.measure.size();
    if (n < 2)
        return;
    // The points are kept in world units and converted at every paint, so the line stays on its
    // place in the map when the view is scrolled or zoomed.
    QPolygonF line;
    for (const TXemPoint &w : st.measure) {
        float x = w.X, y = w.Y;
        MapToScreen(x, y);
        line << QPointF(roundEven(x), roundEven(y));
    }
    overlay.save();
    overlay.setClipRect(rect());
    overlay.setRenderHint(QPainter::Antialiasing, true);
    overlay.setBrush(Qt::NoBrush);
    // The 5 pixel black line lies under the 3 pixel coloured ones and shows as a 1 pixel edge on
    // both sides.
    overlay.setPen(QPen(Qt::black, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    overlay.drawPolyline(line);
    overlay.setPen(QPen(colorFromTColor(m_options.MeasureColor()), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Leaves out the last point, so only finished segments get the measure colour; the one still
    // following the pointer is drawn in yellow below.
    overlay.drawPolyline(line.constData(), int(n) - 1);
    overlay.setPen(QPen(Qt::yellow, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    overlay.drawLine(line[int(n) - 2], line[int(n) - 1]);

    if (m_options.ShowMeasure()) {
        const double metresPerUnit = Mashtab() / 1000.0;
        if (m_options.MeasureType() == xemMeasureHint) {
            // Every vertex carries the running length from the start in a callout above it.
            QFont font(QStringLiteral("Arial"), 10);
            const QFontMetrics metrics(font);
            const QColor hintColour = colorFromTColor(m_options.MeasureHintColor());
            double running = 0;
            for (size_t i = 0; i < n; ++i) {
                if (i > 0)
                    running += segmentLength(st.measure[i - 1], st.measure[i]) * metresPerUnit;
                const QString text = measureHintText(running);
                const QPointF v = line[int(i)];
                const QSize size(metrics.horizontalAdvance(text), metrics.height());
                const QRectF textRect(v.x() - size.width() / 2.0, v.y() - 16 - size.height(), size.width(), size.height());
                const QRectF box = textRect.adjusted(-4, -1, 4, 1);
                // Ring, stem and box are all drawn in black first and then all in the hint colour.
                // Finishing each shape in turn would leave black edges where they meet.
                for (int pass = 0; pass < 2; ++pass) {
                    overlay.setPen(QPen(pass == 0 ? QColor(Qt::black) : hintColour, pass == 0 ? 5 : 3));
                    overlay.setBrush(pass == 0 ? QBrush(Qt::NoBrush) : QBrush(hintColour));
                    overlay.drawEllipse(v, 6, 6);
                    overlay.drawLine(QPointF(v.x(), v.y() - 6), QPointF(v.x(), box.bottom()));
                    overlay.drawRoundedRect(box, 2.5, 2.5);
                }
                overlay.setFont(font);
                overlay.setPen(Qt::black);
                overlay.drawText(textRect, Qt::AlignCenter, text);
            }
        } else {
            QFont font(m_options.FontSystem());
            font.setPointSize(std::max(m_options.MeasureFontSize(), 1));
            // The loop stops short of the last segment, which gets measureLabel below, the text
            // that went through OnMeasure.
            if (m_options.MeasureType() == xemMeasureAllSegments) {
                // Every finished segment carries its own length.
                for (size_t i = 1; i + 1 < n; ++i)
                    drawTextAlong(overlay, font, measureText(segmentLength(st.measure[i - 1], st.measure[i]) * metresPerUnit),
                                  line[int(i) - 1], line[int(i)]);
            }
            drawTextAlong(overlay, font, st.measureLabel, line[int(n) - 2], line[int(n) - 1]);
        }
    }
    overlay.restore();
}

void TKartoid::paintHints(QPainter &overlay)
{
    TXemHint &hints = m_input->hint;
    if (hints.Count() == 0)
        return;
    // The layout must come before the paint, because the callback places the hints by the present
    // view.
    hints.layout([this](float x, float y) {
        MapToScreen(x, y);
        return QPointF(x, y);
    });
    hints.paint(overlay);
}

// ---- Actions of the editing instruments ----------------------------------------------------------

void TKartoid::finishDrawing()
{
    InputState &st = *m_input;
    // The nodes are copied and the drawing emptied first, so the repaint no longer shows the
    // unfinished line and a drawing that turns out too short is simply gone.
    std::vector<TXemPoint> nodes = st.drawing;
    st.drawing.clear();
    update();
    if (!nodes.empty())
        nodes.pop_back(); // the node that followed the pointer
    int kind = cPolygon;
    size_t needed = 2;
    switch (m_instrument) {
    case iLine:
        kind = cLine;
        break;
    case iPixel:
        kind = cPixel;
        needed = 1;
        break;
    case iBezier:
    case iBezierFill:
        kind = m_instrument == iBezier ? cBezier : cBezierFill;
        // The first segment takes four nodes and each further one three more. Nine nodes give 1 +
        // 3 * 2 = 7, and the last two are dropped.
        needed = 4;
        if (nodes.size() >= 4)
            nodes.resize(1 + 3 * ((nodes.size() - 1) / 3)); // whole segments only
        break;
    default:
        break;
    }
    if (nodes.size() < needed)
        return;
    if (kind == cPolygon && nodes.size() == 2)
        kind = cLine; // a polygon of two points is a line
    // NewObject prepares the buffer, so the kind and the points must follow it, and ArmUndoAppend
    // has to come before the PostObject it applies to.
    NewObject();
    m_buffer.Kind = uint8_t(kind);
    for (size_t i = 0; i < nodes.size(); ++i)
        SetPoint(int(i), nodes[i].X, nodes[i].Y);
    ArmUndoAppend();
    PostObject();
    RedrawMap();
}

void TKartoid::finishRegion()
{
    InputState &st = *m_input;
    std::vector<TXemPoint> outline = st.region;
    st.region.clear();
    update();
    if (outline.size() > 1)
        outline.pop_back(); // the point that followed the pointer
    // An outline of fewer than three placed points is dropped without calling OnRegion, and the
    // selection stays as it was.
    if (outline.size() < 3)
        return;
    if (OnRegion)
        OnRegion(this, outline);
    std::vector<int> inside;
    for (int i = 0; i < ObjectCount(); ++i) {
        const TXemMapObjectMem *rec = Object(i);
        // An object is taken in only if all four of its corners lie inside the outline; the first
        // corner outside ends the test.
        bool all = true;
        for (int c = 0; c < 4 && all; ++c) {
            const double x = rec->Corners[c].X, y = rec->Corners[c].Y;
            bool in = false;
            for (size_t a = 0, b = outline.size() - 1; a < outline.size(); b = a++) {
                const double xa = outline[a].X, ya = outline[a].Y, xb = outline[b].X, yb = outline[b].Y;
                // Even-odd test: each edge crossed to the right of the corner flips `in`. The
                // first condition counts a vertex shared by two edges correctly and skips
                // horizontal edges, so the division never has a zero divisor.
                if ((ya > y) != (yb > y) && x < (xb - xa) * (y - ya) / (yb - ya) + xa)
                    in = !in;
            }
            all = in;
        }
        if (all)
            inside.push_back(i);
    }
    takeRegion(*this, inside);
}

void TKartoid::endAction()
{
    // The double-click counterpart of the right-button cancel in pressInstrument. Measuring is
    // cleared, while regions and drawings are completed.
    switch (m_instrument) {
    case iMeasure:
        ClearMeasure();
        break;
    case iRegion:
        finishRegion();
        break;
    default:
        if (isDrawingInstrument(m_instrument))
            finishDrawing();
        break;
    }
}

// ---- Instrument handlers -------------------------------------------------------------------------

void TKartoid::linzaZoom(float x, float y, bool zoomIn)
{
    // With a scale of 200 and a StepLinza of 25, zooming in gives 250 and zooming out gives 150,
    // so one does not undo the other. With mpLinzaDouble they give 400 and 100 and do. CentreAt
    // takes Y before X.
    const double s = m_view.scale();
    if (zoomIn) {
        const double d = m_options.mpLinzaDouble() ? s : s * m_options.StepLinza() / 100;
        CentreAt(std::min(s + d, kMaxLinzaScale), y, x);
    } else {
        const double d = m_options.mpLinzaDouble() ? s / 2 : s * m_options.StepLinza() / 100;
        // A step of 100 percent or more would bring the scale to zero or below; the centre and
        // scale then stay unchanged.
        if (s - d > 0)
            CentreAt(s - d, y, x);
    }
    update();
}

void TKartoid::pickPress(QMouseEvent *event)
{
    InputState &st = *m_input;
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        // Handles are tested before objects, so a handle lying over another object is dragged
        // instead of picking that object.
        const int handle = handleAt(p.x(), p.y());
        if (handle >= 0) {
            st.handle = handle;
            float wx = p.x(), wy = p.y();
            ScreenToMap(wx, wy);
            st.handleStart = {wx, wy};
            return;
        }
    }
    // Read before PickObjectAt, because the tests below need to know whether this press hit the
    // object that was already selected.
    const int previous = st.selected && m_bufferValid ? m_bufferIndex : -1;
    const int index = PickObjectAt(m_mouseMapX, m_mouseMapY);
    if (index < 0) {
        update();
        return;
    }
    // Shift adds the object to the list or takes it out again; a plain press replaces the whole
    // list with this one object.
    if (event->modifiers() & Qt::ShiftModifier) {
        auto it = std::find(st.selectedList.begin(), st.selectedList.end(), index);
        if (it != st.selectedList.end())
            st.selectedList.erase(it);
        else
            st.selectedList.push_back(index);
        st.selected = !st.selectedList.empty();
    } else {
        if (index == previous && m_options.mpEdit() && event->button() == Qt::LeftButton) {
            // Clicking the selected object again cycles the editing mode; node editing is skipped
            // for kinds without nodes.
            int mode = (st.typeOperand + 1) % 3;
            const int kind = m_buffer.Kind;
            if (mode == 1 && !(kind == cPolygon || kind == cLine || kind == cPixel || kind == cBezier || kind == cBezierFill))
                mode = 2;
            st.typeOperand = mode;
        }
        st.selectedList.assign(1, index);
    }
    if (event->button() == Qt::RightButton && index == previous && m_options.mpEdit() && m_options.SystemPopUpMenu()) {
        QMenu *menu = CreateObjectMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(mapToGlobal(p));
    }
    update();
}

void TKartoid::pressInstrument(QMouseEvent *event)
{
    InputState &st = *m_input;
    const QPoint p = event->position().toPoint();
    const Qt::MouseButton button = event->button();
    const TXemPoint w{m_mouseMapX, m_mouseMapY};
    const bool left = button == Qt::LeftButton, right = button == Qt::RightButton;
    const bool cancelByRight = right && m_options.CancelAction() == xemRightButton;
    switch (m_instrument) {
    case iPick:
        pickPress(event);
        return;
    case iDragMap:
        // Either the left or the right button can start this drag, which is why mouseMoveEvent
        // also forwards moves while `dragging` is set.
        st.dragging = true;
        GetCenter(st.dragCentreX, st.dragCentreY);
        st.dragStart = p;
        setMapCursor(MapCursors::XemHand);
        return;
    case iLinza:
        if (left) {
            st.band = true;
            st.bandStart = st.bandEnd = w;
            update();
        } else if (right) {
            linzaZoom(w.X, w.Y, false);
        }
        return;
    case iMeasure:
        if (left) {
            placeNode(st.measure, w);
            measureChanged();
        } else if (cancelByRight) {
            ClearMeasure();
        }
        return;
    default:
        break;
    }

    // Editing instruments act only with editing allowed.
    if (!m_options.mpEdit())
        return;
    if (m_instrument == iRegion) {
        if (left) {
            placeNode(st.region, w);
            update();
        } else if (cancelByRight) {
            finishRegion();
        }
    } else if (isBandInstrument(m_instrument)) {
        if (left) {
            st.band = true;
            st.bandStart = st.bandEnd = w;
            update();
        }
    } else if (m_instrument == iText || m_instrument == iZametka) {
        if (left)
            openInstrumentDialog(*this, w.X, w.Y);
    } else if (isDrawingInstrument(m_instrument)) {
        if (left) {
            placeNode(st.drawing, w);
            update();
        } else if (cancelByRight) {
            finishDrawing();
        }
    }
}

void TKartoid::dragMove(QPoint p)
{
    InputState &st = *m_input;
    // A move that arrives while an earlier one is still being applied is skipped. Nothing is lost
    // for good, since the next move again counts from the press point.
    if (st.dragBusy)
        return;
    st.dragBusy = true;
    // World units per pixel: at a scale of 200, k is 0.5, so 40 pixels to the right move the
    // centre 20 units the other way and the map follows the pointer. Using the whole offset from
    // the press keeps rounding errors from adding up.
    const double k = 100.0 / m_view.scale();
    const float x = float(st.dragCentreX - (p.x() - st.dragStart.x()) * k);
    const float y = float(st.dragCentreY - (p.y() - st.dragStart.y()) * k);
    const TXemMapExtent &e = m_doc->Extent;
    // With the lock on, a centre outside the document's extent is refused as a whole, not moved to
    // the nearest edge.
    if (!m_options.LockScrollOutMap() || (x >= e.MinX && x <= e.MaxX && y >= e.MinY && y <= e.MaxY)) {
        CentreAt(m_view.scale(), y, x);
        update();
    }
    st.dragBusy = false;
}

void TKartoid::moveInstrument(QMouseEvent *event)
{
    InputState &st = *m_input;
    const QPoint p = event->position().toPoint();
    const TXemPoint w{m_mouseMapX, m_mouseMapY};
    // A running handle drag, map drag or rubber band takes the move first, and only then does the
    // instrument decide.
    if (st.handle >= 0) {
        dragHandle(p);
        return;
    }
    if (st.dragging) {
        dragMove(p);
        return;
    }
    if (st.band) {
        st.bandEnd = w;
        update();
        return;
    }
    switch (m_instrument) {
    case iMeasure:
        // placeNode creates two points at once, so two or more means that a line has been started.
        if (st.measure.size() >= 2) {
            st.measure.back() = w;
            measureChanged();
        }
        break;
    case iRegion:
        if (st.region.size() >= 2) {
            st.region.back() = w;
            update();
        }
        break;
    default:
        if (isDrawingInstrument(m_instrument) && st.drawing.size() >= 2) {
            st.drawing.back() = w;
            update();
        }
        break;
    }
}

void TKartoid::releaseInstrument(QMouseEvent *event)
{
    InputState &st = *m_input;
    const TXemPoint w{m_mouseMapX, m_mouseMapY};
    if (st.handle >= 0) {
        // The edited object is posted once, here at the release, and not at every step of the
        // drag.
        st.handle = -1;
        if (m_bufferValid)
            PostObject();
        update();
    }
    if (st.dragging) {
        st.dragging = false;
        return;
    }
    // A band ends only with the left button that began it; releasing another button leaves it
    // open.
    if (!st.band || event->button() != Qt::LeftButton)
        return;
    st.band = false;
    update();
    const TXemPoint a = st.bandStart, b = w;
    const double spanX = std::fabs(double(b.X) - a.X), spanY = std::fabs(double(b.Y) - a.Y);
    switch (m_instrument) {
    case iLinza:
        // Both spans must reach the limit. A band of 10 by 5 units counts as a click and zooms in
        // at the release point.
        if (spanX >= kMinLinzaBand && spanY >= kMinLinzaBand)
            ShowRect(a.X, a.Y, b.X, b.Y);
        else
            linzaZoom(w.X, w.Y, true);
        break;
    case iRegionRect: {
        const float x0 = std::min(a.X, b.X), x1 = std::max(a.X, b.X);
        const float y0 = std::min(a.Y, b.Y), y1 = std::max(a.Y, b.Y);
        if (OnRegion)
            OnRegion(this, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
        std::vector<int> inside;
        for (int i = 0; i < ObjectCount(); ++i) {
            float bx0, by0, bx1, by1;
            xem::cornerBox(*Object(i), bx0, by0, bx1, by1);
            // Touching the edge counts as inside, but a box that only partly overlaps the band is
            // left out.
            if (bx0 >= x0 && bx1 <= x1 && by0 >= y0 && by1 <= y1)
                inside.push_back(i);
        }
        takeRegion(*this, inside);
        break;
    }
    case iRectangle:
    case iEllipse:
        // A click without movement, or a band with no width or height, creates no object.
        if (spanX > 0 && spanY > 0) {
            const float x0 = std::min(a.X, b.X), x1 = std::max(a.X, b.X);
            const float y0 = std::min(a.Y, b.Y), y1 = std::max(a.Y, b.Y);
            NewObject();
            const TXemPoint corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
            for (int i = 0; i < 4; ++i)
                SetPoint(i, corners[i].X, corners[i].Y);
            ArmUndoAppend();
            PostObject();
            RedrawMap();
        }
        break;
    default:
        break;
    }
}

// ---- Qt event handlers ---------------------------------------------------------------------------

void TKartoid::mousePressEvent(QMouseEvent *event)
{
    InputState &st = *m_input;
    const QPoint p = event->position().toPoint();
    const Qt::MouseButton button = event->button();
    // The handler hears of every press that arrives here, including those a hint or the border
    // margin then uses up.
    if (OnMouseDown)
        OnMouseDown(this, button, event->modifiers(), p.x(), p.y());
    event->accept();
    if (button == Qt::LeftButton && st.hint.Click(p)) {
        update();
        return;
    }
    // Returns before `pressed` is set, so a press in the margin can start neither a scroll, a pan
    // nor an instrument.
    if (inBorderMargins(p)) {
        setMapCursor(MapCursors::crDefault);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    st.mousePos = st.pressPos = p;
    st.pressButton = button;
    st.pressModifiers = event->modifiers();
    st.pressed = true;
    float wx = p.x(), wy = p.y();
    ScreenToMap(wx, wy);
    m_mouseMapX = wx;
    m_mouseMapY = wy;

    if (button == Qt::MiddleButton) {
        runPan(p);
        return;
    }
    if (button != Qt::LeftButton && button != Qt::RightButton)
        return;
    QPointer<TKartoid> guard(this);
    if (UpdateScrollZone(p.x(), p.y()) && AutoScroll())
        return;
    // AutoScroll can also return false after the control was destroyed during its wait, so this
    // check must come before anything else is touched.
    if (!guard)
        return;
    pressInstrument(event);
    if (!st.pressed) {
        // The button went up while the edge scroll waited: nothing may stay attached to it.
        st.band = false;
        st.dragging = false;
        st.handle = -1;
    }
}

void TKartoid::mouseMoveEvent(QMouseEvent *event)
{
    InputState &st = *m_input;
    const QPoint p = notePointer(*this, event, st.mousePos, m_mouseMapX, m_mouseMapY);
    event->accept();

    const Qt::MouseButtons buttons = event->buttons();
    // During a pan only the pointer's place is noted; the loop in runPan reads it from mousePos.
    if (!st.panning) {
        if (inBorderMargins(p)) {
            setMapCursor(MapCursors::crDefault);
        } else if (!UpdateScrollZone(p.x(), p.y())) {
            if (st.selected && st.handle < 0)
                UpdateHandleCursor(p.x(), p.y());
            // Moves with only the right or middle button held do not reach the instrument, unless
            // a map drag is running.
            if (buttons == Qt::NoButton || (buttons & Qt::LeftButton) || st.dragging)
                moveInstrument(event);
        }
    }
    if (OnMouseMove)
        OnMouseMove(this, buttons, event->modifiers(), p.x(), p.y());
}

void TKartoid::mouseReleaseEvent(QMouseEvent *event)
{
    InputState &st = *m_input;
    const QPoint p = notePointer(*this, event, st.mousePos, m_mouseMapX, m_mouseMapY);
    event->accept();

    // This often runs inside the wait of AutoScroll or runPan; clearing these two makes their
    // loops stop at the next check.
    st.pressed = false;
    st.scrollDirection = -1;
    if (event->button() == Qt::MiddleButton && st.panning) {
        st.panning = false;
        setMapCursor(m_instrument == iLinza ? MapCursors::Linza : MapCursors::crDefault);
    } else {
        releaseInstrument(event);
    }
    update();
    if (OnMouseUp)
        OnMouseUp(this, event->button(), event->modifiers(), p.x(), p.y());
}

void TKartoid::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (OnDblClick)
        OnDblClick(this);
    // The zoom lens and the pick instrument take the second click as an ordinary press.
    if (m_instrument == iLinza || m_instrument == iPick) {
        mousePressEvent(event);
        return;
    }
    event->accept();
    // Otherwise the second click never acts as a press; with CancelAction = xemDblClick it ends
    // the current action.
    if (IsDrawing())
        return;
    // The first click of the pair has already acted through mousePressEvent, so its node is in the
    // list when the action ends.
    if (m_options.CancelAction() == xemDblClick)
        endAction();
}

void TKartoid::keyPressEvent(QKeyEvent *event)
{
    int key = event->key();
    if (OnKeyDown)
        OnKeyDown(this, key, event->modifiers());
    // A key that is 0 after OnKeyDown counts as dealt with and goes no further.
    if (key == 0) {
        event->accept();
        return;
    }
    InputState &st = *m_input;
    // Points {A, B, C}, with C at the pointer, become {A, B}, and B now follows it. With only two
    // points left the key passes to QWidget.
    if (m_instrument == iMeasure && st.measure.size() > 2) {
        // Any key takes back the last point; the one before it follows the pointer from now on.
        st.measure.pop_back();
        measureChanged();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TKartoid::enterEvent(QEnterEvent *event)
{
    if (OnMouseEnter)
        OnMouseEnter(this);
    QWidget::enterEvent(event);
}

void TKartoid::leaveEvent(QEvent *event)
{
    InputState &st = *m_input;
    // Stops an edge scroll or pan at its next check. A measure line, drawing or region in progress
    // is kept, so it can go on when the pointer returns.
    st.pressed = false;
    st.scrollDirection = -1;
    if (OnMouseLeave)
        OnMouseLeave(this);
    QWidget::leaveEvent(event);
}

void TKartoid::wheelEvent(QWheelEvent *event)
{
    bool handled = false;
    if (OnMouseWheel)
        OnMouseWheel(this, event->modifiers(), event->angleDelta().y(), event->position().toPoint(), handled);
    if (handled) {
        event->accept();
        return;
    }
    // The control does nothing with the wheel itself. QWidget ignores the event, so it can travel
    // on to the parent widget.
    QWidget::wheelEvent(event);
}
