#pragma once
// Oblique ("3D") geometry of raised buildings. A raised building is its footprint polygon, a
// roof that is the footprint shifted on the output device by the building's height turned by
// the view angle, and one wall quadrilateral per footprint edge joining the two. The geometry
// is computed once per object and view, then handed to whoever needs it: the renderer draws
// walls and roof from it, hit-testing asks it whether a point lies on the roof or a wall.
//
// Spaces: footprint, roof and walls are in device pixels (screen pixels of the control, or
// printer pixels while printing), exactly as the polyline conversion wrote the footprint.
// TDepthLine lives in world units; wall depths are measured against it with screen points,
// which keeps their order because the screen transform is a shift and a positive scale.

#include <QPoint>

#include <vector>

// Roof shift in device pixels for a height of `heightPixels` pixels: (heightPixels, 0) turned
// about the origin by `angleDegrees` (a positive angle turns counter-clockwise on the screen),
// rounded to integers. Angle 0 shifts roofs to the right.
QPoint roofOffset(int heightPixels, int angleDegrees);

// The same shift unrounded, for a length in any unit (world units for bounding boxes).
void roofOffset(double length, int angleDegrees, double &dx, double &dy);

// The far line that orders buildings by depth: two world points 10^9 units away from the view
// centre it was built for, turned with the view angle. Depth grows in the direction in which
// roofs are shifted.
class TDepthLine
{
public:
    // Rebuilds the line for the view centre (cx, cy) and the view angle.
    void rebuild(double cx, double cy, int angleDegrees);
    // Heron distance of (x, y) from the line, rounded (see DistanceToLine).
    int depth(double x, double y) const;

    double X1 = -1e9, Y1 = -1e9, X2 = -1e9, Y2 = 1e9;
};

// Roof and walls of one raised polygon. Buffers are members so that one instance reused for
// every building of a render allocates only once.
class TBuilding3D
{
public:
    // Buildings with more converted points than this are drawn flat.
    static constexpr int MaxPoints = 500;

    struct Wall {
        int depth = 0;   // depth of the crossing of the wall's diagonals (screen point, TDepthLine)
        QPoint points[4]; // roof i, roof i+1, footprint i+1, footprint i
        // The wall faces the viewer: its outward side looks against the roof shift. A wall that
        // does not is covered by the roof and the front walls of the same building (every line
        // of sight through the block enters through one of those), so drawing may skip it.
        bool front = true;
    };

    // Builds the geometry from `count` footprint points. False, leaving the building flat (and
    // the geometry empty), when heightPixels is 0, count < 2 or count > MaxPoints.
    bool build(const QPoint *footprint, int count, int heightPixels, int angleDegrees, const TDepthLine &depthLine);
    void clear();

    bool raised() const { return m_raised; }
    int count() const { return m_count; }
    const QPoint *footprint() const { return m_footprint.data(); }
    const QPoint *roof() const { return m_roof.data(); }
    QPoint offset() const { return m_offset; }

    // Walls in drawing order: the largest depth first, the nearest last.
    int wallCount() const { return m_count; }
    const Wall &wall(int drawIndex) const { return m_walls[size_t(m_order[size_t(drawIndex)])]; }

    // True when the device point lies inside the roof or inside any wall (even-odd rule).
    bool contains(QPoint p) const;

private:
    bool m_raised = false;
    int m_count = 0;
    QPoint m_offset;
    std::vector<QPoint> m_footprint;
    std::vector<QPoint> m_roof;
    std::vector<Wall> m_walls;
    std::vector<int> m_order;
};

// Even-odd point-in-polygon test on device points (no allocation).
bool polygonContains(const QPoint *points, int count, QPoint p);
