/*
 * Compares two states of a publisher database, packs files into signed archives and writes the
 * signed list that clients download. An update database made by makeUpdateDatabase is handed by
 * its caller to publishArchive, which zips and signs it under the "update" folder; publishProgram
 * goes the same way after adding a version file. writeIndex works from what lies in that folder,
 * so it has to run after the archives are in place. The functions share no state in memory: they
 * meet through the files on disk and the key file. Errors come back as a false or empty result
 * with a text in `error`.
 */
#include "Publish.h"

#include "ProgramVersion.h"
#include "Signature.h"
#include "SignedList.h"
#include "TableEngine.h"
#include "TableSql.h"
#include "UpdateList.h"
#include "Zip.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>
#include <vector>

namespace {

using tablesql::quoteIdentifier;

// Lets a caller report and leave in one statement, `return fail(...)`. A null `error` is accepted
// and the text is then dropped.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Open(false) has to answer Opened; another status counts as a failure, so a database that had to
// be made anew would not pass as a source of the comparison.
bool openExisting(TDatabase &db, const QString &file, const QString &password, QString *error)
{
    db.setDatabaseFileName(file);
    db.setPassword(password);
    db.setAutoIncrementAllowed(false);
    if (db.Open(false) != TOpenStatus::Opened)
        return fail(error, QStringLiteral("База %1 не открывается: %2").arg(file, db.LastError()));
    return true;
}

// True means that the file could be read, not that the key is usable. The callers learn the latter
// from an empty signature, and report it there.
bool readSecretKey(const QString &keyFile, QByteArray &secret, QString *error)
{
    QFile key(keyFile);
    if (!key.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("Не удаётся прочитать ключ %1").arg(keyFile));
    secret = signature::fromText(QString::fromLatin1(key.read(4096)));
    return true;
}

// Replaces a file with the bytes, all or nothing.
bool writeWhole(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // A short write stops the chain before commit(), and QSaveFile then drops its temporary file
    // and leaves the old contents of `path` alone.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// Takes the date from the first row of the configuration table. left(10) cuts off a time part:
// "2024-05-01T10:30:00" becomes "2024-05-01". A failed query, an empty table or unreadable text
// gives an invalid date, which callers must test for.
QDate datePublic(TDatabase &db)
{
    TDatabase::Query q(db, QStringLiteral("SELECT \"DATE_PUBLIC\" FROM \"Data.adt\" ORDER BY rowid LIMIT 1"));
    if (!q.ok() || q.step() != SQLITE_ROW)
        return {};
    return QDate::fromString(q.value(0).toString().left(10), Qt::ISODate);
}

using Row = std::vector<QVariant>;

// The rows of a table as values of `columns` (missing columns read null), by ID.
bool readRows(TDatabase &db, const QString &table, const QStringList &columns, const TTableDef &def,
    std::vector<Row> &rows)
{
    QStringList select;
    // NULL holds the place of a column this table lacks, so index i means the same field in rows
    // read from either database. The comparison by position in makeUpdateDatabase depends on it.
    for (const QString &c : columns)
        select << (def.field(c) ? quoteIdentifier(def.field(c)->Name) : QStringLiteral("NULL"));
    TDatabase::Query q(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(select.join(QStringLiteral(", ")),
                                quoteIdentifier(table)));
    if (!q.ok())
        return false;
    int rc;
    while ((rc = q.step()) == SQLITE_ROW) {
        Row row;
        row.reserve(size_t(columns.size()));
        for (int i = 0; i < columns.size(); ++i)
            row.push_back(q.value(i));
        rows.push_back(std::move(row));
    }
    // The loop also ends when a step fails, so the last code decides: SQLITE_DONE means the table
    // was read to its end. On false, `rows` may hold a part of it and must not be used, as missing
    // rows would look deleted.
    return rc == SQLITE_DONE;
}

// Returns the name as the list spells it, not as it was asked for, or a null string when there is
// no match.
QString find(const QStringList &list, const QString &name)
{
    for (const QString &item : list)
        if (item.compare(name, Qt::CaseInsensitive) == 0)
            return item;
    return {};
}

} // namespace

namespace publish {

QString keygen(const QString &keyFile, QString *error)
{
    const signature::KeyPair pair = signature::generateKeyPair();
    if (pair.SecretKey.isEmpty()) {
        fail(error, QStringLiteral("Не удаётся создать ключ"));
        return {};
    }
    QSaveFile secret(keyFile);
    if (!secret.open(QIODevice::WriteOnly)) {
        fail(error, QStringLiteral("Не удаётся записать %1").arg(keyFile));
        return {};
    }
    // The rights are narrowed before the key bytes are written, so the secret does not lie even
    // for a moment in a file that others may read.
    secret.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    secret.write(signature::toText(pair.SecretKey).toLatin1() + '\n');
    QSaveFile pub(keyFile + QStringLiteral(".pub"));
    const QString publicText = signature::toText(pair.PublicKey);
    // The order of the conditions is the order of the work: the secret key is put in place first,
    // and the .pub file is opened only if that succeeded.
    if (!secret.commit() || !pub.open(QIODevice::WriteOnly) || pub.write(publicText.toLatin1() + '\n') < 0
        || !pub.commit()) {
        fail(error, QStringLiteral("Не удаётся записать ключи %1").arg(keyFile));
        return {};
    }
    return publicText;
}

bool makeUpdateDatabase(const QString &oldFile, const QString &newFile, const QString &password, const QString &out,
    DiffStats *stats, QString *error)
{
    TDatabase oldDb(QStringLiteral("OLD")), newDb(QStringLiteral("NEW"));
    if (!openExisting(oldDb, oldFile, password, error) || !openExisting(newDb, newFile, password, error))
        return false;
    DiffStats local;
    // Counting goes to a local when the caller wants no statistics, so the code below needs no
    // null tests. The reset keeps counts of an earlier call from adding up.
    DiffStats &s = stats ? *stats : local;
    s = DiffStats();
    s.DateFrom = datePublic(oldDb);
    s.DateTo = datePublic(newDb);

    // A file left from an earlier run has to go, because the open below accepts nothing but
    // Created.
    QFile::remove(out);
    TDatabase outDb(QStringLiteral("UPDATE"));
    outDb.setDatabaseFileName(out);
    outDb.setPassword(password);
    outDb.setAutoIncrementAllowed(false);
    if (outDb.Open(true) != TOpenStatus::Created)
        return fail(error, QStringLiteral("Не удаётся создать %1: %2").arg(out, outDb.LastError()));
    TTransaction transaction(outDb);
    const QStringList oldTables = oldDb.TableNames();
    const QString flagName = QStringLiteral("FlagModify");
    for (const QString &table : newDb.TableNames()) {
        // For a table that is new in NEW this stays empty, and so do oldDef and oldRows; its rows
        // then all count as changed. The loop follows the tables of NEW, so a table found only in
        // OLD produces nothing.
        const QString oldTable = find(oldTables, table);
        TTableDef newDef, oldDef;
        if (!newDb.ReadStructure(table, newDef))
            return fail(error, newDb.LastError());
        if (!oldTable.isEmpty() && !oldDb.ReadStructure(oldTable, oldDef))
            return fail(error, oldDb.LastError());
        const bool config = table.compare(QStringLiteral("Data.adt"), Qt::CaseInsensitive) == 0;
        const int idIndex = newDef.fieldIndex(QStringLiteral("ID"));
        // Rows are matched by ID, so a table without it cannot be compared. The configuration
        // table is exempt, as its first rows are compared directly.
        if (!config && idIndex < 0)
            continue;
        TTableDef outDef;
        outDef.TableName = newDef.TableName;
        outDef.Fields = newDef.Fields;
        // The rows bring their IDs along from NEW, so the column becomes a plain integer that
        // stores the given value and does not number by itself.
        for (TFieldDef &f : outDef.Fields)
            if (f.Type == TFieldType::AutoInc)
                f.Type = TFieldType::Integer;
        // The flag is appended at the end, so the fields of newDef keep their indexes in outDef.
        // markedRow copies values by position and relies on this.
        if (!outDef.field(flagName))
            outDef.Fields.push_back({flagName, TFieldType::String, 1});
        const int flagIndex = outDef.fieldIndex(flagName);
        QStringList columns;
        for (const TFieldDef &f : newDef.Fields)
            columns << f.Name;
        std::vector<Row> newRows, oldRows;
        // Both reads use the column list of NEW. A field that OLD lacks comes back null there, so
        // a row with a value in it counts as changed.
        if (!readRows(newDb, table, columns, newDef, newRows))
            return fail(error, newDb.LastError());
        if (!oldTable.isEmpty() && !readRows(oldDb, oldTable, columns, oldDef, oldRows))
            return fail(error, oldDb.LastError());

        // Rows to write: values of outDef's fields.
        std::vector<Row> marked;
        // Either index is -1 when the table has no such field. No column position equals -1, so
        // the tests below then skip nothing.
        const int flagInNew = newDef.fieldIndex(flagName);
        const int dateModify = newDef.fieldIndex(QStringLiteral("DateModify"));
        // Widens a row of NEW's fields to outDef's and sets the flag last, over any value the
        // source had there. With the fields ID, Name and an added FlagModify, {5, "A"} marked "M"
        // becomes {5, "A", "M"}.
        auto markedRow = [&](const Row &values, const char *flag) {
            Row row(outDef.Fields.size());
            for (size_t i = 0; i < values.size(); ++i)
                row[i] = values[i];
            row[size_t(flagIndex)] = QString::fromLatin1(flag);
            return row;
        };
        if (config) {
            if (newRows.empty())
                continue;
            const Row &now = newRows.front();
            // Starts with nulls, and only the fields that differ are filled in. Null stands for
            // "unchanged" in this record, which is why a null in NEW is not counted as a change
            // below.
            Row changed(now.size());
            bool any = false;
            for (size_t i = 0; i < now.size(); ++i) {
                if (int(i) == flagInNew)
                    continue;
                // With no old row nothing is the same, so every non-null field of the new record
                // is written.
                const bool same = !oldRows.empty() && oldRows.front()[i] == now[i];
                if (!same && !now[i].isNull()) {
                    changed[i] = now[i];
                    any = true;
                }
            }
            if (any) {
                marked.push_back(markedRow(changed, "M"));
                ++s.Changed;
            }
        } else {
            // Maps the ID as text to a position in oldRows, so an ID stored as a number in one
            // database and as text in the other still matches. For a repeated ID the later row
            // replaces the earlier.
            QHash<QString, size_t> oldById;
            for (size_t i = 0; i < oldRows.size(); ++i)
                oldById.insert(oldRows[i][size_t(idIndex)].toString(), i);
            QSet<QString> newIds;
            for (const Row &row : newRows) {
                const QString id = row[size_t(idIndex)].toString();
                newIds.insert(id);
                const auto it = oldById.constFind(id);
                bool same = it != oldById.constEnd();
                if (same) {
                    const Row &before = oldRows[it.value()];
                    for (size_t i = 0; i < row.size() && same; ++i)
                        if (int(i) != flagInNew && int(i) != dateModify && !(before[i] == row[i]))
                            same = false;
                }
                if (!same) {
                    marked.push_back(markedRow(row, "M"));
                    ++s.Changed;
                }
            }
            // This pass needs newIds complete, so it has to follow the loop over newRows;
            // otherwise rows that still exist would be marked as deleted.
            for (const Row &row : oldRows) {
                if (newIds.contains(row[size_t(idIndex)].toString()))
                    continue;
                Row gone(newDef.Fields.size());
                gone[size_t(idIndex)] = row[size_t(idIndex)];
                marked.push_back(markedRow(gone, "D"));
                ++s.Deleted;
            }
        }
        // A table without differences is not created in the update at all.
        if (marked.empty())
            continue;
        if (!outDb.CreateTable(outDef))
            return fail(error, outDb.LastError());
        QStringList names, marks;
        for (const TFieldDef &f : outDef.Fields) {
            names << quoteIdentifier(f.Name);
            marks << QStringLiteral("?");
        }
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(quoteIdentifier(outDef.TableName), names.join(QStringLiteral(", ")),
                                       marks.join(QStringLiteral(", ")));
        // The values are bound by position, and both the row and the column names follow the order
        // of outDef.Fields.
        for (const Row &row : marked)
            if (!outDb.execute(insert, row))
                return fail(error, outDb.LastError());
    }
    // The tables and rows written above belong to one transaction, so they become part of the file
    // together, here. The close follows because the caller goes on to rename and pack the file.
    if (!transaction.commit())
        return fail(error, outDb.LastError());
    outDb.Close();
    return true;
}

// For 'D', 5 January 2024 and 12 February 2024 the name is D20240105_20240212.zip. An invalid date
// would leave its digits out, so callers check the dates first.
QString archiveName(QChar kind, const QDate &from, const QDate &to)
{
    return QString(kind) + from.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('_')
        + to.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".zip");
}

bool publishArchive(const QString &folder, const QString &name, const QStringList &files, const QString &password,
    const QString &keyFile, QString *error)
{
    // The key is read before anything is created, so an unreadable key file leaves the folder as
    // it was.
    QByteArray secret;
    if (!readSecretKey(keyFile, secret, error))
        return false;
    const QString updates = QDir(folder).filePath(QStringLiteral("update"));
    if (!QDir().mkpath(updates))
        return fail(error, QStringLiteral("Не удаётся создать папку %1").arg(updates));
    std::vector<std::pair<QString, QString>> entries;
    // The entry keeps the file name without its directories: build/bin/app.exe is stored as
    // app.exe.
    for (const QString &file : files)
        entries.emplace_back(QFileInfo(file).fileName(), file);
    const QString archive = QDir(updates).filePath(name);
    if (!ziparchive::create(archive, entries, password, error))
        return false;
    // Signing needs the finished archive on disk, so it follows the packing. The name is passed in
    // as well, which ties the signature to the name the archive is published under.
    const QByteArray sig = signature::signFile(secret, name, archive);
    if (sig.isEmpty())
        return fail(error, QStringLiteral("Не удаётся подписать архив: ключ %1 не подходит").arg(keyFile));
    if (!writeWhole(archive + QStringLiteral(".sig"), signature::toText(sig).toLatin1() + '\n'))
        return fail(error, QStringLiteral("Не удаётся записать подпись архива %1").arg(name));
    return true;
}

bool publishProgram(const QString &folder, const QStringList &files, const QVersionNumber &version, const QDate &date,
    const QString &password, const QString &keyFile, QString *name, QString *error)
{
    // The version is declared twice, both under the signature: in the name and in VERSION inside.
    const QString versionName = programversion::versionFileName();
    // Checked before any work, because a second entry of the same name would make it unclear which
    // version the archive declares.
    for (const QString &file : files)
        if (QFileInfo(file).fileName() == versionName)
            return fail(error, QStringLiteral("Файл %1 архив получает сам, из номера версии").arg(versionName));
    // The directory is deleted when this object goes out of scope, so it has to live until
    // publishArchive has packed the version file.
    QTemporaryDir work;
    QFile versionFile(work.filePath(versionName));
    // flush() pushes the buffered bytes out, so a full disk shows up here and not as an empty
    // version file inside a signed archive.
    if (!work.isValid() || !versionFile.open(QIODevice::WriteOnly)
        || versionFile.write(version.toString().toLatin1() + '\n') < 0 || !versionFile.flush())
        return fail(error, QStringLiteral("Не удаётся записать %1").arg(versionFile.fileName()));
    versionFile.close();
    const QString archive = programversion::archiveName(date, version);
    if (!publishArchive(folder, archive, files + QStringList {versionFile.fileName()}, password, keyFile, error))
        return false;
    if (name)
        *name = archive;
    return true;
}

bool writeIndex(const QString &folder, const QString &keyFile, QStringList *names, QString *error)
{
    QByteArray secret;
    if (!readSecretKey(keyFile, secret, error))
        return false;
    const QDir updates(QDir(folder).filePath(QStringLiteral("update")));
    std::vector<std::pair<QString, qint64>> archives;
    QStringList list;
    // Sorting by name gives the same order for the same set of archives, whatever order the file
    // system returns.
    for (const QString &file : updates.entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name)) {
        TDownloadFiles entry;
        // Archives whose names the list's own parser does not accept stay in the folder but are
        // not listed.
        if (updatelist::parseLine(file, entry)) {
            list << file;
            archives.emplace_back(file, QFileInfo(updates.filePath(file)).size());
        }
    }
    // The release grows with every publication: past the one before, and with the clock, so that
    // a folder made anew still outnumbers what the clients have taken.
    QFile previous(updates.filePath(signedlist::kListName));
    // With no list there yet, the previous release counts as 0 and the clock decides.
    const qint64 before = previous.open(QIODevice::ReadOnly) ? signedlist::releaseOf(previous.read(signedlist::kMaxListBytes)) : 0;
    // The digits of the UTC time read as one number that grows with time, without jumps from
    // daylight saving. If the previous release is 20240501120000 and the clock says
    // 20240501115959, max() gives 20240501120001, so a clock set back does not lower the release.
    const qint64 now = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLongLong();
    const QByteArray text = signedlist::compose(std::max(before + 1, now), archives);
    const QByteArray sig = signature::signData(secret, signedlist::kListName, text);
    if (sig.isEmpty())
        return fail(error, QStringLiteral("Не удаётся подписать список: ключ %1 не подходит").arg(keyFile));
    // The signature first: a client that fetches between the two writes sees a mismatch and is
    // refused, never an old list with a new signature taken.
    if (!writeWhole(updates.filePath(signedlist::kSignatureName), signature::toText(sig).toLatin1() + '\n')
        || !writeWhole(updates.filePath(signedlist::kListName), text))
        return fail(error, QStringLiteral("Не удаётся записать список в %1").arg(updates.path()));
    if (names)
        *names = list;
    return true;
}

} // namespace publish
