// Selection: the XOR frame and handles drawn onto the control, handle cursors, picking with the
// pick instrument (Shift, cycling the editing mode), the object menu, and the least the editing
// instruments do (drawing objects, region selection, dragging handles).

#include "InputFixture.h"
#include "MapCursors.h"

#include <QAction>
#include <QMenu>
#include <QPainter>

#include <ostream>

using namespace inputtest;

namespace {

const QRgb kWhitePx = qRgb(255, 255, 255);
const QRgb kBlackPx = qRgb(0, 0, 0);

class SelectionTest : public InputFixture
{
protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        rect = addRect(20, 20, 60, 60, rendertest::kWhite);
    }
    void select(int index)
    {
        map->EditObject(index);
        map->setSelectedList({index});
    }
    // The control's overlays drawn over a picture of the background colour (white).
    QImage overlays()
    {
        QImage img(100, 100, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        map->paintControlOverlays(p);
        return img;
    }
    static int blackIn(const QImage &img, QRect r)
    {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += img.pixel(x, y) == kBlackPx;
        return n;
    }
    static bool blank(const QImage &img) { return blackIn(img, img.rect()) == 0; }

    int rect = -1;
};

TEST_F(SelectionTest, FrameIsADottedXorLineThatADoubleDrawRemoves)
{
    select(rect);
    QImage img = overlays();
    // Pen colour = BackgroundColor, XOR onto the background: black dots along the box.
    const int top = blackIn(img, QRect(21, 20, 38, 1));
    EXPECT_GT(top, 10);
    EXPECT_LT(top, 38); // dotted, not solid
    EXPECT_GT(blackIn(img, QRect(60, 21, 1, 38)), 10);
    EXPECT_EQ(img.pixel(40, 40), kWhitePx);
    EXPECT_EQ(blackIn(img, QRect(0, 0, 100, 19)), 0);
    {
        QPainter p(&img);
        map->PaintSelection(p); // the same frame again removes it
    }
    EXPECT_TRUE(blank(img));
}

TEST_F(SelectionTest, SelectingAnotherObjectLeavesNoTraceOfTheFirstFrame)
{
    const int other = addRect(70, 70, 90, 90, rendertest::kWhite);
    select(rect);
    overlays();
    select(other);
    select(other); // selecting twice draws nothing twice: every paint starts from the buffer
    const QImage img = overlays();
    EXPECT_EQ(blackIn(img, QRect(0, 0, 65, 65)), 0);
    EXPECT_GT(blackIn(img, QRect(70, 70, 21, 1)), 5);
}

TEST_F(SelectionTest, FrameOptionsAndMultipleSelection)
{
    const int other = addRect(70, 70, 90, 90, rendertest::kWhite);
    select(rect);
    map->Options().setBorderSelectedObject(false);
    EXPECT_TRUE(blank(overlays()));
    map->Options().setBorderSelectedObject(true);

    // More than one object: the union of their boxes, with ShowRegion.
    map->setSelectedList({rect, other});
    QImage img = overlays();
    EXPECT_GT(blackIn(img, QRect(21, 20, 68, 1)), 20); // top edge of (20, 20)-(90, 90)
    EXPECT_GT(blackIn(img, QRect(90, 21, 1, 68)), 20);
    EXPECT_EQ(blackIn(img, QRect(21, 60, 38, 1)), 0); // the single frame's bottom edge is not drawn
    map->Options().setShowRegion(false);
    EXPECT_TRUE(blank(overlays()));

    map->setSelectedObject(false);
    EXPECT_TRUE(map->SelectedList().empty());
    map->Options().setShowRegion(true);
    EXPECT_TRUE(blank(overlays()));
}

TEST_F(SelectionTest, HandlesOnlyWithEditingAndNotOnLockedObjects)
{
    select(rect);
    // Resize handles: squares of half-size SizeRect (4) in XOR: white border, black fill.
    // (24, 17) lies on the right border of the corner-0 handle only.
    EXPECT_EQ(overlays().pixel(24, 17), kWhitePx);
    map->Options().setmpEdit(true);
    QImage img = overlays();
    EXPECT_EQ(img.pixel(24, 17), kBlackPx);
    EXPECT_EQ(img.pixel(44, 17), kBlackPx); // top midpoint
    EXPECT_EQ(img.pixel(64, 43), kBlackPx); // right midpoint
    EXPECT_EQ(img.pixel(22, 18), kWhitePx); // inside: black fill XOR white keeps... white
    object(rect).Locked = 1;
    select(rect);
    map->Options().setmpLocked(true);
    img = overlays();
    EXPECT_EQ(img.pixel(24, 17), kWhitePx);
    EXPECT_GT(blackIn(img, QRect(21, 20, 38, 1)), 10); // the frame stays
    map->Options().setmpLocked(false);
    EXPECT_EQ(overlays().pixel(24, 17), kBlackPx);
}

TEST_F(SelectionTest, NodeHandlesAndRotationHandles)
{
    map->Options().setmpEdit(true);
    map->Options().setBorderSelectedObject(false);
    const int tri = add(iPolygon, {{20, 20}, {60, 20}, {30, 60}});
    select(tri);
    map->setTypeOperand(1);
    EXPECT_EQ(overlays().pixel(34, 58), kBlackPx); // square on node (30, 60)
    map->setTypeOperand(0);
    EXPECT_EQ(overlays().pixel(34, 58), kWhitePx);

    // No node squares for ellipses.
    const int ell = add(iEllipse, {{20, 20}, {60, 20}, {60, 60}, {20, 60}});
    select(ell);
    map->setTypeOperand(1);
    EXPECT_TRUE(blank(overlays()));

    // Beziers: anchors hollow, control points blue (XOR on white: yellow), dashed links.
    const int bez = add(iBezier, {{20, 80}, {20, 30}, {80, 30}, {80, 80}});
    select(bez);
    QImage img = overlays();
    EXPECT_EQ(img.pixel(22, 29), qRgb(255, 255, 0)); // control point's filled square
    EXPECT_EQ(img.pixel(24, 78), kBlackPx);           // anchor's border
    EXPECT_EQ(img.pixel(22, 82), kWhitePx);           // anchor hollow
    EXPECT_GT(blackIn(img, QRect(20, 36, 1, 40)), 5); // dashed link from the control point down

    // Rotation: circles of radius SizeRect + 2 on the corners and a cross-hair on the centre.
    select(rect);
    map->setTypeOperand(2);
    img = overlays();
    EXPECT_GT(blackIn(img, QRect(13, 13, 15, 15)), 10);
    EXPECT_GT(blackIn(img, QRect(33, 33, 15, 15)), 10); // centre (40, 40)
    EXPECT_EQ(img.pixel(20, 20), kWhitePx);              // a circle, not a square
}

struct CursorCase {
    int mode;
    QPoint p;
    int cursor; // 0: none (UpdateHandleCursor false)
};

void PrintTo(const CursorCase &c, std::ostream *os)
{
    *os << "mode " << c.mode << " at (" << c.p.x() << ", " << c.p.y() << ") -> cursor " << c.cursor;
}

class SelectionCursor : public SelectionTest, public ::testing::WithParamInterface<CursorCase>
{
};

TEST_P(SelectionCursor, HandleCursors)
{
    const CursorCase c = GetParam();
    map->Options().setmpEdit(true);
    const int tri = add(iPolygon, {{20, 20}, {60, 20}, {30, 60}}); // nodes for mode 1
    select(c.mode == 1 ? tri : rect);
    map->setTypeOperand(c.mode);
    EXPECT_EQ(map->UpdateHandleCursor(c.p.x(), c.p.y()), c.cursor != 0);
    if (c.cursor != 0) {
        EXPECT_EQ(map->CurrentCursor(), c.cursor);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SelectionCursor,
    ::testing::Values(CursorCase{0, {20, 20}, MapCursors::crSizeNWSE}, CursorCase{0, {63, 17}, MapCursors::crSizeNESW},
                      CursorCase{0, {60, 60}, MapCursors::crSizeNWSE}, CursorCase{0, {20, 60}, MapCursors::crSizeNESW},
                      CursorCase{0, {40, 20}, MapCursors::crSizeNS}, CursorCase{0, {40, 60}, MapCursors::crSizeNS},
                      CursorCase{0, {20, 40}, MapCursors::crSizeWE}, CursorCase{0, {60, 40}, MapCursors::crSizeWE},
                      CursorCase{0, {40, 40}, 0}, CursorCase{0, {65, 20}, 0}, CursorCase{1, {30, 60}, MapCursors::MovePixel},
                      CursorCase{1, {40, 40}, 0}, CursorCase{2, {60, 20}, MapCursors::Rotate},
                      CursorCase{2, {40, 40}, MapCursors::crSizeAll}, CursorCase{2, {40, 20}, 0}));

TEST_F(SelectionTest, NoHandleCursorWithoutEditing)
{
    select(rect);
    EXPECT_FALSE(map->UpdateHandleCursor(20, 20));
}

// ---- Pick instrument ----------------------------------------------------------------------------------

TEST_F(SelectionTest, ClicksSelectShiftTogglesAndEmptyClicksClear)
{
    const int other = addRect(70, 70, 90, 90, rendertest::kWhite);
    map->changeInstrument(iPick);
    click({40, 40});
    EXPECT_TRUE(map->SelectedObject());
    EXPECT_EQ(map->SelectedList(), std::vector<int>{rect});
    EXPECT_EQ(map->BufferIndex(), rect);
    click({80, 80}, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(map->SelectedList(), (std::vector<int>{rect, other}));
    click({40, 40}, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(map->SelectedList(), std::vector<int>{other});
    click({80, 80});
    EXPECT_EQ(map->SelectedList(), std::vector<int>{other});
    click({5, 95});
    EXPECT_FALSE(map->SelectedObject());
    EXPECT_TRUE(map->SelectedList().empty());
    // A right click picks as well.
    click({40, 40}, Qt::RightButton);
    EXPECT_EQ(map->SelectedList(), std::vector<int>{rect});
}

TEST_F(SelectionTest, ClickingTheSelectedObjectAgainCyclesTheEditingMode)
{
    const int ell = add(iEllipse, {{70, 70}, {90, 70}, {90, 90}, {70, 90}});
    map->changeInstrument(iPick);
    click({40, 40});
    click({40, 40}); // without editing: nothing to cycle
    EXPECT_EQ(map->TypeOperand(), 0);
    map->Options().setmpEdit(true);
    std::vector<int> modes;
    for (int i = 0; i < 3; ++i) {
        click({30, 50}); // away from the handles (the centre is one in rotation mode)
        modes.push_back(map->TypeOperand());
    }
    EXPECT_EQ(modes, (std::vector<int>{1, 2, 0}));
    // An ellipse has no nodes: node editing is skipped.
    click({75, 85});
    ASSERT_EQ(map->BufferIndex(), ell);
    modes.clear();
    for (int i = 0; i < 2; ++i) {
        click({75, 85});
        modes.push_back(map->TypeOperand());
    }
    EXPECT_EQ(modes, (std::vector<int>{2, 0}));
}

TEST_F(SelectionTest, ObjectMenuItems)
{
    const int other = addRect(70, 70, 90, 90, rendertest::kWhite);
    select(rect);
    std::unique_ptr<QMenu> menu(map->CreateObjectMenu(nullptr));
    auto item = [&](const char *name) { return menu->findChild<QAction *>(QString::fromLatin1(name)); };
    const struct {
        const char *name;
        const char *text;
    } items[] = {{"xemMapMenuLock", "Запрет редактирования"},
                 {"Group", "Группировать"},
                 {"UnGroup", "Разгруппировать"},
                 {"CloneObject", "Копировать объект"},
                 {"DeleteObject", "Удалить объект"},
                 {"ToFront", "На передний план"},
                 {"ToBack", "На задний план"},
                 {"ReinitCentre", "Реинициализировать локальный центр объекта"},
                 {"ReinitCentre1", "Реинициализировать локальный центр объекта"},
                 {"InsertPixel", "Добавить узловую точку"},
                 {"DeletePixel", "Удалить узловую точку"},
                 {"AlignPixel", "Сопоставить узловую точку"},
                 {"DeleteVertex", "Удалить узел графа"},
                 {"DeleteEdge", "Удалить ребро графа"},
                 {"DeleteEdgePoint", "Удалить точку ребра графа"}};
    for (const auto &i : items) {
        QAction *a = item(i.name);
        ASSERT_NE(a, nullptr) << i.name;
        EXPECT_EQ(a->text(), QString::fromUtf8(i.text)) << i.name;
    }
    for (const char *sep : {"xemMapMenuLine1", "xemMapMenuLine2", "xemMapMenuLine3"})
        EXPECT_TRUE(item(sep) && item(sep)->isSeparator()) << sep;
    EXPECT_FALSE(item("xemMapMenuLock")->isChecked());
    EXPECT_FALSE(item("Group")->isEnabled());
    EXPECT_FALSE(item("DeleteObject")->isEnabled()); // mpDelete off

    object(rect).Locked = 1;
    map->setSelectedList({rect, other});
    map->EditObject(rect);
    map->Options().setmpDelete(true);
    menu.reset(map->CreateObjectMenu(nullptr));
    EXPECT_TRUE(item("xemMapMenuLock")->isChecked());
    EXPECT_TRUE(item("Group")->isEnabled());
    EXPECT_TRUE(item("DeleteObject")->isEnabled()); // locked, but mpLocked is off
    // The lock item unlocks the stored object.
    item("xemMapMenuLock")->trigger();
    EXPECT_EQ(object(rect).Locked, 0);
}

// ---- Editing instruments (never enabled by the guide) ------------------------------------------------------

TEST_F(SelectionTest, DrawingInstrumentsActOnlyWithEditing)
{
    map->Options().setCancelAction(xemDblClick);
    map->changeInstrument(iPolygon);
    click({10, 10});
    doubleClick({30, 10});
    EXPECT_EQ(map->ObjectCount(), 1);

    map->Options().setmpEdit(true);
    click({10, 70});
    click({40, 70});
    click({40, 95});
    doubleClick({10, 95});
    ASSERT_EQ(map->ObjectCount(), 2);
    const TXemMapObjectMem &poly = object(1);
    EXPECT_EQ(poly.Kind, cPolygon);
    ASSERT_EQ(poly.PointCount, 4);
    EXPECT_FLOAT_EQ(xem::points(poly)[3].X, 10);
    EXPECT_FLOAT_EQ(xem::points(poly)[3].Y, 95);

    // A polygon of two points becomes a line.
    click({70, 70});
    doubleClick({90, 90});
    ASSERT_EQ(map->ObjectCount(), 3);
    EXPECT_EQ(object(2).Kind, cLine);
    EXPECT_EQ(object(2).PointCount, 2);

    // Rectangle: press, drag, release.
    map->changeInstrument(iRectangle);
    press({5, 5});
    move({15, 12}, Qt::LeftButton);
    release({15, 12});
    ASSERT_EQ(map->ObjectCount(), 4);
    EXPECT_EQ(object(3).PointCount, 4);
    EXPECT_FLOAT_EQ(object(3).Corners[2].X, 15);
}

TEST_F(SelectionTest, RegionRectangleSelectsTheObjectsInside)
{
    const int inside = addRect(70, 70, 80, 80, rendertest::kWhite);
    addRect(85, 60, 99, 99, rendertest::kWhite); // crosses the band's edge
    map->Options().setmpEdit(true);
    map->changeInstrument(iRegionRect);
    std::vector<TXemPoint> outline;
    int after = 0;
    map->OnRegion = [&](TKartoid *, const std::vector<TXemPoint> &o) { outline = o; };
    map->OnAfterRegion = [&](TKartoid *k) {
        ++after;
        EXPECT_EQ(k->SelectedList().size(), 2u);
    };
    press({10, 10});
    move({90, 90}, Qt::LeftButton);
    release({90, 90});
    EXPECT_EQ(map->SelectedList(), (std::vector<int>{rect, inside}));
    ASSERT_EQ(outline.size(), 4u);
    EXPECT_FLOAT_EQ(outline[2].X, 90);
    EXPECT_EQ(after, 1);
}

TEST_F(SelectionTest, DraggingANodeHandleMovesTheNode)
{
    map->Options().setmpEdit(true);
    const int tri = add(iPolygon, {{20, 20}, {60, 20}, {30, 60}});
    map->changeInstrument(iPick);
    click({35, 30}); // select
    click({35, 30}); // node editing
    ASSERT_EQ(map->TypeOperand(), 1);
    press({30, 60});
    move({35, 70}, Qt::LeftButton);
    release({35, 70});
    const TXemPoint node = xem::points(object(tri))[2];
    EXPECT_FLOAT_EQ(node.X, 35);
    EXPECT_FLOAT_EQ(node.Y, 70);
    EXPECT_FLOAT_EQ(object(tri).Corners[2].Y, 70); // bounds follow
    EXPECT_EQ(map->SelectedList(), std::vector<int>{tri}); // the press on a handle is not a pick
}

} // namespace
