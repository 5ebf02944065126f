// Opening hours: the line a card shows and the "open now" test, before opening, in a break,
// after closing, over a weekend, past midnight, on a day off, round the clock, with days not
// stated; the index over firms and the settable clock.

#include "OpeningHours.h"

#include <gtest/gtest.h>

namespace {

// 14 December 2026 is a Monday.
QDateTime at(int weekday, const char *time)
{
    // The weekday runs from 1 for Monday to 7 for Sunday, so the dates span 14 to 20 December:
    // at(3, "01:00") is one o'clock on Wednesday the 16th.
    return QDateTime(QDate(2026, 12, 13 + weekday), QTime::fromString(QString::fromLatin1(time), "HH:mm"));
}

using Days = std::array<std::optional<bool>, 7>;
// Slot 0 is Monday and slot 6 Sunday, one less than the weekday numbers at() takes. An empty
// optional, as in kNotStated, differs from false: it is a day nothing is stated about, not a day
// off.
const Days kWeekdays = { true, true, true, true, true, false, false };
const Days kNotStated = {};
const Days kMondayOff = { false, true, true, true, true, true, true };

OpeningSchedule schedule(const char *start, const char *end, const char *breakStart, const char *breakEnd, const Days &days)
{
    // A null pointer becomes an empty optional, so a time that is not stated stays distinct from a
    // string that is present but empty.
    auto text = [](const char *t) { return t ? std::optional<QString>(QString::fromLatin1(t)) : std::nullopt; };
    return OpeningSchedule::fromFields(text(start), text(end), text(breakStart), text(breakEnd), days);
}

struct HoursCase {
    const char *what;
    OpeningSchedule schedule;
    int weekday; // 1 = Monday
    const char *time;
    OpeningStatus status;
    const char *line;
};

void PrintTo(const HoursCase &c, std::ostream *os)
{
    *os << c.what;
}

class OpeningHoursLine : public ::testing::TestWithParam<HoursCase>
{
};

TEST_P(OpeningHoursLine, StatusAndLine)
{
    const HoursCase &c = GetParam();
    const OpeningState state = openinghours::stateAt(c.schedule, at(c.weekday, c.time));
    EXPECT_EQ(int(state.status), int(c.status));
    EXPECT_EQ(state.line.toStdString(), c.line);
    // The same moment goes through the lower-level call, which takes a zero-based weekday and the
    // minute of the day: Monday 13:30 becomes day 0 and 48,600,000 ms / 60,000 = minute 810. Both
    // calls must agree on the status.
    EXPECT_EQ(int(openinghours::statusAt(c.schedule, c.weekday - 1, at(c.weekday, c.time).time().msecsSinceStartOfDay() / 60000)),
        int(c.status));
}

const OpeningSchedule kOffice = schedule("09:00:00", "18:00:00", "13:00:00", "14:00:00", kWeekdays);
// The end lies before the start, so a shift runs into the next day and belongs to the day it began
// on: Wednesday 01:00 is open through Tuesday's shift, Tuesday 01:00 is closed because Monday is
// off.
const OpeningSchedule kNightClub = schedule("18:00:00", "02:00:00", nullptr, nullptr, kMondayOff);

// End times are exclusive: at 14:00 the break is over, at 18:00 the office is closed. The line
// says "завтра" when the next opening is one day ahead and names the weekday when it is further,
// as from Friday evening to Monday.
INSTANTIATE_TEST_SUITE_P(Cases, OpeningHoursLine,
    ::testing::Values(
        HoursCase { "before opening", kOffice, 1, "08:00", OpeningStatus::Closed, "Закрыто, откроется в 09:00" },
        HoursCase { "open until the break", kOffice, 1, "10:00", OpeningStatus::Open, "Открыто до 13:00" },
        HoursCase { "in the break", kOffice, 1, "13:30", OpeningStatus::Break, "Перерыв до 14:00" },
        HoursCase { "after the break", kOffice, 1, "14:00", OpeningStatus::Open, "Открыто до 18:00" },
        HoursCase { "after closing", kOffice, 1, "18:00", OpeningStatus::Closed, "Закрыто, откроется завтра в 09:00" },
        HoursCase { "Friday evening", kOffice, 5, "19:00", OpeningStatus::Closed,
            "Закрыто, откроется в понедельник в 09:00" },
        HoursCase { "day off", kOffice, 6, "12:00", OpeningStatus::Closed, "Закрыто, откроется в понедельник в 09:00" },
        HoursCase { "past midnight", kNightClub, 3, "01:00", OpeningStatus::Open, "Открыто до 02:00" },
        HoursCase { "past midnight after a day off", kNightClub, 2, "01:00", OpeningStatus::Closed,
            "Закрыто, откроется в 18:00" },
        HoursCase { "evening before midnight", kNightClub, 7, "23:00", OpeningStatus::Open, "Открыто до 02:00" },
        HoursCase { "night shift ended", kNightClub, 3, "02:00", OpeningStatus::Closed, "Закрыто, откроется в 18:00" },
        HoursCase { "Monday off", kNightClub, 1, "20:00", OpeningStatus::Closed, "Закрыто, откроется завтра в 18:00" },
        HoursCase { "round the clock", schedule("00:00:00", "23:59:00", nullptr, nullptr, kNotStated), 7, "03:00",
            OpeningStatus::Open, "Открыто круглосуточно" },
        HoursCase { "round the clock, equal ends", schedule("08:00", "08:00", nullptr, nullptr, kNotStated), 2,
            "07:59", OpeningStatus::Open, "Открыто круглосуточно" },
        HoursCase { "days not stated are no days off", schedule("10:00:00", "19:00:00", nullptr, nullptr, kNotStated),
            7, "12:00", OpeningStatus::Open, "Открыто до 19:00" },
        HoursCase { "no hours stated", schedule(nullptr, nullptr, nullptr, nullptr, kWeekdays), 1, "12:00",
            OpeningStatus::Unknown, "" }));

TEST(OpeningHoursIndex, AFirmIsOpenWhenOneOfItsAddressesIs)
{
    OpeningHoursIndex index;
    index.add(2, kNightClub);
    index.add(1, kOffice);
    index.add(2, kOffice);
    index.add(3, schedule(nullptr, nullptr, nullptr, nullptr, kNotStated));
    // The index is queried only after finish(), which follows the last add(). Firm 2's two
    // schedules are deliberately not added next to each other.
    index.finish();
    // The answer keeps the order of the IDs asked for. On Monday the club is off, so firm 2 is
    // open through its office hours; firm 3 has no hours and firm 4 was never added, so both drop
    // out.
    EXPECT_EQ(index.openFirms({ 3, 2, 1, 4 }, at(1, "10:00")), std::vector<int>({ 2, 1 }));
    EXPECT_EQ(index.openFirms({ 1, 2, 3 }, at(3, "01:00")), std::vector<int>({ 2 }));
    EXPECT_TRUE(index.openFirms({ 1, 2, 3 }, at(1, "13:30")).empty()); // in the break, the club closed
}

TEST(OpeningHoursLine, AnInvalidMomentSaysNothing)
{
    EXPECT_EQ(openinghours::stateAt(kOffice, QDateTime()).status, OpeningStatus::Unknown);
    // Days here run from 0 to 6, so 7 is one past Sunday. Minute 600 is 10:00, a valid time, which
    // leaves the day as the sole reason for Unknown.
    EXPECT_EQ(openinghours::statusAt(kOffice, 7, 600), OpeningStatus::Unknown);
}

TEST(OpeningHoursClock, TestsSetTheClock)
{
    openinghours::setClock([] { return at(1, "10:00"); });
    EXPECT_EQ(openinghours::now(), at(1, "10:00"));
    // An empty function brings back the system clock. The check above is an EXPECT, so this line
    // runs even when it fails and the fixed time does not leak into later tests.
    openinghours::setClock({});
    EXPECT_LE(std::abs(openinghours::now().secsTo(QDateTime::currentDateTime())), 5);
}

} // namespace
