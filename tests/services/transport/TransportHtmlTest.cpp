// The HTML rows of the transport grid and its anchors.

#include "transport/TransportHtml.h"

#include <gtest/gtest.h>

namespace {

// Compares the transport grid's HTML with literal strings and parses its anchors back into a kind
// and an ID. The network is filled by hand, without a database, and a search result is passed in
// ready-made, so only the formatting is under test. Markup, blanks and unclosed tags are compared
// exactly, so a change to any of them in the tested rows needs the expected text changed too.
TransportNetwork smallNetwork()
{
    TransportNetwork network;
    network.setRoutes({ { 10, "№ 1", "Автобус", 9010 }, { 20, "№ 2", "Трамвай", 9020 } });
    network.setStops({ { 1, "Школа", { 10 } }, { 2, "Рынок", { 10, 20 } }, { 4, "   ", { 20 } } });
    return network;
}

TEST(TransportHtmlTest, SearchResultRows)
{
    const TransportNetwork network = smallNetwork();
    TransportSearchResult result;
    // Route 50 has no row: it adds nothing among the direct routes and reads as not found in
    // a variant; stop 8 has no row either.
    result.DirectRoutes = { 10, 50, 20 };
    // A variant is the route boarded, the stop of the change and the route ridden on. Stop 4 has a
    // row with a blank name and keeps its anchor, while the missing stop 8 gets a notice.
    result.Transfers = { { 10, 4, 20 }, { 50, 8, 10 } };
    const QStringList rows = transporthtml::searchResultRows(network, result, 1, "Школа", 2, "Рынок");
    const QStringList expected {
        R"(От: <A href="#O_1"> <b>Школа</b></a> До: <A href="#O_2"> <b>Рынок</B></a>)",
        "<P><B> Прямые маршруты:</B></p>",
        R"(<p><A href="#M_10"><b>Автобус № 1</b></p><p><A href="#M_20"><b>Трамвай № 2</b></p>)",
        "<P><B> Маршруты с пересадкой (вариантов:2)</B></p>",
        R"(<p><A href="#M_10"> <b>Автобус № 1</b></a></p><p> остановка пересадки: <A href="#O_4"> <b>   </B></a></p>)"
        R"(<p>на маршрут: <A href="#M_20"> <b>Трамвай № 2</b></a></p><p></p>)",
        "<маршрут не найден><p> остановка пересадки:  <остановка пересадки не обнаружена></p>"
        R"(<p>на маршрут: <A href="#M_10"> <b>Автобус № 1</b></a></p><p></p>)",
    };
    EXPECT_EQ(rows, expected);
}

TEST(TransportHtmlTest, NoDirectRouteAndNoVariantLeaveOnlyTheHeadingAndTheNotice)
{
    const QStringList rows
        = transporthtml::searchResultRows(smallNetwork(), TransportSearchResult {}, 1, "Школа", 1, "Школа");
    // The size is asserted first because rows[1] is read next; it also shows that no transfer
    // heading is added.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1], "<P><B> Прямых маршрутов нет!</B></p>");
}

TEST(TransportHtmlTest, StopCard)
{
    // The card prints the route names it is handed and looks nothing up, so empty names still give
    // an anchor around a single blank.
    EXPECT_EQ(transporthtml::stopCardHtml("Рынок", { { 10, "Автобус", "№ 1" }, { 50, "", "" } }),
        R"(<p><b>Остановка:Рынок</b></p><A href="#M_10"><p><b>Автобус № 1</b></p><A href="#M_50"><p><b> </b></p>)");
}

TEST(TransportHtmlTest, Anchors)
{
    using transporthtml::AnchorKind;
    // Blanks around the number are accepted; a missing or non-numeric ID gives None with ID 0,
    // even after a known prefix.
    const std::vector<std::tuple<const char *, AnchorKind, int>> cases {
        { "#M_12", AnchorKind::Route, 12 },
        { "#M_ 12 ", AnchorKind::Route, 12 },
        { "#O_7", AnchorKind::Stop, 7 },
        { "#O_", AnchorKind::None, 0 },
        { "#M_x", AnchorKind::None, 0 },
        { "#A_:Ленина:5", AnchorKind::None, 0 },
    };
    for (const auto &[anchor, kind, id] : cases) {
        const transporthtml::TransportAnchor parsed = transporthtml::parseAnchor(QString::fromUtf8(anchor));
        EXPECT_EQ(parsed.kind, kind) << anchor;
        EXPECT_EQ(parsed.id, id) << anchor;
    }
}

} // namespace
