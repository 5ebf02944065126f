#pragma once
// TDrawObject: the drawing back end of the map. Callers compute what to draw (device points,
// rectangles, pictures, label positions) and hand it here; TDrawObject decides how it looks on
// its QPainter. It has two back ends behind one interface:
//   plain  - aliased drawing without alpha; one-pixel pens follow the classic raster dash
//            patterns and wide pens drawn with a dash style come out solid, as on a raster
//            canvas whose wide cosmetic pens cannot be dashed;
//   smooth - anti-aliasing (by smoothing mode), alpha on every colour, dash patterns scaled by
//            the pen width, pixel centres on integer coordinates (crisp one-pixel lines).
// All coordinates are device pixels of the canvas. Colours are TColor values ($00BBGGRR).
//
// Pen and brush are described by small records; the QPainter pen and brush are rebuilt only
// when the described state differs from what the painter already holds, because QPainter state
// changes are costly. Fonts and their metrics are kept in a small least-used cache.

#include "XemMapOptions.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QLine>
#include <QPainterPath>
#include <QBrush>
#include <QPen>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>

#include <climits>
#include <cstdint>
#include <vector>

class QPainter;

// TPenStyle values of the map records.
enum TPenStyle : int { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
// TBrushStyle values of the map records.
enum TBrushStyle : int { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

// Line styles an OnPaintPolyLineEvent handler may choose for a line.
enum TXemLineStyle : int { xemLineStandart = 0, xemLineRailRoad = 1 };

// The canvas pen in device pixels, as the render sets it up for an object (and as an
// OnPaintObject handler may change it).
struct TXemCanvasPen {
    int32_t Color = 0;
    int Style = psSolid;
    int Width = 1;
    // A geometric pen keeps its dash style at any width in both back ends (railroad dashes).
    bool Geometric = false;
    bool operator==(const TXemCanvasPen &) const = default;
};

// The canvas brush (TColor and TBrushStyle).
struct TXemCanvasBrush {
    int32_t Color = 0xFFFFFF;
    int Style = bsSolid;
    bool operator==(const TXemCanvasBrush &) const = default;
};

// Em size in pixels of a font of `face` whose cell (ascent + descent, the full line height) is
// `cellPixels` high. Text objects store their size as this full line height: their boxes are
// measured and their characters drawn at the em size given here.
double emPixelsForCell(const QString &face, double cellPixels);

// 32-bit hash of a key: start 0; for each byte position i, rotate left by 5 and xor the 32-bit
// little-endian word read at byte i (bytes beyond the key read as 0).
uint32_t StyleHash(const void *key, int size);

class TDrawObject
{
public:
    // Caps and joins of wide pens.
    enum LineStyle { RoundCaps = 0, SquareCaps = 1 };

    TDrawObject();
    ~TDrawObject();
    TDrawObject(const TDrawObject &) = delete;
    TDrawObject &operator=(const TDrawObject &) = delete;

    // The painter drawn on (not owned); its pen, brush and hints are set by TDrawObject from now
    // on. nullptr detaches.
    void setCanvas(QPainter *canvas);
    QPainter *canvas() const { return m_canvas; }
    // Someone else drew on the canvas (an event handler): forget what the painter holds.
    void invalidateState();

    void setUseGDIPlus(bool smooth);
    bool useGDIPlus() const { return m_smooth; }
    void setSmoothingMode(TXemSmoothingMode mode);
    TXemSmoothingMode smoothingMode() const { return m_smoothing; }
    // Opacity applied to everything the smooth back end draws (0..255).
    void setAlpha(uint8_t alpha) { m_alpha = alpha; }
    uint8_t alpha() const { return m_alpha; }
    void setLineStyle(LineStyle style) { m_lineStyle = style; }
    LineStyle lineStyle() const { return m_lineStyle; }
    // Pixels per inch of the device, used to turn label point sizes into pixels.
    void setDpi(int dpi) { m_dpi = dpi > 0 ? dpi : 96; }
    int dpi() const { return m_dpi; }

    void setPen(const TXemCanvasPen &pen) { m_pen = pen; }
    const TXemCanvasPen &pen() const { return m_pen; }
    void setBrush(const TXemCanvasBrush &brush) { m_brush = brush; }
    const TXemCanvasBrush &brush() const { return m_brush; }

    // Shapes with the current pen and brush.
    void polygon(const QPoint *points, int count);
    void polyline(const QPoint *points, int count);
    // Cubic Bezier curves: points 0, then three points per segment (incomplete tails are dropped).
    void bezier(const QPoint *points, int count);
    // The same curve closed back to its first point, filled and outlined.
    void closedBezier(const QPoint *points, int count);
    void ellipse(const QRect &rect);
    // A dot of the pen's width (round unless square caps are asked for).
    void dot(QPoint p);

    // Text state: face, size (plain: cell height in pixels; smooth: the size the label and text
    // code hands over, turned into an em size in pixels), colour and weight.
    void setFont(const QString &face, int size, int32_t color, bool bold);
    // Text-object font: `cellPixels` is the full line height in both back ends (emPixelsForCell).
    void setTextObjectFont(const QString &face, int cellPixels, int32_t color);
    // Draws `text` with its top-left at (x, y), turned counter-clockwise by angle / 10 degrees.
    // halo: a border in the brush colour around the letters and no background; otherwise a
    // solid brush fills the text box first.
    void text(int x, int y, bool halo, const QString &text, int angle);
    // How far from its top-left corner text() can reach with the current text state at any angle:
    // the diagonal of the text's box, in whole pixels.
    int textReach(const QString &text);
    // Width and height of `text` in the current text state (the box text() draws it in).
    QSize textSize(const QString &text);
    // Width and height of `text` in the font the back end would use for (face, size, bold).
    QSize textExtent(const QString &face, int size, bool bold, const QString &text);

    // Pictures: at a point (natural size), stretched into a rectangle, and mapped onto the
    // parallelogram whose first three corners are given (top-left, top-right, bottom-right of
    // the picture).
    void picture(int x, int y, const QImage &image);
    void pictureRect(const QRect &rect, const QImage &image);
    void pictureParallelogram(const QPointF &topLeft, const QPointF &topRight, const QPointF &bottomRight, const QImage &image);

    // Rows of the canvas that matter (a band drawn on its own picture): the pieces of a stroke
    // drawn segment by segment that cannot reach them are left out. INT_MIN, INT_MAX: all rows.
    void setRowWindow(int top, int bottom)
    {
        m_rowTop = top;
        m_rowBottom = bottom;
    }
    bool hasRowWindow() const { return m_rowTop != INT_MIN || m_rowBottom != INT_MAX; }

    // Cache statistics (tests).
    int cachedFonts() const { return int(m_fonts.size()); }
    int cachedPens() const { return int(m_pens.size()); }
    int cachedBrushes() const { return int(m_brushes.size()); }
    static constexpr int FontCacheSize = 50;
    static constexpr int PenCacheSize = 30;
    static constexpr int BrushCacheSize = 30;

private:
    struct FontEntry {
        uint32_t hash = 0;
        QString face;
        int size = 0;
        bool bold = false;
        bool smooth = false;
        int uses = 0;
        QFont font;
        QFontMetricsF metrics{QFont()};
        // Measured texts (labels repeat from render to render); emptied when it grows large.
        QHash<QString, QSize> extents;
    };

    QColor colour(int32_t color) const;
    void applyHints();
    void ensurePen();
    void ensureBrush();
    void ensureBrushAndPen()
    {
        ensureBrush();
        ensurePen();
    }
    FontEntry &font(const QString &face, int size, bool bold, bool smooth);
    int fontPixelSize(const QString &face, int size, bool bold, bool smooth);
    bool smoothEdges() const;

    QPainter *m_canvas = nullptr;
    bool m_smooth = false;
    TXemSmoothingMode m_smoothing = xemSmoothingModeAntiAlias;
    uint8_t m_alpha = 255;
    LineStyle m_lineStyle = RoundCaps;
    int m_dpi = 96;

    TXemCanvasPen m_pen;
    TXemCanvasBrush m_brush;

    // What the painter holds (valid while m_penApplied / m_brushApplied).
    bool m_penApplied = false;
    bool m_brushApplied = false;
    TXemCanvasPen m_appliedPen;
    TXemCanvasBrush m_appliedBrush;
    bool m_appliedSmooth = false;
    uint8_t m_appliedPenAlpha = 255;
    uint8_t m_appliedBrushAlpha = 255;
    LineStyle m_appliedLineStyle = RoundCaps;

    QString m_fontFace;
    int m_fontSize = 10;
    int32_t m_fontColor = 0;
    bool m_fontBold = false;
    bool m_fontByCell = false; // the size is a cell height whatever the back end

    std::vector<FontEntry> m_fonts;
    int m_lastFont = -1;
    QPainterPath m_path; // kept as a member to reuse its allocation

    // Wide outlines are drawn as separate segments (the raster engine's fast line rasteriser)
    // plus round dots at the vertices instead of through the general path stroker, which is many
    // times slower (with anti-aliasing ten times); the union of segments and dots is the
    // round-joined stroke. In the smooth back end only for opaque pens, where overlapping pieces
    // cannot show.
    bool strokeInPieces() const;
    // A filled polygon that reaches beyond the row window; and its drawing for that case.
    bool fillBeyondWindow(const QPoint *points, int count) const;
    // Narrows a polyline stroked as one path to the part that can reach the row window.
    void trimToWindow(const QPoint *&points, int &count) const;
    void polygonInWindow(const QPoint *points, int count);
    void strokePieces(const QPoint *points, int count, bool closed);
    void drawDot(QPoint centre);
    // Pens and brushes as the painter wants them, built once per style: QPen and QBrush allocate
    // when they are made, and a map uses few styles over and over. Keyed by StyleHash of the
    // key; the last hit is tried first; a full cache replaces its least used entry.
    struct PenKey {
        int32_t color;
        int32_t style;
        int32_t width;
        uint8_t geometric, smooth, alpha, caps;
    };
    struct PenEntry {
        uint32_t hash = 0;
        PenKey key{};
        int uses = 0;
        QPen pen;
        QPen pieces; // the same pen with flat caps for drawing in pieces
        bool dots = false;
    };
    struct BrushKey {
        int32_t color;
        int32_t style;
        uint8_t smooth, alpha, pad[2];
    };
    struct BrushEntry {
        uint32_t hash = 0;
        BrushKey key{};
        int uses = 0;
        QBrush brush;
    };
    PenEntry &cachedPen();
    std::vector<PenEntry> m_pens;
    std::vector<BrushEntry> m_brushes;
    int m_lastPen = -1;
    int m_lastBrush = -1;

    QPen m_piecesPen;          // the current pen with flat (or square) caps, built with it
    bool m_piecesDots = false; // round joins and caps need dots at the vertices
    bool m_piecesActive = false;
    std::vector<QLine> m_segments; // kept as a member to reuse its allocation
    int m_rowTop = INT_MIN, m_rowBottom = INT_MAX;
    struct DotSprite {
        QRgb colour = 0;
        int width = 0;
        bool smooth = false;
        qreal offset = 0;
        QImage image;
        int uses = 0;
    };
    std::vector<DotSprite> m_dots;
};
