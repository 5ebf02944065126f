/*
 * Draws the default map pictograms as 32 x 32 images with see-through surroundings. Each pictogram
 * is a function that paints through the QPainter it is handed; iconSpecs puts them in order with a
 * description, and drawDefaultIcons runs them one by one on a fresh image. Most start with badge,
 * which leaves a white brush and no pen, so the first shapes need no setup. Shapes are painted in
 * layers: details in the badge's colour over white look like holes, so the order of calls matters.
 * Pen, brush, transform and clip carry over from step to step within a pictogram.
 */
#include "DefaultIcons.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <functional>

// Drawing rules: every pictogram is drawn on a 32 x 32 pixel canvas in pixel coordinates
// (0..32; a 1-pixel line on integer pixels sits at .5). Place pictograms sit on a rounded
// badge coloured by their group with a white glyph; markers and signs (pins, star, flag,
// warning, heart) stand free with a dark outline. The library stores them as 8-bit BMPs whose
// see-through colour is cyan, so no pictogram uses cyan itself.

namespace {

// Group colours.
const QColor kHousing(0xA1, 0x5C, 0x32);
// A group colour is used twice: badge shades it into the background, and the details on the white
// glyph take it flat. This one also serves the camera and the toilet.
const QColor kIndustry(0x54, 0x6E, 0x7A);
const QColor kShopping(0xC2, 0x18, 0x5B);
const QColor kFood(0xEF, 0x6C, 0x00);
const QColor kMoney(0x2E, 0x7D, 0x32);
// Also colours the round marker, the flag and the heart.
const QColor kHealth(0xD3, 0x2F, 0x2F);
const QColor kPharmacy(0x43, 0xA0, 0x47);
const QColor kEducation(0x39, 0x49, 0xAB);
const QColor kCulture(0x7B, 0x1F, 0xA2);
const QColor kFaith(0x1A, 0x3A, 0x8C);
const QColor kNature(0x38, 0x8E, 0x3C);
const QColor kSport(0x55, 0x8B, 0x2F);
const QColor kWater(0x02, 0x77, 0xBD);
// The airport takes this colour as well.
const QColor kBus(0x15, 0x65, 0xC0);
const QColor kTram(0xE6, 0x4A, 0x19);
const QColor kTrolley(0x00, 0x79, 0x6B);
// Equal to kHealth at present, but a separate constant: changing one leaves the other as it is.
const QColor kMetro(0xD3, 0x2F, 0x2F);
const QColor kRail(0x45, 0x5A, 0x64);
// Too light for a white glyph, so taxi draws in kInk on it.
const QColor kTaxi(0xFB, 0xC0, 0x2D);
const QColor kParking(0x19, 0x76, 0xD2);
const QColor kCar(0x37, 0x47, 0x4F);
const QColor kPost(0x1E, 0x60, 0xC8);
const QColor kService(0x00, 0x89, 0x7B);
const QColor kHotel(0x5E, 0x35, 0xB1);
// Shared with the anchor.
const QColor kPolice(0x28, 0x35, 0x93);
const QColor kFire(0xD8, 0x43, 0x15);
const QColor kInfo(0x19, 0x76, 0xD2);
const QColor kBar(0x6D, 0x4C, 0x41);
// Not a badge colour: it paints the coin, the dome, the inner flame, the star and the warning
// triangle.
const QColor kGold(0xFF, 0xC1, 0x07);
const QColor kInk(0x21, 0x21, 0x21);
const QColor kWhite(0xFF, 0xFF, 0xFF);

// darker(175) divides the brightness by 1.75, so a value of 175 becomes 100 while the hue stays.
QColor outlineOf(const QColor &c)
{
    return c.darker(175);
}

// Round caps reach half the width past both ends: a line of width 2 from x = 6 to 23 covers about
// 5 to 24. Coordinates near the badge's edge have to allow for that.
QPen whitePen(double width)
{
    return QPen(kWhite, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Rounded badge over the whole canvas, lighter at the top.
void badge(QPainter &p, const QColor &c)
{
    // The gradient runs down the badge, from 22 percent brighter at y = 2 to slightly darker at y
    // = 30.
    QLinearGradient fill(0, 2, 0, 30);
    fill.setColorAt(0, c.lighter(122));
    fill.setColorAt(1, c.darker(106));
    p.setPen(QPen(outlineOf(c), 1));
    p.setBrush(fill);
    // With a 1-pixel pen the frame covers 1 to 31, which leaves a see-through pixel on each side
    // of the canvas.
    p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 6.5, 6.5);
    // The state the callers rely on: white fill, no outline. A change here would alter the first
    // shapes of every badge pictogram.
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
}

// Returns to plain white filling after strokes or coloured details.
void fillWhite(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
}

// Without a pen a shape keeps exactly the size given; an outline would add half its width all
// round.
void fillWith(QPainter &p, const QColor &c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
}

// Text glyph centred on (cx, cy) by its drawn outline.
void glyphText(QPainter &p, const QString &text, double cx, double cy, int pixelSize, const QColor &color,
               QFont::Weight weight = QFont::Bold, bool condensed = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    if (condensed)
        font.setStretch(QFont::Condensed);
    // The text becomes a path, so its real outline can be measured. Centring by font metrics would
    // include the empty space around the letters and set a single sign off centre.
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF box = path.boundingRect();
    // Saves the transform, pen and brush, so the caller's state is unchanged afterwards.
    p.save();
    // Moves the middle of the outline to the wanted point. A box from (1, -17) to (13, 0) has its
    // centre at (7, -8.5), so for (16, 16) the shift is (9, 24.5).
    p.translate(cx - box.center().x(), cy - box.center().y());
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(path);
    p.restore();
}

// The path is closed explicitly, so that a pen also draws the last side and joins the corner where
// the outline began.
QPainterPath polygonPath(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    path.closeSubpath();
    return path;
}

// Ten corners, 36 degrees apart, alternate between the outer and the inner radius, which makes
// five points.
QPainterPath starPath(QPointF centre, double outer, double inner)
{
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        // y grows downwards, so -90 degrees points up and the first tip is at the top.
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const double r = i % 2 == 0 ? outer : inner;
        const QPointF point(centre.x() + r * std::cos(angle), centre.y() + r * std::sin(angle));
        if (i == 0)
            star.moveTo(point);
        else
            star.lineTo(point);
    }
    star.closeSubpath();
    return star;
}

// Corners go clockwise on the screen from firstAngleDeg. With 5 corners and -90 the first is at
// the top and the rest follow every 72 degrees.
QPainterPath regularPolygon(QPointF centre, double radius, int corners, double firstAngleDeg)
{
    QPainterPath path;
    for (int i = 0; i < corners; ++i) {
        const double angle = (firstAngleDeg + i * 360.0 / corners) * M_PI / 180;
        const QPointF point(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

// --- Markers ----------------------------------------------------------------------------------

void pin(QPainter &p, const QColor &c)
{
    // The outline starts at the tip, climbs the left side to (6, 12), passes over the head and
    // comes down the right side as a mirror image about x = 16.
    QPainterPath path;
    path.moveTo(16, 30.6);
    path.cubicTo(14.2, 25.0, 6.0, 19.5, 6.0, 12.0);
    // Qt counts arc angles counter-clockwise, so the sweep of -180 goes from the left over the top
    // to (26, 12). A positive sweep would cut through the bottom of the head.
    path.arcTo(QRectF(6, 2, 20, 20), 180, -180);
    path.cubicTo(26.0, 19.5, 17.8, 25.0, 16, 30.6);
    // The light spot lies up and to the left of the head's centre, which makes the head look
    // round.
    QRadialGradient fill(QPointF(12.5, 8), 18);
    fill.setColorAt(0, c.lighter(140));
    fill.setColorAt(1, c.darker(110));
    p.setPen(QPen(outlineOf(c), 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(path);
    p.setPen(QPen(outlineOf(c), 1));
    p.setBrush(kWhite);
    p.drawEllipse(QPointF(16, 12), 4.3, 4.3);
}

void roundMarker(QPainter &p)
{
    // Three discs share one centre and are painted from the largest to the smallest: a white one
    // with a dark rim, a red one, a white middle. In another order the big disc would hide the
    // others.
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(kWhite);
    p.drawEllipse(QPointF(16, 16), 13.2, 13.2);
    p.setPen(Qt::NoPen);
    QRadialGradient fill(QPointF(13, 13), 12);
    fill.setColorAt(0, kHealth.lighter(135));
    fill.setColorAt(1, kHealth.darker(110));
    p.setBrush(fill);
    p.drawEllipse(QPointF(16, 16), 9.6, 9.6);
    p.setBrush(kWhite);
    p.drawEllipse(QPointF(16, 16), 3.6, 3.6);
}

// --- Buildings ----------------------------------------------------------------------------------

void house(QPainter &p)
{
    badge(p, kHousing);
    // Roof and walls are one polygon; the eaves stick out 3 pixels past the walls at 8 and 24.
    p.drawPath(polygonPath({{16, 5.5}, {27, 15.5}, {24, 15.5}, {24, 26}, {8, 26}, {8, 15.5}, {5, 15.5}}));
    p.drawRect(QRectF(20, 7, 3, 6)); // chimney
    // Door and windows take the badge's colour and so look cut out of the white front.
    fillWith(p, kHousing);
    p.drawRect(QRectF(13.5, 19, 5, 7));  // door
    p.drawRect(QRectF(10, 17, 2.5, 2.5)); // windows
    p.drawRect(QRectF(19.5, 17, 2.5, 2.5));
}

void apartmentBlock(QPainter &p)
{
    badge(p, kHousing);
    p.drawRect(QRectF(8, 5, 16, 22));
    fillWith(p, kHousing);
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Leaves out the middle window of the bottom row, at (14.5, 20.5), because the
            // entrance takes that place. Eleven windows remain.
            if (row == 3 && col == 1)
                continue;
            p.drawRect(QRectF(10 + col * 4.5, 7 + row * 4.5, 3, 3));
        }
    }
    p.drawRect(QRectF(14.5, 21.5, 3, 5.5)); // entrance
}

void factory(QPainter &p)
{
    badge(p, kIndustry);
    // The sawtooth roof comes from slopes that rise to 11.5 and drop straight back to 15; the last
    // one runs into the chimney, from x = 19.5 to 24.
    p.drawPath(polygonPath({{5, 26}, {5, 15}, {10, 11.5}, {10, 15}, {15, 11.5}, {15, 15}, {19.5, 11.5}, {19.5, 6},
                            {24, 6}, {24, 26}}));
    p.drawEllipse(QPointF(23.5, 4.5), 1.6, 1.2); // smoke
    p.drawEllipse(QPointF(26.5, 3.6), 1.1, 0.9);
    fillWith(p, kIndustry);
    // Windows at x = 7, 11.5 and 16, left of the door under the chimney.
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRectF(7 + i * 4.5, 18, 2.5, 3));
    p.drawRect(QRectF(20.5, 20, 2.5, 6));
}

void shop(QPainter &p)
{
    badge(p, kShopping);
    // The handle is an open path. With a brush set, Qt would close and fill it, so filling is off
    // while it is stroked.
    p.setBrush(Qt::NoBrush);
    p.setPen(whitePen(2));
    QPainterPath handle;
    handle.moveTo(5.5, 8);
    handle.lineTo(9, 8);
    handle.lineTo(12, 20.5);
    handle.lineTo(24, 20.5);
    p.drawPath(handle);
    fillWhite(p);
    // The basket needs filling again, hence the switch back to white just before it.
    p.drawPath(polygonPath({{9.7, 10.5}, {26.5, 10.5}, {24.3, 18}, {11.6, 18}}));
    p.drawEllipse(QPointF(13.5, 24.5), 2.1, 2.1);
    p.drawEllipse(QPointF(22.5, 24.5), 2.1, 2.1);
}

void cafeCup(QPainter &p)
{
    badge(p, kFood);
    QPainterPath cup;
    // Straight sides down to y = 18, then two mirrored curves that meet at the bottom in the
    // middle, x = 14.5.
    cup.moveTo(7.5, 13);
    cup.lineTo(21.5, 13);
    cup.lineTo(21.5, 18);
    cup.cubicTo(21.5, 22.5, 18.5, 24.5, 14.5, 24.5);
    cup.cubicTo(10.5, 24.5, 7.5, 22.5, 7.5, 18);
    cup.closeSubpath();
    p.drawPath(cup);
    p.setBrush(Qt::NoBrush);
    p.setPen(whitePen(2));
    // A ring whose left part lies on the white cup and blends into it, so just the right part
    // reads as a handle.
    p.drawEllipse(QPointF(22.5, 17), 2.7, 2.6); // handle
    p.drawLine(QPointF(6, 27), QPointF(23, 27)); // saucer
    p.setPen(whitePen(1.4));
    // Each wisp is one S-curve: the first control point pulls it 2 pixels left, the second 2
    // pixels right.
    for (double x : {11.5, 16.0}) {
        QPainterPath steam;
        steam.moveTo(x, 11);
        steam.cubicTo(x - 2, 9, x + 2, 7.5, x, 5);
        p.drawPath(steam);
    }
}

void restaurant(QPainter &p)
{
    badge(p, kFood);
    // Fork: three tines joined above the handle.
    p.setBrush(Qt::NoBrush);
    // Tines of width 1.5 at 8.5 and 14.5 have their outer edges at 7.75 and 15.25, exactly the
    // width of the neck drawn below them.
    p.setPen(whitePen(1.5));
    for (double x : {8.5, 11.5, 14.5})
        p.drawLine(QPointF(x, 5.5), QPointF(x, 11));
    fillWhite(p);
    QPainterPath neck;
    neck.moveTo(7.75, 10.5);
    neck.lineTo(15.25, 10.5);
    neck.cubicTo(15.25, 14, 13.5, 15, 11.5, 15);
    neck.cubicTo(9.5, 15, 7.75, 14, 7.75, 10.5);
    p.drawPath(neck);
    p.setPen(whitePen(2.6));
    // Starts at y = 14, inside the neck that ends at 15, so no gap shows between them.
    p.drawLine(QPointF(11.5, 14), QPointF(11.5, 26));
    // Knife: a rounded blade and a handle.
    fillWhite(p);
    QPainterPath blade;
    blade.moveTo(19, 17);
    blade.lineTo(19, 8.5);
    blade.cubicTo(19, 6, 21, 5, 23.5, 5);
    blade.lineTo(23.5, 17);
    blade.closeSubpath();
    p.drawPath(blade);
    p.setPen(whitePen(2.6));
    // The handle likewise begins a pixel inside the blade, which ends at y = 17.
    p.drawLine(QPointF(21.8, 16), QPointF(21.8, 26));
}

void rubleCoin(QPainter &p)
{
    badge(p, kMoney);
    p.setPen(QPen(outlineOf(kGold), 1));
    // An off-centre gradient gives the coin its shine; the dark gold of the rim is used again for
    // the sign on it.
    QRadialGradient fill(QPointF(13, 12), 13);
    fill.setColorAt(0, kGold.lighter(135));
    fill.setColorAt(1, kGold.darker(112));
    p.setBrush(fill);
    p.drawEllipse(QPointF(16, 16), 11, 11);
    glyphText(p, QStringLiteral("₽"), 16.3, 16, 17, outlineOf(kGold));
}

void exchange(QPainter &p)
{
    badge(p, kMoney);
    fillWhite(p);
    // Upper arrow to the right, lower arrow to the left.
    p.drawRect(QRectF(6, 9.5, 13, 3.5));
    p.drawPath(polygonPath({{18, 5.5}, {26, 11.25}, {18, 17}}));
    // The upper arrow turned half round about (16, 16): its tip (26, 11.25) becomes (6, 20.75).
    // Move one and the other has to follow.
    p.drawRect(QRectF(13, 19, 13, 3.5));
    p.drawPath(polygonPath({{14, 15}, {6, 20.75}, {14, 26.5}}));
}

void atm(QPainter &p)
{
    badge(p, kMoney);
    p.drawRoundedRect(QRectF(5, 6, 22, 13), 2, 2);
    fillWith(p, kMoney);
    p.drawRect(QRectF(7.5, 8.5, 10, 6)); // screen
    p.drawRect(QRectF(20, 9, 4.5, 1.5)); // card slot
    p.drawRect(QRectF(20, 12.5, 4.5, 1.5));
    p.drawRect(QRectF(8.5, 16.5, 15, 1.5)); // cash slot
    // Banknote coming out.
    p.setPen(QPen(outlineOf(kMoney), 1));
    p.setBrush(QColor(0xC5, 0xE1, 0xA5));
    // Painted after the slot and starting at y = 17.5, inside the slot's 16.5 to 18, so the note
    // seems to come out of it.
    p.drawRect(QRectF(10.5, 17.5, 11, 9));
    p.setPen(Qt::NoPen);
    p.setBrush(kMoney);
    p.drawEllipse(QPointF(16, 22), 2.2, 2.2);
}

void hospital(QPainter &p)
{
    badge(p, kHealth);
    // Both bars are centred on (16, 16), 20 long and 7 wide; their overlap is white on white and
    // does not show.
    p.drawRect(QRectF(12.5, 6, 7, 20));
    p.drawRect(QRectF(6, 12.5, 20, 7));
}

void pharmacy(QPainter &p)
{
    badge(p, kPharmacy);
    // Saves the clip along with the transform; otherwise the clip set below would stay on for
    // later drawing.
    p.save();
    // The origin goes to the middle of the canvas first and is turned afterwards, so the capsule
    // can be drawn lying flat around (0, 0).
    p.translate(16, 16);
    p.rotate(-45);
    p.setPen(QPen(kWhite, 1.2));
    p.setBrush(kWhite);
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(-11, -5, 22, 10), 5, 5);
    p.drawPath(capsule);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xC8, 0xE6, 0xC9));
    // Lets the tint through only right of x = 0.6 in the turned coordinates, so one half of the
    // capsule is coloured. The tinted shape is 0.6 smaller all round, which leaves a white rim.
    p.setClipRect(QRectF(0.6, -6, 12, 12));
    p.drawRoundedRect(QRectF(-10.4, -4.4, 20.8, 8.8), 4.4, 4.4);
    p.restore();
}

void school(QPainter &p)
{
    badge(p, kEducation);
    p.drawRect(QRectF(5, 15, 22, 11));
    // The middle tower overlaps the long wing, and the gable drawn next sits on it; all three are
    // white and merge.
    p.drawRect(QRectF(11.5, 10, 9, 16));
    p.drawPath(polygonPath({{10, 10.5}, {16, 5}, {22, 10.5}}));
    fillWith(p, kEducation);
    p.drawEllipse(QPointF(16, 13.5), 2.2, 2.2); // clock
    p.drawRect(QRectF(14, 20, 4, 6));           // door
    p.drawRect(QRectF(7, 18, 3, 3));
    p.drawRect(QRectF(22, 18, 3, 3));
    // The hands are drawn last, white on the clock face that was just filled with the badge's
    // colour.
    p.setPen(QPen(kWhite, 0.9));
    p.drawLine(QPointF(16, 13.5), QPointF(16, 12));
    p.drawLine(QPointF(16, 13.5), QPointF(17.2, 13.5));
}

void universityCap(QPainter &p)
{
    badge(p, kEducation);
    // The band goes first because the board drawn after it has to cover its top edge.
    QPainterPath band;
    band.moveTo(9, 14);
    band.lineTo(9, 21);
    band.cubicTo(12, 24, 20, 24, 23, 21);
    band.lineTo(23, 14);
    band.closeSubpath();
    p.drawPath(band);
    // Board and band are both white, so this outline is what keeps them apart.
    p.setPen(QPen(kEducation, 1));
    p.setBrush(kWhite);
    p.drawPath(polygonPath({{16, 6}, {29, 12.5}, {16, 19}, {3, 12.5}}));
    p.setPen(whitePen(1.3));
    // The tassel's cord runs from the middle of the board over its edge and hangs down at x = 26,
    // ending in the small ellipse.
    p.drawLine(QPointF(16, 12.5), QPointF(26, 14.5));
    p.drawLine(QPointF(26, 14.5), QPointF(26, 21.5));
    fillWhite(p);
    p.drawEllipse(QPointF(26, 22.5), 1.4, 1.9);
}

void church(QPainter &p)
{
    badge(p, kFaith);
    p.drawRect(QRectF(9, 18, 14, 9));
    p.drawRect(QRectF(12.5, 14, 7, 4.5));
    p.drawPath(polygonPath({{8, 18.5}, {16, 15}, {24, 18.5}}));
    // Onion dome, wider than its drum, with a pointed top.
    QPainterPath dome;
    dome.moveTo(16, 5.2);
    // The two halves mirror each other about x = 16: the widest points are 21.8 and 10.2, 5.8 to
    // either side.
    dome.cubicTo(16.6, 7.6, 21.8, 8.6, 21.8, 11.6);
    dome.cubicTo(21.8, 13.1, 20.3, 14, 19.5, 14.2);
    dome.lineTo(12.5, 14.2);
    dome.cubicTo(11.7, 14, 10.2, 13.1, 10.2, 11.6);
    dome.cubicTo(10.2, 8.6, 15.4, 7.6, 16, 5.2);
    dome.closeSubpath();
    p.setPen(QPen(kGold.darker(140), 0.8));
    p.setBrush(kGold);
    p.drawPath(dome);
    // Flat caps keep the small cross at its given length; round ones would lengthen every arm.
    p.setPen(QPen(kGold, 1.3, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(16, 1.8), QPointF(16, 6));
    p.drawLine(QPointF(14, 3.4), QPointF(18, 3.4));
    fillWith(p, kFaith);
    QPainterPath door;
    door.addRoundedRect(QRectF(14, 20.5, 4, 6.5), 2, 2);
    p.drawPath(door);
    // Squares off the lower corners of the rounded door, leaving the arch at the top.
    p.drawRect(QRectF(14, 20.5 + 2, 4, 4.5));
}

// Draws around (0, 0), roughly 7.5 to each side and from -7 to 8, so the caller must move the
// origin first. Pen and brush are left changed.
void mask(QPainter &p, const QColor &face, const QColor &holes, bool smile)
{
    QPainterPath shape;
    shape.moveTo(-7, -7);
    shape.cubicTo(-3, -5.5, 3, -5.5, 7, -7);
    shape.cubicTo(7.5, 1, 5, 8, 0, 8);
    shape.cubicTo(-5, 8, -7.5, 1, -7, -7);
    p.setPen(QPen(holes, 1));
    p.setBrush(face);
    p.drawPath(shape);
    p.setPen(Qt::NoPen);
    p.setBrush(holes);
    p.drawEllipse(QPointF(-3, -2), 1.8, 1.3);
    p.drawEllipse(QPointF(3, -2), 1.8, 1.3);
    QPainterPath mouth;
    // The mouth is a crescent between two curves that share their ends. For a smile the ends are
    // high, at 2.5, and the curves sag; otherwise the ends are low, at 5.5, and the curves arch
    // up.
    if (smile) {
        mouth.moveTo(-3.5, 2.5);
        mouth.cubicTo(-2, 6, 2, 6, 3.5, 2.5);
        mouth.cubicTo(1.5, 3.8, -1.5, 3.8, -3.5, 2.5);
    } else {
        mouth.moveTo(-3.5, 5.5);
        mouth.cubicTo(-2, 2, 2, 2, 3.5, 5.5);
        mouth.cubicTo(1.5, 4.2, -1.5, 4.2, -3.5, 5.5);
    }
    p.drawPath(mouth);
}

void theatre(QPainter &p)
{
    badge(p, kCulture);
    p.save();
    // The sad mask is painted first, so the smiling one overlaps it and looks nearer.
    p.translate(20.5, 17.5);
    p.rotate(14);
    mask(p, QColor(0xE1, 0xBE, 0xE7), kCulture, false);
    p.restore();
    // Starts again from the untouched transform; without restore and save the second shift and
    // turn would add to the first.
    p.save();
    p.translate(11.5, 13.5);
    p.rotate(-14);
    mask(p, kWhite, kCulture, true);
    p.restore();
}

void cinema(QPainter &p)
{
    badge(p, kCulture);
    p.drawRect(QRectF(6, 14, 20, 12));
    // Clapper, raised a little, with stripes.
    p.save();
    // The origin becomes the hinge at the left end. Turning by -14 degrees lifts the right end by
    // about 20.5 * sin 14, or 5 pixels.
    p.translate(6, 12.5);
    p.rotate(-14);
    p.drawRect(QRectF(0, -4, 20.5, 4));
    p.setBrush(kCulture);
    // Stripes every 6 pixels, each leaning 2 pixels to the left on its way down.
    for (int i = 0; i < 3; ++i)
        p.drawPath(polygonPath({{3.0 + i * 6, -4}, {6.0 + i * 6, -4}, {4.0 + i * 6, 0}, {1.0 + i * 6, 0}}));
    p.restore();
    fillWith(p, kCulture);
    for (int i = 0; i < 3; ++i)
        p.drawPath(polygonPath({{7.5 + i * 6, 14}, {10.5 + i * 6, 14}, {8.5 + i * 6, 17}, {5.5 + i * 6, 17}}));
    // Fills the corner left of the first slanted stripe, so the stripe reaches the edge of the
    // slate.
    p.drawRect(QRectF(6, 14, 1.5, 3));
}

void museum(QPainter &p)
{
    badge(p, kCulture);
    p.drawPath(polygonPath({{4.5, 11}, {16, 4.5}, {27.5, 11}}));
    p.drawRect(QRectF(5.5, 11.5, 21, 2.5));
    // Columns start at 7, 12.2, 17.4 and 22.6; the last ends at 25.4, inside the beams above and
    // below, which end at 26.5.
    for (int i = 0; i < 4; ++i)
        p.drawRect(QRectF(7 + i * 5.2, 15, 2.8, 8));
    p.drawRect(QRectF(5.5, 23.5, 21, 3));
    fillWith(p, kCulture);
    p.drawEllipse(QPointF(16, 8.7), 1.3, 1.3);
}

void libraryBook(QPainter &p)
{
    badge(p, kEducation);
    QPainterPath left;
    // The pages end at 15.3 and begin at 16.7; the badge showing through that gap of 1.4 pixels is
    // the spine.
    left.moveTo(15.3, 9.5);
    left.cubicTo(12, 7, 8, 7, 4.5, 8.5);
    left.lineTo(4.5, 24.5);
    left.cubicTo(8, 23, 12, 23, 15.3, 25.5);
    left.closeSubpath();
    QPainterPath right;
    right.moveTo(16.7, 9.5);
    right.cubicTo(20, 7, 24, 7, 27.5, 8.5);
    right.lineTo(27.5, 24.5);
    right.cubicTo(24, 23, 20, 23, 16.7, 25.5);
    right.closeSubpath();
    p.drawPath(left);
    p.drawPath(right);
    p.setPen(QPen(kEducation, 1));
    for (int i = 0; i < 3; ++i) {
        const double y = 12.5 + i * 3.5;
        // Text lines drop by 0.6 towards the spine on both pages, following the curve of the
        // paper.
        p.drawLine(QPointF(7, y), QPointF(13, y + 0.6));
        p.drawLine(QPointF(19, y + 0.6), QPointF(25, y));
    }
}

// --- Nature and sport ---------------------------------------------------------------------------

void parkTree(QPainter &p)
{
    badge(p, kNature);
    p.drawRect(QRectF(14.5, 18, 3, 9));
    QPainterPath crown;
    // The crown is three overlapping ellipses in one path.
    crown.addEllipse(QPointF(16, 10.5), 6.5, 6);
    crown.addEllipse(QPointF(11, 15), 5, 4.5);
    crown.addEllipse(QPointF(21, 15), 5, 4.5);
    // Under the default odd-even rule the overlaps would count as outside and become holes. The
    // rule has to be set before simplified() merges the ellipses into one outline.
    crown.setFillRule(Qt::WindingFill);
    p.drawPath(crown.simplified());
    // Branches in the badge's colour over the crown, with the trunk showing below it.
    p.setPen(QPen(kNature, 1.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(16, 21), QPointF(16, 16.5));
    p.drawLine(QPointF(16, 18.5), QPointF(13, 15.5));
    p.drawLine(QPointF(16, 18), QPointF(19.5, 15));
}

// Stadium: a football.
void stadium(QPainter &p)
{
    badge(p, kSport);
    const QPointF c(16, 16);
    const QColor ink(0x26, 0x32, 0x38);
    p.setPen(QPen(ink, 1.1));
    p.setBrush(kWhite);
    p.drawEllipse(c, 11, 11);
    QPainterPath ball;
    // The clip is half a pixel smaller than the ball, so the patches cannot paint over its
    // outline.
    ball.addEllipse(c, 10.5, 10.5);
    p.setClipPath(ball);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPath(regularPolygon(c, 3.6, 5, -90));
    // Each turn draws one seam and one outer patch, 72 degrees apart, starting at the top.
    for (int k = 0; k < 5; ++k) {
        const double angle = (-90 + 72 * k) * M_PI / 180;
        const QPointF dir(std::cos(angle), std::sin(angle));
        p.setPen(QPen(ink, 1.1));
        // The seam begins at 3.4, just inside the central patch (3.6), and ends at 7.8, just
        // inside the outer one, whose nearest corner is at 11.4 - 3.7 = 7.7. No gaps appear at
        // either end.
        p.drawLine(c + dir * 3.4, c + dir * 7.8);
        p.setPen(Qt::NoPen);
        // Patches are centred outside the ball and cut off by the clip. The extra 180 degrees
        // turns a corner towards the middle, where the seam arrives.
        p.drawPath(regularPolygon(c + dir * 11.4, 3.7, 5, -90 + 72 * k + 180));
    }
    p.setClipping(false);
}

void swimming(QPainter &p)
{
    badge(p, kWater);
    p.drawEllipse(QPointF(22.5, 10), 2.6, 2.6);
    p.setBrush(Qt::NoBrush);
    p.setPen(whitePen(2.6));
    QPainterPath body;
    // One bent stroke makes the arm and the body; round joins soften the bend.
    body.moveTo(6.5, 16);
    body.lineTo(12, 10.5);
    body.lineTo(18.5, 16.5);
    p.drawPath(body);
    p.setPen(whitePen(2));
    for (double y : {20.5, 25.5}) {
        QPainterPath wave;
        wave.moveTo(5, y);
        // Four waves of 5.5 pixels run from x = 5 to 27. Each is a crest and then a trough, two
        // curves of half a wave.
        for (int i = 0; i < 4; ++i) {
            const double x = 5 + i * 5.5;
            wave.cubicTo(x + 1.4, y - 2, x + 2.8, y - 2, x + 2.75, y);
            wave.cubicTo(x + 4.1, y + 2, x + 5.5, y + 2, x + 5.5, y);
        }
        p.drawPath(wave);
    }
}

void dumbbell(QPainter &p)
{
    badge(p, kSport);
    // The bar comes first, then the weights in pairs mirrored about x = 16: 5 to 8.5 on the left
    // matches 23.5 to 27 on the right.
    p.drawRect(QRectF(9, 14.5, 14, 3));
    p.drawRoundedRect(QRectF(5, 9, 3.5, 14), 1, 1);
    p.drawRoundedRect(QRectF(23.5, 9, 3.5, 14), 1, 1);
    p.drawRoundedRect(QRectF(9, 11, 2.5, 10), 0.8, 0.8);
    p.drawRoundedRect(QRectF(20.5, 11, 2.5, 10), 0.8, 0.8);
    p.drawRect(QRectF(3, 14.5, 2, 3));
    p.drawRect(QRectF(27, 14.5, 2, 3));
}

void playground(QPainter &p)
{
    badge(p, kSport);
    p.setBrush(Qt::NoBrush);
    p.setPen(whitePen(2.2));
    p.drawLine(QPointF(5.5, 27), QPointF(10, 6.5));
    p.drawLine(QPointF(26.5, 27), QPointF(22, 6.5));
    p.drawLine(QPointF(8, 6.5), QPointF(24, 6.5));
    p.setPen(whitePen(1.2));
    // The ropes end at y = 19, where the upper edge of the seat's 2.4-pixel stroke, at 18.8, meets
    // them.
    p.drawLine(QPointF(13, 7), QPointF(13, 19));
    p.drawLine(QPointF(19, 7), QPointF(19, 19));
    p.setPen(whitePen(2.4));
    p.drawLine(QPointF(11.5, 20), QPointF(20.5, 20));
}

// --- Transport ----------------------------------------------------------------------------------

// Front of a bus-like vehicle: body from `top` down to 24, windscreen, lamps, wheels.
void vehicleFront(QPainter &p, const QColor &c, double top, double radius)
{
    // Expects the state badge leaves: white brush, no pen. The bottom is fixed at 24, so a larger
    // top makes the body shorter: 5 gives a height of 19, 10 gives 14. The windscreen moves with
    // the top, while lamps and wheels stay put.
    p.drawRoundedRect(QRectF(8, top, 16, 24 - top), radius, radius);
    p.drawRect(QRectF(9.5, 23, 3.5, 4)); // wheels
    p.drawRect(QRectF(19, 23, 3.5, 4));
    fillWith(p, c);
    p.drawRoundedRect(QRectF(10, top + 3, 12, 8), 1, 1); // windscreen
    p.drawEllipse(QPointF(11.5, 20.5), 1.4, 1.4);        // lamps
    p.drawEllipse(QPointF(20.5, 20.5), 1.4, 1.4);
    p.drawRect(QRectF(14, 20, 4, 1));
    // Gives the caller back a white brush, as after badge.
    fillWhite(p);
}

void bus(QPainter &p)
{
    badge(p, kBus);
    vehicleFront(p, kBus, 5, 3);
    p.setBrush(Qt::NoBrush);
    p.setPen(whitePen(1.4));
    // Mirrors: an arm out from each side of the body and then down, the same on the left and the
    // right.
    p.drawLine(QPointF(8, 9), QPointF(5.5, 9));
    p.drawLine(QPointF(5.5, 9), QPointF(5.5, 13));
    p.drawLine(QPointF(24, 9), QPointF(26.5, 9));
    p.drawLine(QPointF(26.5, 9), QPointF(26.5, 13));
    fillWith(p, kBus);
    // Fits between the roof at y = 5 and the windscreen, which begins at top + 3 = 8.
    p.drawRect(QRectF(11, 6.3, 10, 1.6)); // route board
}

void tram(QPainter &p)
{
    badge(p, kTram);
    // The lower roof at y = 10 leaves room above for the pantograph and the wire.
    vehicleFront(p, kTram, 10, 5);
    p.setBrush(Qt::NoBrush);
    p.setPen(whitePen(1.3));
    QPainterPath pantograph;
    // From the roof through a knee at the right up to y = 4, where the wire lies.
    pantograph.moveTo(12.5, 10);
    pantograph.lineTo(19, 6.5);
    pantograph.lineTo(13, 4);
    p.drawPath(pantograph);
    p.drawLine(QPointF(10, 4), QPointF(22, 4));
}

void trolleybus(QPainter &p)
{
    badge(p, kTrolley);
    vehicleFront(p, kTrolley, 10, 3);
    p.setBrush(Qt::NoBrush);
    p.setPen(whitePen(1.3));
    // Two parallel poles rise from the roof and end at 3.5, a little above the wire at 4.5, so
    // they visibly touch it.
    p.drawLine(QPointF(12.5, 10), QPointF(9, 3.5));
    p.drawLine(QPointF(19.5, 10), QPointF(16, 3.5));
    p.drawLine(QPointF(5, 4.5), QPointF(27, 4.5));
}

void metro(QPainter &p)
{
    badge(p, kMetro);
    p.setBrush(Qt::NoBrush);
    // Mitred joins keep the corners of the letter sharp; the round joins of whitePen would blunt
    // them.
    p.setPen(QPen(kWhite, 3.2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    QPainterPath m;
    m.moveTo(6, 25);
    m.lineTo(10, 8);
    m.lineTo(16, 19);
    m.lineTo(22, 8);
    m.lineTo(26, 25);
    p.drawPath(m);
    p.setPen(QPen(kWhite, 2.4, Qt::SolidLine, Qt::FlatCap));
    // Short feet under the two legs, mirrored about x = 16: 4 to 8.8 and 23.2 to 28.
    p.drawLine(QPointF(4, 25.3), QPointF(8.8, 25.3));
    p.drawLine(QPointF(23.2, 25.3), QPointF(28, 25.3));
}

void train(QPainter &p)
{
    badge(p, kRail);
    QPainterPath body;
    body.addRoundedRect(QRectF(8.5, 4.5, 15, 18), 5, 5);
    p.drawPath(body);
    fillWith(p, kRail);
    p.drawRoundedRect(QRectF(10.5, 7.5, 11, 6), 1.5, 1.5);
    p.drawEllipse(QPointF(12.2, 18.5), 1.5, 1.5);
    p.drawEllipse(QPointF(19.8, 18.5), 1.5, 1.5);
    p.setBrush(Qt::NoBrush);
    p.setPen(whitePen(1.8));
    // The rails spread from 11.5 and 20.5 to 8 and 24, as if coming towards the viewer; the
    // thinner line is a sleeper.
    p.drawLine(QPointF(11.5, 23.5), QPointF(8, 28));
    p.drawLine(QPointF(20.5, 23.5), QPointF(24, 28));
    p.setPen(whitePen(1.2));
    p.drawLine(QPointF(10.3, 26), QPointF(21.7, 26));
}

void taxi(QPainter &p)
{
    badge(p, kTaxi);
    // Replaces the white brush from badge; the car is dark and its windscreen and lamps take the
    // yellow of the badge.
    fillWith(p, kInk);
    // Car front.
    QPainterPath body;
    body.moveTo(6, 16.5);
    body.lineTo(9, 10.5);
    body.lineTo(23, 10.5);
    body.lineTo(26, 16.5);
    body.lineTo(26, 23);
    body.lineTo(6, 23);
    body.closeSubpath();
    p.drawPath(body);
    p.drawRect(QRectF(7, 22, 4, 4.5));
    p.drawRect(QRectF(21, 22, 4, 4.5));
    p.setBrush(kTaxi);
    p.drawPath(polygonPath({{10.3, 12}, {21.7, 12}, {23.5, 16}, {8.5, 16}}));
    p.drawEllipse(QPointF(9.5, 19.5), 1.7, 1.7);
    p.drawEllipse(QPointF(22.5, 19.5), 1.7, 1.7);
    // Roof sign with checks.
    p.setBrush(kInk);
    p.drawRect(QRectF(11, 5, 10, 4.5));
    p.setBrush(kTaxi);
    // Two rows of checks with a period of 2.3; the lower row is shifted by half of that, 1.15.
    // Four periods run from 11.5 to 20.7 and stay on the sign, which ends at 21.
    for (int i = 0; i < 4; ++i) {
        p.drawRect(QRectF(11.5 + i * 2.3, 5.5, 1.15, 1.75));
        p.drawRect(QRectF(12.65 + i * 2.3, 7.25, 1.15, 1.75));
    }
}

void parking(QPainter &p)
{
    badge(p, kParking);
    // Set half a pixel right of the middle. The letter is centred by its outline, so the offset is
    // a visible shift.
    glyphText(p, QStringLiteral("P"), 16.5, 16, 24, kWhite);
}

void fuel(QPainter &p)
{
    badge(p, kCar);
    p.drawRoundedRect(QRectF(6.5, 5.5, 12, 20), 1.5, 1.5);
    p.drawRect(QRectF(5, 25, 15, 2.5));
    fillWith(p, kCar);
    p.drawRect(QRectF(8.5, 8, 8, 5.5));
    // The hose is an open line and must not be filled.
    p.setBrush(Qt::NoBrush);
    p.setPen(whitePen(1.7));
    QPainterPath hose;
    // Leaves the pump's side at y = 11, hangs down, turns at the bottom and climbs to the nozzle
    // at (24, 8).
    hose.moveTo(18.5, 11);
    hose.lineTo(21.5, 11);
    hose.cubicTo(23, 11, 23.5, 12, 23.5, 13.5);
    hose.lineTo(23.5, 21.5);
    hose.cubicTo(23.5, 23.5, 26.5, 23.5, 26.5, 21.5);
    hose.lineTo(26.5, 11.5);
    hose.lineTo(24, 8);
    p.drawPath(hose);
}

void wrench(QPainter &p)
{
    badge(p, kCar);
    p.save();
    // The wrench is drawn upright around the origin; the turn of 45 degrees is clockwise and
    // brings its head to the upper right.
    p.translate(16, 16);
    p.rotate(45);
    p.drawRoundedRect(QRectF(-2.2, -3, 4.4, 15.5), 2.2, 2.2);
    p.drawEllipse(QPointF(0, -6.5), 6, 6);
    p.setBrush(kCar);
    // Cuts the jaw: a slot 4 wide in the badge's colour from above the head down to y = -6. The
    // circle of radius 2 after it rounds the bottom of the slot.
    p.drawRect(QRectF(-2, -13.5, 4, 7.5));
    p.drawEllipse(QPointF(0, -6.5), 2, 2);
    p.restore();
}

void airport(QPainter &p)
{
    badge(p, kBus);
    p.save();
    // As with the wrench, the plane is drawn nose up and then turned to point to the upper right.
    p.translate(16, 16);
    p.rotate(45);
    QPainterPath fuselage;
    fuselage.addRoundedRect(QRectF(-1.8, -12, 3.6, 23), 1.8, 1.8);
    p.drawPath(fuselage);
    // Wings and tail are mirrored about x = 0, so a change to one side needs the same change on
    // the other.
    p.drawPath(polygonPath({{0, -4}, {11, 3}, {11, 5}, {0, 1.5}, {-11, 5}, {-11, 3}}));
    p.drawPath(polygonPath({{0, 6}, {5, 10}, {5, 11.5}, {0, 10}, {-5, 11.5}, {-5, 10}}));
    p.restore();
}

void anchor(QPainter &p)
{
    badge(p, kPolice);
    p.setBrush(Qt::NoBrush);
    p.setPen(whitePen(2.2));
    // The ring's lower edge is at 9.9, and the shank begins right below it at 10.
    p.drawEllipse(QPointF(16, 7.5), 2.4, 2.4);
    p.drawLine(QPointF(16, 10), QPointF(16, 26));
    p.drawLine(QPointF(11, 13.5), QPointF(21, 13.5));
    QPainterPath arc;
    arc.moveTo(7.5, 18.5);
    arc.cubicTo(8, 24, 12, 26.5, 16, 26.5);
    arc.cubicTo(20, 26.5, 24, 24, 24.5, 18.5);
    p.drawPath(arc);
    fillWhite(p);
    // The flukes are triangles centred on the ends of the arc, x = 7.5 and 24.5, and cover its
    // round caps.
    p.drawPath(polygonPath({{5, 20}, {7.5, 16}, {10, 20}}));
    p.drawPath(polygonPath({{22, 20}, {24.5, 16}, {27, 20}}));
}

// --- Services -----------------------------------------------------------------------------------

void post(QPainter &p)
{
    badge(p, kPost);
    p.drawRoundedRect(QRectF(5, 8.5, 22, 15), 1.5, 1.5);
    p.setBrush(Qt::NoBrush);
    // Flap and seams are strokes in the badge's colour over the white envelope. Filling is off, or
    // the open flap would be filled as a triangle.
    p.setPen(QPen(kPost, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath flap;
    flap.moveTo(6, 9.5);
    flap.lineTo(16, 17.5);
    flap.lineTo(26, 9.5);
    p.drawPath(flap);
    p.setPen(QPen(kPost, 1.1));
    // The lower seams stop at (13, 15.5) and (19, 15.5), close to the flap line, which passes x =
    // 13 at about y = 15.1.
    p.drawLine(QPointF(6, 22.5), QPointF(13, 15.5));
    p.drawLine(QPointF(26, 22.5), QPointF(19, 15.5));
}

void phone(QPainter &p)
{
    badge(p, kService);
    // Handset lying across, ear end top-left and mouth end bottom-right.
    QPainterPath handset;
    handset.moveTo(7.5, 6);
    handset.lineTo(11.5, 5);
    handset.lineTo(13.5, 11);
    handset.lineTo(11, 13);
    // The inner edge of the grip. The outer edge is drawn on the way back, and the strip between
    // them is narrower than the two ends.
    handset.cubicTo(12.5, 16.5, 15.5, 19.5, 19, 21);
    handset.lineTo(21, 18.5);
    handset.lineTo(27, 20.5);
    handset.lineTo(26, 24.5);
    handset.cubicTo(24.5, 27, 21, 27.5, 17, 25);
    handset.cubicTo(12, 22, 8, 17, 6, 12);
    handset.cubicTo(4.8, 9, 5.5, 7, 7.5, 6);
    handset.closeSubpath();
    p.drawPath(handset);
}

void hotelBed(QPainter &p)
{
    badge(p, kHotel);
    p.drawRect(QRectF(5, 8, 2.6, 19));                          // headboard
    p.drawRect(QRectF(5, 19.5, 22, 3.5));                       // frame
    p.drawRect(QRectF(24.5, 17, 2.5, 10));                      // foot
    p.drawRoundedRect(QRectF(8.5, 14.5, 5.5, 4), 1.8, 1.8);     // pillow
    // Begins at 14.5 while the pillow ends at 14; that half pixel of badge keeps the two white
    // shapes apart.
    p.drawRoundedRect(QRectF(14.5, 13.5, 10.5, 5.5), 1.5, 1.5); // blanket
    p.drawEllipse(QPointF(11.2, 11), 2.5, 2.5);                 // sleeper's head
}

void police(QPainter &p)
{
    badge(p, kPolice);
    QPainterPath shield;
    // The outline is mirrored about x = 16: shoulders at 25.5 and 6.5, the tip at the bottom at
    // 27.5.
    shield.moveTo(16, 4.5);
    shield.cubicTo(19, 6.5, 22.5, 7, 25.5, 7);
    shield.cubicTo(25.5, 16, 23, 23.5, 16, 27.5);
    shield.cubicTo(9, 23.5, 6.5, 16, 6.5, 7);
    shield.cubicTo(9.5, 7, 13, 6.5, 16, 4.5);
    p.drawPath(shield);
    p.setBrush(kGold.darker(105));
    // The thin pen in the badge's colour separates the gold star from the white shield.
    p.setPen(QPen(kPolice, 0.8));
    p.drawPath(starPath(QPointF(16, 15.3), 6.2, 2.6));
}

void fire(QPainter &p)
{
    badge(p, kFire);
    QPainterPath outer;
    // Closed outline starting and ending at the bottom; the left side has a second, lower tongue
    // at (11.5, 8.5).
    outer.moveTo(16, 27.5);
    outer.cubicTo(9.5, 27.5, 6.5, 23, 7.5, 17.5);
    outer.cubicTo(8.3, 13.5, 11, 12, 11.5, 8.5);
    outer.cubicTo(13.5, 10, 14, 12, 13.5, 14);
    outer.cubicTo(16, 11.5, 17.5, 7.5, 16, 3.5);
    outer.cubicTo(21.5, 6.5, 25.5, 12.5, 24.5, 19);
    outer.cubicTo(24, 24, 20.5, 27.5, 16, 27.5);
    outer.closeSubpath();
    p.drawPath(outer);
    QPainterPath inner;
    inner.moveTo(16, 26.5);
    inner.cubicTo(12.5, 26.5, 11.2, 24, 11.8, 21.5);
    inner.cubicTo(12.3, 19.5, 14, 18.5, 14.5, 16.5);
    inner.cubicTo(17, 18, 17.5, 15.5, 17.3, 14);
    inner.cubicTo(20, 16, 21, 19.5, 20.5, 22);
    inner.cubicTo(20, 25, 18.2, 26.5, 16, 26.5);
    inner.closeSubpath();
    // The inner flame goes on top and ends at 26.5, a pixel above the outer one, so a white border
    // remains below it.
    p.setBrush(kGold);
    p.drawPath(inner);
}

void info(QPainter &p)
{
    badge(p, kInfo);
    p.drawEllipse(QPointF(16, 8.5), 2.6, 2.6);
    p.drawRect(QRectF(14, 13, 4.2, 11));
    // The short bar at the top left and the wide one at the foot overlap the stem and make the
    // serifs of the letter.
    p.drawRect(QRectF(11.5, 13, 4, 2.5));
    p.drawRect(QRectF(11.5, 23, 9.5, 2.8));
}

void warning(QPainter &p)
{
    // There is no badge here, so pen and brush must be set before the first shape. The pen adds
    // 1.1 pixels outside the triangle, which brings its lower edge to 28.6, still on the canvas.
    QPainterPath triangle = polygonPath({{16, 3}, {29.5, 27.5}, {2.5, 27.5}});
    p.setPen(QPen(kInk, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kGold);
    p.drawPath(triangle);
    fillWith(p, kInk);
    QPainterPath bar;
    // The bar narrows from 2.8 at the top to 1.6 at the bottom.
    bar.moveTo(14.6, 11);
    bar.lineTo(17.4, 11);
    bar.lineTo(16.8, 20.5);
    bar.lineTo(15.2, 20.5);
    bar.closeSubpath();
    p.drawPath(bar);
    p.drawEllipse(QPointF(16, 23.6), 1.6, 1.6);
}

void star(QPainter &p)
{
    QRadialGradient fill(QPointF(13, 11), 16);
    fill.setColorAt(0, kGold.lighter(130));
    fill.setColorAt(1, kGold.darker(108));
    p.setPen(QPen(QColor(0xB2, 0x6A, 0x00), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    // The centre lies a pixel low because a five-pointed star reaches further up than down: 14 up
    // to y = 3, but 14 * cos 36, about 11.3, down to 28.3.
    p.drawPath(starPath(QPointF(16, 17), 14, 5.8));
}

void flag(QPainter &p)
{
    p.setPen(QPen(kInk, 2.2, Qt::SolidLine, Qt::RoundCap));
    // The pole is drawn first. Its stroke reaches to x = 8.1, so the cloth that starts at 8
    // touches it.
    p.drawLine(QPointF(7, 4), QPointF(7, 29));
    QPainterPath cloth;
    cloth.moveTo(8, 5);
    cloth.cubicTo(13, 2.5, 17, 7.5, 27, 5);
    cloth.lineTo(27, 17);
    // The lower edge repeats the upper one 12 pixels further down, drawn backwards, so its control
    // points come in reverse order: 19.5 and 14.5 for 7.5 and 2.5. This keeps the cloth the same
    // height along its length.
    cloth.cubicTo(17, 19.5, 13, 14.5, 8, 17);
    cloth.closeSubpath();
    QLinearGradient fill(8, 0, 27, 0);
    fill.setColorAt(0, kHealth.lighter(120));
    fill.setColorAt(1, kHealth.darker(110));
    p.setPen(QPen(outlineOf(kHealth), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(cloth);
}

void camera(QPainter &p)
{
    badge(p, kIndustry);
    p.drawRoundedRect(QRectF(4.5, 10, 23, 15.5), 2.5, 2.5);
    p.drawPath(polygonPath({{11, 10.5}, {13, 6.5}, {19, 6.5}, {21, 10.5}}));
    // The lens is three discs on one centre in alternating colours, with radii 5.6, 3.6 and 1.8;
    // the larger ones must come first.
    p.setBrush(kIndustry);
    p.drawEllipse(QPointF(16, 17.5), 5.6, 5.6);
    p.setBrush(kWhite);
    p.drawEllipse(QPointF(16, 17.5), 3.6, 3.6);
    p.setBrush(kIndustry);
    p.drawEllipse(QPointF(16, 17.5), 1.8, 1.8);
    p.drawRect(QRectF(6.5, 12, 3, 2));
}

void wifi(QPainter &p)
{
    badge(p, kService);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kWhite, 2.6, Qt::SolidLine, Qt::RoundCap));
    const QPointF centre(16, 24);
    // Arcs on a common centre at the dot. drawArc counts in sixteenths of a degree from three
    // o'clock counter-clockwise, so each runs from 45 to 135 degrees and opens upwards.
    for (double r : {6.0, 11.0, 16.0})
        p.drawArc(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), 45 * 16, 90 * 16);
    fillWhite(p);
    p.drawEllipse(centre, 2.3, 2.3);
}

void scissors(QPainter &p)
{
    badge(p, kShopping);
    p.setBrush(Qt::NoBrush);
    p.setPen(whitePen(2));
    p.drawEllipse(QPointF(10.5, 22.5), 3.3, 3.3);
    p.drawEllipse(QPointF(21.5, 22.5), 3.3, 3.3);
    fillWhite(p);
    // The blades are mirrored about x = 16 and cross near the middle; each one leads from the ring
    // on one side to the tip on the other.
    p.drawPath(polygonPath({{12.5, 19.5}, {14.2, 20.6}, {23.5, 5.5}, {22.7, 5}}));
    p.drawPath(polygonPath({{19.5, 19.5}, {17.8, 20.6}, {8.5, 5.5}, {9.3, 5}}));
    p.setBrush(kShopping);
    // The pivot is drawn after both blades, over the place where they cross.
    p.drawEllipse(QPointF(16, 15.5), 0.9, 0.9);
}

void toilet(QPainter &p)
{
    badge(p, kIndustry);
    // The condensed face leaves more room for two wide letters at this size.
    glyphText(p, QStringLiteral("WC"), 16, 16.2, 15, kWhite, QFont::Black, true);
}

// --- Shopping -----------------------------------------------------------------------------------

void apple(QPainter &p)
{
    badge(p, kShopping);
    QPainterPath body;
    // Both halves are mirrored about x = 16, with a dip at the top (11.5) and a smaller one at the
    // bottom (26).
    body.moveTo(16, 11.5);
    body.cubicTo(19, 9, 25.5, 9.5, 25.5, 16.5);
    body.cubicTo(25.5, 22.5, 21.5, 27, 19, 27);
    body.cubicTo(17.5, 27, 17, 26, 16, 26);
    body.cubicTo(15, 26, 14.5, 27, 13, 27);
    body.cubicTo(10.5, 27, 6.5, 22.5, 6.5, 16.5);
    body.cubicTo(6.5, 9.5, 13, 9, 16, 11.5);
    body.closeSubpath();
    p.drawPath(body);
    QPainterPath leaf;
    leaf.moveTo(16.5, 9.5);
    leaf.cubicTo(16.5, 6, 19, 4.5, 22.5, 4.5);
    leaf.cubicTo(22.5, 8, 20, 9.5, 16.5, 9.5);
    p.drawPath(leaf);
    p.setPen(QPen(kShopping, 1.1));
    p.setBrush(Qt::NoBrush);
    // A highlight on the upper left, from 100 to 170 degrees counter-clockwise from three o'clock,
    // given in sixteenths.
    p.drawArc(QRectF(9, 13, 6, 8), 100 * 16, 70 * 16);
}

void cocktail(QPainter &p)
{
    badge(p, kBar);
    p.drawPath(polygonPath({{6, 7}, {26, 7}, {16, 17.5}}));
    p.drawRect(QRectF(15, 17, 2, 8));
    p.drawRoundedRect(QRectF(10.5, 24.5, 11, 2.5), 1, 1);
    p.setBrush(kBar);
    // A smaller triangle inside the glass shows the drink and leaves a white wall around it.
    p.drawPath(polygonPath({{10, 9.5}, {22, 9.5}, {16, 15.5}}));
    p.setBrush(kWhite);
    // The ring in the badge's colour keeps the white circle visible where it lies over the white
    // rim of the glass.
    p.setPen(QPen(kBar, 0.8));
    p.drawEllipse(QPointF(13.5, 11), 2, 2);
    p.setPen(whitePen(1.2));
    p.drawLine(QPointF(17, 12), QPointF(24, 3.5));
}

void computer(QPainter &p)
{
    badge(p, kShopping);
    p.drawRoundedRect(QRectF(4.5, 6, 23, 16), 1.5, 1.5);
    p.drawRect(QRectF(14, 21.5, 4, 3));
    p.drawRoundedRect(QRectF(9.5, 24, 13, 2.5), 1, 1);
    p.setBrush(kShopping);
    // The screen leaves a white frame of 2 pixels at the sides and top and 2.5 at the bottom.
    p.drawRect(QRectF(6.5, 8, 19, 11.5));
}

void tshirt(QPainter &p)
{
    badge(p, kShopping);
    QPainterPath shirt;
    shirt.moveTo(11.5, 5.5);
    // The neckline dips between the shoulders; the rest runs clockwise and mirrors about x = 16,
    // with sleeve ends at 27 and 5.
    shirt.cubicTo(13, 8, 19, 8, 20.5, 5.5);
    shirt.lineTo(27, 9);
    shirt.lineTo(24.5, 15);
    shirt.lineTo(22, 13.5);
    shirt.lineTo(22, 26.5);
    shirt.lineTo(10, 26.5);
    shirt.lineTo(10, 13.5);
    shirt.lineTo(7.5, 15);
    shirt.lineTo(5, 9);
    shirt.closeSubpath();
    p.drawPath(shirt);
}

void armchair(QPainter &p)
{
    badge(p, kShopping);
    p.drawRoundedRect(QRectF(8.5, 6.5, 15, 12), 2.5, 2.5);
    p.drawRoundedRect(QRectF(4.5, 12.5, 5.5, 11), 2.5, 2.5);
    p.drawRoundedRect(QRectF(22, 12.5, 5.5, 11), 2.5, 2.5);
    // Back, arms and seat are all white, so without this outline the seat would vanish into them.
    p.setPen(QPen(kShopping, 1));
    p.drawRoundedRect(QRectF(8.5, 16.5, 15, 6), 1.5, 1.5);
    fillWhite(p);
    p.drawRect(QRectF(5.5, 23, 2.2, 3.5));
    p.drawRect(QRectF(24.3, 23, 2.2, 3.5));
}

void heart(QPainter &p)
{
    QPainterPath shape;
    // Starts at the lower tip and goes round clockwise; the lobes meet in the notch at (16, 8.5),
    // and the halves mirror about x = 16.
    shape.moveTo(16, 28);
    shape.cubicTo(10, 23, 3, 18, 3, 11);
    shape.cubicTo(3, 6.5, 6.5, 4, 10, 4);
    shape.cubicTo(13, 4, 15, 6, 16, 8.5);
    shape.cubicTo(17, 6, 19, 4, 22, 4);
    shape.cubicTo(25.5, 4, 29, 6.5, 29, 11);
    shape.cubicTo(29, 18, 22, 23, 16, 28);
    shape.closeSubpath();
    QRadialGradient fill(QPointF(11, 9), 20);
    fill.setColorAt(0, kHealth.lighter(140));
    fill.setColorAt(1, kHealth.darker(110));
    p.setPen(QPen(outlineOf(kHealth), 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(shape);
}

void question(QPainter &p)
{
    badge(p, kEducation);
    glyphText(p, QStringLiteral("?"), 16, 16, 23, kWhite);
}

// std::function lets the table hold plain drawing functions and lambdas that pass a colour to pin
// side by side.
struct IconSpec {
    const char *description;
    std::function<void(QPainter &)> draw;
};

// Position is meaning: drawDefaultIcons turns it into the icon's number, with the pins at 0 to 6
// and the round marker at 7. An entry put in the middle renumbers those after it; one added at the
// end does not.
std::vector<IconSpec> iconSpecs()
{
    return {
        {"red pin", [](QPainter &p) { pin(p, QColor(0xE5, 0x39, 0x35)); }},
        {"orange pin", [](QPainter &p) { pin(p, QColor(0xFB, 0x8C, 0x00)); }},
        {"yellow pin", [](QPainter &p) { pin(p, QColor(0xFD, 0xD8, 0x35)); }},
        {"green pin", [](QPainter &p) { pin(p, QColor(0x43, 0xA0, 0x47)); }},
        {"blue pin", [](QPainter &p) { pin(p, QColor(0x1E, 0x88, 0xE5)); }},
        {"purple pin", [](QPainter &p) { pin(p, QColor(0x8E, 0x24, 0xAA)); }},
        {"grey pin", [](QPainter &p) { pin(p, QColor(0x61, 0x61, 0x61)); }},
        {"round marker", roundMarker},
        {"house", house},
        {"apartment block", apartmentBlock},
        {"factory", factory},
        {"shop", shop},
        {"cafe", cafeCup},
        {"restaurant", restaurant},
        {"bank", rubleCoin},
        {"currency exchange", exchange},
        {"cash machine", atm},
        {"hospital", hospital},
        {"pharmacy", pharmacy},
        {"school", school},
        {"university", universityCap},
        {"church", church},
        {"theatre", theatre},
        {"cinema", cinema},
        {"museum", museum},
        {"library", libraryBook},
        {"park", parkTree},
        {"stadium", stadium},
        {"swimming pool", swimming},
        {"bus", bus},
        {"tram", tram},
        {"trolleybus", trolleybus},
        {"metro", metro},
        {"railway station", train},
        {"taxi", taxi},
        {"parking", parking},
        {"fuel station", fuel},
        {"car service", wrench},
        {"post office", post},
        {"telephone", phone},
        {"hotel", hotelBed},
        {"police", police},
        {"fire station", fire},
        {"information", info},
        {"warning", warning},
        {"star", star},
        {"flag", flag},
        {"photo", camera},
        {"wi-fi", wifi},
        {"beauty salon", scissors},
        {"sport", dumbbell},
        {"playground", playground},
        {"toilet", toilet},
        {"airport", airport},
        {"port", anchor},
        {"groceries", apple},
        {"bar", cocktail},
        {"computers", computer},
        {"clothing", tshirt},
        {"furniture", armchair},
        {"favourite", heart},
        {"question", question},
    };
}

} // namespace

// Builds the images anew on each call and returns them in table order. It draws text through
// fonts, so a QGuiApplication has to exist.
std::vector<DefaultIcon> drawDefaultIcons()
{
    std::vector<DefaultIcon> icons;
    const std::vector<IconSpec> specs = iconSpecs();
    for (size_t i = 0; i < specs.size(); ++i) {
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels; clearing them makes the area around badges and
        // free-standing markers see-through.
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image is stored. A new painter for each
            // image also means that no pen, clip or transform reaches the next pictogram.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setRenderHint(QPainter::TextAntialiasing, true);
            specs[i].draw(painter);
        }
        // The number is the table position as text, starting with "0".
        icons.push_back({QString::number(i), QString::fromLatin1(specs[i].description), image});
    }
    return icons;
}
