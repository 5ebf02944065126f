// The main window's window-free rules (see MainUnitRules.h).

#include "MainUnitRules.h"
#include "OwnMapObjects.h"

#include <algorithm>
#include <cmath>

namespace mainrules {

namespace {

    // A limit under this threshold counts as not set, so zero and negative values also fall back
    // to the defaults.
    constexpr double kUnsetScale = 1e-5;
    constexpr double kDefaultLower = 1;
    constexpr double kDefaultUpper = 5000;
    // The zoom limit tests use the key factors for the wheel too.
    constexpr double kLimitTestOut = 0.7;
    constexpr double kLimitTestIn = 1.3;
    constexpr int kWheelThreshold = 200;
    constexpr int kTickerWrapX = 500;

    using namespace ownobjects;

    constexpr int kFlightJumpScale = 40;
    constexpr int kNearJumpScale = 30;

    // While `present` is false the ids stay at -1 and the house stays empty, so callers test
    // `present` before comparing.
    struct GroupAddress {
        bool present = false;
        int town = -1;
        int street = -1;
        QString house;
    };

    // Needs both the flag and a non-null block before it reads the address; otherwise the result
    // has `present` false.
    GroupAddress addressOf(const TXemMapObjectMem &object)
    {
        GroupAddress out;
        if (!object.HasAddress || !object.AddressBlock)
            return out;
        const TXemMapAddress address = *object.AddressBlock;
        out.present = true;
        out.town = address.TownId;
        out.street = address.StreetId;
        out.house = address.House.text();
        return out;
    }

    // The link keeps both colons even without a house: street "X" and an empty house give
    // "#A_:X:". `alwaysHouse` affects only the visible text, not the link.
    QString addressParagraph(const QString &street, const QString &house, bool alwaysHouse)
    {
        QString html = QStringLiteral("<p>Адрес: <A href=\"#A_:") + street + QLatin1Char(':') + house
            + QStringLiteral("\"><font color=\"#2B60DE\"></font><b> <font color=\"#41A317\">ул. ") + street;
        if (alwaysHouse || !house.isEmpty())
            html += QStringLiteral(" д. ") + house;
        html += QStringLiteral("</font></b></A></p>");
        return html;
    }

    QString factParagraph(const QString &label, const QString &value)
    {
        return QStringLiteral("<p><font color=\"#2B60DE\">") + label
            + QStringLiteral("</font><b><font color=\"#41A317\">") + value + QStringLiteral("</b></font></p>");
    }

} // namespace

double lowerScale(double minScale)
{
    return minScale < kUnsetScale ? kDefaultLower : minScale;
}

double upperScale(double maxScale)
{
    return maxScale < kUnsetScale ? kDefaultUpper : maxScale;
}

double clampScale(double scale, double minScale, double maxScale)
{
    const double lower = lowerScale(minScale);
    // std::clamp requires low <= high, so the upper limit is raised when the two cross: a minimum
    // of 6000 with an unset maximum gives 6000 for both.
    const double upper = std::max(lower, upperScale(maxScale));
    return std::clamp(scale, lower, upper);
}

ZoomStep zoomOutStep(double scale, double lower, double factor)
{
    ZoomStep step;
    // The test ignores `factor`: at scale 15 with limit 10, 15 x 0.7 = 10.5 passes, and a wheel
    // factor of 0.6 then asks for 9. This step does not clamp that result; clampScale does such
    // clamping.
    if (scale * kLimitTestOut >= lower) {
        step.atMouse = true;
        step.factor = factor;
    } else {
        step.scale = lower;
    }
    return step;
}

ZoomStep zoomInStep(double scale, double upper, double factor)
{
    ZoomStep step;
    // Landing exactly on the limit still zooms at the mouse. At 4000 with limit 5000 the test
    // gives 5200, so the step sets 5000 outright.
    if (scale * kLimitTestIn > upper) {
        step.scale = upper;
    } else {
        step.atMouse = true;
        step.factor = factor;
    }
    return step;
}

int accumulateWheel(int &total, int delta)
{
    total += delta;
    // With 120 per notch, two notches the same way reach 240 and fire; the 40 beyond the threshold
    // is dropped. Notches in opposite directions cancel out.
    if (total < -kWheelThreshold) {
        total = 0;
        return -1;
    }
    if (total > kWheelThreshold) {
        total = 0;
        return 1;
    }
    return 0;
}

int houseNumberFontSize(double scale)
{
    // Halves round away from zero: scale 45 gives 4.5 and so 5, while a scale below 5 gives 0.
    return int(std::lround(scale * 10.0 / 100.0));
}

int tickerStep(int x, int textWidth, int scrollWidth)
{
    --x;
    // The text's right edge decides the restart: with width 300, x = 200 becomes 199, and 499 <
    // 500 wraps.
    if (x + textWidth < kTickerWrapX)
        x = scrollWidth + 10;
    return x;
}

QString popupHtml(const PopupFacts &facts)
{
    QString html;
    if (!facts.street.isEmpty())
        html += addressParagraph(facts.street, facts.house, false);
    if (!facts.street2.isEmpty())
        html += addressParagraph(facts.street2, facts.house2, true);
    // Trimming is only for the blank test; the name is inserted with its spaces.
    if (!facts.name.trimmed().isEmpty())
        html += factParagraph(QStringLiteral("Название:"), facts.name);
    if (facts.mailIndex != 0)
        html += factParagraph(QStringLiteral("Индекс:"), QString::number(facts.mailIndex));
    if (facts.level != 0)
        html += factParagraph(QStringLiteral("Этажей:"), QString::number(facts.level));
    if (!facts.categoryName.trimmed().isEmpty())
        html += QStringLiteral("</FONT><p><font color=\"#000000\">") + facts.categoryName
            + QStringLiteral("</font></p>");
    return html;
}

bool objectDrawn(const TXemMapObjectMem &object, const FilterState &state)
{
    const int kind = object.Kind;
    // Checked first, so during a flight the logo, note and route settings below are not consulted;
    // the object's kind alone decides.
    if (state.flightRunning)
        return kind != cText && kind != cBitmap && kind != cZametka;
    const int category = object.Category;
    if (category == kCategoryLogo)
        return state.logosShown;
    if (category == kCategoryNote)
        return state.notesShown;
    if (category == kCategoryRoute)
        return object.ID == state.shownRouteId;
    return true;
}

void paintObject(const TXemMapObjectMem &group, const TXemMapObjectMem &object, const PaintState &state,
    TXemCanvasPen &pen, TXemCanvasBrush &brush)
{
    Q_UNUSED(object);
    // Taken from the group, so a part without an address of its own is coloured with its building.
    const GroupAddress address = addressOf(group);
    if (state.pickedStreet >= 0 && state.pickedHouse.isEmpty()) {
        // Objects on the street that have no house number keep their pen, so only numbered ones
        // are highlighted.
        if (address.present && address.street == state.pickedStreet && !address.house.isEmpty()) {
            pen.Width += 1;
            pen.Color = kStreetPickColor;
        }
    } else if (state.pickedStreet >= 0 && state.selected && address.present && address.town == state.pickedTown
        && address.street == state.pickedStreet && address.house == state.pickedHouse) {
        // One picked house changes outline and fill, and only while the object is selected; a
        // street pick touches the pen alone.
        pen.Color = state.colorSelect;
        brush.Color = state.colorSelect;
    }
    // Runs after the address colouring, so its width of 5 replaces any widening above, while the
    // pen colour is kept.
    if (group.Category == kCategoryRoute && group.ID == state.shownRouteId) {
        pen.Style = psSolid;
        pen.Width = 5;
    }
}

int polylineStyle(const TXemMapObjectMem &object, int style)
{
    return object.Category == kCategoryRailway ? int(xemLineRailRoad) : style;
}

FlightDecision flightDecision(
    double currentScale, double findScale, bool flyEnabled, bool anyOutside, double requestedScale)
{
    FlightDecision decision;
    // With a find scale of 50 the threshold is 40: scale 39 is far, 40 is not.
    const bool far = currentScale < 0.8 * findScale;
    if (!far && !anyOutside)
        return decision;
    if (flyEnabled) {
        decision.kind = FlightKind::Fly;
        decision.scale = requestedScale;
    } else {
        decision.kind = FlightKind::Centre;
        // A jump ignores `requestedScale`; being far takes precedence over a centre outside the
        // view.
        decision.scale = far ? kFlightJumpScale : kNearJumpScale;
    }
    return decision;
}

double effectiveFindScale(double findScale)
{
    // An unset value of 0 becomes 2, which puts the threshold in flightDecision at 1.6 when this
    // result is passed to it.
    return std::max(findScale, 2.0);
}

} // namespace mainrules
