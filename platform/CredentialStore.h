#pragma once
// CredentialStore: the program's secrets (the proxy password) in the user's credential store of
// the desktop — the Secret Service (gnome-keyring, KWallet) reached through QtKeychain. Secrets
// are named; the program never keeps them anywhere else, and nothing falls back to a plain file
// when no store can be reached: the caller gets Unavailable and tells the user.
//
// Calls are synchronous for the caller: each waits (processing events, as the store may ask the
// user to unlock it) until the store answers or the wait limit passes.

#include <QString>

class CredentialStore
{
public:
    enum class Status {
        Ok,
        NotFound, // read: the store holds no secret of that name
        Unavailable, // no store could be reached or it refused the request
    };

    struct Secret {
        Status status = Status::Unavailable;
        QString value; // the secret when status is Ok
        QString error; // the store's own words when status is Unavailable
    };

    // `service` groups the program's secrets in the store.
    explicit CredentialStore(const QString &service = QStringLiteral("Gradnik"));
    virtual ~CredentialStore() = default;

    virtual Secret read(const QString &name);
    // Writes or replaces the secret. `error` receives the store's words when it fails.
    virtual Status write(const QString &name, const QString &secret, QString *error = nullptr);
    // Ok once the store holds no secret of that name (also when it held none).
    virtual Status remove(const QString &name, QString *error = nullptr);

    QString service() const { return m_service; }
    // Longest wait for one answer of the store, milliseconds (default 60000).
    void setTimeout(int milliseconds) { m_timeoutMs = milliseconds; }

    // The store of the program (service "Gradnik").
    static CredentialStore &system();
    // Replaces the store system() returns (tests; nullptr restores the real one).
    static void setSystem(CredentialStore *store);

    // The Russian message the user sees when the store cannot be reached.
    static QString unavailableText(const QString &error);

private:
    QString m_service;
    int m_timeoutMs = 60000;
};
