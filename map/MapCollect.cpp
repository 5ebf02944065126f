// Collecting what a render draws: the objects of a world rectangle that pass the size, filter and
// kind tests, into the per-layer draw lists (raised buildings into their own lists, far ones
// first), on one thread or shared out over several.

#include "MapRenderer.h"

#include "Geometry.h"
#include "MapObjects.h"

#include <algorithm>
#include <cmath>
#include <limits>

MapRenderer::CollectTest MapRenderer::collectTest(float minX, float minY, float maxX, float maxY) const
{
    CollectTest t{};
    t.minX = minX;
    t.minY = minY;
    t.maxX = maxX;
    t.maxY = maxY;
    // Sizes are judged in the pixels of the screen at the view's Scale: the screen's own, or for a
    // printed page the screen scale that shows the world at the page's size (whose ZoomFactor is
    // paper millimetres).
    t.zoom = m_view->scale() * 0.01;
    t.objectView = s.options->ObjectView();
    t.lineMin = s.options->mpLineWidthMin();
    t.notesShown = m_view->scale() >= s.options->MinScaleIcon();
    t.view3D = view3DActive(*m_view);
    t.filter = s.filter != nullptr;
    t.loadScale = maxY > minY ? float(RowLoadBuckets) / (maxY - minY) : 0.0f;
    return t;
}

bool MapRenderer::consider(int i, const CollectTest &t, std::array<std::vector<int>, LayerCount> &draw,
                           std::array<std::vector<int>, LayerCount> &building, std::array<int, RowLoadBuckets> &load)
{
    // The size tests come before the filter so that OnFilteredObject is asked only about objects
    // that would be drawn; the outcome is the same as testing in the other order.
    const TXemMapObjectMem *rec = m_model->ObjectList[size_t(i)];
    if (!rec)
        return false;
    const int kind = rec->Kind;
    if (kind != cZametka) {
        // In view: the outcodes of the box corners against the rectangle (IsObjectInView).
        const float ax = rec->Corners[0].X, ay = rec->Corners[0].Y;
        const float bx = rec->Corners[2].X, by = rec->Corners[2].Y;
        const int c0 = OutCode(t.minX, t.minY, t.maxX, t.maxY, ax, ay);
        const int c2 = OutCode(t.minX, t.minY, t.maxX, t.maxY, bx, by);
        if ((c0 & c2) != 0) {
            const int c1 = OutCode(t.minX, t.minY, t.maxX, t.maxY, rec->Corners[1].X, rec->Corners[1].Y);
            const int c3 = OutCode(t.minX, t.minY, t.maxX, t.maxY, rec->Corners[3].X, rec->Corners[3].Y);
            if ((c1 & c3) != 0)
                return false;
        }
    }
    const float penWidth = rec->Pen.Width;
    if (kind == cLine && penWidth > 0) {
        if (penWidth * t.zoom < t.lineMin)
            return false;
    } else if (kind == cZametka) {
        if (!t.notesShown)
            return false;
    } else {
        const double w = std::fabs(double(rec->Corners[0].X) - rec->Corners[2].X) * t.zoom;
        const double h = std::fabs(double(rec->Corners[0].Y) - rec->Corners[2].Y) * t.zoom;
        if (w <= t.objectView && h <= t.objectView)
            return false;
    }
    if (t.filter) {
        if (!s.filter->test(rec->Category))
            return false;
        if (s.events->OnFilteredObject) {
            bool visible = true;
            s.events->OnFilteredObject(*rec, visible);
            if (!visible)
                return false;
        }
    }
    const int list = std::clamp(int(rec->Ploskost), -64, 64) + 64;
    const float row = ((rec->Corners[0].Y + rec->Corners[2].Y) * 0.5f - t.minY) * t.loadScale;
    ++load[size_t(row > 0 ? (row < float(RowLoadBuckets) ? int(row) : RowLoadBuckets - 1) : 0)];
    if (kind == cPolygon && t.view3D && s.events->objectHeight(*rec) > 0.000001f)
        building[size_t(list)].push_back(i);
    else
        draw[size_t(list)].push_back(i);
    return true;
}

bool MapRenderer::indexCandidates(const QRectF &rect)
{
    // The index pays off for views that see a small part of the map. A rectangle that takes in a
    // quarter of the map's extent or more is served faster by walking the list in order: the
    // records are visited once each, in memory order, with nothing to de-duplicate or sort.
    // Both ways keep the same objects in the same order.
    const TXemMapIndex &index = m_model->Index;
    const TXemMapExtent &extent = m_model->Extent;
    const double minX = float(rect.left()), minY = float(rect.top());
    const double maxX = float(rect.right()), maxY = float(rect.bottom());
    const double extentArea = std::max(0.0, double(extent.MaxX) - extent.MinX) * std::max(0.0, double(extent.MaxY) - extent.MinY);
    const double overlapW = std::min(maxX, double(extent.MaxX)) - std::max(minX, double(extent.MinX));
    const double overlapH = std::min(maxY, double(extent.MaxY)) - std::max(minY, double(extent.MinY));
    const bool wide = extentArea > 0 && overlapW > 0 && overlapH > 0 && overlapW * overlapH >= extentArea / 4;
    if (!index.Enabled() || wide)
        return false;
    // The grid files an object in every cell its box touches and the query already widens by
    // one cell, so the rectangle itself finds every object that can intersect it. Cells hand out
    // their entries column by column: each object is kept once, at its first answer.
    index.QueryRect(float(minX), float(minY), float(maxX), float(maxY), m_candidates);
    const int count = int(m_model->ObjectList.size());
    if (m_seen.size() < size_t(count))
        m_seen.resize(size_t(count), 0);
    if (++m_stamp == 0) { // the stamp wrapped: start the marks afresh
        std::fill(m_seen.begin(), m_seen.end(), 0);
        m_stamp = 1;
    }
    size_t kept = 0;
    for (const int i : m_candidates) {
        if (i < 0 || i >= count || m_seen[size_t(i)] == m_stamp)
            continue;
        m_seen[size_t(i)] = m_stamp;
        m_candidates[kept++] = i;
    }
    m_candidates.resize(kept);
    return true;
}

void MapRenderer::collect(const MapModel &model, const MapViewport &view, float minX, float minY, float maxX, float maxY,
                          bool clearLists)
{
    bind(model, view);
    m_reachValid = false;
    m_labelsLaidOut = false;
    if (clearLists) {
        for (auto &list : m_drawLists)
            list.clear();
        for (auto &list : m_buildingLists)
            list.clear();
        m_rowLoad.fill(0);
    }
    m_collected = QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
    const CollectTest t = collectTest(minX, minY, maxX, maxY);
    const bool indexed = indexCandidates(m_collected);
    if (indexed) {
        for (const int i : m_candidates)
            consider(i, t, m_drawLists, m_buildingLists, m_rowLoad);
    } else {
        const TXemMapList &objects = m_model->ObjectList;
        const int count = int(objects.size());
        for (int i = 0; i < count; ++i) {
            if (i + kPrefetchDistance < count)
                __builtin_prefetch(objects[size_t(i + kPrefetchDistance)]);
            consider(i, t, m_drawLists, m_buildingLists, m_rowLoad);
        }
    }
    finishCollect(indexed);
    layoutLabels();
}

void MapRenderer::finishCollect(bool sortLists)
{
    if (sortLists) {
        // Index answers come cell by cell: restore list order within each layer.
        for (auto &list : m_drawLists)
            if (list.size() > 1)
                std::sort(list.begin(), list.end());
        for (auto &list : m_buildingLists)
            if (list.size() > 1)
                std::sort(list.begin(), list.end());
    }
    if (!view3DActive(*m_view))
        return;
    // Far buildings first: the depth of a building is the largest depth of its footprint points.
    const TXemMapList &objects = m_model->ObjectList;
    for (auto &list : m_buildingLists) {
        if (list.size() < 2)
            continue;
        m_depthOrder.clear();
        for (int i : list) {
            const TXemMapObjectMem &rec = *objects[size_t(i)];
            const TXemPoint *pts = xem::points(rec);
            int depth = std::numeric_limits<int>::min();
            for (int p = 0; pts && p < rec.PointCount; ++p) {
                const TXemPoint pt = pts[p];
                depth = std::max(depth, m_depthLine.depth(pt.X, pt.Y));
            }
            m_depthOrder.emplace_back(depth, i);
        }
        std::sort(m_depthOrder.begin(), m_depthOrder.end(), [](const auto &a, const auto &b) {
            return a.first != b.first ? a.first > b.first : a.second < b.second;
        });
        for (size_t k = 0; k < list.size(); ++k)
            list[k] = m_depthOrder[k].second;
    }
}

// ---- A collect shared out over several threads ------------------------------------------------

void MapRenderer::beginSharedCollect(const MapModel &model, const MapViewport &view, const QRectF &rect, bool measure)
{
    bind(model, view);
    m_reachValid = false;
    m_labelsLaidOut = false; // measuring sees every house number
    for (auto &list : m_drawLists)
        list.clear();
    for (auto &list : m_buildingLists)
        list.clear();
    m_rowLoad.fill(0);
    m_collected = rect;
    m_shareTest = collectTest(float(rect.left()), float(rect.top()), float(rect.right()), float(rect.bottom()));
    m_shareWholeList = !indexCandidates(rect);
    m_shareMeasure = measure;
    if (measure && m_reach.size() < model.ObjectList.size())
        m_reach.resize(model.ObjectList.size());
}

void MapRenderer::collectShare(MapRenderer &source, CollectShare &out, int share, int shares, const MapModel &model,
                               const MapViewport &view)
{
    Q_ASSERT(share >= 0 && share < shares);
    Q_ASSERT(&source != this);
    bind(model, view);
    adoptSource(source);
    for (auto &list : out.draw)
        list.clear();
    for (auto &list : out.building)
        list.clear();
    out.rowLoad.fill(0);
    const CollectTest &t = source.m_shareTest;
    const bool measuring = source.m_shareMeasure;
    const TXemMapList &objects = model.ObjectList;
    const size_t total = source.m_shareWholeList ? objects.size() : source.m_candidates.size();
    const size_t first = total * size_t(share) / size_t(shares), last = total * size_t(share + 1) / size_t(shares);
    for (size_t k = first; k < last; ++k) {
        const int i = source.m_shareWholeList ? int(k) : source.m_candidates[k];
        if (source.m_shareWholeList && k + kPrefetchDistance < last)
            __builtin_prefetch(objects[k + kPrefetchDistance]);
        if (consider(i, t, out.draw, out.building, out.rowLoad) && measuring)
            measure(i);
    }
    m_source = nullptr;
}

void MapRenderer::endSharedCollect(std::vector<CollectShare> &shares, int count)
{
    for (int n = 0; n < count; ++n) {
        CollectShare &share = shares[size_t(n)];
        for (int list = 0; list < LayerCount; ++list) {
            auto &draw = m_drawLists[size_t(list)];
            draw.insert(draw.end(), share.draw[size_t(list)].begin(), share.draw[size_t(list)].end());
            auto &building = m_buildingLists[size_t(list)];
            building.insert(building.end(), share.building[size_t(list)].begin(), share.building[size_t(list)].end());
        }
        for (int b = 0; b < RowLoadBuckets; ++b)
            m_rowLoad[size_t(b)] += share.rowLoad[size_t(b)];
    }
    finishCollect(!m_shareWholeList);
    m_reachValid = m_shareMeasure;
    layoutLabels();
}
