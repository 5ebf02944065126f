// The style step of drawing an object: the canvas pen, brush and alpha of a pass, with the
// casing rules of two-pass pens, the outline-only print mode and OnPaintObject's changes.

#include "MapRendererShape.h"

#include "Geometry.h"

#include <algorithm>

bool MapRenderer::resolveStyle(const TXemMapObjectMem &rec, const TXemMapObjectMem &group, int pass, bool blink,
                               ObjectStyle &out)
{
    Q_ASSERT(m_view && s.events && s.options);
    Q_ASSERT(pass == 0 || pass == 1);
    Q_ASSERT(rec.Kind != cGroup); // a group has no style of its own: its members are drawn
    const int kind = rec.Kind;
    const TXemMapPen pen = rec.Pen;
    const TXemMapBrush brush = rec.Brush;
    out.k = double(float(m_view->zoomFactor() * m_view->outputFactor()));
    out.twoPass = (pen.Flags & 2) != 0;
    out.squareCaps = (pen.Flags & 1) != 0;
    const bool view3D = kind == cPolygon && view3DActive(*m_view);
    out.height = view3D ? s.events->objectHeight(rec) : 0.0f;
    const bool hasHeight = view3D && out.height > 0.000001f;
    if (!hasHeight)
        out.height = 0;

    out.pen = TXemCanvasPen{pen.Color, pen.Style, 1, false};
    if (pen.Width > 0) {
        const double pixels = double(pen.Width) * out.k;
        if (!(pixels < 2.0e9))
            return false; // a width that does not round to an integer cannot be set up
        out.pen.Width = roundEven(std::min(pixels, double(ObjectStyle::MaxPenPixels)));
    }
    if (out.twoPass && kind != cLine)
        out.pen.Width += 2;
    out.brush = TXemCanvasBrush{brush.Color, brush.Style};
    out.flagBorder = false;
    // Casings: a filled kind draws its outline in pass 0 and its fill in pass 1; a line draws a
    // wider pen in the brush colour under itself in pass 0. A raised polygon draws both at once.
    if (out.twoPass && !hasHeight) {
        switch (kind) {
        case cPolygon:
        case cEllipse:
        case cBezierFill:
            if (pass == 0)
                out.brush.Style = bsClear;
            else
                out.pen.Style = psClear;
            break;
        case cLine:
        case cBezier:
            if (pass == 0) {
                out.pen.Color = brush.Color;
                out.pen.Width += kind == cLine ? 3 : 2;
                out.flagBorder = true;
            }
            break;
        default:
            break;
        }
    }
    if (conturOnly && (kind == cPolygon || kind == cBezier || kind == cBezierFill))
        out.brush.Style = bsClear;
    uint8_t alpha = rec.Alpha;
    if (!blink && s.events->OnPaintObject)
        s.events->OnPaintObject(group, rec, alpha, out.pen, out.brush, out.flagBorder);
    out.alpha = uint8_t(roundEven(m_alphaBase * double(alpha) / 255.0));
    out.pad = out.pen.Width + 4;
    return true;
}

void MapRenderer::applyStyle(const ObjectStyle &style)
{
    m_draw.setAlpha(style.alpha);
    m_draw.setLineStyle(style.squareCaps ? TDrawObject::SquareCaps : TDrawObject::RoundCaps);
    m_draw.setPen(style.pen);
    m_draw.setBrush(style.brush);
}
