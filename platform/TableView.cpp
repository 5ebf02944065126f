// TTableView: configuration, opening, the row list and moving, reading fields, look-ups.
// Editing and the TField accessors are in TableViewEdit.cpp.

#include "TableView.h"

#include "TableEngine.h"
#include "TableSql.h"

#include <QDebug>

using tablesql::quoteIdentifier;

// Gives each declared field an entry in m_meta and m_fields at the same position, so for data
// fields the field index equals the index in the table definition. Look-up and calculated fields
// are appended later and get the indexes after them. table must not be null.
TTableView::TTableView(const QString &name, TDatabase *database, TTableDef *table)
    : m_name(name)
    , m_db(database)
    , m_def(table)
{
    Q_ASSERT(table);
    m_databaseName = database ? database->DatabaseName() : QString();
    for (size_t i = 0; i < m_def->Fields.size(); ++i) {
        FieldMeta meta;
        meta.name = m_def->Fields[i].Name;
        meta.kind = TFieldKind::Data;
        meta.defIndex = int(i);
        m_meta.push_back(meta);
        m_fields.push_back(TField(this, int(i)));
        m_nameIndex.insert(meta.name.toUpper(), int(i));
    }
}

TTableView::~TTableView() { Close(); }

void TTableView::fail(TViewError kind, const QString &text)
{
    m_errorKind = kind;
    m_errorText = text;
}

// Closes first, so that a pending edit is cancelled against the old database. The cache is dropped
// here as well because Close() returns early on an inactive view, and look-ups can have given such
// a view a cache.
void TTableView::setDatabase(TDatabase *database)
{
    if (database == m_db)
        return;
    Close();
    m_db = database;
    m_cache.reset();
}

// The map is keyed by upper-case names, so whatever adds a field has to insert its name in upper
// case too.
int TTableView::FieldIndex(const QString &name) const { return m_nameIndex.value(name.toUpper(), -1); }

TField *TTableView::FindField(const QString &name)
{
    const int i = FieldIndex(name);
    return i < 0 ? nullptr : &m_fields[size_t(i)];
}

// For an unknown name this logs a warning and returns the shared m_invalidField, so callers always
// get a reference; use FindField() to test whether a field exists.
TField &TTableView::FieldByName(const QString &name)
{
    const int i = FieldIndex(name);
    if (i < 0) {
        qWarning("Table view %s has no field %s", qPrintable(m_name), qPrintable(name));
        return m_invalidField;
    }
    return m_fields[size_t(i)];
}

// Adds a text field whose value comes from another view: the row there whose lookupKeyField equals
// this view's keyField supplies resultField. keyField must be a data field, since fieldValue()
// reads it through storedValue(). The look-up view has to outlive the reads of this field.
TField &TTableView::addLookupField(const QString &name, int size, const QString &keyField, TTableView *lookupView,
    const QString &lookupKeyField, const QString &resultField)
{
    Q_ASSERT(FieldIndex(name) < 0 && FieldIndex(keyField) >= 0 && lookupView);
    FieldMeta meta;
    meta.name = name;
    meta.kind = TFieldKind::Lookup;
    meta.type = TFieldType::String;
    meta.size = size;
    meta.keyField = FieldIndex(keyField);
    meta.lookupView = lookupView;
    meta.lookupKeyField = lookupKeyField;
    meta.resultField = resultField;
    const int index = int(m_meta.size());
    m_meta.push_back(meta);
    m_fields.push_back(TField(this, index));
    m_nameIndex.insert(name.toUpper(), index);
    return m_fields.back();
}

// The value is computed anew at each read by calling compute with this view, and nothing is
// cached. An empty function gives a null value.
TField &TTableView::addCalculatedField(
    const QString &name, TFieldType type, int size, std::function<QVariant(TTableView &)> compute)
{
    Q_ASSERT(FieldIndex(name) < 0);
    FieldMeta meta;
    meta.name = name;
    meta.kind = TFieldKind::Calculated;
    meta.type = type;
    meta.size = size;
    meta.compute = std::move(compute);
    const int index = int(m_meta.size());
    m_meta.push_back(meta);
    m_fields.push_back(TField(this, index));
    m_nameIndex.insert(name.toUpper(), index);
    return m_fields.back();
}

// ---- Order, filter, link ----------------------------------------------------------------------------

bool TTableView::setIndexName(const QString &indexName)
{
    clearError();
    QString name;
    if (!indexName.isEmpty()) {
        const TIndexDef *index = m_def->index(indexName);
        if (!index) {
            fail(TViewError::BadArgument, QStringLiteral("У таблицы %1 нет индекса %2").arg(TableName(), indexName));
            return false;
        }
        // The declared spelling is kept, so a name differing only in case does not count as a
        // change below.
        name = index->Name;
    }
    if (name != m_indexName) {
        m_indexName = name;
        // A new order makes the row list stale but leaves the key alone, so refresh() rebuilds the
        // list and stays on the current row. Going through configChanged() would jump to the first
        // row.
        ++m_orderSerial;
    }
    return true;
}

// The filter is compiled here only to check it; the result is thrown away and compileWhere()
// compiles it again when needed. A filter that does not compile leaves the previous one in force.
bool TTableView::setFilter(const TFilter &filter)
{
    clearError();
    TFilterCompiler compiler(*m_def);
    QString sql;
    std::vector<QVariant> binds;
    if (!compiler.compile(filter, sql, binds)) {
        fail(TViewError::BadArgument, compiler.error());
        return false;
    }
    m_filter = filter;
    // While filtering is off, the new filter does not affect the rows, so the position can be
    // kept.
    if (m_filtered)
        configChanged();
    else
        m_whereValid = false;
    return true;
}

void TTableView::setFiltered(bool on)
{
    if (on == m_filtered)
        return;
    checkBrowseMode();
    m_filtered = on;
    configChanged();
}

// Checks the whole list before changing anything, so a wrong pair leaves the old link in place. An
// empty list detaches the master.
bool TTableView::setMasterLink(TTableView *master, const std::vector<TLinkField> &fields)
{
    clearError();
    for (const TLinkField &link : fields) {
        if (!m_def->field(link.detail) || !master || !master->TableDef().field(link.master)) {
            fail(TViewError::BadArgument, QStringLiteral("Неверная связь %1 = %2").arg(link.detail, link.master));
            return false;
        }
    }
    m_master = fields.empty() ? nullptr : master;
    m_link = m_master ? fields : std::vector<TLinkField>();
    configChanged();
    return true;
}

void TTableView::clearMasterLink()
{
    if (!m_master)
        return;
    m_master = nullptr;
    m_link.clear();
    configChanged();
}

// m_config is part of the Key, so raising it makes the next refresh() rebuild the rows and start
// from the first one.
void TTableView::configChanged()
{
    ++m_config;
    m_whereValid = false;
}

// Builds the condition text once and keeps it until the configuration changes. The filter's
// parameters come first and the link's after them, in the order of m_link; whereBinds() must
// supply the values in the same order. On failure m_whereValid stays false, so the next use tries
// again.
bool TTableView::compileWhere()
{
    if (m_whereValid)
        return true;
    QStringList parts;
    m_filterBinds.clear();
    if (m_filtered && !m_filter.isEmpty()) {
        TFilterCompiler compiler(*m_def);
        QString sql;
        if (!compiler.compile(m_filter, sql, m_filterBinds)) {
            fail(TViewError::BadArgument, compiler.error());
            return false;
        }
        parts << sql;
    }
    // field() is used without a null test because setMasterLink() accepted only detail names that
    // exist.
    for (const TLinkField &link : m_link)
        parts << QStringLiteral("(%1 = ?)").arg(quoteIdentifier(m_def->field(link.detail)->Name));
    m_whereSql = parts.join(QLatin1String(" AND "));
    m_whereValid = true;
    return true;
}

// Reads through the master's storedValue(), which brings the master up to date first and, while
// the master is being edited, gives the value in its edit buffer. Null stands for no master row,
// and that means no detail rows.
QVariant TTableView::masterValue(const QString &field)
{
    if (!m_master || !m_master->Active())
        return {};
    const int index = m_master->FieldIndex(field);
    return index < 0 ? QVariant() : m_master->storedValue(index);
}

// The key says which set of rows the view should show: the configuration number and the current
// master values in the order of m_link. When it differs from m_posKey, the old position has no
// meaning any more.
TTableView::Key TTableView::currentKey()
{
    Key key;
    key.config = m_config;
    if (m_master) {
        key.masterValues.reserve(m_link.size());
        for (const TLinkField &link : m_link)
            key.masterValues.push_back(masterValue(link.master));
    }
    return key;
}

std::vector<QVariant> TTableView::whereBinds(const Key &key) const
{
    std::vector<QVariant> binds = m_filterBinds;
    binds.insert(binds.end(), key.masterValues.begin(), key.masterValues.end());
    return binds;
}

QString TTableView::orderSql() const
{
    QStringList columns;
    if (const TIndexDef *index = m_indexName.isEmpty() ? nullptr : m_def->index(m_indexName))
        for (const QString &name : index->Fields)
            if (const TFieldDef *field = m_def->field(name))
                columns << quoteIdentifier(field->Name);
    // The rowid breaks ties between equal index values, so a rebuild gives such rows the same
    // order again. Without an index it is the whole order.
    columns << QStringLiteral("rowid");
    return QStringLiteral(" ORDER BY ") + columns.join(QLatin1String(", "));
}

// ---- Row list -----------------------------------------------------------------------------------------

bool TTableView::ensureCache()
{
    // Asks for a connection but not for an open view, so lookupResult() and Prefetch() also work
    // on a view that was never opened.
    if (!m_db || !m_db->Connected())
        return false;
    if (!m_cache) {
        m_cache = m_db->cacheFor(TableName());
        m_cacheEpoch = 0;
    }
    // A new epoch means that row numbers and column pointers taken from the cache are void. The
    // rowid survives, and the current row is found again from it below.
    if (m_cacheEpoch != m_cache->epoch()) {
        m_cacheEpoch = m_cache->epoch();
        m_columns.assign(m_def->Fields.size(), nullptr);
        m_rowsValid = false;
        m_posValid = false;
        m_curRow = -1;
    }
    if (m_hasCurrent && m_curRow < 0) {
        if (!m_cache->ensureRows(m_db->handle()))
            return false;
        m_curRow = m_cache->rowOf(m_curRowid);
    }
    return true;
}

// The list holds only if the key, the order, the cache's generation and its epoch are the ones it
// was built with; buildRows() records these on each successful way out.
bool TTableView::rowsFresh(const Key &key) const
{
    return m_rowsValid && m_rowsKey == key && m_cache && m_rowsGeneration == m_cache->generation()
        && m_rowsOrder == m_orderSerial && m_rowsEpoch == m_cache->epoch();
}

// Fills m_rows with cache row numbers in display order. It does not place the cursor: m_pos keeps
// its old value, which reposition() needs when the current row is gone. The cache must already
// exist.
bool TTableView::buildRows(const Key &key)
{
    m_rows.clear();
    m_rowsValid = false;
    m_posValid = false;
    if (!compileWhere())
        return false;
    for (const QVariant &v : key.masterValues) {
        if (v.isNull()) { // a master without a current row: no detail rows
            m_rowsValid = true;
            m_rowsKey = key;
            m_rowsGeneration = m_cache->generation();
            m_rowsOrder = m_orderSerial;
            m_rowsEpoch = m_cache->epoch();
            return true;
        }
    }
    if (m_whereSql.isEmpty() && m_indexName.isEmpty()) {
        // Every row in table order: the row cache already holds that list.
        if (!m_cache->ensureRows(m_db->handle()))
            return false;
        // If the cache's own sequence is not in rowid order, the query below does the sorting.
        if (m_cache->inRowidOrder()) {
            const int count = m_cache->rowCount();
            m_rows.reserve(size_t(count));
            for (int row = 0; row < count; ++row)
                if (m_cache->live(row))
                    m_rows.push_back(row);
            m_rowsValid = true;
            m_rowsKey = key;
            m_rowsGeneration = m_cache->generation();
            m_rowsOrder = m_orderSerial;
            m_rowsEpoch = m_cache->epoch();
            if (m_hasCurrent)
                m_curRow = m_cache->rowOf(m_curRowid);
            return true;
        }
    }
    const QString sql = QStringLiteral("SELECT rowid FROM %1%2%3")
                            .arg(quoteIdentifier(TableName()),
                                m_whereSql.isEmpty() ? QString() : QStringLiteral(" WHERE ") + m_whereSql, orderSql());
    // A second attempt is made only after the cache was reloaded because of an unknown row.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!m_cache->ensureRows(m_db->handle()))
            return false;
        m_rows.clear();
        bool missing = false;
        TDatabase::Query q(*m_db, sql);
        if (!q.ok() || !q.bind(whereBinds(key))) {
            fail(TViewError::Database, m_db->LastError());
            return false;
        }
        int rc;
        while ((rc = q.step()) == SQLITE_ROW) {
            // The query yields rowids and the list holds cache row numbers, so ensureRows() must
            // have run before this.
            const int row = m_cache->rowOf(q.int64(0));
            if (row < 0) {
                missing = true;
                break;
            }
            m_rows.push_back(row);
        }
        if (!missing && rc != SQLITE_DONE) {
            fail(TViewError::Database, m_db->LastError());
            m_rows.clear();
            return false;
        }
        if (!missing)
            break;
        // The file holds a row the cache does not know (written around the views): start over.
        m_cache->reset();
        // Takes over the new epoch at once and drops the column pointers that belonged to the old
        // contents.
        ensureCache();
    }
    m_rowsValid = true;
    m_rowsKey = key;
    m_rowsGeneration = m_cache->generation();
    m_rowsOrder = m_orderSerial;
    m_rowsEpoch = m_cache->epoch();
    // The cache may have been reloaded on the way, so the row number is looked up again from the
    // rowid.
    if (m_hasCurrent)
        m_curRow = m_cache->rowOf(m_curRowid);
    return true;
}

// Scans the list from the start, because it follows the index order and cannot be searched by row
// number. -1 means the row is gone or outside the filter or link.
int TTableView::findPosition(qint64 rowid) const
{
    const int row = m_cache->rowOf(rowid);
    if (row < 0)
        return -1;
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i] == row)
            return int(i);
    return -1;
}

// pos must be a valid index into m_rows. Position, cache row and rowid are set together so that
// they describe the same row; the Eof and Bof flags are left to the caller.
void TTableView::setCurrent(int pos)
{
    m_pos = pos;
    m_posValid = true;
    m_curRow = m_rows[size_t(pos)];
    m_curRowid = m_cache->rowid(m_curRow);
    m_hasCurrent = true;
}

void TTableView::clearCurrent()
{
    m_hasCurrent = false;
    m_curRow = -1;
    m_pos = -1;
    // Having no row is a settled position too; otherwise each refresh() would try to reposition.
    m_posValid = true;
}

// Points m_evalRow at the candidate while the callback runs, so that field reads inside it see
// that row and not the current one. The old value is put back because evaluations can nest.
bool TTableView::accepted(int cacheRow)
{
    if (!m_filtered || !OnFilterRecord)
        return true;
    const int saved = m_evalRow;
    m_evalRow = cacheRow;
    const bool keep = OnFilterRecord(*this);
    m_evalRow = saved;
    return keep;
}

// Returns the first accepted position from the given one on, in steps of 1 or -1, or -1. A start
// outside the list is allowed and gives -1, so callers need not test for an empty list.
int TTableView::nextAccepted(int from, int step)
{
    const int n = int(m_rows.size());
    for (int i = from; i >= 0 && i < n; i += step)
        if (accepted(m_rows[size_t(i)]))
            return i;
    return -1;
}

// Bof is set even when a row was found, Eof only when there is none. Next() clears both once it
// reaches another row.
void TTableView::moveFirstRow()
{
    const int p = nextAccepted(0, 1);
    if (p >= 0)
        setCurrent(p);
    else
        clearCurrent();
    m_bof = true;
    m_eof = p < 0;
}

// Chooses a new row after the current one vanished: the row now at that position or after it,
// otherwise the nearest one before it. With five rows and position 2 deleted, the former position
// 3 has moved to 2 and becomes current. If position 4 was deleted, four rows remain, position 3 is
// taken and Eof is set.
void TTableView::placeNear(int ordinal)
{
    const int n = int(m_rows.size());
    int p = ordinal < n ? nextAccepted(std::max(ordinal, 0), 1) : -1;
    if (p >= 0) {
        setCurrent(p);
        m_eof = false;
        return;
    }
    p = nextAccepted(std::min(ordinal, n) - 1, -1);
    if (p >= 0) {
        setCurrent(p);
        m_eof = true;
        m_bof = false;
        return;
    }
    clearCurrent();
    m_eof = m_bof = true;
}

// Puts the cursor back after a rebuild under an unchanged key: by rowid if the row is still
// listed, otherwise near its old position. Without a current row, a pending ordinal is used once
// and then cleared.
void TTableView::reposition()
{
    if (m_hasCurrent) {
        const int p = findPosition(m_curRowid);
        if (p >= 0) {
            setCurrent(p);
            return;
        }
        const int ordinal = m_pos >= 0 ? m_pos : 0;
        m_pendingOrdinal = -1;
        placeNear(ordinal);
        return;
    }
    if (m_pendingOrdinal >= 0) {
        const int ordinal = m_pendingOrdinal;
        m_pendingOrdinal = -1;
        placeNear(ordinal);
        return;
    }
    clearCurrent();
}

// Brings rows and cursor up to date before they are used. A different key starts at the first row,
// a stale list is rebuilt around the current row, and a merely unknown position is searched for.
// Outside Browse state it does nothing, so the cursor stays put during an edit.
void TTableView::refresh()
{
    if (m_refreshing || m_evalRow >= 0 || m_state != TDataSetState::Browse || !ensureCache())
        return;
    // Filter callbacks run from here and may ask the view for its position; the flag stops them
    // from starting a second refresh.
    m_refreshing = true;
    const Key key = currentKey();
    if (!(key == m_posKey)) {
        // First use, a new filter, or the master moved: start from the first row.
        m_pendingOrdinal = -1;
        if (buildRows(key))
            moveFirstRow();
        else
            clearCurrent();
        m_posKey = key;
    } else if (!rowsFresh(key)) {
        if (buildRows(key))
            reposition();
    } else if (!m_posValid) {
        reposition();
    }
    m_refreshing = false;
}

// ---- Opening and moving -------------------------------------------------------------------------------

bool TTableView::Open()
{
    clearError();
    if (Active())
        return true;
    if (!m_db || !m_db->Connected()) {
        fail(TViewError::NotActive, QStringLiteral("База данных %1 не открыта").arg(m_databaseName));
        return false;
    }
    if (!m_db->TableExists(TableName())) {
        fail(TViewError::NotActive, QStringLiteral("Таблица %1 не найдена").arg(TableName()));
        return false;
    }
    // Lets go of a cache obtained by earlier look-ups, so that ensureCache() asks the database for
    // the table's cache again.
    m_cache.reset();
    m_whereValid = false;
    if (!ensureCache() || !compileWhere()) {
        // compileWhere() records its own error but ensureCache() does not, so one is filled in
        // here.
        if (m_errorKind == TViewError::None)
            fail(TViewError::NotActive, m_db->LastError());
        return false;
    }
    m_state = TDataSetState::Browse;
    m_rowsValid = false;
    m_hasCurrent = false;
    m_pendingOrdinal = -1;
    // With configuration number 0 this key differs from any current key whose m_config is not 0,
    // and the first refresh() then takes the branch that starts at the first row.
    m_posKey = Key {0, {}};
    m_eof = m_bof = true;
    // The rows are read on first use: opening many views costs nothing until they are needed.
    return true;
}

void TTableView::Close()
{
    if (!Active())
        return;
    // Cancel() has to run before the state becomes Inactive and before the cache is released.
    if (m_state == TDataSetState::Edit || m_state == TDataSetState::Insert)
        Cancel();
    m_state = TDataSetState::Inactive;
    m_rows.clear();
    m_rowsValid = false;
    m_hasCurrent = false;
    m_curRow = -1;
    m_pos = -1;
    // The pointers in m_columns lead into the cache, so they are cleared together with it.
    m_cache.reset();
    m_columns.clear();
    m_blobRowid = -1;
    m_blobValues.clear();
    m_eof = m_bof = true;
}

bool TTableView::setActive(bool on)
{
    if (on)
        return Open();
    Close();
    return true;
}

void TTableView::First()
{
    if (!Active() || !checkBrowseMode())
        return;
    // Rebuilds the list if needed; it may keep the current row, so the move to the first row still
    // has to follow.
    refresh();
    moveFirstRow();
}

// Mirrors moveFirstRow(): Eof is set in any case, Bof only when no row is accepted. With an empty
// list the search starts at -1 and finds nothing.
void TTableView::Last()
{
    if (!Active() || !checkBrowseMode())
        return;
    refresh();
    const int p = nextAccepted(int(m_rows.size()) - 1, -1);
    if (p >= 0)
        setCurrent(p);
    else
        clearCurrent();
    m_eof = true;
    m_bof = p < 0;
}

void TTableView::Next()
{
    moveBy(1);
}

void TTableView::Prior()
{
    moveBy(-1);
}

// Moves to the next accepted row in the given direction. At the end the current row stays where it
// is and only the flag changes: on the last of three rows Next() sets Eof and keeps row 3, and
// Prior() then goes to row 2 and clears both flags.
void TTableView::moveBy(int step)
{
    Q_ASSERT(step == 1 || step == -1);
    if (!Active() || !checkBrowseMode())
        return;
    refresh();
    // Running off either end (or having no current row) sets the flag of that end only.
    bool &endFlag = step > 0 ? m_eof : m_bof;
    if (!m_hasCurrent) {
        endFlag = true;
        return;
    }
    const int p = nextAccepted(m_pos + step, step);
    if (p < 0) {
        endFlag = true;
        return;
    }
    setCurrent(p);
    m_eof = m_bof = false;
}

// The flags are valid only after a refresh(), because a changed filter or a moved master can set
// them anew. On a closed view refresh() does nothing and the value left by Close() is returned.
bool TTableView::Eof()
{
    refresh();
    return m_eof;
}

bool TTableView::Bof()
{
    refresh();
    return m_bof;
}

// With an active OnFilterRecord the callback runs once for each listed row, so the count is costly
// on large tables; otherwise it is the length of the list.
int TTableView::RecordCount()
{
    if (!Active())
        return 0;
    refresh();
    if (!m_filtered || !OnFilterRecord)
        return int(m_rows.size());
    int count = 0;
    for (int row : m_rows)
        if (accepted(row))
            ++count;
    return count;
}

// Counted from 1, with 0 for no current row. Position 4 gives 5, or 3 if OnFilterRecord rejects
// two of the four rows before it.
int TTableView::RecNo()
{
    if (!Active())
        return 0;
    refresh();
    if (!m_hasCurrent || m_pos < 0)
        return 0;
    if (!m_filtered || !OnFilterRecord)
        return m_pos + 1;
    int count = 0;
    for (int i = 0; i <= m_pos; ++i)
        if (accepted(m_rows[size_t(i)]))
            ++count;
    return count;
}

bool TTableView::IsEmpty()
{
    if (!Active())
        return true;
    refresh();
    return nextAccepted(0, 1) < 0;
}

void TTableView::Refresh()
{
    if (!Active() || m_state != TDataSetState::Browse)
        return;
    // The key is unchanged, so the rebuild keeps the current row if it is still listed. Clearing
    // the blob rowid makes memo and blob values be read again.
    m_rowsValid = false;
    m_blobRowid = -1;
    refresh();
}

bool TTableView::Locate(const QString &fields, const std::vector<QVariant> &values, int options)
{
    clearError();
    if (!Active()) {
        fail(TViewError::NotActive, QStringLiteral("Таблица %1 закрыта").arg(TableName()));
        return false;
    }
    if (!checkBrowseMode() || !ensureCache() || !compileWhere())
        return false;
    // Field names are separated by semicolons, and there must be exactly one value for each.
    const QStringList names = fields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (names.isEmpty() || size_t(names.size()) != values.size()) {
        fail(TViewError::BadArgument, QStringLiteral("Неверный список полей поиска %1").arg(fields));
        return false;
    }
    QStringList conditions;
    std::vector<QVariant> binds;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const TFieldDef *field = m_def->field(names[i].trimmed());
        if (!field) {
            fail(TViewError::BadArgument, QStringLiteral("В таблице %1 нет поля %2").arg(TableName(), names[i]));
            return false;
        }
        const QString column = quoteIdentifier(field->Name);
        QVariant stored;
        // The value is brought into stored form because it is compared with the column itself: a
        // QDate becomes its ISO text, and an overlong text is cut as it was on writing.
        if (!tabletypes::toStorage(*field, values[size_t(i)], stored)) {
            fail(TViewError::BadValue, QStringLiteral("Значение не подходит полю %1").arg(field->Name));
            return false;
        }
        // In SQL a comparison with null is never true, so null needs its own condition, and it
        // takes no parameter.
        if (stored.isNull()) {
            conditions << QStringLiteral("(%1 IS NULL)").arg(column);
            continue;
        }
        // Both options apply to texts only; other types are compared for equality.
        const bool text = tabletypes::isTextType(field->Type) || field->Type == TFieldType::Memo;
        const bool upper = text && (options & loCaseInsensitive);
        const bool partial = text && (options & loPartialKey);
        QString left = column;
        if (partial) {
            // Compares just the beginning of the column. For "Iva" the parameters are 3 and then
            // "Iva"; the length must be added before the value because its placeholder comes first
            // in the text.
            left = QStringLiteral("substr(%1, 1, ?)").arg(column);
            binds.push_back(QVariant(int(stored.toString().size())));
        }
        if (upper)
            conditions << QStringLiteral("(GRADNIK_UPPER(%1) = GRADNIK_UPPER(?))").arg(left);
        else
            conditions << QStringLiteral("(%1 = ?)").arg(left);
        binds.push_back(stored);
    }
    // A null master value means the view has no rows, so the search ends as buildRows() does,
    // without a query.
    const Key key = currentKey();
    for (const QVariant &v : key.masterValues)
        if (v.isNull())
            return false;
    QStringList where;
    if (!m_whereSql.isEmpty())
        where << m_whereSql;
    where << conditions;
    std::vector<QVariant> allBinds = whereBinds(key);
    // The where clause's parameters come first in the text, the located values after them.
    allBinds.insert(allBinds.end(), binds.begin(), binds.end());
    const QString sql = QStringLiteral("SELECT rowid FROM %1 WHERE %2%3")
                            .arg(quoteIdentifier(TableName()), where.join(QLatin1String(" AND ")), orderSql());
    // The rows must be loaded before rowOf() can translate the rowids found below.
    if (!m_cache->ensureRows(m_db->handle())) {
        fail(TViewError::Database, m_db->LastError());
        return false;
    }
    TDatabase::Query q(*m_db, sql);
    if (!q.ok() || !q.bind(allBinds)) {
        fail(TViewError::Database, m_db->LastError());
        return false;
    }
    // Matches arrive in the view's own order, so the first accepted one is the row that moving
    // forward would reach first. Without a match the cursor is not moved.
    while (q.step() == SQLITE_ROW) {
        const qint64 rowid = q.int64(0);
        const int row = m_cache->rowOf(rowid);
        if (row < 0 || !accepted(row))
            continue;
        m_hasCurrent = true;
        m_curRowid = rowid;
        m_curRow = row;
        m_pendingOrdinal = -1;
        // Recording the key keeps the next refresh() from jumping to the first row. The position
        // is looked up now only if the list is fresh; otherwise it stays marked unknown and
        // refresh() finds it by rowid, so a search alone does not force the list to be built.
        m_posKey = key;
        m_posValid = false;
        if (rowsFresh(key)) {
            const int p = findPosition(rowid);
            if (p >= 0)
                setCurrent(p);
        }
        m_eof = m_bof = false;
        return true;
    }
    return false;
}

// ---- Reading ------------------------------------------------------------------------------------------

int TTableView::readRow()
{
    // A row being evaluated for a filter or a look-up takes precedence over the cursor.
    if (m_evalRow >= 0)
        return m_evalRow;
    if (m_state != TDataSetState::Browse || !ensureCache())
        return -1;
    const Key key = currentKey();
    // Refreshes only when the current row itself is in doubt. A list that is merely stale is left
    // alone, so reading fields after a change elsewhere does not cost a rebuild.
    if (!(key == m_posKey) || (m_hasCurrent && m_curRow < 0) || (!m_hasCurrent && !m_rowsValid))
        refresh();
    else if (m_hasCurrent && m_cache->rowOf(m_curRowid) != m_curRow)
        refresh(); // the current row was deleted through another view
    return m_hasCurrent ? m_curRow : -1;
}

// Reads a memo or blob from the database and remembers the values of one row at a time. The
// reference leads into m_blobValues and can be invalidated by the next call, so copy the value
// before asking for another.
const QVariant &TTableView::blobValue(int defIndex, int cacheRow)
{
    const qint64 rowid = m_cache->rowid(cacheRow);
    // Another row or a new cache generation makes the remembered values useless.
    if (rowid != m_blobRowid || m_blobGeneration != m_cache->generation()) {
        m_blobRowid = rowid;
        m_blobGeneration = m_cache->generation();
        m_blobValues.clear();
    }
    for (const auto &entry : m_blobValues)
        if (entry.first == defIndex)
            return entry.second;
    QVariant value;
    TDatabase::Query q(*m_db,
        QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
            .arg(quoteIdentifier(m_def->Fields[size_t(defIndex)].Name), quoteIdentifier(TableName())));
    if (q.ok() && q.bind({QVariant(rowid)}) && q.step() == SQLITE_ROW)
        value = q.value(0);
    m_blobValues.emplace_back(defIndex, value);
    return m_blobValues.back().second;
}

// Gives the value in storage form, before fromStorage(), for data fields only. It comes from the
// edit buffer, from blobValue() or from a cached column, depending on state and type.
QVariant TTableView::storedValue(int fieldIndex)
{
    const FieldMeta &meta = m_meta[size_t(fieldIndex)];
    Q_ASSERT(meta.kind == TFieldKind::Data);
    const size_t i = size_t(meta.defIndex);
    // While another row is being evaluated, that row is read even during an edit; the buffer
    // belongs to the current row alone.
    if ((m_state == TDataSetState::Edit || m_state == TDataSetState::Insert) && m_evalRow < 0) {
        if (!m_bufferLoaded[i]) {
            // A slot not loaded yet is filled on first use. If the current rowid is not in the
            // cache, the value is null.
            const int row = m_cache ? m_cache->rowOf(m_curRowid) : -1;
            m_buffer[i] = row >= 0 ? blobValue(meta.defIndex, row) : QVariant();
            m_bufferLoaded[i] = 1;
        }
        return m_buffer[i];
    }
    const int row = readRow();
    if (row < 0)
        return {};
    const TFieldDef &def = m_def->Fields[i];
    if (tabletypes::isBlobType(def.Type))
        return blobValue(meta.defIndex, row);
    TableCache::Column *&column = m_columns[i];
    if (!column) {
        // The engine reaches a value stored after a memo or blob value by walking that row's
        // overflow pages past it (decrypting each page), whichever columns are asked for: one
        // walk reads every such column at once instead of one walk per column.
        const QStringList behindBlob = columnsBehindBlob();
        if (behindBlob.contains(def.Name))
            m_cache->ensureColumns(m_db->handle(), behindBlob);
        column = m_cache->ensureColumn(m_db->handle(), def.Name);
        if (!column)
            return {};
    }
    // A row beyond the end of the loaded column reads as null.
    return row < column->size() ? column->value(row) : QVariant();
}

// Works by declaration order: for the fields Id, Note (memo), A, Pic (blob), B the result is A and
// B.
QStringList TTableView::columnsBehindBlob() const
{
    QStringList names;
    bool behind = false;
    for (const TFieldDef &field : m_def->Fields) {
        if (tabletypes::isBlobType(field.Type))
            behind = true;
        else if (behind)
            names << field.Name;
    }
    return names;
}

// Loads several columns into the cache in one call, ahead of their first use. Unknown names and
// memo or blob fields are skipped without an error.
bool TTableView::Prefetch(const QStringList &fields)
{
    if (!ensureCache())
        return false;
    QStringList names;
    for (const QString &name : fields)
        if (const TFieldDef *field = m_def->field(name); field && !tabletypes::isBlobType(field->Type))
            names << field->Name;
    return m_cache->ensureColumns(m_db->handle(), names);
}

QVariant TTableView::fieldValue(int fieldIndex)
{
    const FieldMeta &meta = m_meta[size_t(fieldIndex)];
    switch (meta.kind) {
    case TFieldKind::Data:
        return tabletypes::fromStorage(m_def->Fields[size_t(meta.defIndex)], storedValue(fieldIndex));
    case TFieldKind::Lookup: {
        // The key stays in storage form; lookupResult() converts it for the other table.
        const QVariant key = storedValue(meta.keyField);
        if (key.isNull())
            return {};
        const QVariant result = meta.lookupView->lookupResult(meta.lookupKeyField, key, meta.resultField);
        if (result.isNull())
            return {};
        // The result is turned into text and cut to the declared size, so a size of 0 gives an
        // empty text.
        return QVariant(result.toString().left(meta.size));
    }
    case TFieldKind::Calculated:
        // The function reads fields through this view and so sees the row being evaluated, if
        // there is one.
        return meta.compute ? meta.compute(*this) : QVariant();
    }
    return {};
}

// Finds the first row with the given key and returns one field of it, without moving this view's
// cursor and without applying its filter or link. Null stands for no such row, an unknown field or
// a key that does not fit.
QVariant TTableView::lookupResult(const QString &keyField, const QVariant &key, const QString &resultField)
{
    if (!ensureCache())
        return {};
    const TFieldDef *keyDef = m_def->field(keyField);
    const int resultIndex = FieldIndex(resultField);
    QVariant stored;
    // The key may come from a field of another type: the integer 12 is compared as "12" if the key
    // field here is a string.
    if (!keyDef || resultIndex < 0 || !tabletypes::toStorage(*keyDef, key, stored))
        return {};
    const int row = m_cache->findFirst(m_db->handle(), keyDef->Name, stored);
    if (row < 0)
        return {};
    // Going through fieldValue() with m_evalRow set lets the result field itself be a look-up or
    // calculated field. The old value is restored because such look-ups can lead back into this
    // view.
    const int saved = m_evalRow;
    m_evalRow = row;
    const QVariant value = fieldValue(resultIndex);
    m_evalRow = saved;
    return value;
}
