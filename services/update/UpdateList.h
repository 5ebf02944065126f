#pragma once
// The rules of the update list: one archive name a line, read by character positions (1-based):
// 1 the kind ("P" a program update, any other letter data), 2-9 DateFrom as YYYYMMDD, 10 a
// separator, 11-18 DateTo as YYYYMMDD, the rest the extension. Plain functions, no widgets.

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

// One needed archive.
struct TDownloadFiles {
    QString FileName; // the whole line
    QDate DateTo;
    QDate DateFrom;
};

namespace updatelist {

// Reads the two dates of a list line. False for a line too short, with dates that are not
// dates, or whose name could leave the update folder or break an address (it becomes a file
// name in UPDATE/ and a path on the server): only letters, digits, "_", "-" and "." are taken.
bool parseLine(const QString &line, TDownloadFiles &entry);

// Whether the name is a program update.
inline bool isProgramUpdate(const QString &name) { return name.startsWith(QLatin1Char('P'), Qt::CaseInsensitive); }

// The lines of a list file (CR LF or LF, blanks trimmed, empty lines dropped).
QStringList splitList(const QByteArray &text);

// Lines sorted without regard to case, each kept when its name is not in the log (compared
// without regard to case) and its DateTo is later than the installed DATE_PUBLIC.
std::vector<TDownloadFiles> neededUpdates(QStringList lines, const QStringList &log, const QDate &datePublic);

// The update database inside a data archive: the archive name with its extension replaced by
// ".DAT".
QString databaseName(const QString &archiveName);

// The progress text beside the file bar: done*100 div total "%(" done div 1024 "КБ) из "
// total div 1024 "КБ".
QString progressText(qint64 done, qint64 total);

// Whether `name` is among the logged names, compared without regard to case (Cyrillic too).
bool inLog(const QString &name, const QStringList &log);

} // namespace updatelist
