#pragma once
// TTableView: a cursor over one table of a TDatabase with its own current row, order, filter,
// master link, look-up and calculated fields, and editing with hooks. Several views may share a
// table.
//
// How rows are found:
//   - The order (the fields of the chosen index, then the rowid), the fixed filter (while
//     Filtered) and the master link are evaluated by SQL with bound values; the result is a list
//     of row positions in the table's shared row cache (TableCache), built on first need and
//     rebuilt only when the rows, the filter, the order or the master's current row changed.
//   - The filter callback (while Filtered) is applied while moving, row by row, so it always
//     sees the current state of whatever it consults.
//   - A detail view follows its master lazily: when the master has moved, the detail goes to its
//     first row the next time it is used.
//   - Locate asks SQL for the row directly, so locating and editing one row after another never
//     rebuilds the row list; the list is brought up to date at the next move.
//
// Field values: see TableTypes.h for the types. Memo and blob values are read from the file when
// asked for and are not kept in the row cache.

#include "TableCache.h"
#include "TableFilter.h"
#include "TableTypes.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QIODevice>
#include <QString>
#include <QTime>
#include <QVariant>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class TDatabase;
class TTableView;

enum class TDataSetState { Inactive, Browse, Edit, Insert };

enum class TFieldKind { Data, Lookup, Calculated };

// Why the last operation of a view was refused.
enum class TViewError {
    None,
    NotActive, // the view is closed, or its table or database is missing
    NotEditing, // a value was written outside Edit / Insert
    NoCurrentRow, // Edit or Delete on an empty view
    ReadOnlyField, // look-up, calculated and auto-increment fields cannot be written
    BadValue, // the value does not fit the field's type
    KeyViolation, // a primary index already holds the key
    RefusedByHook, // a before-hook said no
    BadArgument, // unknown field or index name, or a filter the table cannot evaluate
    Database, // the engine reported an error (see LastError)
};

enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };

// One field of a view: reads the view's current row; writes go into the row being edited.
class TField
{
public:
    const QString &FieldName() const;
    TFieldType DataType() const;
    int Size() const;
    TFieldKind Kind() const;
    bool IsBlob() const { return tabletypes::isBlobType(DataType()) && Kind() == TFieldKind::Data; }
    bool ReadOnly() const { return Kind() != TFieldKind::Data || DataType() == TFieldType::AutoInc; }
    bool IsValid() const { return m_view != nullptr; }

    // Typed value (see tabletypes::fromStorage) or null.
    QVariant Value() const;
    bool IsNull() const;
    int AsInteger() const;
    double AsFloat() const;
    bool AsBoolean() const;
    // Texts as stored; numbers in C form ("12", "0.5"); booleans "True"/"False"; dates
    // "dd.MM.yyyy", times "HH:mm:ss", date-times both; memo and blob bytes as UTF-8.
    QString AsString() const;
    QDate AsDate() const;
    QTime AsTime() const;
    QDateTime AsDateTime() const;
    QByteArray AsBytes() const;

    // Writes into the row being edited or inserted. False (and the view's LastErrorKind) when the
    // view is not editing, the field is read-only, or the value does not fit.
    bool setValue(const QVariant &value);
    bool setAsInteger(int value) { return setValue(QVariant(value)); }
    bool setAsFloat(double value) { return setValue(QVariant(value)); }
    bool setAsBoolean(bool value) { return setValue(QVariant(value)); }
    bool setAsString(const QString &value) { return setValue(QVariant(value)); }
    bool setAsDateTime(const QDateTime &value) { return setValue(QVariant(value)); }
    bool setAsBytes(const QByteArray &value) { return setValue(QVariant(value)); }
    bool Clear() { return setValue(QVariant()); }

    // Memo and blob contents as streams. A read stream holds the current value; a write stream
    // stores what was written into the field when it is closed or destroyed.
    std::unique_ptr<QIODevice> CreateBlobStream(QIODevice::OpenMode mode);
    bool LoadFromStream(QIODevice &source);
    bool SaveToStream(QIODevice &target) const;

private:
    friend class TTableView;
    TField(TTableView *view, int index)
        : m_view(view)
        , m_index(index)
    {
    }
    TField() = default;

    TTableView *m_view = nullptr;
    int m_index = -1;
};

class TTableView
{
public:
    // `table` must outlive the view; several views may share it.
    TTableView(const QString &name, TDatabase *database, TTableDef *table);
    ~TTableView();
    TTableView(const TTableView &) = delete;
    TTableView &operator=(const TTableView &) = delete;

    QString Name() const { return m_name; }
    // The alias of the database the view is declared with ("BASE", "USER", ...).
    QString DatabaseName() const { return m_databaseName; }
    void setDatabaseName(const QString &alias) { m_databaseName = alias; }
    TDatabase *Database() const { return m_db; }
    // Binds the view to another database object; an active view is closed first.
    void setDatabase(TDatabase *database);
    const TTableDef &TableDef() const { return *m_def; }
    TTableDef &TableDef() { return *m_def; }
    QString TableName() const { return m_def->TableName; }

    // ---- Order, filter, master link -------------------------------------------------------------
    QString IndexName() const { return m_indexName; }
    // Orders by the fields of a declared index ("" = table order). The current row is kept.
    bool setIndexName(const QString &indexName);
    const TFilter &Filter() const { return m_filter; }
    // The fixed filter; it applies while Filtered. False for a filter naming unknown fields or
    // holding values their types cannot take (the old filter stays).
    bool setFilter(const TFilter &filter);
    void clearFilter() { setFilter(TFilter()); }
    bool Filtered() const { return m_filtered; }
    // Switching filtering on or off moves to the first row.
    void setFiltered(bool on);
    // Row filter applied while Filtered, row by row as the view moves: called with the view
    // positioned on the candidate row (read it through the fields); true keeps the row.
    std::function<bool(TTableView &)> OnFilterRecord;

    struct TLinkField {
        QString detail; // field of this view
        QString master; // field of the master view
    };
    // The view shows only rows whose detail fields equal the master's current values and follows
    // the master as it moves. False for unknown fields.
    bool setMasterLink(TTableView *master, const std::vector<TLinkField> &fields);
    void clearMasterLink();
    TTableView *MasterSource() const { return m_master; }
    const std::vector<TLinkField> &MasterFields() const { return m_link; }

    // ---- Extra fields (declared before the fields are used) -------------------------------------
    // A field looked up through another view: the value of `resultField` in the row of
    // `lookupView`'s table whose `lookupKeyField` equals this view's `keyField` (the first such
    // row in table order; the look-up view's filter and position do not matter). Texts are cut
    // to `size` characters. `resultField` may itself be a look-up field of `lookupView`.
    TField &addLookupField(const QString &name, int size, const QString &keyField, TTableView *lookupView,
        const QString &lookupKeyField, const QString &resultField);
    // A field computed from the current row whenever it is read.
    TField &addCalculatedField(
        const QString &name, TFieldType type, int size, std::function<QVariant(TTableView &)> compute);

    // ---- Hooks ----------------------------------------------------------------------------------
    // Before-hooks return false to refuse the operation (LastErrorKind RefusedByHook).
    std::function<bool(TTableView &)> BeforeEdit;
    std::function<bool(TTableView &)> BeforeInsert;
    std::function<bool(TTableView &)> BeforePost;
    // Runs inside the delete's transaction: rows the hook deletes go with the row or not at all.
    std::function<bool(TTableView &)> BeforeDelete;
    std::function<void(TTableView &)> AfterPost;
    std::function<void(TTableView &)> AfterDelete;

    // ---- Opening --------------------------------------------------------------------------------
    // Opens on the first row. False when the database is not connected or the table is missing.
    bool Open();
    // Cancels an unposted change and closes.
    void Close();
    bool Active() const { return m_state != TDataSetState::Inactive; }
    bool setActive(bool on);
    TDataSetState State() const { return m_state; }

    // ---- Moving ---------------------------------------------------------------------------------
    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof();
    bool Bof();
    // Rows the view shows (the filter callback counts).
    int RecordCount();
    // 1-based position of the current row among them; 0 when there is none.
    int RecNo();
    bool IsEmpty();
    // Moves to the first row (in the view's order) whose fields, separated by ";", hold the
    // values. Texts compare with the CP1251 letter rules when case-insensitive; a partial key
    // matches the beginning of a text. A null value matches null. False leaves the row as it was.
    bool Locate(const QString &fields, const std::vector<QVariant> &values, int options = 0);
    // Re-reads the rows, keeping the current row when it is still there.
    void Refresh();
    // Reads the named fields of every row into the row cache in one pass over the table (a
    // faster start for a scan that reads them; fields are otherwise read one by one on demand).
    bool Prefetch(const QStringList &fields);

    // ---- Fields ---------------------------------------------------------------------------------
    int FieldCount() const { return int(m_fields.size()); }
    TField &Fields(int index) { return m_fields[size_t(index)]; }
    // The field of that name (case ignored). An unknown name gives an invalid field that reads
    // null and refuses writes.
    TField &FieldByName(const QString &name);
    TField *FindField(const QString &name);
    int FieldIndex(const QString &name) const;

    // ---- Editing --------------------------------------------------------------------------------
    bool Edit();
    // Starts a new row; the detail fields of a master link take the master's current values.
    bool Append();
    bool Insert() { return Append(); }
    // Writes the row (one transaction). A refused post leaves the view editing.
    bool Post();
    void Cancel();
    // Deletes the current row (with BeforeDelete, in one transaction) and moves to the next row,
    // or to the previous one when it was the last (Eof is then set).
    bool Delete();
    // True when a field was written since Edit / Append.
    bool Modified() const;

    TViewError LastErrorKind() const { return m_errorKind; }
    QString LastError() const { return m_errorText; }

private:
    friend class TField;

    struct FieldMeta {
        QString name;
        TFieldKind kind = TFieldKind::Data;
        TFieldType type = TFieldType::Integer;
        int size = 0;
        int defIndex = -1; // data fields: position in the table declaration
        // look-up fields
        int keyField = -1; // position among this view's fields
        TTableView *lookupView = nullptr;
        QString lookupKeyField;
        QString resultField;
        // calculated fields
        std::function<QVariant(TTableView &)> compute;
    };

    // Snapshot key: what the row list was built for.
    struct Key {
        quint64 config = 0;
        std::vector<QVariant> masterValues;
        bool operator==(const Key &o) const { return config == o.config && masterValues == o.masterValues; }
    };

    void fail(TViewError kind, const QString &text);
    void clearError() { m_errorKind = TViewError::None; }
    void rebuildFields();
    void configChanged();
    bool ensureCache();
    bool compileWhere();
    Key currentKey();
    std::vector<QVariant> whereBinds(const Key &key) const;
    QString orderSql() const;
    bool buildRows(const Key &key);
    bool rowsFresh(const Key &key) const;
    void refresh();
    void reposition();
    void placeNear(int ordinal);
    void moveFirstRow();
    void setCurrent(int pos);
    void clearCurrent();
    int findPosition(qint64 rowid) const;
    bool changesRowSet(const std::vector<int> &changedFields) const;
    bool accepted(int cacheRow);
    int nextAccepted(int from, int step);
    // Next (step 1) or Prior (step -1).
    void moveBy(int step);
    bool checkBrowseMode();

    // Reading the current (or evaluated) row.
    int readRow();
    // The stored value of a data field of the current (or evaluated) row.
    QVariant storedValue(int fieldIndex);
    QVariant fieldValue(int fieldIndex);
    const QVariant &blobValue(int defIndex, int cacheRow);
    // The declared non-blob fields that come after the first memo or blob field.
    QStringList columnsBehindBlob() const;
    QVariant lookupResult(const QString &keyField, const QVariant &key, const QString &resultField);
    bool writeValue(int fieldIndex, const QVariant &value);
    QVariant masterValue(const QString &field);

    QString m_name;
    QString m_databaseName;
    TDatabase *m_db = nullptr;
    TTableDef *m_def = nullptr;
    std::shared_ptr<TableCache> m_cache;
    quint64 m_cacheEpoch = 0;
    std::deque<TField> m_fields;
    std::vector<FieldMeta> m_meta;
    QHash<QString, int> m_nameIndex; // upper-case name -> field position
    std::vector<TableCache::Column *> m_columns; // data fields' cache columns (of epoch m_cacheEpoch)
    TField m_invalidField;

    QString m_indexName;
    TFilter m_filter;
    bool m_filtered = false;
    TTableView *m_master = nullptr;
    std::vector<TLinkField> m_link;
    quint64 m_config = 1; // advances when filter, filtering or master link change
    quint64 m_orderSerial = 1; // advances when the order changes
    QString m_whereSql;
    std::vector<QVariant> m_filterBinds;
    bool m_whereValid = false;

    TDataSetState m_state = TDataSetState::Inactive;

    // Row list (positions in the cache) and what it was built for.
    std::vector<int> m_rows;
    bool m_rowsValid = false;
    Key m_rowsKey;
    quint64 m_rowsGeneration = 0;
    quint64 m_rowsOrder = 0;
    quint64 m_rowsEpoch = 0;

    // Current row: its rowid is what counts; its position in m_rows is known when m_posValid.
    Key m_posKey;
    bool m_hasCurrent = false;
    qint64 m_curRowid = 0;
    int m_curRow = -1; // cache row (of epoch m_cacheEpoch)
    int m_pos = -1;
    bool m_posValid = false;
    int m_pendingOrdinal = -1; // where to go after the current row was deleted out of sight
    bool m_eof = true;
    bool m_bof = true;
    int m_evalRow = -1; // cache row the filter callback is looking at
    bool m_refreshing = false;

    // Row being edited or inserted, in stored form; blobs are read in on first use.
    std::vector<QVariant> m_buffer;
    std::vector<char> m_modified;
    std::vector<char> m_bufferLoaded;

    // SQL of the insert and update statements, by the set of columns they write.
    QHash<QByteArray, QString> m_writeSql;
    std::vector<QString> m_upperNames; // declared field names, upper-cased

    // Memo and blob values of the current row.
    qint64 m_blobRowid = -1;
    quint64 m_blobGeneration = 0;
    std::vector<std::pair<int, QVariant>> m_blobValues;

    TViewError m_errorKind = TViewError::None;
    QString m_errorText;
};
