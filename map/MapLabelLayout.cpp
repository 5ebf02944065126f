// The label layout of a render: which house numbers are left out because they would collide
// with a name on the map (a text object) or with a house number placed before them.
//
// It runs once after every collect, on the calling thread and before anything is drawn, over
// the render's label area (the whole screen view while a strip of it is drawn again) widened by
// a label's width; the bands and strips then only look the answer up, so the picture does not
// depend on which thread or which part of a render draws a label. Numbers are placed greedily in
// drawing order (layer by layer, in list order): a number is kept when the box of its digits,
// grown by a pixel for the halo, meets neither a name's turned box nor a number kept before it. Names are always
// drawn. Boxes are in device pixels of the render's view, where the numbers stand before an
// OnPaintAddress handler moves or changes them (it is asked once, when a number is drawn).

#include "MapRenderer.h"

#include "Geometry.h"
#include "MapObjects.h"

#include <QPointF>
#include <QPolygonF>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace {

constexpr int kMaxGroupDepth = 64;
constexpr int kCell = 64; // pixels of a cell of the grid that finds the boxes near a box
// Where the digits of a house number stand in its text box, as parts of the box's height.
constexpr double kDigitsTop = 0.18, kDigitsBottom = 0.82;

// A name's box: four corners (turned with the text) and their bounding rectangle.
struct NameBox {
    QPointF corner[4];
    QRectF bounds;
};

// Whether the axis-aligned rectangle and the convex quadrilateral overlap (separating axes).
bool overlaps(const QRectF &rect, const NameBox &name)
{
    if (!rect.intersects(name.bounds))
        return false;
    const QPointF r[4] = {rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft()};
    for (int e = 0; e < 4; ++e) {
        const QPointF edge = name.corner[(e + 1) % 4] - name.corner[e];
        const QPointF axis(-edge.y(), edge.x());
        double minA = 1e300, maxA = -1e300, minB = 1e300, maxB = -1e300;
        for (int k = 0; k < 4; ++k) {
            const double a = QPointF::dotProduct(name.corner[k], axis);
            const double b = QPointF::dotProduct(r[k], axis);
            minA = std::min(minA, a);
            maxA = std::max(maxA, a);
            minB = std::min(minB, b);
            maxB = std::max(maxB, b);
        }
        if (maxA <= minB || maxB <= minA)
            return false;
    }
    return true;
}

// Boxes by grid cell.
class BoxGrid
{
public:
    template <typename F>
    void forCells(const QRectF &box, F &&visit) const
    {
        const int x0 = int(std::floor(box.left() / kCell)), x1 = int(std::floor(box.right() / kCell));
        const int y0 = int(std::floor(box.top() / kCell)), y1 = int(std::floor(box.bottom() / kCell));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                visit(key(x, y));
    }
    void insert(const QRectF &box, int item)
    {
        forCells(box, [&](int64_t cell) { m_cells[cell].push_back(item); });
    }
    const std::vector<int> *at(int64_t cell) const
    {
        const auto it = m_cells.find(cell);
        return it == m_cells.end() ? nullptr : &it->second;
    }

private:
    static int64_t key(int x, int y) { return (int64_t(x) << 32) ^ int64_t(uint32_t(y)); }
    std::unordered_map<int64_t, std::vector<int>> m_cells;
};

} // namespace

QPoint MapRenderer::labelRoofShift(const TXemMapObjectMem &rec) const
{
    if (rec.Kind != cPolygon || !view3DActive(*m_view))
        return QPoint();
    const float height = s.events->objectHeight(rec);
    if (!(height > 0.000001f))
        return QPoint();
    const double k = double(float(m_view->zoomFactor() * m_view->outputFactor()));
    const int hp = roundEven(std::min(double(height) * k, 1.0e6));
    return hp != 0 ? roofOffset(hp, s.options->View3DAngle()) : QPoint();
}

bool MapRenderer::labelHidden(const TXemMapObjectMem *original)
{
    const MapRenderer &owner = source();
    return owner.m_labelsLaidOut && !owner.m_hiddenLabels.empty()
        && std::binary_search(owner.m_hiddenLabels.begin(), owner.m_hiddenLabels.end(), original);
}

void MapRenderer::layoutLabels()
{
    m_hiddenLabels.clear();
    m_labelsLaidOut = false;
    if (!labelsActive())
        return;
    const double k = double(float(m_view->zoomFactor() * m_view->outputFactor()));
    if (!(k > 0) || !std::isfinite(k))
        return;

    // The objects of the area as the collect takes them, into lists of their own.
    QRectF area = labelArea.isEmpty() ? m_collected : labelArea.united(m_collected);
    const double margin = (m_labelProbe.width() + 8) / k;
    area.adjust(-margin, -margin, margin, margin);
    for (auto &list : m_layoutDraw)
        list.clear();
    for (auto &list : m_layoutBuilding)
        list.clear();
    std::array<int, RowLoadBuckets> load{};
    const CollectTest t = collectTest(float(area.left()), float(area.top()), float(area.right()), float(area.bottom()));
    if (indexCandidates(QRectF(QPointF(t.minX, t.minY), QPointF(t.maxX, t.maxY)))) {
        for (const int i : m_candidates)
            consider(i, t, m_layoutDraw, m_layoutBuilding, load);
    } else {
        for (int i = 0; i < int(m_model->ObjectList.size()); ++i)
            consider(i, t, m_layoutDraw, m_layoutBuilding, load);
    }

    // Names first (they are always drawn), and the numbers in drawing order.
    std::vector<NameBox> names;
    struct Number {
        const TXemMapObjectMem *rec;
        QPoint roofShift;
    };
    std::vector<Number> numbers;
    const int objectView = s.options->ObjectView();
    auto visit = [&](auto &&self, const TXemMapObjectMem &rec, int depth) -> void {
        if (depth > kMaxGroupDepth)
            return;
        if (rec.Kind == cGroup) {
            const TXemMapList *children = xem::members(rec);
            if (!children)
                return;
            for (const TXemMapObjectMem *c : *children)
                if (c && childShown(*c, k, objectView))
                    self(self, *c, depth + 1);
            return;
        }
        if (rec.Kind == cText) {
            if (!rec.ShapeData || rec.PointCount < kTextRecordOverhead - 1)
                return;
            float storedSize = 0;
            std::memcpy(&storedSize, static_cast<const char *>(rec.ShapeData) + 13, sizeof(storedSize));
            const double size = double(storedSize) * k;
            if (!std::isfinite(size) || std::fabs(size) >= 2.0e9 || roundEven(size) <= 4)
                return;
            const TXemMapText text = xem::decodeText(rec);
            float ax = text.X, ay = text.Y;
            m_view->worldToDevice(ax, ay);
            if (!std::isfinite(ax) || !std::isfinite(ay) || std::fabs(ax) > 1.0e9f || std::fabs(ay) > 1.0e9f)
                return;
            const QString &face = text.FontIndex == 1 ? s.options->FontSystem1() : s.options->FontSystem();
            m_draw.setTextObjectFont(face, std::min(roundEven(size), 4096), rec.Pen.Color);
            const QSize extent = m_draw.textSize(text.Text);
            // Turned about its top-left corner by -angle / 10 degrees, as the text is drawn.
            const double a = -text.Angle / 10.0 * M_PI / 180.0;
            const double c = std::cos(a), sn = std::sin(a);
            NameBox box;
            const QPointF local[4] = {{0, 0}, {double(extent.width()), 0}, {double(extent.width()), double(extent.height())},
                                      {0, double(extent.height())}};
            for (int n = 0; n < 4; ++n)
                box.corner[n] = QPointF(roundEven(ax) + local[n].x() * c - local[n].y() * sn,
                                        roundEven(ay) + local[n].x() * sn + local[n].y() * c);
            QPolygonF outline;
            for (const QPointF &p : box.corner)
                outline << p;
            box.bounds = outline.boundingRect();
            names.push_back(box);
            return;
        }
        const bool pixelLine = rec.Kind == cLine && rec.Pen.Flags == -1 && s.events->OnPixelLineEvent;
        if (rec.Kind != cZametka && !pixelLine && rec.HasAddress == 1 && rec.AddressBlock)
            numbers.push_back(Number{&rec, labelRoofShift(rec)});
    };
    const TXemMapList &objects = m_model->ObjectList;
    for (int list = 0; list < LayerCount; ++list) {
        for (auto *lists : {&m_layoutDraw, &m_layoutBuilding}) {
            std::vector<int> &items = (*lists)[size_t(list)];
            std::sort(items.begin(), items.end());
            for (const int i : items)
                if (const TXemMapObjectMem *rec = objects[size_t(i)])
                    visit(visit, *rec, 0);
        }
    }
    if (numbers.empty()) {
        m_labelsLaidOut = true;
        return;
    }

    BoxGrid nameGrid, numberGrid;
    for (size_t n = 0; n < names.size(); ++n)
        nameGrid.insert(names[n].bounds, int(n));
    std::vector<QRectF> kept;
    for (const Number &number : numbers) {
        LabelPlacement label;
        if (!placeLabel(*number.rec, label, false))
            continue;
        // The digits' part of the text box (a number has no descenders, and the line's leading
        // stands above its digits), grown by a pixel on each side for the halo or the background.
        const double h = label.extent.height();
        const QRectF box = QRectF(label.x + number.roofShift.x(), label.y + number.roofShift.y() + h * kDigitsTop,
                                  label.extent.width(), h * (kDigitsBottom - kDigitsTop))
                               .adjusted(-1, -1, 1, 1);
        bool collides = false;
        nameGrid.forCells(box, [&](int64_t cell) {
            if (collides)
                return;
            if (const std::vector<int> *near = nameGrid.at(cell))
                for (const int n : *near)
                    if (overlaps(box, names[size_t(n)])) {
                        collides = true;
                        return;
                    }
        });
        numberGrid.forCells(box, [&](int64_t cell) {
            if (collides)
                return;
            if (const std::vector<int> *near = numberGrid.at(cell))
                for (const int n : *near)
                    if (kept[size_t(n)].intersects(box)) {
                        collides = true;
                        return;
                    }
        });
        if (collides) {
            m_hiddenLabels.push_back(number.rec);
        } else {
            numberGrid.insert(box, int(kept.size()));
            kept.push_back(box);
        }
    }
    std::sort(m_hiddenLabels.begin(), m_hiddenLabels.end());
    m_labelsLaidOut = true;
}
