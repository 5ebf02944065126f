// TDM: the firm filter lists and their callbacks, the in-memory firm index, the cascading
// deletes, and the status-bar ticker text.

#include "Cp1251.h"
#include "DataMod.h"
#include "TableCache.h"
#include "OwnMapObjects.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int kIndexNameWidth = 128;
constexpr int kIndexWebWidth = 64;
constexpr int kIndexMailWidth = 64;
constexpr int kIndexPhonesWidth = 255;

// Deletes every row a (detail) view shows; a closed view is opened for it and closed again.
bool deleteAll(TTableView &view)
{
    const bool wasActive = view.Active();
    if (!wasActive && !view.Open())
        return false;
    bool ok = true;
    view.First();
    while (ok && !view.IsEmpty())
        ok = view.Delete();
    if (!wasActive)
        view.Close();
    return ok;
}

// Appends StripDashes(text.trimmed()) to `out` without building the intermediate texts: the
// characters of `text` other than "-", less the white space at both ends of what is left.
void appendStripped(QString &out, QStringView text)
{
    auto kept = [](QChar c) { return c != QLatin1Char('-') && !c.isSpace(); };
    qsizetype first = 0, last = text.size() - 1;
    while (first <= last && !kept(text[first]))
        ++first;
    while (last >= first && !kept(text[last]))
        --last;
    for (qsizetype i = first; i <= last; ++i)
        if (text[i] != QLatin1Char('-'))
            out += text[i];
}

bool isAscii(QByteArrayView bytes)
{
    for (const char c : bytes)
        if (uchar(c) >= 0x80)
            return false;
    return true;
}

// Upper case by the CP1251 letter rules, cut to `width` characters; an empty result is an
// empty, not a null, text (as the fields give it).
QString upperCp1251(QString text, qsizetype width)
{
    text.truncate(width);
    if (text.isEmpty())
        return QStringLiteral("");
    return cp1251::upper(std::move(text));
}

// ---- Reading cells of a table's row cache as the fields of a view read them ---------------------
// The firm index reads 50 000 firms and their addresses at start-up; taking the values straight
// from the row cache saves a QVariant and a decoded copy per value. Each function gives exactly
// what the TField accessor named gives on a view positioned on that cache row.

// TField::AsInteger of an integer field.
int cellInteger(const TableCache::Column &column, int row)
{
    if (row >= column.size())
        return 0;
    qint64 value;
    if (column.integerAt(row, value) && value >= INT_MIN && value <= INT_MAX)
        return int(value);
    return column.value(row).toInt();
}

// TField::AsString of a text field.
QString cellText(const TFieldDef &field, const TableCache::Column &column, int row)
{
    if (row >= column.size())
        return QString();
    const QVariant stored = column.value(row);
    return stored.typeId() == QMetaType::QString ? stored.toString()
                                                 : tabletypes::fromStorage(field, stored).toString();
}

// upperCp1251(AsString of a text field, width).
QString upperCell(const TFieldDef &field, const TableCache::Column &column, int row, qsizetype width)
{
    QByteArrayView bytes;
    if (row >= column.size() || !column.textAt(row, bytes))
        return upperCp1251(cellText(field, column, row), width);
    if (!isAscii(bytes))
        return upperCp1251(QString::fromUtf8(bytes), width);
    const qsizetype n = std::min(bytes.size(), width);
    if (n == 0)
        return QStringLiteral("");
    QString text(n, Qt::Uninitialized);
    QChar *c = text.data();
    for (qsizetype i = 0; i < n; ++i) {
        const char b = bytes[i];
        c[i] = QLatin1Char(b >= 'a' && b <= 'z' ? char(b - 0x20) : b);
    }
    return text;
}

// appendStripped(out, AsString of a text field).
void appendStrippedCell(QString &out, const TFieldDef &field, const TableCache::Column &column, int row)
{
    QByteArrayView bytes;
    if (row >= column.size() || !column.textAt(row, bytes)) {
        appendStripped(out, cellText(field, column, row));
        return;
    }
    if (!isAscii(bytes)) {
        appendStripped(out, QString::fromUtf8(bytes));
        return;
    }
    // The white space QChar::isSpace knows below 0x80.
    auto kept = [](char c) { return c != '-' && c != ' ' && (c < '\t' || c > '\r'); };
    qsizetype first = 0, last = bytes.size() - 1;
    while (first <= last && !kept(bytes[first]))
        ++first;
    while (last >= first && !kept(bytes[last]))
        --last;
    while (first <= last) {
        qsizetype end = first;
        while (end <= last && bytes[end] != '-')
            ++end;
        out.append(QLatin1StringView(bytes.data() + first, end - first));
        first = end + 1;
    }
}

// Appends the phone texts of one address to a firm's phones.
void appendAddressPhones(QString &phones, const auto &phone, const auto &fax)
{
    if (phones.isNull())
        phones.reserve(64);
    phones += QLatin1Char(' ');
    phone(phones);
    phones += QLatin1Char(' ');
    fax(phones);
    phones.truncate(kIndexPhonesWidth);
}

struct CacheFields {
    std::shared_ptr<TableCache> cache;
    std::vector<const TableCache::Column *> columns;
    std::vector<const TFieldDef *> fields;
    quint64 epoch = 0;
    quint64 generation = 0;
};

// The row cache of a view's table and the named columns in it, loaded: an integer field first,
// text fields after it (the kinds the cell readers above stand for). False when the view is not
// browsing, a column is missing or a field is of another kind.
bool cacheFields(TTableView &view, const QStringList &names, CacheFields &out)
{
    if (view.State() != TDataSetState::Browse || !view.Database() || !view.Prefetch(names))
        return false;
    out.cache = view.Database()->cacheFor(view.TableName());
    if (!out.cache->rowsLoaded())
        return false;
    for (const QString &name : names) {
        const TFieldDef *field = view.TableDef().field(name);
        const TableCache::Column *column = field ? out.cache->column(field->Name) : nullptr;
        if (!column)
            return false;
        const bool integer = field->Type == TFieldType::Integer || field->Type == TFieldType::Word
            || field->Type == TFieldType::AutoInc || field->Type == TFieldType::Boolean;
        if (out.fields.empty() ? !integer : !tabletypes::isTextType(field->Type))
            return false;
        out.fields.push_back(field);
        out.columns.push_back(column);
    }
    out.epoch = out.cache->epoch();
    out.generation = out.cache->generation();
    return true;
}

bool cacheUnchanged(const CacheFields &c)
{
    return c.cache->epoch() == c.epoch && c.cache->generation() == c.generation;
}

// Cache row of every firm ID of a table's live rows: a plain array over the range of the IDs
// when they are dense (as the publisher numbers firms), a hash otherwise.
class RowOfId
{
public:
    // False when an ID repeats.
    bool build(const TableCache &cache, const TableCache::Column &ids)
    {
        std::vector<std::pair<int, int>> pairs; // (ID, cache row)
        pairs.reserve(size_t(cache.rowCount()));
        int low = INT_MAX, high = INT_MIN;
        for (int row = 0; row < cache.rowCount(); ++row) {
            if (!cache.live(row))
                continue;
            const int id = cellInteger(ids, row);
            pairs.emplace_back(id, row);
            low = std::min(low, id);
            high = std::max(high, id);
        }
        m_low = low;
        if (!pairs.empty() && qint64(high) - low < 4 * qint64(pairs.size()) + 1024) {
            m_dense.assign(size_t(qint64(high) - low + 1), -1);
            for (const auto &[id, row] : pairs) {
                int &slot = m_dense[size_t(qint64(id) - low)];
                if (slot >= 0)
                    return false;
                slot = row;
            }
            return true;
        }
        m_hash.reserve(qsizetype(pairs.size()));
        for (const auto &[id, row] : pairs) {
            if (m_hash.contains(id))
                return false;
            m_hash.insert(id, row);
        }
        return true;
    }
    // The cache row, or -1.
    int row(int id) const
    {
        if (m_dense.empty())
            return m_hash.value(id, -1);
        const qint64 i = qint64(id) - m_low;
        return i >= 0 && i < qint64(m_dense.size()) ? m_dense[size_t(i)] : -1;
    }

private:
    int m_low = 0;
    std::vector<int> m_dense;
    QHash<int, int> m_hash;
};

// The firm index read from the row caches of MainTable's and the address scan's tables. The
// entries are made in table order, where the cache is read front to back, and then put into
// MainTable's order: a view names no cache row, so the row of each firm it moves to is found by
// its ID. False (`index` left empty) when IDs repeat, the address rows are not in table order or
// a cache changes meanwhile; the caller then reads through the views' fields.
bool firmIndexFromCache(TTableView &main, TTableView *scan, std::vector<TypeMainTable> &index)
{
    CacheFields firms, addresses;
    if (!cacheFields(main,
            {QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("WWW"), QStringLiteral("Email")}, firms))
        return false;
    if (scan
        && (!cacheFields(*scan, {QStringLiteral("Link"), QStringLiteral("Phone"), QStringLiteral("FAX")}, addresses)
            || !addresses.cache->inRowidOrder()))
        return false;
    const TableCache &cache = *firms.cache;
    RowOfId rowOf;
    if (!rowOf.build(cache, *firms.columns[0]))
        return false;

    // Navigating the view reads one integer a row; nothing is made yet.
    std::vector<int> rows;
    rows.reserve(size_t(cache.rowCount()));
    TField &id = main.FieldByName(QStringLiteral("ID"));
    for (main.First(); !main.Eof(); main.Next()) {
        const int row = rowOf.row(id.AsInteger());
        if (row < 0 || main.State() != TDataSetState::Browse)
            return false;
        rows.push_back(row);
    }
    if (!cacheUnchanged(firms))
        return false;

    std::vector<TypeMainTable> byRow(size_t(cache.rowCount()));
    for (int row = 0; row < cache.rowCount(); ++row) {
        if (!cache.live(row))
            continue;
        TypeMainTable &entry = byRow[size_t(row)];
        entry.ID = cellInteger(*firms.columns[0], row);
        entry.Name = upperCell(*firms.fields[1], *firms.columns[1], row, kIndexNameWidth);
        entry.WWW = upperCell(*firms.fields[2], *firms.columns[2], row, kIndexWebWidth);
        entry.EMAIL = upperCell(*firms.fields[3], *firms.columns[3], row, kIndexMailWidth);
    }
    if (scan) {
        const TableCache &links = *addresses.cache;
        for (int row = 0; row < links.rowCount(); ++row) {
            if (!links.live(row))
                continue;
            const int firm = rowOf.row(cellInteger(*addresses.columns[0], row));
            if (firm < 0)
                continue;
            appendAddressPhones(
                byRow[size_t(firm)].Phones,
                [&](QString &out) { appendStrippedCell(out, *addresses.fields[1], *addresses.columns[1], row); },
                [&](QString &out) { appendStrippedCell(out, *addresses.fields[2], *addresses.columns[2], row); });
        }
        if (!cacheUnchanged(addresses))
            return false;
    }
    index.reserve(rows.size());
    for (const int row : rows)
        index.push_back(std::move(byRow[size_t(row)]));
    return true;
}

// The same index read through the views' fields.
void firmIndexFromFields(TTableView &main, TTableView *scan, std::vector<TypeMainTable> &index)
{
    QHash<int, QString> phones; // firm ID -> phone text
    if (scan) {
        TField &link = scan->FieldByName(QStringLiteral("Link"));
        TField &phone = scan->FieldByName(QStringLiteral("Phone"));
        TField &fax = scan->FieldByName(QStringLiteral("FAX"));
        for (scan->First(); !scan->Eof(); scan->Next())
            appendAddressPhones(
                phones[link.AsInteger()],
                [&](QString &out) { appendStripped(out, phone.AsString()); },
                [&](QString &out) { appendStripped(out, fax.AsString()); });
    }
    TField &id = main.FieldByName(QStringLiteral("ID"));
    TField &name = main.FieldByName(QStringLiteral("Name"));
    TField &www = main.FieldByName(QStringLiteral("WWW"));
    TField &email = main.FieldByName(QStringLiteral("Email"));
    for (main.First(); !main.Eof(); main.Next()) {
        TypeMainTable &entry = index.emplace_back();
        entry.ID = id.AsInteger();
        entry.Name = upperCp1251(name.AsString(), kIndexNameWidth);
        entry.WWW = upperCp1251(www.AsString(), kIndexWebWidth);
        entry.EMAIL = upperCp1251(email.AsString(), kIndexMailWidth);
        entry.Phones = phones.value(entry.ID);
    }
}

bool isEditing(const TTableView &view)
{
    return view.State() == TDataSetState::Edit || view.State() == TDataSetState::Insert;
}

} // namespace

void IdList::clear()
{
    m_ids.clear();
    m_set.clear();
    m_setValid = true;
}

void IdList::append(int id)
{
    m_ids.push_back(id);
    if (m_setValid)
        m_set.insert(id);
}

void IdList::assign(std::vector<int> ids)
{
    m_ids = std::move(ids);
    m_setValid = false;
}

bool IdList::contains(int id) const
{
    if (!m_setValid) {
        m_set = QSet<int>(m_ids.begin(), m_ids.end());
        m_setValid = true;
    }
    return m_set.contains(id);
}

QString TDM::StripDashes(const QString &text)
{
    QString out = text;
    out.remove(QLatin1Char('-'));
    return out.trimmed();
}

void TDM::ClearFirmIndex() { FirmIndex.clear(); }

void TDM::BuildFirmIndex()
{
    ClearFirmIndex();
    if (!MainTable->Active())
        return;
    // The detail views must not follow MainTable while it is scanned; both reopen at the end.
    const bool reklamaActive = ReklamaTable->Active();
    const bool tovarActive = TovarTable->Active();
    ReklamaTable->Close();
    TovarTable->Close();

    // The fields are read first, so that the row list and the fields come in one pass over the
    // table.
    MainTable->Prefetch({QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("WWW"), QStringLiteral("Email")});
    FirmIndex.reserve(size_t(MainTable->RecordCount()));
    // Phone texts are built over each firm's addresses in AddressTable's order from one pass over
    // the address table instead of one detail query per firm. AddressTable orders a firm's
    // addresses by LINKINDEX, that is by rowid among equal links: the table order.
    TTableView *scan = m_addressScan && m_addressScan->Active() ? m_addressScan.get() : nullptr;
    // The address table's row cache is shared by its views: the fields every address line of the
    // firm list shows (town, street, house) come in the same pass as the phones.
    if (scan)
        scan->Prefetch({QStringLiteral("Link"), QStringLiteral("Phone"), QStringLiteral("FAX"), QStringLiteral("Town"),
            QStringLiteral("Street"), QStringLiteral("House")});
    if (!firmIndexFromCache(*MainTable, scan, FirmIndex)) {
        FirmIndex.clear();
        firmIndexFromFields(*MainTable, scan, FirmIndex);
    }
    if (reklamaActive)
        ReklamaTable->Open();
    if (tovarActive)
        TovarTable->Open();
}

void TDM::ResetFirmFilter()
{
    MainSearsh->clearFilter();
    std::vector<int> ids;
    if (MainSearsh->Active()) {
        ids.reserve(size_t(MainSearsh->RecordCount()));
        for (MainSearsh->First(); !MainSearsh->Eof(); MainSearsh->Next())
            ids.push_back(m_mainSearshId->AsInteger());
    }
    FirmFilterIDs.assign(std::move(ids));
}

void TDM::SetChosenOnly(bool on)
{
    ChosenOnly = on;
    if (on)
        MainTable->setFilter(TFilter::compare("Chosen", TFilter::Gt, 0));
    else
        MainTable->clearFilter();
}

void TDM::FilterFirms(std::vector<int> ids)
{
    FirmFilterIDs.assign(std::move(ids));
    MainTable->setFiltered(true);
}

void TDM::SelectAddon(int objectID)
{
    CurrentAddonID = objectID;
    AddonTable->setFilter(TFilter::equals("ID", objectID));
}

bool TDM::MainTableFilterRecord(TTableView &) { return FirmFilterIDs.contains(m_mainTableId->AsInteger()); }

bool TDM::MainSearshFilterRecord(TTableView &) { return SearshFilterIDs.contains(m_mainSearshId->AsInteger()); }

bool TDM::AddressTableBeforeEdit(TTableView &)
{
    if (isEditing(*MainTable))
        return MainTable->Post();
    return true;
}

bool TDM::MainTableBeforeDelete(TTableView &)
{
    return deleteAll(*AddressTable) && deleteAll(*ReklamaTable) && deleteAll(*TovarTable);
}

bool TDM::MainZametTableBeforeDelete(TTableView &) { return deleteAll(*ZametTable); }

bool TDM::ZametTableBeforeDelete(TTableView &view)
{
    if (OnDeleteMapObject)
        OnDeleteMapObject(view.FieldByName("ID").AsInteger() + ownobjects::kNoteIdOffset);
    return true;
}

void TDM::InitTicker(int scrollWidth)
{
    TickerX = scrollWidth + 10;
    TickerText = QStringLiteral("Схема города и справочные сведения об организациях подготовлены издателем "
                                "справочника «Градник». Данные обновляются через Интернет.");
    TickerWidth = 7 * int(TickerText.size());
}
