#pragma once
// Small geometry routines shared by the engine. All take world or screen values as given; the
// intermediate arithmetic is double.

#include <QRect>
#include <QSize>

// Turns (x, y) about (cx, cy) by angleDegrees; on the screen (Y down) a positive angle turns
// counter-clockwise.
void RotatePoint(float &x, float &y, float cx, float cy, double angleDegrees);
void RotatePoint(double &x, double &y, double cx, double cy, double angleDegrees);
// The same, rounding the result to integers.
void RotatePointRound(int &x, int &y, int cx, int cy, double angleDegrees);

float PointDistance(float x1, float y1, float x2, float y2);

// Minimum and maximum of values[0..high]; both 0 when high < 0.
void MinMaxValue(const float *values, int high, float &minValue, float &maxValue);

// Intersection of segments P1P2 and Q1Q2; true only when both line parameters lie strictly
// inside (0, 1). On failure (x, y) = (0, 0).
bool SegmentIntersection(double p1x, double p1y, double p2x, double p2y, double q1x, double q1y, double q2x,
                         double q2y, double &x, double &y);

// Distance of P from the line L1L2 by Heron's formula, rounded to an integer.
int DistanceToLine(double l1x, double l1y, double l2x, double l2y, double px, double py);

// True when P lies within width / 2 (0.5 for width 0) of segment AB.
bool PointNearSegment(double width, double ax, double ay, double bx, double by, double px, double py);

// Cohen-Sutherland outcode: 1 left, 4 right, 2 above (y < top), 8 below.
int OutCode(double left, double top, double right, double bottom, double x, double y);

// The largest rectangle of the picture's aspect centred in `rect`; `rect` when the picture is empty.
QRect FitGraphicRect(const QRect &rect, const QSize &picture);

// Round half to even, as the engine rounds everywhere.
int roundEven(double value);

// clBlack when the largest of a TColor's red, green and blue is 150 or more, else clWhite.
int ContrastColor(int color);
