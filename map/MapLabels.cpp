// House-number labels and note icons, drawn by the renderer.
//
// A label is placed once per draw: the anchor is the middle of the object's box, or for a
// polygon whose middle lies outside it the inside point of a 10 x 10 grid nearest to the middle;
// the text is centred on the anchor in device pixels, OnPaintAddress may change everything, and
// raised buildings carry their label on the roof.

#include "MapRenderer.h"

#include "Geometry.h"
#include "MapObjects.h"
#include "XemIcon.h"

#include <cmath>
#include <cstring>

QString MapRenderer::addressLabelText(const TXemMapObjectMem &object)
{
    if (object.HasAddress != 1 || !object.AddressBlock)
        return QString();
    TXemMapAddress address;
    std::memcpy(&address, object.AddressBlock, sizeof(address));
    QString text = address.House.text();
    const QString second = address.House1.text();
    if (!second.isEmpty())
        text += QLatin1Char('/') + second;
    return text;
}

void MapRenderer::labelAnchor(const TXemMapObjectMem &object, float &x, float &y)
{
    const float x0 = object.Corners[0].X, y0 = object.Corners[0].Y;
    const float x2 = object.Corners[2].X, y2 = object.Corners[2].Y;
    x = x0 + std::fabs(x2 - x0) / 2;
    y = y0 + std::fabs(y2 - y0) / 2;
    const TXemPoint *pts = xem::points(object);
    if (object.Kind != cPolygon || !pts || object.PointCount < 3 || xem::insidePolygon(pts, object.PointCount, x, y))
        return;
    // A 10 x 10 grid over the box: columns at X1 + k w / 10 (k = 1..10), rows at Y1 + j h / 10
    // (j = 0..9); the inside point nearest to the middle wins, the first one found on ties.
    const double left = object.Corners[0].X, top = object.Corners[0].Y;
    const double w = std::fabs(double(object.Corners[1].X) - left);
    const double h = std::fabs(double(object.Corners[3].Y) - top);
    double best = -1;
    float bestX = x, bestY = y;
    for (int j = 0; j < 10; ++j) {
        const double gy = top + j * h / 10;
        for (int k = 1; k <= 10; ++k) {
            const double gx = left + k * w / 10;
            if (!xem::insidePolygon(pts, object.PointCount, gx, gy))
                continue;
            const double d = (gx - x) * (gx - x) + (gy - y) * (gy - y);
            if (best < 0 || d < best) {
                best = d;
                bestX = float(gx);
                bestY = float(gy);
            }
        }
    }
    x = bestX;
    y = bestY;
}

int MapRenderer::labelTextSize(int points) const
{
    // The point size at the device's resolution, plus the back end's own allowance.
    return int(std::lround(points * double(m_draw.dpi()) / 72.0)) + (m_draw.useGDIPlus() ? 2 : 4);
}

void MapRenderer::measureLabelProbe()
{
    const TXemMapOptions &o = *s.options;
    m_labelProbe = m_draw.textExtent(o.FontSystem(), labelTextSize(o.mpNumberDomSizeFont()), o.mpNumberDomBold(),
                                 QStringLiteral("WWWWWWWWWWWWW"));
}

bool MapRenderer::labelsActive() const
{
    const TXemMapOptions &o = *s.options;
    return m_view->scale() > o.MinScaleAddress() && (printing ? printNumberDom : o.mpNumberDom());
}

bool MapRenderer::placeLabel(const TXemMapObjectMem &rec, LabelPlacement &out, bool askHandler)
{
    const TXemMapOptions &o = *s.options;
    if (rec.HasAddress != 1 || !rec.AddressBlock || !labelsActive())
        return false;
    out.text = addressLabelText(rec);
    float ax = 0, ay = 0;
    labelAnchor(rec, ax, ay);
    m_view->worldToDevice(ax, ay);
    if (!std::isfinite(ax) || !std::isfinite(ay) || std::fabs(ax) > 1.0e9f || std::fabs(ay) > 1.0e9f)
        return false;
    const int32_t objectColor = rec.Brush.Color;
    out.fontSize = o.mpNumberDomSizeFont();
    out.extent = m_draw.textExtent(o.FontSystem(), labelTextSize(out.fontSize), o.mpNumberDomBold(), out.text.trimmed());
    out.x = roundEven(ax - out.extent.width() / 2.0);
    out.y = roundEven(ay - out.extent.height() / 2.0);
    bool visible = true;
    out.fontColor = ContrastColor(objectColor);
    out.background = objectColor;
    out.border = o.mpNumberDomBorderColor();
    if (askHandler && s.events->OnPaintAddress) {
        const QString measured = out.text.trimmed();
        s.events->OnPaintAddress(rec, visible, out.x, out.y, objectColor, out.fontColor, out.background, out.border,
                                 out.fontSize, out.text);
        if (out.fontSize != o.mpNumberDomSizeFont() || out.text.trimmed() != measured)
            out.extent = m_draw.textExtent(o.FontSystem(), labelTextSize(out.fontSize), o.mpNumberDomBold(), out.text);
    }
    return visible && !out.text.isEmpty();
}

bool MapRenderer::placeAddressLabel(const TXemMapObjectMem &rec, const TXemMapObjectMem *original, QPoint roofShift,
                                    LabelPlacement &out, Rows &rows)
{
    if (labelHidden(original) || !placeLabel(rec, out, true))
        return false;
    out.x += roofShift.x();
    out.y += roofShift.y();
    // The text box with room for the halo and for a back end that sets the text lower.
    const int h = out.extent.height();
    rows = Rows{out.y - h / 2 - 4, out.y + h + h / 2 + 4};
    return true;
}

void MapRenderer::drawAddressLabel(const LabelPlacement &label, uint8_t alpha)
{
    const TXemMapOptions &o = *s.options;
    const bool halo = o.mpNumberDomBorder();
    // A hatched brush leaves the text background transparent; its colour is the halo's.
    const TXemCanvasBrush labelBrush = halo ? TXemCanvasBrush{label.border, bsHorizontal}
                                            : TXemCanvasBrush{label.background, o.mpNumberDomFill() ? bsSolid : bsClear};
    m_draw.setBrush(labelBrush);
    m_draw.setAlpha(alpha);
    m_draw.setFont(o.FontSystem(), labelTextSize(label.fontSize), label.fontColor, o.mpNumberDomBold());
    m_draw.text(label.x, label.y, halo, label.text, 0);
}

void MapRenderer::iconLibrariesChanged()
{
    m_notePictures.clear();
}

void MapRenderer::iconComponentDestroyed()
{
    m_notePictures.clear();
    m_noteIcons = nullptr;
}

QImage MapRenderer::notePicture(const TXemMapObjectMem &rec)
{
    MapRenderer &owner = source();
    const std::lock_guard<std::mutex> lock(owner.m_cacheLock);
    return owner.notePictureLocked(rec);
}

QImage MapRenderer::notePictureLocked(const TXemMapObjectMem &rec)
{
    TXemIcon *icons = s.icons;
    if (!icons) {
        if (!m_builtinIcons) {
            m_builtinIcons = std::make_unique<TXemIcon>();
            loadBuiltinLibrary(*m_builtinIcons);
        }
        icons = m_builtinIcons.get();
    }
    if (icons != m_noteIcons) {
        if (m_noteIcons)
            m_noteIcons->DetachClient(this);
        m_notePictures.clear();
        m_noteIcons = icons;
        icons->AttachClient(this);
    }
    if (m_errorIcon.isNull())
        m_errorIcon = errorIconPicture().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Both names as stored (two ShortString[30] after the point); shorter records are decoded.
    constexpr int namesOffset = 8, namesSize = 62;
    // Looked up without copying the names (every note of every render asks); copied on insertion.
    const QByteArray key = rec.PointCount >= namesOffset + namesSize
        ? QByteArray::fromRawData(static_cast<const char *>(rec.ShapeData) + namesOffset, namesSize)
        : QByteArray();
    if (!key.isEmpty()) {
        const auto hit = m_notePictures.constFind(key);
        if (hit != m_notePictures.constEnd())
            return hit->isNull() ? m_errorIcon : *hit;
    }
    const TXemMapZametka note = xem::decodeNote(rec);
    const QImage *picture = icons->GetPicture(note.NameLib, note.NamePic);
    // Kept in the raster engine's own format, so that drawing does not convert it every time.
    const QImage copy = picture && !picture->isNull() ? picture->convertToFormat(QImage::Format_ARGB32_Premultiplied) : QImage();
    if (!key.isEmpty())
        m_notePictures.insert(QByteArray(key.constData(), key.size()), copy);
    return copy.isNull() ? m_errorIcon : copy;
}
