#pragma once
// What drawing one object hands from step to step inside the renderer: the style of a pass and
// the device geometry of its shape with the rows it reaches. Only the renderer's own files
// include this.

#include "MapRenderer.h"

#include <QPointF>
#include <QRect>
#include <QString>

// The canvas state of one object in one pass, after the casing rules and OnPaintObject.
struct MapRenderer::ObjectStyle {
    static constexpr int MaxPenPixels = 4096; // wider pens are drawn this wide
    TXemCanvasPen pen;
    TXemCanvasBrush brush;
    // Pass 0 of a cased line: the wide pen in the brush colour under the line (OnPaintObject sees it).
    bool flagBorder = false;
    // The record's pen asks for two passes (a casing, or an outline drawn over the fill).
    bool twoPass = false;
    // Square caps and mitred joins instead of round ones (pen flag bit 0).
    bool squareCaps = false;
    // The drawing alpha: the record's (or OnPaintObject's) times the alpha base.
    uint8_t alpha = 255;
    // How far the pen reaches beyond the points (mitred corners, caps, anti-aliasing).
    int pad = 0;
    // Device pixels per world unit of the view (the record width and sizes are in world units).
    double k = 0;
    // A raised polygon's height in world units (0: drawn flat).
    float height = 0;
};

// A shape in device pixels, ready to cull by its rows and to emit.
struct MapRenderer::ObjectShape {
    enum Form : uint8_t {
        Nothing,     // draws nothing (too small, too few points)
        Polygon,     // points: a filled outline
        Building,    // points: the footprint of a raised polygon, `size` pixels high
        Polyline,    // points
        Railway,     // points: a line of two pens (OnPaintPolyLineEvent's rail-road style)
        PixelLine,   // points: every pixel of the segments handed to OnPixelLineEvent
        Dots,        // points: pixel objects, marks of radius `size` (0: a dot of the pen)
        Text,        // `text` at `anchor` (top-left), `size` pixels high, turned by `angle`
        Picture,     // `bitmap` mapped onto the parallelogram corner[0..2]
        Curve,       // points: Bezier segments
        ClosedCurve, // points: closed Bezier segments (also the ellipse's 13 points)
        Note,        // `image` stretched into `target`
        VertexMarks, // points: squares on the vertices
    };
    Form form = Nothing;
    // The device rows the shape can reach when drawn; not empty for any form but Nothing.
    Rows rows;
    const QPoint *points = nullptr; // in the renderer's point buffer or the shape's own storage
    int count = 0;
    int size = 0;
    QPoint anchor;
    int angle = 0;
    QString text;
    QPointF corner[4];
    const TXemMapBitmap *bitmap = nullptr;
    QRect target;
    QPoint curve[13]; // the ellipse's closed curve
    // A note's picture (shared, not copied: a note draws one picture of the renderer's cache).
    const QImage *image = nullptr;
    // A raised polygon's roof offset: its house number sits on the roof.
    QPoint roofShift;
    // Whether the object's house number is drawn after it.
    bool labelled = true;

    ObjectShape() = default;
    ObjectShape(const ObjectShape &) = delete; // `points` may point into the shape itself
    ObjectShape &operator=(const ObjectShape &) = delete;
};
