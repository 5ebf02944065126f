/*
 * Opens, creates and closes one encrypted SQLite file and runs transactions and statements on it.
 * Open sends found and freshly created files alike through openExisting, which sets m_db only
 * after its last step has succeeded; a non-null m_db marks an open connection. m_touched ties
 * transactions to the row caches: BeginTransaction adds a level, noteWrite files a changed cache
 * under the innermost level, Commit passes the set outwards and Rollback resets its caches. Query
 * objects borrow prepared statements from m_pool and give them back on destruction.
 */
#include "TableEngine.h"

#include "TableCache.h"
#include "TableSql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Cipher settings written into every file at creation and required to open it. The password is
// kept in the settings file beside the databases, so a slow key derivation would protect
// nothing that reading that file does not give away; the random 10-character password carries
// the strength. 4000 PBKDF2 rounds keep opening both files well inside the start-up budget.
// 4096-byte pages halve the per-page cipher work of the engine's 1024-byte default.
constexpr const char *kCodecSettings = "PRAGMA cipher_page_size = 4096; PRAGMA kdf_iter = 4000;";

// Written into every database this layer makes (the letters "GRNK").
constexpr const char *kApplicationId = "PRAGMA application_id = 1196576331;";

bool isNotADatabase(int code)
{
    // SQLite keeps the primary code in the low byte of an extended one: 267 (SQLITE_CORRUPT_VTAB)
    // & 0xFF gives 11, SQLITE_CORRUPT.
    const int primary = code & 0xFF;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

bool syncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
    if (fd < 0)
        return false;
    // fsync acts on the file, not on this descriptor's own writes, so data written earlier through
    // the engine's handle is flushed too.
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Makes a rename in `folder` durable.
void syncFolder(const QString &folder)
{
    // O_DIRECTORY makes the open fail on anything but a folder. A failure is ignored, as the
    // rename itself has already taken place.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

// The test runs one way, from declared to stored, so the arguments cannot be swapped: declared {A}
// against stored {A, B} matches, the reverse does not.
bool schemaMatches(const TTableDef &declared, const TTableDef &stored)
{
    for (const TFieldDef &field : declared.Fields) {
        const TFieldDef *s = stored.field(field.Name);
        if (!s || s->Type != field.Type || s->Size != field.Size)
            return false;
    }
    for (const TIndexDef &index : declared.Indexes) {
        const TIndexDef *s = stored.index(index.Name);
        // Equal lengths must be established first, because the loop below indexes both lists with
        // the same i.
        if (!s || s->Fields.size() != index.Fields.size())
            return false;
        // Fields are compared position by position: an index over (A, B) does not match one over
        // (B, A).
        for (qsizetype i = 0; i < index.Fields.size(); ++i)
            if (s->Fields[i].compare(index.Fields[i], Qt::CaseInsensitive) != 0)
                return false;
    }
    return true;
}

TDatabase::TDatabase(const QString &databaseName)
    : m_databaseName(databaseName)
{
}

TDatabase::~TDatabase() { Close(); }

// Only the settings are copied. The handle, file key, caches, statement pool and transaction
// levels stay empty until the new object is opened itself.
std::unique_ptr<TDatabase> TDatabase::sibling() const
{
    auto other = std::make_unique<TDatabase>(m_databaseName);
    other->m_fileName = m_fileName;
    other->m_password = m_password;
    other->m_tempFilesDisabled = m_tempFilesDisabled;
    other->m_autoIncrementAllowed = m_autoIncrementAllowed;
    return other;
}

void TDatabase::setDatabaseFileName(const QString &fileName)
{
    // The open connection belongs to the old file, so a new name ends it and rolls back its open
    // transactions. Setting the same name again leaves the connection alone.
    if (fileName != m_fileName)
        Close();
    m_fileName = fileName;
}

void TDatabase::setError(int code, const QString &text)
{
    m_lastErrorCode = code;
    m_lastError = text;
}

QString TDatabase::sqliteMessage() const { return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString(); }

// The key has to come before anything that reads pages. Success here does not prove the password
// right, since SQLCipher checks it only when a page is first read; openExisting does that with its
// probe.
bool TDatabase::applyCodecSettings(sqlite3 *db)
{
    const QByteArray password = m_password.toUtf8();
    if (sqlite3_key_v2(db, "main", password.constData(), int(password.size())) != SQLITE_OK)
        return false;
    return sqlite3_exec(db, kCodecSettings, nullptr, nullptr, nullptr) == SQLITE_OK;
}

TOpenStatus TDatabase::Open(bool createIfMissing)
{
    // Reopening starts from nothing: open transactions are rolled back and the previous error is
    // cleared, so LastError describes this attempt alone.
    Close();
    setError(0, QString());
    const QFileInfo info(m_fileName);
    if (m_fileName.isEmpty()) {
        setError(SQLITE_CANTOPEN, QStringLiteral("Не задан файл базы данных %1").arg(m_databaseName));
        return TOpenStatus::Failed;
    }
    if (!info.exists()) {
        if (!createIfMissing) {
            setError(SQLITE_CANTOPEN, QStringLiteral("Файл базы данных %1 не найден").arg(m_fileName));
            return TOpenStatus::Failed;
        }
        if (!createFile())
            return TOpenStatus::Failed;
        // The new file goes through the same keying, probe and settings as any other; Created is
        // reported only if that succeeds, otherwise the failing status is passed on.
        const TOpenStatus status = openExisting();
        return status == TOpenStatus::Opened ? TOpenStatus::Created : status;
    }
    if (!info.isFile()) {
        setError(SQLITE_CANTOPEN, QStringLiteral("%1 не является файлом").arg(m_fileName));
        return TOpenStatus::Failed;
    }
    // SQLite accepts a zero-length file as a valid empty database, so the probe in openExisting
    // would not catch this case.
    if (info.size() == 0) {
        setError(SQLITE_NOTADB, QStringLiteral("Файл %1 пуст и не является базой данных").arg(m_fileName));
        return TOpenStatus::NotADatabase;
    }
    return openExisting();
}

TOpenStatus TDatabase::openExisting()
{
    // The handle stays local until every step has succeeded, so Connected() remains false on each
    // failing path.
    sqlite3 *db = nullptr;
    const QByteArray path = QFile::encodeName(m_fileName);
    int rc = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    auto fail = [&](TOpenStatus status, int code, const QString &text) {
        setError(code, text);
        // sqlite3_open_v2 can hand back a handle even when it fails, so it is closed here too. The
        // probe statement may still exist at this point; sqlite3_close_v2 tolerates that, while
        // sqlite3_close would refuse with SQLITE_BUSY.
        if (db)
            sqlite3_close_v2(db);
        return status;
    };
    if (rc != SQLITE_OK)
        return fail(TOpenStatus::Failed, rc, QStringLiteral("Файл базы данных %1 не открывается").arg(m_fileName));
    if (!applyCodecSettings(db))
        return fail(TOpenStatus::Failed, sqlite3_errcode(db),
            QStringLiteral("Не удалось задать ключ базы данных %1").arg(m_fileName));

    // The first read decrypts the catalogue: a wrong password, a damaged file or a file that is
    // no database fails here, before anything could be written.
    {
        tablesql::Statement probe(db, QStringLiteral("SELECT count(*) FROM sqlite_master"));
        rc = probe.ok() ? probe.step() : probe.prepareResult();
        // count(*) yields a row even for an empty catalogue (the value 0), so any other result is
        // an error.
        if (rc != SQLITE_ROW) {
            const int code = probe.ok() ? sqlite3_extended_errcode(db) : rc;
            // Either code may reveal an unreadable file; both are reported as SQLITE_NOTADB, so
            // callers see one code for this status.
            if (isNotADatabase(code) || isNotADatabase(rc))
                return fail(TOpenStatus::NotADatabase, SQLITE_NOTADB,
                    QStringLiteral("Файл %1 не удаётся прочитать: неверный пароль, файл повреждён "
                                   "или не является базой данных")
                        .arg(m_fileName));
            return fail(TOpenStatus::Failed, code,
                QStringLiteral("Ошибка чтения базы данных %1: %2")
                    .arg(m_fileName, QString::fromUtf8(sqlite3_errmsg(db))));
        }
    }

    // An 8 MB page cache: the views keep the rows they read in their own row cache, so the
    // engine mostly needs the pages of the indexes it walks.
    QByteArray pragmas = "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA foreign_keys = OFF; "
                         "PRAGMA cache_size = -8192;";
    if (m_tempFilesDisabled)
        pragmas += " PRAGMA temp_store = MEMORY;";
    // This must stay after the probe, because switching to WAL can write to the file. A negative
    // cache_size counts in KiB: -8192 is 8 MB.
    rc = sqlite3_exec(db, pragmas.constData(), nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_busy_timeout(db, 5000);
    if (rc == SQLITE_OK)
        rc = tablesql::registerExtensions(db);
    if (rc != SQLITE_OK)
        return fail(TOpenStatus::Failed, rc,
            QStringLiteral("Ошибка настройки базы данных %1: %2")
                .arg(m_fileName, QString::fromUtf8(sqlite3_errmsg(db))));
    m_db = db;
    // The canonical path resolves symbolic links, so connections that reach the file by different
    // paths get the same key and share row caches.
    m_fileKey = QFileInfo(m_fileName).canonicalFilePath();
    return TOpenStatus::Opened;
}

bool TDatabase::createFile()
{
    const QFileInfo info(m_fileName);
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder)) {
        setError(SQLITE_CANTOPEN, QStringLiteral("Не удалось создать папку %1").arg(folder));
        return false;
    }
    // Made under a temporary name and renamed once complete. A leftover of an interrupted
    // creation is ours and never the database itself.
    const QString temp = info.absoluteFilePath() + QStringLiteral(".creating");
    // The log and shared-memory files go as well, so the new temporary file does not start beside
    // the log of an older one.
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(temp + QLatin1String(suffix));

    sqlite3 *db = nullptr;
    const QByteArray path = QFile::encodeName(temp);
    int rc = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    bool ok = rc == SQLITE_OK && applyCodecSettings(db);
    if (ok) {
        // The engine need not sync the temporary file: it is synced once, whole, before the rename.
        const QByteArray init = QByteArray("PRAGMA synchronous = OFF; PRAGMA journal_mode = WAL; ") + kApplicationId;
        ok = sqlite3_exec(db, init.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // Taken before the close, since the message belongs to the handle.
    const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
    // Closing the last connection moves the WAL content into the main file, which makes that one
    // file complete and fit for renaming. The close stands left of && so that it runs even when ok
    // is already false.
    if (db)
        ok = sqlite3_close(db) == SQLITE_OK && ok;
    // The order matters: the content is on disk before the final name appears. QFile::rename does
    // not overwrite, so a file that has meanwhile appeared under that name makes the creation fail
    // instead of being replaced.
    if (ok)
        ok = QFileInfo(temp).size() > 0 && syncFile(temp) && QFile::rename(temp, info.absoluteFilePath());
    if (!ok) {
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(temp + QLatin1String(suffix));
        // rc holds only the result of the open call; failures in later steps are reported as
        // SQLITE_CANTOPEN.
        setError(rc == SQLITE_OK ? SQLITE_CANTOPEN : rc,
            QStringLiteral("Не удалось создать файл базы данных %1 %2").arg(m_fileName, message));
        return false;
    }
    syncFolder(folder);
    return true;
}

// Covers idle statements only. One that is borrowed by a living Query is not in the pool and is
// finalized by that Query's destructor.
void TDatabase::finalizePool()
{
    for (auto &list : m_pool)
        for (sqlite3_stmt *stmt : list)
            sqlite3_finalize(stmt);
    m_pool.clear();
}

void TDatabase::Close()
{
    if (!m_db)
        return;
    // Each Rollback removes one level, so the loop ends. It needs m_db still set, and it resets
    // the caches that hold uncommitted changes.
    while (!m_touched.empty())
        Rollback();
    finalizePool();
    m_caches.clear();
    // A Query may still hold a statement here; sqlite3_close_v2 then puts off freeing the
    // connection until that statement is finalized.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

std::shared_ptr<TableCache> TDatabase::cacheFor(const QString &tableName)
{
    // Upper-casing makes names that differ only in case share one entry. m_fileKey is set by a
    // successful open, so that has to come first.
    const QString key = tableName.toUpper();
    auto it = m_caches.constFind(key);
    if (it != m_caches.constEnd())
        return it.value();
    std::shared_ptr<TableCache> cache = TableCache::forTable(m_fileKey, tableName);
    m_caches.insert(key, cache);
    return cache;
}

void TDatabase::noteWrite(const std::shared_ptr<TableCache> &cache)
{
    // Outside a transaction there is nothing to roll back, so nothing is recorded. The level is a
    // set, so repeated writes to one table count once.
    if (!m_touched.empty())
        m_touched.back().insert(cache);
}

bool TDatabase::execute(const QString &sql, const std::vector<QVariant> &binds)
{
    if (!m_db) {
        setError(SQLITE_MISUSE, QStringLiteral("База данных %1 не открыта").arg(m_databaseName));
        return false;
    }
    tablesql::Statement stmt(m_db, sql);
    if (!stmt.ok()) {
        setError(stmt.prepareResult(), sqliteMessage());
        return false;
    }
    if (stmt.bind(binds) != SQLITE_OK) {
        setError(sqlite3_errcode(m_db), sqliteMessage());
        return false;
    }
    int rc;
    // Result rows are discarded, but stepping on to SQLITE_DONE is needed for the statement to run
    // to its end.
    while ((rc = stmt.step()) == SQLITE_ROW) { }
    if (rc != SQLITE_DONE) {
        setError(sqlite3_extended_errcode(m_db), sqliteMessage());
        return false;
    }
    return true;
}

bool TDatabase::readBlob(const QString &tableName, const QString &columnName, qint64 rowid, QByteArray &out)
{
    out.clear();
    if (!m_db) {
        setError(SQLITE_MISUSE, QStringLiteral("База данных %1 не открыта").arg(m_databaseName));
        return false;
    }
    sqlite3_blob *blob = nullptr;
    const QByteArray table = tableName.toUtf8();
    const QByteArray column = columnName.toUtf8();
    int rc = sqlite3_blob_open(m_db, "main", table.constData(), column.constData(), rowid, 0, &blob);
    if (rc == SQLITE_OK) {
        const int size = sqlite3_blob_bytes(blob);
        out.resize(size);
        rc = sqlite3_blob_read(blob, out.data(), size, 0);
    }
    if (rc != SQLITE_OK) {
        setError(rc, sqliteMessage());
        out.clear();
    }
    // If the open failed, blob is null and closing it does nothing. The error text has been copied
    // by now, so the close cannot disturb it.
    sqlite3_blob_close(blob);
    return rc == SQLITE_OK;
}

bool TDatabase::BeginTransaction()
{
    // The depth before the call picks the statement: 0 gives BEGIN IMMEDIATE, 1 gives SAVEPOINT
    // gradnik_1, 2 gives gradnik_2. IMMEDIATE takes the write lock at once, so a conflict with
    // another writer shows here and not halfway through the changes.
    const int level = int(m_touched.size());
    const QString sql
        = level == 0 ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("SAVEPOINT gradnik_%1").arg(level);
    if (!execute(sql))
        return false;
    // Added only after the SQL has succeeded, so the size of m_touched equals the engine's nesting
    // depth.
    m_touched.emplace_back();
    return true;
}

bool TDatabase::Commit()
{
    if (m_touched.empty())
        return false;
    // One less than the depth is the number BeginTransaction used: with two levels open this is 1,
    // hence RELEASE gradnik_1.
    const int level = int(m_touched.size()) - 1;
    const QString sql = level == 0 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE gradnik_%1").arg(level);
    if (!execute(sql)) {
        // Rollback runs SQL that may overwrite the error, so the cause of the failed commit is
        // saved and put back. The level is gone afterwards and the caller must not roll it back
        // again.
        const QString error = m_lastError;
        const int code = m_lastErrorCode;
        Rollback();
        setError(code, error);
        return false;
    }
    std::set<std::shared_ptr<TableCache>> touched = std::move(m_touched.back());
    m_touched.pop_back();
    // An inner commit can still be undone by an outer rollback, so its caches move to the
    // enclosing level. After the outermost commit the set is simply dropped.
    if (!m_touched.empty())
        m_touched.back().insert(touched.begin(), touched.end());
    return true;
}

void TDatabase::Rollback()
{
    if (m_touched.empty())
        return;
    const int level = int(m_touched.size()) - 1;
    if (level == 0) {
        execute(QStringLiteral("ROLLBACK"));
    } else {
        // ROLLBACK TO undoes the changes but leaves the savepoint open; the RELEASE after it
        // removes the savepoint, so engine and m_touched stay at the same depth.
        execute(QStringLiteral("ROLLBACK TO gradnik_%1").arg(level));
        execute(QStringLiteral("RELEASE gradnik_%1").arg(level));
    }
    // The caches were patched as the writes happened and now hold rows the file no longer has.
    // They are reset whatever the SQL returned, since SQLite may already have rolled back by
    // itself after a serious error.
    for (const std::shared_ptr<TableCache> &cache : m_touched.back())
        cache->reset();
    m_touched.pop_back();
}

bool TDatabase::IntegrityCheck(QString *report)
{
    if (!m_db)
        return false;
    tablesql::Statement stmt(m_db, QStringLiteral("PRAGMA integrity_check"));
    QStringList lines;
    while (stmt.ok() && stmt.step() == SQLITE_ROW)
        lines << stmt.value(0).toString();
    if (report)
        *report = lines.join(QLatin1Char('\n'));
    // Exactly one line "ok" passes; a statement that fails to prepare leaves the list empty and
    // gives false.
    return lines == QStringList {QStringLiteral("ok")};
}

TDatabase::Query::Query(TDatabase &database, const QString &sql)
    : m_db(database)
    , m_sql(sql)
{
    if (!database.m_db)
        return;
    auto it = database.m_pool.find(sql);
    if (it != database.m_pool.end() && !it.value().empty()) {
        // The statement leaves the pool while in use, so a second Query with the same SQL, nested
        // in the first, prepares its own. The destructor has already reset a pooled one and
        // cleared its bindings.
        m_stmt = it.value().back();
        it.value().pop_back();
        return;
    }
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(database.m_db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr) != SQLITE_OK) {
        database.setError(sqlite3_errcode(database.m_db), database.sqliteMessage());
        if (m_stmt)
            sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

TDatabase::Query::~Query()
{
    if (!m_stmt)
        return;
    // Reset ends the run and releases its read lock, but keeps the bound values; they are cleared
    // separately so the next borrower does not inherit them.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    if (m_db.m_db)
        m_db.m_pool[m_sql].push_back(m_stmt);
    else
        sqlite3_finalize(m_stmt);
}

bool TDatabase::Query::bind(const std::vector<QVariant> &values)
{
    if (!m_stmt)
        return false;
    // Bind before the first step: SQLite refuses to bind on a running statement, and only the
    // destructor resets it.
    if (tablesql::bindValues(m_stmt, values) != SQLITE_OK) {
        m_db.setError(sqlite3_errcode(m_db.m_db), m_db.sqliteMessage());
        return false;
    }
    return true;
}

int TDatabase::Query::step()
{
    // A code other than SQLITE_ROW also ends a caller's row loop when there is no statement.
    if (!m_stmt)
        return SQLITE_MISUSE;
    const int rc = sqlite3_step(m_stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        m_db.setError(sqlite3_extended_errcode(m_db.m_db), m_db.sqliteMessage());
    return rc;
}

// Meaningful only after step() has returned SQLITE_ROW; columns count from 0.
QVariant TDatabase::Query::value(int column) const { return tablesql::columnValue(m_stmt, column); }

// SQLite converts as it reads, so a NULL comes out as 0 and cannot be told from a stored zero;
// value() is the way to tell them apart.
qint64 TDatabase::Query::int64(int column) const { return sqlite3_column_int64(m_stmt, column); }
