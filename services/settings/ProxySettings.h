#pragma once
// The proxy of the online update: server, port and login in the user database's config.adt, the
// password in the user's credential store (never in a file). A password found in the clear in
// config.adt's Password field, from before, is still read, and moves to the store at the next save.
//
// The online update reads the proxy through loadProxySettings().

#include "CredentialStore.h"

#include <QString>

class TTableView;

namespace proxy {

// Name of the proxy password in the credential store.
inline const QString kPasswordSecret = QStringLiteral("proxy-password");

// Widths of the config.adt fields.
constexpr int kServerLength = 60;
constexpr int kPortLength = 5;
constexpr int kUserLength = 20;

struct ProxySettings {
    QString server;
    QString port;
    QString user;
    QString password;
};

struct LoadResult {
    ProxySettings settings;
    // The password came from the clear Password field of config.adt.
    bool plainPassword = false;
    // What the store answered (Ok also when it was not asked because of a plain password).
    CredentialStore::Status store = CredentialStore::Status::Ok;
};

// The proxy settings of config.adt (`config` is the ConfigLocale view) and the password: the
// clear field when it holds one, else the store's secret.
LoadResult loadProxySettings(TTableView &config, CredentialStore &store);

struct SaveResult {
    bool recordWritten = false;
    CredentialStore::Status store = CredentialStore::Status::Ok;
    QString storeError;
};

// Writes server, port and login into config.adt and empties its Password field; the password
// goes to the store (an empty one removes the stored secret). When the store cannot be reached
// the password is kept nowhere and `store` says Unavailable.
SaveResult saveProxySettings(TTableView &config, CredentialStore &store, const ProxySettings &settings);

} // namespace proxy
