#pragma once
// TDatabase: one named, password-protected database file of the table layer (SQLCipher).
//
// Safety rules the class keeps:
//   - An existing file is opened read-write without the create flag; right after keying, the
//     catalogue is read. A file that is not a database, is damaged, or was keyed with another
//     password fails there, is closed and is never written (status NotADatabase); an empty file
//     counts as not a database.
//   - A missing file is made under a temporary name (keyed, in WAL mode) and renamed into place
//     only once it is a complete database, so a crash never leaves a half-made file behind.
//   - Every write is a transaction in write-ahead-log mode with synchronous=FULL: a committed
//     change survives a killed process, and an interrupted one is rolled back on the next open.
//   - Values are always bound; only identifiers from declarations or from the database's own
//     catalogue are written into SQL text, quoted.

#include "TableTypes.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <set>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
class TableCache;

enum class TOpenStatus {
    Opened, // an existing database was opened
    Created, // the file did not exist and an empty database was made
    NotADatabase, // the file exists but cannot be read with this password: left untouched
    Failed, // any other failure (missing file without create, no access, disk error)
};

// Whether the structure of a stored table agrees with its declaration: every declared field
// has a stored field of the same name (case ignored), type and size, and every declared index a
// stored index of the same name and field list (case ignored; options are not compared).
// Stored fields and indexes that are not declared do not matter.
bool schemaMatches(const TTableDef &declared, const TTableDef &stored);

class TDatabase
{
public:
    explicit TDatabase(const QString &databaseName = QString());
    ~TDatabase();
    TDatabase(const TDatabase &) = delete;
    TDatabase &operator=(const TDatabase &) = delete;

    // The alias views name the database by.
    QString DatabaseName() const { return m_databaseName; }
    void setDatabaseName(const QString &name) { m_databaseName = name; }
    QString DatabaseFileName() const { return m_fileName; }
    void setDatabaseFileName(const QString &fileName);
    void setPassword(const QString &password) { m_password = password; }
    // Temporary files of the engine are kept in memory.
    bool TempFilesDisabled() const { return m_tempFilesDisabled; }
    void setTempFilesDisabled(bool on) { m_tempFilesDisabled = on; }
    // Tables with an auto-increment field may be created (the user's database only).
    bool AutoIncrementAllowed() const { return m_autoIncrementAllowed; }
    void setAutoIncrementAllowed(bool on) { m_autoIncrementAllowed = on; }

    // A database object for the same file with the same password and settings, not opened yet:
    // a second connection, e.g. for reading on another thread (a connection serves one thread).
    std::unique_ptr<TDatabase> sibling() const;

    TOpenStatus Open(bool createIfMissing);
    void Close();
    bool Connected() const { return m_db != nullptr; }

    // Text of the last failure (Russian, for messages) and SQLite's result code of it.
    QString LastError() const { return m_lastError; }
    int LastErrorCode() const { return m_lastErrorCode; }

    // ---- Catalogue and structure (TableSchema.cpp) -----------------------------------------------
    bool TableExists(const QString &tableName);
    QStringList TableNames();
    // Creates the table with its fields and indexes. Refused (false) for a table that exists, an
    // index over an unknown field, more than one auto-increment field, or an auto-increment field
    // where AutoIncrementAllowed is off.
    bool CreateTable(const TTableDef &table);
    // The stored structure of a table (fields in stored order, indexes by their declared names).
    bool ReadStructure(const QString &tableName, TTableDef &out);
    // Rebuilds the table to exactly the declared fields and indexes, keeping its rows: values
    // move to the field of the same name (converted to its type, texts cut to its size), fields
    // no longer declared are dropped. One transaction: on any failure the table stays as it was.
    bool RestructureTable(const TTableDef &declared);

    // ---- Transactions ---------------------------------------------------------------------------
    // Nested transactions are savepoints; only the outermost commit makes changes durable.
    bool BeginTransaction();
    bool Commit();
    void Rollback();
    int TransactionDepth() const { return int(m_touched.size()); }

    // ---- Used by the table views ----------------------------------------------------------------
    sqlite3 *handle() const { return m_db; }
    // The shared row cache of a table of this file.
    std::shared_ptr<TableCache> cacheFor(const QString &tableName);
    // Records that a table changed inside the current transaction (its cache is reset if the
    // transaction is rolled back).
    void noteWrite(const std::shared_ptr<TableCache> &cache);
    // Runs one statement with bound values; false (and LastError) on failure. Statements that
    // change rows this way bypass the row caches: the caller resets them.
    bool execute(const QString &sql, const std::vector<QVariant> &binds = {});
    // The bytes of a blob or text value, read from the file straight into `out` (a large value is
    // not first gathered into a buffer of the engine's and then copied). False (and LastError)
    // when the row or the column is missing or the value is neither blob nor text.
    bool readBlob(const QString &tableName, const QString &columnName, qint64 rowid, QByteArray &out);
    // `PRAGMA integrity_check`: true when the answer is "ok"; the answer goes to `report`.
    bool IntegrityCheck(QString *report = nullptr);
    void setError(int code, const QString &text);

    // A prepared statement borrowed from the connection's pool for the lifetime of the object.
    class Query
    {
    public:
        Query(TDatabase &database, const QString &sql);
        ~Query();
        Query(const Query &) = delete;
        Query &operator=(const Query &) = delete;
        bool ok() const { return m_stmt != nullptr; }
        bool bind(const std::vector<QVariant> &values);
        // sqlite3_step's result code.
        int step();
        QVariant value(int column) const;
        qint64 int64(int column) const;

    private:
        TDatabase &m_db;
        QString m_sql;
        sqlite3_stmt *m_stmt = nullptr;
    };

private:
    TOpenStatus openExisting();
    bool createFile();
    bool applyCodecSettings(sqlite3 *db);
    void finalizePool();
    QString sqliteMessage() const;

    QString m_databaseName;
    QString m_fileName;
    QString m_fileKey; // canonical path, the key of the shared row caches
    QString m_password;
    bool m_tempFilesDisabled = false;
    bool m_autoIncrementAllowed = true;
    sqlite3 *m_db = nullptr;
    QString m_lastError;
    int m_lastErrorCode = 0;
    QHash<QString, std::shared_ptr<TableCache>> m_caches; // upper-case table name -> cache
    QHash<QString, std::vector<sqlite3_stmt *>> m_pool; // idle prepared statements by SQL
    std::vector<std::set<std::shared_ptr<TableCache>>> m_touched; // one entry per open transaction level
};

// Begins a transaction and rolls it back on destruction unless commit() was called.
class TTransaction
{
public:
    explicit TTransaction(TDatabase &database)
        : m_db(database)
        , m_active(database.BeginTransaction())
    {
    }
    ~TTransaction()
    {
        if (m_active)
            m_db.Rollback();
    }
    TTransaction(const TTransaction &) = delete;
    TTransaction &operator=(const TTransaction &) = delete;
    bool active() const { return m_active; }
    bool commit()
    {
        if (!m_active)
            return false;
        m_active = false;
        return m_db.Commit();
    }

private:
    TDatabase &m_db;
    bool m_active;
};
