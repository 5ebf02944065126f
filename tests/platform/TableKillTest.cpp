// Durability of the table layer: a writer process is killed at random moments, again and again,
// and after each kill the database must open, pass the integrity check and hold every committed
// step whole (and at most the one step that was being written beyond them).

#include "TableTestSupport.h"
#include "helpers/KillWriterTable.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

using namespace tabletest;

namespace {

// Reads the database the writer left and checks the invariants of its steps; returns the
// largest committed step. The writer creates the file first and its table next, so a file
// without the table is the state before the first step.
int checkLog(const QString &path, int lastReported, const QString &context)
{
    TDatabase db(QStringLiteral("KILL"));
    db.setDatabaseFileName(path);
    db.setPassword(killwriter::password());
    EXPECT_EQ(db.Open(false), TOpenStatus::Opened) << context.toStdString() << db.LastError().toStdString();
    QString report;
    EXPECT_TRUE(db.IntegrityCheck(&report)) << context.toStdString() << report.toStdString();
    TTableDef def = killwriter::table();
    if (!db.TableExists(def.TableName)) {
        EXPECT_EQ(lastReported, 0) << context.toStdString() << "committed steps without the table";
        return 0;
    }
    TTableView v(QStringLiteral("log"), &db, &def);
    EXPECT_TRUE(v.Open()) << context.toStdString();
    v.setIndexName(QStringLiteral("IDINDEX"));
    if (v.IsEmpty())
        return 0;
    v.Last();
    const int maxId = v.FieldByName("ID").AsInteger();
    EXPECT_GE(maxId, lastReported) << context.toStdString();
    EXPECT_LE(maxId, lastReported + 1) << context.toStdString();
    v.First();
    EXPECT_EQ(v.FieldByName("ID").AsInteger(), 0);
    EXPECT_EQ(v.FieldByName("Counter").AsInteger(), maxId) << context.toStdString();
    int expectedId = 1;
    for (v.Next(); !v.Eof(); v.Next(), ++expectedId) {
        const int id = v.FieldByName("ID").AsInteger();
        EXPECT_EQ(id, expectedId) << context.toStdString();
        const bool edited = id + 1 <= maxId && killwriter::editsPrevious(id + 1);
        EXPECT_EQ(v.FieldByName("Name").AsString(), killwriter::name(id, edited)) << context.toStdString();
        EXPECT_EQ(v.FieldByName("Payload").AsBytes(), killwriter::payload(id)) << context.toStdString();
    }
    EXPECT_EQ(expectedId, maxId + 1);
    return maxId;
}

} // namespace

TEST(TableKill, KilledWriterNeverCorruptsOrLosesCommittedSteps)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kill.dat"));
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    const QString seedText = QStringLiteral("seed %1").arg(seed);
    int committed = 0;
    int steps = 0;
    for (int round = 0; round < 20; ++round) {
        const QString context = seedText + QStringLiteral(", round %1: ").arg(round);
        QProcess writer;
        writer.start(QStringLiteral(GRADNIK_KILL_WRITER), {path});
        ASSERT_TRUE(writer.waitForStarted()) << context.toStdString();
        // Kill sometimes before the first step, mostly in the middle of writing.
        if (round % 4 != 0)
            writer.waitForReadyRead(5000);
        QThread::msleep(random.bounded(1, 40));
        writer.kill();
        writer.waitForFinished();
        int lastReported = committed;
        for (const QByteArray &line : writer.readAllStandardOutput().split('\n'))
            if (line.startsWith("C "))
                lastReported = line.mid(2).toInt();
        ASSERT_EQ(writer.exitStatus() == QProcess::CrashExit || writer.exitCode() == 0, true)
            << context.toStdString() << writer.readAllStandardError().toStdString();
        if (!QFile::exists(path))
            continue; // killed before the database existed
        const int maxId = checkLog(path, lastReported, context);
        ASSERT_FALSE(::testing::Test::HasFailure()) << context.toStdString();
        steps += maxId - committed;
        committed = maxId;
    }
    EXPECT_GT(steps, 0) << seedText.toStdString();
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".creating")));
}
