// The transport section in the main window over the small demo city: a stop picked on the map, a
// firm card's nearest stop, route lines drawn only while their route is shown, and the journey
// search giving the same rows as the plain search for every pair of stops.

#include "CityServices.h"
#include "DataMod.h"
#include "DemoCity.h"
#include "HtmlGrid.h"
#include "Kartoid.h"
#include "MainUnit.h"
#include "MessageHook.h"
#include "ServiceRegistry.h"
#include "transport/FrameTransport.h"
#include "transport/TransportSearchLiteral.h"

#include <QComboBox>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Drives a real TForm1 over a generated demo city and checks what its transport frame shows. The
// city is built once for the suite in a temporary folder, and each test opens a form of its own on
// it, so the folder has to outlive the forms. The tests pick map objects by category, 68 for stops
// and 69 for route lines, and call the form's handlers directly. Results are read back from the
// frame's combo boxes, grid, network and shown route.
class MainWindowTransportTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_city = std::make_unique<QTemporaryDir>();
        democity::DemoCityOptions options;
        options.size = democity::CitySize::Small;
        QString error;
        ASSERT_TRUE(democity::buildDemoCity(s_city->path(), options, nullptr, &error)) << error.toStdString();
    }
    static void TearDownTestSuite() { s_city.reset(); }

    void SetUp() override
    {
        // Set before the form is made, so that messages raised while it opens already reach this
        // hook, which answers true to each.
        messages::setHook([](messages::Kind, const QString &, const QString &) { return true; });
        registerCityServices();
        form = std::make_unique<TForm1>(s_city->path());
        form->resize(1023, 734);
        ASSERT_TRUE(form->FormCreate(nullptr));
        form->Karta->resize(700, 600);
        frame = form->findChild<TFrameTransport *>();
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override
    {
        // The form goes first, while the hook is still set, so a message raised during its
        // destruction is still answered. The registry entry is then cleared so that the next SetUp
        // does not start with the one left by this test.
        form.reset();
        serviceRegistry().transportFrame = nullptr;
        messages::setHook({});
    }

    // Map objects of a category whose ID passes the test.
    std::vector<int> objects(int category, const std::function<bool(int id)> &wanted = {}) const
    {
        std::vector<int> out;
        for (int i = 0; i < form->Karta->ObjectCount(); ++i) {
            const TXemMapObjectMem *object = form->Karta->Object(i);
            // An omitted test is an empty std::function; it has to be checked before the call,
            // since calling it would throw. Without a test the whole category is taken.
            if (object->Category == category && (!wanted || wanted(object->ID)))
                out.push_back(i);
        }
        return out;
    }
    int listedStop() const
    {
        // Map objects without an item in the stop list are passed over, because findData gives -1
        // for them and the combo box could not select them.
        const std::vector<int> stops
            = objects(68, [this](int id) { return frame->FirstStop->findData(id) >= 0; });
        return stops.empty() ? -1 : stops.front();
    }

    static inline std::unique_ptr<QTemporaryDir> s_city;
    std::unique_ptr<TForm1> form;
    TFrameTransport *frame = nullptr;
};

TEST_F(MainWindowTransportTest, PickedStopOpensTheSectionWithItsCard)
{
    const int index = listedStop();
    ASSERT_GE(index, 0);
    const int stopId = form->Karta->Object(index)->ID;
    // KartaAfterLocate receives a flag and no object, so the pick has to be set on the map first.
    // The map works with the object's index, the stop lists with its ID.
    form->Karta->EditObject(index);
    form->KartaAfterLocate(true);

    EXPECT_EQ(form->CurrentSection, 2);
    EXPECT_EQ(frame->parentWidget(), form->AdvPanel6);
    EXPECT_EQ(TFrameTransport::selectedId(frame->FirstStop), stopId);
    EXPECT_TRUE(frame->TransportGrid->cellHtml(0).startsWith("<p><b>Остановка:"));
    EXPECT_TRUE(frame->TransportGrid->cellHtml(0).contains("#M_"));
}

TEST_F(MainWindowTransportTest, NearestStopOfAFirmCardFillsTheLastStop)
{
    const int index = listedStop();
    ASSERT_GE(index, 0);
    const int stopId = form->Karta->Object(index)->ID;
    form->selectEndStop(stopId);
    EXPECT_EQ(form->CurrentSection, 2);
    EXPECT_EQ(TFrameTransport::selectedId(frame->EndStop), stopId);
    EXPECT_FALSE(TFrameTransport::selectedId(frame->FirstStop));
}

TEST_F(MainWindowTransportTest, RouteLinesAreDrawnOnlyWhileTheirRouteIsShown)
{
    const std::vector<int> lines = objects(69);
    // Two lines are the least that can show one drawn while another stays hidden.
    ASSERT_GE(lines.size(), 2u);
    auto drawn = [this](int index) {
        // Starts as true, so a false result proves that the handler itself hid the object.
        bool visible = true;
        form->KartaFilteredObject(*form->Karta->Object(index), visible);
        return visible;
    };
    for (int index : lines)
        EXPECT_FALSE(drawn(index));

    form->TransportClick();
    const int shownId = form->Karta->Object(lines[1])->ID;
    const TransportRoute *route = nullptr;
    // A line on the map carries the route's IdMap, while the anchor needs the route's own ID, so
    // the route is looked up from one to the other.
    for (const TransportRoute &r : frame->network().routes())
        if (r.IdMap == shownId)
            route = &r;
    ASSERT_NE(route, nullptr);
    frame->AnchorClick(QStringLiteral("#M_%1").arg(route->ID));
    for (int index : lines)
        EXPECT_EQ(drawn(index), index == lines[1]);

    form->RubrikatorClick();
    EXPECT_EQ(frame->ShownRouteId(), -1);
    EXPECT_FALSE(drawn(lines[1]));
}

// Every item of the stop lists can be told from every other; a name no other stop bears is
// listed as stored, a shared one with what follows it.
TEST_F(MainWindowTransportTest, StopListsTellStopsOfOneNameApart)
{
    // Names are counted trimmed, so two stops whose names differ only in outer blanks count as
    // sharing one name.
    QHash<QString, int> bearing;
    for (const TOstanov &stop : frame->network().stops())
        ++bearing[stop.Name.trimmed()];
    ASSERT_EQ(frame->FirstStop->count(), frame->EndStop->count());
    QSet<QString> seen;
    int shared = 0;
    for (int i = 0; i < frame->FirstStop->count(); ++i) {
        const QString text = frame->FirstStop->itemText(i);
        EXPECT_FALSE(seen.contains(text)) << text.toStdString();
        seen.insert(text);
        EXPECT_EQ(frame->EndStop->itemText(i), text);
        const TOstanov *stop = frame->network().stop(frame->FirstStop->itemData(i).toInt());
        ASSERT_TRUE(stop);
        if (bearing.value(stop->Name.trimmed()) == 1) {
            EXPECT_EQ(text, stop->Name);
        } else {
            EXPECT_TRUE(text.startsWith(stop->Name.trimmed() + QLatin1Char(' '))) << text.toStdString();
            ++shared;
        }
    }
    RecordProperty("stops_told_apart", shared);
}

TEST_F(MainWindowTransportTest, IndexedSearchMatchesThePlainSearchOnTheDemoCity)
{
    // About 250 pairs spread over the stop table (the plain search reads the tables each time),
    // the same stop twice among them.
    TDM &dm = *form->DM();
    const std::vector<TOstanov> &stops = frame->network().stops();
    ASSERT_GT(stops.size(), 10u);
    // With 100 stops there are 10000 pairs and the step is 40, which gives 250 searches. Small
    // tables get a step of at least 1, as 0 would never end the loop.
    size_t step = std::max<size_t>(1, stops.size() * stops.size() / 250);
    // A step that is a multiple of the stop count would leave the remainder at 0 for each pair:
    // 250 stops give step 250, which becomes 251 here.
    if (step % stops.size() == 0)
        ++step; // so the last stops vary too
    int withDirect = 0, withTransfers = 0;
    for (size_t pair = 0; pair < stops.size() * stops.size(); pair += step) {
        // The pair number holds both stops: with 100 stops, pair 240 goes from stops[2] to
        // stops[40].
        const int from = stops[pair / stops.size()].ID, to = stops[pair % stops.size()].ID;
        const TransportSearchResult indexed = frame->network().search(from, to);
        ASSERT_EQ(literalSearchRoutes(dm, from, to), indexed) << from << " -> " << to;
        withDirect += indexed.DirectRoutes.empty() ? 0 : 1;
        withTransfers += indexed.Transfers.empty() ? 0 : 1;
    }
    // Two searches that both find nothing would also agree, so some pairs must yield direct routes
    // and some must yield transfers.
    EXPECT_GT(withDirect, 0);
    EXPECT_GT(withTransfers, 0);
}

} // namespace
