// Fuzz target: OSM opening_hours values (UTF-8) through the importer's parser and the card's
// Russian text of the values kept as text. Besides not crashing or hanging, mapped hours must be
// what the address table can hold and text must be the value itself; a broken promise aborts.

#include "FuzzSupport.h"
#include "tools/osmdirectory/OsmHours.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    const QString value = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const osmdir::OsmHours h = osmdir::parseOpeningHours(value);
    if (h.outcome == osmdir::HoursOutcome::Text && osmdir::cardText(value).isEmpty())
        abort();
    auto minuteOrNone = [](int m) { return m >= -1 && m < 24 * 60; };
    switch (h.outcome) {
    case osmdir::HoursOutcome::Empty:
        if (!value.trimmed().isEmpty())
            abort();
        break;
    case osmdir::HoursOutcome::Text:
        if (h.text != value.trimmed() || h.issue == osmdir::HoursIssue::None || h.start != -1)
            abort();
        break;
    case osmdir::HoursOutcome::Mapped: {
        if (!minuteOrNone(h.start) || !minuteOrNone(h.end) || !minuteOrNone(h.breakStart) || !minuteOrNone(h.breakEnd))
            abort();
        if ((h.start < 0) != (h.end < 0) || (h.breakStart < 0) != (h.breakEnd < 0) || (h.start < 0 && h.breakStart >= 0))
            abort();
        bool anyOpen = false;
        for (bool open : h.days)
            anyOpen = anyOpen || open;
        if (anyOpen != (h.start >= 0))
            abort();
        // The break lies inside the shift.
        if (h.breakStart >= 0) {
            auto offset = [&](int m) { return ((m - h.start) % 1440 + 1440) % 1440; };
            if (offset(h.breakStart) == 0 || offset(h.breakStart) >= offset(h.breakEnd))
                abort();
            if (h.end != h.start && h.end != 1439 && offset(h.breakEnd) >= offset(h.end))
                abort();
        }
        if (!h.text.isEmpty())
            abort();
        break;
    }
    }
    return 0;
}
