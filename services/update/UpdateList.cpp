/*
 * Turns the text of the update list into the archives still to be installed. splitList makes the
 * lines, neededUpdates sorts and filters them, and parseLine reads the dates of each line the log
 * does not hold. databaseName and progressText derive a file name and a label from plain values.
 */
#include "UpdateList.h"

#include "Cp1251.h"

#include <algorithm>

namespace {

bool safeName(const QString &name)
{
    if (name.contains(QLatin1String("..")))
        return false;
    return std::all_of(name.begin(), name.end(), [](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.');
    });
}

QDate readDate(const QString &digits)
{
    // isDigit also accepts digits of other scripts, hence the second test for ASCII.
    for (QChar c : digits)
        if (!c.isDigit() || c.unicode() > 127)
            return {};
    // Read as the day.month.year text the list's dates stand for.
    const QString text = digits.mid(6, 2) + QLatin1Char('.') + digits.mid(4, 2) + QLatin1Char('.') + digits.left(4);
    return QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
}

} // namespace

namespace updatelist {

bool parseLine(const QString &line, TDownloadFiles &entry)
{
    // 18 characters reach the end of DateTo. "D20240101_20240131.zip" gives mid(1, 8) = "20240101"
    // and mid(10, 8) = "20240131".
    if (line.size() < 18 || !safeName(line))
        return false;
    const QDate from = readDate(line.mid(1, 8));
    const QDate to = readDate(line.mid(10, 8));
    if (!from.isValid() || !to.isValid())
        return false;
    entry.FileName = line;
    entry.DateFrom = from;
    entry.DateTo = to;
    return true;
}

QStringList splitList(const QByteArray &text)
{
    QStringList lines;
    for (const QByteArray &raw : text.split('\n')) {
        const QString line = cp1251::decode(raw).trimmed();
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

bool inLog(const QString &name, const QStringList &log)
{
    const QString key = cp1251::upper(name);
    return std::any_of(log.begin(), log.end(), [&](const QString &logged) { return cp1251::upper(logged) == key; });
}

std::vector<TDownloadFiles> neededUpdates(QStringList lines, const QStringList &log, const QDate &datePublic)
{
    std::stable_sort(lines.begin(), lines.end(),
        [](const QString &a, const QString &b) { return cp1251::upper(a) < cp1251::upper(b); });
    std::vector<TDownloadFiles> needed;
    for (const QString &line : lines) {
        if (inLog(line, log))
            continue;
        TDownloadFiles entry;
        // A DateTo equal to datePublic is dropped as already installed. Without a valid datePublic
        // the dates do not limit anything.
        if (parseLine(line, entry) && (!datePublic.isValid() || entry.DateTo > datePublic))
            needed.push_back(entry);
    }
    return needed;
}

QString databaseName(const QString &archiveName)
{
    // Only the last dot counts: "D20240101_20240131.zip" becomes "D20240101_20240131.DAT".
    const int dot = archiveName.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? archiveName : archiveName.left(dot)) + QStringLiteral(".DAT");
}

QString progressText(qint64 done, qint64 total)
{
    // 1536000 of 3072000 bytes gives "50%(1500КБ) из 3000КБ"; a total of zero or less shows 0
    // percent instead of dividing by it.
    const qint64 percent = total > 0 ? done * 100 / total : 0;
    return QStringLiteral("%1%(%2КБ) из %3КБ").arg(percent).arg(done / 1024).arg(total / 1024);
}

} // namespace updatelist
