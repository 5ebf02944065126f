/*
 * Stores the state of a program swap as a small text file that survives a kill or power cut.
 * Writing builds the whole text, syncs it under a temporary name and renames it over the journal,
 * so the previous state stays readable until the new one is complete. Reading accepts only what
 * the writer can produce and checks each path before handing it on. A process-wide hook runs
 * before each change made here.
 */
#include "SwapJournal.h"

#include "ProgramReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kJournal = QStringLiteral(".gradnik-swap");
const QByteArray kHeader = "gradnik-swap 1";
// 16 << 20 is 16777216 bytes; the size is checked before readAll() so that an oversized file is
// never loaded into memory.
constexpr qint64 kMaxJournalBytes = 16 << 20;

std::function<void()> &stepHook()
{
    static std::function<void()> hook;
    return hook;
}

const char *stateName(programreplace::SwapJournal::State state)
{
    switch (state) {
    case programreplace::SwapJournal::State::Staging:
        return "staging";
    case programreplace::SwapJournal::State::Swapping:
        return "swapping";
    case programreplace::SwapJournal::State::Committed:
        return "committed";
    }
    // Reached only for a value outside the enum; readJournal() refuses the resulting "state "
    // line.
    return "";
}

// A relative path that stays inside the folder.
bool insideFolder(const QString &path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QChar(0)))
        return false;
    // Empty parts are kept by split(), so "a//b" and "a/" are refused along with "a/../b".
    for (const QString &part : path.split(QLatin1Char('/')))
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    return true;
}

// A line break in a name becomes %0A, so a path cannot split its line; "/" stays readable.
QByteArray encode(const QString &path) { return path.toUtf8().toPercentEncoding("/"); }

} // namespace

namespace programreplace {

void setStepHook(std::function<void()> hook) { stepHook() = std::move(hook); }

void step()
{
    if (stepHook())
        stepHook()();
}

QString journalPath(const QString &folder) { return QDir(folder).filePath(kJournal); }

bool syncPath(const QString &path)
{
    // Read-only, because a folder cannot be opened for writing, yet fsync() on it is what makes
    // renames inside it durable.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool writeJournal(const QString &folder, const SwapJournal &journal)
{
    QByteArray text = kHeader + "\nstate " + stateName(journal.state) + "\n";
    for (const QString &dir : journal.madeDirs)
        text += "dir " + encode(dir) + "\n";
    for (const SwapJournal::Entry &entry : journal.entries)
        text += "file " + QByteArray(entry.hadOld ? "1 " : "0 ") + encode(entry.path) + "\n";
    const QString path = journalPath(folder);
    const QString beside = path + QStringLiteral(".tmp");
    step();
    {
        QFile file(beside);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size() || !file.flush()
            || ::fsync(file.handle()) != 0)
            return false;
    }
    step();
    // False can also mean that the rename happened and only the folder sync failed, so the new
    // state may already be visible.
    return ::rename(QFile::encodeName(beside).constData(), QFile::encodeName(path).constData()) == 0
        && syncPath(folder);
}

bool readJournal(const QString &folder, SwapJournal &journal, bool *present)
{
    journal = SwapJournal();
    QFile file(journalPath(folder));
    *present = file.exists();
    if (!*present)
        return true;
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxJournalBytes)
        return false;
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.size() < 2 || lines[0] != kHeader)
        return false;
    const QByteArray state = lines[1];
    if (state == "state staging")
        journal.state = SwapJournal::State::Staging;
    else if (state == "state swapping")
        journal.state = SwapJournal::State::Swapping;
    else if (state == "state committed")
        journal.state = SwapJournal::State::Committed;
    else
        return false;
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        if (line.isEmpty())
            continue;
        if (line.startsWith("dir ")) {
            // Decoded before the check, so "%2E%2E" is caught as "..".
            const QString path = QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(4)));
            if (!insideFolder(path))
                return false;
            journal.madeDirs << path;
        } else if (line.startsWith("file 0 ") || line.startsWith("file 1 ")) {
            const QString path = QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(7)));
            if (!insideFolder(path))
                return false;
            // In "file 1 a/b" index 5 holds the flag and the path starts at index 7.
            journal.entries.push_back({path, line.at(5) == '1'});
        } else {
            return false;
        }
    }
    return true;
}

bool removeJournal(const QString &folder)
{
    step();
    const QString path = journalPath(folder);
    QFile::remove(path + QStringLiteral(".tmp"));
    // An already absent journal counts as removed, so the call can be repeated.
    return (QFile::remove(path) || !QFileInfo::exists(path)) && syncPath(folder);
}

} // namespace programreplace
