// A process merging an update is killed at random moments: the live file is then exactly as
// before or exactly as after the merge, never in between.

#include "MergeFixture.h"
#include "UpdateMerge.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace mergefixture;

TEST(MergeKill, KilledMergeLeavesTheDataBeforeOrAfter)
{
    QTemporaryDir dir;
    const QString pristine = dir.filePath(QStringLiteral("pristine.dat"));
    const QString update = dir.filePath(QStringLiteral("U.DAT"));
    const QString live = dir.filePath(QStringLiteral("data.dat"));
    ASSERT_TRUE(makeLive(pristine, 3000));
    ASSERT_TRUE(makeUpdate(update, 2000, 1500, 800, QStringLiteral("2026-12-15")));
    const QStringList before = dump(pristine);
    ASSERT_TRUE(QFile::copy(pristine, live));
    {
        TDatabase db(QStringLiteral("BASE"));
        ASSERT_TRUE(open(db, live, false));
        ASSERT_TRUE(MergeUpdateDatabase(db, update, password()).Ok);
    }
    const QStringList after = dump(live);
    ASSERT_NE(before, after);

    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    int sawBefore = 0, sawAfter = 0;
    for (int round = 0; round < 12; ++round) {
        const std::string context = "seed " + std::to_string(seed) + ", round " + std::to_string(round);
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(live + suffix);
        ASSERT_TRUE(QFile::copy(pristine, live));
        QProcess child;
        child.start(QStringLiteral(GRADNIK_MERGE_CHILD), {live, update});
        ASSERT_TRUE(child.waitForStarted()) << context;
        ASSERT_TRUE(child.waitForReadyRead(10000)) << context; // "S": the merge starts now
        QThread::msleep(random.bounded(0, 120));
        child.kill();
        child.waitForFinished();
        const QStringList now = dump(live);
        if (now == before)
            ++sawBefore;
        else if (now == after)
            ++sawAfter;
        else
            FAIL() << context << ": the data is neither as before nor as after the merge";
        // Whatever the kill left, applying the update gives the state after it.
        TDatabase db(QStringLiteral("BASE"));
        ASSERT_TRUE(open(db, live, false)) << context;
        ASSERT_TRUE(MergeUpdateDatabase(db, update, password()).Ok) << context;
        db.Close();
        EXPECT_EQ(dump(live), after) << context;
    }
    // Both outcomes occur over the rounds (the merge takes long enough to be caught in the act).
    RecordProperty("before", sawBefore);
    RecordProperty("after", sawAfter);
}
