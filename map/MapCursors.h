#pragma once
// MapCursors: the program's cursor table, numbered like the cursor resources the map control and
// the main window register. Numbers 1000..1020 are the map control's own pointers (edge
// scrolling, zoom lens, rotation, node moving, middle-button pan, eyedropper, hand); they are
// drawn by this module at first use, so no cursor files ship with the program. Any number may
// be registered again with another picture (the main window registers its own ruler, pointer,
// magnifier and hand). Zero and negative numbers are the standard cursors of the window system.

#include <QCursor>
#include <QImage>
#include <QString>

namespace MapCursors {

// Standard cursors, numbered as the component library numbers them.
constexpr int crDefault = 0;
constexpr int crArrow = -2;
constexpr int crCross = -3;
constexpr int crIBeam = -4;
constexpr int crSizeNESW = -6;
constexpr int crSizeNS = -7;
constexpr int crSizeNWSE = -8;
constexpr int crSizeWE = -9;
constexpr int crUpArrow = -10;
constexpr int crHourGlass = -11;
constexpr int crNo = -18;
constexpr int crHandPoint = -21;
constexpr int crSizeAll = -22;

// The map control's cursors. Edge scrolling: XemLeft + ScrollMap direction (0 left, 1 up,
// 2 right, 3 down, 4 up-left, 5 up-right, 6 down-right, 7 down-left); middle-button pan:
// XemScrLeft + the same direction.
constexpr int XemLeft = 1000;
constexpr int XemUp = 1001;
constexpr int XemRight = 1002;
constexpr int XemDown = 1003;
constexpr int XemLeftUp = 1004;
constexpr int XemRightUp = 1005;
constexpr int XemRightDown = 1006;
constexpr int XemLeftDown = 1007;
constexpr int Linza = 1008;
constexpr int Rotate = 1009;
constexpr int MovePixel = 1010;
constexpr int XemScrLeft = 1011;
constexpr int XemScrUp = 1012;
constexpr int XemScrRight = 1013;
constexpr int XemScrDown = 1014;
constexpr int XemScrLeftUp = 1015;
constexpr int XemScrRightUp = 1016;
constexpr int XemScrRightDown = 1017;
constexpr int XemScrLeftDown = 1018;
constexpr int Eyedropper = 1019;
constexpr int XemHand = 1020;

// Resource name of one of the map control's cursors ("XEMLEFT" ... "XEMHAND"); empty otherwise.
QString resourceName(int number);

// The picture drawn for one of the map control's cursors (32 x 32, transparent background) and
// its hot spot; a null image for other numbers.
QImage picture(int number);
QPoint hotSpot(int number);

// Registers (or replaces) the cursor under `number`.
void registerCursor(int number, const QCursor &cursor);
// The cursor registered under `number`; the map control's own pictures for 1000..1020 when
// nothing else was registered there; the matching standard shape for standard numbers; the
// arrow for anything unknown.
QCursor cursor(int number);
// True when a cursor was registered under `number` or it is one of the map control's own.
bool isKnown(int number);

} // namespace MapCursors
