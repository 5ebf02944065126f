// What the start-up hands to worker threads: the map read and inflated beside the data store,
// the forgiving search's index built after the first frame, and the hook that waits for that
// frame. Each must give exactly what the work done in line gives.

#include "BaseWorker.h"
#include "DataMod.h"
#include "DemoCityFixture.h"
#include "FirstPaintHook.h"
#include "MainUnit.h"
#include "MapPrefetch.h"
#include "RawDeflate.h"
#include "SmartSearchLoader.h"
#include "TableEngine.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>

namespace {

using EntryKey = std::tuple<int, int, QString, QString>;

std::vector<EntryKey> entriesOf(const SmartSearchIndex &index)
{
    std::vector<EntryKey> out;
    for (const SmartMatcher::Entry &e : index.Matcher.entries())
        out.emplace_back(int(e.kind), e.id, e.text, e.detail);
    return out;
}

// The index must answer as one built in line: the same entries, the same firms open.
void expectSameIndex(const SmartSearchIndex &index, const SmartSearchIndex &reference)
{
    ASSERT_FALSE(reference.Matcher.entries().empty());
    EXPECT_EQ(entriesOf(index), entriesOf(reference));
    std::vector<int> firms;
    for (const SmartMatcher::Entry &e : reference.Matcher.entries())
        if (e.kind == SmartMatcher::Kind::Firm)
            firms.push_back(e.id);
    for (const QDateTime &moment : { QDateTime(QDate(2026, 12, 14), QTime(10, 0)),
             QDateTime(QDate(2026, 12, 19), QTime(23, 30)) })
        EXPECT_EQ(index.Hours.openFirms(firms, moment), reference.Hours.openFirms(firms, moment));
    EXPECT_EQ(index.Hours.addressCount(), reference.Hours.addressCount());
    const auto hits = index.Matcher.search(QStringLiteral("аптека"), ~0u, 5);
    const auto referenceHits = reference.Matcher.search(QStringLiteral("аптека"), ~0u, 5);
    ASSERT_EQ(hits.size(), referenceHits.size());
    for (size_t i = 0; i < hits.size(); ++i)
        EXPECT_EQ(hits[i].entry, referenceHits[i].entry);
}

class StartupWorkersTest : public SmallDemoCityTest
{
protected:
    void SetUp() override
    {
        dm = std::make_unique<TDM>(demoCityPath());
        ASSERT_TRUE(dm->OpenDatabases(false)) << dm->OpenError().toStdString();
    }

    std::unique_ptr<TDM> dm;
};

} // namespace

TEST_F(StartupWorkersTest, MapReadOnTheWorkerIsTheProjectRecordsMap)
{
    MapPrefetch prefetch(*dm->BaseDatabase(), dm->ProjectTable->TableName(), QStringLiteral("DATA"));
    bool hasMap = false;
    xem::InflateResult map;
    ASSERT_TRUE(prefetch.take(hasMap, map));
    EXPECT_TRUE(hasMap);
    dm->ProjectTable->First();
    const xem::InflateResult reference = xem::rawInflate(dm->ProjectTable->FieldByName("DATA").AsBytes());
    ASSERT_TRUE(reference.inflated);
    EXPECT_TRUE(map.inflated);
    EXPECT_TRUE(map.complete);
    EXPECT_EQ(map.data, reference.data);
}

// What the worker finds in the first record, as the views would see it; anything it cannot read
// as they would is left to the caller.
TEST(MapPrefetch, FirstRecordCases)
{
    const QByteArray stream("map stream bytes, several times over; map stream bytes");
    const QByteArray blob = xem::rawDeflate(stream);
    const struct {
        const char *name;
        std::vector<QVariant> rows;
        bool read;
        bool hasMap;
    } cases[] = {
        { "no record", {}, true, false },
        { "null value", { QVariant() }, true, false },
        { "empty value", { QVariant(QByteArray()) }, true, false },
        { "blob, then more records", { QVariant(blob), QVariant(QByteArray("other")) }, true, true },
        { "a number", { QVariant(12) }, false, false },
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        TDatabase db(QStringLiteral("BASE"));
        db.setDatabaseFileName(dir.filePath(QStringLiteral("data.dat")));
        db.setPassword(QStringLiteral("Pa55word!x"));
        ASSERT_EQ(db.Open(true), TOpenStatus::Created);
        TTableDef def;
        def.TableName = QStringLiteral("Data.adt");
        def.Fields = { { QStringLiteral("DATA"), TFieldType::Memo, 0 } };
        ASSERT_TRUE(db.CreateTable(def));
        for (const QVariant &value : c.rows)
            ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO \"Data.adt\" (\"DATA\") VALUES (?)"), { value }));

        MapPrefetch prefetch(db, def.TableName, QStringLiteral("DATA"));
        bool hasMap = true;
        xem::InflateResult map;
        EXPECT_EQ(prefetch.take(hasMap, map), c.read) << c.name;
        EXPECT_EQ(hasMap, c.hasMap) << c.name;
        if (c.hasMap) {
            EXPECT_EQ(map.data, stream) << c.name;
        }
    }
}

TEST_F(StartupWorkersTest, IndexBuiltOnTheWorkerAnswersAsOneBuiltInLine)
{
    const std::unique_ptr<SmartSearchIndex> reference = SmartSearchIndex::build(*dm);
    SmartSearchLoader onWorker(*dm);
    onWorker.start();
    ASSERT_NE(onWorker.index(), nullptr);
    expectSameIndex(*onWorker.index(), *reference);

    // Asked for before any worker was started: built on the spot.
    SmartSearchLoader inLine(*dm);
    ASSERT_NE(inLine.index(), nullptr);
    EXPECT_TRUE(inLine.started());
    expectSameIndex(*inLine.index(), *reference);

    // Closing while the worker builds stops it; nothing is left running.
    for (int i = 0; i < 3; ++i) {
        SmartSearchLoader abandoned(*dm);
        abandoned.start();
    }
}

TEST_F(StartupWorkersTest, MainWindowBuildsItsIndexAfterTheFirstFrame)
{
    TForm1 form(demoCityPath());
    ASSERT_TRUE(form.FormCreate(nullptr));
    form.resize(900, 700);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.Karta->repaint();
    QCoreApplication::processEvents();
    const SmartSearchIndex *index = form.smartSearch();
    ASSERT_NE(index, nullptr);
    expectSameIndex(*index, *SmartSearchIndex::build(*form.DM()));
}

TEST(FirstPaintHook, RunsOnceAfterTheFirstPaintAndNeverForAWidgetThatIsGone)
{
    int runs = 0;
    {
        QWidget widget;
        widget.resize(50, 50);
        FirstPaintHook::install(&widget, [&runs] { ++runs; });
        QCoreApplication::processEvents();
        EXPECT_EQ(runs, 0); // not painted yet
        widget.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
        widget.repaint();
        EXPECT_EQ(runs, 0); // after the paint, not inside it
        QCoreApplication::processEvents();
        EXPECT_EQ(runs, 1);
        widget.repaint();
        QCoreApplication::processEvents();
        EXPECT_EQ(runs, 1);
    }
    {
        // Painted, then gone before the call was due.
        auto widget = std::make_unique<QWidget>();
        widget->resize(50, 50);
        FirstPaintHook::install(widget.get(), [&runs] { ++runs; });
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
        widget->repaint();
        widget.reset();
        QCoreApplication::processEvents();
        EXPECT_EQ(runs, 1);
    }
}
