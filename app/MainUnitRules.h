#pragma once
// The main window's rules that depend on no window: scale limits and zoom steps, the wheel
// accumulator, the house-number font size, the ticker step, the hover
// popup's HTML, which map objects are drawn and how the picked address is coloured, and where a
// move to found objects goes. The window calls these; tests check them directly.

#include "DrawObject.h"
#include "MapTypes.h"

#include <QString>

namespace mainrules {

// ---- Scale limits (percent) ----------------------------------------------------------------
// The project's MinScale, or 1 when it is below 1e-5 (unset).
double lowerScale(double minScale);
// The project's MaxScale, or 5000 when it is below 1e-5 (unset).
double upperScale(double maxScale);
// OnBeforeChangeScale: the new scale clamped into [lower, upper].
double clampScale(double scale, double minScale, double maxScale);

// One zoom step of a key or the wheel: either ZoomAtMouse with `factor` or the scale set to
// exactly `scale`.
struct ZoomStep {
    bool atMouse = false;
    double factor = 1;
    double scale = 0;
};
// Zooming out (Page Up, numeric minus, wheel towards the user): ZoomAtMouse with `factor` when
// scale x 0.7 stays at or above the lower limit, else the lower limit itself.
ZoomStep zoomOutStep(double scale, double lower, double factor);
// Zooming in (Page Down, numeric plus, wheel away): the upper limit when scale x 1.3 would pass
// it, else ZoomAtMouse with `factor`.
ZoomStep zoomInStep(double scale, double upper, double factor);

// Key factors and wheel factors differ on purpose.
constexpr double kKeyZoomOut = 0.7;
constexpr double kKeyZoomIn = 1.3;
constexpr double kWheelZoomOut = 0.6;
constexpr double kWheelZoomIn = 1.4;

// Adds a wheel delta (120 per notch) to `total`. Returns -1 (zoom out) once the total falls
// below -200, +1 (zoom in) once it rises above 200, and then restarts the total from 0; 0 while
// it stays within.
int accumulateWheel(int &total, int delta);

// OnChangeScale: the house-number font size for a scale, scale x 10 / 100 rounded.
int houseNumberFontSize(double scale);

// ---- Ticker -----------------------------------------------------------------------------------
// One ScrollTimer tick: x - 1, restarting at scrollWidth + 10 once x + textWidth < 500.
int tickerStep(int x, int textWidth, int scrollWidth);

// ---- Hover popup ------------------------------------------------------------------------------
// What the popup shows about the object under the mouse.
struct PopupFacts {
    QString street, house; // empty street: no first address
    QString street2, house2; // empty street2: no second address
    QString name; // AddonInfo.ADT Name
    int mailIndex = 0;
    int level = 0;
    QString categoryName; // MapKateg.ADT NAME of the object's map category
};
// The popup's one HTML line (empty when there is nothing to show).
QString popupHtml(const PopupFacts &facts);

// ---- Drawing hooks ----------------------------------------------------------------------------
// State of the main window that decides which objects are drawn.
struct FilterState {
    bool flightRunning = false;
    bool logosShown = true;
    bool notesShown = true;
    int shownRouteId = -1; // the transport frame's route on the map
};
// KartaFilteredObject: whether the object is drawn.
bool objectDrawn(const TXemMapObjectMem &object, const FilterState &state);

// The picked address and the colours the picked building is drawn with.
struct PaintState {
    int pickedTown = -1;
    int pickedStreet = -1;
    QString pickedHouse; // empty: a street was picked
    bool selected = false; // the map's SelectedObject
    int32_t colorSelect = 0; // TColor
    int shownRouteId = -1;
};
// KartaPaintObject: changes pen and brush of `object` drawn as part of `group` (the object
// itself when it is not in a group); the address compared is the group's.
void paintObject(const TXemMapObjectMem &group, const TXemMapObjectMem &object, const PaintState &state,
    TXemCanvasPen &pen, TXemCanvasBrush &brush);
// Pen colour of the buildings of a picked street: RGB 0, 128, 0 as TColor.
constexpr int32_t kStreetPickColor = 0x008000;
// KartaPaintPolyLineEvent: railways (map category 49) use the railway style.
int polylineStyle(const TXemMapObjectMem &object, int style);

// ---- Moving to found objects --------------------------------------------------------------------
enum class FlightKind { None, Fly, Centre };
struct FlightDecision {
    FlightKind kind = FlightKind::None;
    double scale = 0; // target scale of the flight or the jump
};
// FlyToObjects once the centres are known: below 0.8 x FindScale always move (a flight at the
// given scale, or a jump at scale 40); otherwise move only when a centre lies outside the inner
// view rectangle (a flight, or a jump at scale 30).
FlightDecision flightDecision(
    double currentScale, double findScale, bool flyEnabled, bool anyOutside, double requestedScale);

// The project's FindScale as the linkage uses it: at least 2.
double effectiveFindScale(double findScale);

} // namespace mainrules
