// The firm list's texts from plain data: collapsed rows, every part of an expanded card, hours and
// days off, the compact clipboard card with its teller rule, and the fixed questions.

#include "FirmHtml.h"

#include <gtest/gtest.h>
#include <ostream>

// Compares the markup that firmhtml builds from plain structs with expected strings, character by
// character, so a changed blank, tag or letter case fails a test. Two small builders supply a
// minimal address and firm, which tests extend with the fields they are about; tables of named
// cases feed the parameterized suites. Single parts are pinned first, and the whole-card tests
// then compare against those same part functions instead of repeating markup. The PrintTo
// overloads are found by GoogleTest through the argument's type, so they must stay in that type's
// namespace; they make failures show text or a case name.
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

using namespace firmhtml;

namespace {

// Town, street and house only, which gives the link target "Город:Ленина:5а". Everything else
// stays unset, so a test sees just the lines for the fields it adds.
FirmAddressData leninaFive()
{
    FirmAddressData a;
    a.TownStr = "Город";
    a.StreetStr = "Ленина";
    a.House = "5а";
    return a;
}

FirmCardData plainFirm()
{
    // The number 42 comes back in the links of the card, as in "#S_42" for the article and "#E_42"
    // for the error report.
    FirmCardData f;
    f.ID = 42;
    f.Name = "Альфа";
    return f;
}

} // namespace

// ---- Collapsed row ------------------------------------------------------------------------------

struct HeaderCase {
    // The suites use this as the test name's suffix, so it must be unique within its table and
    // free of blanks and punctuation.
    const char *name;
    // Filled by position in the tables: logo number or nullopt, memo, comment and article flags,
    // then the name.
    FirmHeaderData firm;
    // When false, the name and all marks are dropped and only a logo, if there is one, remains.
    bool withNames;
    QString expected;
};

static void PrintTo(const HeaderCase &c, std::ostream *os)
{
    *os << c.name;
}

class FirmHeaderHtml : public ::testing::TestWithParam<HeaderCase>
{
};

TEST_P(FirmHeaderHtml, MatchesTheListMarkup)
{
    EXPECT_EQ(headerHtml(GetParam().firm, GetParam().withNames), GetParam().expected);
}

// Memo and comment share the image "comment", so a firm with both shows it twice. The marks keep a
// fixed order: logo, memo, comment, article, name. The two blanks inside the closing font tag
// belong to the expected text.
INSTANTIATE_TEST_SUITE_P(Cases, FirmHeaderHtml,
    ::testing::Values(HeaderCase { "NameOnly", { std::nullopt, false, false, false, "Бета" }, true,
                          R"(<font color="#254117"> <b>Бета</b></font  >)" },
        HeaderCase { "LogoAndEveryMark", { 7, true, true, true, "Альфа" }, true,
            R"(<IMG width="100%" src="#7"><IMG src="comment"><IMG src="comment"><IMG src="page">)"
            R"(<font color="#254117"> <b>Альфа</b></font  >)" },
        HeaderCase { "CommentMarkOnly", { std::nullopt, false, true, false, "Гамма" }, true,
            R"(<IMG src="comment"><font color="#254117"> <b>Гамма</b></font  >)" },
        HeaderCase { "ArticleMarkAfterMemoMark", { std::nullopt, true, false, true, "Дельта" }, true,
            R"(<IMG src="comment"><IMG src="page"><font color="#254117"> <b>Дельта</b></font  >)" },
        HeaderCase {
            "WithoutNamesOnlyTheLogo", { 12, true, true, true, "Альфа" }, false, R"(<IMG width="100%" src="#12">)" },
        HeaderCase { "WithoutNamesNoLogoIsEmpty", { std::nullopt, true, true, true, "Альфа" }, false, "" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FirmHeaderTint, AlternatesFromLightToDark)
{
    // Even rows get 248 and odd rows 234, so row 7 has the same tint as row 1.
    EXPECT_EQ(headerTint(0), 248);
    EXPECT_EQ(headerTint(1), 234);
    EXPECT_EQ(headerTint(2), 248);
    EXPECT_EQ(headerTint(7), 234);
}

// ---- Text and comment part ------------------------------------------------------------------

TEST(FirmTextPart, MemoLosesItsFinalLineBreakThenCommentThenArticle)
{
    FirmCardData f = plainFirm();
    // The memo's own line break at the end is cut and a single <BR> written instead; without the
    // cut the break would appear in the expected text.
    f.Memo = "Лучшие цены\r\n";
    f.Comment = "звонить после обеда";
    f.HasArticle = true;
    EXPECT_EQ(textPart(f),
        R"(Лучшие цены<BR><IMG src="comment">звонить после обеда<br>)"
        R"(<A href="#S_42"><font color="#C25A7C"><B>Показать статью</b></A>)");
}

TEST(FirmTextPart, NothingToSayIsNotWritten)
{
    FirmCardData f = plainFirm();
    EXPECT_EQ(textPart(f), "");
    // Up to here the memo was unset; now it is set but empty, and both must give no output, not
    // even a <BR>.
    f.Memo = ""; // a memo that is there but empty adds nothing
    EXPECT_EQ(textPart(f), "");
}

TEST(FirmTextPart, ArticleLinkAlone)
{
    FirmCardData f = plainFirm();
    f.HasArticle = true;
    EXPECT_EQ(textPart(f), R"(<A href="#S_42"><font color="#C25A7C"><B>Показать статью</b></A>)");
}

// ---- Category part ------------------------------------------------------------------------------

struct CategoryCase {
    const char *name;
    // Each row is id, name and a flag; a row whose flag is true is left out of the list.
    std::vector<FirmCategoryData> rows;
    QString expected;
};

static void PrintTo(const CategoryCase &c, std::ostream *os)
{
    *os << c.name;
}

class FirmCategoryPart : public ::testing::TestWithParam<CategoryCase>
{
};

TEST_P(FirmCategoryPart, ListsTheLinks)
{
    FirmCardData f = plainFirm();
    f.Categories = GetParam().rows;
    EXPECT_EQ(categoryPart(f), GetParam().expected);
}

#define CATEGORY_HEAD R"(<font color="#348017">Сферы деятельности организации:</font><BR>)"
// The pieces are joined as adjacent string literals at compile time, so id and name must be
// literals too, not variables.
#define CATEGORY_LINK(id, name)                                                                                        \
    R"(<A href="#K_)" id R"("><font color="#41627E" face="Arial" size="1">)" name "</font></A>"
#define COMMA "<b>,</b> "

// The heading appears only when at least one row is listed. With rows 10, 12 (flagged) and 11, row
// 10 sees the flagged 12 next and writes no comma, 12 is skipped, and 11 is last, so the two links
// stand side by side. A row with an empty name is still written as a link, but the row before it
// gets no comma.
INSTANTIATE_TEST_SUITE_P(Cases, FirmCategoryPart,
    ::testing::Values(CategoryCase { "One", { { 10, "Кафе", false } }, CATEGORY_HEAD CATEGORY_LINK("10", "Кафе") },
        CategoryCase { "CommaBetweenListedRows", { { 10, "Кафе", false }, { 11, "Бары", false } },
            CATEGORY_HEAD CATEGORY_LINK("10", "Кафе") COMMA CATEGORY_LINK("11", "Бары") },
        // The comma looks only at the next row: a left-out row in between swallows it.
        CategoryCase { "ChildRowInBetweenDropsTheComma",
            { { 10, "Кафе", false }, { 12, "Скрыто", true }, { 11, "Бары", false } },
            CATEGORY_HEAD CATEGORY_LINK("10", "Кафе") CATEGORY_LINK("11", "Бары") },
        CategoryCase { "NextRowWithoutNameGetsNoComma", { { 10, "Кафе", false }, { 13, "", false } },
            CATEGORY_HEAD CATEGORY_LINK("10", "Кафе") CATEGORY_LINK("13", "") },
        CategoryCase { "OnlyLeftOutRowsWriteNothing", { { 10, "Кафе", true }, { 11, "Бары", true } }, "" },
        CategoryCase { "NoRowsWriteNothing", {}, "" }),
    [](const auto &info) { return std::string(info.param.name); });

// ---- Address part -----------------------------------------------------------------------------

#define HOME_LINE(target, text)                                                                                        \
    R"(<IMG src="home"> <A href="#A_)" target R"("><font color = "#3BB9FF"><b>)" text "</a></B></font>"
// Both links carry the same target as the address line; the letter in front tells them apart, A
// for the map and N for the nearest stop.
#define MAP_LINES(target)                                                                                              \
    "<BR>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;<A href=\"#A_" target                                                     \
    R"("><font color = "#C25A7C"><b>Показать на карте</a></B></font><BR>)"                              \
    "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;<A href=\"#N_" target                                                         \
    R"("><font color = "#C25A7C"><b>Ближайшая остановка</a></B></font><BR>)"

TEST(FirmAddressPart, FullAddress)
{
    FirmAddressData a = leninaFive();
    a.Otdel = "Бухгалтерия";
    a.Office = "оф. 12";
    a.Phone = "22-33-44";
    a.Fax = "22-33-45";
    // Times arrive as text with seconds, and the card shows the first five characters: "18:30:00"
    // becomes "18:30".
    a.StartWorkTime = "09:00:00";
    a.EndWorkTime = "18:30:00";
    a.StartPereryv = "13:00:00";
    a.EndPereryv = "14:00:00";
    // Monday comes first, so the two false values are Saturday and Sunday.
    a.WorkDays = { true, true, true, true, true, false, false };
    // The order is fixed: department, address with office, map links, phone, fax, work hours,
    // break, days off.
    EXPECT_EQ(addressPart(a),
        R"(<B><font color="#2554C7">Бухгалтерия</font></B><BR>)" HOME_LINE("Город:Ленина:5а", "Ленина, 5а") R"(<font color = "#3BB9FF"><b>, оф. 12</b></font>)" MAP_LINES(
            "Город:Ленина:5а") R"(<IMG src="PHONE"><font size="10" color="#236B83">22-33-44</font><BR>)"
                               R"(<IMG src="FAX"><font size="10" color="#236B83">22-33-45</font><BR>)"
                               R"(<font color="#348017"> Время работы: </font><font color="#04801F">09:00-18:30</font><BR>)"
                               R"(<font color="#348017"> Перерыв: 13:00-14:00</font><BR>)"
                               R"(<font color="#348017"> Выходн.дни: <FONT color="#FF0000">Сб</FONT>, <FONT color="#FF0000">Вс</FONT></font><BR>)");
}

TEST(FirmAddressPart, BlankDepartmentAndFaxAreLeftOut)
{
    FirmAddressData a = leninaFive();
    // Fields holding nothing but blanks count as empty, so the result equals that of the bare
    // address.
    a.Otdel = "   ";
    a.Fax = "  ";
    a.Office = " ";
    EXPECT_EQ(addressPart(a), HOME_LINE("Город:Ленина:5а", "Ленина, 5а") MAP_LINES("Город:Ленина:5а"));
}

TEST(FirmAddressPart, NoPlaceNoMapLinks)
{
    FirmAddressData a;
    // A town alone does not make a place: without street, house or office neither the address line
    // nor the map links are written, and only the phone remains.
    a.TownStr = "Город";
    a.Phone = "112";
    EXPECT_EQ(addressPart(a), R"(<IMG src="PHONE"><font size="10" color="#236B83">112</font><BR>)");
}

TEST(FirmAddressPart, OfficeAloneStillGivesTheAddressLinks)
{
    FirmAddressData a;
    a.Office = "киоск";
    // The office is enough to bring the address line. With town, street and house empty, the
    // target shrinks to its two colons and the text to the comma between street and house.
    EXPECT_EQ(addressPart(a), HOME_LINE("::", ", ") R"(<font color = "#3BB9FF"><b>, киоск</b></font>)" MAP_LINES("::"));
}

TEST(FirmAddressPart, EmptyAddressIsNotWritten)
{
    // The empty result is what lets cardParts leave such an address out.
    EXPECT_EQ(addressPart(FirmAddressData()), "");
}

struct HoursCase {
    const char *name;
    // nullopt stands for a time that is not set, which differs from midnight: "00:00:00" is shown
    // as a real time.
    std::optional<QString> start, end, breakStart, breakEnd;
    QString expected;
};

static void PrintTo(const HoursCase &c, std::ostream *os)
{
    *os << c.name;
}

class FirmHours : public ::testing::TestWithParam<HoursCase>
{
};

TEST_P(FirmHours, ShowHoursAndMinutesOnly)
{
    FirmAddressData a;
    a.StartWorkTime = GetParam().start;
    a.EndWorkTime = GetParam().end;
    a.StartPereryv = GetParam().breakStart;
    a.EndPereryv = GetParam().breakEnd;
    EXPECT_EQ(hoursHtml(a), GetParam().expected);
}

// The start decides whether a line is written. An end of 18:00 or a break end of 14:00 without its
// start gives nothing, while a start of 10:00 without an end gives "10:00-". Seconds are cut, not
// rounded: 23:59:59 shows as 23:59. Work hours and break are judged apart, so a break can stand
// alone.
INSTANTIATE_TEST_SUITE_P(Cases, FirmHours,
    ::testing::Values(HoursCase { "WorkAndBreak", "08:00:00", "17:45:00", "12:00:00", "12:45:00",
                          R"(<font color="#348017"> Время работы: </font><font color="#04801F">08:00-17:45</font><BR>)"
                          R"(<font color="#348017"> Перерыв: 12:00-12:45</font><BR>)" },
        HoursCase { "RoundTheClock", "00:00:00", "23:59:59", std::nullopt, std::nullopt,
            R"(<font color="#348017"> Время работы: </font><font color="#04801F">00:00-23:59</font><BR>)" },
        HoursCase { "NullStartShowsNoHours", std::nullopt, "18:00:00", std::nullopt, "14:00:00", "" },
        HoursCase { "NullEndLeavesTheDashOpen", "10:00:00", std::nullopt, std::nullopt, std::nullopt,
            R"(<font color="#348017"> Время работы: </font><font color="#04801F">10:00-</font><BR>)" },
        HoursCase { "BreakWithoutHours", std::nullopt, std::nullopt, "13:00:00", "14:00:00",
            R"(<font color="#348017"> Перерыв: 13:00-14:00</font><BR>)" }),
    [](const auto &info) { return std::string(info.param.name); });

struct DaysCase {
    const char *name;
    // Monday to Sunday. An empty brace list leaves all seven unset.
    std::array<std::optional<bool>, 7> days;
    QString expected;
};

static void PrintTo(const DaysCase &c, std::ostream *os)
{
    *os << c.name;
}

class FirmDaysOff : public ::testing::TestWithParam<DaysCase>
{
};

TEST_P(FirmDaysOff, FollowTheWeekdayFields)
{
    FirmAddressData a;
    a.WorkDays = GetParam().days;
    EXPECT_EQ(daysOffHtml(a), GetParam().expected);
}

#define DAYS(text) R"(<font color="#348017"> Выходн.дни: )" text "</font><BR>"
// Wraps the weekend names; the other days are written plain.
#define RED(day) R"(<FONT color="#FF0000">)" day "</FONT>"

// Only an explicit false is a day off; an unset day is not. In "NullsAmongFalse" false stands at
// places 1, 3 and 7, which gives "Пн, Ср, Вс" with just the last in red. With no day off the whole
// line is missing, caption included.
INSTANTIATE_TEST_SUITE_P(Cases, FirmDaysOff,
    ::testing::Values(DaysCase { "AllNullIsNoDayOff", {}, "" },
        DaysCase { "AllOpen", { true, true, true, true, true, true, true }, "" },
        DaysCase { "WeekendInRed", { true, true, true, true, true, false, false }, DAYS(RED("Сб") ", " RED("Вс")) },
        DaysCase { "NullsAmongFalse", { false, std::nullopt, false, std::nullopt, true, std::nullopt, false },
            DAYS("Пн, Ср, " RED("Вс")) },
        DaysCase { "EveryDayOff", { false, false, false, false, false, false, false },
            DAYS("Пн, Вт, Ср, Чт, Пт, " RED("Сб") ", " RED("Вс")) },
        DaysCase {
            "SundayOnlyWithNullSaturday", { true, true, true, true, true, std::nullopt, false }, DAYS(RED("Вс")) }),
    [](const auto &info) { return std::string(info.param.name); });

// ---- Link part and whole card -------------------------------------------------------------------

TEST(FirmLinkPart, WebMailBlankLineAndErrorLink)
{
    FirmCardData f = plainFirm();
    f.WWW = "http://alfa.ru";
    f.Email = "info@alfa.ru";
    // The extra <BR> before the error link sets it off from the web and mail lines; a firm with
    // neither starts directly with the link, as the next test shows.
    EXPECT_EQ(linkPart(f),
        R"(<IMG src="WEB"> <A href="http://alfa.ru"><font color="#2B65EC">http://alfa.ru</font></A><BR>)"
        R"(<IMG src="MAIL"> <A href="mailto:info@alfa.ru"><font color="#2B65EC">info@alfa.ru</font></A><BR>)"
        R"(<BR><A href="#E_42"><font color="#C25A7C">Сообщить об ошибке</font></A>)");
}

TEST(FirmLinkPart, OnlyTheErrorLinkIsAlwaysThere)
{
    EXPECT_EQ(linkPart(plainFirm()), R"(<A href="#E_42"><font color="#C25A7C">Сообщить об ошибке</font></A>)");
}

TEST(FirmCardParts, FirmWithoutAddressesHasTextCategoryAndLinkPartsOnly)
{
    FirmCardData f = plainFirm();
    f.Memo = "Текст\r\n";
    f.Categories = { { 10, "Кафе", false } };
    const auto parts = cardParts(f);
    // An ASSERT, because the lines below index the parts and a shorter result would be read past
    // its end.
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0], textPart(f));
    EXPECT_EQ(parts[1], categoryPart(f));
    EXPECT_EQ(parts[2], linkPart(f));
}

TEST(FirmCardParts, OnePartPerWrittenAddressInOrderAndEmptyPartsSkipped)
{
    FirmCardData f = plainFirm();
    FirmAddressData second = leninaFive();
    second.House = "7";
    // The empty address sits between two written ones, so the test also shows that skipping it
    // neither ends the list nor leaves a gap.
    f.Addresses = { leninaFive(), FirmAddressData(), second };
    const auto parts = cardParts(f);
    ASSERT_EQ(parts.size(), 3u); // no text, no categories, the empty address skipped
    EXPECT_EQ(parts[0], addressPart(leninaFive()));
    EXPECT_EQ(parts[1], addressPart(second));
    EXPECT_EQ(parts[2], linkPart(f));
}

// ---- Compact card for the clipboard ---------------------------------------------------------

struct ClipboardCase {
    const char *name;
    std::vector<FirmCategoryData> categories;
    // The expected answer of isTellerCard; when true, the card's text drops the categories and the
    // line breaks.
    bool teller;
    QString expected;
};

static void PrintTo(const ClipboardCase &c, std::ostream *os)
{
    *os << c.name;
}

class FirmClipboardCard : public ::testing::TestWithParam<ClipboardCase>
{
};

TEST_P(FirmClipboardCard, JoinsCategoriesAddressesWebAndMail)
{
    FirmCardData f = plainFirm();
    f.Categories = GetParam().categories;
    FirmAddressData first = leninaFive();
    first.Otdel = "Касса";
    first.Office = "1";
    first.Phone = "22-33-44";
    first.Fax = "22-33-45";
    FirmAddressData second;
    second.StreetStr = "Мира";
    second.House = "2";
    // A blank fax and no phone: the second address must end after "Мира 2 " with no comma.
    second.Fax = "   ";
    f.Addresses = { first, second };
    f.WWW = "alfa.ru";
    f.Email = "a@alfa.ru";
    EXPECT_EQ(isTellerCard(f), GetParam().teller);
    EXPECT_EQ(clipboardCard(f), GetParam().expected);
}

// In "КассаЛенина 5а 122-33-44" the office "1" runs straight into the phone "22-33-44". Flagged
// categories are written here, unlike in categoryPart: "Обмен валют" is one. A teller card is
// recognised by a word in any row, whatever its case and flag. On an ordinary card the break after
// the categories comes even when there are none, and web and mail follow each other without a
// separator.
INSTANTIATE_TEST_SUITE_P(Cases, FirmClipboardCard,
    ::testing::Values(ClipboardCase { "Ordinary", { { 1, "Банки", false }, { 2, "Обмен валют", true } }, false,
                          "БанкиОбмен валют<BR>КассаЛенина 5а 122-33-44, 22-33-45<BR>Мира 2 <BR>alfa.rua@alfa.ru" },
        ClipboardCase { "TellerInAnyCase", { { 1, "БАНКОМАТЫ", false } }, true,
            "КассаЛенина 5а 122-33-44, 22-33-45Мира 2 alfa.rua@alfa.ru" },
        ClipboardCase { "TerminalInAnotherRow", { { 1, "Связь", false }, { 2, "Платёжные Терминалы", true } }, true,
            "КассаЛенина 5а 122-33-44, 22-33-45Мира 2 alfa.rua@alfa.ru" },
        ClipboardCase { "NoCategoriesStillStartsWithALineBreak", {}, false,
            "<BR>КассаЛенина 5а 122-33-44, 22-33-45<BR>Мира 2 <BR>alfa.rua@alfa.ru" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FirmClipboardCard, DepartmentsKeepAddressOrderAtPosition255)
{
    FirmCardData f = plainFirm();
    FirmAddressData noStreet;
    noStreet.House = "9"; // without a street the house is not written
    noStreet.Phone = "01";
    f.Addresses = { leninaFive(), noStreet };
    const auto d = departments(f);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].Position, 255);
    // The blank after the house stays even though no office or phone follows.
    EXPECT_EQ(d[0].Text, "Ленина 5а ");
    EXPECT_EQ(d[1].Text, "01");
}

TEST(FirmClipboardCard, CopyingTwiceAccumulatesWithSemicolons)
{
    QString clipboard;
    // The function changes its first argument and returns the same text, so the second call
    // continues from the first. Each card is closed by "; ", the last one too.
    EXPECT_EQ(appendClipboardCard(clipboard, "первая"), "первая; ");
    EXPECT_EQ(appendClipboardCard(clipboard, "вторая"), "первая; вторая; ");
    EXPECT_EQ(clipboard, "первая; вторая; ");
}

// ---- Fixed texts ------------------------------------------------------------------------------

TEST(FirmListTexts, QuestionsAndStatusAreTheSystemsOwn)
{
    // The blank at the end is part of the text.
    EXPECT_EQ(emptyResultText(), "По данному запросу ничего не найдено. ");
    EXPECT_EQ(countText(5), "Количество организаций в списке: 5");
    // The two lines are split by a carriage return alone, without a line feed, and two blanks
    // stand before the bracket.
    EXPECT_EQ(printQuestion(3), "Выбрано для печати  (3 карточек организаций.)\rНапечатать их?");
    EXPECT_EQ(expandAndPrintQuestion(12),
        "Нет развернутых карточек организаций!\rРазвернуть все карточки (12 шт.) и распечатать?");
}
