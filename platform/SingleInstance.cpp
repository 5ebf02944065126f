/*
 * Builds a lock file path from the key and folder, then takes that lock without waiting. The lock
 * lasts as long as the object, so the object must live as long as the program should count as
 * running.
 */
#include "SingleInstance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

SingleInstance::SingleInstance(const QString &key, const QString &folder)
{
    QString dir = folder;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // A folder given by the caller that does not exist also ends up here.
    if (dir.isEmpty() || !QDir(dir).exists())
        dir = QDir::tempPath();
    m_fileName = QDir(dir).filePath(sanitisedName(key) + QStringLiteral(".lock"));
    m_lock = std::make_unique<QLockFile>(m_fileName);
    // A lock is stale only when its process is gone, however long the holder runs.
    m_lock->setStaleLockTime(0);
}

// Defined here because unique_ptr needs the complete QLockFile; destroying that releases a held
// lock.
SingleInstance::~SingleInstance() = default;

bool SingleInstance::tryAcquire()
{
    if (m_lock->isLocked())
        return true;
    if (m_lock->tryLock(0))
        return true;
    if (m_lock->error() == QLockFile::LockFailedError) {
        // removeStaleLockFile succeeds only for a lock whose process no longer runs.
        if (m_lock->removeStaleLockFile())
            return m_lock->tryLock(0);
    }
    // Also reached when the lock file could not be created, for example without write permission.
    return false;
}

bool SingleInstance::isHeld() const
{
    return m_lock->isLocked();
}

QString SingleInstance::sanitisedName(const QString &key)
{
    QString out;
    // Different keys can meet in one name: "my app" and "my_app" both give "my_app" and so share a
    // lock.
    for (const QChar c : key) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || c == QLatin1Char('-') || c == QLatin1Char('_');
        out += plain ? c : QLatin1Char('_');
    }
    return out.isEmpty() ? QStringLiteral("instance") : out;
}
