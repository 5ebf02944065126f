#pragma once
// Small helpers over the SQLCipher C interface used by the table layer: identifier quoting,
// prepared statements with bound values, reading columns into QVariant, and the collation and
// functions every connection registers.

#define SQLITE_HAS_CODEC 1
#include <QString>
#include <QVariant>
#include <sqlcipher/sqlite3.h>
#include <vector>

namespace tablesql {

// "name" with embedded quotes doubled. Used for table, column and index names taken from
// declarations or from the database's own catalogue, never for values.
QString quoteIdentifier(const QString &name);

// Binds a stored-form value (null, int, qint64, bool, double, QString, QByteArray) to parameter
// `index` (1-based).
int bindValue(sqlite3_stmt *stmt, int index, const QVariant &value);
int bindValues(sqlite3_stmt *stmt, const std::vector<QVariant> &values);
// The column as int / qint64 / double / QString (UTF-8) / QByteArray, or null.
QVariant columnValue(sqlite3_stmt *stmt, int column);

// Registers the CP1251 collation and the GRADNIK_UPPER function on a connection.
int registerExtensions(sqlite3 *db);

// Compares two UTF-8 texts in CP1251 byte order (characters outside the code page follow all of
// its characters, by code point).
int compareCp1251(const char *a, int aLength, const char *b, int bLength);

// A prepared statement that is finalized when it goes out of scope.
class Statement
{
public:
    Statement() = default;
    Statement(sqlite3 *db, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&other) noexcept;

    bool ok() const { return m_stmt != nullptr; }
    int prepareResult() const { return m_prepareResult; }
    sqlite3_stmt *get() const { return m_stmt; }
    int bind(const std::vector<QVariant> &values) { return bindValues(m_stmt, values); }
    // sqlite3_step's result.
    int step() { return sqlite3_step(m_stmt); }
    QVariant value(int column) const { return columnValue(m_stmt, column); }
    qint64 int64(int column) const { return sqlite3_column_int64(m_stmt, column); }

private:
    sqlite3_stmt *m_stmt = nullptr;
    int m_prepareResult = SQLITE_OK;
};

} // namespace tablesql
