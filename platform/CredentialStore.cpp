#include "CredentialStore.h"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace {

CredentialStore *&systemOverride()
{
    static CredentialStore *store = nullptr;
    return store;
}

// Runs the job and waits for its answer. False when the store did not answer in time (the job
// is then left to finish and delete itself).
bool runJob(QKeychain::Job *job, int timeoutMs, QKeychain::Error &error, QString &errorText, QString *readValue)
{
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job *done) {
        finished = true;
        error = done->error();
        errorText = done->errorString();
        if (readValue && error == QKeychain::NoError)
            *readValue = static_cast<QKeychain::ReadPasswordJob *>(done)->textData();
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished) {
        // The answer may still come; the job cleans up after itself then.
        QObject::disconnect(job, nullptr, &loop, nullptr);
        job->setAutoDelete(true);
        return false;
    }
    delete job;
    return true;
}

CredentialStore::Status statusOf(bool answered, QKeychain::Error error)
{
    if (!answered)
        return CredentialStore::Status::Unavailable;
    switch (error) {
    case QKeychain::NoError:
        return CredentialStore::Status::Ok;
    case QKeychain::EntryNotFound:
        return CredentialStore::Status::NotFound;
    default:
        return CredentialStore::Status::Unavailable;
    }
}

const QString &timeoutText()
{
    static const QString text = QStringLiteral("хранилище не ответило");
    return text;
}

} // namespace

CredentialStore::CredentialStore(const QString &service)
    : m_service(service)
{
}

CredentialStore::Secret CredentialStore::read(const QString &name)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(name);
    QKeychain::Error error = QKeychain::NoError;
    Secret secret;
    const bool answered = runJob(job, m_timeoutMs, error, secret.error, &secret.value);
    secret.status = statusOf(answered, error);
    if (!answered)
        secret.error = timeoutText();
    if (secret.status != Status::Ok)
        secret.value.clear();
    return secret;
}

CredentialStore::Status CredentialStore::write(const QString &name, const QString &secret, QString *error)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(name);
    job->setTextData(secret);
    QKeychain::Error code = QKeychain::NoError;
    QString text;
    const bool answered = runJob(job, m_timeoutMs, code, text, nullptr);
    Status status = statusOf(answered, code);
    if (status == Status::NotFound) // a write has nothing to find
        status = Status::Unavailable;
    if (error)
        *error = answered ? text : timeoutText();
    return status;
}

CredentialStore::Status CredentialStore::remove(const QString &name, QString *error)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(name);
    QKeychain::Error code = QKeychain::NoError;
    QString text;
    const bool answered = runJob(job, m_timeoutMs, code, text, nullptr);
    if (error)
        *error = answered ? text : timeoutText();
    const Status status = statusOf(answered, code);
    return status == Status::NotFound ? Status::Ok : status;
}

CredentialStore &CredentialStore::system()
{
    if (systemOverride())
        return *systemOverride();
    static CredentialStore store;
    return store;
}

void CredentialStore::setSystem(CredentialStore *store)
{
    systemOverride() = store;
}

QString CredentialStore::unavailableText(const QString &error)
{
    QString text = QStringLiteral("Хранилище паролей недоступно, пароль прокси-сервера не сохранён.");
    if (!error.trimmed().isEmpty())
        text += QStringLiteral("\nПодробности: ") + error.trimmed();
    return text;
}
