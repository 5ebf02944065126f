#pragma once
// Fixed grid over the world that files every top-level object (by its index in the object list)
// in each cell its bounding box touches. The renderer and the pick tools ask it for the objects
// near a rectangle; answers are raw cell contents, duplicates included.
//
// Cells are IndexSize world units square; the grid covers a 128 000-unit square centred on world
// (0, 0); coordinates outside it land in the border cells.

#include "MapTypes.h"

#include <vector>

class TXemMapIndex
{
public:
    struct CellRect {
        int left = 0, top = 0, right = -1, bottom = -1; // inclusive; empty when right < left
    };

    static constexpr int Range = 128000;

    explicit TXemMapIndex(const TXemMapList *objects = nullptr);

    // The object list being indexed (not owned). Changing it empties the index.
    void setObjects(const TXemMapList *objects);
    const TXemMapList *objects() const { return m_objects; }

    bool Enabled() const { return m_enabled; }
    // On: builds the index from all objects; off: empties it.
    void setEnabled(bool on);

    int IndexSize() const { return m_cellSize; }
    // Rounded down to a multiple of 100 (at least 100); a changed value rebuilds the grid.
    void setIndexSize(int size);

    int Columns() const { return m_columns; }
    int Rows() const { return m_rows; }
    int ColumnOffset() const { return m_columns / 2; }
    int RowOffset() const { return m_rows / 2; }

    // Cell column / row of a world coordinate, clamped into the grid.
    int columnOf(double x) const;
    int rowOf(double y) const;

    void IndexObject(int index);
    CellRect ObjectCells(int index) const;
    void UnindexObject(const CellRect &cells, int index);
    void ShiftDown(int index); // every entry >= index is decremented
    void ShiftUp(int index);   // every entry >= index is incremented
    // Fills Result with the entries of every cell overlapping the rectangle widened by one cell.
    void QueryRect(float minX, float minY, float maxX, float maxY);
    // The same into `out` (cleared first), leaving Result alone.
    void QueryRect(float minX, float minY, float maxX, float maxY, std::vector<int> &out) const;
    const std::vector<int> &Result() const { return m_result; }
    int ResultCount() const { return int(m_result.size()); }

    void ClearIndex();
    void RebuildIndex();

    // Entries of one cell (for tests and diagnostics).
    const std::vector<int> &cell(int column, int row) const { return m_cells[size_t(column) * size_t(m_rows) + size_t(row)]; }
    // Bytes held by the cells (capacity), for memory accounting.
    size_t memoryBytes() const;

private:
    // Cell of a world coordinate before clamping (huge and non-finite values are clamped to a
    // range that keeps the integer arithmetic defined).
    int rawCell(double value, int offset) const;
    void resetGrid();
    std::vector<int> &cellAt(int column, int row) { return m_cells[size_t(column) * size_t(m_rows) + size_t(row)]; }
    CellRect cellsOfBox(const TXemMapObjectMem &rec) const;
    void addToCell(std::vector<int> &cell, int index, bool checkDuplicates);

    const TXemMapList *m_objects = nullptr;
    bool m_enabled = false;
    int m_cellSize = 1000;
    int m_columns = 128;
    int m_rows = 128;
    std::vector<std::vector<int>> m_cells; // column-major: column * rows + row
    std::vector<int> m_result;              // kept as a member to reuse its allocation
};
