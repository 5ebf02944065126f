#pragma once
// OsmHours: turns an OpenStreetMap `opening_hours` value into the hours a firm's address holds
// (one opening and closing time, one break, a flag per weekday), or keeps the value as text with
// the reason when those fields cannot say exactly the same.
//
// Mapped forms: weekday ranges and lists ("Mo-Fr", "Mo,We,Fr", "Fr-Mo", Russian "Пн-Пт", any
// letter case), rules joined by ";" (a later rule replaces the days it names) or by "," (it adds
// to them), one or two time spans a day ("09:00-13:00,14:00-18:00" becomes 09:00-18:00 with the
// break 13:00-14:00), "24/7" (alone or after days), "off"/"closed" days, times past midnight
// ("18:00-02:00", "22:00-26:00"), "PH off" (public holidays cannot be held; the rule is ignored
// and flagged), and the slips people type: "9-18", "9.00", spaced or long dashes, a colon after
// the days, a trailing ";", a missing ";" between rules, "круглосуточно", "выходной". Everything else is kept as text: hours that differ between days, three spans,
// months, dates, weeks, comments, sunrise and sunset, open ends ("+"), holiday hours, fallback
// rules. A value is never guessed or shortened.

#include <QString>

#include <array>
#include <optional>

namespace osmdir {

enum class HoursOutcome : uint8_t {
    Empty,  // no value
    Mapped, // the fields below hold it exactly
    Text,   // kept as text; `issue` says why
};

enum class HoursIssue : uint8_t {
    None,
    DiffersByDay,   // open days with different hours
    TooManySpans,   // three or more spans a day, or spans longer than a day
    Dates,          // months, dates, years or week numbers
    Holidays,       // public or school holidays with hours of their own
    Comment,        // a quoted comment
    SunEvents,      // sunrise, sunset, dawn, dusk
    OpenEnd,        // "+" with no closing time
    Unreadable,     // not the syntax
};

struct OsmHours {
    HoursOutcome outcome = HoursOutcome::Empty;
    HoursIssue issue = HoursIssue::None;
    // Mapped: minutes since midnight; -1 = none (no break, or every day off). Round the clock is
    // 00:00-23:59; a closing time at or before the opening time lies past midnight.
    int start = -1;
    int end = -1;
    int breakStart = -1;
    int breakEnd = -1;
    // Mapped: Monday first; true = open, false = day off.
    std::array<bool, 7> days {};
    // A "PH off" rule was met and left out.
    bool publicHolidaysIgnored = false;
    // Text: the value as given (trimmed).
    QString text;

    bool mapped() const { return outcome == HoursOutcome::Mapped; }
    // "HH:mm" of a minute of the day, empty for -1.
    static QString clock(int minutes);
    // The weekday fields as the address table holds them (true open, false day off).
    std::array<std::optional<bool>, 7> dayFields() const;
};

// Parses one opening_hours value.
OsmHours parseOpeningHours(const QString &value);

// A short Russian reason for the import summary ("часы различаются по дням").
QString issueText(HoursIssue issue);

// Hours kept as text, as the Russian card shows them: the weekday and holiday abbreviations and
// the words "off", "closed", "24/7" in Russian ("Mo-Fr 09:00-19:00; Sa 10:00-16:00; Su off" ->
// "Пн-Пт 09:00-19:00; Сб 10:00-16:00; Вс выходной"); everything else, quoted comments included,
// stays as written.
QString cardText(const QString &value);

} // namespace osmdir
