/*
 * Plane geometry on plain numbers: turning points, measuring distances, intersecting segments and
 * fitting rectangles, plus a choice between black and white for contrast. The functions keep no
 * state between calls. The float and integer rotations pass through the double one, and
 * PointNearSegment() relies on DistanceToLine(), so a change in either of those two reaches their
 * callers.
 */
#include "Geometry.h"

#include <algorithm>
#include <cmath>

int roundEven(double value)
{
    return int(std::nearbyint(value)); // the default rounding mode is to nearest, ties to even
}

void RotatePoint(double &x, double &y, double cx, double cy, double angleDegrees)
{
    const double dx = x - cx;
    const double dy = y - cy;
    double r = std::sqrt(dx * dx + dy * dy);
    // std::atan covers only the right half-plane, so a point to the left gets a negative radius,
    // which mirrors it back. (-1, 0) about the origin has r = -1 and theta = 0; turned by 90
    // degrees it lands on (0, 1).
    if (dx < 0)
        r = -r;
    double theta;
    if (dx == 0)
        theta = dy >= 0 ? M_PI / 2 : -M_PI / 2;
    else
        theta = std::atan(dy / dx);
    const double turned = theta - angleDegrees * M_PI / 180.0;
    x = cx + r * std::cos(turned);
    y = cy + r * std::sin(turned);
}

void RotatePoint(float &x, float &y, float cx, float cy, double angleDegrees)
{
    double dx = x;
    double dy = y;
    RotatePoint(dx, dy, double(cx), double(cy), angleDegrees);
    x = float(dx);
    y = float(dy);
}

void RotatePointRound(int &x, int &y, int cx, int cy, double angleDegrees)
{
    double dx = x;
    double dy = y;
    RotatePoint(dx, dy, double(cx), double(cy), angleDegrees);
    x = roundEven(dx);
    y = roundEven(dy);
}

float PointDistance(float x1, float y1, float x2, float y2)
{
    const float dx = std::fabs(x2 - x1);
    const float dy = std::fabs(y2 - y1);
    return std::sqrt(dx * dx + dy * dy);
}

void MinMaxValue(const float *values, int high, float &minValue, float &maxValue)
{
    minValue = maxValue = 0;
    if (high < 0)
        return;
    // Starting from the first value, not from 0, lets {3, 5} report 3 as its minimum.
    minValue = maxValue = values[0];
    for (int i = 1; i <= high; ++i) {
        if (values[i] < minValue)
            minValue = values[i];
        if (values[i] > maxValue)
            maxValue = values[i];
    }
}

bool SegmentIntersection(double p1x, double p1y, double p2x, double p2y, double q1x, double q1y, double q2x,
                         double q2y, double &x, double &y)
{
    x = y = 0;
    const double d = (q2y - q1y) * (p2x - p1x) - (q2x - q1x) * (p2y - p1y);
    // Zero for parallel or collinear segments and for one of no length.
    if (d == 0)
        return false;
    const double ua = ((q2x - q1x) * (p1y - q1y) - (q2y - q1y) * (p1x - q1x)) / d;
    const double ub = ((p2x - p1x) * (p1y - q1y) - (p2y - p1y) * (p1x - q1x)) / d;
    if (!(ua > 0 && ua < 1 && ub > 0 && ub < 1))
        return false;
    x = p1x + ua * (p2x - p1x);
    y = p1y + ua * (p2y - p1y);
    return true;
}

int DistanceToLine(double l1x, double l1y, double l2x, double l2y, double px, double py)
{
    // For the line (0, 0)-(4, 0) and P (0, 3) the sides are 4, 3 and 5: s = 6, the squared area is
    // 36 and the distance 2 * 6 / 4 = 3.
    long double a = std::hypot((long double)(l2x - l1x), (long double)(l2y - l1y));
    // When the line's ends coincide, this tiny base avoids a division by zero, and the result is
    // practically the distance to that point.
    if (a == 0)
        a = 0.00001L;
    const long double b = std::hypot((long double)(px - l1x), (long double)(py - l1y));
    const long double c = std::hypot((long double)(px - l2x), (long double)(py - l2y));
    const long double s = (a + b + c) / 2;
    long double area2 = s * (s - a) * (s - b) * (s - c);
    if (area2 < 0)
        area2 = 0; // rounding on nearly collinear points
    return roundEven(double(2 * std::sqrt(area2) / a));
}

bool PointNearSegment(double width, double ax, double ay, double bx, double by, double px, double py)
{
    const double t = width == 0 ? 0.5 : width / 2;
    const double minX = std::min(ax, bx) - t, maxX = std::max(ax, bx) + t;
    const double minY = std::min(ay, by) - t, maxY = std::max(ay, by) + t;
    // DistanceToLine() measures to the endless line, so this box is what rejects points beyond the
    // segment's ends.
    if (px < minX || px > maxX || py < minY || py > maxY)
        return false;
    return DistanceToLine(ax, ay, bx, by, px, py) <= width / 2;
}

int OutCode(double left, double top, double right, double bottom, double x, double y)
{
    // Borders count as inside. In a square from 0 to 100, (-5, 120) gives 1 | 8 = 9.
    int code = 0;
    if (x < left)
        code |= 1;
    else if (x > right)
        code |= 4;
    if (y < top)
        code |= 2;
    else if (y > bottom)
        code |= 8;
    return code;
}

QRect FitGraphicRect(const QRect &rect, const QSize &picture)
{
    if (picture.isEmpty() || rect.isEmpty())
        return rect;
    // Small pictures are enlarged too: 20 x 20 in a 100 x 50 rectangle becomes 50 x 50, 25 pixels
    // from the left.
    const QSize fitted = picture.scaled(rect.size(), Qt::KeepAspectRatio);
    return QRect(rect.left() + (rect.width() - fitted.width()) / 2, rect.top() + (rect.height() - fitted.height()) / 2,
                 fitted.width(), fitted.height());
}

int ContrastColor(int color)
{
    // Red is the low byte here, unlike in a QRgb.
    const int r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
    return std::max({r, g, b}) >= 150 ? 0x000000 : 0xFFFFFF;
}
