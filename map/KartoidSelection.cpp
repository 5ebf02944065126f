// Selection of the map control: the selected flag and the multiple selection, the selection
// frame and handles drawn onto the control after the buffer, the handle cursors and the object
// menu of a selected object.
//
// The frame and the handles are drawn in XOR mode (the raster operation source XOR destination),
// so drawing them twice removes them; every paint starts from a fresh copy of the buffer, so
// none of them ever leaves a trace.

#include "KartoidInputState.h"
#include "MapHitTest.h"

#include "Geometry.h"
#include "MapCursors.h"
#include "MapObjects.h"
#include "XemIcon.h"

#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Handle numbers: corners 0..3 (as the record numbers them), edge midpoints 4..7 (top, right,
// bottom, left).
constexpr int kMidTop = 4;
constexpr int kMidRight = 5;
constexpr int kMidBottom = 6;
// handleAt forms these numbers as kMidTop + i, so their order must match HandleGeometry::mids.
constexpr int kMidLeft = 7;
// Nodes in node-editing mode: kHandleNode + node number; the local centre in rotation mode.
constexpr int kHandleNode = 100;
// Lies below kHandleNode, so a test for node handles does not catch it. A node's number is the
// handle minus 100: handle 103 is node 3.
constexpr int kHandleCentre = 99;

// Antialiasing is off because partly covered edge pixels would not cancel when drawn twice. The
// mode stays on the painter, so callers enclose this in save and restore.
void setXor(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
}

bool hasNodes(int kind)
{
    return kind == cPolygon || kind == cLine || kind == cPixel || kind == cBezier || kind == cBezierFill;
}

} // namespace

bool TKartoid::SelectedObject() const
{
    return m_input->selected;
}

// Switching the flag off also empties the multiple selection; switching it on leaves the list as
// it is.
void TKartoid::setSelectedObject(bool selected)
{
    InputState &st = *m_input;
    st.selected = selected;
    if (!selected)
        st.selectedList.clear();
    update();
}

const std::vector<int> &TKartoid::SelectedList() const
{
    return m_input->selectedList;
}

// Keeps the given order and drops duplicates and indexes outside the object list: with 5 objects,
// {3, 3, -1, 7} becomes {3}. The selected flag follows from whether anything is left.
void TKartoid::setSelectedList(const std::vector<int> &indexes)
{
    InputState &st = *m_input;
    st.selectedList.clear();
    for (int i : indexes) {
        if (i >= 0 && i < ObjectCount() && std::find(st.selectedList.begin(), st.selectedList.end(), i) == st.selectedList.end())
            st.selectedList.push_back(i);
    }
    st.selected = !st.selectedList.empty();
    update();
}

void TKartoid::ClearSelection()
{
    InputState &st = *m_input;
    st.selected = false;
    st.selectedList.clear();
    update();
}

int TKartoid::TypeOperand() const
{
    return m_input->typeOperand;
}

// 0 resizes, 1 edits nodes and 2 rotates; other values move to the nearest of these, so 7 becomes
// 2. The same handle number can mean different actions in different modes.
void TKartoid::setTypeOperand(int mode)
{
    m_input->typeOperand = std::clamp(mode, 0, 2);
    update();
}

namespace {

// Screen geometry of the selected object's handles.
struct HandleGeometry {
    QPointF corners[4];
    QPointF mids[4]; // top, right, bottom, left
    QPointF centre;
};

} // namespace

// Painting and hit testing both take their positions from here, so a handle is found where it is
// drawn. The conversion works on local copies, because MapToScreen overwrites its arguments.
static HandleGeometry handleGeometry(const TKartoid &map, const TXemMapObjectMem &rec)
{
    HandleGeometry g;
    for (int i = 0; i < 4; ++i) {
        float x = rec.Corners[i].X, y = rec.Corners[i].Y;
        map.MapToScreen(x, y);
        g.corners[i] = QPointF(x, y);
    }
    // Midpoint i lies between corner i and the next one, with the last wrapping round to corner 0.
    // Corners (0,0), (100,0), (100,40), (0,40) give (50,0), (100,20), (50,40), (0,20).
    for (int i = 0; i < 4; ++i)
        g.mids[i] = (g.corners[i] + g.corners[(i + 1) % 4]) / 2;
    float cx = rec.CentreX, cy = rec.CentreY;
    map.MapToScreen(cx, cy);
    g.centre = QPointF(cx, cy);
    return g;
}

// Several selected objects get one common box and no handles. A single one is drawn from the edit
// buffer, not from the object list, so the frame follows a drag in progress. Each early return
// must restore the painter first.
void TKartoid::PaintSelection(QPainter &screen)
{
    InputState &st = *m_input;
    if (!st.selected)
        return;
    screen.save();
    setXor(screen);
    // XOR of a colour with itself gives black, so the frame shows as black dots where the map's
    // bare background lies beneath.
    const QColor frameColour = colorFromTColor(BackgroundColor());
    QPen dotted(frameColour, 1, Qt::DotLine);
    dotted.setCosmetic(true);

    const size_t many = st.selectedList.size();
    if (many > 1) {
        if (m_options.ShowRegion()) {
            float minX = 0, minY = 0, maxX = 0, maxY = 0;
            bool any = false;
            for (int i : st.selectedList) {
                const TXemMapObjectMem *rec = Object(i);
                if (!rec)
                    continue;
                float x0, y0, x1, y1;
                xem::cornerBox(*rec, x0, y0, x1, y1);
                // The first existing object sets the box; starting from the zeros would pull the
                // map origin into it.
                if (!any) {
                    minX = x0, minY = y0, maxX = x1, maxY = y1;
                    any = true;
                } else {
                    minX = std::min(minX, x0), minY = std::min(minY, y0);
                    maxX = std::max(maxX, x1), maxY = std::max(maxY, y1);
                }
            }
            if (any) {
                MapToScreen(minX, minY);
                MapToScreen(maxX, maxY);
                screen.setPen(dotted);
                screen.setBrush(Qt::NoBrush);
                screen.drawRect(QRectF(QPointF(roundEven(minX), roundEven(minY)), QPointF(roundEven(maxX), roundEven(maxY))));
            }
        }
        screen.restore();
        return;
    }
    if (!m_bufferValid) {
        screen.restore();
        return;
    }

    const TXemMapObjectMem &rec = m_buffer;
    const HandleGeometry g = handleGeometry(*this, rec);
    if (m_options.BorderSelectedObject()) {
        QPolygon frame;
        for (const QPointF &c : g.corners)
            frame << QPoint(roundEven(c.x()), roundEven(c.y()));
        screen.setPen(dotted);
        screen.setBrush(Qt::NoBrush);
        screen.drawPolygon(frame);
    }

    // A locked object keeps the frame drawn above but shows no handles, matching handleAt, which
    // returns -1 for it.
    if (!m_options.mpEdit() || refusedByLock(rec)) {
        screen.restore();
        return;
    }
    // The setting is half the side of a handle: size 4 at (50,20) gives a square from (46,16) that
    // is 8 wide. handleAt uses the same value as its reach.
    const int s = std::max(m_options.SizeRect(), 0);
    auto square = [&](const QPointF &c) {
        return QRect(roundEven(c.x()) - s, roundEven(c.y()) - s, 2 * s, 2 * s);
    };
    switch (st.typeOperand) {
    case 0:
        // In XOR mode white inverts the pixels and black leaves them unchanged, so each handle is
        // an inverted outline with the map visible inside.
        screen.setPen(QPen(Qt::white, 1));
        screen.setBrush(Qt::black);
        for (const QPointF &c : g.corners)
            screen.drawRect(square(c));
        for (const QPointF &c : g.mids)
            screen.drawRect(square(c));
        break;
    case 1: {
        if (!hasNodes(rec.Kind))
            break;
        const TXemPoint *pts = xem::points(rec);
        if (!pts)
            break;
        // Bezier points run anchor, control, control, anchor, so each index divisible by 3 is an
        // anchor, drawn as an unfilled square.
        const bool bezier = rec.Kind == cBezier || rec.Kind == cBezierFill;
        auto screenOf = [&](int i) {
            float x = pts[i].X, y = pts[i].Y;
            MapToScreen(x, y);
            return QPointF(x, y);
        };
        for (int i = 0; i < rec.PointCount; ++i) {
            const QPointF p = screenOf(i);
            if (!bezier) {
                screen.setPen(QPen(Qt::white, 1));
                screen.setBrush(Qt::black);
                screen.drawRect(square(p));
            } else if (i % 3 == 0) {
                screen.setPen(QPen(Qt::white, 1));
                screen.setBrush(Qt::NoBrush);
                screen.drawRect(square(p));
            } else {
                // A control point, linked to its anchor (the previous one for the first control
                // point of a segment, the next one for the second).
                const int anchor = i % 3 == 1 ? i - 1 : i + 1;
                // Point 1 links to anchor 0, point 2 to 3, point 4 to 3 and point 5 to 6. With
                // just 6 points there is no point 6, so the last control point is drawn without a
                // link.
                if (anchor < rec.PointCount) {
                    screen.setPen(QPen(Qt::white, 1, Qt::DashLine));
                    screen.drawLine(p, screenOf(anchor));
                }
                screen.setPen(QPen(Qt::blue, 1));
                screen.setBrush(Qt::blue);
                screen.drawRect(square(p));
            }
        }
        break;
    }
    default: {
        const int r = s + 2;
        screen.setBrush(Qt::NoBrush);
        screen.setPen(QPen(Qt::white, 1));
        for (const QPointF &c : g.corners)
            screen.drawEllipse(QPoint(roundEven(c.x()), roundEven(c.y())), r, r);
        // This kind has no centre mark, and handleAt does not offer its centre either.
        if (rec.Kind != cZametka) {
            const QPoint c(roundEven(g.centre.x()), roundEven(g.centre.y()));
            for (const auto &[colour, shift] : {std::pair{QColor(Qt::black), 0}, std::pair{QColor(Qt::white), 1}}) {
                screen.setPen(QPen(colour, 1));
                const QPoint o = c + QPoint(shift, shift);
                screen.drawEllipse(o, r, r);
                screen.drawLine(o.x() - r - 2, o.y(), o.x() + r + 2, o.y());
                screen.drawLine(o.x(), o.y() - r - 2, o.x(), o.y() + r + 2);
            }
        }
        break;
    }
    }
    screen.restore();
}

// Returns the handle under a screen position, or -1. It answers for a single object in a valid
// buffer, with editing on and no lock, which are the conditions under which PaintSelection draws
// handles.
int TKartoid::handleAt(int x, int y)
{
    InputState &st = *m_input;
    if (!st.selected || !m_bufferValid || st.selectedList.size() > 1 || !m_options.mpEdit() || refusedByLock(m_buffer))
        return -1;
    const int s = std::max(m_options.SizeRect(), 0);
    // The reach is a square and includes its border: with size 4 a handle at 50 takes 46 to 54.
    auto near = [&](const QPointF &c) { return std::fabs(c.x() - x) <= s && std::fabs(c.y() - y) <= s; };
    const HandleGeometry g = handleGeometry(*this, m_buffer);
    switch (st.typeOperand) {
    case 2:
        // Tested before the corners, so the centre wins where the marks of a small object overlap.
        if (m_buffer.Kind != cZametka && near(g.centre))
            return kHandleCentre;
        for (int i = 0; i < 4; ++i) {
            if (near(g.corners[i]))
                return i;
        }
        return -1;
    case 1: {
        const TXemPoint *pts = hasNodes(m_buffer.Kind) ? xem::points(m_buffer) : nullptr;
        // A null `pts` ends the loop at once, for kinds without nodes as well as records without
        // points. Where nodes coincide, the one with the lowest number is taken.
        for (int i = 0; pts && i < m_buffer.PointCount; ++i) {
            float nx = pts[i].X, ny = pts[i].Y;
            MapToScreen(nx, ny);
            if (near(QPointF(nx, ny)))
                return kHandleNode + i;
        }
        return -1;
    }
    default:
        // Corners come before the midpoints, so on an object too small to separate them the corner
        // is dragged.
        for (int i = 0; i < 4; ++i) {
            if (near(g.corners[i]))
                return i;
        }
        for (int i = 0; i < 4; ++i) {
            if (near(g.mids[i]))
                return kMidTop + i;
        }
        return -1;
    }
}

bool TKartoid::UpdateHandleCursor(int x, int y)
{
    InputState &st = *m_input;
    const int handle = handleAt(x, y);
    // Away from the handles the instrument's cursor returns just while a selection can be edited;
    // in other states the cursor is left alone. The result tells the caller whether a handle
    // cursor was set.
    if (handle < 0) {
        if (st.selected && m_options.mpEdit())
            setMapCursor(instrumentCursor());
        return false;
    }
    // The order of the tests matters: centre and node numbers are above those of the corners and
    // edges, and rotation mode must be checked before the corners, because it uses the same
    // numbers 0 to 3 for them.
    int cursor;
    if (handle == kHandleCentre)
        cursor = MapCursors::crSizeAll;
    else if (handle >= kHandleNode)
        cursor = MapCursors::MovePixel;
    else if (st.typeOperand == 2)
        cursor = MapCursors::Rotate;
    else if (handle < 4)
        cursor = (handle == 0 || handle == 2) ? MapCursors::crSizeNWSE : MapCursors::crSizeNESW;
    else
        cursor = (handle == kMidTop || handle == kMidBottom) ? MapCursors::crSizeNS : MapCursors::crSizeWE;
    setMapCursor(cursor);
    return true;
}

// The enabled and visible states are computed once, from the selection at this moment, so build a
// new menu each time it is shown. The menu belongs to `parent`; with a null parent the caller must
// delete it.
QMenu *TKartoid::CreateObjectMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    const InputState &st = *m_input;
    // The buffer can be valid while its index points at no object in the list, so both are
    // checked.
    const bool object = m_bufferValid && m_bufferIndex >= 0 && m_bufferIndex < ObjectCount();
    const bool locked = object && refusedByLock(m_buffer);
    const bool graph = m_instrument == iGraphVertex || m_instrument == iGraphEdge || m_instrument == iGraphModify;
    // The object name lets a caller find an action with findChild whatever its caption says.
    auto add = [&](const char *name, const QString &text) {
        QAction *action = menu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    auto separator = [&](const char *name) { menu->addSeparator()->setObjectName(QString::fromLatin1(name)); };

    QAction *lock = add("xemMapMenuLock", QStringLiteral("Запрет редактирования"));
    lock->setCheckable(true);
    lock->setChecked(object && m_buffer.Locked);
    // Stays enabled for a locked object, since this is the entry that unlocks it.
    lock->setEnabled(object);
    // The record is looked up again when the command runs, as the list may have changed since the
    // menu was built. The flag goes into both the record and the edit buffer, so the two copies
    // agree.
    connect(lock, &QAction::triggered, this, [this](bool on) {
        if (TXemMapObjectMem *rec = Object(m_bufferIndex)) {
            rec->Locked = on ? 1 : 0;
            m_buffer.Locked = rec->Locked;
            update();
        }
    });
    separator("xemMapMenuLine1");
    add("Group", QStringLiteral("Группировать"))->setEnabled(st.selectedList.size() > 1);
    add("UnGroup", QStringLiteral("Разгруппировать"))
        ->setEnabled(object && st.selectedList.size() <= 1 && m_buffer.Kind == cGroup && !m_buffer.Locked);
    QAction *clone = add("CloneObject", QStringLiteral("Копировать объект"));
    clone->setEnabled(object);
    connect(clone, &QAction::triggered, this, [this] {
        CloneObject(10, 10);
        update();
    });
    QAction *remove = add("DeleteObject", QStringLiteral("Удалить объект"));
    remove->setEnabled(object && !locked && m_options.mpDelete());
    connect(remove, &QAction::triggered, this, [this] {
        DeleteObject(m_bufferIndex, true);
        ClearSelection();
    });
    QAction *front = add("ToFront", QStringLiteral("На передний план"));
    front->setEnabled(object && !locked);
    // Moving the object changes its index, so editing resumes at its new place, the end of the
    // list. Sending it to the back does the same with index 0.
    connect(front, &QAction::triggered, this, [this] {
        BringToFront(m_bufferIndex);
        if (m_bufferValid)
            EditObject(ObjectCount() - 1);
    });
    QAction *back = add("ToBack", QStringLiteral("На задний план"));
    back->setEnabled(object && !locked);
    connect(back, &QAction::triggered, this, [this] {
        SendToBack(m_bufferIndex);
        if (m_bufferValid)
            EditObject(0);
    });
    separator("xemMapMenuLine2");
    // Puts the local centre in the middle of the corner box: sides at 10 and 50 give 30. The lock
    // is tested again because it can change after the menu is built. The lambda captures just the
    // control and is copied into both connections, so it remains valid after this method returns.
    auto reinit = [this] {
        if (refusedByLock(m_buffer))
            return;
        float x0, y0, x1, y1;
        xem::cornerBox(m_buffer, x0, y0, x1, y1);
        m_buffer.CentreX = x0 + std::fabs(x1 - x0) / 2;
        m_buffer.CentreY = y0 + std::fabs(y1 - y0) / 2;
        PostObject();
        update();
    };
    // The command appears once: as ReinitCentre while resizing or node editing, as
    // ReinitCentre1 in rotation mode, where the centre is visible.
    QAction *centre = add("ReinitCentre", QStringLiteral("Реинициализировать локальный центр объекта"));
    centre->setVisible(st.typeOperand != 2);
    centre->setEnabled(object && !locked);
    connect(centre, &QAction::triggered, this, reinit);
    QAction *centre1 = add("ReinitCentre1", QStringLiteral("Реинициализировать локальный центр объекта"));
    centre1->setVisible(st.typeOperand == 2);
    centre1->setEnabled(object && !locked);
    connect(centre1, &QAction::triggered, this, reinit);
    // The node commands appear just in node mode and for kinds that have nodes; elsewhere they are
    // hidden, not greyed.
    const bool nodes = object && !locked && st.typeOperand == 1 && hasNodes(m_buffer.Kind);
    add("InsertPixel", QStringLiteral("Добавить узловую точку"))->setVisible(nodes);
    add("DeletePixel", QStringLiteral("Удалить узловую точку"))->setVisible(nodes);
    add("AlignPixel", QStringLiteral("Сопоставить узловую точку"))->setVisible(nodes);
    separator("xemMapMenuLine3");
    add("DeleteVertex", QStringLiteral("Удалить узел графа"))->setVisible(graph);
    add("DeleteEdge", QStringLiteral("Удалить ребро графа"))->setVisible(graph);
    add("DeleteEdgePoint", QStringLiteral("Удалить точку ребра графа"))->setVisible(graph);
    return menu;
}

// The last step of paintEvent. The unfinished outlines come first, then the selection, then the
// rubber band, each within its own save and restore, so that pens and the XOR mode do not carry
// over.
void TKartoid::paintControlOverlays(QPainter &screen)
{
    InputState &st = *m_input;
    screen.save();
    setXor(screen);
    // The points are kept in map coordinates and converted at each paint, so the outlines stay in
    // place when the view scrolls or zooms.
    auto toScreen = [this](const TXemPoint &p) {
        float x = p.X, y = p.Y;
        MapToScreen(x, y);
        return QPoint(roundEven(x), roundEven(y));
    };
    QPen dotted(Qt::white, 1, Qt::DotLine);

    // Region outline being drawn (iRegion), closed back to its start.
    if (st.region.size() > 1) {
        QPolygon outline;
        for (const TXemPoint &p : st.region)
            outline << toScreen(p);
        screen.setPen(dotted);
        screen.setBrush(Qt::NoBrush);
        screen.drawPolygon(outline);
    }
    // Nodes of an object being drawn, the last one following the pointer.
    if (st.drawing.size() > 1) {
        // Drawn as an open line, unlike the region above, because the object may still get more
        // nodes.
        QPolygon nodes;
        for (const TXemPoint &p : st.drawing)
            nodes << toScreen(p);
        screen.setPen(QPen(Qt::white, 1));
        screen.drawPolyline(nodes);
    }
    screen.restore();

    PaintSelection(screen);

    if (st.band) {
        screen.save();
        setXor(screen);
        // The magnifier frame has a width of its own, of at least 1; the other instruments use a
        // thin line.
        const int width = m_instrument == iLinza ? std::max(m_options.WidthRectLinza(), 1) : 1;
        QPen band(Qt::white, width, Qt::DotLine);
        screen.setPen(band);
        screen.setBrush(Qt::NoBrush);
        // The band may be dragged up or to the left, which gives a negative width or height until
        // it is normalized.
        screen.drawRect(QRectF(QPointF(toScreen(st.bandStart)), QPointF(toScreen(st.bandEnd))).normalized());
        screen.restore();
    }
}

// Applies one pointer move to the edit buffer according to the grabbed handle and the mode. Each
// call handles the distance since the previous one, so the start point must move along at the end.
void TKartoid::dragHandle(QPoint p)
{
    InputState &st = *m_input;
    if (st.handle < 0 || !m_bufferValid || refusedByLock(m_buffer))
        return;
    // The conversion overwrites its arguments; from here on wx and wy are map coordinates, like
    // handleStart.
    float wx = p.x(), wy = p.y();
    ScreenToMap(wx, wy);
    const float dx = wx - st.handleStart.X, dy = wy - st.handleStart.Y;
    TXemMapObjectMem &rec = m_buffer;
    if (st.handle == kHandleCentre) {
        rec.CentreX = rec.CentreX + dx;
        rec.CentreY = rec.CentreY + dy;
    } else if (st.handle >= kHandleNode) {
        float x = 0, y = 0;
        // The node is left alone when GetPoint cannot supply it.
        if (GetPoint(st.handle - kHandleNode, x, y))
            SetPoint(st.handle - kHandleNode, x + dx, y + dy);
    } else if (st.typeOperand == 2) {
        // Rotation about the local centre by the angle the pointer turned through; a positive
        // angle turns counter-clockwise on the screen.
        const double cx = rec.CentreX, cy = rec.CentreY;
        // With the centre at (0,0), a move from (10,0) to (0,-10), upwards on the screen, changes
        // the angle from 0 to -90 degrees; the negation passes +90. Crossing the jump at 180
        // degrees adds a full turn, which gives the same position.
        const double a0 = std::atan2(double(st.handleStart.Y) - cy, double(st.handleStart.X) - cx);
        const double a1 = std::atan2(double(wy) - cy, double(wx) - cx);
        RotateBufferObject(-(a1 - a0) * 180.0 / 3.14159265358979323846, float(cx), float(cy));
    } else if (isPointKind(rec.Kind) && xem::points(rec)) {
        // Resize: the dragged corner or edge moves, the opposite one stays.
        float x0, y0, x1, y1;
        xem::cornerBox(rec, x0, y0, x1, y1);
        float nx0 = x0, ny0 = y0, nx1 = x1, ny1 = y1;
        const int h = st.handle;
        // Corners run clockwise from the top left, so a corner moves two sides of the box and an
        // edge midpoint moves one.
        if (h == 0 || h == 3 || h == kMidLeft)
            nx0 += dx;
        if (h == 1 || h == 2 || h == kMidRight)
            nx1 += dx;
        if (h == 0 || h == 1 || h == kMidTop)
            ny0 += dy;
        if (h == 2 || h == 3 || h == kMidBottom)
            ny1 += dy;
        // Points are scaled from the old box into the new one. Dragging the right side of a box
        // from 100 to 200 by 50 gives a factor of 1.5, and a point at 140 goes to 160. A box
        // without width or height keeps the factor 1, which avoids a division by zero.
        const double sx = x1 - x0 > 0 ? (double(nx1) - nx0) / (double(x1) - x0) : 1;
        const double sy = y1 - y0 > 0 ? (double(ny1) - ny0) / (double(y1) - y0) : 1;
        TXemPoint *pts = xem::points(rec);
        for (int i = 0; i < rec.PointCount; ++i) {
            pts[i].X = float(nx0 + (double(pts[i].X) - x0) * sx);
            pts[i].Y = float(ny0 + (double(pts[i].Y) - y0) * sy);
        }
    } else {
        // Without points to scale, the whole object follows the pointer.
        MoveObject(rec, dx, dy);
    }
    // The next move is measured from here; keeping the old start would apply this distance again.
    st.handleStart = {wx, wy};
    // The frame and handles are placed by the corners, so the bounds are recalculated before
    // anything is drawn.
    CalcBounds(rec);
    RedrawMap();
    update();
}

// ---- Picking ---------------------------------------------------------------------------------------

int TKartoid::HitTestObject(float x, float y, int index, const TXemMapList &list)
{
    if (index < 0 || size_t(index) >= list.size() || !list[size_t(index)])
        return -1;
    // The list is recognised by its address, not its contents: the document's own object list
    // passes 0, and any other list, even a copy of it, passes 1.
    return hitTest().hitRecord(Viewport(), x, y, *list[size_t(index)], &list == &m_doc->ObjectList ? 0 : 1) ? index : -1;
}

// Replaces FoundList with the objects under the point, so the result of an earlier search is lost.
bool TKartoid::FindObjectsAt(float x, float y)
{
    m_foundList = hitTest().findObjectsAt(*m_doc, Viewport(), x, y);
    return !m_foundList.empty();
}

int TKartoid::PickObjectAt(float x, float y)
{
    FindObjectsAt(x, y);
    // Takes the last of the objects found. A click that hits nothing clears the selection.
    const int result = m_foundList.empty() ? -1 : m_foundList.back();
    if (result >= 0) {
        EditObject(result);
        m_input->selected = true;
    } else {
        ClearSelection();
    }
    // Raised after the selection has changed, for a miss too, so the handler sees the new state.
    if (OnAfterLocate)
        OnAfterLocate(this, result >= 0);
    return result;
}
