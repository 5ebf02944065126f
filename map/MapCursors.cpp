// The program's cursor table and the pictures of the map control's own cursors, drawn with
// QPainter on 32 x 32 transparent images (black shapes with a white rim, readable on any map).

#include "MapCursors.h"

#include "PathOutline.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTransform>

#include <cmath>
#include <utility>

namespace MapCursors {
namespace {

constexpr int kSize = 32;
constexpr double kPi = 3.14159265358979323846;

QHash<int, QCursor> &registry()
{
    static QHash<int, QCursor> cursors;
    return cursors;
}

// Screen angle (degrees, clockwise because Y points down) of a scroll direction 0..7.
double directionAngle(int direction)
{
    static const double angles[8] = {180, 270, 0, 90, 225, 315, 45, 135};
    return angles[direction & 7];
}

// A cursor picture: `draw(painter)` on a transparent kSize x kSize image, anti-aliased.
template <typename Draw> QImage cursorPicture(Draw draw)
{
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    draw(p);
    return image;
}

// A shape drawn pointing right from `origin`, turned to face scroll direction `direction`.
QPainterPath turned(const QPainterPath &path, QPointF origin, int direction)
{
    QTransform t;
    t.translate(origin.x(), origin.y());
    t.rotate(directionAngle(direction));
    return t.map(path);
}

void strokeAndFill(QPainter &p, const QPainterPath &path, const QColor &fill = Qt::black)
{
    p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(path);
}

// Strokes `draw(painter)` twice without a brush: a white rim `rimWidth` wide, then black ink
// `inkWidth` wide over it.
template <typename Draw> void rimmedStroke(QPainter &p, qreal rimWidth, qreal inkWidth, Qt::PenCapStyle cap, Draw draw)
{
    p.setBrush(Qt::NoBrush);
    for (const auto &[colour, width] : {std::pair{QColor(Qt::white), rimWidth}, std::pair{QColor(Qt::black), inkWidth}}) {
        p.setPen(QPen(colour, width, Qt::SolidLine, cap));
        draw();
    }
}

// A broad arrow pointing right with its tip at the origin, for the edge-scroll cursors.
QPainterPath edgeArrow()
{
    return closedOutline({{0, 0}, {-11, -10}, {-11, -4}, {-22, -4}, {-22, 4}, {-11, 4}, {-11, 10}});
}

QImage drawEdgeCursor(int direction)
{
    return cursorPicture([direction](QPainter &p) {
        strokeAndFill(p, turned(edgeArrow(), hotSpot(XemLeft + direction), direction));
    });
}

// Middle-button pan: a ring at the centre (the press point) and a small arrow outside it.
QImage drawPanCursor(int direction)
{
    return cursorPicture([direction](QPainter &p) {
        rimmedStroke(p, 4, 2, Qt::SquareCap, [&p] { p.drawEllipse(QPointF(16, 16), 4, 4); });
        strokeAndFill(p, turned(closedOutline({{15, 0}, {7, -7}, {7, 7}}), QPointF(16, 16), direction));
    });
}

QImage drawLinza()
{
    return cursorPicture([](QPainter &p) {
        rimmedStroke(p, 8, 5, Qt::RoundCap, [&p] { p.drawLine(QPointF(19, 19), QPointF(28, 28)); });
        p.setPen(QPen(Qt::white, 5));
        p.setBrush(QColor(255, 255, 255, 110));
        p.drawEllipse(QPointF(12, 12), 8, 8);
        p.setPen(QPen(Qt::black, 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(12, 12), 8, 8);
        // Plus sign: the lens zooms in with a left click.
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(QPointF(8, 12), QPointF(16, 12));
        p.drawLine(QPointF(12, 8), QPointF(12, 16));
    });
}

QImage drawRotate()
{
    return cursorPicture([](QPainter &p) {
        rimmedStroke(p, 6, 3, Qt::FlatCap, [&p] { p.drawArc(QRectF(6, 6, 20, 20), 30 * 16, 280 * 16); });
        // Arrow head at the arc's start (30 degrees, counter-clockwise end).
        const double a = 30 * kPi / 180;
        const QPointF end(16 + 10 * std::cos(a), 16 - 10 * std::sin(a));
        strokeAndFill(p, closedOutline({end + QPointF(-6, -4), end + QPointF(6, -2), end + QPointF(1, 7)}));
    });
}

QImage drawMovePixel()
{
    return cursorPicture([](QPainter &p) {
        rimmedStroke(p, 4, 1.5, Qt::SquareCap, [&p] {
            p.drawLine(QPointF(16, 2), QPointF(16, 30));
            p.drawLine(QPointF(2, 16), QPointF(30, 16));
        });
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(12.5, 12.5, 7, 7));
        for (int direction : {0, 1, 2, 3})
            strokeAndFill(p, turned(closedOutline({{15, 0}, {9, -5}, {9, 5}}), QPointF(16, 16), direction));
    });
}

QImage drawEyedropper()
{
    return cursorPicture([](QPainter &p) {
        // The pipette runs from the tip at the bottom left to the bulb at the top right.
        strokeAndFill(p, closedOutline({{1, 30}, {3, 24}, {17, 10}, {21, 14}, {7, 28}}), QColor(200, 200, 200));
        QPainterPath bulb;
        bulb.addEllipse(QPointF(24, 7), 6, 6);
        strokeAndFill(p, closedOutline({{14, 9}, {21, 2}, {29, 10}, {22, 17}}).united(bulb));
    });
}

QImage drawHand()
{
    return cursorPicture([](QPainter &p) {
        QPainterPath hand;
        // Palm and four fingers, rounded, with the thumb to the left.
        hand.addRoundedRect(QRectF(8, 13, 17, 15), 5, 5);
        const double fingerX[4] = {9, 13.5, 18, 22.5};
        const double fingerTop[4] = {7, 4, 5, 8};
        for (int i = 0; i < 4; ++i)
            hand.addRoundedRect(QRectF(fingerX[i] - 0.5, fingerTop[i], 4.5, 16), 2.2, 2.2);
        QPainterPath thumb;
        thumb.moveTo(9, 22);
        thumb.lineTo(3, 15);
        thumb.quadTo(2, 12, 5, 13);
        thumb.lineTo(11, 18);
        thumb.closeSubpath();
        hand = hand.united(thumb).simplified();
        p.setPen(QPen(Qt::black, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::white);
        p.drawPath(hand);
    });
}

Qt::CursorShape standardShape(int number)
{
    switch (number) {
    case crArrow:
        return Qt::ArrowCursor;
    case crCross:
        return Qt::CrossCursor;
    case crIBeam:
        return Qt::IBeamCursor;
    case crSizeNESW:
        return Qt::SizeBDiagCursor;
    case crSizeNS:
        return Qt::SizeVerCursor;
    case crSizeNWSE:
        return Qt::SizeFDiagCursor;
    case crSizeWE:
        return Qt::SizeHorCursor;
    case crUpArrow:
        return Qt::UpArrowCursor;
    case crHourGlass:
        return Qt::WaitCursor;
    case crNo:
        return Qt::ForbiddenCursor;
    case crHandPoint:
        return Qt::PointingHandCursor;
    case crSizeAll:
        return Qt::SizeAllCursor;
    default:
        return Qt::ArrowCursor;
    }
}

} // namespace

QString resourceName(int number)
{
    static const char *const names[] = {
        "XEMLEFT",    "XEMUP",        "XEMRight",       "XEMDown",         "XEMLeftUp",      "XEMRightUp",  "XEMRightDown",
        "XEMLeftDown", "Linza",       "Rotate",         "MovePixel",       "XEMSCRLEFT",     "XEMSCRUP",    "XEMSCRRIGHT",
        "XEMSCRDOWN", "XEMSCRLEFTUP", "XEMSCRRIGHTUP", "XEMSCRRIGHTDOWN", "XEMSCRLEFTDOWN", "EYEDROPPER", "XEMHAND",
    };
    if (number < XemLeft || number > XemHand)
        return {};
    return QString::fromLatin1(names[number - XemLeft]);
}

QPoint hotSpot(int number)
{
    if (number >= XemLeft && number <= XemLeftDown) {
        // The arrow's tip, near the edge it points at.
        static const QPoint tips[8] = {{2, 16}, {16, 2}, {29, 16}, {16, 29}, {3, 3}, {28, 3}, {28, 28}, {3, 28}};
        return tips[number - XemLeft];
    }
    switch (number) {
    case Linza:
        return {12, 12};
    case Eyedropper:
        return {1, 30};
    default:
        return {16, 16};
    }
}

QImage picture(int number)
{
    if (number >= XemLeft && number <= XemLeftDown)
        return drawEdgeCursor(number - XemLeft);
    if (number >= XemScrLeft && number <= XemScrLeftDown)
        return drawPanCursor(number - XemScrLeft);
    switch (number) {
    case Linza:
        return drawLinza();
    case Rotate:
        return drawRotate();
    case MovePixel:
        return drawMovePixel();
    case Eyedropper:
        return drawEyedropper();
    case XemHand:
        return drawHand();
    default:
        return {};
    }
}

void registerCursor(int number, const QCursor &cursor)
{
    registry().insert(number, cursor);
}

QCursor cursor(int number)
{
    auto &cursors = registry();
    const auto it = cursors.constFind(number);
    if (it != cursors.constEnd())
        return *it;
    if (number >= XemLeft && number <= XemHand) {
        const QPoint spot = hotSpot(number);
        QCursor own(QPixmap::fromImage(picture(number)), spot.x(), spot.y());
        cursors.insert(number, own);
        return own;
    }
    return QCursor(standardShape(number));
}

bool isKnown(int number)
{
    return registry().contains(number) || (number >= XemLeft && number <= XemHand);
}

} // namespace MapCursors
