// The program update's last step: gradnik-updater replaces the program's files all or nothing
// and starts the program again.

#include "ProgramReplace.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Makes the parent folders first, so a test can name a nested path straight away. It returns void
// because ASSERT_TRUE can only stand in a void function, and the file is closed on leaving, before
// the caller reads or replaces it.
void put(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that can't be opened gives "<missing>" instead of an empty array, so a comparison can
// tell a lost file from an empty one.
QByteArray get(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Paths are relative to the folder and sorted, since QDirIterator promises no order; two listings
// can then be compared directly. Hidden files count too, while an empty folder does not show.
QStringList allFiles(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace

TEST(ProgramUpdate, FilesAreReplacedKeepingTheirPermissions)
{
    QTemporaryDir dir;
    const QString app = dir.filePath(QStringLiteral("app")), from = dir.filePath(QStringLiteral("new"));
    put(app + QStringLiteral("/gradnik"), "old program");
    // Only the installed file gets the execute bit; put() sets none on the new one. The permission
    // check after the replacement therefore shows that the mode came from the file being replaced.
    QFile::setPermissions(app + QStringLiteral("/gradnik"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    put(app + QStringLiteral("/Default.lib"), "old icons");
    put(from + QStringLiteral("/gradnik"), "new program");
    // Has no counterpart in app, not even its folder, so this covers adding a file. Default.lib is
    // the opposite case: it is absent from the new files and has to stay as it was.
    put(from + QStringLiteral("/help/guide.chm"), "new help");
    QStringList replaced;
    QString error;
    ASSERT_TRUE(programreplace::replaceFiles(from, app, &replaced, &error)) << error.toStdString();
    // The list holds paths relative to the source folder, and Default.lib is not in it because
    // nothing replaced it.
    EXPECT_EQ(replaced, (QStringList {QStringLiteral("gradnik"), QStringLiteral("help/guide.chm")}));
    EXPECT_EQ(get(app + QStringLiteral("/gradnik")), "new program");
    EXPECT_TRUE(QFileInfo(app + QStringLiteral("/gradnik")).permissions() & QFileDevice::ExeOwner);
    EXPECT_EQ(get(app + QStringLiteral("/Default.lib")), "old icons");
    // Comparing the whole listing also catches any temporary or backup file left behind after a
    // success.
    EXPECT_EQ(allFiles(app), (QStringList {QStringLiteral("Default.lib"), QStringLiteral("gradnik"),
                                 QStringLiteral("help/guide.chm")}));
}

TEST(ProgramUpdate, AFailingStepPutsEveryFileBack)
{
    QTemporaryDir dir;
    const QString app = dir.filePath(QStringLiteral("app")), from = dir.filePath(QStringLiteral("new"));
    put(app + QStringLiteral("/a.bin"), "old a");
    put(app + QStringLiteral("/b.bin"), "old b");
    put(app + QStringLiteral("/c.bin"), "old c");
    // Where the backup of c.bin would go stands a folder with a file: the backup of the third
    // file fails after the first two were swapped in.
    put(app + QStringLiteral("/c.bin.bak/keep"), "kept");
    put(from + QStringLiteral("/a.bin"), "new a");
    put(from + QStringLiteral("/b.bin"), "new b");
    put(from + QStringLiteral("/c.bin"), "new c");
    // Taken after the blocking folder is made, so c.bin.bak/keep belongs to the state that must
    // survive the rollback.
    const QStringList before = allFiles(app);
    QString error;
    EXPECT_FALSE(programreplace::replaceFiles(from, app, nullptr, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(get(app + QStringLiteral("/a.bin")), "old a");
    EXPECT_EQ(get(app + QStringLiteral("/b.bin")), "old b");
    EXPECT_EQ(get(app + QStringLiteral("/c.bin")), "old c");
    EXPECT_EQ(allFiles(app), before); // no .new or .bak left
}

TEST(ProgramUpdate, UpdaterWaitsForTheProgramThenReplacesAndStartsIt)
{
    QTemporaryDir dir;
    const QString app = dir.filePath(QStringLiteral("app")), from = dir.filePath(QStringLiteral("UPDATE/program"));
    const QString marker = dir.filePath(QStringLiteral("started"));
    // The old script writes to its first argument, and the updater is given none to pass on; the
    // new one writes to the marker path itself. The marker can thus only come from the new script.
    put(app + QStringLiteral("/run.sh"), "#!/bin/sh\necho old > \"$1\"\n");
    put(from + QStringLiteral("/run.sh"), "#!/bin/sh\necho new > " + QFile::encodeName(marker) + "\n");
    QFile::setPermissions(app + QStringLiteral("/run.sh"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The "guide" still running while the updater starts.
    QProcess guide;
    // The shell blocks reading its standard input, a pipe held by this test, so it ends when the
    // test closes that pipe and not after some guessed delay.
    guide.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("read line")});
    ASSERT_TRUE(guide.waitForStarted());
    QProcess updater;
    updater.start(QStringLiteral(GRADNIK_UPDATER),
        {QStringLiteral("--wait"), QString::number(guide.processId()), QStringLiteral("--from"), from,
            QStringLiteral("--to"), app, QStringLiteral("--start"), app + QStringLiteral("/run.sh"),
            QStringLiteral("--workdir"), dir.path()});
    ASSERT_TRUE(updater.waitForStarted());
    // False means the updater was still running after 300 ms; the two checks below then show that
    // it had not touched the installed script while waiting.
    EXPECT_FALSE(updater.waitForFinished(300)); // waits for the guide
    EXPECT_EQ(get(app + QStringLiteral("/run.sh")).left(9), "#!/bin/sh");
    EXPECT_TRUE(get(app + QStringLiteral("/run.sh")).contains("old"));
    guide.closeWriteChannel();
    // Waiting here also collects the ended child, so its process id no longer exists when the
    // updater is awaited.
    ASSERT_TRUE(guide.waitForFinished());
    ASSERT_TRUE(updater.waitForFinished(10000));
    EXPECT_EQ(updater.exitCode(), 0) << updater.readAllStandardError().toStdString();
    EXPECT_TRUE(get(app + QStringLiteral("/run.sh")).contains("new"));
    EXPECT_FALSE(QDir(from).exists());
    // The updater's exit does not prove that the program it started has already run, so the marker
    // is polled for up to 10 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(marker); }, 10000)); // started again
}
