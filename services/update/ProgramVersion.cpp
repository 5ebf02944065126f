/*
 * Ties program versions to archive names and picks updates by them. archiveName writes the form
 * that fromName reads back, and both list functions judge program entries by the version in the
 * name, leaving the dates aside. Versions are compared normalized, so 2.1 and 2.1.0 are equal.
 */
#include "ProgramVersion.h"

#include <QRegularExpression>
#include <algorithm>

namespace programversion {

QVersionNumber running() { return QVersionNumber::fromString(QStringLiteral(GRADNIK_VERSION)); }

// For 3 May 2024 and version 2.1 this gives P20240503_99991231_v2.1.zip.
QString archiveName(const QDate &date, const QVersionNumber &version)
{
    // DateTo lies far ahead, so the list's date rule (DateTo later than DATE_PUBLIC) never hides it.
    return QStringLiteral("P") + date.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("_99991231_v")
        + version.toString() + QStringLiteral(".zip");
}

QVersionNumber fromName(const QString &name)
{
    // One to four parts of at most nine digits each, so that every part fits an int; any other
    // name gives a null version.
    static const QRegularExpression pattern(QStringLiteral("^P\\d{8}_\\d{8}_v(\\d{1,9}(?:\\.\\d{1,9}){0,3})\\.zip$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(name);
    return match.hasMatch() ? QVersionNumber::fromString(match.captured(1)) : QVersionNumber();
}

QVersionNumber fromText(const QByteArray &text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d{1,9}(?:\\.\\d{1,9}){0,3}$"));
    const QString line = QString::fromLatin1(text.left(64)).trimmed();
    // The size test covers the whole text, so a longer one is refused even if its first 64 bytes
    // hold a version. "2.1" with a line break passes, "2.1 beta" does not.
    return text.size() <= 64 && pattern.match(line).hasMatch() ? QVersionNumber::fromString(line) : QVersionNumber();
}

int newestProgramUpdate(const std::vector<TDownloadFiles> &entries, const QVersionNumber &current)
{
    int best = -1;
    // Starting from the current version means only a newer entry can win; of equal versions the
    // first stays, and -1 means there is none.
    QVersionNumber bestVersion = current.normalized();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!updatelist::isProgramUpdate(entries[i].FileName))
            continue;
        const QVersionNumber declared = fromName(entries[i].FileName);
        const QVersionNumber version = declared.normalized();
        if (!declared.isNull() && version > bestVersion) {
            best = int(i);
            bestVersion = version;
        }
    }
    return best;
}

// Works on its own copy and keeps the order of what remains, but positions shift, so an index from
// newestProgramUpdate holds only for the list it was given.
std::vector<TDownloadFiles> withoutStalePrograms(std::vector<TDownloadFiles> entries, const QVersionNumber &current)
{
    std::erase_if(entries, [&](const TDownloadFiles &entry) {
        if (!updatelist::isProgramUpdate(entry.FileName))
            return false;
        const QVersionNumber declared = fromName(entry.FileName);
        return declared.isNull() || declared.normalized() <= current.normalized();
    });
    return entries;
}

} // namespace programversion
