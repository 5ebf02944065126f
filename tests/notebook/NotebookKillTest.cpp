// Durability of the user's notebook: a writer process putting, changing and deleting notes,
// deleting groups with their notes and adding bookmarks in user.dat is killed at random moments,
// again and again. After each kill user.dat must open, pass the integrity check and hold exactly
// the state after the last step the writer reported, or after the one step beyond it: never a
// group deleted without its notes, a note half changed or a bookmark without its picture.

#include "DataMod.h"
#include "helpers/NotebookKillSteps.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// The notebook as user.dat holds it, read through a data module opened the way the guide opens it.
killsteps::State readNotebook(const QString &folder, const std::string &context)
{
    killsteps::State state;
    TDM dm(folder);
    EXPECT_TRUE(dm.OpenDatabases(false)) << context << dm.OpenError().toStdString();
    QString report;
    EXPECT_TRUE(dm.UserDatabase()->IntegrityCheck(&report)) << context << report.toStdString();
    std::map<int, QString> groupNames;
    TTableView &groups = *dm.MainZametTable;
    for (groups.First(); !groups.Eof(); groups.Next()) {
        const QString name = groups.FieldByName(QStringLiteral("NAME")).AsString();
        groupNames[groups.FieldByName(QStringLiteral("ID")).AsInteger()] = name;
        state.groups[name];
    }
    TTableView &notes = *dm.ZametTable1;
    for (notes.First(); !notes.Eof(); notes.Next()) {
        killsteps::Note note;
        note.name = notes.FieldByName(QStringLiteral("NAME")).AsString();
        note.lib = notes.FieldByName(QStringLiteral("NameLIB")).AsString();
        note.pic = notes.FieldByName(QStringLiteral("NamePic")).AsString();
        note.text = notes.FieldByName(QStringLiteral("TEXT")).AsString();
        note.x = notes.FieldByName(QStringLiteral("X")).AsFloat();
        note.y = notes.FieldByName(QStringLiteral("Y")).AsFloat();
        const auto group = groupNames.find(notes.FieldByName(QStringLiteral("Link")).AsInteger());
        if (group == groupNames.end())
            state.orphans << note.name;
        else
            state.groups[group->second][note.name] = note;
    }
    TTableView &tabs = *dm.TabTable;
    for (tabs.First(); !tabs.Eof(); tabs.Next()) {
        killsteps::Bookmark view;
        view.x = tabs.FieldByName(QStringLiteral("X")).AsFloat();
        view.y = tabs.FieldByName(QStringLiteral("Y")).AsFloat();
        view.x1 = tabs.FieldByName(QStringLiteral("X1")).AsFloat();
        view.y1 = tabs.FieldByName(QStringLiteral("Y1")).AsFloat();
        view.bitmap = tabs.FieldByName(QStringLiteral("Bitmap")).AsBytes();
        state.bookmarks[tabs.FieldByName(QStringLiteral("Name")).AsString()] = view;
    }
    return state;
}

} // namespace

TEST(NotebookKill, KilledWriterLeavesEachOperationWholeOrUndone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    {
        // The store exists before the first writer starts: the test is about the notebook's
        // operations, not about making the files.
        TDM dm(folder);
        ASSERT_TRUE(dm.OpenDatabases(false)) << dm.OpenError().toStdString();
    }
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    int committed = 0;
    int crashes = 0;
    for (int round = 0; round < 24; ++round) {
        const std::string context
            = QStringLiteral("seed %1, round %2, after step %3: ").arg(seed).arg(round).arg(committed).toStdString();
        QProcess writer;
        writer.start(QStringLiteral(GRADNIK_NOTEBOOK_KILL_WRITER), { folder, QString::number(committed) });
        ASSERT_TRUE(writer.waitForStarted()) << context;
        // Mostly in the middle of the steps, sometimes while the writer opens the store.
        if (round % 4 != 0)
            writer.waitForReadyRead(10000);
        QThread::msleep(random.bounded(1, 60));
        writer.kill();
        writer.waitForFinished();
        int reported = committed;
        for (const QByteArray &line : writer.readAllStandardOutput().split('\n'))
            if (line.startsWith("C "))
                reported = line.mid(2).toInt();
        ASSERT_TRUE(writer.exitStatus() == QProcess::CrashExit || writer.exitCode() == 0)
            << context << writer.readAllStandardError().toStdString();
        crashes += writer.exitStatus() == QProcess::CrashExit;

        const QString found = killsteps::canonical(readNotebook(folder, context));
        ASSERT_FALSE(::testing::Test::HasFailure()) << context;
        if (found == killsteps::canonical(killsteps::stateAfter(reported))) {
            committed = reported;
        } else {
            ASSERT_EQ(found, killsteps::canonical(killsteps::stateAfter(reported + 1)))
                << context << "the notebook is neither as after step " << reported << " nor as after the next one";
            committed = reported + 1;
        }
    }
    EXPECT_GT(committed, 8) << "seed " << seed << ": the writer got through too few steps to cover every operation";
    EXPECT_GT(crashes, 0);
}
