#pragma once
// SingleInstance: makes sure only one copy of the program runs for a user. The first copy holds a
// lock file named after the program's instance key in the user's runtime folder (the temporary
// folder when there is none); the lock records the holder's process, so a copy that crashed
// leaves no lock that stops the next start.

#include <QString>
#include <memory>

class QLockFile;

class SingleInstance
{
public:
    // `key` is any text; it is reduced to letters, digits, '-' and '_' for the file name.
    explicit SingleInstance(const QString &key, const QString &folder = QString());
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // True when this process now holds the lock (also when it held it already); false when
    // another running process holds it.
    bool tryAcquire();
    bool isHeld() const;
    QString lockFileName() const { return m_fileName; }

    // The key reduced to a file name.
    static QString sanitisedName(const QString &key);

private:
    QString m_fileName;
    std::unique_ptr<QLockFile> m_lock;
};
