// TDM: the firm filter lists and their callbacks, the in-memory firm index, the cascading
// deletes, and the status-bar ticker text.

#include "DataMod.h"
#include "Kartoid.h"

namespace {

// Map objects of notes carry the note's ID plus this offset.
constexpr int kNoteObjectIdOffset = 1000000000;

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

// Upper case by the CP1251 letter rules, the same result as cp1251::upper, without the general
// Unicode case tables for the letters the code page has (the firm index upper-cases every name,
// web and mail address at start-up).
QString upperCp1251(const QString &text)
{
    QString out = text;
    QChar *c = out.data();
    for (qsizetype i = 0, n = out.size(); i < n; ++i) {
        const char16_t u = c[i].unicode();
        if (u >= u'a' && u <= u'z')
            c[i] = QChar(char16_t(u - 0x20));
        else if (u < 0x80)
            continue;
        else if (u >= 0x0430 && u <= 0x044F) // а..я
            c[i] = QChar(char16_t(u - 0x20));
        else if (u >= 0x0450 && u <= 0x045F) // ѐ..џ, ё among them
            c[i] = QChar(char16_t(u - 0x50));
        else
            c[i] = c[i].toUpper();
    }
    return out;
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
    FirmIndex.reserve(size_t(MainTable->RecordCount()));
    // The detail views must not follow MainTable while it is scanned; both reopen at the end.
    const bool reklamaActive = ReklamaTable->Active();
    const bool tovarActive = TovarTable->Active();
    ReklamaTable->Close();
    TovarTable->Close();

    // Phone texts of every firm, built over its addresses in AddressTable's order, read in one
    // pass over the address table instead of one detail query per firm. AddressTable orders a
    // firm's addresses by LINKINDEX, that is by rowid among equal links: the table order.
    QHash<int, QString> phones;
    phones.reserve(MainTable->RecordCount());
    if (m_addressScan && m_addressScan->Active()) {
        m_addressScan->Prefetch({QStringLiteral("Link"), QStringLiteral("Phone"), QStringLiteral("FAX")});
        TField &link = m_addressScan->FieldByName("Link");
        TField &phone = m_addressScan->FieldByName("Phone");
        TField &fax = m_addressScan->FieldByName("FAX");
        for (m_addressScan->First(); !m_addressScan->Eof(); m_addressScan->Next()) {
            QString &text = phones[link.AsInteger()];
            if (text.isNull())
                text.reserve(64);
            text += QLatin1Char(' ');
            appendStripped(text, phone.AsString());
            text += QLatin1Char(' ');
            appendStripped(text, fax.AsString());
            text.truncate(kIndexPhonesWidth);
        }
    }

    MainTable->Prefetch({QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("WWW"), QStringLiteral("Email")});
    TField &id = MainTable->FieldByName("ID");
    TField &name = MainTable->FieldByName("Name");
    TField &www = MainTable->FieldByName("WWW");
    TField &email = MainTable->FieldByName("Email");
    for (MainTable->First(); !MainTable->Eof(); MainTable->Next()) {
        TypeMainTable entry;
        entry.ID = id.AsInteger();
        entry.Name = upperCp1251(name.AsString()).left(kIndexNameWidth);
        entry.WWW = upperCp1251(www.AsString()).left(kIndexWebWidth);
        entry.EMAIL = upperCp1251(email.AsString()).left(kIndexMailWidth);
        entry.Phones = phones.value(entry.ID);
        FirmIndex.push_back(std::move(entry));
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
    if (!Karta)
        return true;
    const int index = Karta->FindById(view.FieldByName("ID").AsInteger() + kNoteObjectIdOffset, false);
    if (index >= 0)
        Karta->DeleteObject(index, false);
    return true;
}

void TDM::InitTicker(int scrollWidth)
{
    TickerX = scrollWidth + 10;
    TickerText = QStringLiteral("Схема города и справочные сведения об организациях подготовлены издателем "
                                "справочника «Градник». Данные обновляются через Интернет.");
    TickerWidth = 7 * int(TickerText.size());
}
