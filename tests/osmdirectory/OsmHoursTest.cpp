// The opening_hours parser over real values: the forms the directory holds (with the slips people
// type), the ones it keeps as text and why, and mapped hours read back through the card's "open
// now" rules so that past midnight, breaks and round the clock mean what the tag says.

#include "OpeningHours.h"
#include "OsmHours.h"

#include "OsmTestSupport.h"

#include <gtest/gtest.h>

using osmdir::HoursIssue;
using osmdir::HoursOutcome;
using osmdir::OsmHours;
using osmdir::parseOpeningHours;

using osmtest::u8;

namespace {

// Expected values are written as text and compared with the parser's minutes through span() and
// dayString(), so a row reads much like the tag itself.
struct MappedCase {
    const char *value;
    const char *hours; // "09:00-18:00", "" for none
    const char *pause; // "13:00-14:00", "" for none
    const char *days;  // Monday first, 1 = open
    // True where the tag closes on PH, a rule the weekly fields cannot hold; false for "Mo-Su,PH
    // 10:00-22:00", where holidays merely share the hours of the days.
    bool holidaysIgnored;
};

// GoogleTest finds this by argument-dependent lookup and prints the tag value for a failing row
// instead of the struct's bytes, so it has to stay in the namespace of the type.
void PrintTo(const MappedCase &c, std::ostream *os)
{
    *os << c.value;
}

// Negative minutes mean the field is unset. The null string returned then compares equal to the ""
// of the table, since QString treats null and empty as equal.
QString span(int from, int to)
{
    return from < 0 ? QString() : OsmHours::clock(from) + u'-' + OsmHours::clock(to);
}

// Keeps the order of h.days, Monday first, so Monday to Friday reads "1111100".
QString dayString(const OsmHours &h)
{
    QString s;
    for (bool open : h.days)
        s += open ? u'1' : u'0';
    return s;
}

// Adds nothing to the base; it ties the test body and its table together under one suite name with
// MappedCase as the parameter.
class MappedHours : public testing::TestWithParam<MappedCase>
{
};

TEST_P(MappedHours, GivesTheFieldsOfTheTable)
{
    const MappedCase &c = GetParam();
    const OsmHours h = parseOpeningHours(u8(c.value));
    // The fields say nothing useful unless the value was mapped, so the test stops here and prints
    // the parser's reason.
    ASSERT_EQ(h.outcome, HoursOutcome::Mapped) << osmdir::issueText(h.issue).toStdString();
    EXPECT_EQ(span(h.start, h.end), u8(c.hours));
    EXPECT_EQ(span(h.breakStart, h.breakEnd), u8(c.pause));
    EXPECT_EQ(dayString(h), u8(c.days));
    EXPECT_EQ(h.publicHolidaysIgnored, c.holidaysIgnored);
    // A mapped value leaves no text behind: the hours are in the fields or in the text, not in
    // both.
    EXPECT_TRUE(h.text.isEmpty());
}

// Two spans become one with a break: 08:00-12:00 and 13:00-17:00 give 08:00-17:00 with 12:00-13:00
// off. Their order does not matter, and spans that touch at 13:00 leave no break. An end of 24:00
// reads 00:00, but a full day ends at 23:59, so start and end stay different. An end of 26:00 is
// 02:00 the next day. Fr-Mo wraps round the week to "1000111", a later "We off" clears Wednesday,
// and hours without days cover all seven. A lone "off" is mapped too, with no day open.
INSTANTIATE_TEST_SUITE_P(RealValues, MappedHours, testing::Values(
    MappedCase { "Mo-Fr 9:00-18:00", "09:00-18:00", "", "1111100", false },
    MappedCase { "Пн-Пт 9-18", "09:00-18:00", "", "1111100", false },
    MappedCase { "mo-fr 09:00-18:00;", "09:00-18:00", "", "1111100", false },
    MappedCase { "Mo-Fr 09:00-13:00,14:00-18:00", "09:00-18:00", "13:00-14:00", "1111100", false },
    MappedCase { "24/7", "00:00-23:59", "", "1111111", false },
    MappedCase { "круглосуточно", "00:00-23:59", "", "1111111", false },
    MappedCase { "Mo-Sa 24/7; Su off", "00:00-23:59", "", "1111110", false },
    MappedCase { "Пн-Вс: круглосуточно", "00:00-23:59", "", "1111111", false },
    MappedCase { "Mo-Su 00:00-24:00", "00:00-23:59", "", "1111111", false },
    MappedCase { "Mo-Su 08:00-02:00", "08:00-02:00", "", "1111111", false },
    MappedCase { "Mo-Su 10:00-24:00", "10:00-00:00", "", "1111111", false },
    MappedCase { "Mo-Fr 22:00-26:00", "22:00-02:00", "", "1111100", false },
    MappedCase { "Fr-Mo 18:00-02:00", "18:00-02:00", "", "1000111", false },
    MappedCase { "Mo-Sa 10:00-20:00; PH off", "10:00-20:00", "", "1111110", true },
    MappedCase { "Sa,Su,PH off; Mo-Fr 09:00-18:00", "09:00-18:00", "", "1111100", true },
    MappedCase { "Mo-Su,PH 10:00-22:00", "10:00-22:00", "", "1111111", false },
    MappedCase { "09:00-21:00", "09:00-21:00", "", "1111111", false },
    MappedCase { "Mo,We,Fr 10:00-14:00", "10:00-14:00", "", "1010100", false },
    MappedCase { "Mo-Fr 09:00-18:00; Sa,Su off", "09:00-18:00", "", "1111100", false },
    MappedCase { "Mo-Fr 09:00-18:00; We off", "09:00-18:00", "", "1101100", false },
    MappedCase { "Mo-Fr: 09:00 – 18:00", "09:00-18:00", "", "1111100", false },
    MappedCase { "ПН-ПТ: 9.00-18.00; СБ-ВС: выходной", "09:00-18:00", "", "1111100", false },
    MappedCase { "Mon-Fri 09:00-17:00", "09:00-17:00", "", "1111100", false },
    MappedCase { "Mo-Fr 10:00-19:00 Sa 10:00-19:00", "10:00-19:00", "", "1111110", false },
    MappedCase { "Mo-Fr 09:00-18:00, Sa 09:00-18:00", "09:00-18:00", "", "1111110", false },
    MappedCase { "Mo-Fr 08:00-12:00, Mo-Fr 13:00-17:00", "08:00-17:00", "12:00-13:00", "1111100", false },
    MappedCase { "Mo-Fr 14:00-18:00,09:00-13:00", "09:00-18:00", "13:00-14:00", "1111100", false },
    MappedCase { "Mo-Fr 09:00-13:00,13:00-18:00", "09:00-18:00", "", "1111100", false },
    MappedCase { "Mo-Fr 10:00-14:00,15:00-02:00", "10:00-02:00", "14:00-15:00", "1111100", false },
    MappedCase { "Mo-Su 00:00-02:00,18:00-24:00", "00:00-23:59", "02:00-18:00", "1111111", false },
    MappedCase { "Mo-Fr 09:00-18:00;; ", "09:00-18:00", "", "1111100", false },
    MappedCase { "off", "", "", "0000000", false }));

// A value that must not be mapped, with the reason the parser has to report for it.
struct TextCase {
    const char *value;
    HoursIssue issue;
};

void PrintTo(const TextCase &c, std::ostream *os)
{
    *os << c.value;
}

class HoursKeptAsText : public testing::TestWithParam<TextCase>
{
};

// A value is kept whole or mapped whole: one part that does not fit must leave no half-filled
// fields behind.
TEST_P(HoursKeptAsText, KeepsTheWholeValueAndSaysWhy)
{
    const TextCase &c = GetParam();
    const QString value = u8(c.value);
    // The padding checks that only the outer blanks are removed, since h.text is compared with the
    // unpadded value.
    const OsmHours h = parseOpeningHours(u8("  ") + value + u8(" "));
    EXPECT_EQ(h.outcome, HoursOutcome::Text);
    EXPECT_EQ(h.issue, c.issue) << osmdir::issueText(h.issue).toStdString();
    // Makes sure that each reason used in the table has wording to show.
    EXPECT_FALSE(osmdir::issueText(h.issue).isEmpty());
    EXPECT_EQ(h.text, value);
    // -1 is the unset start, the same convention that span() relies on.
    EXPECT_EQ(h.start, -1);
    // No value means that nothing is known about the day, which differs from false, a day known to
    // be closed.
    for (const auto &day : h.dayFields())
        EXPECT_FALSE(day.has_value());
}

// Near misses of the mapped table. Three spans need two breaks and there is room for one. PH with
// hours of its own or any SH rule is refused, though "PH off" is mapped. An hour of 25 cannot
// start a span, though 26:00 may end one, and 49:00 is too late even for an end. 10:00-10:00 has
// no length, a trailing comma is an error where a trailing semicolon is not, and "024/7" must not
// match as "24/7".
INSTANTIATE_TEST_SUITE_P(RealValues, HoursKeptAsText, testing::Values(
    TextCase { "Mo-Fr 09:00-19:00; Sa 10:00-16:00; Su off", HoursIssue::DiffersByDay },
    TextCase { "Mo-Fr 08:00-20:00; Sa,Su 10:00-18:00", HoursIssue::DiffersByDay },
    TextCase { "Mo-Th 09:00-18:00; Fr 09:00-17:00", HoursIssue::DiffersByDay },
    TextCase { "Пн-Пт: 9:00-18:00, Сб: 10:00-15:00", HoursIssue::DiffersByDay },
    TextCase { "Mo-Fr 08:00-12:00,13:00-17:00,18:00-20:00", HoursIssue::TooManySpans },
    TextCase { "sunrise-sunset", HoursIssue::SunEvents },
    TextCase { "Mo-Fr 10:00-sunset", HoursIssue::SunEvents },
    TextCase { "Jan-Mar Mo-Fr 09:00-17:00", HoursIssue::Dates },
    TextCase { "Mo-Fr 09:00-18:00; Dec 31 off", HoursIssue::Dates },
    TextCase { "week 1-53/2 Mo 10:00-12:00", HoursIssue::Dates },
    TextCase { "2024 Mo-Fr 09:00-17:00", HoursIssue::Dates },
    TextCase { "Mo-Fr 09:00-18:00 \"по записи\"", HoursIssue::Comment },
    TextCase { "\"по договорённости\"", HoursIssue::Comment },
    TextCase { "Mo-Fr 09:00+", HoursIssue::OpenEnd },
    TextCase { "Fr-Sa 18:00-02:00+", HoursIssue::OpenEnd },
    TextCase { "PH 10:00-16:00; Mo-Fr 09:00-18:00", HoursIssue::Holidays },
    TextCase { "Mo-Fr 09:00-18:00,PH 10:00-14:00", HoursIssue::Holidays },
    TextCase { "Mo-Fr 09:00-18:00; SH off", HoursIssue::Holidays },
    TextCase { "Mo-Fr 09:00-18:00 || \"by appointment\"", HoursIssue::Unreadable },
    TextCase { "по будням с 9 до 18", HoursIssue::Unreadable },
    TextCase { "Mo-Fr", HoursIssue::Unreadable },
    TextCase { "Mo-Fr open", HoursIssue::Unreadable },
    TextCase { "Mo-Fr 25:00-26:00", HoursIssue::Unreadable },
    TextCase { "Mo-Fr 09:60-18:00", HoursIssue::Unreadable },
    TextCase { "Mo-Fr 09:00-49:00", HoursIssue::Unreadable },
    TextCase { "Mo-Fr 9:00-18:00 13:00-14:00", HoursIssue::Unreadable },
    TextCase { "10:00-10:00", HoursIssue::Unreadable },
    TextCase { "Mo-Fr 09:00-18:00,", HoursIssue::Unreadable },
    TextCase { "Mo-Xx 09:00-18:00", HoursIssue::Unreadable },
    TextCase { "Mo-Fr 0900-1800", HoursIssue::Unreadable },
    TextCase { ";", HoursIssue::Unreadable },
    TextCase { "024/7", HoursIssue::Unreadable }));

TEST(OsmHours, AnEmptyValueStatesNothing)
{
    // Blanks alone count as no value, so they are neither Text nor Unreadable.
    for (const char *value : { "", "   " }) {
        const OsmHours h = parseOpeningHours(u8(value));
        EXPECT_EQ(h.outcome, HoursOutcome::Empty);
        EXPECT_TRUE(h.text.isEmpty());
        EXPECT_FALSE(h.dayFields()[0].has_value());
    }
}

TEST(OsmHours, TextForTheCardSpeaksRussianAndKeepsTheRest)
{
    // Day codes, PH, off, closed and 24/7 are translated; month names and sun events stay as
    // typed. Quoted comments are left untouched even when they contain "Su off", and only whole
    // words match, so "Monday offset" does not have its "Mo" or "off" replaced.
    const std::pair<const char *, const char *> cases[] = {
        { "Mo-Fr 09:00-19:00; Sa 10:00-16:00; Su off", "Пн-Пт 09:00-19:00; Сб 10:00-16:00; Вс выходной" },
        { " Mo-Fr 08:00-20:00; Sa,Su,PH closed ", "Пн-Пт 08:00-20:00; Сб,Вс,праздники выходной" },
        { "Jan-Mar Mo-Fr 09:00-17:00; Dec 31 off", "Jan-Mar Пн-Пт 09:00-17:00; Dec 31 выходной" },
        { "Mo-Fr 09:00-18:00 \"Su off on request\"; Sa 10:00-14:00", "Пн-Пт 09:00-18:00 \"Su off on request\"; Сб 10:00-14:00" },
        { "24/7; Monday offset", "круглосуточно; Monday offset" },
        { "sunrise-sunset", "sunrise-sunset" },
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(osmdir::cardText(u8(value)), u8(text)) << value;
}

// Mapped hours written into the address fields and asked "open now?" by the card's own rules.
struct MomentCase {
    // Parsed first, then turned into schedule fields, so a row covers both the parser and the
    // card's rules.
    const char *value;
    int weekday; // 0 = Monday
    // Must be in HH:mm form, the format the test parses it with.
    const char *time;
    OpeningStatus status;
};

void PrintTo(const MomentCase &c, std::ostream *os)
{
    *os << c.value << " @" << c.weekday << ' ' << c.time;
}

class MappedHoursReadBack : public testing::TestWithParam<MomentCase>
{
};

// Checks the meaning rather than the spelling of the fields: a mapping that looks right but that
// the card reads differently fails here.
TEST_P(MappedHoursReadBack, MeanWhatTheTagSays)
{
    const MomentCase &c = GetParam();
    const OsmHours h = parseOpeningHours(u8(c.value));
    ASSERT_TRUE(h.mapped());
    // Turns minutes back into the optional clock text that fromFields() takes, with an unset -1
    // becoming no value rather than a time.
    auto text = [](int minutes) { return minutes < 0 ? std::nullopt : std::optional<QString>(OsmHours::clock(minutes)); };
    const OpeningSchedule schedule
        = OpeningSchedule::fromFields(text(h.start), text(h.end), text(h.breakStart), text(h.breakEnd), h.dayFields());
    const QTime t = QTime::fromString(u8(c.time), QStringLiteral("HH:mm"));
    // The moment is passed as minutes after midnight, so 13:30 is 13 * 60 + 30 = 810.
    EXPECT_EQ(openinghours::statusAt(schedule, c.weekday, t.hour() * 60 + t.minute()), c.status);
}

// Hours past midnight belong to the day they began on. With Fr-Mo 18:00-02:00, 01:30 on Saturday
// is open through Friday, and 01:30 on Wednesday is closed because Tuesday is off, although
// Monday's night still covers early Tuesday. An end of 00:00 must mean the end of the day: 23:59
// is open and 00:30 is not. In the row with 00:00-02:00,18:00-24:00 the long gap at midday reads
// as Break, not Closed.
INSTANTIATE_TEST_SUITE_P(Moments, MappedHoursReadBack, testing::Values(
    MomentCase { "Mo-Fr 09:00-13:00,14:00-18:00", 0, "13:30", OpeningStatus::Break },
    MomentCase { "Mo-Fr 09:00-13:00,14:00-18:00", 4, "17:59", OpeningStatus::Open },
    MomentCase { "Mo-Fr 09:00-13:00,14:00-18:00", 5, "10:00", OpeningStatus::Closed },
    MomentCase { "Fr-Mo 18:00-02:00", 5, "01:30", OpeningStatus::Open },   // Friday night
    MomentCase { "Fr-Mo 18:00-02:00", 1, "01:30", OpeningStatus::Open },   // Monday night
    MomentCase { "Fr-Mo 18:00-02:00", 2, "01:30", OpeningStatus::Closed }, // Tuesday night
    MomentCase { "Mo-Su 10:00-24:00", 3, "23:59", OpeningStatus::Open },
    MomentCase { "Mo-Su 10:00-24:00", 3, "00:30", OpeningStatus::Closed },
    MomentCase { "24/7", 6, "03:00", OpeningStatus::Open },
    MomentCase { "Mo-Su 00:00-02:00,18:00-24:00", 2, "01:00", OpeningStatus::Open },
    MomentCase { "Mo-Su 00:00-02:00,18:00-24:00", 2, "12:00", OpeningStatus::Break },
    MomentCase { "Mo-Su 00:00-02:00,18:00-24:00", 2, "23:30", OpeningStatus::Open },
    MomentCase { "Mo-Fr 10:00-14:00,15:00-02:00", 4, "01:00", OpeningStatus::Open }, // Friday night
    MomentCase { "Mo-Fr 10:00-14:00,15:00-02:00", 0, "01:00", OpeningStatus::Closed }, // after Sunday
    MomentCase { "Mo-Sa 10:00-20:00; PH off", 6, "12:00", OpeningStatus::Closed }));

} // namespace
