// The updater killed in the middle of a swap, 50 times at random steps: the next start of the
// updater or of the launcher leaves the program folder exactly as the old version or exactly as
// the new one, with the executable files executable, and the guide (a stand-in script here)
// starts from it.

#include "PublishedSite.h"
#include "SplitMixRandom.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace {

using Snapshot = std::map<QString, QByteArray>; // relative path -> hash of the bytes, + "x" if executable

Snapshot snapshot(const QString &folder)
{
    Snapshot files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        QByteArray key = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
        if (it.fileInfo().permissions() & QFileDevice::ExeOwner)
            key += 'x';
        files[QDir(folder).relativeFilePath(path)] = key;
    }
    return files;
}

QByteArray guideScript(const char *version)
{
    return QByteArray("#!/bin/sh\necho ") + version + " > \"$GRADNIK_TEST_MARKER\"\n";
}

// Runs a program to its end; the exit code, or -1 when it did not end normally.
int run(const QString &program, const QStringList &args, const QProcessEnvironment &env = {},
    QByteArray *output = nullptr)
{
    QProcess process;
    if (!env.isEmpty())
        process.setProcessEnvironment(env);
    process.start(program, args);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitCode();
}

} // namespace

TEST(UpdaterKill, InterruptedSwapIsRepairedToTheOldOrTheNewVersion)
{
    QTemporaryDir work;
    // An installed tree: the programs in bin/, the data set where the launcher looks for it.
    const QString pristine = work.filePath(QStringLiteral("pristine/bin"));
    ASSERT_TRUE(QDir().mkpath(pristine));
    ASSERT_TRUE(QFile::copy(QStringLiteral(GRADNIK_LAUNCHER), pristine + QStringLiteral("/gradnik-launch")));
    publishedsite::writeFile(pristine + QStringLiteral("/gradnik"), guideScript("old"), true);
    publishedsite::writeFile(pristine + QStringLiteral("/lib/a.so"), "old a");
    publishedsite::writeFile(pristine + QStringLiteral("/doc/readme"), "old readme");
    publishedsite::writeFile(pristine + QStringLiteral("/keep.txt"), "not in the update");
    const QString update = work.filePath(QStringLiteral("UPDATE/program"));
    publishedsite::writeFile(update + QStringLiteral("/gradnik"), guideScript("new"), true);
    publishedsite::writeFile(update + QStringLiteral("/lib/a.so"), "new a");
    publishedsite::writeFile(update + QStringLiteral("/lib/b.so"), "new b");
    publishedsite::writeFile(update + QStringLiteral("/doc/readme"), "new readme");
    publishedsite::writeFile(update + QStringLiteral("/plugins/x/y.so"), "new plugin");
    publishedsite::writeFile(update + QStringLiteral("/tools/helper.sh"), "#!/bin/sh\n", true);
    const QString bin = work.filePath(QStringLiteral("prefix/bin"));
    const QString city = QDir::cleanPath(bin + QLatin1Char('/') + QStringLiteral(GRADNIK_CITY_FROM_BIN));
    for (const char *file : {"base/data.dat", "gradnik.ini", "Default.lib", "Znaki.lib"})
        publishedsite::writeFile(QDir(city).filePath(QString::fromLatin1(file)), "x");

    auto freshBin = [&] {
        QDir(bin).removeRecursively();
        return publishedsite::copyTree(pristine, bin);
    };
    const Snapshot before = snapshot(pristine);

    // The whole swap once: the new version, and the number of changes it makes.
    ASSERT_TRUE(freshBin());
    QByteArray output;
    ASSERT_EQ(run(QStringLiteral(GRADNIK_UPDATER_KILL_CHILD), {update, bin, QStringLiteral("0")}, {}, &output), 0);
    const int changes = output.trimmed().toInt();
    ASSERT_GT(changes, 20);
    const Snapshot after = snapshot(bin);
    ASSERT_NE(before, after);
    EXPECT_EQ(after.size(), before.size() + 3);
    EXPECT_TRUE(after.at(QStringLiteral("gradnik")).endsWith('x'));
    EXPECT_TRUE(after.at(QStringLiteral("tools/helper.sh")).endsWith('x'));
    EXPECT_FALSE(after.at(QStringLiteral("lib/b.so")).endsWith('x'));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString marker = work.filePath(QStringLiteral("started"));
    env.insert(QStringLiteral("GRADNIK_TEST_MARKER"), marker);
    env.insert(QStringLiteral("XDG_DATA_HOME"), work.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    const quint64 seed = 0x5eed2026;
    SplitMixRandom random(seed);
    int sawBefore = 0, sawAfter = 0;
    for (int round = 0; round < 50; ++round) {
        const int killAt = random.between(1, changes);
        const bool byLauncher = round % 2 == 1;
        SCOPED_TRACE(QStringLiteral("round %1: killed before change %2 of %3, repaired by the %4")
                         .arg(round)
                         .arg(killAt)
                         .arg(changes)
                         .arg(byLauncher ? QStringLiteral("launcher") : QStringLiteral("updater"))
                         .toStdString());
        ASSERT_TRUE(freshBin());
        ASSERT_EQ(run(QStringLiteral(GRADNIK_UPDATER_KILL_CHILD), {update, bin, QString::number(killAt)}), -1);
        QFile::remove(marker);
        if (byLauncher) {
            // The launcher repairs, prepares the city folder and starts the guide.
            ASSERT_EQ(run(bin + QStringLiteral("/gradnik-launch"), {}, env), 0);
        } else {
            ASSERT_EQ(run(QStringLiteral(GRADNIK_UPDATER), {QStringLiteral("--recover"), bin}), 0);
            ASSERT_EQ(run(bin + QStringLiteral("/gradnik"), {}, env), 0);
        }
        const Snapshot now = snapshot(bin);
        QFile started(marker);
        ASSERT_TRUE(started.open(QIODevice::ReadOnly));
        if (now == before) {
            ++sawBefore;
            EXPECT_EQ(started.readAll(), "old\n");
        } else if (now == after) {
            ++sawAfter;
            EXPECT_EQ(started.readAll(), "new\n");
        } else {
            QStringList files;
            for (const auto &[path, key] : now)
                files << path;
            FAIL() << "the program folder is neither the old nor the new version: "
                   << files.join(QLatin1Char(' ')).toStdString();
        }
    }
    EXPECT_GT(sawBefore, 0);
    EXPECT_GT(sawAfter, 0);
}
