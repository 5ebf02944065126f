#include "XemMapIndex.h"

#include "Geometry.h"
#include "MapObjects.h"

#include <algorithm>
#include <cmath>

namespace {
// Cell numbers before clamping stay far inside int; any world value beyond this many cells from
// the centre lands in a border cell anyway.
constexpr double kMaxRawCell = 1.0e6;
} // namespace

TXemMapIndex::TXemMapIndex(const TXemMapList *objects) : m_objects(objects)
{
    resetGrid();
}

void TXemMapIndex::resetGrid()
{
    // A cell larger than the covered square still leaves one cell.
    m_columns = std::max(1, Range / m_cellSize);
    m_rows = m_columns;
    m_cells.clear();
    m_cells.shrink_to_fit();
    m_cells.resize(size_t(m_columns) * size_t(m_rows));
    m_result.clear();
}

void TXemMapIndex::setObjects(const TXemMapList *objects)
{
    m_objects = objects;
    ClearIndex();
}

void TXemMapIndex::setEnabled(bool on)
{
    m_enabled = on;
    if (on)
        RebuildIndex();
    else
        ClearIndex();
}

void TXemMapIndex::setIndexSize(int size)
{
    int rounded = size / 100 * 100;
    if (rounded < 100)
        rounded = 100;
    if (rounded == m_cellSize)
        return;
    m_cellSize = rounded;
    resetGrid();
    if (m_enabled)
        RebuildIndex();
}

int TXemMapIndex::rawCell(double value, int offset) const
{
    double q = value / m_cellSize;
    if (std::isnan(q))
        q = 0;
    q = std::clamp(q, -kMaxRawCell, kMaxRawCell);
    return roundEven(q) + offset;
}

int TXemMapIndex::columnOf(double x) const
{
    return std::clamp(rawCell(x, ColumnOffset()), 0, m_columns - 1);
}

int TXemMapIndex::rowOf(double y) const
{
    return std::clamp(rawCell(y, RowOffset()), 0, m_rows - 1);
}

TXemMapIndex::CellRect TXemMapIndex::cellsOfBox(const TXemMapObjectMem &rec) const
{
    float minX, minY, maxX, maxY;
    xem::cornerBox(rec, minX, minY, maxX, maxY);
    CellRect r;
    r.left = columnOf(minX);
    r.top = rowOf(minY);
    r.right = columnOf(maxX);
    r.bottom = rowOf(maxY);
    return r;
}

TXemMapIndex::CellRect TXemMapIndex::ObjectCells(int index) const
{
    if (!m_objects || index < 0 || index >= int(m_objects->size()) || !(*m_objects)[size_t(index)])
        return {};
    return cellsOfBox(*(*m_objects)[size_t(index)]);
}

void TXemMapIndex::addToCell(std::vector<int> &cell, int index, bool checkDuplicates)
{
    if (checkDuplicates && std::find(cell.begin(), cell.end(), index) != cell.end())
        return;
    // Cells grow by a fixed step rather than doubling, which keeps the many small cells small.
    if (cell.size() == cell.capacity())
        cell.reserve(cell.capacity() + size_t(m_cellSize / 10));
    cell.push_back(index);
}

void TXemMapIndex::IndexObject(int index)
{
    if (!m_enabled)
        return;
    const CellRect r = ObjectCells(index);
    for (int c = r.left; c <= r.right; ++c)
        for (int row = r.top; row <= r.bottom; ++row)
            addToCell(cellAt(c, row), index, true);
}

void TXemMapIndex::UnindexObject(const CellRect &cells, int index)
{
    const int left = std::max(cells.left, 0);
    const int top = std::max(cells.top, 0);
    const int right = std::min(cells.right, m_columns - 1);
    const int bottom = std::min(cells.bottom, m_rows - 1);
    for (int c = left; c <= right; ++c)
        for (int row = top; row <= bottom; ++row) {
            std::vector<int> &cell = cellAt(c, row);
            auto it = std::find(cell.begin(), cell.end(), index);
            if (it != cell.end())
                cell.erase(it);
        }
}

void TXemMapIndex::ShiftDown(int index)
{
    for (std::vector<int> &cell : m_cells)
        for (int &entry : cell)
            if (entry >= index)
                --entry;
}

void TXemMapIndex::ShiftUp(int index)
{
    for (std::vector<int> &cell : m_cells)
        for (int &entry : cell)
            if (entry >= index)
                ++entry;
}

void TXemMapIndex::QueryRect(float minX, float minY, float maxX, float maxY)
{
    QueryRect(minX, minY, maxX, maxY, m_result);
}

void TXemMapIndex::QueryRect(float minX, float minY, float maxX, float maxY, std::vector<int> &result) const
{
    result.clear();
    if (!m_enabled)
        return;
    // The bounds are widened before clamping, so a rectangle just outside the grid still reaches
    // the border cells.
    int left = rawCell(minX, ColumnOffset()) - 1;
    int top = rawCell(minY, RowOffset()) - 1;
    int right = rawCell(maxX, ColumnOffset()) + 1;
    int bottom = rawCell(maxY, RowOffset()) + 1;
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    left = std::clamp(left, 0, m_columns - 1);
    right = std::clamp(right, 0, m_columns - 1);
    top = std::clamp(top, 0, m_rows - 1);
    bottom = std::clamp(bottom, 0, m_rows - 1);

    size_t total = 0;
    for (int c = left; c <= right; ++c)
        for (int row = top; row <= bottom; ++row)
            total += cell(c, row).size();
    result.resize(total);
    auto out = result.begin();
    for (int c = left; c <= right; ++c)
        for (int row = top; row <= bottom; ++row) {
            const std::vector<int> &entries = cell(c, row);
            out = std::copy(entries.begin(), entries.end(), out);
        }
}

void TXemMapIndex::ClearIndex()
{
    for (std::vector<int> &cell : m_cells)
        std::vector<int>().swap(cell);
    m_result.clear();
}

void TXemMapIndex::RebuildIndex()
{
    ClearIndex();
    if (!m_enabled || !m_objects)
        return;
    const TXemMapList &list = *m_objects;
    const size_t n = list.size();

    // First pass: the final size of every cell, so each cell is allocated once and exactly;
    // later single insertions grow it in the usual steps.
    std::vector<int> counts(m_cells.size(), 0);
    for (size_t i = 0; i < n; ++i) {
        if (!list[i])
            continue;
        const CellRect r = cellsOfBox(*list[i]);
        for (int c = r.left; c <= r.right; ++c) {
            int *column = counts.data() + size_t(c) * size_t(m_rows);
            for (int row = r.top; row <= r.bottom; ++row)
                ++column[row];
        }
    }
    for (size_t k = 0; k < m_cells.size(); ++k)
        if (counts[k] > 0)
            m_cells[k].reserve(size_t(counts[k]));

    // Second pass: objects arrive in increasing index order, so a duplicate could only be the
    // cell's last entry.
    for (size_t i = 0; i < n; ++i) {
        if (!list[i])
            continue;
        const CellRect r = cellsOfBox(*list[i]);
        const int index = int(i);
        for (int c = r.left; c <= r.right; ++c)
            for (int row = r.top; row <= r.bottom; ++row) {
                std::vector<int> &cell = cellAt(c, row);
                if (cell.empty() || cell.back() != index)
                    cell.push_back(index);
            }
    }
}

size_t TXemMapIndex::memoryBytes() const
{
    size_t bytes = sizeof(*this) + m_cells.capacity() * sizeof(std::vector<int>) + m_result.capacity() * sizeof(int);
    for (const std::vector<int> &cell : m_cells)
        bytes += cell.capacity() * sizeof(int);
    return bytes;
}
