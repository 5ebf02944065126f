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
#include "UpdateTestGuide.h"

#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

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
        const QString database = work.filePath(QStringLiteral("scratch"));
        ASSERT_TRUE(QDir().mkpath(database));
        ASSERT_TRUE(publish::makeUpdateDatabase(oldData, newData, password, database + QStringLiteral("/U.dat"), &stats, &error))
            << error.toStdString();
        EXPECT_EQ(stats.Changed, 3); // the renamed firm, the new one, the configuration record
        EXPECT_EQ(stats.Deleted, 1);
        archive = publish::archiveName(QLatin1Char('D'), stats.DateFrom, stats.DateTo);
        const QString named = database + QLatin1Char('/') + updatelist::databaseName(archive);
        ASSERT_TRUE(QFile::rename(database + QStringLiteral("/U.dat"), named));
        ASSERT_TRUE(publish::publishArchive(site, archive, {named}, password,
            work.filePath(QStringLiteral("publisher.key")), &error))
            << error.toStdString();
        QStringList names;
        ASSERT_TRUE(publish::writeIndex(site, &names, &error));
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
    // Nothing of the update is left behind but the list.
    EXPECT_EQ(QDir(client + QStringLiteral("/UPDATE")).entryList(QDir::Files), QStringList {QStringLiteral("list.upd")});

    // Pressed again: the log and the newer date say there is nothing new.
    EXPECT_EQ(runWindow(&log), QStringLiteral("Обновлений не обнаружено!"));
    EXPECT_EQ(log.first(), QStringLiteral("Проверка наличия обновлений... Доступно: 0 обновлений."));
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
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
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
    server->addFault({}); // signature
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
        + QFileInfo(site + QStringLiteral("/update/") + archive + QStringLiteral(".sig")).size();
    EXPECT_EQ(server->bytesSent() - sentBefore, small + archiveSize - 3000);
}
