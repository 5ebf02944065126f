/*
 * Loads and saves the proxy settings across two places: server, port and login in the config
 * table, the password in the credential store. Loading prefers a password still found in the table
 * and turns to the store when there is none. Saving empties that table field, so later loads take
 * the password from the store.
 */
#include "ProxySettings.h"

#include "SettingsRules.h"
#include "TableView.h"

namespace proxy {

LoadResult loadProxySettings(TTableView &config, CredentialStore &store)
{
    LoadResult result;
    if (config.Active() && !config.IsEmpty()) {
        config.First();
        result.settings.server = config.FieldByName(QStringLiteral("ProxyServer")).AsString();
        result.settings.port = config.FieldByName(QStringLiteral("Port")).AsString();
        result.settings.user = config.FieldByName(QStringLiteral("User")).AsString();
        result.settings.password = config.FieldByName(QStringLiteral("Password")).AsString();
    }
    // The store is not asked in this case, and its status stays at the initial Ok.
    if (!result.settings.password.isEmpty()) {
        result.plainPassword = true;
        return result;
    }
    const CredentialStore::Secret secret = store.read(kPasswordSecret);
    result.store = secret.status;
    // With another status the password stays empty, and the caller learns the reason from
    // result.store.
    if (secret.status == CredentialStore::Status::Ok)
        result.settings.password = secret.value;
    return result;
}

SaveResult saveProxySettings(TTableView &config, CredentialStore &store, const ProxySettings &settings)
{
    SaveResult result;
    result.recordWritten = settings::writeSingleRecord(config, [&](TTableView &t) {
        // Texts are cut to the field widths: a port typed as "123456" is written as "12345".
        t.FieldByName(QStringLiteral("ProxyServer")).setAsString(settings.server.left(kServerLength));
        t.FieldByName(QStringLiteral("Port")).setAsString(settings.port.left(kPortLength));
        t.FieldByName(QStringLiteral("User")).setAsString(settings.user.left(kUserLength));
        t.FieldByName(QStringLiteral("Password")).setAsString(QString());
    });
    if (settings.password.isEmpty()) {
        result.store = store.remove(kPasswordSecret, &result.storeError);
    } else {
        result.store = store.write(kPasswordSecret, settings.password, &result.storeError);
    }
    return result;
}

} // namespace proxy
