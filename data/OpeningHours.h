#pragma once
// OpeningHours: whether a firm's address is open at a moment, and the one line its card shows
// about it ("Открыто до 19:00", "Перерыв до 14:00", "Закрыто, откроется завтра в 10:00"), from
// the address's working hours, lunch break and weekday fields. A weekday field that is null is
// not a day off. Hours that end at or before they start run past midnight into the next day
// (the shift belongs to the day it starts on); equal start and end, or 00:00 to 23:59, is round
// the clock. The current moment comes from one clock that tests can set.

#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The hours of one address in minutes since midnight; -1 = not stated.
struct OpeningSchedule {
    int16_t start = -1;
    int16_t end = -1;
    int16_t breakStart = -1;
    int16_t breakEnd = -1;
    uint8_t daysOff = 0; // bit d set: weekday d + 1 (1 = Monday) is stated as a day off

    // From the table's texts ("HH:mm:ss" or "HH:mm"; nullopt = null) and weekday fields (true =
    // open, false = day off, nullopt = not stated).
    static OpeningSchedule fromFields(const std::optional<QString> &start, const std::optional<QString> &end,
        const std::optional<QString> &breakStart, const std::optional<QString> &breakEnd,
        const std::array<std::optional<bool>, 7> &days);
    // Minutes since midnight of a time text, or -1.
    static int16_t minutesOf(const std::optional<QString> &text);
    bool hasHours() const { return start >= 0 && end >= 0; }
};

enum class OpeningStatus : uint8_t { Unknown, Open, Break, Closed };

struct OpeningState {
    OpeningStatus status = OpeningStatus::Unknown;
    QString line; // empty for Unknown
};

namespace openinghours {

// The clock every "open now" question asks. Tests set their own; an empty function restores
// the system clock.
QDateTime now();
void setClock(std::function<QDateTime()> clock);

// The state of an address at a moment, with its line.
OpeningState stateAt(const OpeningSchedule &schedule, const QDateTime &moment);
// The same without the line: weekday 0 = Monday, minute since midnight.
OpeningStatus statusAt(const OpeningSchedule &schedule, int weekday, int minute);
// The card's line for a state (empty for Unknown).
QString lineHtml(const OpeningState &state);

} // namespace openinghours

// The hours of every firm's addresses, gathered once, for the "open now" filter.
class OpeningHoursIndex
{
public:
    void add(int firmId, const OpeningSchedule &schedule);
    // Call once after the last add.
    void finish();
    // True when some address of the firm is open (not in a break) at the moment.
    bool isOpen(int firmId, int weekday, int minute) const;
    // The firms of `ids` that are open at the moment, in their order.
    std::vector<int> openFirms(const std::vector<int> &ids, const QDateTime &moment) const;
    size_t memoryBytes() const { return m_rows.capacity() * sizeof(Row); }
    int addressCount() const { return int(m_rows.size()); }

private:
    struct Row {
        int firm;
        OpeningSchedule schedule;
    };
    std::vector<Row> m_rows; // by firm ID
};
