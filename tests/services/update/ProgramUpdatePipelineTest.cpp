// Program updates the whole way: published with their versions (gradnik-publish's steps), served
// on loopback, chosen by the update window of a guide at some version, handed to the updater (a
// stand-in that notes its arguments; the test then runs the real gradnik-updater with them) and
// confirmed by the restarted guide.

#include "../../app/DemoCityFixture.h"
#include "DataMod.h"
#include "LoopbackServer.h"
#include "MessageHook.h"
#include "ProgramInstall.h"
#include "ProgramVersion.h"
#include "PublishedSite.h"
#include "UpdateFrm.h"
#include "UpdateInstall.h"
#include "UpdateTestGuide.h"

#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The program's stand-in: a script whose second line names its version.
QByteArray programScript(const QString &version) { return "#!/bin/sh\n# " + version.toLatin1() + "\n"; }

class ProgramUpdatePipeline : public SmallDemoCityTest
{
protected:
    void SetUp() override
    {
        const QString city = demoCityPath();
        password = publishedsite::password(city);
        client = work.filePath(QStringLiteral("client"));
        site = work.filePath(QStringLiteral("site"));
        app = work.filePath(QStringLiteral("app"));
        key = work.filePath(QStringLiteral("publisher.key"));
        ASSERT_TRUE(QDir().mkpath(client + QStringLiteral("/base")));
        ASSERT_TRUE(QFile::copy(city + QStringLiteral("/base/data.dat"), client + QStringLiteral("/base/data.dat")));
        ASSERT_TRUE(QFile::copy(city + QStringLiteral("/gradnik.ini"), client + QStringLiteral("/gradnik.ini")));
        publishedsite::writeFile(app + QStringLiteral("/gradnik"), programScript(QStringLiteral("1.0")), true);
        publishedsite::writeFile(app + QStringLiteral("/Default.lib"), "old icons");
        // The updater's stand-in notes its arguments, one a line.
        updaterArgs = work.filePath(QStringLiteral("updater.args"));
        publishedsite::writeFile(work.filePath(QStringLiteral("updater.sh")),
            "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + QFile::encodeName(updaterArgs) + "'\n", true);
        QString error;
        publicKey = publish::keygen(key, &error);
        ASSERT_FALSE(publicKey.isEmpty()) << error.toStdString();
        server = std::make_unique<LoopbackServer>(site);
        publishedsite::pointClientAt(client, server->url(), publicKey);
        messages::setHook([this](messages::Kind, const QString &, const QString &text) {
            Messages << text;
            return true;
        });
    }
    void TearDown() override { messages::setHook({}); }

    // Publishes a program update of that version and date; its files are the program's stand-in.
    QString publishProgram(const QString &version, const QDate &date)
    {
        const QString files = work.filePath(QStringLiteral("build-") + version);
        publishedsite::writeFile(files + QStringLiteral("/gradnik"), programScript(version), true);
        publishedsite::writeFile(files + QStringLiteral("/Default.lib"), "icons " + version.toLatin1());
        QString name, error;
        EXPECT_TRUE(publish::publishProgram(site, {files + QStringLiteral("/gradnik"), files + QStringLiteral("/Default.lib")},
            QVersionNumber::fromString(version), date, password, key, &name, &error))
            << error.toStdString();
        EXPECT_TRUE(publish::writeIndex(site, key, nullptr, &error)) << error.toStdString();
        return name;
    }

    // The version of the program in app/, as its stand-in says.
    QVersionNumber installedVersion() const
    {
        const QList<QByteArray> lines = read(app + QStringLiteral("/gradnik")).split('\n');
        return lines.size() > 1 ? QVersionNumber::fromString(QString::fromLatin1(lines[1].mid(2))) : QVersionNumber();
    }

    struct Run {
        QStringList log; // the window's memo
        QString message; // the last message box, empty when the program update ended the run
        QStringList updater; // the updater's arguments, empty when it was not started
        QStringList logged; // LogUpdate after the run
        bool ended = false;
    };

    // A guide started at the version of app/ presses "Обновить".
    Run run(const QString &programFolder = QString())
    {
        Run result;
        QFile::remove(updaterArgs);
        TDM dm(client);
        if (!dm.OpenDatabases(false))
            return result;
        UpdateTestGuide guide(&dm);
        TUpdateFrm window(guide);
        window.RetryDelayMs = 0;
        window.UpdaterProgram = work.filePath(QStringLiteral("updater.sh"));
        window.ProgramVersion = installedVersion();
        window.ProgramFolder = programFolder.isEmpty() ? app : programFolder;
        window.ProgramFile = window.ProgramFolder + QStringLiteral("/gradnik");
        window.EndProgram = [] {}; // the test's process goes on
        Messages.clear();
        window.StartUpdate();
        // Ends with a message, or with the updater started (after the program update's warning).
        result.ended = QTest::qWaitFor([&] {
            return QFile::exists(updaterArgs) || (!Messages.isEmpty() && !Messages.last().startsWith(QStringLiteral("Сейчас")));
        }, 20000);
        result.ended = result.ended
            && QTest::qWaitFor([&] { return !QFile::exists(updaterArgs) || read(updaterArgs).endsWith('\n'); }, 10000);
        result.log = window.Memo->toPlainText().split(QLatin1Char('\n'));
        if (!Messages.isEmpty() && !Messages.last().startsWith(QStringLiteral("Сейчас")))
            result.message = Messages.last();
        if (QFile::exists(updaterArgs))
            result.updater = QString::fromUtf8(read(updaterArgs)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        result.logged = updateinstall::loggedNames(*dm.LogUpdate);
        EXPECT_TRUE(result.ended) << "the run did not end";
        return result;
    }

    // The real updater with the arguments the guide gave its stand-in (the guide has ended).
    int runUpdater(QStringList args)
    {
        args[args.indexOf(QStringLiteral("--wait")) + 1] = QStringLiteral("0");
        QProcess updater;
        updater.start(QStringLiteral(GRADNIK_UPDATER), args);
        return updater.waitForFinished(30000) ? updater.exitCode() : -1;
    }

    QTemporaryDir work;
    QString password, client, site, app, key, publicKey, updaterArgs;
    std::unique_ptr<LoopbackServer> server;
    QStringList Messages;
};

} // namespace

TEST_F(ProgramUpdatePipeline, OnlyTheNewestIsInstalledAndNoLaterRunInstallsAnother)
{
    // Dates and file order run against the versions: the newest sorts first.
    const QString v13 = publishProgram(QStringLiteral("1.3"), QDate(2026, 11, 10));
    publishProgram(QStringLiteral("1.2"), QDate(2026, 12, 1));
    publishProgram(QStringLiteral("1.1"), QDate(2026, 12, 15));

    const Run first = run();
    ASSERT_FALSE(first.updater.isEmpty()) << first.log.join('\n').toStdString() << first.message.toStdString();
    EXPECT_TRUE(first.log.contains(QStringLiteral("Процесс обновления запущен: ") + v13)) << first.log.join('\n').toStdString();
    // Not logged before the updater has done its work.
    EXPECT_TRUE(first.logged.isEmpty());
    ASSERT_EQ(runUpdater(first.updater), 0);
    EXPECT_EQ(installedVersion(), QVersionNumber(1, 3));
    EXPECT_TRUE(QFileInfo(app + QStringLiteral("/gradnik")).isExecutable());
    EXPECT_EQ(read(app + QStringLiteral("/Default.lib")), "icons 1.3");
    EXPECT_FALSE(QFile::exists(app + QStringLiteral("/VERSION")));

    // The restarted guide confirms its version and logs the update; nothing older follows.
    for (int later = 0; later < 2; ++later) {
        SCOPED_TRACE(later);
        const Run next = run();
        EXPECT_TRUE(next.updater.isEmpty());
        EXPECT_EQ(next.message, QStringLiteral("Обновлений не обнаружено!")) << next.log.join('\n').toStdString();
        EXPECT_EQ(next.logged, QStringList {v13});
        EXPECT_EQ(installedVersion(), QVersionNumber(1, 3));
    }
}

TEST_F(ProgramUpdatePipeline, AFailedUpdaterLeavesTheUpdateUnloggedAndOfferedAgain)
{
    const QString v13 = publishProgram(QStringLiteral("1.3"), QDate(2026, 12, 1));
    const Run first = run();
    ASSERT_FALSE(first.updater.isEmpty());
    // The program folder cannot be written: the updater gives up and keeps the old version.
    QStringList args = first.updater;
    args[args.indexOf(QStringLiteral("--to")) + 1] = app + QStringLiteral("/gradnik/not-a-folder");
    EXPECT_EQ(runUpdater(args), 1);
    EXPECT_EQ(installedVersion(), QVersionNumber(1, 0));

    const Run second = run();
    EXPECT_TRUE(second.log.first().startsWith(QStringLiteral("Новая версия программы ") + v13 + QStringLiteral(" не установлена: ")))
        << second.log.join('\n').toStdString();
    EXPECT_FALSE(second.updater.isEmpty()); // offered again
    EXPECT_TRUE(second.logged.isEmpty());
}

TEST_F(ProgramUpdatePipeline, APackagedInstallationLeavesTheProgramToThePackageManagerAndUpdatesTheData)
{
    publishProgram(QStringLiteral("1.3"), QDate(2026, 12, 1));
    const QString newData = work.filePath(QStringLiteral("new.dat"));
    const QString data = client + QStringLiteral("/base/data.dat");
    ASSERT_TRUE(QFile::copy(data, newData));
    {
        TDatabase db(QStringLiteral("NEW"));
        ASSERT_TRUE(publishedsite::openData(db, newData, password));
        ASSERT_TRUE(db.execute(QStringLiteral("UPDATE \"Main.ADT\" SET \"Name\" = ? WHERE \"ID\" = 1"), {QStringLiteral("Новое имя")}));
        ASSERT_TRUE(db.execute(QStringLiteral("UPDATE \"Data.adt\" SET \"DATE_PUBLIC\" = date(\"DATE_PUBLIC\", '+1 day')")));
    }
    QString error;
    const QString archive = publishedsite::publishDataUpdate(data, newData, password, site, key,
        work.filePath(QStringLiteral("scratch")), &error);
    ASSERT_FALSE(archive.isEmpty()) << error.toStdString();

    // Installed by the system: the program's folder is not the user's to write.
    const Run packaged = run(work.filePath(QStringLiteral("usr/bin")));
    EXPECT_TRUE(packaged.updater.isEmpty());
    EXPECT_EQ(packaged.message, QStringLiteral("Новые измeнения были установлены!")) << packaged.log.join('\n').toStdString();
    EXPECT_TRUE(packaged.log.join('\n').contains(QStringLiteral("обновляется её менеджером пакетов")));
    EXPECT_EQ(packaged.logged, QStringList {archive});
    EXPECT_FALSE(QFile::exists(programinstall::pendingFile(client)));
}

TEST_F(ProgramUpdatePipeline, AVersionInsideThatDisagreesWithTheNameIsRefused)
{
    // Signed by the publisher, but VERSION inside says 1.1 while the name says 1.3.
    const QString files = work.filePath(QStringLiteral("odd"));
    publishedsite::writeFile(files + QStringLiteral("/gradnik"), programScript(QStringLiteral("1.1")), true);
    publishedsite::writeFile(files + QStringLiteral("/VERSION"), "1.1\n");
    const QString name = programversion::archiveName(QDate(2026, 12, 1), QVersionNumber(1, 3));
    QString error;
    ASSERT_TRUE(publish::publishArchive(site, name, {files + QStringLiteral("/gradnik"), files + QStringLiteral("/VERSION")},
        password, key, &error));
    ASSERT_TRUE(publish::writeIndex(site, key, nullptr, &error));
    const Run refused = run();
    EXPECT_TRUE(refused.updater.isEmpty());
    EXPECT_TRUE(refused.message.startsWith(QStringLiteral("Обновление не выполнено."))) << refused.message.toStdString();
    EXPECT_TRUE(refused.log.join('\n').contains(QStringLiteral("не совпадает с версией в его имени")));
    EXPECT_EQ(installedVersion(), QVersionNumber(1, 0));
    EXPECT_FALSE(QFile::exists(programinstall::pendingFile(client)));
}
