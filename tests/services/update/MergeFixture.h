#pragma once
// Small publisher databases for the merge tests and the merge kill child: firms, addresses and
// the configuration record, a live state and an update with every kind of change.

#include "TableEngine.h"
#include "TableSql.h"

#include <QFile>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace mergefixture {

inline QString password() { return QStringLiteral("Test-Pass1"); }

inline TTableDef firms()
{
    TTableDef t;
    t.TableName = QStringLiteral("Main.ADT");
    t.Fields = {{"ID", TFieldType::Integer, 0}, {"Name", TFieldType::String, 40}, {"Raiting", TFieldType::Integer, 0},
        {"Statja", TFieldType::Memo, 0}, {"FlagModify", TFieldType::String, 1}};
    t.Indexes = {{"IDINDEX", {"ID"}, true}, {"NAMEINDEX", {"Name"}, false}};
    return t;
}

inline TTableDef addresses()
{
    TTableDef t;
    t.TableName = QStringLiteral("Address.ADT");
    t.Fields = {{"ID", TFieldType::Integer, 0}, {"FIRM", TFieldType::Integer, 0}, {"House", TFieldType::String, 12},
        {"FlagModify", TFieldType::String, 1}};
    t.Indexes = {{"IDINDEX", {"ID"}, true}};
    return t;
}

inline TTableDef config()
{
    TTableDef t;
    t.TableName = QStringLiteral("Data.adt");
    t.Fields = {{"NAMEPROJECT", TFieldType::String, 50}, {"DATE_PUBLIC", TFieldType::Date, 0},
        {"Scale", TFieldType::Float, 0}, {"AutoUpdate", TFieldType::Boolean, 0},
        {"FlagModify", TFieldType::String, 1}};
    return t;
}

// A route table the fixed merge order does not name.
inline TTableDef routes()
{
    TTableDef t;
    t.TableName = QStringLiteral("Transport.ADT");
    t.Fields = {{"ID", TFieldType::Integer, 0}, {"Name", TFieldType::String, 60}, {"FlagModify", TFieldType::String, 1}};
    t.Indexes = {{"IDINDEX", {"ID"}, true}};
    return t;
}

inline bool open(TDatabase &db, const QString &path, bool create)
{
    db.setDatabaseFileName(path);
    db.setPassword(password());
    db.setAutoIncrementAllowed(false);
    const TOpenStatus status = db.Open(create);
    return status == TOpenStatus::Opened || status == TOpenStatus::Created;
}

inline bool insert(TDatabase &db, const QString &table, const QStringList &columns, const std::vector<QVariant> &values)
{
    QStringList names, marks;
    for (const QString &c : columns) {
        names << tablesql::quoteIdentifier(c);
        marks << QStringLiteral("?");
    }
    return db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(tablesql::quoteIdentifier(table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
        values);
}

// A new database file holding the four tables, empty.
inline bool createWithTables(TDatabase &db, const QString &path)
{
    QFile::remove(path);
    if (!open(db, path, true))
        return false;
    for (const TTableDef &def : {firms(), addresses(), config(), routes()})
        if (!db.CreateTable(def))
            return false;
    return true;
}

// The live data: `count` firms with one address each, and the configuration record.
inline bool makeLive(const QString &path, int count)
{
    TDatabase db(QStringLiteral("BASE"));
    if (!createWithTables(db, path))
        return false;
    TTransaction t(db);
    const QStringList firmColumns = {"ID", "Name", "Raiting", "Statja"};
    for (int i = 1; i <= count; ++i) {
        if (!insert(db, "Main.ADT", firmColumns, {i, QStringLiteral("Фирма %1").arg(i), i % 5, QByteArray("статья")})
            || !insert(db, "Address.ADT", {"ID", "FIRM", "House"}, {i, i, QString::number(i % 90)}))
            return false;
    }
    if (!insert(db, "Data.adt", {"NAMEPROJECT", "DATE_PUBLIC", "Scale", "AutoUpdate"},
            {QStringLiteral("Город"), QStringLiteral("2026-12-01"), 50.0, 1})
        || !insert(db, "Transport.ADT", {"ID", "Name"}, {1, QStringLiteral("Автобус 1")}))
        return false;
    return t.commit();
}

// An update over makeLive's data: firms `first`..`first+changed-1` renamed (new IDs past the
// live ones appended), every tenth of the next `deleted` firms deleted with its address, rows
// with an empty flag and deletes of unknown IDs, and a configuration record that only moves the
// date and the scale.
inline bool makeUpdate(const QString &path, int first, int changed, int deleted, const QString &datePublic)
{
    TDatabase db(QStringLiteral("UPDATE"));
    if (!createWithTables(db, path))
        return false;
    TTransaction t(db);
    const QStringList firmColumns = {"ID", "Name", "Raiting", "Statja", "FlagModify"};
    for (int i = first; i < first + changed; ++i)
        if (!insert(db, "Main.ADT", firmColumns, {i, QStringLiteral("Новая фирма %1").arg(i), 9, QByteArray("новая"), "M"})
            || !insert(db, "Address.ADT", {"ID", "FIRM", "House", "FlagModify"}, {i, i, QStringLiteral("1А"), "M"}))
            return false;
    for (int i = first + changed; i < first + changed + deleted; i += 10)
        if (!insert(db, "Main.ADT", {"ID", "FlagModify"}, {i, "D"})
            || !insert(db, "Address.ADT", {"ID", "FlagModify"}, {i, "D"}))
            return false;
    if (!insert(db, "Main.ADT", {"ID", "FlagModify"}, {999999, "D"}) // not in the live data
        || !insert(db, "Main.ADT", firmColumns, {1, QStringLiteral("без пометки"), 0, QVariant(), ""})
        || !insert(db, "Data.adt", {"DATE_PUBLIC", "Scale", "FlagModify"}, {datePublic, 75.0, "M"})
        || !insert(db, "Transport.ADT", {"ID", "Name", "FlagModify"}, {2, QStringLiteral("Трамвай 2"), "M"}))
        return false;
    return t.commit();
}

// Every row of every table, in table and rowid order, as text: equal dumps are equal data.
inline QStringList dump(const QString &path)
{
    TDatabase db(QStringLiteral("DUMP"));
    if (!open(db, path, false))
        return {QStringLiteral("<cannot open>")};
    QStringList out;
    QStringList tables = db.TableNames();
    tables.sort();
    for (const QString &table : tables) {
        TTableDef def;
        if (!db.ReadStructure(table, def))
            return {QStringLiteral("<no structure>")};
        TDatabase::Query q(db, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(tablesql::quoteIdentifier(table)));
        while (q.ok() && q.step() == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < int(def.Fields.size()); ++c) {
                const QVariant v = q.value(c);
                row << (v.isNull() ? QStringLiteral("~") : v.toString());
            }
            out << table + QLatin1Char('|') + row.join(QLatin1Char('|'));
        }
    }
    return out;
}

} // namespace mergefixture
