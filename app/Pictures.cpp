// The guide's own pictures (see Pictures.h). Glyphs are drawn as strokes in a 24 x 24 design box
// scaled to the requested size; badges of the HTML cells are a white glyph on a coloured disc.

#include "Pictures.h"

#include "PathOutline.h"
#include "PictureContainer.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>
#include <variant>

namespace pictures {

namespace {

    // The shapes of the HTML cell badges and the brand mark that are not button glyphs.
    enum class Mark {
        Phone,
        Globe,
        Clock,
        Pin,
        Document,
        Mail,
        Exclaim,
        Comment,
        // Shares the strokes of Document, less the short line in the sheet's upper left.
        Page,
        Camera,
    };

    // Either kind of shape; every drawing helper below takes one.
    using Shape = std::variant<Glyph, Mark>;

    // Ink of the cursor pictures, near black.
    const QColor CursorInk(0x22, 0x2B, 0x38);

    // The width is in design box units and is scaled with the drawing: 1.8 becomes 1.2 pixels in a
    // 16 pixel glyph. Round caps and joins let strokes drawn by separate calls meet without
    // notches.
    QPen strokePen(const QColor &color, qreal width = 1.8)
    {
        QPen pen(color, width);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        return pen;
    }

    // The map pin's teardrop, point down at (12, 21.5); its eye is centred at (12, 9.5).
    QPainterPath pinOutline()
    {
        QPainterPath pin;
        // Four curves, mirrored about x = 12, that start and end at the tip, so the outline is
        // closed without closeSubpath.
        pin.moveTo(12, 21.5);
        pin.cubicTo(7, 15, 5, 12, 5, 9.5);
        pin.cubicTo(5, 5.5, 8.2, 2.5, 12, 2.5);
        pin.cubicTo(15.8, 2.5, 19, 5.5, 19, 9.5);
        pin.cubicTo(19, 12, 17, 15, 12, 21.5);
        return pin;
    }

    // Draws 300 degrees of a circle with an arrow head at its start. The two directions mirror
    // each other about x = 12.
    void arcArrow(QPainter &p, const QColor &c, bool clockwise)
    {
        const QRectF circle(5, 5, 14, 14);
        QPainterPath path;
        if (clockwise) {
            // Qt measures arc angles counter-clockwise from three o'clock, so a negative sweep
            // runs clockwise. This arc goes from 120 to -180 degrees and leaves its gap at the
            // upper left; the other goes from 60 to 360 with the gap at the upper right.
            path.arcMoveTo(circle, 120);
            path.arcTo(circle, 120, -300);
        } else {
            path.arcMoveTo(circle, 60);
            path.arcTo(circle, 60, 300);
        }
        p.drawPath(path);
        // Arrow head at the start of the arc.
        const QPointF tip = clockwise ? QPointF(8.5, 6.0) : QPointF(15.5, 6.0);
        const qreal dir = clockwise ? 1 : -1;
        QPainterPath head;
        head.moveTo(tip + QPointF(-3.5 * dir, -2.2));
        head.lineTo(tip);
        head.lineTo(tip + QPointF(-1.0 * dir, 3.8));
        p.setBrush(Qt::NoBrush);
        p.drawPath(head);
        Q_UNUSED(c);
    }

    // Draws a lens with a plus for a positive sign, a minus for a negative one and nothing inside
    // for 0.
    void magnifier(QPainter &p, const QColor &c, int sign)
    {
        p.drawEllipse(QPointF(10.5, 10.5), 6.5, 6.5);
        // The handle starts about 6.8 units from the lens centre, just outside the ring of radius
        // 6.5, so it does not show inside the glass.
        p.drawLine(QPointF(15.3, 15.3), QPointF(20.5, 20.5));
        if (sign != 0) {
            p.drawLine(QPointF(7.5, 10.5), QPointF(13.5, 10.5));
            if (sign > 0)
                p.drawLine(QPointF(10.5, 7.5), QPointF(10.5, 13.5));
        }
        Q_UNUSED(c);
    }

    // Draws a button glyph's strokes into the 24 x 24 design box; the pen is set up by drawShape.
    void drawStrokes(QPainter &p, Glyph glyph, const QColor &c)
    {
        // A case may leave its own brush or pen behind, because drawShape sets both again for the
        // next shape. A case that changes the transform must restore it, since the caller may go
        // on drawing.
        switch (glyph) {
        case Glyph::Pick: {
            // The first point is the arrow's tip; the hot spot of cursor 901 is the same 6, 3.5
            // and has to move with it.
            const QPainterPath arrow = closedOutline({ { 6, 3.5 }, { 18.5, 13.5 }, { 12.8, 14.3 }, { 16, 20.5 },
                { 13.2, 21.6 }, { 10.1, 15.4 }, { 6, 19.2 } });
            QColor fill = c;
            fill.setAlphaF(0.18);
            p.setBrush(fill);
            p.drawPath(arrow);
            break;
        }
        case Glyph::Drag: {
            p.drawLine(QPointF(12, 3), QPointF(12, 21));
            p.drawLine(QPointF(3, 12), QPointF(21, 12));
            const QPointF tips[4] = { { 12, 3 }, { 12, 21 }, { 3, 12 }, { 21, 12 } };
            // Offsets from each tip to the two ends of its arrow head, in the order of tips. The
            // upper tip 12, 3 gets strokes to 9, 6 and 15, 6.
            const QPointF a[4] = { { -3, 3 }, { -3, -3 }, { 3, -3 }, { -3, -3 } };
            const QPointF b[4] = { { 3, 3 }, { 3, -3 }, { 3, 3 }, { -3, 3 } };
            for (int i = 0; i < 4; ++i) {
                p.drawLine(tips[i], tips[i] + a[i]);
                p.drawLine(tips[i], tips[i] + b[i]);
            }
            break;
        }
        case Glyph::Zoom:
            magnifier(p, c, 1);
            break;
        case Glyph::Searsh:
            magnifier(p, c, 0);
            break;
        case Glyph::Measure: {
            p.save();
            // The ruler is laid out flat around the origin and then tilted, which keeps the tick
            // positions simple. The negative angle makes it rise to the right.
            p.translate(12, 12);
            p.rotate(-45);
            p.drawRoundedRect(QRectF(-10, -4, 20, 8), 1.5, 1.5);
            p.setPen(strokePen(c, 1.4));
            for (int i = 0; i < 5; ++i) {
                // Ticks at -6.5, -3.25, 0, 3.25 and 6.5. The even ones reach the middle of the
                // ruler, the odd ones stop at -1.5.
                const qreal x = -6.5 + i * 3.25;
                p.drawLine(QPointF(x, -4), QPointF(x, i % 2 ? -1.5 : 0));
            }
            p.restore();
            break;
        }
        case Glyph::MiniMap:
        case Glyph::MiniMapOff: {
            p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
            QColor fill = c;
            fill.setAlphaF(0.25);
            p.setBrush(fill);
            p.drawRect(QRectF(12, 11, 6, 5));
            // Cleared again so that only the inset carries the light fill.
            p.setBrush(Qt::NoBrush);
            if (glyph == Glyph::MiniMapOff)
                p.drawLine(QPointF(3, 21), QPointF(21, 3));
            break;
        }
        case Glyph::Centre: {
            const qreal l = 4;
            p.drawPolyline(QPolygonF({ { 3, 3 + l }, { 3, 3 }, { 3 + l, 3 } }));
            p.drawPolyline(QPolygonF({ { 21 - l, 3 }, { 21, 3 }, { 21, 3 + l } }));
            p.drawPolyline(QPolygonF({ { 21, 21 - l }, { 21, 21 }, { 21 - l, 21 } }));
            p.drawPolyline(QPolygonF({ { 3 + l, 21 }, { 3, 21 }, { 3, 21 - l } }));
            p.drawEllipse(QPointF(12, 12), 3.5, 3.5);
            // The brush is set after the ring is drawn, so the ring stays hollow and only the dot
            // is filled.
            p.setBrush(c);
            p.drawEllipse(QPointF(12, 12), 1, 1);
            break;
        }
        case Glyph::RotateLeft:
            arcArrow(p, c, false);
            break;
        case Glyph::RotateRight:
            arcArrow(p, c, true);
            break;
        case Glyph::Help: {
            p.drawEllipse(QPointF(12, 12), 9, 9);
            QPainterPath q;
            q.moveTo(9.2, 9.6);
            q.cubicTo(9.2, 6.2, 14.8, 6.2, 14.8, 9.6);
            q.cubicTo(14.8, 11.8, 12, 11.8, 12, 14.2);
            p.drawPath(q);
            // The brush stays empty until the hook is drawn, because drawPath fills open paths too
            // and would turn the hook into a blob.
            p.setBrush(c);
            p.drawEllipse(QPointF(12, 17.2), 0.6, 0.6);
            break;
        }
        case Glyph::Settings: {
            QPainterPath gear;
            const int teeth = 8;
            // Sixteen flat pieces, 22.5 degrees apart, alternate between tooth tops at radius 9.2
            // and gaps at 7. Each covers 90 / 8 * 0.55, about 6.2 degrees, to either side of its
            // middle; the roughly 10 degrees left between two pieces become the slanted flank
            // drawn by the next lineTo.
            for (int i = 0; i < teeth * 2; ++i) {
                const qreal a0 = (i * 180.0 / teeth - 90.0 / teeth * 0.55) * M_PI / 180;
                const qreal a1 = (i * 180.0 / teeth + 90.0 / teeth * 0.55) * M_PI / 180;
                const qreal r = i % 2 ? 7.0 : 9.2;
                const QPointF p0(12 + r * qCos(a0), 12 + r * qSin(a0));
                const QPointF p1(12 + r * qCos(a1), 12 + r * qSin(a1));
                if (i == 0)
                    gear.moveTo(p0);
                else
                    gear.lineTo(p0);
                gear.lineTo(p1);
            }
            gear.closeSubpath();
            p.drawPath(gear);
            p.drawEllipse(QPointF(12, 12), 2.8, 2.8);
            break;
        }
        case Glyph::Print: {
            p.drawPolyline(QPolygonF({ { 7, 9 }, { 7, 3.5 }, { 17, 3.5 }, { 17, 9 } }));
            p.drawRoundedRect(QRectF(3, 9, 18, 8), 2, 2);
            p.drawRect(QRectF(7, 14, 10, 6.5));
            p.setBrush(c);
            p.drawEllipse(QPointF(17.5, 12), 0.7, 0.7);
            break;
        }
        case Glyph::Update: {
            p.drawLine(QPointF(12, 3.5), QPointF(12, 14.5));
            p.drawPolyline(QPolygonF({ { 7.5, 10.5 }, { 12, 15 }, { 16.5, 10.5 } }));
            p.drawPolyline(QPolygonF({ { 4, 15 }, { 4, 20 }, { 20, 20 }, { 20, 15 } }));
            break;
        }
        case Glyph::Rubrikator: {
            for (int i = 0; i < 3; ++i) {
                const qreal y = 6 + i * 6;
                // The first row is the parent at x = 4; the other two are indented to 8 as its
                // children.
                const qreal x = i == 0 ? 4 : 8;
                p.setBrush(c);
                p.drawEllipse(QPointF(x, y), 1.2, 1.2);
                p.setBrush(Qt::NoBrush);
                p.drawLine(QPointF(x + 4, y), QPointF(20.5, y));
            }
            // The thinner connectors run down from the parent and stop at x = 6, short of the
            // children's dots, whose edge is at 6.8.
            p.setPen(strokePen(c, 1.2));
            p.drawPolyline(QPolygonF({ { 4, 8 }, { 4, 18 }, { 6, 18 } }));
            p.drawLine(QPointF(4, 12), QPointF(6, 12));
            break;
        }
        case Glyph::Transport: {
            p.drawRoundedRect(QRectF(5, 3, 14, 15), 3, 3);
            p.drawLine(QPointF(5, 11), QPointF(19, 11));
            p.drawLine(QPointF(8, 6), QPointF(16, 6));
            p.drawLine(QPointF(7.5, 18), QPointF(7.5, 21));
            p.drawLine(QPointF(16.5, 18), QPointF(16.5, 21));
            p.setBrush(c);
            p.drawEllipse(QPointF(8.5, 14.5), 0.9, 0.9);
            p.drawEllipse(QPointF(15.5, 14.5), 0.9, 0.9);
            break;
        }
        case Glyph::Notebook: {
            p.drawRoundedRect(QRectF(5, 3, 14, 18), 2, 2);
            p.drawLine(QPointF(9, 3), QPointF(9, 21));
            p.drawLine(QPointF(12, 8), QPointF(16, 8));
            p.drawLine(QPointF(12, 12), QPointF(16, 12));
            break;
        }
        case Glyph::Nedvig: {
            p.drawPolyline(QPolygonF({ { 3, 11.5 }, { 12, 4 }, { 21, 11.5 } }));
            p.drawPolyline(QPolygonF({ { 5.5, 10 }, { 5.5, 20 }, { 18.5, 20 }, { 18.5, 10 } }));
            p.drawRect(QRectF(10, 14, 4, 6));
            break;
        }
        case Glyph::Chosen: {
            QPolygonF star;
            // Ten points, 36 degrees apart, alternate between radius 9 and 4, starting at the top
            // because y grows downwards and -90 degrees points up.
            for (int i = 0; i < 10; ++i) {
                const qreal a = (-90 + i * 36) * M_PI / 180;
                const qreal r = i % 2 ? 4.0 : 9.0;
                // The centre sits at 12.8 because a five-pointed star reaches less far down than
                // up: 9 above, but only about 7.3 below. It then spans 3.8 to 20.1, nearly centred
                // in the box.
                star << QPointF(12 + r * qCos(a), 12.8 + r * qSin(a));
            }
            p.drawPolygon(star);
            break;
        }
        case Glyph::Notes: {
            p.drawPath(closedOutline({ { 4, 4 }, { 20, 4 }, { 20, 15 }, { 15, 20 }, { 4, 20 } }));
            p.drawPolyline(QPolygonF({ { 20, 15 }, { 15, 15 }, { 15, 20 } }));
            p.drawLine(QPointF(8, 9), QPointF(16, 9));
            p.drawLine(QPointF(8, 12.5), QPointF(13, 12.5));
            break;
        }
        case Glyph::Bookmarks:
            p.drawPolygon(QPolygonF({ { 6.5, 3.5 }, { 17.5, 3.5 }, { 17.5, 20.5 }, { 12, 16 }, { 6.5, 20.5 } }));
            break;
        }
    }

    // Draws a badge mark's strokes into the 24 x 24 design box; the pen is set up by drawShape.
    void drawStrokes(QPainter &p, Mark mark, const QColor &c)
    {
        switch (mark) {
        case Mark::Phone: {
            QPainterPath h;
            h.moveTo(6.5, 4);
            h.lineTo(9.5, 4);
            h.lineTo(11, 8.5);
            h.lineTo(9, 10);
            h.cubicTo(10, 12.5, 11.5, 14, 14, 15);
            h.lineTo(15.5, 13);
            h.lineTo(20, 14.5);
            h.lineTo(20, 17.5);
            h.cubicTo(20, 19, 19, 20, 17.5, 20);
            h.cubicTo(10, 19.5, 4.5, 14, 4, 6.5);
            // Ends at the starting point, so the handset's outline is closed for both the fill and
            // the stroke.
            h.cubicTo(4, 5, 5, 4, 6.5, 4);
            p.setBrush(c);
            p.drawPath(h);
            break;
        }
        case Mark::Globe: {
            p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
            p.drawEllipse(QRectF(8, 3.5, 8, 17));
            p.drawLine(QPointF(3.5, 12), QPointF(20.5, 12));
            break;
        }
        case Mark::Clock: {
            p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
            p.drawPolyline(QPolygonF({ { 12, 6.5 }, { 12, 12 }, { 15.5, 14 } }));
            break;
        }
        case Mark::Pin: {
            p.drawPath(pinOutline());
            p.drawEllipse(QPointF(12, 9.5), 2.6, 2.6);
            break;
        }
        case Mark::Document:
        case Mark::Page: {
            // The sheet leaves out its upper right corner; the polyline after it adds the folded
            // flap there.
            p.drawPath(closedOutline({ { 6, 3 }, { 14, 3 }, { 18.5, 7.5 }, { 18.5, 21 }, { 6, 21 } }));
            p.drawPolyline(QPolygonF({ { 14, 3 }, { 14, 7.5 }, { 18.5, 7.5 } }));
            p.drawLine(QPointF(9, 12), QPointF(15.5, 12));
            p.drawLine(QPointF(9, 15.5), QPointF(15.5, 15.5));
            if (mark == Mark::Document)
                p.drawLine(QPointF(9, 8.5), QPointF(11.5, 8.5));
            break;
        }
        case Mark::Mail: {
            p.drawRoundedRect(QRectF(3, 6, 18, 12.5), 1.5, 1.5);
            p.drawPolyline(QPolygonF({ { 3.5, 6.8 }, { 12, 13 }, { 20.5, 6.8 } }));
            break;
        }
        case Mark::Exclaim: {
            // A heavier pen than usual, which also thickens the dot: its radius of 0.8 grows by
            // half the pen, 1.3, to 2.1.
            p.setPen(strokePen(c, 2.6));
            p.drawLine(QPointF(12, 5.5), QPointF(12, 13.5));
            p.setBrush(c);
            p.drawEllipse(QPointF(12, 18), 0.8, 0.8);
            break;
        }
        case Mark::Comment: {
            QPainterPath bubble;
            bubble.addRoundedRect(QRectF(3, 4, 18, 12.5), 3, 3);
            p.drawPath(bubble);
            // The tail is left open at the top, where the bubble's lower edge at 16.5 already
            // closes it.
            p.drawPolyline(QPolygonF({ { 8, 16.5 }, { 7, 20.5 }, { 12.5, 16.5 } }));
            p.drawLine(QPointF(7.5, 9), QPointF(16.5, 9));
            p.drawLine(QPointF(7.5, 12), QPointF(13.5, 12));
            break;
        }
        case Mark::Camera: {
            p.drawRoundedRect(QRectF(3, 7, 18, 12.5), 2, 2);
            p.drawPolyline(QPolygonF({ { 8, 7 }, { 9.5, 4.5 }, { 14.5, 4.5 }, { 16, 7 } }));
            p.drawEllipse(QPointF(12, 13), 3.5, 3.5);
            break;
        }
        }
    }

    // Draws one shape into the 24 x 24 design box in colour `c`.
    void drawShape(QPainter &p, Shape shape, const QColor &c)
    {
        // Pen and brush are set on each call, so nothing left by an earlier shape leaks into this
        // one. The painter must already be scaled to the design box.
        p.setPen(strokePen(c));
        p.setBrush(Qt::NoBrush);
        // The overload of drawStrokes is chosen by the type the variant holds; a further type in
        // Shape would need its own overload to compile.
        std::visit([&](auto s) { drawStrokes(p, s, c); }, shape);
    }

    // Draws the pin in white, `size` pixels square, with its design box's corner at `topLeft`.
    void drawPinMark(QPainter &p, QPointF topLeft, qreal size)
    {
        // The transform is restored because callers go on in their own pixel coordinates, as
        // brandBanner does with its texts.
        p.save();
        p.translate(topLeft);
        p.scale(size / 24.0, size / 24.0);
        drawShape(p, Mark::Pin, Qt::white);
        p.restore();
    }

    QPixmap transparentPixmap(const QSize &size)
    {
        QPixmap pixmap(size);
        // A new pixmap has undefined contents, so it must be cleared before strokes are drawn over
        // it.
        pixmap.fill(Qt::transparent);
        return pixmap;
    }

    QImage transparentImage(const QSize &size)
    {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        return image;
    }

    // Renders a shape as a square pixmap of `size` logical pixels. The glyph buttons and icons go
    // through here; badges and cursors call drawShape themselves.
    QPixmap render(Shape shape, int size, const QColor &color, qreal ratio)
    {
        QPixmap pixmap = transparentPixmap(QSize(size, size) * ratio);
        // Set before the painter is opened, so that the painter works in logical units. Size 24 at
        // ratio 2 gives 48 x 48 real pixels, while the scale below remains size / 24.
        pixmap.setDevicePixelRatio(ratio);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 24.0, size / 24.0);
        drawShape(p, shape, color);
        return pixmap;
    }

    // A 16 x 16 badge: a disc in `disc` colour with `drawOnDisc(painter)` drawn over it.
    template <typename DrawOnDisc> QImage discBadge(const QColor &disc, DrawOnDisc drawOnDisc)
    {
        QImage image = transparentImage(QSize(16, 16));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(disc);
        // Half a pixel is left free all round so that the smoothed edge is not cut off by the
        // image border.
        p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
        // The callback receives the painter without a pen and with the disc's colour as brush, so
        // it has to choose its own colours.
        drawOnDisc(p);
        return image;
    }

    // A white shape on a coloured disc.
    QImage badge(Shape shape, const QColor &disc)
    {
        return discBadge(disc, [shape](QPainter &p) {
            // An 11 pixel glyph with 2.5 pixels on each side fills the 16 pixels: 2.5 + 11 + 2.5.
            p.translate(2.5, 2.5);
            p.scale(11.0 / 24.0, 11.0 / 24.0);
            drawShape(p, shape, Qt::white);
        });
    }

    // A white number on an orange disc.
    QImage numberBadge(int number)
    {
        return discBadge(palette::Orange, [number](QPainter &p) {
            p.setRenderHint(QPainter::TextAntialiasing);
            QFont font(QStringLiteral("DejaVu Sans"));
            // Two digits need the smaller size to fit inside the disc.
            font.setPixelSize(number >= 10 ? 8 : 10);
            font.setBold(true);
            p.setFont(font);
            // Needed because discBadge has switched the pen off, and text is drawn with the pen.
            p.setPen(Qt::white);
            p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QString::number(number));
        });
    }

    // A cursor picture: the shape in dark ink with a white halo, 32 x 32.
    QCursor shapeCursor(Shape shape, QPointF hotSpot, qreal scale = 1.0)
    {
        // The halo: the same strokes in white, stamped around the shape's place.
        QPixmap halo = transparentPixmap(QSize(32, 32));
        QPainter h(&halo);
        h.setRenderHint(QPainter::Antialiasing);
        drawShape(h, shape, Qt::white);
        // Painting on the halo has to be finished before the pixmap is used as a source below.
        h.end();
        QPixmap pixmap = transparentPixmap(QSize(32, 32));
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // Applied to both the halo stamps and the shape, so the two stay aligned at other scales.
        p.scale(scale, scale);
        // Nine stamps, up to 1.2 units away in each direction, form a white rim that keeps the
        // dark shape visible on a dark map.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                p.drawPixmap(QPointF(dx * 1.2, dy * 1.2), halo);
        drawShape(p, shape, CursorInk);
        p.end();
        // The hot spot is given in design box units, scaled like the drawing and cut to whole
        // pixels: 6, 3.5 becomes 6, 3.
        return QCursor(pixmap, int(hotSpot.x() * scale), int(hotSpot.y() * scale));
    }

    // The brand background: a diagonal gradient from `from` (top left) to `to` (bottom right)
    // crossed by faint white lines rising to the right, `step` pixels apart.
    void paintBrandBackground(
        QPainter &p, const QSize &size, const QColor &from, const QColor &to, int lineAlpha, int step)
    {
        QLinearGradient gradient(0, 0, size.width(), size.height());
        gradient.setColorAt(0, from);
        gradient.setColorAt(1, to);
        p.fillRect(QRect(QPoint(0, 0), size), gradient);
        // This pen is still set on return; splashBackground draws its second set of lines with it.
        p.setPen(QPen(QColor(255, 255, 255, lineAlpha), 1));
        // Each line climbs the full height while moving right by the same amount, so it runs at 45
        // degrees. Starting at -height is what covers the upper left corner as well.
        for (int x = -size.height(); x < size.width(); x += step)
            p.drawLine(x, size.height(), x + size.height(), 0);
    }

    // The font is changed in place, so successive calls keep its family and replace only size and
    // weight.
    void setTextStyle(QPainter &p, QFont &font, int pixelSize, bool bold, const QColor &color)
    {
        font.setPixelSize(pixelSize);
        font.setBold(bold);
        p.setFont(font);
        p.setPen(color);
    }

    QImage rulerCursorPicture()
    {
        QImage image = transparentImage(QSize(32, 32));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // Cross-hair at the hot spot and a small ruler below right.
        p.setPen(QPen(Qt::white, 3));
        // A wide white cross goes under the thin dark one and leaves a light edge on both sides.
        // It is centred on 6, 6, the hot spot that cursor() passes for 900.
        p.drawLine(0, 6, 12, 6);
        p.drawLine(6, 0, 6, 12);
        p.setPen(QPen(CursorInk, 1.2));
        p.drawLine(QPointF(0, 6), QPointF(12, 6));
        p.drawLine(QPointF(6, 0), QPointF(6, 12));
        // Tilted around 20, 20, the ruler spans about 11 to 29 on both axes and so stays inside
        // the 32 pixel picture.
        p.translate(20, 20);
        p.rotate(-45);
        p.setPen(QPen(CursorInk, 1));
        p.setBrush(QColor(0xFF, 0xD4, 0x5C));
        p.drawRect(QRectF(-9, -3.5, 18, 7));
        for (int i = 0; i < 5; ++i)
            p.drawLine(QPointF(-6 + i * 3, -3.5), QPointF(-6 + i * 3, i % 2 ? -1.5 : 0));
        return image;
    }

} // namespace

QPixmap glyph(Glyph glyph, int size, const QColor &color, qreal pixelRatio)
{
    return render(glyph, size, color, pixelRatio);
}

// Builds the icon of a tool button: ink at rest, the primary colour under the mouse, white while
// checked and muted when disabled. White strokes need a dark background on the checked button to
// be seen.
QIcon buttonIcon(Glyph g, int size)
{
    QIcon icon;
    // Both densities are stored so that a high-density screen gets a sharp pixmap instead of an
    // enlarged one.
    for (qreal ratio : { 1.0, 2.0 }) {
        icon.addPixmap(glyph(g, size, palette::Ink, ratio), QIcon::Normal, QIcon::Off);
        icon.addPixmap(glyph(g, size, palette::Primary, ratio), QIcon::Active, QIcon::Off);
        icon.addPixmap(glyph(g, size, Qt::white, ratio), QIcon::Normal, QIcon::On);
        icon.addPixmap(glyph(g, size, Qt::white, ratio), QIcon::Active, QIcon::On);
        icon.addPixmap(glyph(g, size, palette::Muted, ratio), QIcon::Disabled, QIcon::Off);
    }
    return icon;
}

// The names under which fillPictureContainer stores its pictures: 13 fixed ones and clue1 to
// clue18. The two lists are written separately, so a picture added or renamed in one must be
// changed in the other.
QStringList pictureNames()
{
    QStringList names { QStringLiteral("phone"), QStringLiteral("fax"), QStringLiteral("web"),
        QStringLiteral("timework"), QStringLiteral("map"), QStringLiteral("Ostanovka"), QStringLiteral("Statja"),
        QStringLiteral("home"), QStringLiteral("mail"), QStringLiteral("error"), QStringLiteral("comment"),
        QStringLiteral("page"), QStringLiteral("photo") };
    for (int i = 1; i <= 18; ++i)
        names << QStringLiteral("clue%1").arg(i);
    return names;
}

void fillPictureContainer(PictureContainer &container)
{
    container.addPicture(QStringLiteral("phone"), badge(Mark::Phone, palette::Green));
    // Some badges reuse button glyphs: Print here, Transport for Ostanovka and Nedvig for home.
    // Redrawing one of those glyphs changes its badge too.
    container.addPicture(QStringLiteral("fax"), badge(Glyph::Print, palette::Violet));
    container.addPicture(QStringLiteral("web"), badge(Mark::Globe, palette::Primary));
    container.addPicture(QStringLiteral("timework"), badge(Mark::Clock, palette::Orange));
    container.addPicture(QStringLiteral("map"), badge(Mark::Pin, palette::Red));
    container.addPicture(QStringLiteral("Ostanovka"), badge(Glyph::Transport, palette::PrimaryDark));
    container.addPicture(QStringLiteral("Statja"), badge(Mark::Document, palette::Violet));
    container.addPicture(QStringLiteral("home"), badge(Glyph::Nedvig, palette::Primary));
    container.addPicture(QStringLiteral("mail"), badge(Mark::Mail, palette::Primary));
    container.addPicture(QStringLiteral("error"), badge(Mark::Exclaim, palette::Red));
    container.addPicture(QStringLiteral("comment"), badge(Mark::Comment, palette::Orange));
    container.addPicture(QStringLiteral("page"), badge(Mark::Page, palette::Violet));
    container.addPicture(QStringLiteral("photo"), badge(Mark::Camera, palette::Green));
    for (int i = 1; i <= 18; ++i)
        container.addPicture(QStringLiteral("clue%1").arg(i), numberBadge(i));
}

// Maps a cursor number to a picture with its hot spot on the meaningful point: cross-hair centre,
// arrow tip, lens centre or middle of the cross. Other numbers give the plain arrow. The map's
// OnCursorChange handler uses 900 and 901.
QCursor cursor(int number)
{
    switch (number) {
    case 900:
        return QCursor(QPixmap::fromImage(rulerCursorPicture()), 6, 6);
    case 901:
        return shapeCursor(Glyph::Pick, QPointF(6, 3.5));
    case 1008:
        return shapeCursor(Glyph::Zoom, QPointF(10.5, 10.5));
    case 1020:
        return shapeCursor(Glyph::Drag, QPointF(12, 12));
    default:
        return QCursor(Qt::ArrowCursor);
    }
}

QImage splashBackground(const QSize &size)
{
    // The image starts uninitialised; the gradient painted first covers all of it, so no separate
    // clearing is needed.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The sky and a stylised street grid.
    paintBrandBackground(p, size, QColor(0x14, 0x3D, 0x7A), QColor(0x1F, 0x6F, 0xD1), 28, 38);
    // These lines lean the other way and are steeper, moving left by half the height as they rise.
    // The loop runs past the right edge so that lines starting outside still cross the upper right
    // corner.
    for (int x = 0; x < size.width() + size.height(); x += 54)
        p.drawLine(x, size.height(), x - size.height() / 2, 0);
    // A skyline along the bottom.
    const int base = size.height();
    const int heights[] = { 60, 95, 70, 130, 85, 150, 110, 75, 120, 90, 65, 100, 140, 80, 60, 105 };
    int x = 0;
    p.setPen(Qt::NoPen);
    for (int i = 0; x < size.width(); ++i) {
        // The widths vary between 28 and 49 without random numbers, so the skyline is the same on
        // each run: 28, 41, 32 and so on. The heights repeat after 16 buildings.
        const int w = 28 + (i * 13) % 22;
        const int h = heights[i % 16];
        // Three faint levels of white, with alpha 20, 28 and 36, take turns so that neighbouring
        // buildings differ.
        p.setBrush(QColor(255, 255, 255, 20 + (i % 3) * 8));
        p.drawRect(x, base - h, w, h);
        x += w + 4;
    }
    // A map pin as the brand mark.
    p.save();
    p.translate(40, 40);
    p.scale(2.6, 2.6);
    QPainterPath pin = pinOutline();
    pin.addEllipse(QPointF(12, 9.5), 2.8, 2.8);
    // With the odd-even rule the eye added to the same path becomes a hole, and the background
    // shows through it.
    pin.setFillRule(Qt::OddEvenFill);
    p.setBrush(palette::Orange);
    p.drawPath(pin);
    p.restore();
    return image;
}

QImage brandBanner(const QSize &size, const QString &title, const QString &subtitle)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintBrandBackground(p, size, QColor(0x16, 0x4F, 0x99), QColor(0x1F, 0x6F, 0xD1), 26, 22);
    QFont font(QStringLiteral("DejaVu Sans"));
    // A square banner takes the wide layout.
    const bool tall = size.height() > size.width();
    if (tall) {
        // Mark on top, title and subtitle centred below it.
        const int mark = size.width() / 3;
        drawPinMark(p, QPointF((size.width() - mark) / 2.0, size.height() * 0.18), mark);
        setTextStyle(p, font, std::max(12, size.width() / 11), true, Qt::white);
        const int top = int(size.height() * 0.18) + mark + 12;
        p.drawText(QRect(6, top, size.width() - 12, 26), Qt::AlignHCenter | Qt::AlignVCenter, title);
        setTextStyle(p, font, std::max(10, size.width() / 16), false, QColor(255, 255, 255, 210));
        p.drawText(QRect(10, top + 28, size.width() - 20, size.height() - top - 36),
            Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, subtitle);
        return image;
    }
    // Leaves 12 pixels above and below the mark. At height 64 the mark is 40 pixels and the text
    // starts at 62, which is 8 to the right of it.
    const int mark = size.height() - 24;
    drawPinMark(p, QPointF(14, 12), mark);
    setTextStyle(p, font, std::max(12, size.height() / 4), true, Qt::white);
    const int left = 22 + mark;
    // The title sits on the bottom of the upper half and the subtitle hangs from the top of the
    // lower one, so they stay together around the middle. At height 64 the title's box ends at 36
    // and the subtitle's starts at 38.
    p.drawText(QRect(left, 0, size.width() - left - 8, size.height() / 2 + 4), Qt::AlignLeft | Qt::AlignBottom, title);
    setTextStyle(p, font, std::max(10, size.height() / 6), false, QColor(255, 255, 255, 210));
    p.drawText(QRect(left, size.height() / 2 + 6, size.width() - left - 8, size.height() / 2 - 6),
        Qt::AlignLeft | Qt::AlignTop, subtitle);
    return image;
}

QIcon appIcon()
{
    QIcon icon;
    // Each size is drawn on its own instead of being scaled from one picture, so the small icons
    // keep smooth edges.
    for (int size : { 16, 32, 48, 64, 128 }) {
        QPixmap pixmap = transparentPixmap(QSize(size, size));
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(palette::Primary);
        // The corner radius follows the size, about 7 pixels at 32, so the icon has the same shape
        // at each size.
        p.drawRoundedRect(QRectF(0, 0, size, size), size * 0.22, size * 0.22);
        drawPinMark(p, QPointF(0, 0), size);
        // The painter must let go of the pixmap before the icon takes it.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace pictures
