// TForm1: keyboard and wheel zoom, the scale limits, ZoomAtMouse, RotateMap, the instrument
// buttons, the mouse on the map and the window's own key handling.

#include "DataMod.h"
#include "Geometry.h"
#include "HtmlPopup.h"
#include "Kartoid.h"
#include "MainUnit.h"
#include "MainUnitRules.h"
#include "MainUnitWidgets.h"
#include "Pictures.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kClickTolerance = 3; // pixels: a right press and release closer than this is a click

// Text angles are tenths of a degree in [0, 3600).
int normalisedTenths(int angle)
{
    // C++ keeps the sign of the dividend in %, so a negative angle needs one more full turn: -450
    // stays -450 and becomes 3150, while 3700 becomes 100.
    angle %= 3600;
    return angle < 0 ? angle + 3600 : angle;
}

} // namespace

// ---- Window-free operations ---------------------------------------------------------------------

namespace mainops {

// Changes the scale while keeping the map point under the mouse where it is. The point is
// converted to map coordinates before and after the change, and the view origin moves by the
// difference. If a pixel covers 100 / scale map units, pixel 200 from origin 0 is map 200 at 100%
// and map 100 at 200%, so the origin moves by 100 and the mouse is over 200 again.
void zoomAtMouse(TKartoid &map, double factor)
{
    map.LockPaint();
    const QPoint mouse = map.MousePos();
    float oldX = float(mouse.x()), oldY = float(mouse.y());
    map.ScreenToMap(oldX, oldY);
    // The scale may be limited by OnBeforeChangeScale on its way in. The shift below is measured
    // from the scale in effect afterwards, not worked out from the factor, so it fits a limited
    // step too.
    map.setScale(map.Scale() * factor);
    float newX = float(mouse.x()), newY = float(mouse.y());
    map.ScreenToMap(newX, newY);
    map.setXWind(map.XWind() + (oldX - newX));
    map.setYWind(map.YWind() + (oldY - newY));
    // Unlocking draws the new view once and asks for the paint; a redraw after it would draw
    // the same picture a second time.
    map.UnlockPaint();
}

// Turns each object through the edit buffer (EditObject, RotateBufferObject, PostObject), then
// turns the view centre around the same pivot so that the user keeps looking at the same place.
void rotateMapObjects(TKartoid &map, double angle, float cx, float cy)
{
    // Taken before the objects move; it is the old centre that gets rotated at the end.
    float viewX = 0, viewY = 0;
    map.GetCenter(viewX, viewY);
    for (int i = 0; i < map.ObjectCount(); ++i) {
        map.EditObject(i);
        if (!map.BufferValid())
            continue;
        map.RotateBufferObject(angle, cx, cy);
        map.PostObject();
        if (map.BufferObject().Kind != cText)
            continue;
        // Labels turned upside down are turned back by 180 degrees around the opposite corner of
        // their box, so that they stay readable.
        for (int pass = 0; pass < 2; ++pass) {
            // The object is loaded again because PostObject has stored a turned version of it, and
            // the angle and corners read below must be the turned ones.
            map.EditObject(i);
            TXemMapText text;
            if (!map.GetBufferText(text))
                break;
            const int tenths = normalisedTenths(text.Angle);
            // A label is flipped in one pass at most. 1200 is turned in the first pass to 3000,
            // which the second pass ignores; 2000 waits for the second pass and becomes 200.
            const bool flip = pass == 0 ? (tenths > 900 && tenths < 1800) : (tenths > 1800 && tenths < 2700);
            if (!flip)
                continue;
            // Copied before the text changes, since it becomes the new anchor. A half turn about
            // the old anchor alone would swing the label to the other side of it.
            const TXemPoint opposite = map.BufferObject().Corners[2];
            text.Angle = normalisedTenths(tenths + 1800);
            text.X = opposite.X;
            text.Y = opposite.Y;
            // The lock flag is cleared only around SetBufferText and put back before posting, so a
            // locked label is still locked afterwards.
            const uint8_t locked = map.BufferObject().Locked;
            map.BufferObject().Locked = 0;
            map.SetBufferText(text);
            map.BufferObject().Locked = locked;
            map.PostObject();
        }
    }
    RotatePoint(viewX, viewY, cx, cy, angle);
    map.LockPaint();
    map.CentreAt(map.Scale(), viewY, viewX);
    map.UnlockPaint(); // draws the turned map
}

// Finds the point to centre on for a set of found objects and reports whether one of them lies
// outside the comfortable part of the view. With an empty list x and y are left untouched; when no
// index gives a valid object they are set to 0 and the result is false.
bool foundObjectsTarget(TKartoid &map, const std::vector<int> &indexes, float &x, float &y, bool &anyOutside)
{
    anyOutside = false;
    if (indexes.empty())
        return false;
    const double scale = map.Scale();
    // A border of 100 pixels in map units, so that an object close to the edge counts as outside.
    // At 200% it is 50 units, and a control 800 pixels wide shows 400, which leaves 300 for the
    // inner rectangle.
    const float margin = float(100.0 / scale * 100.0);
    const float viewW = float(map.width() * 100.0 / scale);
    const float viewH = float(map.height() * 100.0 / scale);
    map.SetViewRect(
        map.XWind() + margin, map.YWind() + margin, map.XWind() + viewW - margin, map.YWind() + viewH - margin);
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool any = false;
    for (int index : indexes) {
        map.EditObject(index);
        if (!map.BufferValid())
            continue;
        const TXemMapObjectMem &rec = map.BufferObject();
        // The corners may come in whatever order the rotation left them, so the object's box is
        // found by comparing all four.
        float loX = rec.Corners[0].X, hiX = loX, loY = rec.Corners[0].Y, hiY = loY;
        for (int c = 1; c < 4; ++c) {
            const float cxv = rec.Corners[c].X, cyv = rec.Corners[c].Y;
            loX = std::min(loX, cxv);
            hiX = std::max(hiX, cxv);
            loY = std::min(loY, cyv);
            hiY = std::max(hiY, cyv);
        }
        const float centreX = loX + (hiX - loX) / 2, centreY = loY + (hiY - loY) / 2;
        // PointOutCode tests against the rectangle given to SetViewRect above, which must
        // therefore be set before this loop.
        if (map.PointOutCode(centreX, centreY) != 0)
            anyOutside = true;
        // The first valid object starts the bounds; starting from the zeros above would pull map
        // point 0, 0 into them.
        if (!any) {
            minX = maxX = centreX;
            minY = maxY = centreY;
            any = true;
        } else {
            minX = std::min(minX, centreX);
            maxX = std::max(maxX, centreX);
            minY = std::min(minY, centreY);
            maxY = std::max(maxY, centreY);
        }
    }
    // The middle of the bounds, not the average of the centres: centres at 10, 20 and 90 give 50.
    x = minX + (maxX - minX) / 2;
    y = minY + (maxY - minY) / 2;
    return any;
}

} // namespace mainops

// ---- TForm1 -------------------------------------------------------------------------------------

void TForm1::connectMapInput()
{
    // The scale comes by reference and is limited in place, so the limits also hold for setScale
    // calls made outside the zoom steps.
    Karta->OnBeforeChangeScale
        = [this](double &scale) { scale = mainrules::clampScale(scale, m_minScale, m_maxScale); };
    Karta->OnChangeScale = [this](TKartoid *map) {
        TXemMapOptions &o = map->Options();
        // The font size follows the scale without a re-application of every option.
        auto notify = std::move(o.onChanged);
        // Moving the callback out does not promise to leave it empty, so it is cleared explicitly;
        // it goes back once the font size is set.
        o.onChanged = nullptr;
        o.setmpNumberDomSizeFont(mainrules::houseNumberFontSize(map->Scale()));
        o.onChanged = std::move(notify);
        if (m_dm)
            m_dm->ApplyMapKategScale(map->Scale());
        StatusPanel0->setText(QString::number(qRound(map->Scale())) + QLatin1Char('%'));
    };
    // A printed page shows the categories the screen shows at the page's own scale.
    Karta->OnFilterForScale = [this](double scale, CategorySet &filter) {
        if (m_dm)
            m_dm->MapKategFilter(scale, filter);
    };
    Karta->OnKeyDown = [this](TKartoid *, int &key, Qt::KeyboardModifiers shift) { mapKeyDown(key, shift); };
    Karta->OnMouseWheel
        = [this](TKartoid *, Qt::KeyboardModifiers, int delta, QPoint, bool &handled) { mapWheel(delta, handled); };
    Karta->OnMouseEnter = [](TKartoid *map) { map->setFocus(Qt::MouseFocusReason); };
    Karta->OnMouseDown = [this](TKartoid *, Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
        mapMouseDown(button, x, y);
    };
    Karta->OnMouseUp
        = [this](TKartoid *, Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) { mapMouseUp(button, x, y); };
    Karta->OnMouseMove
        = [this](TKartoid *, Qt::MouseButtons, Qt::KeyboardModifiers, int x, int y) { mapMouseMove(x, y); };
    // Measuring with no point placed yet takes precedence over the inactive case. pictures::cursor
    // draws 900 as a cross-hair with a ruler and 901 as the Pick arrow; otherwise the cursor
    // passed in stays.
    Karta->OnCursorChange = [this](int &cursor, bool &active) {
        if (Karta->Instrument() == iMeasure && Karta->MeasurePoints().empty())
            cursor = 900;
        else if (!active)
            cursor = 901;
    };
    // The option is off for the duration of a scroll. OnAfterScroll sets it from the check box and
    // not from a remembered value, so a change of the box in between is respected.
    Karta->OnBeforeScroll = [this](TKartoid *map) {
        map->LockPaint();
        map->Options().setUseGDIPlus(false);
        map->UnlockPaint();
    };
    Karta->OnAfterScroll = [this](TKartoid *map) { map->Options().setUseGDIPlus(CheckBoxSmooth->isChecked()); };
}

void TForm1::ZoomAtMouse(double factor)
{
    mainops::zoomAtMouse(*Karta, factor);
}

// Zooms one step out, either around the mouse or straight to a given scale, as zoomOutStep
// decides. ZoomBusy is shared with ZoomInStep: a step asked for while another is running is
// dropped, not queued.
void TForm1::ZoomOutStep(double factor)
{
    if (ZoomBusy)
        return;
    ZoomBusy = true;
    const mainrules::ZoomStep step = mainrules::zoomOutStep(Karta->Scale(), mainrules::lowerScale(m_minScale), factor);
    if (step.atMouse)
        ZoomAtMouse(step.factor);
    else
        Karta->setScale(step.scale);
    ZoomBusy = false;
}

void TForm1::ZoomInStep(double factor)
{
    if (ZoomBusy)
        return;
    ZoomBusy = true;
    const mainrules::ZoomStep step = mainrules::zoomInStep(Karta->Scale(), mainrules::upperScale(m_maxScale), factor);
    if (step.atMouse)
        ZoomAtMouse(step.factor);
    else
        Karta->setScale(step.scale);
    ZoomBusy = false;
}

// Sets key to 0 for what it has handled and leaves other keys as they came. Plus and minus count
// only with the keypad modifier, so those of the main keyboard pass through.
void TForm1::mapKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    const bool keypad = shift.testFlag(Qt::KeypadModifier);
    if (key == Qt::Key_PageUp || (keypad && key == Qt::Key_Minus)) {
        ZoomOutStep(mainrules::kKeyZoomOut);
        key = 0;
    } else if (key == Qt::Key_PageDown || (keypad && key == Qt::Key_Plus)) {
        ZoomInStep(mainrules::kKeyZoomIn);
        key = 0;
    } else if (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down) {
        // ScrollMap gets the direction as 0 left, 1 up, 2 right, 3 down.
        const int direction = key == Qt::Key_Left ? 0 : key == Qt::Key_Up ? 1 : key == Qt::Key_Right ? 2 : 3;
        const int step = Karta->Options().StepScroll();
        Karta->ScrollMap(direction, step, step);
        Karta->update();
        key = 0;
    }
}

// The wheel event is claimed even when the accumulated movement gives direction 0 and no zoom
// follows. WheelTotal carries the state from one event to the next.
void TForm1::mapWheel(int delta, bool &handled)
{
    handled = true;
    const int direction = mainrules::accumulateWheel(WheelTotal, delta);
    if (direction < 0)
        ZoomOutStep(mainrules::kWheelZoomOut);
    else if (direction > 0)
        ZoomInStep(mainrules::kWheelZoomIn);
}

void TForm1::mapMouseDown(Qt::MouseButton button, int x, int y)
{
    if (button == Qt::RightButton)
        m_rightPress = QPoint(x, y);
    // In pick mode the right button drags the map for as long as it is held. changeInstrument is
    // called directly, not through SelectInstrument, so the tool buttons keep showing Pick.
    if (button == Qt::RightButton && Karta->Instrument() == iPick) {
        TempDragToPick = true;
        Karta->changeInstrument(iDragMap);
    }
}

void TForm1::mapMouseUp(Qt::MouseButton button, int x, int y)
{
    // The comparison is strict: a shift of 2 pixels on each axis is still a click, 3 on either one
    // is a drag.
    const bool click
        = std::abs(x - m_rightPress.x()) < kClickTolerance && std::abs(y - m_rightPress.y()) < kClickTolerance;
    const QPoint menuPos = Karta->mapToGlobal(QPoint(x - 25, y - 5));
    // Pick is restored before the menu opens. This branch must return, and opens the menu itself,
    // because the check below accepts only the drag and measure instruments.
    if (TempDragToPick) {
        TempDragToPick = false;
        Karta->changeInstrument(iPick);
        if (click && button == Qt::RightButton)
            openMapMenu(menuPos);
        return;
    }
    const TInstrument instrument = Karta->Instrument();
    if (click && button == Qt::RightButton && MapMenuEnabled && (instrument == iDragMap || instrument == iMeasure))
        openMapMenu(menuPos);
}

// Hides the popup once the mouse has left its object. Only the last entry of the found list is
// compared, so the popup also goes when another object takes that place.
void TForm1::mapMouseMove(int x, int y)
{
    Q_UNUSED(x);
    Q_UNUSED(y);
    if (!PopupShown)
        return;
    const bool found = Karta->FindObjectsAt(Karta->MouseMapX(), Karta->MouseMapY());
    const std::vector<int> &list = Karta->FoundList();
    if (!found || list.empty()) {
        hidePopup();
        return;
    }
    const TXemMapObjectMem *object = Karta->Object(list.back());
    if (!object || object->ID != PopupObjectID)
        hidePopup();
}

void TForm1::SelectInstrument(int instrument)
{
    const auto selected = TInstrument(instrument);
    PickButton->setChecked(selected == iPick);
    DragButton->setChecked(selected == iDragMap);
    ZoomButton->setChecked(selected == iLinza);
    MeasureButton->setChecked(selected == iMeasure);
    Karta->changeInstrument(selected);
    // The map's context menu is off while the zoom tool is selected; mapMouseUp reads this flag.
    MapMenuEnabled = selected != iLinza;
}

// TotalRotation sums the turns made so far. The objects themselves are rewritten, so the small
// view has to be painted anew before it is updated.
void TForm1::RotateMap(double angle)
{
    TotalRotation += float(angle);
    hidePopup();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    mainops::rotateMapObjects(*Karta, angle, MapCentreX, MapCentreY);
    Karta->PaintSmallView();
    Karta->UpdateSmallView();
    QApplication::restoreOverrideCursor();
}

void TForm1::FitWholeMap()
{
    const TXemMapExtent &extent = Karta->MapExtent();
    Karta->ShowRect(extent.MinX, extent.MinY, extent.MaxX, extent.MaxY);
}
