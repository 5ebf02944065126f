// CityFolder: the first-start copy of the installed city data set into the user's folder.

#include "CityFolder.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <utility>

namespace {

// Block size for copyFile, 1 MiB. It also serves there as the limit below which a failed write is
// reported as a full disk.
constexpr qint64 kChunk = 1 << 20;
// Room left over beyond the data set itself: the guide creates the user's database on its start.
constexpr qint64 kSpareBytes = 4 << 20;
// A second start while the first one copies waits this long for it (milliseconds).
constexpr int kLockWaitMs = 60000;

// Relative path, so the same constant finds the database in the damaged folder and in the fresh
// copy.
const QString kUserDatabase = QStringLiteral("base/user.dat");

// Adds up file sizes in bytes over all subfolders, hidden files included. Symbolic links are not
// counted.
qint64 treeSize(const QString &folder)
{
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

// Rounds up to whole MiB, so one byte gives "1", exactly 4194304 bytes give "4" and one byte more
// gives "5".
QString megabytes(qint64 bytes) { return QString::number((bytes + (1 << 20) - 1) >> 20); }

} // namespace

// cleanPath drops a trailing slash. The suffixes ".lock", ".part-" and ".damaged-" are appended
// straight to m_user and must name siblings of the folder, not entries inside it.
CityFolder::CityFolder(QString installedDataSet, QString userFolder)
    : m_installed(std::move(installedDataSet))
    , m_user(QDir::cleanPath(std::move(userFolder)))
{
}

QStringList CityFolder::requiredFiles()
{
    return { QStringLiteral("base/data.dat"), QStringLiteral("gradnik.ini"), QStringLiteral("Default.lib"),
        QStringLiteral("Znaki.lib") };
}

// Checks presence only: each required file must exist and be non-empty, but its content is not
// examined. An empty file counts as missing.
bool CityFolder::isComplete(const QString &folder)
{
    const QDir dir(folder);
    for (const QString &file : requiredFiles()) {
        const QFileInfo info(dir.filePath(file));
        if (!info.isFile() || info.size() == 0)
            return false;
    }
    return true;
}

// Always returns false, so a caller can store the message and leave in one statement.
bool CityFolder::fail(const QString &text)
{
    m_error = text;
    return false;
}

// Returns true once the user's folder is complete, whether it already was or has just been copied.
// The copy is built beside the target and renamed into place last, so an interrupted copy never
// appears under the final name.
bool CityFolder::prepare()
{
    m_error.clear();
    m_movedAside.clear();
    // The usual start ends here, without taking the lock or touching the disk beyond these checks.
    if (isComplete(m_user))
        return true;
    if (!isComplete(m_installed))
        return fail(QStringLiteral("Данные города не найдены в папке «%1». Установите программу «Градник» заново.")
                        .arg(QDir::toNativeSeparators(m_installed)));

    const QFileInfo target(m_user);
    const QString parent = target.absolutePath();
    // The parent must exist first, because the lock file, the temporary copy and the moved-aside
    // folder are all created in it.
    if (!QDir().mkpath(parent) || !QFileInfo(parent).isDir())
        return fail(QStringLiteral("Не удаётся создать папку «%1». Проверьте, что она доступна для записи.")
                        .arg(QDir::toNativeSeparators(parent)));

    // Two starts at once: the second waits for the first one's copy instead of disturbing it.
    QLockFile lock(m_user + QStringLiteral(".lock"));
    // LockFailedError means another process still holds the lock after the wait; other errors mean
    // the lock file could not be created. The lock is released when the function returns.
    if (!lock.tryLock(kLockWaitMs))
        return fail(lock.error() == QLockFile::LockFailedError
                ? QStringLiteral("Папку города «%1» сейчас готовит другой запуск программы. Подождите немного "
                                 "и запустите программу ещё раз.")
                      .arg(QDir::toNativeSeparators(m_user))
                : QStringLiteral("Не удаётся записать в папку «%1». Проверьте, что она доступна для записи.")
                      .arg(QDir::toNativeSeparators(parent)));
    // Checked again under the lock, since the start we waited for may have finished the copy.
    if (isComplete(m_user))
        return true;
    // Must run with the lock held: otherwise it could delete the temporary folder another start is
    // still filling.
    removeLeftovers();

    if (!enoughSpaceFor(treeSize(m_installed) + kSpareBytes))
        return false;
    // A sibling of the target, so the final step is a plain rename. Until auto-removal is switched
    // off, every early return deletes the partial copy.
    QTemporaryDir copy(m_user + QStringLiteral(".part-XXXXXX"));
    if (!copy.isValid())
        return fail(QStringLiteral("Не удаётся создать временную папку рядом с «%1». Проверьте, что папка доступна "
                                   "для записи.")
                        .arg(QDir::toNativeSeparators(m_user)));
    if (!copyTree(m_installed, copy.path()))
        return false;

    // A damaged folder keeps its user database: it goes into the new copy, and the folder itself is
    // moved aside rather than deleted.
    const bool damaged = target.exists() || target.isSymLink();
    // The folder is known to be incomplete here. The symbolic link test also catches a dangling
    // link, for which exists() is false.
    if (damaged) {
        const QString userData = QDir(m_user).filePath(kUserDatabase);
        if (QFileInfo(userData).isFile()) {
            const QString into = QDir(copy.path()).filePath(kUserDatabase);
            // copyFile refuses to overwrite, so a database that came with the data set has to go
            // first.
            QFile::remove(into);
            if (!copyFile(userData, into))
                return false;
        }
        const QString stem = m_user + QStringLiteral(".damaged-")
            + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        QString aside = stem;
        // Two repairs within one second would share a stem; the later ones get "-2", "-3" and so
        // on.
        for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
            aside = stem + QStringLiteral("-%1").arg(n);
        if (!QDir().rename(m_user, aside))
            return fail(QStringLiteral("Папка города «%1» повреждена, и её не удаётся переименовать. Переименуйте "
                                       "или удалите её и запустите программу ещё раз.")
                            .arg(QDir::toNativeSeparators(m_user)));
        m_movedAside = aside;
    }
    // If this rename fails, the damaged folder is put back under its old name. m_movedAside stays
    // set only if that fails too.
    if (!QDir().rename(copy.path(), m_user)) {
        if (!m_movedAside.isEmpty() && QDir().rename(m_movedAside, m_user))
            m_movedAside.clear();
        return fail(QStringLiteral("Не удаётся переименовать папку «%1» в «%2».")
                        .arg(QDir::toNativeSeparators(copy.path()), QDir::toNativeSeparators(m_user)));
    }
    // The temporary path has become the user's folder, so there is nothing left to clean up.
    copy.setAutoRemove(false);
    return true;
}

void CityFolder::removeLeftovers() const
{
    const QFileInfo target(m_user);
    QDir parent(target.absolutePath());
    const QStringList parts = parent.entryList({ target.fileName() + QStringLiteral(".part-*") },
        QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : parts)
        QDir(parent.filePath(name)).removeRecursively();
}

bool CityFolder::enoughSpaceFor(qint64 bytes)
{
    const QStorageInfo storage(QFileInfo(m_user).absolutePath());
    // Unknown free space counts as enough; a disk that really is full then shows up as a write
    // error in copyFile.
    if (!storage.isValid() || storage.bytesAvailable() < 0 || storage.bytesAvailable() >= bytes)
        return true;
    return fail(QStringLiteral("На диске недостаточно места для папки города «%1»: нужно %2 МБ, свободно %3 МБ. "
                               "Освободите место на диске и запустите программу ещё раз.")
                    .arg(QDir::toNativeSeparators(m_user), megabytes(bytes), megabytes(storage.bytesAvailable())));
}

// Copies recursively into an existing folder and stops at the first failure, whose message is
// already set. Cleaning up the partial result is left to the caller.
bool CityFolder::copyTree(const QString &from, const QString &to)
{
    const QFileInfoList entries = QDir(from).entryInfoList(
        QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const QString into = QDir(to).filePath(entry.fileName());
        if (entry.isDir()) {
            if (!QDir().mkpath(into))
                return fail(QStringLiteral("Не удаётся создать папку «%1». Проверьте, что она доступна для записи.")
                                .arg(QDir::toNativeSeparators(into)));
            if (!copyTree(entry.filePath(), into))
                return false;
        } else if (!copyFile(entry.filePath(), into)) {
            return false;
        }
    }
    return true;
}

bool CityFolder::copyFile(const QString &from, const QString &to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Не удаётся прочитать файл «%1». Установите программу «Градник» заново.")
                        .arg(QDir::toNativeSeparators(from)));
    QFile out(to);
    // NewOnly makes opening fail if the target exists. A failed open skips the loop and goes on to
    // the error messages below.
    bool written = out.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    while (written && !in.atEnd()) {
        const QByteArray chunk = in.read(kChunk);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return fail(QStringLiteral("Не удаётся прочитать файл «%1». Установите программу «Градник» заново.")
                            .arg(QDir::toNativeSeparators(from)));
        // A short write counts as a failure.
        written = out.write(chunk) == chunk.size();
    }
    // Flushing brings out errors in data still buffered, before success is decided.
    if (written)
        written = out.flush();
    out.close();
    if (written && out.error() == QFileDevice::NoError)
        return true;
    const QStorageInfo storage(QFileInfo(to).absolutePath());
    // Guesses the cause after the failure: with 300 KiB free the user is told the disk is full,
    // with 5 MiB free the general message appears.
    if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < kChunk)
        return fail(QStringLiteral("Диск заполнен: файл «%1» не удаётся записать. Освободите место на диске и "
                                   "запустите программу ещё раз.")
                        .arg(QDir::toNativeSeparators(to)));
    return fail(QStringLiteral("Не удаётся записать файл «%1». Проверьте, что папка доступна для записи и на диске "
                               "есть место.")
                    .arg(QDir::toNativeSeparators(to)));
}
