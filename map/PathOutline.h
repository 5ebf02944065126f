#pragma once
// Building closed outlines for QPainter drawings (cursor pictures, glyphs) from corner lists.

#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>

#include <initializer_list>

// A closed outline through the points, in whatever space the points are given in.
inline QPainterPath closedOutline(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(points)); // moves to the first point, lines to the rest
    path.closeSubpath();
    return path;
}
