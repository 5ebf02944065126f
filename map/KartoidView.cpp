// View operations of the map control: scale, window position, centre, fit, scroll and flight.
// The view itself and its conversions are the control's MapViewport.

#include "Kartoid.h"

#include "Geometry.h"
#include "MapRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void TKartoid::MapToScreen(float &x, float &y) const
{
    m_view.worldToDevice(x, y);
}

void TKartoid::ScreenToMap(float &x, float &y) const
{
    m_view.screenToWorld(x, y);
}

int TKartoid::PolylineToScreenPlain(int count, const TXemPoint *points, QPoint *out) const
{
    return m_view.polylineToDevicePlain(count, points, out);
}

int TKartoid::PolylineToScreen(int count, const TXemPoint *points, QPoint *out) const
{
    return m_view.polylineToDevice(count, points, out);
}

QPoint *TKartoid::PointBuffer()
{
    return m_render->pointBuffer();
}

// Keeps the map point at the middle of the window fixed while the scale changes: the centre is
// read first, then the window origin is worked out again from the new visible size.
// OnBeforeChangeScale runs ahead of the check, so it is also called for a value that is then
// rejected.
void TKartoid::setScale(double scale)
{
    if (OnBeforeChangeScale)
        OnBeforeChangeScale(scale);
    // The negated comparison also turns away NaN, which `scale <= 0` would let through.
    if (!(scale > 0) || !std::isfinite(scale))
        return; // a scale is a divisor everywhere: keep the old one
    float cx = 0, cy = 0;
    // Must come before the new scale is set, because GetCenter divides by the scale in force.
    GetCenter(cx, cy);
    m_view.setScale(scale);
    if (OnChangeScale)
        OnChangeScale(this);
    // Visible size in map units: 800 pixels at scale 50 show 1600 units.
    m_viewWidth = float(width() * 100.0 / scale);
    m_viewHeight = float(height() * 100.0 / scale);
    m_view.setXWind(cx - m_viewWidth / 2);
    m_view.setYWind(cy - m_viewHeight / 2);
    m_fullRedraw = true;
    UpdateSmallView();
    RedrawMap();
}

void TKartoid::setXWind(float x)
{
    m_view.setXWind(x);
    m_fullRedraw = true;
    UpdateSmallView();
    RedrawMap();
}

void TKartoid::setYWind(float y)
{
    m_view.setYWind(y);
    m_fullRedraw = true;
    UpdateSmallView();
    RedrawMap();
}

// Not const: it refreshes the cached visible size from the present window size and scale before
// using it, so the centre is right after a resize too.
void TKartoid::GetCenter(float &x, float &y)
{
    m_viewWidth = float(width() * 100.0 / m_view.scale());
    m_viewHeight = float(height() * 100.0 / m_view.scale());
    x = m_view.xWind() + m_viewWidth / 2;
    y = m_view.yWind() + m_viewHeight / 2;
}

void TKartoid::ShowRect(float x1, float y1, float x2, float y2)
{
    double w = std::fabs(double(x2) - x1);
    double h = std::fabs(double(y2) - y1);
    // A rectangle without width or height, such as a single point, counts as one unit, which keeps
    // the divisions below away from zero.
    if (w == 0)
        w = 1;
    if (h == 0)
        h = 1;
    const double cx = (double(x1) + x2) / 2, cy = (double(y1) + y2) / 2;
    // The origin is set for the old scale on purpose: setScale reads the centre at that scale and
    // carries it over to the new one.
    m_view.setXWind(float(cx - width() * 100.0 / m_view.scale() / 2));
    m_view.setYWind(float(cy - height() * 100.0 / m_view.scale() / 2));
    // The smaller of the two scales lets both sides fit. A 1000 by 400 rectangle in a 500 by 400
    // window gives 50 and 100, so 50 is used.
    setScale(std::min(100.0 / (w / std::max(width(), 1)), 100.0 / (h / std::max(height(), 1))));
}

// Takes y before x. At an unchanged scale, a point less than one window away is reached by
// scrolling, which can reuse the picture; otherwise the view is placed anew and setScale redraws
// it in full.
void TKartoid::CentreAt(double scale, float y, float x)
{
    if (scale == m_view.scale()) {
        float cx = 0, cy = 0;
        GetCenter(cx, cy);
        const float k = m_view.deviceScale();
        const double dx = double(k * (x - cx));
        const double dy = double(k * (y - cy));
        if (std::fabs(dx) < width() && std::fabs(dy) < height()) {
            const int stepX = roundEven(std::fabs(dx));
            const int stepY = roundEven(std::fabs(dy));
            // Offsets within half a pixel count as no movement on that axis, and -1 means neither
            // axis moves. For example dx = 30, dy = -12 gives 5, right and up.
            int direction = -1;
            if (dx < -0.5)
                direction = dy < -0.5 ? 4 : dy > 0.5 ? 7 : 0;
            else if (dx > 0.5)
                direction = dy < -0.5 ? 5 : dy > 0.5 ? 6 : 2;
            else if (dy <= -0.5)
                direction = 1;
            else if (dy >= 0.5)
                direction = 3;
            if (direction >= 0) {
                ScrollMap(direction, stepX, stepY);
                if (m_paintEnabled) {
                    repaint();
                    UpdateSmallView();
                }
            }
            return;
        }
    }
    // The scale setter keeps the centre it finds with the scale in force, so the point goes to
    // the centre at that scale; the setter then keeps it there at the new one.
    m_view.setXWind(float(x - width() * 100.0 / m_view.scale() / 2));
    m_view.setYWind(float(y - height() * 100.0 / m_view.scale() / 2));
    setScale(scale);
}

// Steps are pixel counts without sign; the direction supplies the sign: 0 left, 1 up, 2 right, 3
// down, 4 left-up, 5 right-up, 6 right-down, 7 left-down. The view moves first, then the kept
// picture is shifted and just the uncovered strips are rendered.
void TKartoid::ScrollMap(int direction, int dx, int dy)
{
    if (direction < 0 || direction > 7 || dx < 0 || dy < 0)
        return;
    const bool left = direction == 0 || direction == 4 || direction == 7;
    const bool right = direction == 2 || direction == 5 || direction == 6;
    const bool up = direction == 1 || direction == 4 || direction == 5;
    const bool down = direction == 3 || direction == 6 || direction == 7;
    const int stepX = left || right ? dx : 0;
    const int stepY = up || down ? dy : 0;
    const double wx = stepX * 100.0 / m_view.scale();
    const double wy = stepY * 100.0 / m_view.scale();

    // The window may pass the map's extent by a third of its width, on the vertical axis too. A
    // move beyond that is refused whole, not shortened, and a diagonal one fails if either axis
    // does. The tests precede any change to the view.
    if (m_options.LockScrollOutMap()) {
        const double margin = (width() / 3.0) * 100.0 / m_view.scale();
        const double viewW = width() * 100.0 / m_view.scale(), viewH = height() * 100.0 / m_view.scale();
        if (left && m_view.xWind() - wx < m_doc->Extent.MinX - margin)
            return;
        if (up && m_view.yWind() - wy < m_doc->Extent.MinY - margin)
            return;
        if (right && m_view.xWind() + wx + viewW > m_doc->Extent.MaxX + margin)
            return;
        if (down && m_view.yWind() + wy + viewH > m_doc->Extent.MaxY + margin)
            return;
    }

    m_view.setXWind(float(m_view.xWind() + (right ? wx : left ? -wx : 0)));
    m_view.setYWind(float(m_view.yWind() + (down ? wy : up ? -wy : 0)));
    if (!m_paintEnabled || m_rendering) {
        m_fullRedraw = true; // the buffer no longer matches the view; the next render is full
        return;
    }
    const int w = width(), h = height();
    // Shifting needs a picture of the window's size that is up to date and still partly visible
    // after the step.
    if (Picture().size() != size() || stepX >= w || stepY >= h || m_fullRedraw) {
        m_fullRedraw = true;
        RedrawMap();
        return;
    }
    // The picture moves opposite to the view.
    const int shiftX = left ? stepX : right ? -stepX : 0;
    const int shiftY = up ? stepY : down ? -stepY : 0;
    shiftBackBuffer(shiftX, shiftY);
    QRect strips[2];
    int n = 0;
    // Scrolling right by 30 in an 800 pixel window gives shiftX = -30 and a strip covering columns
    // 770 to 799.
    if (shiftX > 0)
        strips[n++] = QRect(0, 0, shiftX, h);
    else if (shiftX < 0)
        strips[n++] = QRect(w + shiftX, 0, -shiftX, h);
    if (shiftY != 0) {
        // The horizontal strip leaves out the columns the vertical strip already renders.
        const int x0 = shiftX > 0 ? shiftX : 0;
        const int x1 = shiftX < 0 ? w + shiftX : w;
        if (x1 > x0)
            strips[n++] = shiftY > 0 ? QRect(x0, 0, x1 - x0, shiftY) : QRect(x0, h + shiftY, x1 - x0, -shiftY);
    }
    if (n > 0)
        RedrawRegions(strips, n - 1);
}

// Moves the pixels in place, positive values to the right and down. The uncovered strips keep
// their old pixels, so the caller has to render them.
void TKartoid::shiftBackBuffer(int dx, int dy)
{
    QImage &img = Picture();
    const int w = img.width(), h = img.height();
    if (img.isNull() || (dx == 0 && dy == 0) || std::abs(dx) >= w || std::abs(dy) >= h)
        return;
    const int bpp = img.depth() / 8;
    const qsizetype stride = img.bytesPerLine();
    uchar *bits = img.bits();
    const int copyW = (w - std::abs(dx)) * bpp;
    const int srcX = dx > 0 ? 0 : -dx, dstX = dx > 0 ? dx : 0;
    // Rows are moved in the order that never overwrites a row still to be read.
    if (dy > 0) {
        for (int y = h - 1; y >= dy; --y)
            std::memmove(bits + y * stride + dstX * bpp, bits + (y - dy) * stride + srcX * bpp, size_t(copyW));
    } else {
        // Also handles dy = 0, where source and target overlap within one row and memmove is
        // required. With h = 600 and dy = -12, rows 0 to 587 are read from rows 12 to 599.
        for (int y = 0; y < h + dy; ++y)
            std::memmove(bits + y * stride + dstX * bpp, bits + (y - dy) * stride + srcX * bpp, size_t(copyW));
    }
}

void TKartoid::FlyTo(double steps, double targetScale, float y, float x)
{
    m_flyFrames = 0;
    if (!(targetScale > 0) || !std::isfinite(targetScale) || !std::isfinite(x) || !std::isfinite(y))
        return;
    float cx = 0, cy = 0;
    GetCenter(cx, cy);
    double dx = std::fabs(double(x) - cx), dy = std::fabs(double(y) - cy);
    if (dx == 0)
        dx = 0.1;
    if (dy == 0)
        dy = 0.1;
    const double w = std::max(width(), 1), h = std::max(height(), 1);
    const double start = m_view.scale();
    // The scale at which the whole distance fits the window, but no higher than the starting one:
    // 4000 units across 800 pixels give 20.
    const double travel = std::min({100.0 / (dx / w), 100.0 / (dy / h), start});

    // The scale profile: two cubic Bezier segments (start, travel, travel, travel) and (travel,
    // travel, travel, target) in the scale coordinate, 200 samples each plus the end point.
    constexpr int kPerSegment = 200;
    constexpr int kSamples = 2 * kPerSegment + 1;
    std::vector<double> zoom(kSamples);
    // With three equal control points each cubic reduces to one blend. t stops at 0.995, hence the
    // separate end sample.
    for (int i = 0; i < kPerSegment; ++i) {
        const double t = i * 0.005, u = 1 - t;
        zoom[size_t(i)] = start * u * u * u + travel * (1 - u * u * u);
        zoom[size_t(kPerSegment + i)] = travel * (1 - t * t * t) + targetScale * t * t * t;
    }
    zoom[kSamples - 1] = targetScale;
    for (double &z : zoom)
        z = std::round(z * 1000.0) / 1000.0;

    const double length = std::sqrt(dx * dx + dy * dy);
    const int rounded = roundEven(length);
    auto sample = [&](int k, float &sx, float &sy) {
        // Guards the division by `rounded` below; so short a flight changes the scale alone.
        if (rounded == 0) {
            sx = cx;
            sy = cy;
            return;
        }
        const double f = (double(k) * length / kSamples) / rounded;
        sx = float(cx + (double(x) - cx) * f);
        sy = float(cy + (double(y) - cy) * f);
    };

    // The flight draws with the plain back end and without labels; both come back afterwards.
    LockPaint();
    const bool smooth = m_options.UseGDIPlus(), labels = m_options.mpNumberDom();
    m_options.setUseGDIPlus(false);
    m_options.setmpNumberDom(false);
    // Set directly, since UnlockPaint would also call RedrawMap.
    m_paintEnabled = true;

    float px = 0, py = 0;
    sample(0, px, py);
    double pz = zoom[0];
    CentreAt(pz, py, px);
    repaint();
    ++m_flyFrames;
    bool lastShown = true;
    for (int k = 1; k < kSamples; ++k) {
        float sx = 0, sy = 0;
        sample(k, sx, sy);
        const double z = zoom[size_t(k)];
        const double dist = std::hypot(double(sx) - px, double(sy) - py);
        // Compared with the last drawn frame, so small moves add up until one is drawn. With steps
        // = 5 at scale 50 the threshold is 10 map units; a scale change above a tenth also forces
        // a frame.
        if (dist < steps * 100.0 / m_view.scale() && std::fabs(z - pz) <= 0.1 * pz) {
            lastShown = false;
            continue;
        }
        CentreAt(z, sy, sx);
        repaint();
        ++m_flyFrames;
        px = sx;
        py = sy;
        pz = z;
        lastShown = true;
    }
    // Draws the end sample if it was skipped, so the flight finishes at the target scale.
    if (!lastShown) {
        float sx = 0, sy = 0;
        sample(kSamples - 1, sx, sy);
        CentreAt(zoom[kSamples - 1], sy, sx);
        repaint();
        ++m_flyFrames;
    }

    m_paintEnabled = false;
    m_options.setUseGDIPlus(smooth);
    m_options.setmpNumberDom(labels);
    m_paintEnabled = true;
    m_fullRedraw = true;
    RedrawMap();
    repaint();
}

// A plain flag, not a counter: one UnlockPaint ends any number of locks.
void TKartoid::LockPaint()
{
    m_paintEnabled = false;
}

void TKartoid::UnlockPaint()
{
    m_paintEnabled = true;
    // ScrollMap may have moved the view while painting was locked, leaving the picture behind.
    m_fullRedraw = true;
    RedrawMap();
}

void TKartoid::setBackgroundColor(int32_t color)
{
    if (m_backgroundColor == color)
        return;
    m_backgroundColor = color;
    m_fullRedraw = true;
    RedrawMap();
}
