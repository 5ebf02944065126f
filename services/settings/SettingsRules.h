#pragma once
// Rules of the settings window that need no window: the flight-speed slider, the blink caption,
// and the view options the window carries from its preview map to the main map.

#include <QString>
#include <functional>

class TTableView;
class TXemMapOptions;

namespace settings {

// Position of the speed slider for the main window's FlySteps: 60 "Быстро" (0), 30 "Норма" (1),
// 15 "Медленно" (2); any other value leaves the slider at `current`.
int flySpeedPosition(int flySteps, int current);
// FlySteps for a slider position (0 -> 60, 1 -> 30, 2 -> 15; others as 1).
int flyStepsFor(int position);

// Caption of the blink slider: the seconds and " сек.".
QString blinkCaption(int seconds);

// The view options the settings window edits (ObjectView, MinScale3D, View3DAngle,
// MinScaleAddress), copied through the setters so that the target map redraws. The preview's own
// switches (no house numbers, no scrolling, 3D always on) stay with the preview.
void copyEditedOptions(const TXemMapOptions &from, TXemMapOptions &to);

// Every option of `from` into `to`, keeping `to`'s change hook (for a new preview map).
void copyAllOptions(const TXemMapOptions &from, TXemMapOptions &to);

// A number typed into one of the window's scale or angle edits; false when the text is none.
bool parseNumber(const QString &text, double &value);

// Writes the single record of a settings table (the project record, config.adt): edits it, or
// appends it while the table is empty, lets `write` set the fields and posts; a failed post is
// cancelled. False when the table is closed or the record could not be written.
bool writeSingleRecord(TTableView &table, const std::function<void(TTableView &)> &write);

} // namespace settings
