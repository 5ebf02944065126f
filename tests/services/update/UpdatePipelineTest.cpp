// The whole way of a data update: the publisher makes it from two states of the demo city
// (gradnik-publish's steps), a server on loopback serves the static folder, and the update
// window of a guide over the old state fetches, checks, unpacks and merges it.

#include "DataMod.h"
#include "DemoCity.h"
#include "LoopbackServer.h"
#include "MessageHook.h"
#include "Publish.h"
#include "TableSql.h"
#include "UpdateFrm.h"
#include "UpdateInstall.h"
#include "UpdateRun.h"
#include "UpdateTestGuide.h"
#include "settings/SettingsRules.h"
#include "SignedList.h"

#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>
#include <optional>

namespace {

QString iniPassword(const QString &folder)
{
    return QSettings(QDir(folder).filePath(QStringLiteral("gradnik.ini")), QSettings::IniFormat)
        .value(QStringLiteral("Database/Password"))
        .toString();
}

bool openData(TDatabase &db, const QString &path, const QString &password)
{
    db.setDatabaseFileName(path);
    db.setPassword(password);
    db.setAutoIncrementAllowed(false);
    return db.Open(false) == TOpenStatus::Opened;
}

QString firmName(const QString &path, const QString &password, int id)
{
    TDatabase db(QStringLiteral("CHECK"));
    if (!openData(db, path, password))
        return QStringLiteral("<no data>");
    TDatabase::Query q(db, QStringLiteral("SELECT \"Name\" FROM \"Main.ADT\" WHERE \"ID\" = ?"));
    q.bind({id});
    return q.step() == SQLITE_ROW ? q.value(0).toString() : QString();
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// What the install sequence reports, kept as a window would show it.
class RecordedProgress : public UpdateProgress
{
public:
    void log(const QString &line) override { Log << line; }
    void fileRange(int maximum) override { FileMaximum = maximum; }
    void fileValue(int value) override { FileValue = value; }
    void fileFull() override { FileValue = FileMaximum; }
    void fileText(const QString &) override { }
    void totalRange(int maximum) override { TotalMaximum = maximum; }
    void totalValue(int value) override { Totals.push_back(value); }

    QStringList Log;
    int FileMaximum = -1, FileValue = -1, TotalMaximum = -1;
    std::vector<int> Totals;
};

class UpdatePipeline : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<QTemporaryDir>();
        const QString city = s_dir->filePath(QStringLiteral("city"));
        democity::DemoCityOptions options;
        options.size = democity::CitySize::Small;
        QString error;
        ASSERT_TRUE(democity::buildDemoCity(city, options, nullptr, &error)) << error.toStdString();
    }
    static void TearDownTestSuite() { s_dir.reset(); }

    void SetUp() override
    {
        const QString city = s_dir->filePath(QStringLiteral("city"));
        password = iniPassword(city);
        client = work.filePath(QStringLiteral("client"));
        site = work.filePath(QStringLiteral("site"));
        ASSERT_TRUE(QDir().mkpath(client + QStringLiteral("/base")));
        ASSERT_TRUE(QFile::copy(city + QStringLiteral("/base/data.dat"), client + QStringLiteral("/base/data.dat")));
        ASSERT_TRUE(QFile::copy(city + QStringLiteral("/gradnik.ini"), client + QStringLiteral("/gradnik.ini")));
        oldData = work.filePath(QStringLiteral("old.dat"));
        newData = work.filePath(QStringLiteral("new.dat"));
        ASSERT_TRUE(QFile::copy(city + QStringLiteral("/base/data.dat"), oldData));
        ASSERT_TRUE(QFile::copy(city + QStringLiteral("/base/data.dat"), newData));
        {
            // The publisher's changes: a firm renamed, one deleted, one added, a newer date.
            TDatabase db(QStringLiteral("NEW"));
            ASSERT_TRUE(openData(db, newData, password));
            ASSERT_TRUE(db.execute(QStringLiteral("UPDATE \"Main.ADT\" SET \"Name\" = ? WHERE \"ID\" = 1"),
                {QStringLiteral("Переименованная фирма")}));
            ASSERT_TRUE(db.execute(QStringLiteral("DELETE FROM \"Main.ADT\" WHERE \"ID\" = 2")));
            ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO \"Main.ADT\" (\"ID\", \"Name\") VALUES (900001, ?)"),
                {QStringLiteral("Новая фирма")}));
            ASSERT_TRUE(db.execute(QStringLiteral("UPDATE \"Data.adt\" SET \"DATE_PUBLIC\" = date(\"DATE_PUBLIC\", '+1 day')")));
        }
        QString error;
        publicKey = publish::keygen(work.filePath(QStringLiteral("publisher.key")), &error);
        ASSERT_FALSE(publicKey.isEmpty()) << error.toStdString();
        publish::DiffStats stats;
        ASSERT_NO_FATAL_FAILURE(publishDiff(oldData, newData, stats, archive));
        EXPECT_EQ(stats.Changed, 3); // the renamed firm, the new one, the configuration record
        EXPECT_EQ(stats.Deleted, 1);
        QStringList names;
        ASSERT_TRUE(publish::writeIndex(site, keyFile(), &names, &error)) << error.toStdString();
        EXPECT_EQ(names, QStringList {archive});

        server = std::make_unique<LoopbackServer>(site);
        QSettings ini(client + QStringLiteral("/gradnik.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Update/Server"), server->url());
        ini.setValue(QStringLiteral("Update/PublicKey"), publicKey);
        messages::setHook([this](messages::Kind, const QString &, const QString &text) {
            Messages << text;
            return true;
        });
    }
    void TearDown() override { messages::setHook({}); }

    QString keyFile() const { return work.filePath(QStringLiteral("publisher.key")); }

    // gradnik-publish diff: the update from one state of the data to another, signed, in the site.
    void publishDiff(const QString &from, const QString &to, publish::DiffStats &stats, QString &name)
    {
        QString error;
        QTemporaryDir scratch;
        ASSERT_TRUE(publish::makeUpdateDatabase(from, to, password, scratch.filePath(QStringLiteral("U.dat")), &stats,
            &error))
            << error.toStdString();
        name = publish::archiveName(QLatin1Char('D'), stats.DateFrom, stats.DateTo);
        const QString named = scratch.filePath(updatelist::databaseName(name));
        ASSERT_TRUE(QFile::rename(scratch.filePath(QStringLiteral("U.dat")), named));
        ASSERT_TRUE(publish::publishArchive(site, name, {named}, password, keyFile(), &error)) << error.toStdString();
    }

    void writeIndex()
    {
        QString error;
        ASSERT_TRUE(publish::writeIndex(site, keyFile(), nullptr, &error)) << error.toStdString();
    }

    // CountAvailableUpdates of a window that was never shown; `whileWaiting` runs once the call has
    // returned, before its answer.
    static int countWith(TUpdateFrm &window, const std::function<void()> &whileWaiting = {})
    {
        window.RetryDelayMs = 0;
        window.StallSeconds = 1;
        window.MaxAttempts = 2;
        std::optional<int> count;
        window.CountAvailableUpdates([&](int n) { count = n; });
        if (whileWaiting)
            whileWaiting();
        EXPECT_FALSE(count.has_value()); // the answer comes back through the event loop
        if (!QTest::qWaitFor([&] { return count.has_value(); }, 20000))
            return -100;
        return *count;
    }

    int countAvailable(const std::function<void()> &whileWaiting = {})
    {
        TDM dm(client);
        if (!dm.OpenDatabases(false))
            return -100;
        UpdateTestGuide guide(&dm);
        TUpdateFrm window(guide);
        return countWith(window, whileWaiting);
    }

    // Presses "Обновить" in the window of a guide over the client folder and waits for the run.
    QString runWindow(QStringList *log = nullptr)
    {
        TDM dm(client);
        if (!dm.OpenDatabases(false))
            return QStringLiteral("<no data module>");
        UpdateTestGuide guide(&dm);
        TUpdateFrm window(guide);
        window.RetryDelayMs = 0;
        window.StallSeconds = 2;
        window.OnRunEnded = [this] { ++RunsEnded; };
        Messages.clear();
        window.StartUpdate();
        if (!QTest::qWaitFor([&] { return !Messages.isEmpty(); }, 20000))
            return QStringLiteral("<no end>");
        if (log)
            *log = window.Memo->toPlainText().split(QLatin1Char('\n'));
        return Messages.last();
    }

    static inline std::unique_ptr<QTemporaryDir> s_dir;
    QTemporaryDir work;
    QString password, client, site, oldData, newData, publicKey, archive;
    std::unique_ptr<LoopbackServer> server;
    QStringList Messages;
    int RunsEnded = 0;
};

} // namespace

TEST_F(UpdatePipeline, PublishedUpdateIsInstalledOnceAndTheFirmsChange)
{
    const QString data = client + QStringLiteral("/base/data.dat");
    const QString oldName = firmName(data, password, 1);
    QStringList log;
    EXPECT_EQ(runWindow(&log), QStringLiteral("Новые измeнения были установлены!"));
    EXPECT_EQ(log,
        (QStringList {QStringLiteral("Проверка наличия обновлений... Доступно: 1 обновлений."),
            QStringLiteral("Процесс обновления запущен: ") + archive, QStringLiteral("Установлено: ") + archive}));
    EXPECT_NE(oldName, QStringLiteral("Переименованная фирма"));
    EXPECT_EQ(firmName(data, password, 1), QStringLiteral("Переименованная фирма"));
    EXPECT_EQ(firmName(data, password, 2), QString());
    EXPECT_EQ(firmName(data, password, 900001), QStringLiteral("Новая фирма"));
    EXPECT_EQ(RunsEnded, 1); // the main window's update button is disabled
    // Nothing of the update is left behind but the list.
    EXPECT_EQ(QDir(client + QStringLiteral("/UPDATE")).entryList(QDir::Files), QStringList {QStringLiteral("list.upd")});

    // Pressed again: the log and the newer date say there is nothing new.
    EXPECT_EQ(runWindow(&log), QStringLiteral("Обновлений не обнаружено!"));
    EXPECT_EQ(log.first(), QStringLiteral("Проверка наличия обновлений... Доступно: 0 обновлений."));
}

TEST_F(UpdatePipeline, InstallSequenceRunsWithoutAWindowAndReportsItsProgress)
{
    // The list as the window's first step leaves it in UPDATE/.
    ASSERT_TRUE(QDir().mkpath(client + QStringLiteral("/UPDATE")));
    ASSERT_TRUE(QFile::copy(site + QStringLiteral("/update/index.php"), client + QStringLiteral("/UPDATE/list.upd")));
    TDM dm(client);
    ASSERT_TRUE(dm.OpenDatabases(false)) << dm.OpenError().toStdString();
    RecordedProgress progress;
    QObject owner;
    TUpdateRun run(TUpdateSettings::read(client + QStringLiteral("/gradnik.ini")), client, &dm, &owner, progress);
    run.Transfer.RetryDelayMs = 0;
    run.Transfer.StallSeconds = 2;
    EXPECT_EQ(run.run(), TUpdateRun::End::Finished);
    EXPECT_TRUE(run.Installed);
    EXPECT_EQ(run.LastFailure, QString());
    EXPECT_EQ(progress.Log,
        (QStringList {QStringLiteral("Проверка наличия обновлений... Доступно: 1 обновлений."),
            QStringLiteral("Процесс обновления запущен: ") + archive, QStringLiteral("Установлено: ") + archive}));
    // The whole run: four steps for the one line of the list, one for reading it, one for the
    // archive in hand, one for its merge.
    EXPECT_EQ(progress.TotalMaximum, 4);
    EXPECT_EQ(progress.Totals, (std::vector<int> {0, 1, 2, 3}));
    // The merges' bar: one merge, done.
    EXPECT_EQ(progress.FileMaximum, 0);
    EXPECT_EQ(progress.FileValue, 0);
    EXPECT_EQ(firmName(client + QStringLiteral("/base/data.dat"), password, 1), QStringLiteral("Переименованная фирма"));
    EXPECT_TRUE(Messages.isEmpty()); // the window tells the user, not the sequence
}

TEST_F(UpdatePipeline, TamperedOrUnsignedArchiveIsRefusedAndNothingChanges)
{
    const QString data = client + QStringLiteral("/base/data.dat");
    const QString served = site + QStringLiteral("/update/") + archive;
    struct Case {
        const char *name;
        std::function<void()> spoil;
        const char *logged;
    };
    const Case cases[] = {
        {"tampered",
            [&] {
                QFile file(served);
                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                file.seek(file.size() / 2);
                const char byte = file.peek(1).at(0);
                file.write(QByteArray(1, char(byte ^ 0x5A)));
            },
            "подпись издателя неверна"},
        {"unsigned", [&] { QFile::remove(served + QStringLiteral(".sig")); }, "на сервере нет подписи издателя"},
        {"larger than the list announces",
            [&] {
                QFile file(served);
                ASSERT_TRUE(file.open(QIODevice::Append));
                file.write(QByteArray(5000, 'x'));
            },
            "больше допустимого размера"},
    };
    const QByteArray archiveBytes = readAll(served), sigBytes = readAll(served + QStringLiteral(".sig"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case spoils the archive as published.
        writeAll(served, archiveBytes);
        writeAll(served + QStringLiteral(".sig"), sigBytes);
        c.spoil();
        const QString before = firmName(data, password, 1);
        QStringList log;
        const QString message = runWindow(&log);
        EXPECT_TRUE(message.startsWith(QStringLiteral("Обновление не выполнено."))) << message.toStdString();
        EXPECT_TRUE(log.join(QLatin1Char('\n')).contains(QString::fromUtf8(c.logged))) << log.join('\n').toStdString();
        EXPECT_EQ(firmName(data, password, 1), before);
        EXPECT_EQ(QDir(client + QStringLiteral("/UPDATE")).entryList(QDir::Files), QStringList {QStringLiteral("list.upd")});
    }
}

TEST_F(UpdatePipeline, CutDownloadResumesOnTheNextRun)
{
    // Signature and list pass; the archive is cut, and the server then fails for good.
    server->addFault({}); // list
    server->addFault({}); // the list's signature
    server->addFault({}); // the archive's signature
    server->addFault({.cutAfter = 3000});
    for (int i = 0; i < 10; ++i)
        server->addFault({.status = 503});
    QStringList log;
    EXPECT_TRUE(runWindow(&log).startsWith(QStringLiteral("Обновление не выполнено.")));
    const QString partial = client + QStringLiteral("/UPDATE/") + archive;
    EXPECT_EQ(QFileInfo(partial).size(), 3000) << log.join(QLatin1Char('\n')).toStdString();
    const qint64 sentBefore = server->bytesSent();
    EXPECT_EQ(runWindow(&log), QStringLiteral("Новые измeнения были установлены!"));
    // The second run sent the list, the signature and only the rest of the archive.
    const qint64 archiveSize = QFileInfo(site + QStringLiteral("/update/") + archive).size();
    const qint64 small = QFileInfo(site + QStringLiteral("/update/index.php")).size()
        + QFileInfo(site + QStringLiteral("/update/index.php.sig")).size()
        + QFileInfo(site + QStringLiteral("/update/") + archive + QStringLiteral(".sig")).size();
    EXPECT_EQ(server->bytesSent() - sentBefore, small + archiveSize - 3000);
}

TEST_F(UpdatePipeline, ListIsTakenOnlySignedAndNotOlderThanTheLastOneTaken)
{
    const QString data = client + QStringLiteral("/base/data.dat");
    const QString index = site + QStringLiteral("/update/index.php");
    const QByteArray oldList = readAll(index), oldSig = readAll(index + QStringLiteral(".sig"));
    writeIndex(); // the same archives, a later release
    const QByteArray newList = readAll(index), newSig = readAll(index + QStringLiteral(".sig"));
    ASSERT_GT(signedlist::releaseOf(newList), signedlist::releaseOf(oldList));
    QByteArray flipped = newList;
    flipped[flipped.lastIndexOf("20") + 1] = '1'; // one date of the archive's name
    // The newer release is taken by an availability check.
    EXPECT_EQ(countAvailable(), 1);
    struct Case {
        const char *name;
        QByteArray list, sig;
        const char *logged;
    };
    const Case cases[] = {
        {"unsigned", newList, {}, "Список обновлений отклонён: на сервере нет подписи издателя"},
        {"a flipped byte", flipped, newSig, "Список обновлений отклонён: подпись издателя неверна"},
        {"an older list played back", oldList, oldSig, "старше уже полученного выпуска"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(index, c.list);
        QFile::remove(index + QStringLiteral(".sig"));
        if (!c.sig.isEmpty())
            writeAll(index + QStringLiteral(".sig"), c.sig);
        const QString before = firmName(data, password, 1);
        QStringList log;
        const QString message = runWindow(&log);
        EXPECT_TRUE(message.startsWith(QStringLiteral("Обновление не выполнено."))) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.logged))) << message.toStdString();
        EXPECT_TRUE(log.join(QLatin1Char('\n')).contains(QString::fromUtf8(c.logged)));
        EXPECT_EQ(firmName(data, password, 1), before);
        EXPECT_EQ(RunsEnded, 0); // a refused run leaves the update button as it was
        EXPECT_EQ(countAvailable(), -1);
    }
    // The list as published is taken again.
    writeAll(index, newList);
    writeAll(index + QStringLiteral(".sig"), newSig);
    EXPECT_EQ(runWindow(), QStringLiteral("Новые измeнения были установлены!"));
}

TEST_F(UpdatePipeline, DataUpdatesAreAppliedOnlyInAnUnbrokenChain)
{
    const QString data = client + QStringLiteral("/base/data.dat");
    // A second update on top of the first: another firm renamed, a day later.
    const QString newer = work.filePath(QStringLiteral("newer.dat"));
    ASSERT_TRUE(QFile::copy(newData, newer));
    {
        TDatabase db(QStringLiteral("NEWER"));
        ASSERT_TRUE(openData(db, newer, password));
        ASSERT_TRUE(db.execute(QStringLiteral("UPDATE \"Main.ADT\" SET \"Name\" = ? WHERE \"ID\" = 3"),
            {QStringLiteral("Фирма второго обновления")}));
        ASSERT_TRUE(db.execute(QStringLiteral("UPDATE \"Data.adt\" SET \"DATE_PUBLIC\" = date(\"DATE_PUBLIC\", '+1 day')")));
    }
    publish::DiffStats first, second;
    QString firstName, secondName;
    ASSERT_NO_FATAL_FAILURE(publishDiff(oldData, newData, first, firstName));
    ASSERT_NO_FATAL_FAILURE(publishDiff(newData, newer, second, secondName));
    const QString firmBefore = firmName(data, password, 3);

    // The first update left out of the list: the second is not applied over the gap.
    const QString aside = work.filePath(QStringLiteral("aside.zip"));
    ASSERT_TRUE(QFile::rename(site + QStringLiteral("/update/") + firstName, aside));
    writeIndex();
    QStringList log;
    const QString message = runWindow(&log);
    const QString gap = QStringLiteral("Пропущено обновление базы за период с %1 по %2")
                            .arg(first.DateFrom.toString(QStringLiteral("dd.MM.yyyy")),
                                first.DateTo.toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_TRUE(message.contains(gap)) << message.toStdString();
    EXPECT_EQ(log.size(), 2) << log.join(QLatin1Char('\n')).toStdString(); // nothing downloaded
    EXPECT_EQ(firmName(data, password, 3), firmBefore);
    EXPECT_NE(firmName(data, password, 1), QStringLiteral("Переименованная фирма"));

    // Both listed: applied in their order, whatever the order of the names.
    ASSERT_TRUE(QFile::rename(aside, site + QStringLiteral("/update/") + firstName));
    writeIndex();
    EXPECT_EQ(runWindow(&log), QStringLiteral("Новые измeнения были установлены!"));
    EXPECT_EQ(log.filter(QStringLiteral("Установлено: ")),
        (QStringList {QStringLiteral("Установлено: ") + firstName, QStringLiteral("Установлено: ") + secondName}));
    EXPECT_EQ(firmName(data, password, 1), QStringLiteral("Переименованная фирма"));
    EXPECT_EQ(firmName(data, password, 3), QStringLiteral("Фирма второго обновления"));
}

TEST_F(UpdatePipeline, AvailabilityCheckRunsOnAWorkerThroughTheProxyOfTheSettings)
{
    // The server holds the list back: the call has returned and the window goes on meanwhile.
    server->addFault({.stall = true, .extraLength = 100});
    EXPECT_EQ(countAvailable([&] { EXPECT_TRUE(QTest::qWaitFor([&] { return server->getCount() > 0; }, 5000)); }), -1);

    // The update server's address leads nowhere; only the proxy of config.adt reaches it.
    {
        QSettings ini(client + QStringLiteral("/gradnik.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Update/Server"), QStringLiteral("http://127.0.0.1:9/"));
    }
    TDM dm(client);
    ASSERT_TRUE(dm.OpenDatabases(false));
    UpdateTestGuide guide(&dm);
    TUpdateFrm window(guide);
    const auto setProxy = [&](const QString &server, const QString &port) {
        ASSERT_TRUE(settings::writeSingleRecord(*dm.ConfigLocale, [&](TTableView &t) {
            t.FieldByName(QStringLiteral("ProxyServer")).setAsString(server);
            t.FieldByName(QStringLiteral("Port")).setAsString(port);
        }));
    };
    setProxy(QStringLiteral("127.0.0.1"), QString::number(QUrl(server->url()).port()));
    EXPECT_EQ(countWith(window), 1);
    const int proxied = server->proxiedCount();
    EXPECT_EQ(proxied, 2); // the list and its signature
    // The proxy emptied in the settings: the same window's next check goes direct (and finds
    // nothing there).
    setProxy(QString(), QString());
    EXPECT_EQ(countWith(window), -1);
    EXPECT_EQ(server->proxiedCount(), proxied);
}
