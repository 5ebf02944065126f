/*
 * Holds the settings window's conversions and copying rules, and the one routine that writes a
 * single-record table. The functions keep no state of their own and work on what the caller passes
 * in.
 */
#include "SettingsRules.h"

#include "TableView.h"
#include "XemMapOptions.h"

#include <cmath>
#include <functional>

namespace settings {

int flySpeedPosition(int flySteps, int current)
{
    switch (flySteps) {
    case 60:
        return 0;
    case 30:
        return 1;
    case 15:
        return 2;
    default:
        return current;
    }
}

int flyStepsFor(int position)
{
    switch (position) {
    case 0:
        return 60;
    case 2:
        return 15;
    default:
        return 30;
    }
}

QString blinkCaption(int seconds)
{
    return QString::number(seconds) + QStringLiteral(" сек.");
}

void copyEditedOptions(const TXemMapOptions &from, TXemMapOptions &to)
{
    to.setObjectView(from.ObjectView());
    to.setMinScale3D(from.MinScale3D());
    to.setView3DAngle(from.View3DAngle());
    to.setMinScaleAddress(from.MinScaleAddress());
}

void copyAllOptions(const TXemMapOptions &from, TXemMapOptions &to)
{
    // The assignment would replace the target's change hook with the source's, so the hook is set
    // aside first and put back afterwards.
    std::function<void()> hook = std::move(to.onChanged);
    to = from;
    to.onChanged = std::move(hook);
}

bool parseNumber(const QString &text, double &value)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool writeSingleRecord(TTableView &table, const std::function<void(TTableView &)> &write)
{
    if (!table.Active())
        return false;
    table.First();
    // The table must be in edit or append state before the callback sets fields, so a refusal here
    // ends the write without calling it.
    if (!(table.IsEmpty() ? table.Append() : table.Edit()))
        return false;
    write(table);
    if (table.Post())
        return true;
    // Leaves the edit state after a failed post, dropping the half-made changes.
    table.Cancel();
    return false;
}

} // namespace settings
