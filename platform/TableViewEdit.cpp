// TTableView editing (Edit, Append, Post, Cancel, Delete) and the TField accessors.

#include "TableEngine.h"
#include "TableSql.h"
#include "TableView.h"

#include <QBuffer>
#include <optional>

using tablesql::quoteIdentifier;

namespace {

// SQLite's extended result codes keep the primary code in the low byte, so a unique violation,
// 2067 (0x813), masks to 0x13 = 19, which is SQLITE_CONSTRAINT.
bool isConstraint(int code) { return (code & 0xFF) == SQLITE_CONSTRAINT; }

// Walks the filter tree depth first. Names are upper-cased because changesRowSet compares them
// that way; duplicates can occur and do no harm there.
void collectFilterFields(const TFilter &filter, QStringList &out)
{
    if (filter.isEmpty())
        return;
    if (!filter.field().isEmpty())
        out << filter.field().toUpper();
    for (const TFilter &part : filter.parts())
        collectFilterFields(part, out);
}

// A stream over a field's value that writes what it holds back into the field when closed.
class BlobWriter : public QBuffer
{
public:
    BlobWriter(TField &field, const QByteArray &initial)
        : m_field(field)
    {
        // The contents must be set before open(), because QBuffer ignores setData on an open
        // buffer.
        setData(initial);
    }
    // The base destructor cannot reach this override, so it is called here by qualified name;
    // otherwise a stream destroyed without close() would lose its contents.
    ~BlobWriter() override { BlobWriter::close(); }
    void close() override
    {
        // The isOpen test makes a second close harmless: after an explicit close the destructor
        // stores nothing again. The view must still be in Edit or Insert at this moment, since
        // writeValue refuses the bytes otherwise.
        if (isOpen() && (openMode() & QIODevice::WriteOnly))
            m_field.setAsBytes(data());
        QBuffer::close();
    }

private:
    // Held by reference, so the field and its view must outlive the stream.
    TField &m_field;
};

} // namespace

// Outside Edit and Insert the flag vector is empty, which makes the answer false.
bool TTableView::Modified() const
{
    for (char m : m_modified)
        if (m)
            return true;
    return false;
}

// Settles a pending edit before the view does something else: a row with written fields is posted,
// an untouched one is dropped. False means Post was refused and the view is still editing, so the
// caller has to stop.
bool TTableView::checkBrowseMode()
{
    if (m_state != TDataSetState::Edit && m_state != TDataSetState::Insert)
        return true;
    if (Modified())
        return Post();
    Cancel();
    return true;
}

bool TTableView::Edit()
{
    clearError();
    if (!Active()) {
        fail(TViewError::NotActive, QStringLiteral("Таблица %1 закрыта").arg(TableName()));
        return false;
    }
    // A repeated Edit keeps the values written so far and does not run BeforeEdit again.
    if (m_state == TDataSetState::Edit || m_state == TDataSetState::Insert)
        return true;
    const int row = readRow();
    if (row < 0) {
        fail(TViewError::NoCurrentRow, QStringLiteral("В таблице %1 нет текущей записи").arg(TableName()));
        return false;
    }
    if (BeforeEdit && !BeforeEdit(*this)) {
        fail(TViewError::RefusedByHook, QStringLiteral("Изменение записи отменено"));
        return false;
    }
    const size_t n = m_def->Fields.size();
    // The row is collected in local vectors while the state is still Browse; the members change
    // only once everything has been read.
    std::vector<QVariant> buffer(n);
    std::vector<char> loaded(n, 0);
    for (size_t i = 0; i < n; ++i) {
        // Blobs keep loaded = 0, so that a large value is read from the file only if it is used
        // during the edit.
        if (tabletypes::isBlobType(m_def->Fields[i].Type))
            continue;
        // The declaration index doubles as the field index here, so the data fields must come
        // first in the view, in declaration order.
        buffer[i] = storedValue(int(i));
        loaded[i] = 1;
    }
    m_buffer = std::move(buffer);
    m_bufferLoaded = std::move(loaded);
    m_modified.assign(n, 0);
    m_state = TDataSetState::Edit;
    return true;
}

bool TTableView::Append()
{
    clearError();
    if (!Active()) {
        fail(TViewError::NotActive, QStringLiteral("Таблица %1 закрыта").arg(TableName()));
        return false;
    }
    if (!checkBrowseMode())
        return false;
    if (BeforeInsert && !BeforeInsert(*this)) {
        fail(TViewError::RefusedByHook, QStringLiteral("Добавление записи отменено"));
        return false;
    }
    // The master's values are fetched before the buffer is reset and the state becomes Insert.
    std::vector<QVariant> linkValues;
    for (const TLinkField &link : m_link)
        linkValues.push_back(masterValue(link.master));
    const size_t n = m_def->Fields.size();
    m_buffer.assign(n, QVariant());
    // A new row has nothing in the file to read, so even blobs count as loaded and their null is
    // the real value.
    m_bufferLoaded.assign(n, 1);
    m_modified.assign(n, 0);
    m_state = TDataSetState::Insert;
    for (size_t i = 0; i < m_link.size(); ++i) {
        const int index = m_def->fieldIndex(m_link[i].detail);
        QVariant stored;
        // A master value the detail field cannot take is skipped, leaving that field null. Those
        // that fit are flagged as modified, so a fresh detail row already counts as Modified() and
        // checkBrowseMode will post it.
        if (tabletypes::toStorage(m_def->Fields[size_t(index)], linkValues[i], stored)) {
            m_buffer[size_t(index)] = stored;
            m_modified[size_t(index)] = 1;
        }
    }
    return true;
}

// Tells whether an update could move the row or change its membership in the list. With an index
// on field A, writing A gives true, even if the value is the same, while writing a field outside
// the index, link and active filter gives false. OnFilterRecord is not considered, because it is
// applied while moving and not when the list is built.
bool TTableView::changesRowSet(const std::vector<int> &changedFields) const
{
    QStringList keyFields;
    if (const TIndexDef *index = m_indexName.isEmpty() ? nullptr : m_def->index(m_indexName))
        for (const QString &name : index->Fields)
            keyFields << name.toUpper();
    for (const TLinkField &link : m_link)
        keyFields << link.detail.toUpper();
    if (m_filtered)
        collectFilterFields(m_filter, keyFields);
    for (int i : changedFields)
        if (keyFields.contains(m_def->Fields[size_t(i)].Name.toUpper()))
            return true;
    return false;
}

// Writes the buffer to the table, tells the shared cache what changed, and only then leaves the
// editing state. Each refusal returns before the state and buffer are touched, so the caller can
// correct the values and post again.
bool TTableView::Post()
{
    clearError();
    if (m_state != TDataSetState::Edit && m_state != TDataSetState::Insert) {
        fail(TViewError::NotEditing, QStringLiteral("Таблица %1 не в режиме правки").arg(TableName()));
        return false;
    }
    // The hook runs while the view is still editing and before the changed columns are gathered,
    // so fields it writes are saved with the row.
    if (BeforePost && !BeforePost(*this)) {
        fail(TViewError::RefusedByHook, QStringLiteral("Сохранение записи отменено"));
        return false;
    }
    if (!ensureCache()) {
        fail(TViewError::NotActive, QStringLiteral("База данных %1 не открыта").arg(m_databaseName));
        return false;
    }
    const size_t n = m_def->Fields.size();
    // Returns false so that callers can return its result directly. It must run straight after the
    // failed call, while the database still holds that error.
    auto writeFailed = [&](const QString &what) {
        const int code = m_db->LastErrorCode();
        if (isConstraint(code))
            fail(TViewError::KeyViolation,
                QStringLiteral("Запись таблицы %1 не сохранена: такой ключ уже есть").arg(TableName()));
        else
            fail(TViewError::Database, what + QStringLiteral(": ") + m_db->LastError());
        return false;
    };

    const bool inserting = m_state == TDataSetState::Insert;
    const Key key = currentKey();
    // Freshness has to be judged before the write, because noting the write in the cache advances
    // the generation.
    const bool rowsWereFresh = rowsFresh(key) && m_posKey == key;
    const quint64 generationBefore = m_cache->generation();
    std::vector<int> changed;
    for (size_t i = 0; i < n; ++i) {
        if (m_def->Fields[i].Type == TFieldType::AutoInc)
            continue;
        // An insert names a column if it was written or holds a value, so an explicit Clear() is
        // sent as null and an untouched null is left out. An update names only written columns.
        if (inserting ? (m_modified[i] || !m_buffer[i].isNull()) : bool(m_modified[i]))
            changed.push_back(int(i));
    }
    // With nothing changed there is no column for the SET clause, so the edit simply ends: no
    // statement runs and AfterPost is not called.
    if (!inserting && changed.empty()) {
        Cancel();
        return true;
    }

    // One statement is atomic by itself inside a running transaction; a savepoint per post would
    // make the engine journal (and encrypt) every page it touches once more.
    std::optional<TTransaction> transaction;
    if (m_db->TransactionDepth() == 0) {
        transaction.emplace(*m_db);
        if (!transaction->active())
            return writeFailed(QStringLiteral("Не удалось начать запись"));
    }
    std::vector<QVariant> binds;
    QByteArray shape(1, inserting ? 'I' : 'U'); // which columns the statement writes
    for (int i : changed) {
        binds.push_back(m_buffer[size_t(i)]);
        // Each column takes exactly two bytes, the low seven bits and then the rest, so different
        // column sets cannot share a key: column 3 becomes 3, 0 and column 130 becomes 2, 1.
        shape += char(i & 0x7F);
        shape += char(i >> 7);
    }
    QString &sql = m_writeSql[shape];
    if (sql.isEmpty()) {
        QStringList columns, marks;
        for (int i : changed) {
            // Columns follow the order of `changed`, the same order in which `binds` was filled;
            // the two must stay in step.
            columns << quoteIdentifier(m_def->Fields[size_t(i)].Name)
                    + (inserting ? QString() : QStringLiteral(" = ?"));
            marks << QStringLiteral("?");
        }
        if (!inserting)
            sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                      .arg(quoteIdentifier(TableName()), columns.join(QLatin1String(", ")));
        else if (columns.isEmpty())
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdentifier(TableName()));
        else
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(quoteIdentifier(TableName()), columns.join(QLatin1String(", ")),
                          marks.join(QLatin1String(", ")));
    }
    qint64 rowid = m_curRowid;
    if (inserting) {
        TDatabase::Query q(*m_db, sql);
        if (!q.ok() || !q.bind(binds) || q.step() != SQLITE_DONE)
            return writeFailed(QStringLiteral("Не удалось добавить запись в таблицу %1").arg(TableName()));
        rowid = sqlite3_last_insert_rowid(m_db->handle());
    } else {
        // The rowid is bound last because its placeholder stands in the WHERE clause, after those
        // of the SET list.
        binds.push_back(QVariant(m_curRowid));
        TDatabase::Query q(*m_db, sql);
        if (!q.ok() || !q.bind(binds) || q.step() != SQLITE_DONE)
            return writeFailed(QStringLiteral("Не удалось изменить запись таблицы %1").arg(TableName()));
        // SQLite counts matched rows even when the values stay equal, so zero means the row no
        // longer exists.
        if (sqlite3_changes(m_db->handle()) == 0) {
            fail(TViewError::NoCurrentRow, QStringLiteral("Запись таблицы %1 уже удалена").arg(TableName()));
            return false;
        }
    }

    // The cache gets stored values under upper-cased field names. Blobs are left out since it does
    // not keep them; an insert passes every other field, an update only the written ones.
    QHash<QString, QVariant> values;
    if (m_upperNames.size() != n) {
        m_upperNames.clear();
        for (const TFieldDef &field : m_def->Fields)
            m_upperNames.push_back(field.Name.toUpper());
    }
    for (size_t i = 0; i < n; ++i) {
        const TFieldDef &field = m_def->Fields[i];
        if (tabletypes::isBlobType(field.Type))
            continue;
        if (field.Type == TFieldType::AutoInc && inserting)
            values.insert(m_upperNames[i], QVariant(int(rowid)));
        else if (inserting || m_modified[i])
            values.insert(m_upperNames[i], m_buffer[i]);
    }
    if (inserting)
        m_cache->noteInsert(rowid, values);
    else
        m_cache->noteUpdate(rowid, values);
    m_db->noteWrite(m_cache);
    if (transaction && !transaction->commit()) {
        fail(TViewError::Database,
            QStringLiteral("Запись таблицы %1 не сохранена: %2").arg(TableName(), m_db->LastError()));
        return false;
    }

    m_state = TDataSetState::Browse;
    m_buffer.clear();
    m_modified.clear();
    m_bufferLoaded.clear();
    m_blobRowid = -1;
    ensureCache();
    if (inserting) {
        // The new row becomes current by its rowid alone. Its place in the order is not known yet,
        // so m_posValid is cleared until the position is worked out.
        m_hasCurrent = true;
        m_curRowid = rowid;
        m_cache->ensureRows(m_db->handle());
        m_curRow = m_cache->rowOf(rowid);
        m_posValid = false;
        m_pendingOrdinal = -1;
        // One generation step, say from 7 to 8, means that this post was the only change to the
        // cache. The row list then stays usable by adopting the new generation; otherwise it is
        // left stale and gets rebuilt when next needed.
        m_eof = m_bof = false;
    } else if (rowsWereFresh && m_cache->generation() == generationBefore + 1 && !changesRowSet(changed)) {
        // Only this row's values changed, and none that decides membership or order.
        m_rowsGeneration = m_cache->generation();
    }
    // The hook sees the finished state: the view is in Browse and the row is committed, or part of
    // the caller's transaction.
    if (AfterPost)
        AfterPost(*this);
    return true;
}

// Only the buffers are dropped. Append never changes the current row's rowid, so cancelling an
// insert leaves the view on the row it had before.
void TTableView::Cancel()
{
    if (m_state != TDataSetState::Edit && m_state != TDataSetState::Insert)
        return;
    m_state = TDataSetState::Browse;
    m_buffer.clear();
    m_modified.clear();
    m_bufferLoaded.clear();
}

bool TTableView::Delete()
{
    clearError();
    if (!Active()) {
        fail(TViewError::NotActive, QStringLiteral("Таблица %1 закрыта").arg(TableName()));
        return false;
    }
    // An unposted row exists only in the buffer, so deleting it is a cancel: no hook runs and the
    // table is not touched.
    if (m_state == TDataSetState::Insert) {
        Cancel();
        return true;
    }
    Cancel();
    if (readRow() < 0) {
        fail(TViewError::NoCurrentRow, QStringLiteral("В таблице %1 нет текущей записи").arg(TableName()));
        return false;
    }
    // Taken before BeforeDelete runs, because the hook receives the view and may move it.
    const qint64 rowid = m_curRowid;
    const Key key = currentKey();
    const bool rowsWereFresh = rowsFresh(key) && m_posValid && m_posKey == key;
    const int ordinal = m_posValid ? m_pos : -1;

    // The hook's deletes and this one succeed or fail together; without a hook one statement is
    // atomic by itself inside a running transaction.
    std::optional<TTransaction> transaction;
    if (m_db->TransactionDepth() == 0 || BeforeDelete) {
        transaction.emplace(*m_db);
        if (!transaction->active()) {
            fail(TViewError::Database, m_db->LastError());
            return false;
        }
    }
    if (BeforeDelete && !BeforeDelete(*this)) {
        // An error the hook's own calls left on this view is kept, as it says more than a general
        // refusal.
        if (m_errorKind == TViewError::None)
            fail(TViewError::RefusedByHook, QStringLiteral("Удаление записи отменено"));
        return false;
    }
    const quint64 generationBefore = m_cache->generation();
    {
        TDatabase::Query q(*m_db, QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoteIdentifier(TableName())));
        if (!q.ok() || !q.bind({QVariant(rowid)}) || q.step() != SQLITE_DONE) {
            fail(TViewError::Database,
                QStringLiteral("Не удалось удалить запись таблицы %1: %2").arg(TableName(), m_db->LastError()));
            return false;
        }
    }
    m_cache->noteDelete(rowid);
    m_db->noteWrite(m_cache);
    if (transaction && !transaction->commit()) {
        fail(TViewError::Database, QStringLiteral("Удаление не сохранено: %1").arg(m_db->LastError()));
        return false;
    }
    m_blobRowid = -1;
    ensureCache();
    const bool onlyThisDelete = m_cache->generation() == generationBefore + 1;
    // Entries of m_rows are cache positions and mean something only within one cache epoch, hence
    // the epoch test before the list is patched.
    if (rowsWereFresh && onlyThisDelete && m_cache->epoch() == m_rowsEpoch && ordinal >= 0
        && ordinal < int(m_rows.size())) {
        // Erasing the entry avoids a rebuild and lets the next row slide into its place: with five
        // rows, deleting ordinal 2 puts the former row 3 at 2. After deleting ordinal 4 nothing is
        // there, and placeNear has to settle on a neighbour.
        m_rows.erase(m_rows.begin() + ordinal);
        m_rowsGeneration = m_cache->generation();
        m_hasCurrent = false;
        placeNear(ordinal);
    } else {
        m_hasCurrent = false;
        m_curRow = -1;
        m_posValid = false;
        // The list will be rebuilt, so only the ordinal is remembered as the place to return to;
        // if it was unknown, the first row is used.
        m_pendingOrdinal = ordinal >= 0 ? ordinal : 0;
        m_rowsValid = false;
        refresh();
    }
    if (AfterDelete)
        AfterDelete(*this);
    return true;
}

// All TField setters end here. The value is converted to stored form first and reaches the buffer
// only if it fits, so a refused write leaves the earlier value in place.
bool TTableView::writeValue(int fieldIndex, const QVariant &value)
{
    clearError();
    const FieldMeta &meta = m_meta[size_t(fieldIndex)];
    if (m_state != TDataSetState::Edit && m_state != TDataSetState::Insert) {
        fail(TViewError::NotEditing, QStringLiteral("Таблица %1 не в режиме правки").arg(TableName()));
        return false;
    }
    if (meta.kind != TFieldKind::Data || m_def->Fields[size_t(meta.defIndex)].Type == TFieldType::AutoInc) {
        fail(TViewError::ReadOnlyField, QStringLiteral("Поле %1 только для чтения").arg(meta.name));
        return false;
    }
    QVariant stored;
    if (!tabletypes::toStorage(m_def->Fields[size_t(meta.defIndex)], value, stored)) {
        fail(TViewError::BadValue, QStringLiteral("Значение не подходит полю %1").arg(meta.name));
        return false;
    }
    const size_t i = size_t(meta.defIndex);
    m_buffer[i] = stored;
    m_modified[i] = 1;
    // Marks a blob as present, so that the read on first use does not replace what was just
    // written.
    m_bufferLoaded[i] = 1;
    return true;
}

// ---- TField -------------------------------------------------------------------------------------------

const QString &TField::FieldName() const
{
    // The function returns a reference, so an invalid field needs an empty string that outlives
    // the call.
    static const QString none;
    return m_view ? m_view->m_meta[size_t(m_index)].name : none;
}

TFieldType TField::DataType() const
{
    if (!m_view)
        return TFieldType::String;
    const auto &meta = m_view->m_meta[size_t(m_index)];
    return meta.kind == TFieldKind::Data ? m_view->m_def->Fields[size_t(meta.defIndex)].Type : meta.type;
}

int TField::Size() const
{
    if (!m_view)
        return 0;
    const auto &meta = m_view->m_meta[size_t(m_index)];
    return meta.kind == TFieldKind::Data ? m_view->m_def->Fields[size_t(meta.defIndex)].Size : meta.size;
}

TFieldKind TField::Kind() const { return m_view ? m_view->m_meta[size_t(m_index)].kind : TFieldKind::Data; }

QVariant TField::Value() const { return m_view ? m_view->fieldValue(m_index) : QVariant(); }

bool TField::IsNull() const { return Value().isNull(); }

// Whole-number and boolean data fields skip the typed conversion and read the stored int directly;
// null gives 0.
int TField::AsInteger() const
{
    if (!m_view)
        return 0;
    const auto &meta = m_view->m_meta[size_t(m_index)];
    if (meta.kind == TFieldKind::Data) {
        switch (m_view->m_def->Fields[size_t(meta.defIndex)].Type) {
        case TFieldType::Integer:
        case TFieldType::Word:
        case TFieldType::AutoInc:
        case TFieldType::Boolean:
            return m_view->storedValue(m_index).toInt(); // stored as int already
        default:
            break;
        }
    }
    return Value().toInt();
}

double TField::AsFloat() const { return Value().toDouble(); }

bool TField::AsBoolean() const
{
    const QVariant v = Value();
    // Only the word "true" counts, in any case and with blanks around it. QVariant's own rule
    // would also take texts such as "no" as true.
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return v.toBool();
}

QString TField::AsString() const
{
    // Text fields return the stored string without the typed conversion; anything not stored as a
    // string, null included, goes through Value().
    if (m_view && Kind() == TFieldKind::Data && tabletypes::isTextType(DataType())) {
        const QVariant stored = m_view->storedValue(m_index);
        return stored.typeId() == QMetaType::QString ? stored.toString() : Value().toString();
    }
    const QVariant v = Value();
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
        // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 gives "0.3" and not
        // "0.30000000000000004".
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

QDate TField::AsDate() const
{
    const QVariant v = Value();
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}

QTime TField::AsTime() const
{
    const QVariant v = Value();
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().time() : v.toTime();
}

QDateTime TField::AsDateTime() const
{
    const QVariant v = Value();
    // A plain date becomes midnight of that day.
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    return v.toDateTime();
}

QByteArray TField::AsBytes() const
{
    const QVariant v = Value();
    // Raw bytes are returned untouched, since a trip through AsString would damage data that is
    // not valid UTF-8. Other types give their text form.
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return AsString().toUtf8();
}

// An invalid field returns false without recording an error, because it has no view to hold one.
bool TField::setValue(const QVariant &value) { return m_view && m_view->writeValue(m_index, value); }

std::unique_ptr<QIODevice> TField::CreateBlobStream(QIODevice::OpenMode mode)
{
    if (mode & QIODevice::WriteOnly) {
        // A write-only stream starts empty and replaces the whole value, even if nothing is
        // written to it. A read-write stream starts with the current bytes at position 0, so
        // writing overwrites from the beginning.
        auto writer = std::make_unique<BlobWriter>(*this, (mode & QIODevice::ReadOnly) ? AsBytes() : QByteArray());
        writer->open(mode & QIODevice::ReadOnly ? QIODevice::ReadWrite : QIODevice::WriteOnly);
        return writer;
    }
    auto reader = std::make_unique<QBuffer>();
    // The reader holds its own copy of the value, so moving the view later does not change what it
    // delivers.
    reader->setData(AsBytes());
    reader->open(QIODevice::ReadOnly);
    return reader;
}

bool TField::LoadFromStream(QIODevice &source) { return setAsBytes(source.readAll()); }

bool TField::SaveToStream(QIODevice &target) const
{
    const QByteArray bytes = AsBytes();
    // A short write counts as failure; a null field writes zero bytes and succeeds.
    return target.write(bytes) == bytes.size();
}
