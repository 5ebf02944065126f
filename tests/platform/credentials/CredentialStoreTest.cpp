// The credential store against a real Secret Service (gnome-keyring in a private D-Bus session,
// started by with-keyring.sh), and without any store on the bus. CTest runs the first group
// under the script and the second with a session bus address that leads nowhere.

#include "CredentialStore.h"
#include "DataMod.h"
#include "settings/FormProxy.h"
#include "settings/ProxySettings.h"
#include "MessageHook.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Status = CredentialStore::Status;

// A user database in a temporary folder and the proxy dialog over it.
class ProxyFixture
{
public:
    ProxyFixture()
    {
        m_dm = std::make_unique<TDM>(m_dir.path());
        EXPECT_TRUE(m_dm->OpenDatabases(false));
        messages::setHook([this](messages::Kind, const QString &, const QString &text) { warnings << text; return true; });
    }
    ~ProxyFixture() { messages::setHook({}); }

    void save(const QString &server, const QString &password)
    {
        TFormProxy dialog(*m_dm, CredentialStore::system());
        dialog.EditServer->setText(server);
        dialog.EditPassword->setText(password);
        dialog.SaveButton->click();
    }
    QString configPassword()
    {
        m_dm->ConfigLocale->First();
        return m_dm->ConfigLocale->FieldByName("Password").AsString();
    }
    // The user database file's bytes (closed first, so that everything is on disk).
    QByteArray userFile()
    {
        m_dm.reset();
        QFile file(QDir(m_dir.path()).filePath("base/user.dat"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QStringList warnings;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TDM> m_dm;
};

TEST(KeyringTest, SecretsAreWrittenReadReplacedAndRemoved)
{
    CredentialStore store(QStringLiteral("GradnikTest"));
    const QString secrets[] = { QStringLiteral("s3cret"), QStringLiteral("пароль с пробелом и Ё"),
        QString(200, QLatin1Char('x')), QStringLiteral("a\"quote'and\\slash") };
    for (const QString &secret : secrets) {
        const QString name = QStringLiteral("entry");
        EXPECT_EQ(store.read(name).status, Status::NotFound);
        ASSERT_EQ(store.write(name, secret), Status::Ok);
        const CredentialStore::Secret read = store.read(name);
        EXPECT_EQ(read.status, Status::Ok);
        EXPECT_EQ(read.value, secret);
        ASSERT_EQ(store.write(name, secret + QStringLiteral("2")), Status::Ok);
        EXPECT_EQ(store.read(name).value, secret + QStringLiteral("2"));
        EXPECT_EQ(store.remove(name), Status::Ok);
        EXPECT_EQ(store.read(name).status, Status::NotFound);
        EXPECT_EQ(store.remove(name), Status::Ok); // nothing left to remove
    }
}

TEST(KeyringTest, NamesAndServicesKeepTheirSecretsApart)
{
    CredentialStore ours(QStringLiteral("GradnikTest")), other(QStringLiteral("GradnikOther"));
    ASSERT_EQ(ours.write("one", "1"), Status::Ok);
    ASSERT_EQ(ours.write("two", "2"), Status::Ok);
    ASSERT_EQ(other.write("one", "other"), Status::Ok);
    EXPECT_EQ(ours.read("one").value, "1");
    EXPECT_EQ(ours.read("two").value, "2");
    EXPECT_EQ(other.read("one").value, "other");
    EXPECT_EQ(other.read("two").status, Status::NotFound);
    for (const char *name : { "one", "two" })
        ours.remove(name);
    other.remove("one");
}

TEST(KeyringTest, ProxyPasswordLivesOnlyInTheKeyring)
{
    ProxyFixture fixture;
    fixture.save("proxy.example", "Pa55-proxy-word");
    EXPECT_TRUE(fixture.warnings.isEmpty()) << fixture.warnings.join('\n').toStdString();
    EXPECT_EQ(fixture.configPassword(), "");
    // Another reader of the store (the online update) finds it under the program's name.
    CredentialStore reader;
    EXPECT_EQ(reader.read(proxy::kPasswordSecret).value, "Pa55-proxy-word");
    EXPECT_FALSE(fixture.userFile().contains("Pa55-proxy-word"));
    EXPECT_EQ(reader.remove(proxy::kPasswordSecret), Status::Ok);
}

TEST(NoKeyringTest, WithoutAStoreEveryCallSaysUnavailable)
{
    CredentialStore store(QStringLiteral("GradnikTest"));
    store.setTimeout(20000);
    const CredentialStore::Secret read = store.read("entry");
    EXPECT_EQ(read.status, Status::Unavailable);
    EXPECT_TRUE(read.value.isEmpty());
    QString error;
    EXPECT_EQ(store.write("entry", "s3cret", &error), Status::Unavailable);
    EXPECT_EQ(store.remove("entry"), Status::Unavailable);
}

TEST(NoKeyringTest, ProxyDialogKeepsNoPasswordAndTellsTheUser)
{
    ProxyFixture fixture;
    fixture.save("proxy.example", "Pa55-proxy-word");
    ASSERT_EQ(fixture.warnings.size(), 1);
    EXPECT_TRUE(fixture.warnings.front().startsWith(QStringLiteral("Хранилище паролей недоступно")));
    EXPECT_EQ(fixture.configPassword(), "");
}

} // namespace
