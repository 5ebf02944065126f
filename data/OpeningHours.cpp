// OpeningHours: the state of an address at a moment, its line, the clock and the firm index.

#include "OpeningHours.h"

#include <QTime>
#include <algorithm>

namespace {

// Turns an address's schedule and a moment into a status and a display line, and answers which
// firms are open. fromFields parses the texts into minutes since midnight; evaluate makes the
// decision, and statusAt and stateAt wrap it, the latter adding the text. The index asks statusAt
// about a firm's addresses until one is open, and finish must have sorted its rows before the
// first lookup. The replaceable clock is shared state, but the evaluation doesn't read it: the
// moment is passed in.
constexpr int kDay = 24 * 60;

// An empty function stands for the system clock; now() tests for that on every call.
std::function<QDateTime()> &clockSlot()
{
    static std::function<QDateTime()> c;
    return c;
}

QString hhmm(int minutes)
{
    // Wraps minutes counted from an earlier midnight: evaluate's 1560 becomes 120, shown as 02:00.
    // Adding kDay keeps a negative remainder in range.
    minutes = ((minutes % kDay) + kDay) % kDay;
    return QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// "в понедельник" ... "в воскресенье": when a firm opens on a later day of the week.
QString onWeekday(int weekday)
{
    static const char16_t *const names[] = { u"в понедельник", u"во вторник", u"в среду", u"в четверг",
        u"в пятницу", u"в субботу", u"в воскресенье" };
    return QString::fromUtf16(names[weekday]);
}

bool worksOn(const OpeningSchedule &s, int weekday)
{
    return !(s.daysOff & (1u << weekday));
}

bool roundTheClock(const OpeningSchedule &s)
{
    // Unstated hours (-1 and -1) would also compare equal here, so evaluate checks hasHours first.
    return s.start == s.end || (s.start == 0 && s.end >= kDay - 1);
}

// Length of the shift in minutes: past midnight when the end is not after the start.
int shiftLength(const OpeningSchedule &s)
{
    if (roundTheClock(s))
        return kDay;
    // 22:00 to 02:00 gives 120 - 1320 = -1200, wrapped to 240 minutes.
    return ((s.end - s.start) % kDay + kDay) % kDay;
}

struct Evaluation {
    OpeningStatus status = OpeningStatus::Unknown;
    int until = 0; // Open: closing; Break: end of the break (minutes since yesterday 00:00)
    int daysAhead = 0; // Closed: 0 today, 1 tomorrow ...
    bool roundClock = false;
};

Evaluation evaluate(const OpeningSchedule &s, int weekday, int minute)
{
    Evaluation result;
    // An invalid date has dayOfWeek 0, so weekday -1, and ends here as Unknown. Turning away a
    // full week of days off also guarantees that the search for the next opening finds a day.
    if (!s.hasHours() || (s.daysOff & 0x7F) == 0x7F || weekday < 0 || weekday > 6 || minute < 0 || minute >= kDay)
        return result;
    const int length = shiftLength(s);
    const int now = kDay + minute; // minutes since yesterday 00:00
    // Yesterday's shift may reach into today; today's starts today.
    for (int back = 1; back >= 0; --back) {
        const int day = (weekday + 7 - back) % 7;
        if (!worksOn(s, day))
            continue;
        // Tuesday 01:00 is now = 1500; Monday's shift from 22:00 to 02:00 covers 1320 to 1560, so
        // the address is open even if Tuesday is a day off.
        const int from = (1 - back) * kDay + s.start;
        const int to = from + length;
        if (now < from || now >= to)
            continue;
        if (s.breakStart >= 0 && s.breakEnd >= 0) {
            // Measured from the shift's start, so a break after midnight falls on the right day:
            // 00:30 in a shift from 22:00 is 150 minutes in.
            const int breakFrom = from + ((s.breakStart - s.start) % kDay + kDay) % kDay;
            const int breakTo = from + ((s.breakEnd - s.start) % kDay + kDay) % kDay;
            // A break that is empty, reversed or runs beyond the shift is ignored, and the address
            // counts as open until closing.
            if (breakFrom < breakTo && breakTo <= to) {
                if (now >= breakFrom && now < breakTo) {
                    result.status = OpeningStatus::Break;
                    result.until = breakTo;
                    return result;
                }
                // Before the break the next change is its start, so that time is reported instead
                // of closing.
                if (now < breakFrom) {
                    result.status = OpeningStatus::Open;
                    result.until = breakFrom;
                    return result;
                }
            }
        }
        result.status = OpeningStatus::Open;
        result.until = to;
        // Round the clock on a working day is open all day, whatever the next day holds.
        result.roundClock = length == kDay;
        return result;
    }
    result.status = OpeningStatus::Closed;
    // Only a shift still to come today leaves daysAhead at 0; after closing, the search starts
    // with tomorrow.
    if (worksOn(s, weekday) && minute < s.start)
        return result;
    // The seventh step reaches the same weekday next week, needed when it is the only working day.
    for (int ahead = 1; ahead <= 7; ++ahead)
        if (worksOn(s, (weekday + ahead) % 7)) {
            result.daysAhead = ahead;
            break;
        }
    return result;
}

} // namespace

int16_t OpeningSchedule::minutesOf(const std::optional<QString> &text)
{
    if (!text)
        return -1;
    // Seconds are dropped; a text in neither format, such as 24:00, yields -1 and so counts as not
    // stated.
    QTime t = QTime::fromString(text->trimmed(), QStringLiteral("HH:mm:ss"));
    if (!t.isValid())
        t = QTime::fromString(text->trimmed(), QStringLiteral("H:mm"));
    return t.isValid() ? int16_t(t.hour() * 60 + t.minute()) : int16_t(-1);
}

OpeningSchedule OpeningSchedule::fromFields(const std::optional<QString> &start, const std::optional<QString> &end,
    const std::optional<QString> &breakStart, const std::optional<QString> &breakEnd,
    const std::array<std::optional<bool>, 7> &days)
{
    OpeningSchedule s;
    s.start = minutesOf(start);
    s.end = minutesOf(end);
    s.breakStart = minutesOf(breakStart);
    s.breakEnd = minutesOf(breakEnd);
    for (int d = 0; d < 7; ++d)
        if (days[size_t(d)] && !*days[size_t(d)])
            s.daysOff |= uint8_t(1u << d);
    return s;
}

namespace openinghours {

QDateTime now()
{
    return clockSlot() ? clockSlot()() : QDateTime::currentDateTime();
}

void setClock(std::function<QDateTime()> c)
{
    clockSlot() = std::move(c);
}

OpeningStatus statusAt(const OpeningSchedule &schedule, int weekday, int minute)
{
    return evaluate(schedule, weekday, minute).status;
}

OpeningState stateAt(const OpeningSchedule &schedule, const QDateTime &moment)
{
    const int weekday = moment.date().dayOfWeek() - 1;
    const int minute = moment.time().hour() * 60 + moment.time().minute();
    const Evaluation e = evaluate(schedule, weekday, minute);
    OpeningState state;
    state.status = e.status;
    switch (e.status) {
    case OpeningStatus::Unknown:
        break;
    case OpeningStatus::Open:
        state.line = e.roundClock ? QStringLiteral("Открыто круглосуточно") : QStringLiteral("Открыто до ") + hhmm(e.until);
        break;
    case OpeningStatus::Break:
        state.line = QStringLiteral("Перерыв до ") + hhmm(e.until);
        break;
    case OpeningStatus::Closed: {
        const QString at = QStringLiteral(" в ") + hhmm(schedule.start);
        if (e.daysAhead == 0)
            state.line = QStringLiteral("Закрыто, откроется") + at;
        else if (e.daysAhead == 1)
            state.line = QStringLiteral("Закрыто, откроется завтра") + at;
        else
            state.line = QStringLiteral("Закрыто, откроется ") + onWeekday((weekday + e.daysAhead) % 7) + at;
        break;
    }
    }
    return state;
}

QString lineHtml(const OpeningState &state)
{
    if (state.line.isEmpty())
        return QString();
    const char *colour = state.status == OpeningStatus::Open ? "#04801F" : "#C25A7C";
    return QStringLiteral("<font color=\"%1\"> %2</font><BR>").arg(QLatin1String(colour), state.line);
}

} // namespace openinghours

void OpeningHoursIndex::add(int firmId, const OpeningSchedule &schedule)
{
    m_rows.push_back({ firmId, schedule });
}

void OpeningHoursIndex::finish()
{
    // isOpen's binary search relies on this order, which also puts a firm's addresses side by
    // side.
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const Row &a, const Row &b) { return a.firm < b.firm; });
    m_rows.shrink_to_fit();
}

bool OpeningHoursIndex::isOpen(int firmId, int weekday, int minute) const
{
    auto it = std::lower_bound(
        m_rows.begin(), m_rows.end(), firmId, [](const Row &row, int id) { return row.firm < id; });
    // An ID without rows leaves the iterator at another firm or at the end, so the answer is
    // false.
    for (; it != m_rows.end() && it->firm == firmId; ++it)
        if (openinghours::statusAt(it->schedule, weekday, minute) == OpeningStatus::Open)
            return true;
    return false;
}

std::vector<int> OpeningHoursIndex::openFirms(const std::vector<int> &ids, const QDateTime &moment) const
{
    const int weekday = moment.date().dayOfWeek() - 1;
    const int minute = moment.time().hour() * 60 + moment.time().minute();
    std::vector<int> open;
    for (int id : ids)
        if (isOpen(id, weekday, minute))
            open.push_back(id);
    return open;
}
