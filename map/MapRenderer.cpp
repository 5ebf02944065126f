// The map renderer: full renders of a device rectangle, bands, the per-layer passes over the
// draw lists (two passes and the building pass), pictures, options and raised-building geometry.
// One object is drawn by MapRendererObject.cpp.

#include "MapRenderer.h"

#include "Geometry.h"
#include "MapObjects.h"
#include "XemIcon.h"
#include "platform/JpegDecoder.h"

#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Counts pictures, not bytes. At this number the least recently used entry gives up its place.
constexpr int kPictureCacheSize = 32;

} // namespace

// ---- Construction -------------------------------------------------------------------------------

MapRenderer::MapRenderer()
    : m_points(size_t(PointBufferSize))
{
    for (auto &list : m_drawLists)
        list.reserve(2000);
    for (auto &list : m_buildingLists)
        list.reserve(64);
}

MapRenderer::~MapRenderer()
{
    // Detach first: the built-in library, destroyed with us, would otherwise call back into
    // members already gone.
    if (m_noteIcons)
        m_noteIcons->DetachClient(this);
    m_noteIcons = nullptr;
}

// The three steps depend on their order: beginRender fills the lists that drawLayers walks, and
// endRender calls the closing hook once every layer is on the canvas.
void MapRenderer::render(QPainter &canvas, const QRect &device, const MapModel &model, const MapViewport &view)
{
    beginRender(canvas, device, model, view);
    drawLayers(canvas, model, view);
    endRender(canvas);
}

namespace {

// The world rectangle under the device rectangle `device` of `view`.
void deviceWorldRect(const QRect &device, const MapViewport &view, float &x0, float &y0, float &x1, float &y1)
{
    // At scale 200 a pixel spans 0.5 world units. QRect's right() and bottom() are the last pixels
    // inside, so 1 is added below to reach the far edge: 100 pixels from 0 end at 100 * 0.5 = 50
    // units.
    const double unit = 100.0 / view.scale(); // world units per screen pixel
    x0 = float(view.xWind() + device.left() * unit);
    y0 = float(view.yWind() + device.top() * unit);
    x1 = float(view.xWind() + (device.right() + 1) * unit);
    y1 = float(view.yWind() + (device.bottom() + 1) * unit);
}

} // namespace

QRectF MapRenderer::collectRect(const QRect &device, const MapViewport &view) const
{
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    deviceWorldRect(device, view, x0, y0, x1, y1);
    if (view3DActive(view)) {
        // Room for roofs of up to 70 pixels whose footprints lie outside the view.
        double dx = 0, dy = 0;
        // 7000 / scale is those 70 pixels in world units, 35 at scale 200. The offset's sign
        // depends on the view angle, so its absolute value widens both sides.
        roofOffset(7000.0 / view.scale(), s.options->View3DAngle(), dx, dy);
        x0 = float(x0 - (std::fabs(dx) + 5));
        x1 = float(x1 + (std::fabs(dx) + 5));
        y0 = float(y0 - (std::fabs(dy) + 5));
        y1 = float(y1 + (std::fabs(dy) + 5));
    }
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

void MapRenderer::beginBackground(QPainter &canvas, const QRect &device, const MapModel &model, const MapViewport &view)
{
    bind(model, view);
    // The tiles start at the painter's brush origin, not at the corner of device, so a partly
    // repainted area lines up with its surroundings. Without a picture the plain colour is used.
    if (s.options->Texture() && !grass.isNull())
        canvas.fillRect(device, QBrush(grass));
    else
        canvas.fillRect(device, colorFromTColor(s.background));

    m_draw.setCanvas(&canvas);
    m_draw.setAlpha(m_alphaBase);
    if (s.events->OnBeforeRisovan) {
        s.events->OnBeforeRisovan(canvas);
        // The hook draws with the painter directly and may leave another pen or brush on it, so
        // the back end must not rely on what it set before.
        m_draw.invalidateState();
    }
}

void MapRenderer::beginRender(QPainter &canvas, const QRect &device, const MapModel &model, const MapViewport &view)
{
    beginBackground(canvas, device, model, view);
    const QRectF c = collectRect(device, view);
    // The collect uses the widened rectangle and clears the old lists. It runs before
    // OnPaintBackground, so that hook already finds the new lists in place.
    collect(model, view, float(c.left()), float(c.top()), float(c.right()), float(c.bottom()), true);
    if (s.events->OnPaintBackground) {
        // The device rectangle's own world rectangle, without the room for roofs.
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        deviceWorldRect(device, view, x0, y0, x1, y1);
        s.events->OnPaintBackground(canvas, x0, y0, x1, y1);
        m_draw.invalidateState();
    }
}

void MapRenderer::endRender(QPainter &canvas)
{
    // The layers may have been drawn through other renderers or onto another painter. Selecting a
    // canvas goes together with setting the base alpha, here as in drawLayers.
    if (m_draw.canvas() != &canvas) {
        m_draw.setCanvas(&canvas);
        m_draw.setAlpha(m_alphaBase);
    }
    if (s.events->OnAfterRisovan) {
        s.events->OnAfterRisovan(canvas);
        m_draw.invalidateState();
    }
}

// OnAfterRisovan is no obstacle, because endRender calls it after the layers. OnFilteredObject
// belongs to the collect and is tested in sharedCollectAllowed.
bool MapRenderer::bandsAllowed() const
{
    const MapRenderEvents &e = *s.events;
    // These draw on the canvas or may leave painter state behind for the layers.
    if (e.OnBeforeRisovan || e.OnPaintBackground || e.OnPixelLineEvent)
        return false;
    const bool perObjectHooks
        = e.OnPaintObject || e.OnPaintPolyLineEvent || e.OnPaintAddress || e.OnHeightObject || e.OnBlinkObject;
    return !perObjectHooks || s.concurrentHooks;
}

bool MapRenderer::sharedCollectAllowed() const
{
    return bandsAllowed() && (!s.events->OnFilteredObject || s.concurrentHooks);
}

void MapRenderer::adoptSource(MapRenderer &source)
{
    // The source's settings and the options it applied, so that both draw alike.
    s = source.s;
    // Taking over the change count as well keeps a later syncOptions from applying the same
    // options again.
    m_appliedOptions = source.m_appliedOptions;
    m_draw.setUseGDIPlus(source.m_draw.useGDIPlus());
    m_draw.setSmoothingMode(source.m_draw.smoothingMode());
    m_draw.setDpi(source.m_draw.dpi());
    m_alphaBase = source.m_alphaBase;
    m_depthLine = source.m_depthLine;
    m_labelProbe = source.m_labelProbe;
    pointRadius = source.pointRadius;
    printing = source.printing;
    printNumberDom = source.printNumberDom;
    conturOnly = source.conturOnly;
    printPixelSize = source.printPixelSize;
    // From here on source() returns that renderer, so its lists, reach table and cached pictures
    // are used. It must stay alive until drawBand clears the pointer.
    m_source = &source;
}

// Runs the ordinary drawLayers with the band limits set, then puts this renderer back into its
// unbanded state. The source's lists must be complete beforehand and must not change while bands
// read them, since several threads may be walking them at once.
void MapRenderer::drawBand(QPainter &canvas, MapRenderer &source, int top, int bottom, const MapModel &model,
                           const MapViewport &view)
{
    Q_ASSERT(top <= bottom);
    Q_ASSERT(&source != this);
    adoptSource(source);
    m_banded = true;
    m_bandTop = top;
    m_bandBottom = bottom;
    m_draw.setCanvas(&canvas);
    m_draw.setAlpha(m_alphaBase);
    m_draw.setRowWindow(top, bottom);
    drawLayers(canvas, model, view);
    // The full int range lifts the row limit; otherwise a later whole render on this renderer
    // would still be held to the old band. Dropping the canvas keeps no pointer to a painter the
    // caller may destroy.
    m_draw.setRowWindow(INT_MIN, INT_MAX);
    m_draw.setCanvas(nullptr);
    m_source = nullptr;
    m_banded = false;
    m_bandTop = INT_MIN;
    m_bandBottom = INT_MAX;
}

void MapRenderer::drawLayers(QPainter &canvas, const MapModel &model, const MapViewport &view)
{
    // Bound again because drawBand comes here without going through beginRender.
    bind(model, view);
    if (m_draw.canvas() != &canvas) {
        m_draw.setCanvas(&canvas);
        m_draw.setAlpha(m_alphaBase);
    }
    const TXemMapList &objects = m_model->ObjectList;
    const bool buildings = m_view->scale() >= s.options->MinScale3D();
    const MapRenderer &lists = source();
    // A band over measured objects takes only those whose rows reach it, without their records.
    const Reach *reach = m_banded && lists.m_reachValid ? lists.m_reach.data() : nullptr;
    // Both ends are inclusive. For a band 100..199 an object on rows 190..250 is taken and one on
    // 200..250 is not. An empty span has its bottom at INT_MIN and so misses the band. Call this
    // only when reach is set.
    auto inBand = [&](int i) {
        const Reach &r = reach[size_t(i)];
        return r.rows.bottom >= m_bandTop && r.rows.top <= m_bandBottom;
    };
    // The records lie scattered over the heap and a whole-map view draws hundreds of thousands
    // of them: each is asked for from memory a few objects ahead of its turn.
    auto prefetchAhead = [&](const std::vector<int> &items, size_t k) {
        constexpr size_t distance = kPrefetchDistance;
        if (k + distance < items.size() && (!reach || inBand(items[k + distance])))
            __builtin_prefetch(objects[size_t(items[k + distance])]);
        // Asked for in two stages: the record 8 objects ahead, its ShapeData 4 ahead. The pointer
        // to the shape lies inside the record, so the record should have arrived before it is
        // read.
        if (k + distance / 2 < items.size() && (!reach || inBand(items[k + distance / 2])))
            if (const TXemMapObjectMem *ahead = objects[size_t(items[k + distance / 2])])
                __builtin_prefetch(ahead->ShapeData);
    };
    // Each layer is finished, houses included, before the next one starts, so higher layers cover
    // lower ones.
    for (int list = 0; list < LayerCount; ++list) {
        const std::vector<int> &items = lists.m_drawLists[size_t(list)];
        // The second pass (casings) takes the objects whose pen asks for it, noted while the
        // record is at hand in the first.
        m_secondPass.clear();
        for (size_t k = 0; k < items.size(); ++k) {
            const int i = items[k];
            bool twice = false;
            if (reach) {
                if (!inBand(i))
                    continue;
                // Noted when the object was measured, so the record need not be read for this.
                twice = reach[size_t(i)].twice;
            } else {
                const TXemMapObjectMem *rec = objects[size_t(i)];
                twice = (rec->Pen.Flags & 2) && rec->Kind != cText;
            }
            prefetchAhead(items, k);
            drawListed(i, 0);
            if (twice)
                m_secondPass.push_back(i);
        }
        // Waits until the whole layer has had its first pass, so that pass 1 of one object can
        // cover pass 0 of its neighbours. Done inside the loop above, the result would depend on
        // list order.
        for (int i : m_secondPass)
            drawListed(i, 1);
        if (buildings) {
            const std::vector<int> &houses = lists.m_buildingLists[size_t(list)];
            for (size_t k = 0; k < houses.size(); ++k) {
                if (reach && !inBand(houses[k]))
                    continue;
                prefetchAhead(houses, k);
                drawListed(houses[k], 0);
            }
        }
    }
}

// ---- Pictures --------------------------------------------------------------------------------------

QImage MapRenderer::pictureFor(const TXemMapBitmap &bitmap, double edgePixels)
{
    // The lock must be the owner's: each band renderer has a mutex of its own, and locking that
    // would not keep other bands out of the shared cache. Decoding happens under the lock too. The
    // returned QImage shares its pixels and stays valid if the entry is replaced later.
    MapRenderer &owner = source();
    const std::lock_guard<std::mutex> lock(owner.m_cacheLock);
    return owner.pictureForLocked(bitmap, edgePixels);
}

// Keeps one entry per encoded picture. A request for another reduction or transparent colour
// decodes again into the same entry, so one picture drawn at two sizes in turn is decoded each
// time the reduction changes.
QImage MapRenderer::pictureForLocked(const TXemMapBitmap &bitmap, double edgePixels)
{
    const QByteArray *picture = bitmap.Picture;
    if (!picture || picture->isEmpty())
        return QImage();
    const uint8_t format = bitmap.Format;
    const bool transparent = bitmap.Transparent != 0;
    const int32_t transparentColor = bitmap.TransparentColor;

    int denom = 1;
    PictureEntry *entry = nullptr;
    // Comparing address and size is enough, without reading the data: the entry shares the buffer,
    // so its address cannot be reused, and an edit through QByteArray detaches to a new buffer
    // that does not match.
    for (PictureEntry &e : m_pictures)
        if (e.bytes.constData() == picture->constData() && e.bytes.size() == picture->size()) {
            entry = &e;
            break;
        }
    if (format == 1) {
        // A JPEG is decoded at the largest reduction that still covers the drawn size.
        QSize full;
        // The full size is worked back from the cached reduced image, which saves reading the
        // header again.
        if (entry && !entry->image.isNull())
            full = entry->image.size() * entry->denom;
        else if (!jpeg::readSize(*picture, full))
            full = QSize();
        if (full.width() > 0) {
            const double ratio = edgePixels / full.width();
            // For a 1000 pixel wide picture drawn 300 wide the ratio is 0.3, so the denominator is
            // 2 and the 500 pixel result still covers the edge. Quarter size would give only 250.
            // An unknown size keeps 1.
            denom = ratio > 0.5 ? 1 : ratio > 0.25 ? 2 : ratio > 0.125 ? 4 : 8;
        }
    }
    // A null image from a failed decode is a hit as well, so a broken picture is not decoded again
    // at every draw.
    if (entry && entry->denom == denom && entry->transparent == transparent && entry->transparentColor == transparentColor) {
        entry->lastUse = ++m_pictureClock;
        return entry->image;
    }
    if (!entry) {
        if (m_pictures.size() >= size_t(kPictureCacheSize)) {
            entry = &*std::min_element(m_pictures.begin(), m_pictures.end(),
                                       [](const PictureEntry &a, const PictureEntry &b) { return a.lastUse < b.lastUse; });
        } else {
            // The vector may move its entries when it grows. That is harmless here, as entry is
            // still null and is set afterwards.
            m_pictures.emplace_back();
            entry = &m_pictures.back();
        }
    }
    entry->bytes = *picture;
    entry->denom = denom;
    entry->transparent = transparent;
    entry->transparentColor = transparentColor;
    entry->lastUse = ++m_pictureClock;
    // Data not marked as JPEG is tried as BMP first, then with the format left for Qt to detect.
    // JPEG data has no second try.
    QImage image = format == 1 ? jpeg::decode(*picture, denom) : QImage::fromData(*picture, "BMP");
    if (image.isNull() && format != 1)
        image = QImage::fromData(*picture);
    if (!image.isNull() && transparent) {
        // The transparent colour becomes see-through.
        image = image.convertToFormat(QImage::Format_ARGB32);
        // Alpha is masked off on both sides, because opaque pixels carry 0xFF there. Only exact
        // matches become see-through; a nearly equal shade stays. The comparison needs the
        // unpremultiplied format, while the premultiplied one set afterwards suits QPainter
        // better.
        const QRgb key = colorFromTColor(transparentColor).rgb() & 0xFFFFFF;
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if ((line[x] & 0xFFFFFF) == key)
                    line[x] = 0;
        }
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    entry->image = image;
    return entry->image;
}

// ---- Paint ------------------------------------------------------------------------------------------

void MapRenderer::paintGuideLines(QPainter &screen, const MapViewport &view)
{
    m_view = &view;
    const int w = view.width(), h = view.height();
    const int stepX = s.options->GuideStepX(), stepY = s.options->GuideStepY();
    QPen pen(colorFromTColor(s.options->GuideColor()));
    pen.setWidth(1);
    pen.setDashPattern({1, 2});
    screen.save();
    screen.setRenderHint(QPainter::Antialiasing, false);
    screen.setPen(pen);
    // Vertical lines start at the left edge, horizontal ones a step below the top. Both steps must
    // be positive, since the loops advance by them.
    for (int x = 0; x < w; x += stepX)
        screen.drawLine(x, 0, x, h);
    for (int y = stepY; y < h; y += stepY)
        screen.drawLine(0, y, w, y);
    // Coordinates are written only along an axis whose lines are more than 20 pixels apart, so
    // that there is room for the text.
    if (stepX > 20 || stepY > 20) {
        QFont font(s.options->FontSystem());
        font.setPointSize(7);
        screen.setFont(font);
        screen.setPen(colorFromTColor(s.options->GuideColor()));
        const QFontMetrics metrics(font);
        const QLocale locale;
        // With xWind 10 and scale 200, the line at pixel 100 is labelled 10 + 100 * 0.5 = 60, with
        // two decimals and the locale's decimal mark.
        const double unit = 100.0 / m_view->scale();
        if (stepX > 20)
            for (int x = 0; x < w; x += stepX)
                screen.drawText(x + 2, 2 + metrics.ascent(), locale.toString(m_view->xWind() + x * unit, 'f', 2));
        if (stepY > 20)
            for (int y = stepY; y < h; y += stepY)
                screen.drawText(2, y + 2 + metrics.ascent(), locale.toString(m_view->yWind() + y * unit, 'f', 2));
    }
    screen.restore();
}


// ---- Settings and lists ----------------------------------------------------------------------

bool MapRenderer::syncOptions(const MapViewport &view, int dpi)
{
    const TXemMapOptions &o = *s.options;
    // Only the change count is compared. A new dpi or view centre is taken up with the next option
    // change, or after invalidateOptions.
    if (m_appliedOptions == o.changeCount())
        return false;
    m_appliedOptions = o.changeCount();
    m_draw.setUseGDIPlus(o.UseGDIPlus());
    m_draw.setSmoothingMode(o.AntiAliasing());
    m_draw.setDpi(dpi);
    m_alphaBase = o.AlphaBlending();
    float cx = 0, cy = 0;
    view.centre(cx, cy);
    m_depthLine.rebuild(cx, cy, o.View3DAngle());
    measureLabelProbe();
    return true;
}

bool MapRenderer::isBlinking(int index) const
{
    const std::vector<int> *list = s.blinking;
    // The binary search relies on the list being sorted; in an unsorted one a blinking object
    // could be missed.
    return list && !list->empty() && std::binary_search(list->begin(), list->end(), index);
}

const std::vector<int> &MapRenderer::drawList(int list) const
{
    static const std::vector<int> empty;
    // These are this renderer's own lists, not those of a band's source. The empty list is static,
    // so the reference stays valid for an index out of range.
    return list >= 0 && list < LayerCount ? m_drawLists[size_t(list)] : empty;
}

const std::vector<int> &MapRenderer::buildingList(int list) const
{
    static const std::vector<int> empty;
    return list >= 0 && list < LayerCount ? m_buildingLists[size_t(list)] : empty;
}

// ---- Raised buildings ---------------------------------------------------------------------------

bool MapRenderer::view3DActive(const MapViewport &view) const
{
    return s.options->View3D() && view.scale() >= s.options->MinScale3D();
}

bool MapRenderer::raise(const QPoint *footprint, int count, float height, double k, TBuilding3D &out, QPoint &roofShift) const
{
    // The height in device pixels; the roof is the footprint shifted by it, turned by the view angle.
    const int hp = buildingPixels(height, k);
    // The shift is set before build is tried, so the caller has it even when build refuses the
    // footprint. A height that comes to 0 pixels gives no shift and no build.
    roofShift = hp != 0 ? roofOffset(hp, s.options->View3DAngle()) : QPoint();
    return hp != 0 && out.build(footprint, count, hp, s.options->View3DAngle(), m_depthLine);
}

// Converts the footprint into the shared point buffer and so overwrites whatever it held. Do not
// call it while those points are still needed, nor from two threads on one renderer.
bool MapRenderer::buildingGeometry(const TXemMapObjectMem &object, const MapViewport &view, TBuilding3D &out)
{
    // Cleared before any test, so that a false return leaves no geometry of an earlier object
    // behind.
    out.clear();
    if (object.Kind != cPolygon || !view3DActive(view))
        return false;
    const float height = s.events->objectHeight(object);
    // Written as a negated comparison, which turns away zero, negative and NaN heights alike.
    if (!(height > 0.000001f))
        return false;
    const TXemPoint *pts = xem::points(object);
    if (!pts)
        return false;
    QPoint *buffer = m_points.data() + 1;
    // Slot 0 stays free, which leaves room for 99999 points, so the count is capped at one less
    // than the buffer size.
    const int n = view.polylineToDevice(std::min<int>(object.PointCount, PointBufferSize - 1), pts, buffer);
    if (n < 2)
        return false;
    QPoint roofShift;
    return raise(buffer, n, height, double(view.deviceScale()), out, roofShift);
}
