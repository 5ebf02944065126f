#pragma once
// The hooks through which an application takes part in drawing the map (filtering, heights,
// recolouring, extra drawing before and after). The map control carries them under these names;
// the renderer and hit-testing read them. An unassigned hook leaves the defaults in force.

#include "DrawObject.h"
#include "MapTypes.h"

#include <QPoint>

#include <functional>
#include <vector>

class QPainter;

struct MapRenderEvents {
    std::function<void(QPainter &canvas)> OnBeforeRisovan;
    // The view rectangle in world units (not grown for the 3D view).
    std::function<void(QPainter &canvas, float x, float y, float x1, float y1)> OnPaintBackground;
    std::function<void(const TXemMapObjectMem &object, bool &visible)> OnFilteredObject;
    std::function<void(const TXemMapObjectMem &object, float &height)> OnHeightObject;
    std::function<void(const TXemMapObjectMem &group, const TXemMapObjectMem &object, uint8_t &alpha,
                       TXemCanvasPen &pen, TXemCanvasBrush &brush, bool flagBorder)>
        OnPaintObject;
    // style: xemLineStandart or xemLineRailRoad; points: the converted device points.
    std::function<void(const TXemMapObjectMem &object, int &style, std::vector<QPoint> &points)> OnPaintPolyLineEvent;
    std::function<void(const TXemMapObjectMem &object, int x, int y, int numberPixel, double koef, QPainter &canvas)>
        OnPixelLineEvent;
    std::function<void(const TXemMapObjectMem &object, bool &visible, int &x, int &y, int32_t objectColor,
                       int32_t &fontColor, int32_t &backgroundColor, int32_t &borderColor, int &fontSize, QString &text)>
        OnPaintAddress;
    std::function<void(QPainter &canvas)> OnAfterRisovan;
    std::function<void(const TXemMapObjectMem &object, TXemMapPen &pen, TXemMapBrush &brush)> OnBlinkObject;

    // Height of an object for the 3D view: the stored height, then OnHeightObject (0 when not
    // finite).
    float objectHeight(const TXemMapObjectMem &object) const;
    // The blink "on" colours on a copy of a record: the pen colour's bitwise complement and the
    // brush colour's (255 - r, 255 - g, 255 - b), then OnBlinkObject.
    void blinkColours(TXemMapObjectMem &copy) const;
};
