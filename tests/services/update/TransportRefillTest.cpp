// After an update is merged, the transport section works on the new data: the main window over
// the small demo city, a data update that adds a route and links published on a loopback server,
// and the update window's own run (the refresh it asks of the main window after the merge).

#include "CityServices.h"
#include "DataMod.h"
#include "DemoCity.h"
#include "LoopbackServer.h"
#include "MainUnit.h"
#include "MessageHook.h"
#include "PublishedSite.h"
#include "ServiceRegistry.h"
#include "TableSql.h"
#include "transport/FrameTransport.h"
#include "update/UpdateFrm.h"

#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

// SQLite's MAX over an empty table still yields one row holding NULL, which reads as 0, so a
// caller that adds 1 gets a first ID of 1. The table name is spliced into the text because an
// identifier cannot be a bound parameter.
int maxId(TDatabase &db, const QString &table)
{
    TDatabase::Query q(db, QStringLiteral("SELECT MAX(\"ID\") FROM \"%1\"").arg(table));
    return q.step() == SQLITE_ROW ? q.value(0).toInt() : 0;
}

bool contains(const std::vector<int> &ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

} // namespace

// The same pair of stops is searched before and after the update in one live form. The first
// search must find no direct route, so the second can succeed only if the frame reads the merged
// data without being recreated.
TEST(TransportRefill, SearchAfterAMergedUpdateFindsTheNewDirectRoute)
{
    QTemporaryDir work;
    const QString city = work.filePath(QStringLiteral("city"));
    democity::DemoCityOptions options;
    options.size = democity::CitySize::Small;
    QString error;
    ASSERT_TRUE(democity::buildDemoCity(city, options, nullptr, &error)) << error.toStdString();
    const QString client = work.filePath(QStringLiteral("client"));
    // The client is copied before any change is made, so it stays at the old state while new.dat
    // moves ahead.
    ASSERT_TRUE(publishedsite::copyTree(city, client));
    const QString password = publishedsite::password(city);
    const QString oldData = city + QStringLiteral("/base/data.dat");
    const QString newData = work.filePath(QStringLiteral("new.dat"));
    ASSERT_TRUE(QFile::copy(oldData, newData));

    // Two named stops with no route in common; the update links the second one to a route of the
    // first and adds a new route serving both.
    int from = 0, to = 0, existing = 0, added = 0;
    // Differs from the route's ID on purpose: the combo box is looked up by IdMap, while search
    // results and links carry the ID.
    const int addedIdMap = 999001;
    {
        TDatabase db(QStringLiteral("NEW"));
        ASSERT_TRUE(publishedsite::openData(db, newData, password));
        // Stop ID to the routes serving it. The LEFT JOIN gives a stop without links a NULL route,
        // so it still gets an entry, with an empty set.
        std::map<int, std::set<int>> routesOf;
        {
            TDatabase::Query q(db, QStringLiteral("SELECT s.\"ID\", m.\"March_ID\" FROM \"Stop.ADT\" s LEFT JOIN "
                                                  "\"StopMarch.ADT\" m ON m.\"LinkStop\" = s.\"ID\" WHERE "
                                                  "trim(s.\"Name\") <> '' ORDER BY s.rowid"));
            while (q.step() == SQLITE_ROW) {
                std::set<int> &routes = routesOf[q.value(0).toInt()];
                if (!q.value(1).isNull())
                    routes.insert(q.value(1).toInt());
            }
        }
        // With stops 1:{5,7}, 2:{7}, 3:{8}, stop 2 shares route 7 with stop 1, so the pair is 1
        // and 3, and existing is 5. The break leaves only the inner loop; the test of from skips
        // the remaining stops.
        for (const auto &[a, routesA] : routesOf) {
            if (routesA.empty() || from)
                continue;
            for (const auto &[b, routesB] : routesOf) {
                std::vector<int> common;
                // Needs both ranges sorted, which std::set guarantees.
                std::set_intersection(routesA.begin(), routesA.end(), routesB.begin(), routesB.end(),
                    std::back_inserter(common));
                if (b != a && common.empty()) {
                    from = a;
                    to = b;
                    existing = *routesA.begin();
                    break;
                }
            }
        }
        ASSERT_NE(from, 0) << "the demo city has no two stops without a common route";
        added = maxId(db, QStringLiteral("Transport.ADT")) + 1;
        const int link = maxId(db, QStringLiteral("StopMarch.ADT"));
        // Typ is copied from the existing route. The values bind in order: ID, Name, IdMap, then
        // the ID of the route copied.
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO \"Transport.ADT\" (\"ID\", \"Typ\", \"Name\", \"IdMap\") "
                                              "SELECT ?, \"Typ\", ?, ? FROM \"Transport.ADT\" WHERE \"ID\" = ?"),
            {added, QStringLiteral("Новый маршрут"), addedIdMap, existing}));
        // If the highest link ID is 40, row 41 puts the second stop on the existing route, and
        // rows 42 and 43 put both stops on the new one.
        for (const auto &[id, stop, route] : {std::tuple {link + 1, to, existing}, std::tuple {link + 2, from, added},
                 std::tuple {link + 3, to, added}})
            ASSERT_TRUE(db.execute(
                QStringLiteral("INSERT INTO \"StopMarch.ADT\" (\"ID\", \"LinkStop\", \"March_ID\") VALUES (?, ?, ?)"),
                {id, stop, route}));
        // A data update is needed only when its end date is later than the client's DATE_PUBLIC,
        // so without the extra day nothing would be installed.
        ASSERT_TRUE(db.execute(QStringLiteral("UPDATE \"Data.adt\" SET \"DATE_PUBLIC\" = date(\"DATE_PUBLIC\", '+1 day')")));
    }
    const QString site = work.filePath(QStringLiteral("site"));
    const QString key = work.filePath(QStringLiteral("publisher.key"));
    const QString publicKey = publish::keygen(key, &error);
    ASSERT_FALSE(publicKey.isEmpty()) << error.toStdString();
    ASSERT_FALSE(publishedsite::publishDataUpdate(oldData, newData, password, site, key,
        work.filePath(QStringLiteral("scratch")), &error)
            .isEmpty())
        << error.toStdString();
    LoopbackServer server(site);
    publishedsite::pointClientAt(client, server.url(), publicKey);

    QStringList messages;
    // The hook holds a reference to the local list, so it has to be removed before the test
    // returns.
    messages::setHook([&](messages::Kind, const QString &, const QString &text) {
        messages << text;
        return true;
    });
    registerCityServices();
    {
        TForm1 form(client);
        ASSERT_TRUE(form.FormCreate(nullptr));
        auto *frame = form.findChild<TFrameTransport *>();
        auto *window = form.findChild<TUpdateFrm *>();
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(window, nullptr);
        frame->SearchRoutes(from, to);
        EXPECT_TRUE(frame->lastResult().DirectRoutes.empty());
        EXPECT_LT(frame->Marshrut->findData(addedIdMap), 0);

        window->RetryDelayMs = 0;
        // The wait below ends at the first message, so anything recorded earlier would end it
        // before the run does.
        messages.clear();
        window->StartUpdate();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.isEmpty(); }, 30000));
        ASSERT_EQ(messages.last(), QStringLiteral("Новые измeнения были установлены!"));

        frame->SearchRoutes(from, to);
        EXPECT_TRUE(contains(frame->lastResult().DirectRoutes, existing));
        EXPECT_TRUE(contains(frame->lastResult().DirectRoutes, added));
        // The new route is listed and its link shows it.
        EXPECT_GE(frame->Marshrut->findData(addedIdMap), 0);
        // The link names the route by ID, but the frame reports the shown route by IdMap.
        frame->AnchorClick(QStringLiteral("#M_%1").arg(added));
        EXPECT_EQ(frame->ShownRouteId(), addedIdMap);
    }
    // The registry outlives the form, whose frame and window are destroyed with the block above;
    // cleared pointers keep later tests from reaching them.
    serviceRegistry().transportFrame = nullptr;
    serviceRegistry().updateService = nullptr;
    messages::setHook({});
}
