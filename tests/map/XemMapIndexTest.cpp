// The grid index: cell arithmetic (rounding ties to even, offsets, clamping), filing objects,
// one-cell widening of queries, result order, renumbering after list changes, and the rebuild.
#include "MapObjects.h"
#include "XemMapIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

// Also carries query bounds, and those are passed on as they stand, so min may be greater than max
// there. A point is a box whose two corners coincide.
struct Box {
    float minX, minY, maxX, maxY;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it must stay in the namespace of the
// type it prints. Without it a failed case would show up as raw bytes.
void PrintTo(const Box &b, std::ostream *os)
{
    *os << "(" << b.minX << ", " << b.minY << ")-(" << b.maxX << ", " << b.maxY << ")";
}

// Walks round the box from the minimum corner, so corners 0 and 2 are the extremes. Tests that
// need another corner order fill Corners themselves.
void setBox(TXemMapObjectMem &rec, const Box &b)
{
    rec.Corners[0] = {b.minX, b.minY};
    rec.Corners[1] = {b.maxX, b.minY};
    rec.Corners[2] = {b.maxX, b.maxY};
    rec.Corners[3] = {b.minX, b.maxY};
}

// A hand-made object list with an index over it.
class XemMapIndexGrid : public ::testing::Test
{
protected:
    ~XemMapIndexGrid() override
    {
        // The list holds bare pointers, so the records are released here. A test that frees a
        // record itself must also erase it from the list, or it would be freed twice.
        for (TXemMapObjectMem *rec : list)
            xem::freeObject(rec);
    }

    // Appends to the list without telling the index. The object gets into cells through
    // IndexObject, or through the rebuild that setEnabled(true) performs. The returned position is
    // the number the index files it under.
    int add(const Box &b)
    {
        TXemMapObjectMem *rec = xem::allocRecord();
        setBox(*rec, b);
        list.push_back(rec);
        return int(list.size()) - 1;
    }
    int addPoint(float x, float y) { return add({x, y, x, y}); }

    // Cells (column, row) that hold `index`.
    std::set<std::pair<int, int>> cellsOf(int index) const
    {
        // A set shows where an object is filed but hides a second entry in the same cell. Tests
        // about duplicates look at the cell's size or contents instead.
        std::set<std::pair<int, int>> out;
        for (int c = 0; c < index_.Columns(); ++c)
            for (int r = 0; r < index_.Rows(); ++r) {
                const auto &cell = index_.cell(c, r);
                if (std::find(cell.begin(), cell.end(), index) != cell.end())
                    out.insert({c, r});
            }
        return out;
    }

    // Every cell's entries, sorted, for comparing two ways of reaching the same state.
    std::vector<std::vector<int>> snapshot() const
    {
        // Sorting removes the order within a cell, which renumbering and late filing may leave
        // different from a fresh build. Duplicates stay, so an object filed twice still makes two
        // snapshots differ.
        std::vector<std::vector<int>> out;
        for (int c = 0; c < index_.Columns(); ++c)
            for (int r = 0; r < index_.Rows(); ++r) {
                std::vector<int> cell = index_.cell(c, r);
                std::sort(cell.begin(), cell.end());
                out.push_back(std::move(cell));
            }
        return out;
    }

    std::vector<int> query(float minX, float minY, float maxX, float maxY)
    {
        // The hits are kept inside the index until they are read through Result(). Returning them
        // by value lets a test compare them after the index has moved on.
        index_.QueryRect(minX, minY, maxX, maxY);
        return index_.Result();
    }

    // Must be declared before index_, which is built with its address. The index reads the list
    // through that pointer, so records appended later are seen by the next rebuild.
    TXemMapList list;
    TXemMapIndex index_{&list};
};

// ---- Cell arithmetic ---------------------------------------------------------------------------

struct CellCase {
    double x;
    int column; // default grid: 128 columns of 1000 units, column 64 holds x = 0
};

void PrintTo(const CellCase &c, std::ostream *os)
{
    *os << "x " << c.x;
}

class CellOfCoordinate : public ::testing::TestWithParam<CellCase>
{
};

TEST_P(CellOfCoordinate, RoundsToNearestTiesToEvenAndClamps)
{
    // No list is attached, since cell arithmetic needs just the grid. One expected number serves
    // both axes because the default grid has as many rows as columns and the same offset for both.
    const TXemMapIndex index;
    EXPECT_EQ(index.columnOf(GetParam().x), GetParam().column) << "x = " << GetParam().x;
    EXPECT_EQ(index.rowOf(GetParam().x), GetParam().column) << "y = " << GetParam().x;
}

constexpr double kInf = std::numeric_limits<double>::infinity();

// The cell is x / 1000 rounded, plus 64, held within 0..127. So 1500 and 2500 share column 66, and
// -1500 and -2500 share column 62. The huge, infinite and NaN inputs matter because casting a
// double outside the int range to int is undefined in C++; they must be dealt with before the
// cast.
INSTANTIATE_TEST_SUITE_P(
    XemMapIndex, CellOfCoordinate,
    ::testing::Values(CellCase{0, 64}, CellCase{499.9, 64}, CellCase{500, 64} /* 0.5 -> 0 */,
                      CellCase{500.1, 65}, CellCase{1500, 66} /* 1.5 -> 2 */, CellCase{2500, 66} /* 2.5 -> 2 */,
                      CellCase{-500, 64}, CellCase{-1500, 62}, CellCase{-2500, 62}, CellCase{63499, 127},
                      CellCase{63500, 128 - 1} /* 63.5 -> 64, clamped */, CellCase{-64000, 0},
                      CellCase{-63500, 0} /* -63.5 -> -64 */, CellCase{-62500, 2} /* -62.5 -> -62 */,
                      CellCase{-70000, 0}, CellCase{1e30, 127}, CellCase{-1e30, 0}, CellCase{kInf, 127},
                      CellCase{-kInf, 0}, CellCase{std::numeric_limits<double>::quiet_NaN(), 64}));

// The size is cut down to a multiple of 100 and is at least 100; the cell count is 128000 / size,
// cut to a whole number and at least 1. So 1550 gives 1500 and 85 cells, 99 gives 100 and 1280
// cells, and 200000 would give 0 cells and is raised to 1.
struct SizeCase {
    int requested;
    int size;
    int cells;
};

void PrintTo(const SizeCase &c, std::ostream *os)
{
    *os << "size " << c.requested;
}

class IndexSizeRounding : public ::testing::TestWithParam<SizeCase>
{
};

TEST_P(IndexSizeRounding, RoundsDownToHundredsAndResizesTheGrid)
{
    TXemMapIndex index;
    index.setIndexSize(GetParam().requested);
    EXPECT_EQ(index.IndexSize(), GetParam().size);
    EXPECT_EQ(index.Columns(), GetParam().cells);
    EXPECT_EQ(index.Rows(), GetParam().cells);
    // The offset is an integer half: 85 cells give 42, and a single cell gives 0.
    EXPECT_EQ(index.ColumnOffset(), GetParam().cells / 2);
    EXPECT_EQ(index.RowOffset(), GetParam().cells / 2);

    // Any grid files and finds objects, also beyond the covered square.
    TXemMapList list{xem::allocRecord(), xem::allocRecord()};
    setBox(*list[1], {-70000, 70000, -70000, 70000});
    index.setObjects(&list);
    index.setEnabled(true);
    // The bounds lie far beyond every tested grid, so after clamping they take in all cells
    // whatever the size. The hits arrive in cell order, which changes with the grid, hence the
    // sort before comparing.
    index.QueryRect(-1e6f, -1e6f, 1e6f, 1e6f);
    std::vector<int> found = index.Result();
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<int>{0, 1}));
    for (TXemMapObjectMem *rec : list)
        xem::freeObject(rec);
}

INSTANTIATE_TEST_SUITE_P(XemMapIndex, IndexSizeRounding,
                         ::testing::Values(SizeCase{1550, 1500, 85}, SizeCase{1000, 1000, 128},
                                           SizeCase{199, 100, 1280}, SizeCase{99, 100, 1280},
                                           SizeCase{-300, 100, 1280}, SizeCase{64000, 64000, 2},
                                           SizeCase{200000, 200000, 1}));

TEST(XemMapIndex, DefaultGridIs128By128CellsOf1000)
{
    const TXemMapIndex index;
    EXPECT_EQ(index.IndexSize(), 1000);
    EXPECT_EQ(index.Columns(), 128);
    EXPECT_EQ(index.Rows(), 128);
    EXPECT_EQ(index.ColumnOffset(), 64);
    // An index starts switched off, so attaching a list files nothing until setEnabled(true).
    EXPECT_FALSE(index.Enabled());
}

// ---- Filing objects ----------------------------------------------------------------------------

TEST_F(XemMapIndexGrid, ObjectFarOutsideTheSquareIsFiledInTheCornerCell)
{
    // -70000 / 1000 + 64 is -6 on both axes, which is clamped to 0. Such objects stay findable
    // through the border cells.
    const int i = addPoint(-70000, -70000);
    index_.setEnabled(true);
    EXPECT_EQ(cellsOf(i), (std::set<std::pair<int, int>>{{0, 0}}));
}

// All four bounds are inclusive cell numbers, and top is the row of the smallest y.
struct SpanCase {
    Box box;
    int left, top, right, bottom;
};

void PrintTo(const SpanCase &c, std::ostream *os)
{
    PrintTo(c.box, os);
}

class ObjectCellSpan : public XemMapIndexGrid, public ::testing::WithParamInterface<SpanCase>
{
};

TEST_P(ObjectCellSpan, FilesTheObjectInEveryCellOfItsBoxOnce)
{
    const SpanCase &c = GetParam();
    const int i = add(c.box);
    index_.setEnabled(true);
    const TXemMapIndex::CellRect r = index_.ObjectCells(i);
    EXPECT_EQ(r.left, c.left);
    EXPECT_EQ(r.top, c.top);
    EXPECT_EQ(r.right, c.right);
    EXPECT_EQ(r.bottom, c.bottom);

    // Both loops include their upper bound. For the box larger than the grid this expects all 128
    // x 128 = 16384 cells.
    std::set<std::pair<int, int>> expected;
    for (int col = c.left; col <= c.right; ++col)
        for (int row = c.top; row <= c.bottom; ++row)
            expected.insert({col, row});
    EXPECT_EQ(cellsOf(i), expected);

    // Filing it again adds nothing.
    index_.IndexObject(i);
    // The list holds a single object, so a size above 1 could come only from a duplicate entry.
    // The set from cellsOf would not reveal that.
    for (const auto &[col, row] : expected)
        EXPECT_EQ(index_.cell(col, row).size(), 1u);
}

// In the fourth case 0.5005 and 1.4995 both round to 1, so a box almost 1000 wide fits in column
// 65 alone. The edge case runs from 124 to a clamped 127 across and from a clamped 0 to 2 down.
INSTANTIATE_TEST_SUITE_P(
    XemMapIndex, ObjectCellSpan,
    ::testing::Values(
        // Boundaries at half cells: 500 -> column 64, 1500 -> 66, 2500 -> 66, -1500 -> 62.
        SpanCase{{500, 0, 1500, 0}, 64, 64, 66, 64}, SpanCase{{1500, 1500, 2500, 2500}, 66, 66, 66, 66},
        SpanCase{{-1500, -500, -500, 500}, 62, 64, 64, 64}, SpanCase{{500.5f, 0, 1499.5f, 0}, 65, 64, 65, 64},
        // Straddling the grid's edge: clamped to the border.
        SpanCase{{60000, -70000, 90000, -62000}, 124, 0, 127, 2},
        // Larger than the whole grid: every cell.
        SpanCase{{-1e9f, -1e9f, 1e9f, 1e9f}, 0, 0, 127, 127}));

TEST_F(XemMapIndexGrid, CornersAreTakenAsMinimumAndMaximumWhateverTheirOrder)
{
    // A rotated text box: corner 0 is not the minimum.
    TXemMapObjectMem *rec = xem::allocRecord();
    rec->Corners[0] = {0, 0};
    rec->Corners[1] = {2000, -3000};
    rec->Corners[2] = {5000, 0};
    rec->Corners[3] = {3000, 3000};
    list.push_back(rec);
    // The y extremes sit in corners 1 and 3, so using corners 0 and 2 alone would give row 64
    // instead of 61..67. The index is still switched off here: ObjectCells works from the record,
    // not from the filed entries.
    const TXemMapIndex::CellRect r = index_.ObjectCells(0);
    EXPECT_EQ(r.left, 64);
    EXPECT_EQ(r.right, 69);
    EXPECT_EQ(r.top, 61);
    EXPECT_EQ(r.bottom, 67);
}

TEST_F(XemMapIndexGrid, DisabledIndexFilesAndAnswersNothing)
{
    addPoint(0, 0);
    // Filing while the index is off does nothing. Enabling it then rebuilds from the list, which
    // is how the object added meanwhile gets in; disabling drops the entries again.
    index_.IndexObject(0);
    EXPECT_TRUE(index_.cell(64, 64).empty());
    EXPECT_TRUE(query(-5000, -5000, 5000, 5000).empty());

    index_.setEnabled(true);
    EXPECT_EQ(index_.cell(64, 64), std::vector<int>{0});
    EXPECT_EQ(query(-5000, -5000, 5000, 5000), std::vector<int>{0});

    index_.setEnabled(false);
    EXPECT_TRUE(index_.cell(64, 64).empty());
    EXPECT_TRUE(query(-5000, -5000, 5000, 5000).empty());
}

TEST_F(XemMapIndexGrid, CellsGrowInStepsOfATenthOfTheCellSize)
{
    index_.setEnabled(true);
    // The grid itself takes memory before anything is filed, so growth is measured against this
    // baseline.
    const size_t before = index_.memoryBytes();
    for (int k = 0; k < 101; ++k) {
        addPoint(0, 0);
        index_.IndexObject(k);
        // A step is 1000 / 10 = 100 entries, so the first object reserves 100 places and the 101st
        // brings the cell to 200.
        const size_t expected = k < 100 ? 100 : 200;
        ASSERT_EQ(index_.cell(64, 64).capacity(), expected) << "after " << k + 1 << " objects";
    }
    EXPECT_EQ(index_.memoryBytes() - before, 200 * sizeof(int));

    // A rebuild sizes each cell to its entries; a later insertion into a full cell adds a step.
    index_.setIndexSize(2000); // 200 entries per step
    // Cells of 2000 give a 64 x 64 grid with offset 32, so the origin moves to cell (32, 32). The
    // rebuild leaves capacity 101, and one insertion adds a full step: 101 + 200 = 301.
    EXPECT_EQ(index_.cell(32, 32).size(), 101u);
    addPoint(0, 0);
    index_.IndexObject(101);
    EXPECT_EQ(index_.cell(32, 32).size(), 102u);
    EXPECT_EQ(index_.cell(32, 32).capacity(), 301u);
    index_.ClearIndex();
    // Clearing gives the memory back and does not merely set the size to 0.
    EXPECT_EQ(index_.cell(32, 32).capacity(), 0u);
}

TEST_F(XemMapIndexGrid, ChangedIndexSizeRebuildsAtTheNewCells)
{
    const int i = addPoint(2000, -2000);
    index_.setEnabled(true);
    EXPECT_EQ(cellsOf(i), (std::set<std::pair<int, int>>{{66, 62}}));
    index_.setIndexSize(1550); // 1500: 2000 / 1500 = 1.33 -> 1, offset 42
    EXPECT_EQ(cellsOf(i), (std::set<std::pair<int, int>>{{43, 41}}));

    TXemMapIndex off(&list);
    off.setIndexSize(1500);
    // Changing the size of an index that is off must not fill it. The point in the list would land
    // in exactly this cell if it did.
    EXPECT_TRUE(off.cell(43, 41).empty());
}

// ---- Queries -----------------------------------------------------------------------------------

struct QueryCase {
    Box rect;
    std::vector<int> expected; // objects 0..4 sit at columns 62, 64, 65, 66, 67 of row 64
};

void PrintTo(const QueryCase &c, std::ostream *os)
{
    PrintTo(c.rect, os);
}

class QueryWidening : public XemMapIndexGrid, public ::testing::WithParamInterface<QueryCase>
{
};

TEST_P(QueryWidening, ReachesOneCellBeyondTheRectangle)
{
    // The points land in columns 62, 64, 65, 66 and 67. Column 63 is left empty, so a query that
    // reaches it adds nothing, while one that reaches 62 by mistake shows object 0.
    for (float x : {-2000.f, 0.f, 1000.f, 2000.f, 3000.f})
        addPoint(x, 0);
    index_.setEnabled(true);
    const Box &r = GetParam().rect;
    EXPECT_EQ(query(r.minX, r.minY, r.maxX, r.maxY), GetParam().expected);
}

// In the reversed case 2000 gives 66 - 1 = 65 and -1000 gives 63 + 1 = 64, swapped to 64..65.
// Swapping before widening would give 62..67 and return all five objects.
INSTANTIATE_TEST_SUITE_P(
    XemMapIndex, QueryWidening,
    ::testing::Values(QueryCase{{2000, 0, 2000, 0}, {2, 3, 4}},   // cells 65..67
                      QueryCase{{1499, 0, 1501, 0}, {1, 2, 3, 4}}, // 1499 -> 65, 1501 -> 66: 64..67
                      QueryCase{{500, 0, 500, 0}, {1, 2}},        // 500 -> 64 (tie to even): 63..65
                      QueryCase{{-500, 0, -500, 0}, {1, 2}},      // -0.5 -> 0: 63..65
                      QueryCase{{0, 1500, 0, 1500}, {}},          // rows 65..67 miss row 64
                      QueryCase{{0, 1499, 0, 1499}, {1, 2}},      // columns 63..65, rows 64..66
                      // Reversed bounds are widened first and swapped after: columns 64..65.
                      QueryCase{{2000, 0, -1000, 0}, {1, 2}}));

TEST_F(XemMapIndexGrid, QueryClampsAtTheGridEdge)
{
    const int west = addPoint(-63000, 0);   // column 1
    const int border = addPoint(-90000, 0); // clamped into column 0
    const int east = addPoint(63000, 0);    // column 127
    index_.setEnabled(true);

    // Cell of -64400 is -64 + 64 = 0, widened to -1 and clamped to 0: columns 0..1.
    EXPECT_EQ(query(-64400, 0, -64400, 0), (std::vector<int>{border, west}));
    // Entirely outside the grid: only the border cells answer.
    EXPECT_EQ(query(-1e7f, -1e7f, -1e7f + 1, 1e7f), std::vector<int>{border});
    // 70000 is cell 134, and even widened down to 133 it clamps to 127. A query wholly outside
    // therefore still reads the border column.
    EXPECT_EQ(query(70000, 0, 80000, 0), std::vector<int>{east});
    EXPECT_EQ(query(62000, 0, 62000, 0), std::vector<int>{east}); // 61..63 + 64 = 125..127
}

TEST_F(XemMapIndexGrid, QueryCopiesColumnByColumnTopToBottomWithDuplicates)
{
    const int a = addPoint(-1000, 1000);              // (63, 65)
    const int b = addPoint(0, -1000);                 // (64, 63)
    const int c = addPoint(0, 0);                     // (64, 64)
    const int d = addPoint(-1000, -1000);             // (63, 63)
    const int wide = add({-1000, 0, 0, 0});           // (63, 64) and (64, 64)
    index_.setEnabled(true);
    // -500 rounds to cell 64, which widening makes 63..65. Column 63 yields d, wide, a and column
    // 64 yields b, c, wide. The wide object appears once per cell it shares with the query, so
    // callers have to cope with repeats.
    EXPECT_EQ(query(-500, -500, -500, 500), (std::vector<int>{d, wide, a, b, c, wide}))
        << "columns 63..65, rows 63..65";
    EXPECT_EQ(index_.ResultCount(), 6);
}

// ---- Renumbering and rebuilding ----------------------------------------------------------------

class XemMapIndexMaintenance : public XemMapIndexGrid
{
protected:
    // The objects overlap on purpose: cell (64, 64) holds 0, 1 and 2, and cell (65, 65) holds 0, 2
    // and 3. Renumbering is thus tested in shared cells, while object 4 sits alone in (4, 124).
    void SetUp() override
    {
        add({-3000, -3000, 3000, 3000});
        addPoint(0, 0);
        add({-500, 0, 2500, 1000});
        addPoint(1000, 1000);
        addPoint(-60000, 60000);
        index_.setEnabled(true);
    }

    // The state a fresh build of the current list gives.
    std::vector<std::vector<int>> rebuilt()
    {
        TXemMapIndex fresh(&list);
        fresh.setEnabled(true);
        // snapshot() reads index_, so the fresh index takes its place for one call and is swapped
        // back before returning. This keeps EXPECT_EQ(snapshot(), rebuilt()) valid whichever
        // argument is evaluated first.
        std::swap(fresh, index_);
        auto out = snapshot();
        std::swap(fresh, index_);
        return out;
    }
};

TEST_F(XemMapIndexMaintenance, DeleteUnindexesAndShiftsDown)
{
    // Each number refers to the list as the earlier deletions left it, so the objects removed are
    // the original 2, 0 and 3.
    for (int victim : {2, 0, 1}) {
        SCOPED_TRACE(victim);
        // The cells must be worked out while the record is alive and still at this position. Only
        // after the erase may the higher numbers move down, or they would no longer match the
        // list.
        index_.UnindexObject(index_.ObjectCells(victim), victim);
        xem::freeObject(list[size_t(victim)]);
        list.erase(list.begin() + victim);
        index_.ShiftDown(victim);
        EXPECT_EQ(snapshot(), rebuilt());
    }
}

TEST_F(XemMapIndexMaintenance, SendToBackAndBringToFrontRenumber)
{
    // Send object 3 to the back: unindex, move, ShiftDown(index + 1), ShiftUp(0), index 0.
    index_.UnindexObject(index_.ObjectCells(3), 3);
    TXemMapObjectMem *moved = list[3];
    list.erase(list.begin() + 3);
    list.insert(list.begin(), moved);
    // ShiftDown(n) lowers entries of n and above by one, and ShiftUp(n) raises them. With 3 taken
    // out, entries 0, 1, 2, 4 become 0, 1, 2, 3 and then 1, 2, 3, 4, which leaves 0 free for the
    // moved object.
    index_.ShiftDown(4);
    index_.ShiftUp(0);
    index_.IndexObject(0);
    EXPECT_EQ(snapshot(), rebuilt());

    // Bring object 1 to the front: unindex, move, ShiftDown(index), index the last position.
    index_.UnindexObject(index_.ObjectCells(1), 1);
    moved = list[1];
    list.erase(list.begin() + 1);
    list.push_back(moved);
    // Entries 0, 2, 3, 4 become 0, 1, 2, 3, so the last position, 4, is free for the moved object.
    index_.ShiftDown(1);
    index_.IndexObject(int(list.size()) - 1);
    EXPECT_EQ(snapshot(), rebuilt());
}

TEST_F(XemMapIndexMaintenance, PostOfAMovedObjectRefilesIt)
{
    // Must be taken before the corners change. Afterwards ObjectCells would return the new cells,
    // and the entry in the old cell (64, 64) would stay behind.
    const TXemMapIndex::CellRect old = index_.ObjectCells(1);
    setBox(*list[1], {40000, 40000, 41000, 41000});
    index_.UnindexObject(old, 1);
    index_.IndexObject(1);
    EXPECT_EQ(snapshot(), rebuilt());
    EXPECT_EQ(cellsOf(1), (std::set<std::pair<int, int>>{{104, 104}, {104, 105}, {105, 104}, {105, 105}}));
}

TEST_F(XemMapIndexMaintenance, UnindexRemovesOneOccurrenceAndClampsItsRectangle)
{
    // The rectangle is cut to the grid and so covers every cell, which removes object 0
    // everywhere. Object 1 shares a cell with it and must stay.
    index_.UnindexObject({-10, -10, 500, 500}, 0);
    EXPECT_TRUE(cellsOf(0).empty());
    EXPECT_EQ(cellsOf(1), (std::set<std::pair<int, int>>{{64, 64}}));

    // Cell (65, 65) holds objects 2 and 3; renumbering 3 down makes it hold 2 twice, and
    // unindexing 2 there then removes one copy only.
    index_.ShiftDown(3);
    // Only the index was renumbered and the list is unchanged, so position 3 still gives the
    // record at (1000, 1000).
    const TXemMapIndex::CellRect cell = index_.ObjectCells(3);
    ASSERT_EQ(cell.left, 65);
    ASSERT_EQ(cell.top, 65);
    EXPECT_EQ(index_.cell(65, 65), (std::vector<int>{2, 2}));
    index_.UnindexObject(cell, 2);
    EXPECT_EQ(index_.cell(65, 65), std::vector<int>{2});
}

TEST_F(XemMapIndexGrid, RebuildEqualsFilingOneByOne)
{
    std::mt19937 rng(7);
    // The range goes past the grid's edge so that clamped objects are compared too. The seed is
    // fixed, but equality must hold for any positions.
    std::uniform_real_distribution<float> pos(-70000, 70000);
    std::uniform_real_distribution<float> size(0, 5000);
    for (int k = 0; k < 3000; ++k) {
        const float x = pos(rng), y = pos(rng);
        add({x, y, x + size(rng), y + size(rng)});
    }
    index_.setEnabled(true);
    TXemMapIndex oneByOne(&list);
    oneByOne.setEnabled(true);
    // Enabling has already filed everything. Clearing empties the cells but leaves the index on,
    // which IndexObject needs in order to work.
    oneByOne.ClearIndex();
    for (int k = 0; k < int(list.size()); ++k)
        oneByOne.IndexObject(k);
    for (int c = 0; c < index_.Columns(); ++c)
        for (int r = 0; r < index_.Rows(); ++r)
            ASSERT_EQ(index_.cell(c, r), oneByOne.cell(c, r)) << c << "," << r;
    // Sized in one go, the rebuilt cells hold no spare room.
    EXPECT_LT(index_.memoryBytes(), oneByOne.memoryBytes());
}

TEST(XemMapIndex, RebuildOfACrowdedCellKeepsEveryObjectOnce)
{
    // 20 000 objects, half of them in one cell: each is filed there exactly once.
    std::vector<TXemMapObjectMem> storage(20000);
    TXemMapList list;
    list.reserve(storage.size());
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(-60000, 60000);
    for (size_t k = 0; k < storage.size(); ++k) {
        // Even numbers give the box 100..400, which rounds to cell 64 on both axes, so 10 000
        // objects share one cell. Random boxes may fall there too, hence the lower bounds below
        // instead of exact counts.
        const float x = k % 2 == 0 ? 100.f : pos(rng), y = k % 2 == 0 ? 100.f : pos(rng);
        setBox(storage[k], {x, y, x + 300, y + 300});
        list.push_back(&storage[k]);
    }
    TXemMapIndex index(&list);
    index.setEnabled(true);
    const std::vector<int> &crowded = index.cell(64, 64);
    EXPECT_GE(crowded.size(), 10000u);
    EXPECT_TRUE(std::is_sorted(crowded.begin(), crowded.end()));
    // In a sorted list equal entries are neighbours, so finding no equal pair proves that no
    // object is filed twice.
    EXPECT_EQ(std::adjacent_find(crowded.begin(), crowded.end()), crowded.end());
    index.QueryRect(100, 100, 100, 100);
    EXPECT_GE(index.ResultCount(), 10000);
}

} // namespace
