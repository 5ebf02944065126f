// Merging an update database: the rules of FlagModify, the configuration record, and all or
// nothing.

#include "MergeFixture.h"
#include "UpdateMerge.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mergefixture;

namespace {

struct Firm {
    QString name;
    int raiting = 0;
};

// Firm names by ID, read from a database file.
std::map<int, Firm> readFirms(const QString &path)
{
    TDatabase db(QStringLiteral("CHECK"));
    std::map<int, Firm> firms;
    // A file that cannot be opened gives an empty map. The size checks then fail, and firms.at()
    // throws for the absent ID, which gtest reports as a failure.
    if (!open(db, path, false))
        return firms;
    TDatabase::Query q(db, QStringLiteral("SELECT \"ID\", \"Name\", \"Raiting\" FROM \"Main.ADT\""));
    while (q.step() == SQLITE_ROW)
        firms[q.value(0).toInt()] = {q.value(1).toString(), q.value(2).toInt()};
    return firms;
}

// Values come in the order of the SELECT: project name, date, scale, update switch. Without a
// record the list is empty, so callers check the size before they index it.
QVariantList configRow(const QString &path)
{
    TDatabase db(QStringLiteral("CHECK"));
    open(db, path, false);
    TDatabase::Query q(db, QStringLiteral("SELECT \"NAMEPROJECT\", \"DATE_PUBLIC\", \"Scale\", \"AutoUpdate\" FROM \"Data.adt\""));
    if (q.step() != SQLITE_ROW)
        return {};
    return {q.value(0), q.value(1), q.value(2), q.value(3)};
}

// Opens the live file anew for each merge, so a test can merge twice or read the file between
// merges. If the live file does not open, a default TMergeResult comes back and no merge is tried.
TMergeResult merge(const QString &live, const QString &update)
{
    TDatabase db(QStringLiteral("BASE"));
    if (!open(db, live, false))
        return {};
    return MergeUpdateDatabase(db, update, password());
}

} // namespace

TEST(Merge, FlagModifyDrivesEveryRow)
{
    QTemporaryDir dir;
    const QString live = dir.filePath(QStringLiteral("data.dat")), update = dir.filePath(QStringLiteral("U.DAT"));
    ASSERT_TRUE(makeLive(live, 30));
    // Firms 25..34 changed or new (31..34 are new), every tenth of 35..54 deleted (35, 45: only 35
    // exists... 45 does not), plus an unknown delete and an unflagged row for firm 1.
    ASSERT_TRUE(makeUpdate(update, 25, 10, 20, QStringLiteral("2026-12-15")));
    const TMergeResult result = merge(live, update);
    ASSERT_TRUE(result.Ok) << result.Error.toStdString();

    const auto firms = readFirms(live);
    EXPECT_EQ(firms.size(), 34u); // 30 + 4 new; 35 and 45 never existed live
    EXPECT_EQ(firms.at(1).name, QStringLiteral("Фирма 1")); // empty flag: skipped
    // Firm 24 lies just below the changed range 25..34 and must stay untouched.
    EXPECT_EQ(firms.at(24).name, QStringLiteral("Фирма 24"));
    EXPECT_EQ(firms.at(25).name, QStringLiteral("Новая фирма 25"));
    // makeLive gave firm 25 the value 25 % 5 = 0, so 9 can only come from the update.
    EXPECT_EQ(firms.at(25).raiting, 9);
    EXPECT_EQ(firms.at(34).name, QStringLiteral("Новая фирма 34"));
    // A delete for an ID the live data lacks must not leave a row behind.
    EXPECT_FALSE(firms.count(999999));
    // A table the fixed order does not name is merged too.
    TDatabase db(QStringLiteral("CHECK"));
    ASSERT_TRUE(open(db, live, false));
    TDatabase::Query routes(db, QStringLiteral("SELECT COUNT(*) FROM \"Transport.ADT\""));
    ASSERT_EQ(routes.step(), SQLITE_ROW);
    // Route 1 comes from makeLive and route 2 from the update.
    EXPECT_EQ(routes.int64(0), 2);
}

TEST(Merge, DeletesRemoveOnlyKnownIds)
{
    QTemporaryDir dir;
    const QString live = dir.filePath(QStringLiteral("data.dat")), update = dir.filePath(QStringLiteral("U.DAT"));
    ASSERT_TRUE(makeLive(live, 100));
    ASSERT_TRUE(makeUpdate(update, 1000, 0, 100, QStringLiteral("2026-12-15"))); // deletes 1000..1090: none live
    // makeUpdate removes any file at its path first, so the merge sees only this update. With no
    // changed firms the deletes start at 10 and go in steps of 10 while below 60.
    ASSERT_TRUE(makeUpdate(update, 10, 0, 50, QStringLiteral("2026-12-15"))); // deletes 10, 20, ..., 50
    const TMergeResult result = merge(live, update);
    ASSERT_TRUE(result.Ok) << result.Error.toStdString();
    const auto firms = readFirms(live);
    // 100 firms less the five deleted; the delete of 999999 takes none.
    EXPECT_EQ(firms.size(), 95u);
    for (int id : {10, 20, 30, 40, 50})
        EXPECT_FALSE(firms.count(id)) << id;
    EXPECT_TRUE(firms.count(11));
}

TEST(Merge, ConfigurationRecordKeepsWhatTheUpdateLeavesNull)
{
    // The update's date and the one expected after the merge. The live record starts at
    // 2026-12-01, so one case lies after it and the other before.
    struct Case {
        const char *date;
        const char *expected;
    };
    const Case cases[] = {{"2026-12-15", "2026-12-15"}, {"2026-11-01", "2026-12-01"}}; // never moves back
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date);
        // A new folder for each case, so the date merged by the first cannot influence the second.
        QTemporaryDir dir;
        const QString live = dir.filePath(QStringLiteral("data.dat")), update = dir.filePath(QStringLiteral("U.DAT"));
        ASSERT_TRUE(makeLive(live, 10));
        ASSERT_TRUE(makeUpdate(update, 5, 1, 0, QString::fromLatin1(c.date)));
        ASSERT_TRUE(merge(live, update).Ok);
        const QVariantList row = configRow(live);
        ASSERT_EQ(row.size(), 4);
        EXPECT_EQ(row[0].toString(), QStringLiteral("Город")); // null in the update: kept
        EXPECT_EQ(row[1].toString(), QString::fromLatin1(c.expected));
        // Expected in both cases: an older date is held back by itself, while the scale from the
        // same record is still taken.
        EXPECT_DOUBLE_EQ(row[2].toDouble(), 75.0);
        EXPECT_EQ(row[3].toInt(), 1); // the user's switch: kept
    }
}

TEST(Merge, ReappliedUpdateGivesTheSameData)
{
    QTemporaryDir dir;
    const QString live = dir.filePath(QStringLiteral("data.dat")), update = dir.filePath(QStringLiteral("U.DAT"));
    ASSERT_TRUE(makeLive(live, 200));
    // Firms 150..200 are renamed, 201..249 are new, and the deletes 250, 260, ..., 300 match
    // nothing live.
    ASSERT_TRUE(makeUpdate(update, 150, 100, 60, QStringLiteral("2026-12-15")));
    ASSERT_TRUE(merge(live, update).Ok);
    const QStringList once = dump(live);
    // This time firms 201..249 are already there, so the merge has to update them rather than add
    // them again. dump lists rows in rowid order, so doubled or reordered rows would show.
    ASSERT_TRUE(merge(live, update).Ok);
    EXPECT_EQ(dump(live), once);
}

TEST(Merge, FailureLeavesTheDataAsBefore)
{
    QTemporaryDir dir;
    const QString live = dir.filePath(QStringLiteral("data.dat")), update = dir.filePath(QStringLiteral("U.DAT"));
    ASSERT_TRUE(makeLive(live, 50));
    // Firms 40..50 are renamed and 51..59 added, which gives the failing merge real writes to
    // undo.
    ASSERT_TRUE(makeUpdate(update, 40, 20, 0, QStringLiteral("2026-12-15")));
    {
        // The last table of the merge brings a route whose name the live data already has under
        // a unique index: refused after every other table has been written.
        TDatabase db(QStringLiteral("UPDATE"));
        ASSERT_TRUE(open(db, update, false));
        // ID 3 is free in the live data, so the name is what clashes: live route 1 is already
        // called that.
        ASSERT_TRUE(insert(db, "Transport.ADT", {"ID", "Name", "FlagModify"}, {3, QStringLiteral("Автобус 1"), "M"}));
    }
    {
        TDatabase db(QStringLiteral("BASE"));
        ASSERT_TRUE(open(db, live, false));
        // The index is made on the live file only. The update's own table has no such rule, so the
        // clash first appears during the merge.
        ASSERT_TRUE(db.execute(QStringLiteral("CREATE UNIQUE INDEX \"route_name\" ON \"Transport.ADT\" (\"Name\")")));
    }
    const QStringList before = dump(live);
    const TMergeResult result = merge(live, update);
    EXPECT_FALSE(result.Ok);
    EXPECT_FALSE(result.Error.isEmpty());
    // Firms, addresses, the configuration record and route 2 must all be back as they were, not
    // just the refused row.
    EXPECT_EQ(dump(live), before);
}

TEST(Merge, MissingOrForeignUpdateFileIsRefused)
{
    QTemporaryDir dir;
    const QString live = dir.filePath(QStringLiteral("data.dat"));
    ASSERT_TRUE(makeLive(live, 5));
    const QStringList before = dump(live);
    QFile junk(dir.filePath(QStringLiteral("JUNK.DAT")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // 4096 bytes of 'z' lack the header of an SQLite database, so the file exists but cannot be
    // read as one.
    junk.write(QByteArray(4096, 'z'));
    junk.close();
    for (const QString &name : {QStringLiteral("NONE.DAT"), QStringLiteral("JUNK.DAT")}) {
        const TMergeResult result = merge(live, dir.filePath(name));
        EXPECT_FALSE(result.Ok) << name.toStdString();
        // SQLite can create a database that is missing when it is opened; a refused merge must not
        // leave such an empty file behind.
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("NONE.DAT"))));
    }
    // Checked after both refusals, so neither may have changed a row of the live data.
    EXPECT_EQ(dump(live), before);
}
