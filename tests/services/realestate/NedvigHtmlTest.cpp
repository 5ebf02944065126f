// The real-estate list's texts: offer rows and cards written out in full for the cases that
// change their shape, the links a card holds, and the questions and captions.

#include "realestate/NedvigHtml.h"

#include <QLocale>

#include <gtest/gtest.h>
#include <ostream>

using nedvig::AgencyData;
using nedvig::Link;
using nedvig::OfferData;
using nedvig::OfferPhotos;

namespace {

// Builds the base offer for the row and card tests. The address, floor and ID stay fixed, and only
// the room count and price vary, because the row changes its shape on them. A price can be absent
// (std::nullopt) or present as 0, and the cases try both.
OfferData offer(int komnat, std::optional<int> cena)
{
    OfferData o;
    o.ID = 11;
    o.StreetStr = QStringLiteral("Лесная");
    o.House = QStringLiteral("12");
    o.Level = QStringLiteral("3");
    o.Komnat = komnat;
    o.Cena = cena;
    return o;
}

// Street, house and floor repeat the values set in offer(), so a change there must be made here
// too. The whole string is compared, which makes each tag, space and attribute count.
const char *const kAddress = "<A href=\"#A_:Лесная:12\"><b><font color=\"#2554C7\" size=\"2\">Лесная</b>, "
                             "<b>12</font></a>&nbsp;&nbsp;&nbsp;&nbsp;<font color=\"#254117\" size=\"1\">3 "
                             "этаж</font></b><BR>";
const char *const kMore = "<font color=\"#800517\" size=\"1\"><B>Подробнее...</b></font>";
// %1 takes the room count through arg() in the cases below.
const char *const kRooms = "<font color=\"#254117\" size=\"1\">Комнат:</font><b> <font color=\"#254117\" "
                           "size=\"1\">%1</font></b>";

struct RowCase {
    const char *name;
    OfferData offer;
    // Filled as the house photo's id, then the flat photo's id, each of which may be absent.
    OfferPhotos photos;
    QString expected; // "PRICE" stands for the price in roubles
};

void PrintTo(const RowCase &c, std::ostream *os)
{
    *os << c.name;
}

class NedvigOfferRow : public ::testing::TestWithParam<RowCase>
{
};

// Not the u prefix of a char16_t literal, which the price table uses: this takes ordinary UTF-8
// text.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

TEST_P(NedvigOfferRow, MatchesTheListMarkup)
{
    QString expected = GetParam().expected;
    // Only a present price may be dereferenced. With Cena 0 the replacement runs but finds no
    // PRICE in the expected text. As the inserted text comes from priceText itself, this test
    // checks where the price stands, and the table of prices below checks its digits.
    if (GetParam().offer.Cena)
        expected.replace(QStringLiteral("PRICE"), nedvig::priceText(*GetParam().offer.Cena));
    EXPECT_EQ(nedvig::offerRowHtml(GetParam().offer, GetParam().photos), expected);
}

// The picture links to #M_7 only when a flat photo exists; a house photo alone gives the bare
// picture. The ",&nbsp;" separator belongs between rooms and price, so the case with a price and
// no rooms starts straight with the price.
INSTANTIATE_TEST_SUITE_P(Cases, NedvigOfferRow,
    ::testing::Values(
        RowCase { "rooms and price", offer(2, 4500), {},
            u(kAddress) + u(kRooms).arg(2)
                + u(",&nbsp;<font color=\"#254117\" size=\"1\">Цена: </font><font color=\"#254117\" "
                    "size=\"1\"><b>PRICE</b></font><BR>")
                + u(kMore) },
        RowCase { "house photo only, no rooms, no price", offer(0, std::nullopt), { 3, std::nullopt },
            u("<IMG src=\"photo\">&nbsp;") + u(kAddress) + u(kMore) },
        RowCase { "flat photo links to it; a price of 0 is not shown", offer(1, 0), { 3, 7 },
            u("<A href=\"#M_7\"><IMG src=\"photo\"></a>&nbsp;") + u(kAddress) + u(kRooms).arg(1) + u(",&nbsp;")
                + u(kMore) },
        RowCase { "price without rooms", offer(0, 800), {},
            u(kAddress)
                + u("<font color=\"#254117\" size=\"1\">Цена: </font><font color=\"#254117\" "
                    "size=\"1\"><b>PRICE</b></font><BR>")
                + u(kMore) }));

// Cena holds thousands of roubles: the row writes roubles, grouped the Russian way, on any desktop.
TEST(NedvigOfferRowPrice, WrittenInRoublesWhateverTheDesktopLanguage)
{
    // The last row is the largest 32-bit int. Its price in roubles, 2147483647000, no longer fits
    // in an int, so multiplying by 1000 in that type would overflow.
    const struct {
        int thousands;
        const char16_t *text; // \u00A0: no-break space
    } prices[] = {
        { 3270, u"3\u00A0270\u00A0000\u00A0₽" },
        { 1, u"1\u00A0000\u00A0₽" },
        { 45, u"45\u00A0000\u00A0₽" },
        { 999999, u"999\u00A0999\u00A0000\u00A0₽" },
        { 2147483647, u"2\u00A0147\u00A0483\u00A0647\u00A0000\u00A0₽" },
    };
    // Each entry is checked with EXPECT, so one wrong grouping does not hide the others.
    for (const auto &price : prices)
        EXPECT_EQ(nedvig::priceText(price.thousands), QString::fromUtf16(price.text)) << price.thousands;

    // A default-constructed QLocale takes the default in force now, so this has to be built before
    // the loop changes it.
    const QLocale desktop;
    for (const QLocale &language : { QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German),
             QLocale(QLocale::Russian, QLocale::Russia) }) {
        // The default locale reaches code that builds a QLocale without arguments. German groups
        // digits with points and US English with commas, so a row that followed the desktop would
        // not contain the expected no-break spaces.
        QLocale::setDefault(language);
        const QString row = nedvig::offerRowHtml(offer(2, 3270), {});
        EXPECT_TRUE(row.contains(QStringLiteral("<b>3\u00A0270\u00A0000\u00A0₽</b>"))) << row.toStdString();
    }
    // The default is shared by the whole process; without this line later tests would run with the
    // Russian locale.
    QLocale::setDefault(desktop);
}

TEST(NedvigCard, EveryPartInOrder)
{
    // Each value that can drop a part of the card is filled in on top of the base offer, so all
    // the parts appear and their order can be checked at once.
    OfferData o = offer(2, 4500);
    o.LevelVsego = QStringLiteral("9");
    o.Type_HouseStr = QStringLiteral("Брежневка");
    o.MaterialStr = QStringLiteral("Панель");
    o.Square_Sum = QStringLiteral("54");
    o.Square_Live = QStringLiteral("32");
    o.Square_Kitchen = QStringLiteral("9");
    o.Type_SanuzelSTR = QStringLiteral("Раздельный");
    o.Type_BalkonSTR = QStringLiteral("Лоджия");
    o.Type_AppartmentSTR = QStringLiteral("Изолированные");
    // This id ends up in two links of the card: #R_4 on the agency's name and #S_4 on its article.
    o.Rieltor = 4;
    o.RijeltorSTR = QStringLiteral("Дом-Сервис");
    o.Agent = QStringLiteral("Иванов И.И.");
    o.Phone = QStringLiteral("8-900");
    // The agency's own address makes the #A_ link of the card. It differs from the offer's street
    // and house, so a mix-up of the two would show.
    AgencyData a;
    a.StreetStr = QStringLiteral("Мира");
    a.House = QStringLiteral("5");
    a.PHONE = QStringLiteral("22-33-44");
    a.WWW = QStringLiteral("http://127.0.0.1:9/agency");
    a.EMAIL = QStringLiteral("agency@127.0.0.1");
    // Adds the #S_4 article link after the agency's contacts.
    a.HasStatja = true;
    const QString expected
        = u("<A href=\"#P_3\"><B><font color=\"#800517\">Фотографии дома</A></b></font>"
            "<BR><A href=\"#M_7\"><font color=\"#800517\"><B>Фотографии квартиры</b></font></A><BR>"
            "<font color=\"#2554C7\"><B>Здание:</b></font><BR>"
            "<font color=\"#348017\">&nbsp;&nbsp;&nbsp;тип: <b>Брежневка</b></font><BR>"
            "<font color=\"#348017\">&nbsp;&nbsp;&nbsp;этаж: <b>3</b></font>"
            "<font color=\"#348017\"> этажей: <b>9</b></font><BR>"
            "<font color=\"#348017\">&nbsp;&nbsp;&nbsp;материал: <b>Панель</b></font><BR>"
            "<font color=\"#2554C7\"><B>Помещение:</b><BR>"
            "<font color=\"#348017\">&nbsp;&nbsp;&nbsp;S общая: <b>54</b>"
            "<font color=\"#348017\"> жил: <b>32</b>"
            "<font color=\"#348017\"> кух: <b>9</b>"
            "<font color=\"#2554C7\"><BR><b>Санузел: </b>Раздельный"
            "<font color=\"#2554C7\"><BR><b>Балкон: </b>Лоджия"
            "<font color=\"#2554C7\"><BR><b>Планировка: </b>Изолированные"
            "<BR><BR><font color=\"#348017\"><B>Агентство: <A href=\"#R_4\"><font color=\"#2554C7\">Дом-Сервис"
            "</font></b></A></font><BR>"
            "<font color=\"#348017\">&nbsp;&nbsp;&nbsp;<IMG src=\"home\">&nbsp;<A href=\"#A_:Мира:5\"><b>"
            "<font color=\"#3BB9FF\">Мира, 5</font></b></A></font><BR>"
            "&nbsp;&nbsp;&nbsp;<IMG src=\"PHONE\"><font size=\"10\" color=\"#236B83\">&nbsp;22-33-44</font><BR>"
            "&nbsp;&nbsp;&nbsp;<IMG src=\"WEB\"> <A href=\"http://127.0.0.1:9/agency\"><font color=\"#2B65EC\">http://127.0.0.1:9/agency"
            "</font></A>"
            "<BR>&nbsp;&nbsp;&nbsp;<IMG src=\"MAIL\"> <A href=\"mailto:agency@127.0.0.1\"><font color=\"#2B65EC\">agency@127.0.0.1"
            "</font></A>"
            "<BR><A href=\"#S_4\"><font color=\"#800517\"><B>Рекламная статья агенства</b></font></A>"
            "<BR><BR><font color=\"#348017\">Агент: <b>Иванов И.И.</font> <IMG src=\"PHONE\"><font size=\"10\" "
            "color=\"#236B83\"> 8-900</font></b></p>");
    // The ids 3 and 7 become #P_3 and #M_7 at the top of the card.
    EXPECT_EQ(nedvig::cardHtml(o, { 3, 7 }, a), expected);
}

TEST(NedvigCard, EmptyValuesZeroAreasAndAMissingAgencyLeaveTheirPartsOut)
{
    OfferData o;
    // With no agency data and no name the heading still links to #R_9, since that id comes from
    // the offer.
    o.Rieltor = 9;
    // Areas are texts, and "0" is treated like an empty one: no total area is written.
    o.Square_Sum = QStringLiteral("0");
    // The kitchen area is written without the total and living areas before it, which shows that
    // each area is decided by itself.
    o.Square_Kitchen = QStringLiteral("6");
    o.Agent = QStringLiteral("Петров");
    // The three headings stay even with nothing under them. The agent's line has no phone picture
    // because Phone is empty.
    EXPECT_EQ(nedvig::cardHtml(o, {}, std::nullopt),
        u("<font color=\"#2554C7\"><B>Здание:</b></font><BR>"
          "<font color=\"#2554C7\"><B>Помещение:</b><BR>"
          "<font color=\"#348017\"> кух: <b>6</b>"
          "<BR><BR><font color=\"#348017\"><B>Агентство: <A href=\"#R_9\"><font color=\"#2554C7\"></font></b></A>"
          "</font><BR>"
          "<BR><BR><font color=\"#348017\">Агент: <b>Петров</font></b></p>"));
}

TEST(NedvigLinks, WhatEachLinkAsksFor)
{
    // The letter after # chooses the kind. For A the rest splits at the colons into town, street
    // and house, so "Город:Лесная:12/1" gives three parts and the slash stays in the house. An
    // empty town is allowed.
    const struct {
        const char *anchor;
        Link::Kind kind;
        int id;
        const char *town, *street, *house;
        // True for the photo, agency and article links. It follows the letter and not the outcome:
        // "#P_x" has no number and is ignored, yet still clears, while "#O_5" is ignored and does
        // not.
        bool clears;
    } cases[] = {
        { "#A_:Лесная:12", Link::Address, 0, "", "Лесная", "12", false },
        { "#A_Город:Лесная:12/1", Link::Address, 0, "Город", "Лесная", "12/1", false },
        { "#P_3", Link::HousePhoto, 3, "", "", "", true },
        { "#M_7", Link::FlatPhoto, 7, "", "", "", true },
        { "#R_4", Link::Agency, 4, "", "", "", true },
        { "#S_4", Link::Article, 4, "", "", "", true },
        { "#O_5", Link::Ignored, 0, "", "", "", false },
        { "#P_x", Link::Ignored, 0, "", "", "", true },
    };
    for (const auto &c : cases) {
        const Link link = nedvig::parseLink(u(c.anchor));
        EXPECT_EQ(link.kind, c.kind) << c.anchor;
        EXPECT_EQ(link.id, c.id) << c.anchor;
        EXPECT_EQ(link.town, u(c.town)) << c.anchor;
        EXPECT_EQ(link.street, u(c.street)) << c.anchor;
        EXPECT_EQ(link.house, u(c.house)) << c.anchor;
        EXPECT_EQ(link.clearsAddress, c.clears) << c.anchor;
    }
    // Without the leading # the text comes back whole as the url; its colons must not be taken for
    // the address separators.
    for (const char *url : { "http://127.0.0.1:9/agency", "mailto:agency@127.0.0.1" }) {
        const Link link = nedvig::parseLink(u(url));
        EXPECT_EQ(link.kind, Link::Url);
        EXPECT_EQ(link.url, u(url));
    }
}

TEST(NedvigTexts, QuestionsCaptionsAndTints)
{
    // The \r inside the questions is the line break between their two sentences and is part of the
    // compared text.
    EXPECT_EQ(nedvig::printQuestion(2), u("Выбрано для печати  (2 карточек.)\rНапечатать их?"));
    EXPECT_EQ(nedvig::expandAndPrintQuestion(30), u("Нет развернутых карточек!\rРазвернуть все карточки (30 шт.) и распечатать?"));
    EXPECT_EQ(nedvig::foundText(30), u("Найдено:30"));
    EXPECT_EQ(nedvig::housePhotoCaption(u("Лесная"), u("12")), u("Фотографии здания по адресу:Лесная д.12"));
    EXPECT_EQ(nedvig::flatPhotoCaption(u("Лесная"), u("12")), u("Фотографии квартиры по адресу:Лесная д.12"));
    // Rows alternate by parity: 0 and 2 get 248, 1 gets 234.
    EXPECT_EQ(nedvig::rowTint(0), 248);
    EXPECT_EQ(nedvig::rowTint(1), 234);
    EXPECT_EQ(nedvig::rowTint(2), 248);
}
