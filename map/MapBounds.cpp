// Bounding boxes of objects and the extent of the whole map. A text's box is measured with the
// label font at the text's size, so texts need font metrics (a QGuiApplication, no widget).

#include "MapModel.h"

#include "DrawObject.h"

#include "Geometry.h"
#include "MapObjects.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>

#include <cmath>

namespace {

// Text metrics per (face, pixel height): creating fonts and metrics is the costly part, so they
// are made once per combination and kept.
class TextMeasurer
{
public:
    QSizeF measure(const QString &face, int pixelHeight, const QString &text)
    {
        const Key key{face, pixelHeight};
        auto it = m_fonts.find(key);
        if (it == m_fonts.end()) {
            if (m_fonts.size() > 256)
                m_fonts.clear();
            // The stored size is the full line height, as the renderer draws it.
            QFont font(face);
            font.setPixelSize(std::max(1, int(std::lround(emPixelsForCell(face, pixelHeight)))));
            font.setWeight(QFont::Normal);
            it = m_fonts.insert(key, FontEntry{QFontMetricsF(font), {}});
        }
        // Labels repeat (a street's name stands along it many times): shaping a text is the
        // expensive part, so widths are kept per font.
        auto width = it->widths.constFind(text);
        if (width == it->widths.constEnd()) {
            if (it->widths.size() > 100000)
                it->widths.clear();
            width = it->widths.insert(text, it->metrics.horizontalAdvance(text));
        }
        return QSizeF(*width, it->metrics.height());
    }

private:
    struct Key {
        QString face;
        int height;
        bool operator==(const Key &o) const { return height == o.height && face == o.face; }
    };
    struct FontEntry {
        QFontMetricsF metrics;
        QHash<QString, qreal> widths;
    };
    friend size_t qHash(const Key &k, size_t seed) { return qHashMulti(seed, k.face, k.height); }
    QHash<Key, FontEntry> m_fonts;
};

TextMeasurer &measurer()
{
    static TextMeasurer instance;
    return instance;
}

void setBoxCorners(TXemMapObjectMem &rec, float minX, float minY, float maxX, float maxY)
{
    rec.Corners[0] = TXemPoint{minX, minY};
    rec.Corners[1] = TXemPoint{maxX, minY};
    rec.Corners[2] = TXemPoint{maxX, maxY};
    rec.Corners[3] = TXemPoint{minX, maxY};
}

// Largest font pixel height we let the font engine build; larger sizes are measured at this
// height and scaled, which keeps absurd sizes from damaged maps cheap.
constexpr int kMaxMeasuredHeight = 2000;

} // namespace

QSizeF MapModel::textBoxSize(const TXemMapText &text, const TXemTextFaces &faces)
{
    // Small sizes are measured a hundred times larger and scaled back (font engines round
    // pixel sizes to whole pixels).
    const double d = text.FontSize >= 10 ? 1.0 : 100.0;
    double height = std::round(double(text.FontSize) * d);
    if (!std::isfinite(height) || height < 1)
        height = 1;
    const int measured = int(std::min<double>(height, kMaxMeasuredHeight));
    const QString &face = text.FontIndex == 1 ? faces.Face1 : faces.Face;
    QSizeF size = measurer().measure(face, measured, text.Text);
    size *= height / measured;
    return size / d;
}

void MapModel::CalcBounds(TXemMapObjectMem &rec, const TXemTextFaces &faces)
{
    const float halfPen = rec.Pen.Width / 2;
    switch (rec.Kind) {
    case cText: {
        const TXemMapText text = xem::decodeText(rec);
        const QSizeF size = textBoxSize(text, faces);
        const float x = text.X, y = text.Y;
        const float w = float(size.width()), h = float(size.height());
        float x1 = x + w, y1 = y, x2 = x + w, y2 = y + h, x3 = x, y3 = y + h;
        const double angle = text.Angle / 10.0;
        RotatePoint(x1, y1, x, y, angle);
        RotatePoint(x2, y2, x, y, angle);
        RotatePoint(x3, y3, x, y, angle);
        rec.Corners[0] = TXemPoint{x, y};
        rec.Corners[1] = TXemPoint{x1, y1};
        rec.Corners[2] = TXemPoint{x2, y2};
        rec.Corners[3] = TXemPoint{x3, y3};
        return;
    }
    case cBitmap: {
        const TXemMapBitmap *bmp = xem::bitmap(rec);
        if (!bmp)
            return;
        float minX = bmp->Corners[0].X, maxX = minX, minY = bmp->Corners[0].Y, maxY = minY;
        for (const TXemPoint &p : bmp->Corners) {
            minX = std::min(minX, p.X);
            maxX = std::max(maxX, p.X);
            minY = std::min(minY, p.Y);
            maxY = std::max(maxY, p.Y);
        }
        setBoxCorners(rec, minX, minY, maxX, maxY);
        return;
    }
    case cZametka: {
        float x = 0, y = 0;
        if (xem::noteAnchor(rec, x, y))
            setBoxCorners(rec, x, y, x, y);
        return;
    }
    case cGroup: {
        const TXemMapList *list = xem::members(rec);
        if (!list || list->empty())
            return;
        bool first = true;
        float minX = 0, minY = 0, maxX = 0, maxY = 0;
        for (TXemMapObjectMem *member : *list) {
            CalcBounds(*member, faces);
            float a, b, c, e;
            xem::cornerBox(*member, a, b, c, e);
            if (first) {
                minX = a, minY = b, maxX = c, maxY = e;
                first = false;
            } else {
                minX = std::min(minX, a), minY = std::min(minY, b), maxX = std::max(maxX, c), maxY = std::max(maxY, e);
            }
        }
        setBoxCorners(rec, minX - halfPen, minY - halfPen, maxX + halfPen, maxY + halfPen);
        return;
    }
    default: {
        const TXemPoint *pts = xem::points(rec);
        if (!pts)
            return;
        float minX = pts[0].X, maxX = minX, minY = pts[0].Y, maxY = minY;
        for (int i = 1; i < rec.PointCount; ++i) {
            const float x = pts[i].X, y = pts[i].Y;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
        setBoxCorners(rec, minX - halfPen, minY - halfPen, maxX + halfPen, maxY + halfPen);
        return;
    }
    }
}

void MapModel::CalcExtent()
{
    const TXemMapList &list = ObjectList;
    if (list.empty()) {
        Extent = TXemMapExtent();
        return;
    }
    TXemMapExtent e;
    e.MinX = e.MaxX = list.front()->Corners[0].X;
    e.MinY = e.MaxY = list.front()->Corners[0].Y;
    for (const TXemMapObjectMem *rec : list) {
        for (int corner : {0, 2}) {
            const float x = rec->Corners[corner].X, y = rec->Corners[corner].Y;
            e.MinX = std::min(e.MinX, x);
            e.MinY = std::min(e.MinY, y);
            e.MaxX = std::max(e.MaxX, x);
            e.MaxY = std::max(e.MaxY, y);
        }
    }
    Extent = e;
}

void MapModel::extendExtent(const TXemMapObjectMem &rec)
{
    for (int corner : {0, 2}) {
        const float x = rec.Corners[corner].X, y = rec.Corners[corner].Y;
        Extent.MinX = std::min(Extent.MinX, x);
        Extent.MinY = std::min(Extent.MinY, y);
        Extent.MaxX = std::max(Extent.MaxX, x);
        Extent.MaxY = std::max(Extent.MaxY, y);
    }
}
