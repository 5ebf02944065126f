/*
 * Works out the default height and blink colours of a map object and lets the assigned hooks
 * change them.
 */
#include "MapRenderEvents.h"

#include <cmath>

float MapRenderEvents::objectHeight(const TXemMapObjectMem &object) const
{
    float height = object.HeightObject;
    if (OnHeightObject)
        OnHeightObject(object, height);
    return std::isfinite(height) ? height : 0.0f;
}

void MapRenderEvents::blinkColours(TXemMapObjectMem &copy) const
{
    TXemMapPen pen = copy.Pen;
    TXemMapBrush brush = copy.Brush;
    pen.Color = ~pen.Color;
    const int32_t c = brush.Color;
    const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    // Byte order is blue, green, red from the top: 0x0000FF becomes 0xFFFF00. The top byte is
    // cleared.
    brush.Color = int32_t((255 - r) | (255 - g) << 8 | (255 - b) << 16);
    if (OnBlinkObject)
        OnBlinkObject(copy, pen, brush);
    copy.Pen = pen;
    copy.Brush = brush;
}
