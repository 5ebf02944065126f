#include "DrawObject.h"

#include "XemIcon.h"

#include <QPaintEngine>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

uint32_t StyleHash(const void *key, int size)
{
    const auto *bytes = static_cast<const uint8_t *>(key);
    uint32_t h = 0;
    for (int i = 0; i < size; ++i) {
        uint32_t word = 0;
        for (int b = 0; b < 4 && i + b < size; ++b)
            word |= uint32_t(bytes[i + b]) << (8 * b);
        h = ((h << 5) | (h >> 27)) ^ word;
    }
    return h;
}

namespace {

// Dash patterns of one-pixel raster pens, in pixels.
const QList<qreal> kRasterDash = {18, 6};
const QList<qreal> kRasterDot = {3, 3};
const QList<qreal> kRasterDashDot = {9, 6, 3, 6};
const QList<qreal> kRasterDashDotDot = {9, 3, 3, 3, 3, 3};
// Dash patterns of the smooth back end, in pen widths.
const QList<qreal> kSmoothDash = {3, 1};
const QList<qreal> kSmoothDot = {1, 1};
const QList<qreal> kSmoothDashDot = {3, 1, 1, 1};
const QList<qreal> kSmoothDashDotDot = {3, 1, 1, 1, 1, 1};
// Geometric dashes drawn with square caps: each dash grows by one width, so 2 + 2 shows as
// three widths of dash and one of gap.
const QList<qreal> kGeometricDash = {2, 2};

const QList<qreal> *dashPattern(int style, bool smooth)
{
    switch (style) {
    case psDash:
        return smooth ? &kSmoothDash : &kRasterDash;
    case psDot:
        return smooth ? &kSmoothDot : &kRasterDot;
    case psDashDot:
        return smooth ? &kSmoothDashDot : &kRasterDashDot;
    case psDashDotDot:
        return smooth ? &kSmoothDashDotDot : &kRasterDashDotDot;
    default:
        return nullptr;
    }
}

Qt::BrushStyle hatch(int style)
{
    switch (style) {
    case bsHorizontal:
        return Qt::HorPattern;
    case bsVertical:
        return Qt::VerPattern;
    case bsFDiagonal:
        return Qt::FDiagPattern;
    case bsBDiagonal:
        return Qt::BDiagPattern;
    case bsCross:
        return Qt::CrossPattern;
    case bsDiagCross:
        return Qt::DiagCrossPattern;
    case bsClear:
        return Qt::NoBrush;
    default:
        return Qt::SolidPattern;
    }
}

// The smooth back end puts pixel centres on integer coordinates: one-pixel lines through
// integer points then cover exactly one row of pixels, as the plain back end's do.
constexpr qreal kPixelCentre = 0.5;

} // namespace

TDrawObject::TDrawObject()
{
    m_fonts.reserve(FontCacheSize);
}

TDrawObject::~TDrawObject() = default;

void TDrawObject::setCanvas(QPainter *canvas)
{
    m_canvas = canvas;
    invalidateState();
}

void TDrawObject::invalidateState()
{
    m_penApplied = false;
    m_brushApplied = false;
    if (m_canvas)
        applyHints();
}

void TDrawObject::setUseGDIPlus(bool smooth)
{
    if (m_smooth == smooth)
        return;
    m_smooth = smooth;
    invalidateState();
}

void TDrawObject::setSmoothingMode(TXemSmoothingMode mode)
{
    if (m_smoothing == mode)
        return;
    m_smoothing = mode;
    if (m_canvas)
        applyHints();
}

bool TDrawObject::smoothEdges() const
{
    return m_smooth && (m_smoothing == xemSmoothingModeHighQuality || m_smoothing == xemSmoothingModeAntiAlias);
}

void TDrawObject::applyHints()
{
    m_canvas->setRenderHint(QPainter::Antialiasing, smoothEdges());
    m_canvas->setRenderHint(QPainter::SmoothPixmapTransform, smoothEdges());
    m_canvas->setRenderHint(QPainter::TextAntialiasing, true);
    m_canvas->setBackgroundMode(Qt::TransparentMode);
}

QColor TDrawObject::colour(int32_t color) const
{
    return colorFromTColor(color);
}

void TDrawObject::ensurePen()
{
    const LineStyle caps = m_lineStyle;
    if (m_penApplied && !m_piecesActive && m_appliedPen == m_pen && m_appliedSmooth == m_smooth
        && m_appliedPenAlpha == m_alpha && m_appliedLineStyle == caps)
        return;
    m_piecesActive = false;
    m_penApplied = true;
    m_appliedPen = m_pen;
    m_appliedSmooth = m_smooth;
    m_appliedPenAlpha = m_alpha;
    m_appliedLineStyle = caps;

    if (m_pen.Style == psClear) {
        m_canvas->setPen(Qt::NoPen);
        return;
    }
    const PenEntry &entry = cachedPen();
    m_canvas->setPen(entry.pen);
    m_piecesPen = entry.pieces;
    m_piecesDots = entry.dots;
}

TDrawObject::PenEntry &TDrawObject::cachedPen()
{
    PenKey key;
    std::memset(&key, 0, sizeof(key));
    key.color = m_pen.Color;
    key.style = m_pen.Style;
    key.width = m_pen.Width;
    key.geometric = m_pen.Geometric;
    key.smooth = m_smooth;
    key.alpha = m_smooth ? m_alpha : 255;
    key.caps = m_lineStyle;
    const uint32_t hash = StyleHash(&key, sizeof(key));
    auto matches = [&](const PenEntry &e) { return e.hash == hash && std::memcmp(&e.key, &key, sizeof(key)) == 0; };
    if (m_lastPen >= 0 && matches(m_pens[size_t(m_lastPen)])) {
        ++m_pens[size_t(m_lastPen)].uses;
        return m_pens[size_t(m_lastPen)];
    }
    for (size_t i = 0; i < m_pens.size(); ++i)
        if (matches(m_pens[i])) {
            ++m_pens[i].uses;
            m_lastPen = int(i);
            return m_pens[i];
        }
    size_t slot = m_pens.size();
    if (m_pens.size() >= size_t(PenCacheSize)) {
        slot = 0;
        for (size_t i = 1; i < m_pens.size(); ++i)
            if (m_pens[i].uses < m_pens[slot].uses)
                slot = i;
    } else {
        m_pens.emplace_back();
    }
    PenEntry &e = m_pens[slot];
    e.hash = hash;
    e.key = key;
    e.uses = 1;
    m_lastPen = int(slot);

    QColor c = colour(m_pen.Color);
    if (m_smooth)
        c.setAlpha(m_alpha);
    const int width = std::max(1, m_pen.Width);
    QPen pen(c);
    pen.setWidth(width);
    Qt::PenCapStyle cap = m_lineStyle == SquareCaps ? Qt::SquareCap : Qt::RoundCap;
    pen.setJoinStyle(m_lineStyle == SquareCaps ? Qt::MiterJoin : Qt::RoundJoin);
    const QList<qreal> *dashes = nullptr;
    if (m_pen.Geometric) {
        dashes = m_pen.Style == psSolid || m_pen.Style == psInsideFrame ? nullptr : &kGeometricDash;
    } else if (m_smooth) {
        dashes = dashPattern(m_pen.Style, true);
        if (dashes)
            cap = Qt::FlatCap; // dash ends stay flat so the gaps keep their length
    } else if (width <= 1) {
        dashes = dashPattern(m_pen.Style, false);
        if (dashes)
            cap = Qt::FlatCap;
    } // a wide raster pen with a dash style is drawn solid
    pen.setCapStyle(cap);
    if (dashes)
        pen.setDashPattern(*dashes);
    e.pen = pen;
    e.pieces = pen;
    e.dots = cap == Qt::RoundCap;
    e.pieces.setCapStyle(cap == Qt::RoundCap ? Qt::FlatCap : cap);
    return e;
}

bool TDrawObject::strokeInPieces() const
{
    if (m_pen.Style == psClear || m_pen.Width < 2 || (m_smooth && m_alpha != 255))
        return false;
    // Square caps of a solid pen come with mitred joins, which segments cannot draw. (A wide
    // raster pen with a dash style is solid.)
    const bool dashed = m_smooth && m_pen.Style != psSolid && m_pen.Style != psInsideFrame;
    return dashed || m_pen.Geometric || m_lineStyle == RoundCaps;
}

void TDrawObject::drawDot(QPoint centre)
{
    const QRgb rgb = colour(m_pen.Color).rgb();
    const int width = m_pen.Width;
    if (const QPaintEngine *engine = m_canvas->paintEngine(); engine && engine->type() != QPaintEngine::Raster) {
        // A printer or a PDF file keeps shapes as shapes: the disk itself. (A sprite would come out
        // with a dark rim where the viewer smooths the edge of its transparent pixels.)
        m_canvas->save();
        m_canvas->setPen(Qt::NoPen);
        m_canvas->setBrush(QColor::fromRgb(rgb));
        m_canvas->drawEllipse(QPointF(centre), width / 2.0, width / 2.0);
        m_canvas->restore();
        return;
    }
    DotSprite *sprite = nullptr;
    const bool smooth = smoothEdges();
    // The smooth back end's canvas is translated by half a pixel, so its dots sit on pixel centres.
    const qreal offset = m_smooth ? kPixelCentre : 0;
    for (DotSprite &d : m_dots)
        if (d.colour == rgb && d.width == width && d.smooth == smooth && d.offset == offset) {
            sprite = &d;
            break;
        }
    if (!sprite) {
        if (m_dots.size() >= 16) {
            sprite = &*std::min_element(m_dots.begin(), m_dots.end(),
                                        [](const DotSprite &a, const DotSprite &b) { return a.uses < b.uses; });
        } else {
            m_dots.emplace_back();
            sprite = &m_dots.back();
        }
        // The disk of the pen's width around the sprite's middle point, drawn as the path stroker
        // would draw a round join there.
        const int c = width / 2 + 1, size = 2 * c + 1;
        sprite->colour = rgb;
        sprite->width = width;
        sprite->smooth = smooth;
        sprite->offset = offset;
        sprite->uses = 0;
        sprite->image = QImage(size, size, QImage::Format_ARGB32_Premultiplied);
        sprite->image.fill(Qt::transparent);
        QPainter p(&sprite->image);
        p.setRenderHint(QPainter::Antialiasing, smooth);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgb(rgb));
        p.drawEllipse(QPointF(c + offset, c + offset), width / 2.0, width / 2.0);
    }
    ++sprite->uses;
    const int c = sprite->width / 2 + 1;
    // Undo the canvas offset so the sprite lands on whole pixels.
    m_canvas->drawImage(QPointF(centre.x() - c - offset, centre.y() - c - offset), sprite->image);
}

void TDrawObject::strokePieces(const QPoint *points, int count, bool closed)
{
    // Every piece is drawn on its own, so a piece whose pixels cannot reach the rows that matter
    // is left out without changing those rows: half the pen, the dot's extra pixel, the smooth
    // canvas's half-pixel offset and the anti-aliased fringe lie within the pen's width + 2.
    const int pad = m_pen.Width + 2;
    const bool window = hasRowWindow();
    auto reaches = [&](int y0, int y1) {
        return !window || (std::max(y0, y1) + pad >= m_rowTop && std::min(y0, y1) - pad <= m_rowBottom);
    };
    m_segments.clear();
    for (int i = 0; i + 1 < count; ++i)
        if (reaches(points[i].y(), points[i + 1].y()))
            m_segments.emplace_back(points[i], points[i + 1]);
    if (closed && count > 2 && points[count - 1] != points[0] && reaches(points[count - 1].y(), points[0].y()))
        m_segments.emplace_back(points[count - 1], points[0]);
    m_canvas->setPen(m_piecesPen);
    m_piecesActive = true;
    if (!m_segments.empty())
        m_canvas->drawLines(m_segments.data(), int(m_segments.size()));
    if (m_piecesDots)
        for (int i = 0; i < count; ++i)
            if (reaches(points[i].y(), points[i].y()))
                drawDot(points[i]);
}

void TDrawObject::ensureBrush()
{
    if (m_brushApplied && m_appliedBrush == m_brush && m_appliedSmooth == m_smooth && m_appliedBrushAlpha == m_alpha)
        return;
    m_brushApplied = true;
    m_appliedBrush = m_brush;
    m_appliedBrushAlpha = m_alpha;
    // The pen is rebuilt too when the back end changed (both depend on it).
    if (m_appliedSmooth != m_smooth)
        m_penApplied = false;
    if (hatch(m_brush.Style) == Qt::NoBrush) {
        m_canvas->setBrush(Qt::NoBrush);
        return;
    }
    BrushKey key;
    std::memset(&key, 0, sizeof(key));
    key.color = m_brush.Color;
    key.style = m_brush.Style;
    key.smooth = m_smooth;
    key.alpha = m_smooth ? m_alpha : 255;
    const uint32_t hash = StyleHash(&key, sizeof(key));
    auto matches = [&](const BrushEntry &e) { return e.hash == hash && std::memcmp(&e.key, &key, sizeof(key)) == 0; };
    BrushEntry *entry = nullptr;
    if (m_lastBrush >= 0 && matches(m_brushes[size_t(m_lastBrush)]))
        entry = &m_brushes[size_t(m_lastBrush)];
    for (size_t i = 0; !entry && i < m_brushes.size(); ++i)
        if (matches(m_brushes[i])) {
            entry = &m_brushes[i];
            m_lastBrush = int(i);
        }
    if (!entry) {
        size_t slot = m_brushes.size();
        if (m_brushes.size() >= size_t(BrushCacheSize)) {
            slot = 0;
            for (size_t i = 1; i < m_brushes.size(); ++i)
                if (m_brushes[i].uses < m_brushes[slot].uses)
                    slot = i;
        } else {
            m_brushes.emplace_back();
        }
        entry = &m_brushes[slot];
        entry->hash = hash;
        entry->key = key;
        entry->uses = 0;
        QColor c = colour(m_brush.Color);
        if (m_smooth)
            c.setAlpha(m_alpha);
        entry->brush = QBrush(c, hatch(m_brush.Style));
        m_lastBrush = int(slot);
    }
    ++entry->uses;
    m_canvas->setBrush(entry->brush);
}

bool TDrawObject::fillBeyondWindow(const QPoint *points, int count) const
{
    if (!hasRowWindow() || m_brush.Style == bsClear)
        return false;
    int top = points[0].y(), bottom = top;
    for (int i = 1; i < count; ++i) {
        top = std::min(top, points[i].y());
        bottom = std::max(bottom, points[i].y());
    }
    return top < m_rowTop || bottom > m_rowBottom;
}

void TDrawObject::polygonInWindow(const QPoint *points, int count)
{
    // The fill through a clip of the window's rows: a fill's pixels in a row do not depend on the
    // rows around it, and a large area reaching over several bands is filled once per band only
    // where it matters. The outline is drawn after it without the clip, as the painter would
    // draw it after the fill in one call, because a clip moves the pixels of strokes.
    const QPaintDevice *device = m_canvas->device();
    const int width = device ? device->width() : 0;
    m_canvas->save();
    m_canvas->setClipRect(QRect(0, m_rowTop, width, m_rowBottom - m_rowTop + 1), Qt::IntersectClip);
    m_canvas->setPen(Qt::NoPen);
    if (m_smooth)
        m_canvas->translate(kPixelCentre, kPixelCentre);
    m_canvas->drawPolygon(points, count, Qt::OddEvenFill);
    m_canvas->restore();
    if (m_pen.Style == psClear)
        return;
    if (m_smooth)
        m_canvas->translate(kPixelCentre, kPixelCentre);
    if (strokeInPieces()) {
        strokePieces(points, count, true);
    } else {
        const QBrush brush = m_canvas->brush();
        m_canvas->setBrush(Qt::NoBrush);
        m_canvas->drawPolygon(points, count, Qt::OddEvenFill);
        m_canvas->setBrush(brush);
    }
    if (m_smooth)
        m_canvas->translate(-kPixelCentre, -kPixelCentre);
}

void TDrawObject::polygon(const QPoint *points, int count)
{
    if (!m_canvas || count < 2)
        return;
    ensureBrushAndPen();
    if (fillBeyondWindow(points, count)) {
        polygonInWindow(points, count);
        return;
    }
    if (m_smooth) {
        m_canvas->translate(kPixelCentre, kPixelCentre);
        if (strokeInPieces()) {
            m_canvas->setPen(Qt::NoPen);
            m_canvas->drawPolygon(points, count, Qt::OddEvenFill);
            strokePieces(points, count, true);
        } else {
            m_canvas->drawPolygon(points, count, Qt::OddEvenFill);
        }
        m_canvas->translate(-kPixelCentre, -kPixelCentre);
    } else if (strokeInPieces()) {
        m_canvas->setPen(Qt::NoPen);
        m_canvas->drawPolygon(points, count, Qt::OddEvenFill);
        strokePieces(points, count, true);
    } else {
        m_canvas->drawPolygon(points, count, Qt::OddEvenFill);
    }
}

void TDrawObject::polyline(const QPoint *points, int count)
{
    if (!m_canvas || count < 2 || m_pen.Style == psClear)
        return;
    ensurePen();
    const bool pieces = strokeInPieces();
    if (!pieces)
        trimToWindow(points, count);
    if (count < 2)
        return;
    if (m_smooth) {
        m_canvas->translate(kPixelCentre, kPixelCentre);
        if (pieces)
            strokePieces(points, count, false);
        else
            m_canvas->drawPolyline(points, count);
        m_canvas->translate(-kPixelCentre, -kPixelCentre);
    } else if (pieces) {
        strokePieces(points, count, false);
    } else {
        m_canvas->drawPolyline(points, count);
    }
}

void TDrawObject::trimToWindow(const QPoint *&points, int &count) const
{
    // Only the plain back end: an anti-aliased stroke of a path comes out a little different
    // all along when the path is shortened.
    if (!hasRowWindow() || m_smooth)
        return;
    // An aliased polyline's pixels near a vertex depend only on the two segments that meet there
    // (the join; a cap at an end), within the pen's width (a mitre reaches at most the width from
    // the vertex). So the runs of segments before the first and after the last that can reach
    // the window are left out: the vertices where the cut falls lie beyond the window by more
    // than that. A dash pattern runs on from the start, so a dashed line keeps its head.
    const int pad = m_pen.Width + 4;
    auto reaches = [&](const QPoint &a, const QPoint &b) {
        return std::max(a.y(), b.y()) + pad >= m_rowTop && std::min(a.y(), b.y()) - pad <= m_rowBottom;
    };
    int first = 0;
    const bool dashed = m_canvas->pen().style() != Qt::SolidLine;
    if (!dashed)
        while (first + 1 < count && !reaches(points[first], points[first + 1]))
            ++first;
    int last = count - 2; // the last segment kept
    while (last >= first && !reaches(points[last], points[last + 1]))
        --last;
    if (last < first) {
        count = 0;
        return;
    }
    points += first;
    count = last - first + 2;
}

void TDrawObject::bezier(const QPoint *points, int count)
{
    if (!m_canvas || count < 4 || m_pen.Style == psClear)
        return;
    m_path.clear();
    m_path.moveTo(points[0]);
    for (int i = 1; i + 2 < count; i += 3)
        m_path.cubicTo(points[i], points[i + 1], points[i + 2]);
    ensurePen();
    const QBrush saved = m_canvas->brush();
    m_canvas->setBrush(Qt::NoBrush);
    if (m_smooth)
        m_canvas->translate(kPixelCentre, kPixelCentre);
    m_canvas->drawPath(m_path);
    if (m_smooth)
        m_canvas->translate(-kPixelCentre, -kPixelCentre);
    m_canvas->setBrush(saved);
}

void TDrawObject::closedBezier(const QPoint *points, int count)
{
    if (!m_canvas || count < 4)
        return;
    m_path.clear();
    m_path.setFillRule(Qt::OddEvenFill);
    m_path.moveTo(points[0]);
    for (int i = 1; i + 2 < count; i += 3)
        m_path.cubicTo(points[i], points[i + 1], points[i + 2]);
    m_path.closeSubpath();
    ensureBrushAndPen();
    if (m_smooth)
        m_canvas->translate(kPixelCentre, kPixelCentre);
    m_canvas->drawPath(m_path);
    if (m_smooth)
        m_canvas->translate(-kPixelCentre, -kPixelCentre);
}

void TDrawObject::ellipse(const QRect &rect)
{
    if (!m_canvas)
        return;
    ensureBrushAndPen();
    if (m_smooth) {
        m_canvas->translate(kPixelCentre, kPixelCentre);
        m_canvas->drawEllipse(rect);
        m_canvas->translate(-kPixelCentre, -kPixelCentre);
    } else {
        m_canvas->drawEllipse(rect);
    }
}

void TDrawObject::dot(QPoint p)
{
    if (!m_canvas || m_pen.Style == psClear)
        return;
    ensurePen();
    if (m_pen.Width <= 1) {
        m_canvas->drawPoint(p);
        return;
    }
    // A round or square spot of the pen's width, filled in the pen colour.
    QColor c = colour(m_pen.Color);
    if (m_smooth)
        c.setAlpha(m_alpha);
    const qreal r = m_pen.Width / 2.0;
    const qreal off = m_smooth ? kPixelCentre : 0;
    const QRectF spot(p.x() + off - r, p.y() + off - r, m_pen.Width, m_pen.Width);
    if (m_lineStyle == SquareCaps) {
        m_canvas->fillRect(spot, c);
    } else {
        const QPen savedPen = m_canvas->pen();
        const QBrush savedBrush = m_canvas->brush();
        m_canvas->setPen(Qt::NoPen);
        m_canvas->setBrush(c);
        m_canvas->drawEllipse(spot);
        m_canvas->setPen(savedPen);
        m_canvas->setBrush(savedBrush);
    }
}

// ---- Fonts and text --------------------------------------------------------------------------

double emPixelsForCell(const QString &face, double cellPixels)
{
    // Em pixels per cell pixel of each face, measured once at a large size (shared by the
    // drawing threads).
    static std::mutex lock;
    static std::vector<std::pair<QString, double>> ratios;
    const std::lock_guard<std::mutex> guard(lock);
    double ratio = 0;
    for (const auto &r : ratios)
        if (r.first == face) {
            ratio = r.second;
            break;
        }
    if (ratio == 0) {
        QFont probe(face);
        probe.setPixelSize(100);
        const QFontMetricsF m(probe);
        ratio = m.height() > 0 ? 100.0 / m.height() : 1.0;
        ratios.emplace_back(face, ratio);
    }
    return cellPixels * ratio;
}

int TDrawObject::fontPixelSize(const QString &face, int size, bool bold, bool smooth)
{
    if (smooth) // an em size in pixels from the size handed over at the screen's resolution
        return std::max(1, int(std::lround(size * 73.0 / m_dpi)) + 1);
    // Plain fonts are asked for by cell height (ascent + descent).
    (void)bold;
    return std::max(1, int(std::lround(emPixelsForCell(face, size))));
}

TDrawObject::FontEntry &TDrawObject::font(const QString &face, int size, bool bold, bool smooth)
{
    struct Key {
        int32_t size;
        uint8_t bold, smooth;
    } key{size, uint8_t(bold), uint8_t(smooth)};
    const uint32_t hash = StyleHash(&key, sizeof(key)) ^ uint32_t(qHash(face));
    auto matches = [&](const FontEntry &e) {
        return e.hash == hash && e.size == size && e.bold == bold && e.smooth == smooth && e.face == face;
    };
    if (m_lastFont >= 0 && m_lastFont < int(m_fonts.size()) && matches(m_fonts[size_t(m_lastFont)])) {
        ++m_fonts[size_t(m_lastFont)].uses;
        return m_fonts[size_t(m_lastFont)];
    }
    for (size_t i = 0; i < m_fonts.size(); ++i)
        if (matches(m_fonts[i])) {
            ++m_fonts[i].uses;
            m_lastFont = int(i);
            return m_fonts[i];
        }
    size_t slot = m_fonts.size();
    if (m_fonts.size() >= size_t(FontCacheSize)) {
        slot = 0;
        for (size_t i = 1; i < m_fonts.size(); ++i)
            if (m_fonts[i].uses < m_fonts[slot].uses)
                slot = i;
    } else {
        m_fonts.emplace_back();
    }
    FontEntry &e = m_fonts[slot];
    e.hash = hash;
    e.face = face;
    e.size = size;
    e.bold = bold;
    e.smooth = smooth;
    e.uses = 1;
    e.extents.clear();
    e.font = QFont(face);
    e.font.setPixelSize(fontPixelSize(face, size, bold, smooth));
    e.font.setBold(bold);
    e.font.setKerning(false);
    e.metrics = QFontMetricsF(e.font);
    m_lastFont = int(slot);
    return e;
}

void TDrawObject::setFont(const QString &face, int size, int32_t color, bool bold)
{
    m_fontFace = face;
    m_fontSize = size;
    m_fontColor = color;
    m_fontBold = bold;
    m_fontByCell = false;
}

void TDrawObject::setTextObjectFont(const QString &face, int cellPixels, int32_t color)
{
    setFont(face, cellPixels, color, false);
    m_fontByCell = true;
}

QSize TDrawObject::textExtent(const QString &face, int size, bool bold, const QString &text)
{
    FontEntry &e = font(face, size, bold, m_smooth);
    const auto hit = e.extents.constFind(text);
    if (hit != e.extents.constEnd())
        return *hit;
    if (e.extents.size() > 4096)
        e.extents.clear();
    const QSize extent(int(std::ceil(e.metrics.horizontalAdvance(text))), int(std::ceil(e.metrics.height())));
    e.extents.insert(text, extent);
    return extent;
}

int TDrawObject::textReach(const QString &text)
{
    const FontEntry &e = font(m_fontFace, m_fontSize, m_fontBold, m_smooth && !m_fontByCell);
    return int(std::ceil(std::hypot(e.metrics.horizontalAdvance(text), e.metrics.height())));
}

QSize TDrawObject::textSize(const QString &text)
{
    const FontEntry &e = font(m_fontFace, m_fontSize, m_fontBold, m_smooth && !m_fontByCell);
    return QSize(int(std::ceil(e.metrics.horizontalAdvance(text))), int(std::ceil(e.metrics.height())));
}

void TDrawObject::text(int x, int y, bool halo, const QString &text, int angle)
{
    if (!m_canvas || text.isEmpty())
        return;
    const FontEntry &e = font(m_fontFace, m_fontSize, m_fontBold, m_smooth && !m_fontByCell);
    const QFont &f = e.font;
    const qreal ascent = e.metrics.ascent();
    QColor textColour = colour(m_fontColor);
    QColor brushColour = colour(m_brush.Color);
    if (m_smooth) {
        textColour.setAlpha(m_alpha);
        brushColour.setAlpha(m_alpha);
    }

    m_canvas->save();
    m_canvas->translate(x, y);
    if (angle != 0)
        m_canvas->rotate(-angle / 10.0);
    m_canvas->setFont(f);
    const QPointF baseline(0, ascent);
    if (halo) {
        if (m_smooth && m_alpha == 255) {
            // Four copies in the halo colour one pixel up, left, down and right, then the text.
            m_canvas->setPen(brushColour);
            static const QPointF offsets[4] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}};
            for (const QPointF &o : offsets)
                m_canvas->drawText(baseline + o, text);
            m_canvas->setPen(textColour);
            m_canvas->drawText(baseline, text);
        } else {
            m_path.clear();
            m_path.setFillRule(Qt::WindingFill);
            m_path.addText(baseline, f, text);
            QPen border(brushColour, 3);
            border.setJoinStyle(Qt::RoundJoin);
            m_canvas->strokePath(m_path, border);
            if (m_smooth) // letters filled from the same path, with alpha
                m_canvas->fillPath(m_path, textColour);
            else {
                m_canvas->setPen(textColour);
                m_canvas->drawText(baseline, text);
            }
        }
    } else {
        if (m_brush.Style == bsSolid) {
            // The box of textExtent(), in whole pixels.
            const QRectF box(0, 0, std::ceil(e.metrics.horizontalAdvance(text)), std::ceil(e.metrics.height()));
            m_canvas->fillRect(box, brushColour);
        }
        m_canvas->setPen(textColour);
        m_canvas->drawText(baseline, text);
    }
    m_canvas->restore(); // gives the painter back the pen and brush it held before
}

// ---- Pictures ---------------------------------------------------------------------------------

void TDrawObject::picture(int x, int y, const QImage &image)
{
    if (!m_canvas || image.isNull())
        return;
    if (m_smooth && m_alpha != 255) {
        m_canvas->setOpacity(m_alpha / 255.0);
        m_canvas->drawImage(x, y, image);
        m_canvas->setOpacity(1);
    } else {
        m_canvas->drawImage(x, y, image);
    }
}

void TDrawObject::pictureRect(const QRect &rect, const QImage &image)
{
    if (!m_canvas || image.isNull() || rect.isEmpty())
        return;
    if (m_smooth && m_alpha != 255)
        m_canvas->setOpacity(m_alpha / 255.0);
    m_canvas->drawImage(rect, image);
    if (m_smooth && m_alpha != 255)
        m_canvas->setOpacity(1);
}

void TDrawObject::pictureParallelogram(const QPointF &topLeft, const QPointF &topRight, const QPointF &bottomRight,
                                       const QImage &image)
{
    if (!m_canvas || image.isNull() || image.width() <= 0 || image.height() <= 0)
        return;
    const qreal w = image.width(), h = image.height();
    const QPointF right = topRight - topLeft;   // image x axis
    const QPointF down = bottomRight - topRight; // image y axis
    const QTransform t(right.x() / w, right.y() / w, down.x() / h, down.y() / h, topLeft.x(), topLeft.y());
    if (!t.isInvertible())
        return;
    m_canvas->save();
    m_canvas->setTransform(t, true);
    if (m_smooth && m_alpha != 255)
        m_canvas->setOpacity(m_alpha / 255.0);
    m_canvas->drawImage(QPointF(0, 0), image);
    m_canvas->restore();
}
