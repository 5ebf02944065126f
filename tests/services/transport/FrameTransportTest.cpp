// The transport frame over the hand-made network and a small map: the lists, stops filled from
// the map, from the lists and from an address, the search rows in the grid, the stop card, and
// the links that show a route or a stop on the map.

#include "HtmlGrid.h"
#include "TransportTestSupport.h"
#include "transport/FrameTransport.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using namespace transporttest;

class FrameTransportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        map = buildMap();
        guide = std::make_unique<TransportTestGuide>(map.get(), installation.dm.get());
        frame = std::make_unique<TFrameTransport>(guide.get());
        frame->resize(297, 500);
        frame->ShowTransportHelp();
        frame->FillRouteList();
        frame->FillStopLists();
    }

    static QStringList items(const QComboBox *list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << QStringLiteral("%1=%2").arg(list->itemText(i)).arg(list->itemData(i).toInt());
        return out;
    }
    QStringList gridRows() const
    {
        QStringList out;
        for (int row = 0; row < frame->TransportGrid->rowCount(); ++row)
            out << frame->TransportGrid->cellHtml(row);
        return out;
    }
    void pick(int stopId)
    {
        installation.dm->CurrentAddonID = stopId;
        frame->StopPicked(stopId);
    }

    NetworkInstallation installation;
    std::unique_ptr<TKartoid> map;
    std::unique_ptr<TransportTestGuide> guide;
    std::unique_ptr<TFrameTransport> frame;
};

TEST_F(FrameTransportTest, ListsAreSortedAndSkipBlankStops)
{
    EXPECT_EQ(items(frame->Marshrut),
        QStringList({ "Автобус № 1=9010", "Автобус № 3=9030", "Автобус № 6=9060", "Трамвай № 2=9020",
            "Троллейбус № 4=9040" }));
    const QStringList stops { "Вокзал=3", "Завод=6", "Парк=5", "Рынок=2", "Школа=1" };
    EXPECT_EQ(items(frame->FirstStop), stops);
    EXPECT_EQ(items(frame->EndStop), stops);
    EXPECT_EQ(frame->FirstStop->currentText(), "Начальная остановка");
    EXPECT_EQ(frame->EndStop->currentText(), "Конечная остановка");
    EXPECT_FALSE(frame->SearchButton->isEnabled());
    EXPECT_EQ(frame->TransportGrid->rowCount(), 3) << "title, help, empty row";

    // After the data changed the lists are filled again.
    addRow(*installation.dm, "Stop.ADT", { { "ID", 8 }, { "Name", "Аэропорт" } });
    frame->FillStopLists();
    EXPECT_EQ(items(frame->EndStop), QStringList { "Аэропорт=8" } + stops);
    EXPECT_NE(frame->network().stop(8), nullptr);
}

TEST_F(FrameTransportTest, PickedStopsFillTheListTheToggleChooses)
{
    pick(1);
    EXPECT_EQ(TFrameTransport::selectedId(frame->FirstStop), 1);
    EXPECT_EQ(frame->TransportGrid->rowCount(), 1);
    EXPECT_EQ(frame->TransportGrid->cellHtml(0),
        R"(<p><b>Остановка:Школа</b></p><A href="#M_30"><p><b>Автобус № 3</b></p>)"
        R"(<A href="#M_10"><p><b>Автобус № 1</b></p><A href="#M_10"><p><b>Автобус № 1</b></p>)");
    EXPECT_FALSE(frame->SearchButton->isEnabled());

    frame->Image6->click();
    pick(2);
    EXPECT_EQ(TFrameTransport::selectedId(frame->FirstStop), 1) << "only the last stop changes";
    EXPECT_EQ(TFrameTransport::selectedId(frame->EndStop), 2);
    EXPECT_TRUE(frame->SearchButton->isEnabled());

    // Stop 7 has no list item (blank name): the list loses its selection.
    pick(7);
    EXPECT_FALSE(TFrameTransport::selectedId(frame->EndStop));
    EXPECT_FALSE(frame->SearchButton->isEnabled());
    EXPECT_EQ(frame->TransportGrid->cellHtml(0), "<p><b>Остановка:</b></p>");

    // A stop the tables do not hold leaves the grid empty.
    pick(99);
    EXPECT_EQ(gridRows(), QStringList({ "" }));
}

TEST_F(FrameTransportTest, SearchWritesItsRowsAndEndsWithAnEmptyRow)
{
    frame->SelectStop(frame->FirstStop, 1);
    frame->SelectStop(frame->EndStop, 2);
    ASSERT_TRUE(frame->SearchButton->isEnabled());
    frame->SearchButton->click();
    const QStringList rows = gridRows();
    ASSERT_EQ(rows.size(), 11) << "heading, caption, routes, caption, six variants, empty row";
    EXPECT_EQ(rows[0], R"(От: <A href="#O_1"> <b>Школа</b></a> До: <A href="#O_2"> <b>Рынок</B></a>)");
    EXPECT_EQ(rows[2], R"(<p><A href="#M_10"><b>Автобус № 1</b></p><p><A href="#M_10"><b>Автобус № 1</b></p>)");
    EXPECT_EQ(rows[3], "<P><B> Маршруты с пересадкой (вариантов:6)</B></p>");
    EXPECT_TRUE(rows.last().isEmpty());
    EXPECT_GT(frame->TransportGrid->rowHeight(4), frame->TransportGrid->rowHeight(10)) << "rows fitted to content";

    // The same stop twice: the heading and the notice only.
    frame->SelectStop(frame->EndStop, 1);
    frame->SearchClick();
    EXPECT_EQ(gridRows().size(), 3);
    EXPECT_EQ(gridRows()[1], "<P><B> Прямых маршрутов нет!</B></p>");
}

struct ShowCase {
    const char *anchor;
    bool fly;
    double findScale;
    int shownRoute; // ShownRouteId afterwards
    int object; // the object brought into view, -1 = nothing moves
    double scale; // the scale it is shown at
    bool blinks;
};

class FrameTransportShowTest : public FrameTransportTest, public ::testing::WithParamInterface<ShowCase>
{
};

// Route 10's line is 800 x 2 world units in a 400 x 300 view: it fits at scale 50, so it is
// shown at 48 unless FindScale is lower. A stop (4 x 4) is shown at FindScale, or at the fitting
// scale (the map's own cap, 800) when FindScale is below 2.
const std::vector<ShowCase> kShowCases {
    { "#M_10", false, 150, 9010, kRouteLine, 48, false },
    { "#M_10", true, 150, 9010, kRouteLine, 48, false },
    { "#M_10", false, 20, 9010, kRouteLine, 20, false },
    { "#M_50", false, 150, 0, -1, 0, false }, // a route without its row
    { "#M_60", false, 150, 9060, -1, 0, false }, // a route whose line the map lacks
    { "#O_2", false, 150, 0, kMarket, 150, true },
    { "#O_2", true, 150, 0, kMarket, 150, true },
    { "#O_2", false, 1, 0, kMarket, 800, true },
    { "#O_2", true, 1, 0, kMarket, 800, true },
    { "#O_6", false, 150, 0, -1, 0, false }, // a stop without its map object
};

TEST_P(FrameTransportShowTest, LinksShowRoutesAndStops)
{
    const ShowCase &c = GetParam();
    setFindScale(*installation.dm, c.findScale);
    guide->Fly = c.fly;
    map->setScale(10);
    map->setXWind(-5000);
    map->setYWind(-5000);
    frame->AnchorClick(QString::fromUtf8(c.anchor));

    EXPECT_EQ(frame->ShownRouteId(), c.shownRoute);
    if (c.object < 0) {
        EXPECT_DOUBLE_EQ(map->Scale(), 10);
        EXPECT_TRUE(guide->FlownTo.empty());
        EXPECT_TRUE(guide->Blinking.empty());
        return;
    }
    if (c.fly) {
        EXPECT_EQ(guide->FlownTo, std::vector<int> { c.object });
        EXPECT_NEAR(guide->FlightScale, c.scale, 1e-6);
        EXPECT_DOUBLE_EQ(map->Scale(), 10) << "the trial fit leaves the view as it was";
    } else {
        EXPECT_NEAR(map->Scale(), c.scale, 1e-6);
        float cx = 0, cy = 0;
        map->GetCenter(cx, cy);
        const TXemMapObjectMem &object = *map->Object(c.object);
        EXPECT_NEAR(cx, (object.Corners[0].X + object.Corners[2].X) / 2, 0.5);
        EXPECT_NEAR(cy, (object.Corners[0].Y + object.Corners[2].Y) / 2, 0.5);
    }
    EXPECT_GT(guide->BlinkStops, 0);
    EXPECT_EQ(guide->Blinking, c.blinks ? std::vector<int> { c.object } : std::vector<int> {});
}

INSTANTIATE_TEST_SUITE_P(Anchors, FrameTransportShowTest, ::testing::ValuesIn(kShowCases));

TEST_F(FrameTransportTest, ShowButtonsUseTheListsSelection)
{
    frame->TeEffectSpeedButton1->click();
    EXPECT_EQ(frame->ShownRouteId(), 0) << "no route chosen";
    frame->Marshrut->setCurrentIndex(frame->Marshrut->findData(9020));
    frame->TeEffectSpeedButton1->click();
    EXPECT_EQ(frame->ShownRouteId(), 9020);

    frame->SelectStop(frame->EndStop, 3);
    frame->TeEffectSpeedButton3->click();
    EXPECT_EQ(guide->Blinking, std::vector<int> { kStation });
}

TEST_F(FrameTransportTest, NearestStopToAnAddress)
{
    // The house's nearest stop object (ID 99) has no stop row; stop 2 is the nearest real one.
    std::optional<std::pair<QString, QString>> answer = std::make_pair(QStringLiteral(" ленина "), QStringLiteral("5"));
    frame->setAddressDialog([&answer] { return answer; });
    frame->Image7->click();
    EXPECT_EQ(frame->AddressTarget, 2);
    EXPECT_EQ(TFrameTransport::selectedId(frame->EndStop), 2);
    EXPECT_FALSE(TFrameTransport::selectedId(frame->FirstStop));

    frame->Image4->click();
    EXPECT_EQ(TFrameTransport::selectedId(frame->FirstStop), 2);
    EXPECT_TRUE(frame->SearchButton->isEnabled());

    // An address the map does not know, or a cancelled dialog: nothing changes.
    for (const auto &other : { std::optional(std::make_pair(QStringLiteral("Мира"), QStringLiteral("1"))),
             std::optional<std::pair<QString, QString>>() }) {
        answer = other;
        frame->SelectStop(frame->FirstStop, 5);
        frame->Image4->click();
        EXPECT_EQ(TFrameTransport::selectedId(frame->FirstStop), 5);
    }
}

TEST_F(FrameTransportTest, KeysOfTheLists)
{
    QLineEdit *edit = frame->FirstStop->lineEdit();
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &focusIn);
    EXPECT_EQ(frame->FirstStop->currentText(), "") << "the initial text goes when the list gets the focus";

    edit->setText(QStringLiteral("Парк"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(TFrameTransport::selectedId(frame->FirstStop), 5) << "Enter chooses the item the text names";
    EXPECT_EQ(guide->Blinking, std::vector<int> { kPark }) << "and shows the stop";

    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(frame->FirstStop->currentText(), "");
    EXPECT_FALSE(TFrameTransport::selectedId(frame->FirstStop));
}

} // namespace
