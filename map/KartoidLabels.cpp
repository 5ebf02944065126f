// House-number labels and note icons of the map control.
//
// A label is placed once per draw: the anchor is the middle of the object's box, or for a
// polygon whose middle lies outside it the inside point of a 10 x 10 grid nearest to the middle;
// the text is centred on the anchor in device pixels, OnPaintAddress may change everything, and
// raised buildings carry their label on the roof.

#include "KartoidRenderer.h"

#include "Geometry.h"
#include "MapObjects.h"
#include "XemIcon.h"

#include <cmath>
#include <cstring>

namespace {

// Even-odd test of a world point against a polygon's stored points.
bool insidePolygon(const TXemPoint *pts, int count, double x, double y)
{
    bool inside = false;
    for (int i = 0, j = count - 1; i < count; j = i++) {
        const double xi = pts[i].X, yi = pts[i].Y, xj = pts[j].X, yj = pts[j].Y;
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

} // namespace

QString TKartoid::addressLabelText(const TXemMapObjectMem &object)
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

void TKartoid::labelAnchor(const TXemMapObjectMem &object, float &x, float &y) const
{
    const float x0 = object.Corners[0].X, y0 = object.Corners[0].Y;
    const float x2 = object.Corners[2].X, y2 = object.Corners[2].Y;
    x = x0 + std::fabs(x2 - x0) / 2;
    y = y0 + std::fabs(y2 - y0) / 2;
    const TXemPoint *pts = xem::points(object);
    if (object.Kind != cPolygon || !pts || object.PointCount < 3 || insidePolygon(pts, object.PointCount, x, y))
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
            if (!insidePolygon(pts, object.PointCount, gx, gy))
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

int KartoidRenderer::labelTextSize(int points) const
{
    // The point size at the device's resolution, plus the back end's own allowance.
    return int(std::lround(points * double(draw.dpi()) / 72.0)) + (draw.useGDIPlus() ? 2 : 4);
}

void KartoidRenderer::measureLabelProbe()
{
    const TXemMapOptions &o = map.Options();
    labelProbe = draw.textExtent(o.FontSystem(), labelTextSize(o.mpNumberDomSizeFont()), o.mpNumberDomBold(),
                                 QStringLiteral("WWWWWWWWWWWWW"));
}

void KartoidRenderer::drawAddressLabel(const TXemMapObjectMem &rec, QPoint roofShift, uint8_t alpha)
{
    TKartoid &m = map;
    const TXemMapOptions &o = m.m_options;
    if (!(m.m_scale > o.MinScaleAddress()) || rec.HasAddress != 1 || !rec.AddressBlock)
        return;
    if (printing ? !printNumberDom : !o.mpNumberDom())
        return;
    QString text = TKartoid::addressLabelText(rec);
    float ax = 0, ay = 0;
    m.labelAnchor(rec, ax, ay);
    m.MapToScreen(ax, ay);
    if (!std::isfinite(ax) || !std::isfinite(ay) || std::fabs(ax) > 1.0e9f || std::fabs(ay) > 1.0e9f)
        return;
    const TXemMapBrush brush = rec.Brush;
    const int32_t objectColor = brush.Color;
    int fontSize = o.mpNumberDomSizeFont();
    const QSize extent = draw.textExtent(o.FontSystem(), labelTextSize(fontSize), o.mpNumberDomBold(), text.trimmed());
    int x = roundEven(ax - extent.width() / 2.0);
    int y = roundEven(ay - extent.height() / 2.0);
    bool visible = true;
    int32_t fontColor = TKartoid::ContrastColor(objectColor);
    int32_t background = objectColor;
    int32_t border = o.mpNumberDomBorderColor();
    if (m.OnPaintAddress)
        m.OnPaintAddress(rec, visible, x, y, objectColor, fontColor, background, border, fontSize, text);
    if (!visible || text.isEmpty())
        return;
    TXemCanvasBrush labelBrush{background, o.mpNumberDomFill() ? bsSolid : bsClear};
    x += roofShift.x();
    y += roofShift.y();
    const bool halo = o.mpNumberDomBorder();
    if (halo) // a hatched brush leaves the text background transparent; its colour is the halo's
        labelBrush = TXemCanvasBrush{border, bsHorizontal};
    draw.setBrush(labelBrush);
    draw.setAlpha(alpha);
    draw.setFont(o.FontSystem(), labelTextSize(fontSize), fontColor, o.mpNumberDomBold());
    draw.text(x, y, halo, text, 0);
}

void KartoidRenderer::iconLibrariesChanged()
{
    notePictures.clear();
}

void KartoidRenderer::iconComponentDestroyed()
{
    notePictures.clear();
    noteIcons = nullptr;
}

QImage KartoidRenderer::notePicture(const TXemMapObjectMem &rec)
{
    TXemIcon *icons = map.m_xemMapIcon;
    if (!icons) {
        if (!builtinIcons) {
            builtinIcons = std::make_unique<TXemIcon>();
            loadBuiltinLibrary(*builtinIcons);
        }
        icons = builtinIcons.get();
    }
    if (icons != noteIcons) {
        if (noteIcons)
            noteIcons->DetachClient(this);
        notePictures.clear();
        noteIcons = icons;
        icons->AttachClient(this);
    }
    if (errorIcon.isNull())
        errorIcon = errorIconPicture().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Both names as stored (two ShortString[30] after the point); shorter records are decoded.
    constexpr int namesOffset = 8, namesSize = 62;
    const QByteArray key = rec.PointCount >= namesOffset + namesSize
        ? QByteArray(static_cast<const char *>(rec.ShapeData) + namesOffset, namesSize)
        : QByteArray();
    if (!key.isEmpty()) {
        const auto hit = notePictures.constFind(key);
        if (hit != notePictures.constEnd())
            return hit->isNull() ? errorIcon : *hit;
    }
    const TXemMapZametka note = xem::decodeNote(rec);
    const QImage *picture = icons->GetPicture(note.NameLib, note.NamePic);
    // Kept in the raster engine's own format, so that drawing does not convert it every time.
    const QImage copy = picture && !picture->isNull() ? picture->convertToFormat(QImage::Format_ARGB32_Premultiplied) : QImage();
    if (!key.isEmpty())
        notePictures.insert(key, copy);
    return copy.isNull() ? errorIcon : copy;
}

bool KartoidRenderer::drawNote(const TXemMapObjectMem &rec)
{
    TKartoid &m = map;
    float nx = 0, ny = 0;
    if (!xem::noteAnchor(rec, nx, ny))
        return false;
    const QImage picture = notePicture(rec);
    const QImage *image = &picture;
    m.MapToScreen(nx, ny);
    if (!std::isfinite(nx) || !std::isfinite(ny) || std::fabs(nx) > 1.0e9f || std::fabs(ny) > 1.0e9f)
        return false;
    const double factor = double(m.m_outputFactor) * (printing ? printPixelSize : 1.0);
    const int w = roundEven(image->width() * factor), h = roundEven(image->height() * factor);
    const QRect target(roundEven(nx - w / 2.0), roundEven(ny - h / 2.0), w, h);
    if (w == image->width() && h == image->height())
        draw.picture(target.x(), target.y(), *image);
    else
        draw.pictureRect(target, *image);
    return true;
}

QRect TKartoid::objectRefreshRect(int index)
{
    const TXemMapObjectMem *rec = Object(index);
    if (!rec)
        return QRect();
    syncOptions();
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        float x = rec->Corners[i].X, y = rec->Corners[i].Y;
        MapToScreen(x, y);
        if (!std::isfinite(x) || !std::isfinite(y))
            return QRect();
        if (i == 0 || x < minX)
            minX = x;
        if (i == 0 || x > maxX)
            maxX = x;
        if (i == 0 || y < minY)
            minY = y;
        if (i == 0 || y > maxY)
            maxY = y;
    }
    const float clampTo = 1.0e7f;
    QRect box(QPoint(int(std::clamp(minX, -clampTo, clampTo)), int(std::clamp(minY, -clampTo, clampTo))),
              QPoint(int(std::ceil(std::clamp(maxX, -clampTo, clampTo))), int(std::ceil(std::clamp(maxY, -clampTo, clampTo)))));
    const int grow = m_options.SizeRect() + 8;
    box.adjust(-grow, -grow, grow, grow);
    if (rec->HasAddress == 1) {
        const QSize probe = m_render->labelProbe;
        const QPoint centre = box.center();
        const int w = std::max(box.width(), probe.width()), h = std::max(box.height(), probe.height());
        box = QRect(centre.x() - w / 2, centre.y() - h / 2, w, h);
    }
    return box.intersected(rect());
}
