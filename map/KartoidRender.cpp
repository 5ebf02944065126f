// The map control's side of drawing: the back buffer and its renders, the paint that composes
// the overlay buffer and puts it on the screen, and the settings the renderer and the hit-testing
// get from the control.

#include "Kartoid.h"

#include "BandRenderer.h"
#include "Geometry.h"
#include "MapHitTest.h"
#include "MapRenderer.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Sets a flag for the lifetime of the scope; cleared on every exit path.
class FlagGuard
{
public:
    // The destructor sets the flag to false instead of restoring its former value, so test the
    // flag before creating a guard, as renderTo and paintEvent do. A nested guard on the same flag
    // would clear it too early.
    explicit FlagGuard(bool &flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~FlagGuard() { m_flag = false; }
    FlagGuard(const FlagGuard &) = delete;
    FlagGuard &operator=(const FlagGuard &) = delete;

private:
    bool &m_flag;
};

} // namespace

// The deleters are defined here because delete needs the complete class, which the includes of
// this file provide.
void TKartoid::RendererDeleter::operator()(MapRenderer *renderer) const
{
    delete renderer;
}

void TKartoid::HitTestDeleter::operator()(MapHitTest *hitTest) const
{
    delete hitTest;
}

void TKartoid::BandsDeleter::operator()(BandRenderer *bands) const
{
    delete bands;
}

BandRenderer *TKartoid::createBands()
{
    return new BandRenderer;
}

void TKartoid::setRenderThreads(int threads)
{
    m_bands->setThreads(threads);
}

int TKartoid::RenderThreads() const
{
    return m_bands->threads();
}

void TKartoid::setConcurrentHooks(bool concurrent)
{
    m_concurrentHooks = concurrent;
}

// initControl runs before the renderer is created, so it cannot use the object returned here.
MapRenderer *TKartoid::createRenderer(TKartoid *map)
{
    initControl(*map);
    return new MapRenderer;
}

MapHitTest *TKartoid::createHitTest()
{
    return new MapHitTest;
}

// ---- Settings ----------------------------------------------------------------------------------

void TKartoid::applyRenderSettings()
{
    // The options and the filter set are passed by address, so the renderer reads the control's
    // own members; a null filter means that filtering is off. Point marks are requested just while
    // a line or polygon instrument is active.
    MapRenderSettings settings;
    settings.options = &m_options;
    settings.events = this;
    settings.icons = m_xemMapIcon;
    settings.filter = m_filter ? &m_filterSet : nullptr;
    settings.blinking = blinkingIndexes();
    settings.showPoints = m_options.ShowPointsObject() && (m_instrument == iLine || m_instrument == iPolygon);
    settings.background = m_backgroundColor;
    settings.concurrentHooks = m_concurrentHooks;
    m_render->setSettings(settings);
}

// Called at the start of the drawing and hit-test entry points, so that a changed option takes
// effect without a separate notification. The settings are handed over each time; the rest runs
// just when the renderer reports a change.
void TKartoid::syncOptions()
{
    applyRenderSettings();
    if (!m_render->syncOptions(Viewport(), logicalDpiY()))
        return;
    float cx = 0, cy = 0;
    GetCenter(cx, cy); // refreshes ViewWidth and ViewHeight
    // During a paint no further update is requested, because paintEvent tests this flag right
    // after its own call to syncOptions.
    m_fullRedraw = true;
    if (!m_painting)
        update();
}

// Refreshes the settings on each call, so get the tester through this method instead of using
// m_hitTest directly; otherwise the filter, the pick set or the point radius could be out of date.
MapHitTest &TKartoid::hitTest()
{
    syncOptions(); // the depth line follows the options
    MapHitSettings settings;
    settings.options = &m_options;
    settings.events = this;
    settings.renderer = m_render.get();
    settings.icons = m_xemMapIcon;
    settings.pick = &m_pickSet;
    settings.filter = m_filter ? &m_filterSet : nullptr;
    settings.pointRadius = m_render->pointRadius;
    m_hitTest->setSettings(settings);
    return *m_hitTest;
}

// ---- Renders -----------------------------------------------------------------------------------

void TKartoid::RedrawMap()
{
    // The full redraw flag is set before the early return below, so a change made while painting
    // is disabled is still rendered by a paint after it is enabled again.
    syncOptions();
    // Every caller changed something the picture shows (the model's operations call this too).
    m_fullRedraw = true;
    if (!m_paintEnabled || m_rendering)
        return;
    const QRect all(0, 0, std::max(width(), 1), std::max(height(), 1));
    renderTo(&all, 1);
    if (!m_painting)
        update();
}

// `high` is the index of the last rectangle, hence the count of high + 1; RedrawRect passes 0 for
// its single one. This renders into the back buffer and does not itself request a repaint, as
// RedrawMap does.
void TKartoid::RedrawRegions(const QRect *rects, int high)
{
    syncOptions();
    if (!m_paintEnabled || m_rendering || !rects || high < 0)
        return;
    renderTo(rects, high + 1);
}

void TKartoid::RedrawRect(const QRect &rect)
{
    RedrawRegions(&rect, 0);
}

void TKartoid::markFullRedraw()
{
    m_fullRedraw = true;
    update();
}

bool TKartoid::isRendering() const
{
    return m_rendering;
}

// The one place that renders into the back buffer. It returns false when a render is already
// running, for instance when a hook called from the renderer asks for another.
bool TKartoid::renderTo(const QRect *rects, int count)
{
    if (m_rendering)
        return false;
    FlagGuard guard(m_rendering);
    // A reference, so assigning a new image below replaces the control's own buffer.
    QImage &back = Picture();
    const QSize want(std::max(width(), 1), std::max(height(), 1));
    if (back.size() != want)
        back = QImage(want, QImage::Format_RGB32);
    m_view.setOutputFactor(1.0f);
    const MapViewport &view = Viewport();
    // House numbers are laid out over the whole view whichever part of it is drawn.
    m_render->labelArea = QRectF(view.xWind(), view.yWind(), view.viewWidth(), view.viewHeight());
    // Keeps the highest thread count that any of the rectangles needed.
    m_lastRenderThreads = 0;
    for (int i = 0; i < count; ++i)
        m_lastRenderThreads = std::max(m_lastRenderThreads, m_bands->render(back, rects[i], *m_render, *m_doc, view));
    // Read after the loop, when the renderer has collected its objects; IsObjectInView and
    // PointOutCode then test against that area.
    const QRectF collected = m_render->collectedRect();
    SetViewRect(float(collected.left()), float(collected.top()), float(collected.right()), float(collected.bottom()));
    m_fullRedraw = false;
    return true;
}

// Also moves the view rectangle to the given area, so later visibility tests refer to it and not
// to the last render.
void TKartoid::CollectVisibleObjects(float minX, float minY, float maxX, float maxY, bool clearLists)
{
    syncOptions();
    m_render->collect(*m_doc, Viewport(), minX, minY, maxX, maxY, clearLists);
    SetViewRect(minX, minY, maxX, maxY);
}

const std::vector<int> &TKartoid::DrawLists(int list) const
{
    return m_render->drawList(list);
}

const std::vector<int> &TKartoid::BuildingLists(int list) const
{
    return m_render->buildingList(list);
}

bool TKartoid::DrawMapObject(const TXemMapObjectMem &object, QPainter &canvas, int pass)
{
    syncOptions();
    return m_render->drawMapObject(object, canvas, pass, *m_doc, Viewport());
}

TDrawObject &TKartoid::DrawObject()
{
    return m_render->draw();
}

// Brings the back buffer up to date, copies it to the overlay, draws the measure line and hints
// there, and puts the overlay on the screen. Guide lines and selection go straight onto the
// screen, so changing them needs no new render.
void TKartoid::paintEvent(QPaintEvent *event)
{
    // A handler called from here may cause another paint; the nested call is dropped.
    if (m_painting)
        return;
    FlagGuard guard(m_painting);
    syncOptions();
    QImage &back = Picture();
    const QSize want(std::max(width(), 1), std::max(height(), 1));
    if (m_paintEnabled && !m_rendering) {
        // Without a buffer, or with a full redraw pending at the same size, everything is
        // rendered. A change of size is handled separately below.
        if (back.isNull() || (m_fullRedraw && back.size() == want)) {
            const QRect all(QPoint(0, 0), want);
            renderTo(&all, 1);
        } else if (back.size() != want) {
            // Keep what is rendered; render only the new right and bottom strips.
            const QImage old = back;
            // `old` shares the pixels with the buffer and keeps them alive while the buffer is
            // replaced by an image of the new size.
            back = QImage(want, QImage::Format_RGB32);
            back.fill(colorFromTColor(m_backgroundColor));
            {
                QPainter copy(&back);
                copy.drawImage(0, 0, old);
            }
            // Growing from 800x600 to 1000x700 gives a right strip of 200x700 at x 800 and a
            // bottom strip of 800x100 at y 600. The bottom strip stops at the old width, so the
            // corner is not rendered twice. Shrinking both ways leaves no strip.
            QRect strips[2];
            int n = 0;
            if (want.width() > old.width())
                strips[n++] = QRect(old.width(), 0, want.width() - old.width(), want.height());
            if (want.height() > old.height())
                strips[n++] = QRect(0, old.height(), std::min(old.width(), want.width()), want.height() - old.height());
            // A pending full redraw makes the copied pixels stale, so the whole area is rendered
            // instead of the strips.
            if (m_fullRedraw) {
                const QRect all(QPoint(0, 0), want);
                renderTo(&all, 1);
            } else if (n > 0) {
                renderTo(strips, n);
            }
            UpdateSmallView();
        }
    }

    QImage &overlay = m_overlay;
    if (m_paintEnabled && !back.isNull()) {
        // The raw copy below needs the same size and format on both sides. The overlay is kept
        // between paints to save the allocation.
        if (overlay.size() != back.size() || overlay.format() != back.format())
            overlay = QImage(back.size(), back.format());
        std::memcpy(overlay.bits(), back.constBits(), size_t(back.sizeInBytes()));
        {
            // This painter ends with its block, before OnBeforePaint gets the image, so the
            // handler can open its own. The hints come afterwards and so lie above whatever the
            // handler draws.
            QPainter o(&overlay);
            paintMeasureLine(o);
        }
        if (OnBeforePaint)
            OnBeforePaint(overlay);
        {
            QPainter o(&overlay);
            paintHints(o);
        }
    }
    QPainter screen(this);
    const QRect rect = event ? event->rect() : this->rect();
    // With painting disabled the last composed overlay is shown again; the plain background
    // appears just when nothing was composed yet.
    if (!overlay.isNull())
        screen.drawImage(rect.topLeft(), overlay, rect);
    else
        screen.fillRect(rect, colorFromTColor(m_backgroundColor));
    if (!m_paintEnabled)
        return;
    if (m_options.mpGuideLines())
        m_render->paintGuideLines(screen, Viewport());
    paintControlOverlays(screen);
}

bool TKartoid::focusNextPrevChild(bool next)
{
    // The map keeps Tab and the arrows for itself.
    return keepsFocusKeys() ? false : QWidget::focusNextPrevChild(next);
}

// ---- Properties ---------------------------------------------------------------------------------------

const QImage &TKartoid::OverlayBuffer() const
{
    return m_overlay;
}

const QImage &TKartoid::Grass() const
{
    return m_render->grass;
}

void TKartoid::setGrass(const QImage &picture)
{
    m_render->grass = picture;
    m_fullRedraw = true;
    RedrawMap();
}

float TKartoid::PointRadius() const
{
    return m_render->pointRadius;
}

void TKartoid::setPointRadius(float radius)
{
    // NaN, infinity, zero and negative values all become 0.
    m_render->pointRadius = std::isfinite(radius) && radius > 0 ? radius : 0.0f;
    m_fullRedraw = true;
    RedrawMap();
}


// ---- 3D view and labels ------------------------------------------------------------------------------

bool TKartoid::view3DActive() const
{
    return m_options.View3D() && m_view.scale() >= m_options.MinScale3D();
}

const TDepthLine &TKartoid::DepthLine() const
{
    return m_render->depthLine();
}

bool TKartoid::buildingGeometry(const TXemMapObjectMem &object, TBuilding3D &out)
{
    syncOptions();
    return m_render->buildingGeometry(object, Viewport(), out);
}

QString TKartoid::addressLabelText(const TXemMapObjectMem &object)
{
    return MapRenderer::addressLabelText(object);
}

void TKartoid::labelAnchor(const TXemMapObjectMem &object, float &x, float &y) const
{
    MapRenderer::labelAnchor(object, x, y);
}

// Gives the screen area to repaint for one object, with its handles and address label, clipped to
// the control. It is empty for a missing object or one outside the control.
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
    // Converting a float beyond the int range is undefined, so far-off corners are limited first;
    // the bound also leaves room for the growth below.
    const float clampTo = 1.0e7f;
    QRect box(QPoint(int(std::clamp(minX, -clampTo, clampTo)), int(std::clamp(minY, -clampTo, clampTo))),
              QPoint(int(std::ceil(std::clamp(maxX, -clampTo, clampTo))), int(std::ceil(std::clamp(maxY, -clampTo, clampTo)))));
    // Leaves a margin of the handle size plus 8 pixels around the corners.
    const int grow = m_options.SizeRect() + 8;
    box.adjust(-grow, -grow, grow, grow);
    if (rec->HasAddress == 1) {
        // The label can be larger than its object. A box of 40x20 with a probe of 120x14 becomes
        // 120x20 around the same centre.
        const QSize probe = m_render->labelProbe();
        const QPoint centre = box.center();
        const int w = std::max(box.width(), probe.width()), h = std::max(box.height(), probe.height());
        box = QRect(centre.x() - w / 2, centre.y() - h / 2, w, h);
    }
    return box.intersected(rect());
}
