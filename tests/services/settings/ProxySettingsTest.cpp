// The proxy settings: server, port and login in config.adt, the password only in the credential
// store (here one in memory, or one that cannot be reached); a clear password left in config.adt
// is read and moved to the store at the next save.

#include "DataMod.h"
#include "settings/FormProxy.h"
#include "settings/ProxySettings.h"
#include "MessageHook.h"

#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A credential store in memory; `reachable` false answers every call with Unavailable.
class MemoryStore : public CredentialStore
{
public:
    // Checked first in all three operations, so a test can switch it off midway and `secrets`
    // stays exactly as it was.
    bool reachable = true;
    QMap<QString, QString> secrets;

    // A missing name answers NotFound and not Ok with an empty secret. The explicit contains() is
    // needed because QMap::value() gives an empty string for an absent key, which would look like
    // a stored empty password.
    Secret read(const QString &name) override
    {
        if (!reachable)
            return { Status::Unavailable, {}, QStringLiteral("нет связи") };
        if (!secrets.contains(name))
            return { Status::NotFound, {}, {} };
        return { Status::Ok, secrets.value(name), {} };
    }
    Status write(const QString &name, const QString &secret, QString *error) override
    {
        // Callers may pass a null `error`, so the text is written only when there is somewhere to
        // put it; the status carries the failure either way.
        if (!reachable) {
            if (error)
                *error = QStringLiteral("нет связи");
            return Status::Unavailable;
        }
        secrets[name] = secret;
        return Status::Ok;
    }
    Status remove(const QString &name, QString *) override
    {
        if (!reachable)
            return Status::Unavailable;
        // Removing a name that is not there does nothing in QMap, so the answer is Ok for it as
        // well.
        secrets.remove(name);
        return Status::Ok;
    }
};

class ProxySettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_dm = std::make_unique<TDM>(m_dir.path());
        ASSERT_TRUE(m_dm->OpenDatabases(false));
        // The hook holds `this`, so TearDown has to clear it before the fixture is destroyed. It
        // gathers the texts only, in the order they were shown.
        messages::setHook([this](messages::Kind, const QString &, const QString &text) { m_warnings << text; return true; });
    }
    void TearDown() override { messages::setHook({}); }

    QString configField(const char *field)
    {
        // The code under test works on this same table object and may move its cursor, hence
        // First() before each read.
        TTableView &config = *m_dm->ConfigLocale;
        config.First();
        return config.FieldByName(field).AsString();
    }
    void setPlainPassword(const QString &password)
    {
        TTableView &config = *m_dm->ConfigLocale;
        config.First();
        // An empty table gets its first record, a filled one has that record changed. Appending
        // every time would leave a second record that First() does not reach.
        ASSERT_TRUE(config.IsEmpty() ? config.Append() : config.Edit());
        config.FieldByName("ProxyServer").setAsString("proxy.local");
        config.FieldByName("Password").setAsString(password);
        ASSERT_TRUE(config.Post());
    }

    // Members are destroyed in reverse order: the data module, which works in this directory, goes
    // before the directory is deleted.
    QTemporaryDir m_dir;
    std::unique_ptr<TDM> m_dm;
    MemoryStore m_store;
    QStringList m_warnings;
};

TEST_F(ProxySettingsTest, DialogKeepsServerPortLoginInConfigAndThePasswordInTheStore)
{
    {
        // The inner block destroys this dialog before `again` is built, so the second dialog can
        // only show what was really saved to the table and the store.
        TFormProxy dialog(*m_dm, m_store);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Настройка proxy-сервера"));
        EXPECT_EQ(dialog.EditPort->text(), "3128"); // design texts while config.adt is empty
        EXPECT_EQ(dialog.EditUser->text(), "USER");
        EXPECT_EQ(dialog.EditPassword->echoMode(), QLineEdit::Password);
        dialog.EditServer->setText("10.0.0.1");
        dialog.EditPort->setText("8080");
        dialog.EditUser->setText("ivanov");
        dialog.EditPassword->setText("s3cret");
        dialog.SaveButton->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(configField("ProxyServer"), "10.0.0.1");
    EXPECT_EQ(configField("Port"), "8080");
    EXPECT_EQ(configField("User"), "ivanov");
    EXPECT_EQ(configField("Password"), "");
    EXPECT_EQ(m_store.secrets.value(proxy::kPasswordSecret), "s3cret");
    EXPECT_TRUE(m_warnings.isEmpty());

    TFormProxy again(*m_dm, m_store);
    EXPECT_EQ(again.EditServer->text(), "10.0.0.1");
    EXPECT_EQ(again.EditPassword->text(), "s3cret");
}

TEST_F(ProxySettingsTest, AClearPasswordIsReadOnceAndMovedAtTheNextSave)
{
    setPlainPassword("old-plain");
    // The store gets a different password on purpose: if it won over the one in config.adt, the
    // load would return "stale" instead of "old-plain".
    m_store.secrets[proxy::kPasswordSecret] = "stale";
    const proxy::LoadResult loaded = proxy::loadProxySettings(*m_dm->ConfigLocale, m_store);
    EXPECT_TRUE(loaded.plainPassword);
    EXPECT_EQ(loaded.settings.password, "old-plain");
    EXPECT_EQ(loaded.settings.server, "proxy.local");

    // Saving the loaded values unchanged is what moves the password: "old-plain" replaces "stale"
    // in the store and the field in config.adt is blanked, so the load after it no longer reports
    // a clear password.
    const proxy::SaveResult saved = proxy::saveProxySettings(*m_dm->ConfigLocale, m_store, loaded.settings);
    EXPECT_TRUE(saved.recordWritten);
    EXPECT_EQ(saved.store, CredentialStore::Status::Ok);
    EXPECT_EQ(configField("Password"), "");
    EXPECT_EQ(m_store.secrets.value(proxy::kPasswordSecret), "old-plain");
    EXPECT_FALSE(proxy::loadProxySettings(*m_dm->ConfigLocale, m_store).plainPassword);
}

TEST_F(ProxySettingsTest, UnreachableStoreKeepsNothingInTheClearAndTellsTheUser)
{
    setPlainPassword("old-plain");
    // Switched off before the dialog is built, so its load already meets the failing store. The
    // old password still appears because it comes from config.adt.
    m_store.reachable = false;
    TFormProxy dialog(*m_dm, m_store);
    EXPECT_EQ(dialog.EditPassword->text(), "old-plain");
    dialog.EditPassword->setText("new-secret");
    dialog.SaveButton->click();
    // The failing store does not hold the dialog open: the server is kept, the old clear password
    // is erased, and the new one is saved nowhere, which is what the single warning is about.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(configField("Password"), "");
    EXPECT_EQ(configField("ProxyServer"), "proxy.local");
    ASSERT_EQ(m_warnings.size(), 1);
    EXPECT_TRUE(m_warnings.front().startsWith(QStringLiteral("Хранилище паролей недоступно")));
    EXPECT_TRUE(m_store.secrets.isEmpty());
    // With the field blank and the store out of reach, the password comes back empty. The
    // Unavailable status is what tells this apart from having no password.
    const proxy::LoadResult loaded = proxy::loadProxySettings(*m_dm->ConfigLocale, m_store);
    EXPECT_EQ(loaded.store, CredentialStore::Status::Unavailable);
    EXPECT_EQ(loaded.settings.password, "");
}

TEST_F(ProxySettingsTest, AnEmptyPasswordRemovesTheStoredOneAndLongValuesAreCut)
{
    m_store.secrets[proxy::kPasswordSecret] = "s3cret";
    // Each text is longer than its limit: 70 characters become 60, the six-digit port loses its
    // last digit and 25 become 20. The empty password asks for removal.
    const proxy::ProxySettings values { QString(70, 'x'), "123456", QString(25, 'u'), QString() };
    const proxy::SaveResult saved = proxy::saveProxySettings(*m_dm->ConfigLocale, m_store, values);
    EXPECT_EQ(saved.store, CredentialStore::Status::Ok);
    // Tests for the key itself, since value() would return an empty string both for a removed
    // secret and for one stored empty.
    EXPECT_FALSE(m_store.secrets.contains(proxy::kPasswordSecret));
    EXPECT_EQ(configField("ProxyServer").size(), 60);
    EXPECT_EQ(configField("Port"), "12345");
    EXPECT_EQ(configField("User").size(), 20);
}

} // namespace
