// TDM: the firm search and the firm IDs of a category.
//
// What the user typed is only ever compared with texts in memory (upper-cased by the CP1251
// letter rules): it never becomes part of a table condition. The scan reads the columns it needs
// once per search, in table order, instead of moving the detail views along firm by firm; the
// firms it accepts are those the views MainSearsh, AddressSearsh and RemarksSearsh would give.

#include "DataMod.h"
#include "Cp1251.h"
#include "RubrikatorTree.h"
#include "TableScan.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <limits>

namespace {

// Widths of the looked-up town and street names of AddressSearsh.
constexpr int kTownStrWidth = 40;
constexpr int kStreetStrWidth = 40;
// Category links checked one by one through MainTable1 at most.
constexpr size_t kFollowLinksUpTo = 200;
constexpr int kSqliteRow = 100; // sqlite3_step: another row is ready
// Stands for a null firm link: no firm has it.
constexpr int kNoFirm = std::numeric_limits<int>::min();

QString upper(const QString &text)
{
    return cp1251::upper(text);
}

// Words of a text: a blank ends a word; each word is trimmed; empty words are left out.
QStringList wordsOf(const QString &text)
{
    QStringList words;
    for (const QString &part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString word = part.trimmed();
        if (!word.isEmpty())
            words << word;
    }
    return words;
}

// Texts that must all occur in a text (the words of a criterion).
class Needles
{
public:
    Needles() = default;
    explicit Needles(const QStringList &texts)
        : m_texts(texts)
    {
    }
    bool isEmpty() const { return m_texts.isEmpty(); }
    // Every text occurs in `haystack`.
    bool allIn(const QString &haystack) const
    {
        for (const QString &text : m_texts)
            if (!haystack.contains(text))
                return false;
        return true;
    }

private:
    QStringList m_texts;
};

// ID -> NAME of a dictionary table, upper-cased and cut to `width`; the first row of an ID wins.
QHash<int, QString> dictionary(TDM &dm, const char *table, int width)
{
    QHash<int, QString> names;
    TableScan scan(dm, table, { QStringLiteral("ID"), QStringLiteral("NAME") });
    if (!scan.ok())
        return names;
    TField &id = scan.field("ID");
    TField &name = scan.field("NAME");
    for (TTableView &v = scan.view(); !v.Eof(); v.Next()) {
        const int key = id.AsInteger();
        if (!names.contains(key))
            names.insert(key, upper(name.AsString().left(width)));
    }
    return names;
}

// A set of firm IDs: flags for the usual small IDs, a hash for the rest.
class FirmSet
{
public:
    void insert(int id)
    {
        if (id >= 0 && id < kDenseLimit) {
            if (size_t(id) >= m_flags.size())
                m_flags.resize(std::max(size_t(id) + 1, m_flags.size() * 2), 0);
            m_flags[size_t(id)] = 1;
        } else {
            m_other.insert(id);
        }
    }
    bool contains(int id) const
    {
        if (id >= 0 && id < kDenseLimit)
            return size_t(id) < m_flags.size() && m_flags[size_t(id)];
        return m_other.contains(id);
    }

private:
    static constexpr int kDenseLimit = 1 << 22;
    std::vector<uint8_t> m_flags;
    QSet<int> m_other;
};

bool hasAngles(const QString &text)
{
    return text.contains(QLatin1Char('<')) || text.contains(QLatin1Char('>'));
}

// Firms with an address whose text holds `street` "<>" `house` "<>", among `candidates` (all
// firms when null). A firm's address text is the concatenation over its addresses, in
// AddressSearsh's order (by link, then table order), of " " TOWN " " STREET "<>" house "<>".
//
// Shortcuts that keep the result exact:
//   - a pattern without "> " cannot reach across two addresses, so each address is tested alone;
//   - when neither the typed texts nor the town and street names hold "<" or ">", the pattern's
//     first "<>" can only meet the "<>" behind the street name (or one inside the house text),
//     so on a street where " TOWN STREET" ends with the typed street for no town, only an
//     address whose house text holds "<>" needs a look.
FirmSet firmsWithAddress(TDM &dm, const QString &street, const QString &house, const FirmSet *candidates)
{
    FirmSet found;
    const QString pattern = street + QLatin1String("<>") + house + QLatin1String("<>");
    const Needles needle(QStringList { pattern });
    const QHash<int, QString> towns = dictionary(dm, "Town.ADT", kTownStrWidth);
    const QHash<int, QString> streets = dictionary(dm, "Street.ADT", kStreetStrWidth);
    TableScan scan(dm, "Address.ADT",
        { QStringLiteral("Link"), QStringLiteral("Town"), QStringLiteral("Street"), QStringLiteral("House") });
    if (!scan.ok())
        return found;
    TField &linkField = scan.field("Link");
    TField &townField = scan.field("Town");
    TField &streetField = scan.field("Street");
    TField &houseField = scan.field("House");

    // The town names an address can show: every town's, and none (a town ID without a town).
    QStringList townNames { QString() };
    bool plain = !hasAngles(street) && !hasAngles(house);
    for (const QString &name : towns) {
        townNames << name;
        plain = plain && !hasAngles(name);
    }
    QHash<int, bool> streetMayMatch;
    auto mayMatch = [&](int streetId) {
        auto known = streetMayMatch.constFind(streetId);
        if (known != streetMayMatch.cend())
            return known.value();
        const QString name = streets.value(streetId);
        bool may = !plain || hasAngles(name) || name.endsWith(street);
        if (!may && street.size() > name.size()) {
            for (const QString &town : townNames)
                if ((QLatin1Char(' ') + town + QLatin1Char(' ') + name).endsWith(street)) {
                    may = true;
                    break;
                }
        }
        streetMayMatch.insert(streetId, may);
        return may;
    };
    // A null key looks nothing up, whereas AsInteger reads it as 0.
    const bool townZero = towns.contains(0);
    const bool streetZero = streets.contains(0);
    constexpr int kNoEntry = std::numeric_limits<int>::min();

    const bool acrossAddresses = pattern.contains(QLatin1String("> "));
    QHash<int, QString> whole; // firm -> address text, when the pattern may reach across
    QHash<qint64, QString> prefixes; // (town, street) -> " " TOWN " " STREET "<>"
    QString entry; // kept outside the loop to reuse its allocation
    for (TTableView &v = scan.view(); !v.Eof(); v.Next()) {
        int streetId = streetField.AsInteger();
        if (streetId == 0 && streetZero && streetField.IsNull())
            streetId = kNoEntry;
        QString houseText;
        bool houseRead = false;
        if (!acrossAddresses && !mayMatch(streetId)) {
            houseText = houseField.AsString();
            houseRead = true;
            if (!houseText.contains(QLatin1String("<>")))
                continue;
        }
        const int firm = linkField.AsInteger();
        if (firm == 0 && linkField.IsNull())
            continue; // an address of no firm
        if ((candidates && !candidates->contains(firm)) || (!acrossAddresses && found.contains(firm)))
            continue;
        int townId = townField.AsInteger();
        if (townId == 0 && townZero && townField.IsNull())
            townId = kNoEntry;
        const qint64 key = (qint64(townId) << 32) | quint32(streetId);
        auto prefix = prefixes.find(key);
        if (prefix == prefixes.end()) {
            prefix = prefixes.insert(key,
                QLatin1Char(' ') + towns.value(townId) + QLatin1Char(' ') + streets.value(streetId)
                    + QLatin1String("<>"));
        }
        if (!houseRead)
            houseText = houseField.AsString();
        QString &text = acrossAddresses ? whole[firm] : entry;
        if (!acrossAddresses)
            text.resize(0);
        text += *prefix;
        text += houseText.trimmed();
        text += QLatin1String("<>");
        if (!acrossAddresses && needle.allIn(text))
            found.insert(firm);
    }
    for (auto it = whole.cbegin(); it != whole.cend(); ++it)
        if (needle.allIn(it.value()))
            found.insert(it.key());
    return found;
}

// Upper-cased comment texts of the publisher's comment table by firm; the first row of a firm
// wins, as the detail view RemarksSearsh shows it. Read in one statement: the texts are memo
// values, which the views read from the file row by row.
QHash<int, QString> publisherComments(TDM &dm)
{
    QHash<int, QString> comments;
    const TTableDef *table = dm.TableDeclaration(QStringLiteral("BASE"), QStringLiteral("Remarks.ADT"));
    TDatabase *db = dm.BaseDatabase();
    if (!table || !db || !db->Connected() || !db->TableExists(table->TableName))
        return comments;
    const TFieldDef *textField = table->field(QStringLiteral("Text"));
    if (!textField)
        return comments;
    TDatabase::Query q(*db, QStringLiteral("SELECT \"Link\", \"Text\" FROM \"Remarks.ADT\" ORDER BY rowid"));
    if (!q.ok())
        return comments;
    while (q.step() == kSqliteRow) {
        const QVariant link = q.value(0);
        if (link.isNull())
            continue;
        const int firm = link.toInt();
        if (!comments.contains(firm))
            comments.insert(firm, upper(tabletypes::fromStorage(*textField, q.value(1)).toString()));
    }
    return comments;
}

// IDs of every firm of Main.ADT.
FirmSet firmIds(TDM &dm)
{
    FirmSet ids;
    TableScan scan(dm, "Main.ADT", { QStringLiteral("ID") });
    if (!scan.ok())
        return ids;
    TField &id = scan.field("ID");
    for (TTableView &v = scan.view(); !v.Eof(); v.Next())
        ids.insert(id.AsInteger());
    return ids;
}

// Resets the search views and filters MainTable, however the search ends.
struct SearchEnd {
    TDM *dm;
    ~SearchEnd()
    {
        dm->SearshFilterIDs.clear();
        dm->AddressSearsh->setFiltered(false);
        dm->MainSearsh->setFiltered(false);
        dm->MainTable->setFiltered(true);
    }
};

bool searchRows(TDM &dm, const QString &street, const QString &house, bool all, const QString &name,
    const QString &phone, const QString &comment, const QString &web, const QString &email, bool needSite,
    bool needEmail)
{
    const QString streetText = upper(street).trimmed();
    const QString houseText = upper(house).trimmed();
    const QString nameText = upper(name);
    const QString commentText = upper(comment);
    const QString webText = upper(web);
    const QString emailText = upper(email);

    dm.FirmFilterIDs.clear();
    dm.SearshFilterIDs.clear();

    if (!streetText.isEmpty() && name.isEmpty() && phone.isEmpty() && comment.isEmpty() && web.isEmpty()
        && email.isEmpty())
        return dm.FindFirmsAtAddress(-1, streetText, houseText);

    const Needles nameWords(wordsOf(nameText));
    const Needles commentWords(wordsOf(commentText));
    const Needles phoneText(phone.isEmpty() ? QStringList() : QStringList { phone });
    const Needles webNeedle(webText.isEmpty() ? QStringList() : QStringList { webText });
    const Needles emailNeedle(emailText.isEmpty() ? QStringList() : QStringList { emailText });

    // Pre-selection over the in-memory firm index.
    const bool preselect = !nameWords.isEmpty() || !phone.isEmpty() || !webText.isEmpty() || !emailText.isEmpty();
    FirmSet preselected;
    if (preselect) {
        std::vector<int> ids;
        for (const TypeMainTable &firm : dm.FirmIndex) {
            if (!nameWords.allIn(firm.Name) || !phoneText.allIn(firm.Phones) || !webNeedle.allIn(firm.WWW)
                || !emailNeedle.allIn(firm.EMAIL))
                continue;
            ids.push_back(firm.ID);
            preselected.insert(firm.ID);
        }
        if (ids.empty())
            return false;
        dm.SearshFilterIDs.assign(std::move(ids));
        dm.MainSearsh->setFiltered(true);
    }

    FirmSet onStreet;
    if (!streetText.isEmpty())
        onStreet = firmsWithAddress(dm, streetText, houseText, preselect ? &preselected : nullptr);
    const QHash<int, QString> comments = commentWords.isEmpty() ? QHash<int, QString>() : publisherComments(dm);

    // The main scan: the firms of MainSearsh in its order (table order), read in one pass over
    // the columns it needs.
    QStringList columns { QStringLiteral("ID") };
    if (needSite)
        columns << QStringLiteral("WWW");
    if (needEmail)
        columns << QStringLiteral("Email");
    TableScan scan(dm, "Main.ADT", columns);
    if (!scan.ok())
        return false;
    TField &id = scan.field("ID");
    TField &www = scan.field("WWW");
    TField &mail = scan.field("Email");
    bool found = false;
    for (TTableView &v = scan.view(); !v.Eof(); v.Next()) {
        const int firm = id.AsInteger();
        if (preselect && !preselected.contains(firm))
            continue;
        if (!streetText.isEmpty() && !onStreet.contains(firm))
            continue;
        if (!commentWords.isEmpty() && !commentWords.allIn(comments.value(firm)))
            continue;
        if (needSite && www.AsString().trimmed().isEmpty())
            continue;
        if (needEmail && mail.AsString().trimmed().isEmpty())
            continue;
        dm.FirmFilterIDs.append(firm);
        found = true;
        if (!all)
            break;
    }
    return found;
}

} // namespace

bool TDM::SearshFirms(const QString &street, const QString &house, bool all, const QString &name, const QString &phone,
    const QString &comment, const QString &web, const QString &email, bool needSite, bool needEmail)
{
    bool found = false;
    {
        SearchEnd end { this };
        found = searchRows(*this, street, house, all, name, phone, comment, web, email, needSite, needEmail);
    }
    if (found && !all)
        MainTable->Locate(QStringLiteral("ID"), { QVariant(FirmFilterIDs.at(0)) });
    return found;
}

int TDM::CategoryFirmIDs(int category)
{
    FirmFilterIDs.clear();
    TovarTable1->setFilter(TFilter::equals(QStringLiteral("KATEG"), category));
    TovarTable1->setFiltered(true);
    std::vector<int> links;
    TField &link = TovarTable1->FieldByName(QStringLiteral("Link"));
    for (TovarTable1->First(); !TovarTable1->Eof(); TovarTable1->Next())
        links.push_back(link.IsNull() ? kNoFirm : link.AsInteger());
    // A link counts when its firm exists (the row MainTable1 would show); for more than a few
    // links one pass over the firm IDs answers that faster than following each link.
    if (links.size() <= kFollowLinksUpTo) {
        TField &firmId = MainTable1->FieldByName(QStringLiteral("ID"));
        for (TovarTable1->First(); !TovarTable1->Eof(); TovarTable1->Next()) {
            MainTable1->First();
            if (!MainTable1->Eof())
                FirmFilterIDs.append(firmId.AsInteger());
        }
    } else {
        const FirmSet firms = firmIds(*this);
        for (int id : links)
            if (firms.contains(id))
                FirmFilterIDs.append(id);
    }
    MainTable->setFiltered(true);
    return FirmFilterIDs.size();
}
