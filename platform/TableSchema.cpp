// Catalogue and structure of the tables of a TDatabase: creation from declarations, reading the
// stored structure back, and restructuring a table to its declaration while keeping its rows.
//
// Index names are global in an SQLite file, so an index is stored as "<table>:<index>"; the part
// after the table name is the declared index name.

#include "TableCache.h"
#include "TableEngine.h"
#include "TableSql.h"

using tablesql::quoteIdentifier;

namespace {

// ReadStructure cuts off the same prefix to get the declared name back, so the two must change
// together.
QString storedIndexName(const QString &table, const QString &index) { return table + QLatin1Char(':') + index; }

// The name is passed apart from the declaration so that RestructureTable can build the declared
// structure under a temporary name.
QString createTableSql(const QString &tableName, const TTableDef &table)
{
    QStringList columns;
    for (const TFieldDef &field : table.Fields)
        columns << quoteIdentifier(field.Name) + QLatin1Char(' ') + tabletypes::columnClause(field);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdentifier(tableName), columns.join(QLatin1String(", ")));
}

// The field lookup is dereferenced without a test, so callers must first check that each index
// field is declared, as CreateTable and RestructureTable do. Primary yields a UNIQUE index rather
// than a PRIMARY KEY constraint, and ReadStructure maps uniqueness back to Primary.
QString createIndexSql(const QString &tableName, const TTableDef &table, const TIndexDef &index)
{
    QStringList columns;
    for (const QString &name : index.Fields)
        columns << quoteIdentifier(table.field(name)->Name);
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(index.Primary ? QStringLiteral("UNIQUE ") : QString(),
            quoteIdentifier(storedIndexName(tableName, index.Name)), quoteIdentifier(tableName),
            columns.join(QLatin1String(", ")));
}

// Expression that moves a stored column into a declared field of another type or size.
QString convertedColumn(const TFieldDef &target, const TFieldDef &source)
{
    const QString column = quoteIdentifier(source.Name);
    if (target.Type == source.Type && target.Size == source.Size)
        return column;
    switch (target.Type) {
    case TFieldType::Integer:
    case TFieldType::Word:
    case TFieldType::AutoInc:
    case TFieldType::Boolean:
        // These four types convert among themselves without a cast; a source of another type goes
        // through CAST.
        if (source.Type == TFieldType::Integer || source.Type == TFieldType::Word || source.Type == TFieldType::AutoInc
            || source.Type == TFieldType::Boolean)
            return column;
        return QStringLiteral("CAST(%1 AS INTEGER)").arg(column);
    case TFieldType::Float:
        return QStringLiteral("CAST(%1 AS REAL)").arg(column);
    case TFieldType::String:
        // For text, substr counts characters rather than bytes, so 'Садовая' moved into a field of
        // size 3 becomes 'Сад'.
        return QStringLiteral("substr(%1, 1, %2)").arg(column).arg(target.Size);
    case TFieldType::FixedString:
        // The cut comes before the trim, so spaces exposed by the cut go as well: 'ab  cd' at size
        // 4 is first 'ab  ' and then 'ab'.
        return QStringLiteral("rtrim(substr(%1, 1, %2), ' ')").arg(column).arg(target.Size);
    // Values for these targets are copied as stored, whatever the source type.
    case TFieldType::Date:
    case TFieldType::Time:
    case TFieldType::DateTime:
    case TFieldType::Memo:
    case TFieldType::Blob:
        break;
    }
    return column;
}

} // namespace

bool TDatabase::TableExists(const QString &tableName)
{
    if (!m_db)
        return false;
    // NOCASE folds only the ASCII letters, so a table name in Cyrillic must match in case. A
    // failed bind or step also gives false.
    Query q(*this, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
    return q.bind({tableName}) && q.step() == SQLITE_ROW;
}

QStringList TDatabase::TableNames()
{
    QStringList names;
    if (!m_db)
        return names;
    // The LIKE pattern leaves out SQLite's internal tables, such as sqlite_sequence, which appears
    // once a table uses AUTOINCREMENT.
    Query q(*this,
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                       "ORDER BY name"));
    while (q.step() == SQLITE_ROW)
        names << q.value(0).toString();
    return names;
}

bool TDatabase::CreateTable(const TTableDef &table)
{
    if (!m_db) {
        setError(SQLITE_MISUSE, QStringLiteral("База данных %1 не открыта").arg(m_databaseName));
        return false;
    }
    if (table.Fields.empty()) {
        setError(SQLITE_MISUSE, QStringLiteral("У таблицы %1 нет полей").arg(table.TableName));
        return false;
    }
    int autoIncrements = 0;
    for (const TFieldDef &field : table.Fields)
        if (field.Type == TFieldType::AutoInc)
            ++autoIncrements;
    // SQLite accepts AUTOINCREMENT only on an INTEGER PRIMARY KEY, of which a table can have one;
    // m_autoIncrementAllowed can rule it out for the whole database.
    if (autoIncrements > 1 || (autoIncrements == 1 && !m_autoIncrementAllowed)) {
        setError(SQLITE_MISUSE,
            QStringLiteral("Поле с автоувеличением недопустимо в таблице %1 базы %2")
                .arg(table.TableName, m_databaseName));
        return false;
    }
    // This must run before any index SQL is built, because createIndexSql dereferences the field
    // it looks up.
    for (const TIndexDef &index : table.Indexes) {
        for (const QString &name : index.Fields) {
            if (!table.field(name)) {
                setError(SQLITE_MISUSE,
                    QStringLiteral("Индекс %1 таблицы %2 ссылается на неизвестное поле %3")
                        .arg(index.Name, table.TableName, name));
                return false;
            }
        }
    }
    if (TableExists(table.TableName)) {
        setError(SQLITE_MISUSE, QStringLiteral("Таблица %1 уже существует").arg(table.TableName));
        return false;
    }
    // The table and its indexes are created in one transaction, and each early return below leaves
    // it uncommitted. The cache is reset only after a successful commit.
    TTransaction transaction(*this);
    if (!transaction.active() || !execute(createTableSql(table.TableName, table)))
        return false;
    for (const TIndexDef &index : table.Indexes)
        if (!execute(createIndexSql(table.TableName, table, index)))
            return false;
    if (!transaction.commit())
        return false;
    cacheFor(table.TableName)->reset();
    return true;
}

bool TDatabase::ReadStructure(const QString &tableName, TTableDef &out)
{
    if (!m_db)
        return false;
    QString storedName, sql;
    {
        Query q(*this,
            QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name = ? "
                           "COLLATE NOCASE"));
        if (!q.bind({tableName}) || q.step() != SQLITE_ROW) {
            setError(SQLITE_ERROR, QStringLiteral("Таблица %1 не найдена").arg(tableName));
            return false;
        }
        // The catalogue's spelling may differ in case from the requested name. It is used from
        // here on, including for the index prefix.
        storedName = q.value(0).toString();
        sql = q.value(1).toString();
    }
    const bool hasAutoIncrement = sql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
    // The result is cleared only after the table has been found, so a failed lookup leaves the
    // caller's structure untouched.
    out = TTableDef();
    out.TableName = storedName;
    {
        tablesql::Statement info(m_db, QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(storedName)));
        while (info.ok() && info.step() == SQLITE_ROW) {
            TFieldDef field;
            field.Name = info.value(1).toString();
            // Column 5 is the field's 1-based position in the primary key, or 0 if it is not part
            // of it.
            const bool primaryKey = info.value(5).toInt() == 1;
            if (!tabletypes::parseColumnTypeName(
                    info.value(2).toString(), hasAutoIncrement && primaryKey, field.Type, field.Size)) {
                // A column this layer never writes: a size no declaration has marks it as foreign.
                field.Type = TFieldType::Blob;
                field.Size = -1;
            }
            out.Fields.push_back(field);
        }
    }
    const QString prefix = storedName + QLatin1Char(':');
    tablesql::Statement list(m_db, QStringLiteral("PRAGMA index_list(%1)").arg(quoteIdentifier(storedName)));
    while (list.ok() && list.step() == SQLITE_ROW) {
        const QString stored = list.value(1).toString();
        // SQLite creates these itself for UNIQUE and PRIMARY KEY constraints, so they match no
        // declared index.
        if (stored.startsWith(QLatin1String("sqlite_autoindex_")))
            continue;
        TIndexDef index;
        // "HOUSES:ByStreet" in table HOUSES gives "ByStreet"; an index without the prefix keeps
        // its full name.
        index.Name = stored.startsWith(prefix, Qt::CaseInsensitive) ? stored.mid(prefix.size()) : stored;
        index.Primary = list.value(2).toInt() == 1;
        tablesql::Statement info(m_db, QStringLiteral("PRAGMA index_info(%1)").arg(quoteIdentifier(stored)));
        while (info.ok() && info.step() == SQLITE_ROW)
            index.Fields << info.value(2).toString();
        out.Indexes.push_back(index);
    }
    return true;
}

// Builds the declared structure as a second table, copies the shared fields into it, and then puts
// it in the old one's place, all in one transaction. Stored fields missing from the declaration
// are lost with their data, and newly declared fields are left out of the INSERT, so they get the
// column's default.
bool TDatabase::RestructureTable(const TTableDef &declared)
{
    TTableDef stored;
    if (!ReadStructure(declared.TableName, stored))
        return false;
    for (const TIndexDef &index : declared.Indexes) {
        for (const QString &name : index.Fields) {
            if (!declared.field(name)) {
                setError(SQLITE_MISUSE,
                    QStringLiteral("Индекс %1 таблицы %2 ссылается на неизвестное поле %3")
                        .arg(index.Name, declared.TableName, name));
                return false;
            }
        }
    }
    for (const TFieldDef &field : declared.Fields) {
        if (field.Type == TFieldType::AutoInc && !m_autoIncrementAllowed) {
            setError(SQLITE_MISUSE,
                QStringLiteral("Поле с автоувеличением недопустимо в таблице %1 базы %2")
                    .arg(declared.TableName, m_databaseName));
            return false;
        }
    }
    const QString name = stored.TableName;
    const QString temp = name + QStringLiteral(":restructure");
    // The two lists are filled in pairs, so the nth source expression feeds the nth target column.
    QStringList targets, sources;
    for (const TFieldDef &field : declared.Fields) {
        if (const TFieldDef *source = stored.field(field.Name)) {
            targets << quoteIdentifier(field.Name);
            sources << convertedColumn(field, *source);
        }
    }
    // SQLite refuses to drop a table while a statement on the same connection is still reading, so
    // the pool is emptied before the work starts.
    finalizePool();
    TTransaction transaction(*this);
    if (!transaction.active())
        return false;
    // A leftover table under the temporary name would make the CREATE fail.
    if (!execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoteIdentifier(temp)))
        || !execute(createTableSql(temp, declared)))
        return false;
    // Ordering by rowid inserts the rows in their old sequence. With no shared field there is
    // nothing to copy, and the new table starts empty.
    if (!targets.isEmpty()
        && !execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 ORDER BY rowid")
                        .arg(quoteIdentifier(temp), targets.join(QLatin1String(", ")),
                            sources.join(QLatin1String(", ")), quoteIdentifier(name))))
        return false;
    // Dropping the old table also drops its indexes, which frees their names for the loop below.
    // The rename has to come before that loop, since the indexes are created on the final table
    // name.
    if (!execute(QStringLiteral("DROP TABLE %1").arg(quoteIdentifier(name)))
        || !execute(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteIdentifier(temp), quoteIdentifier(name))))
        return false;
    for (const TIndexDef &index : declared.Indexes)
        if (!execute(createIndexSql(name, declared, index)))
            return false;
    const bool committed = transaction.commit();
    // The reset happens even if the commit failed; the result still reports the failure.
    cacheFor(name)->reset();
    return committed;
}
