// Table views: typed values, filters with bound values, order, master links, look-ups, filter
// callbacks, uniqueness, hooks and moving after changes.

#include "TableTestSupport.h"

#include <QBuffer>

using namespace tabletest;

namespace {

// Checks how views read, write, select, order and link rows of a database file. fillDirectory
// makes three tables and fills them in one transaction: an address points to its firm through Link
// and to a town through Town. Tests then open views of their own on the declarations it leaves in
// the members, often two on one table, so that a change made through one is looked for in the
// other. The expected lists follow from these exact rows, so altering a row here shifts counts and
// orders in several tests.
class TableViewTest : public DatabaseFixture
{
protected:
    // Firms 1..5 with addresses; firm 3 has none.
    void fillDirectory()
    {
        firms = create(firmTable());
        addresses = create(addressTable());
        towns = create(townTable());
        TTransaction transaction(*m_db);
        auto f = view(firms);
        // ID, name and rating. Firm 3 alone has rating 1, and Chosen, the ID modulo 2, is 1 for
        // firms 1, 3 and 5.
        const std::vector<std::tuple<int, QString, int>> rows
            = {{1, "Бета", 2}, {2, "Альфа", 2}, {3, "Гамма", 1}, {4, "Ёлка", 2}, {5, "Яблоко", 2}};
        for (const auto &[id, name, rating] : rows)
            add(*f, {{"ID", id}, {"Name", name}, {"Raiting", rating}, {"Chosen", id % 2}});
        auto a = view(addresses);
        // ID, firm, town and house. Address 13 names town 9, which no row has, so its look-up
        // finds nothing.
        const std::vector<std::tuple<int, int, int, QString>> addr
            = {{10, 1, 1, "1"}, {11, 2, 1, "2а"}, {12, 1, 2, "3"}, {13, 4, 9, "4"}, {14, 5, 2, "5"}, {15, 1, 1, "6"}};
        for (const auto &[id, link, town, house] : addr)
            add(*a, {{"ID", id}, {"Link", link}, {"Town", town}, {"House", house}});
        auto t = view(towns);
        add(*t, {{"ID", 1}, {"NAME", "Городок"}});
        add(*t, {{"ID", 2}, {"NAME", "Посёлок с очень длинным названием"}});
        ASSERT_TRUE(transaction.commit());
    }

    TTableDef *firms = nullptr;
    TTableDef *addresses = nullptr;
    TTableDef *towns = nullptr;
};

} // namespace

TEST_F(TableViewTest, ValuesRoundTripThroughTheirTypes)
{
    TTableDef def;
    def.TableName = "Types.ADT";
    def.Fields = {field("I", TFieldType::Integer), field("W", TFieldType::Word), field("F", TFieldType::Float),
        field("B", TFieldType::Boolean), field("D", TFieldType::Date), field("T", TFieldType::Time),
        field("DT", TFieldType::DateTime), field("S", TFieldType::String, 5), field("FS", TFieldType::FixedString, 6),
        field("M", TFieldType::Memo), field("BL", TFieldType::Blob)};
    TTableDef *types = create(def);
    auto v = view(types);
    // The length is given because the data begins with a zero byte, where a C string would end:
    // four bytes plus " zip" make 8.
    QByteArray bytes("\x00\x01\xFF\xFE zip", 8);
    add(*v,
        {{"I", -2147483647 - 1}, {"W", 65535}, {"F", 0.1}, {"B", true}, {"D", QDate(2009, 12, 31)},
            {"T", QTime(9, 5, 7)}, {"DT", QDateTime(QDate(2010, 1, 2), QTime(23, 59, 58))}, {"S", "Привет, мир"},
            {"FS", "  ab  "}, {"M", "текст заметки <b>HTML</b>"}, {"BL", bytes}});
    TTableDef missing = def;
    missing.TableName = "Missing.ADT";
    TTableView closed("closed", m_db.get(), &missing);
    EXPECT_FALSE(closed.Open()); // a view over a missing table stays closed
    EXPECT_EQ(closed.LastErrorKind(), TViewError::NotActive);

    // A second view has to fetch the row itself, so the checks see stored values and not those
    // just assigned.
    auto fresh = view(types, "reader");
    fresh->First();
    EXPECT_EQ(fresh->FieldByName("I").AsInteger(), -2147483647 - 1);
    EXPECT_EQ(fresh->FieldByName("W").AsInteger(), 65535);
    EXPECT_DOUBLE_EQ(fresh->FieldByName("F").AsFloat(), 0.1);
    EXPECT_TRUE(fresh->FieldByName("B").AsBoolean());
    EXPECT_EQ(fresh->FieldByName("B").AsString(), "True");
    EXPECT_EQ(fresh->FieldByName("D").AsDate(), QDate(2009, 12, 31));
    EXPECT_EQ(fresh->FieldByName("D").AsString(), "31.12.2009");
    EXPECT_EQ(fresh->FieldByName("T").AsString().chopped(3), "09:05");
    EXPECT_EQ(fresh->FieldByName("DT").AsDateTime(), QDateTime(QDate(2010, 1, 2), QTime(23, 59, 58)));
    // Text longer than its field is cut without an error: size 5 keeps "Приве".
    EXPECT_EQ(fresh->FieldByName("S").AsString(), "Приве");
    // The six characters fit exactly; the trailing blanks are gone when read back, while the
    // leading ones stay.
    EXPECT_EQ(fresh->FieldByName("FS").AsString(), "  ab");
    EXPECT_EQ(fresh->FieldByName("M").AsString(), "текст заметки <b>HTML</b>");
    EXPECT_EQ(fresh->FieldByName("BL").AsBytes(), bytes);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_TRUE(fresh->FieldByName("BL").SaveToStream(out));
    EXPECT_EQ(out.data(), bytes);

    // Values that do not fit are refused and leave the field as it was.
    ASSERT_TRUE(fresh->Edit());
    EXPECT_FALSE(fresh->FieldByName("W").setAsInteger(65536));
    EXPECT_EQ(fresh->LastErrorKind(), TViewError::BadValue);
    EXPECT_FALSE(fresh->FieldByName("W").setAsInteger(-1));
    // The low 32 bits of this value are 0, so a careless conversion would store 0 in place of
    // refusing.
    EXPECT_FALSE(fresh->FieldByName("I").setValue(QVariant(qint64(1) << 32)));
    EXPECT_FALSE(fresh->FieldByName("I").setAsString("двенадцать"));
    EXPECT_FALSE(fresh->FieldByName("D").setAsString("31.02.2009"));
    EXPECT_EQ(fresh->FieldByName("W").AsInteger(), 65535);
    // A blob written through a stream is stored when the stream closes.
    const QByteArray big(300000, '\x7F');
    {
        // The stream has to be gone before Post, hence the inner block, so that the record is
        // posted with these 300000 bytes in it.
        auto stream = fresh->FieldByName("M").CreateBlobStream(QIODevice::WriteOnly);
        stream->write(big);
    }
    ASSERT_TRUE(fresh->Post());
    v->Refresh();
    EXPECT_EQ(v->FieldByName("M").AsBytes(), big);
    EXPECT_FALSE(v->FieldByName("W").setAsInteger(1)); // not editing
    EXPECT_EQ(v->LastErrorKind(), TViewError::NotEditing);
    // An unknown name gives a field object that is not valid but can still be asked, and it reads
    // as null.
    EXPECT_FALSE(v->FieldByName("NoSuchField").IsValid());
    EXPECT_TRUE(v->FieldByName("NoSuchField").IsNull());
}

TEST_F(TableViewTest, FiltersBindValuesLiterally)
{
    TTableDef *def = create(addressTable());
    auto v = view(def);
    // Values full of quotes and SQL: each must match itself and nothing else.
    const QStringList tricky = {
        "O'Brien", "x' OR '1'='1", "5а\"; DROP TABLE \"Address.ADT\"; --", "%", "_", "\\'", "Robert'); --", "", "ё Ё"};
    // The list position becomes the ID, so filter i must find exactly the row with ID i.
    for (int i = 0; i < tricky.size(); ++i)
        add(*v, {{"ID", i}, {"Link", i % 3}, {"House", tricky[i]}});
    v->setFiltered(true);
    for (int i = 0; i < tricky.size(); ++i) {
        // "%" and "_" would match far more as LIKE patterns. The DROP TABLE entry is longer than
        // the 12 characters House holds and must still find its row.
        ASSERT_TRUE(v->setFilter(TFilter::equals("HOUSE", tricky[i])));
        EXPECT_EQ(column(*v, "ID"), QStringList {QString::number(i)}) << tricky[i].toStdString();
    }
    EXPECT_TRUE(m_db->TableExists("Address.ADT"));
    v->setFiltered(false);
    EXPECT_EQ(v->RecordCount(), tricky.size());
}

TEST_F(TableViewTest, FilterConditionsSelectRows)
{
    fillDirectory();
    auto v = view(firms);
    v->setIndexName("IDINDEX");
    v->setFiltered(true);
    struct Case {
        const char *name;
        TFilter filter;
        QStringList ids;
    };
    // With the rows of fillDirectory, 1 < ID < 4 leaves 2 and 3; "not rating >= 2" leaves firm 3
    // with its rating of 1; the text "2" has to match the integer 2.
    const Case cases[] = {
        {"Chosen>0", TFilter::compare("Chosen", TFilter::Gt, 0), {"1", "3", "5"}},
        {"ID=4", TFilter::equals("id", 4), {"4"}},
        {"ID<>4", TFilter::compare("ID", TFilter::Ne, 4), {"1", "2", "3", "5"}},
        {"range", TFilter::all({TFilter::compare("ID", TFilter::Gt, 1), TFilter::compare("ID", TFilter::Lt, 4)}),
            {"2", "3"}},
        {"or", TFilter::any({TFilter::equals("ID", 1), TFilter::equals("Name", "Ёлка")}), {"1", "4"}},
        {"not", TFilter::negate(TFilter::compare("Raiting", TFilter::Ge, 2)), {"3"}},
        {"case-insensitive", TFilter::equals("Name", "ёЛКА", true), {"4"}},
        {"case-sensitive", TFilter::equals("Name", "ёЛКА"), {}},
        {"text number", TFilter::equals("ID", "2"), {"2"}},
        {"empty keeps all", TFilter(), {"1", "2", "3", "4", "5"}},
    };
    // Filtering is already on, so each setFilter replaces the last one and takes effect without
    // another call.
    for (const Case &c : cases) {
        ASSERT_TRUE(v->setFilter(c.filter)) << c.name;
        EXPECT_EQ(column(*v, "ID"), c.ids) << c.name;
        EXPECT_EQ(v->RecordCount(), c.ids.size()) << c.name;
    }
    // Null tests, the way "(LINK=null) or (LINK=0)" keeps root rows.
    auto a = view(addresses);
    ASSERT_TRUE(a->Locate("ID", {13}));
    ASSERT_TRUE(a->Edit());
    // Makes Link null, not 0; address 13 then passes through the isNull branch, while 11 passes
    // with Link 2.
    a->FieldByName("Link").Clear();
    ASSERT_TRUE(a->Post());
    a->setIndexName("IDINDEX");
    ASSERT_TRUE(a->setFilter(TFilter::any({TFilter::isNull("LINK"), TFilter::equals("LINK", 2)})));
    a->setFiltered(true);
    EXPECT_EQ(column(*a, "ID"), (QStringList {"11", "13"}));
    // Unknown fields and values of the wrong type are refused; the old filter stays.
    EXPECT_FALSE(a->setFilter(TFilter::equals("NoSuchField", 1)));
    EXPECT_EQ(a->LastErrorKind(), TViewError::BadArgument);
    EXPECT_FALSE(a->setFilter(TFilter::equals("Town", "не число")));
    EXPECT_EQ(a->RecordCount(), 2);
}

TEST_F(TableViewTest, OrderFollowsIndexFieldsAndCodePageOrder)
{
    fillDirectory();
    auto v = view(firms);
    EXPECT_EQ(column(*v, "ID"), (QStringList {"1", "2", "3", "4", "5"})); // table order
    ASSERT_TRUE(v->setIndexName("NAMEINDEX"));
    // Raiting first; names in CP1251 byte order, where Ё (0xA8) comes before А (0xC0).
    EXPECT_EQ(column(*v, "Name"), (QStringList {"Гамма", "Ёлка", "Альфа", "Бета", "Яблоко"}));
    ASSERT_TRUE(v->Locate("ID", {2}));
    ASSERT_TRUE(v->setIndexName("IDINDEX")); // the current row is kept
    EXPECT_EQ(v->FieldByName("ID").AsInteger(), 2);
    // RecNo counts from 1 in the current order: firm 2 was third by rating and name and is second
    // by ID.
    EXPECT_EQ(v->RecNo(), 2);
    EXPECT_FALSE(v->setIndexName("NOSUCHINDEX"));
}

TEST_F(TableViewTest, DetailFollowsMasterAndAppendTakesItsKey)
{
    fillDirectory();
    auto f = view(firms, "MainTable");
    f->setIndexName("IDINDEX");
    auto a = view(addresses, "AddressTable");
    a->setIndexName("LINKINDEX");
    // Each pair is the detail's field, then the master's.
    ASSERT_TRUE(a->setMasterLink(f.get(), {{"Link", "ID"}}));
    // A third level: the firm of the current address.
    auto firmOfAddress = view(firms, "MainTable2");
    // Here the address view is the master in its turn, so moving the firm moves two levels.
    ASSERT_TRUE(firmOfAddress->setMasterLink(a.get(), {{"ID", "Link"}}));

    const std::vector<std::pair<int, QStringList>> expected
        = {{1, {"10", "12", "15"}}, {2, {"11"}}, {3, {}}, {4, {"13"}}, {5, {"14"}}};
    for (const auto &[firm, ids] : expected) {
        ASSERT_TRUE(f->Locate("ID", {firm}));
        EXPECT_EQ(column(*a, "ID"), ids) << firm;
        EXPECT_EQ(a->RecordCount(), ids.size());
        // The call to column left the view past its last row; the third level needs a current
        // address again.
        a->First();
        EXPECT_EQ(firmOfAddress->FieldByName("ID").IsNull(), ids.isEmpty());
        if (!ids.isEmpty()) {
            EXPECT_EQ(firmOfAddress->FieldByName("ID").AsInteger(), firm);
        }
    }
    // Moving the master brings the detail back to its first row.
    f->First();
    a->Last();
    EXPECT_EQ(a->FieldByName("ID").AsInteger(), 15);
    f->Next();
    // Firm 1's last address was current; firm 2 has 11 as its first and only one.
    EXPECT_EQ(a->FieldByName("ID").AsInteger(), 11);
    EXPECT_TRUE(a->Bof());

    ASSERT_TRUE(f->Locate("ID", {3}));
    EXPECT_TRUE(a->IsEmpty());
    // Link is not given, so Append has to take 3 from the current firm; otherwise the new row
    // would not show in this view.
    add(*a, {{"ID", 30}, {"House", "7"}});
    EXPECT_EQ(a->FieldByName("Link").AsInteger(), 3);
    EXPECT_EQ(column(*a, "ID"), QStringList {"30"});

    // Without a link every row shows again.
    a->clearMasterLink();
    EXPECT_EQ(a->RecordCount(), 7);
}

TEST_F(TableViewTest, LookupFieldsFindRowsInOtherTables)
{
    fillDirectory();
    auto t = view(towns, "TownTable");
    t->setFiltered(true);
    t->setFilter(TFilter::equals("ID", 1)); // the look-up ignores the look-up view's filter
    auto a = view(addresses);
    a->setIndexName("IDINDEX");
    // Arguments: the new field and its size, the key here, the other view, its key and the field
    // to show.
    a->addLookupField("TownStr", 10, "Town", t.get(), "ID", "NAME");
    // A chained look-up: the firm's name through the address, then its town name via TownStr.
    auto f = view(firms);
    // Firm 1 has addresses in towns 1, 2 and 1; the first one, 10, decides and gives town 1.
    f->addLookupField("FirstTown", 8, "ID", a.get(), "Link", "TownStr");
    // The addresses name towns 1, 1, 2, 9, 2 and 1. Town 2's name is cut to 10 characters with its
    // trailing blank kept, and town 9 gives an empty string.
    EXPECT_EQ(column(*a, "TownStr"), (QStringList {"Городок", "Городок", "Посёлок с ", "", "Посёлок с ", "Городок"}));
    ASSERT_TRUE(f->Locate("ID", {1}));
    EXPECT_EQ(f->FieldByName("FirstTown").AsString(), "Городок");
    ASSERT_TRUE(f->Locate("ID", {3}));
    EXPECT_TRUE(f->FieldByName("FirstTown").IsNull());

    // Look-ups see changes of the looked-up table.
    ASSERT_TRUE(t->Locate("ID", {1}));
    ASSERT_TRUE(t->Edit());
    t->FieldByName("NAME").setAsString("Град");
    ASSERT_TRUE(t->Post());
    // Going to the first row must show the new name, although the address table itself has not
    // changed.
    a->First();
    EXPECT_EQ(a->FieldByName("TownStr").AsString(), "Град");
    // A failed Edit would make this pass as well; the error kind below shows that it was the
    // assignment that was refused.
    EXPECT_FALSE(a->Edit() && a->FieldByName("TownStr").setAsString("x"));
    EXPECT_EQ(a->LastErrorKind(), TViewError::ReadOnlyField);
}

TEST_F(TableViewTest, FilterCallbackIsAppliedWhileMoving)
{
    fillDirectory();
    auto v = view(firms);
    v->setIndexName("IDINDEX");
    QSet<int> wanted;
    // Taken once and reused: the same field object shows the value of whichever row the callback
    // is testing.
    TField *id = &v->FieldByName("ID");
    v->OnFilterRecord = [&](TTableView &) { return wanted.contains(id->AsInteger()); };
    v->setFiltered(true);
    // Nothing is wanted yet, so every row is refused and the view is empty and at its end.
    EXPECT_TRUE(v->IsEmpty());
    EXPECT_TRUE(v->Eof());
    EXPECT_EQ(v->RecordCount(), 0);

    // The view is not told of the new set; column begins with First, which asks the callback
    // again.
    wanted = {2, 5};
    EXPECT_EQ(column(*v, "ID"), (QStringList {"2", "5"}));
    EXPECT_EQ(v->RecordCount(), 2);
    v->Last();
    // Positions count accepted rows, so firm 5 is number 2.
    EXPECT_EQ(v->RecNo(), 2);
    EXPECT_FALSE(v->Locate("ID", {3}));
    // Firm 3 is refused by the callback, so it is not found and the view stays where it was.
    EXPECT_EQ(v->FieldByName("ID").AsInteger(), 5);
    EXPECT_TRUE(v->Locate("ID", {2}));
    // Together with a fixed filter.
    ASSERT_TRUE(v->setFilter(TFilter::compare("Chosen", TFilter::Gt, 0)));
    // Both must agree: Chosen leaves 1, 3 and 5, the callback 2 and 5.
    EXPECT_EQ(column(*v, "ID"), QStringList {"5"});
    // Not filtered: neither applies.
    v->setFiltered(false);
    EXPECT_EQ(v->RecordCount(), 5);
}

TEST_F(TableViewTest, LocateOptions)
{
    fillDirectory();
    auto v = view(firms);
    struct Case {
        const char *name;
        // Names are separated by semicolons and paired with the values in order.
        QString fields;
        std::vector<QVariant> values;
        // Bit flags; 0 compares whole values and respects letter case.
        int options;
        int id; // 0 = not found
    };
    const Case cases[] = {
        {"exact", "Name", {"Ёлка"}, 0, 4},
        {"exact other case", "Name", {"ёлка"}, 0, 0},
        {"case-insensitive", "Name", {"ЁЛКА"}, loCaseInsensitive, 4},
        {"partial", "Name", {"Ябл"}, loPartialKey, 5},
        {"partial case-insensitive", "Name", {"яБЛ"}, loCaseInsensitive | loPartialKey, 5},
        {"two fields", "Raiting;Name", {2, "Альфа"}, 0, 2},
        {"two fields, one wrong", "Raiting;Name", {1, "Альфа"}, 0, 0},
        {"quote in value", "Name", {"Альфа' OR '1'='1"}, 0, 0},
    };
    for (const Case &c : cases) {
        // Starts each case at firm 1, so a failed search can be seen to leave the position alone.
        v->First();
        EXPECT_EQ(v->Locate(c.fields, c.values, c.options), c.id != 0) << c.name;
        EXPECT_EQ(v->FieldByName("ID").AsInteger(), c.id != 0 ? c.id : 1) << c.name;
    }
    // Two fields with one value is a wrong call, reported as such and not as a row not found.
    EXPECT_FALSE(v->Locate("Name;ID", {"x"}));
    EXPECT_EQ(v->LastErrorKind(), TViewError::BadArgument);
}

TEST_F(TableViewTest, PrimaryIndexRefusesDuplicateKeys)
{
    fillDirectory();
    auto v = view(firms);
    ASSERT_TRUE(v->Append());
    v->FieldByName("ID").setAsInteger(3);
    v->FieldByName("Name").setAsString("Дубль");
    EXPECT_FALSE(v->Post());
    EXPECT_EQ(v->LastErrorKind(), TViewError::KeyViolation);
    // The refused record stays open for correction or Cancel; it is not thrown away.
    EXPECT_EQ(v->State(), TDataSetState::Insert);
    v->Cancel();
    EXPECT_EQ(v->RecordCount(), 5);

    ASSERT_TRUE(v->Locate("ID", {1}));
    ASSERT_TRUE(v->Edit());
    // An edit is held to the same rule: key 2 belongs to another firm.
    v->FieldByName("ID").setAsInteger(2);
    EXPECT_FALSE(v->Post());
    EXPECT_EQ(v->LastErrorKind(), TViewError::KeyViolation);
    v->Cancel();
    EXPECT_EQ(column(*v, "ID"), (QStringList {"1", "2", "3", "4", "5"}));
    // Plain indexes accept duplicates.
    add(*v, {{"ID", 6}, {"Name", "Альфа"}, {"Raiting", 2}});
    EXPECT_EQ(v->RecordCount(), 6);
}

TEST_F(TableViewTest, HooksRunAndCanRefuse)
{
    fillDirectory();
    auto f = view(firms);
    f->setIndexName("IDINDEX");
    auto a = view(addresses);
    a->setMasterLink(f.get(), {{"Link", "ID"}});
    bool allowEdit = false;
    f->BeforeEdit = [&](TTableView &) { return allowEdit; };
    EXPECT_FALSE(f->Edit());
    EXPECT_EQ(f->LastErrorKind(), TViewError::RefusedByHook);
    EXPECT_EQ(f->State(), TDataSetState::Browse);
    allowEdit = true;
    EXPECT_TRUE(f->Edit());
    f->Cancel();

    // A cascading delete: the firm's addresses go with it, inside the same transaction.
    bool refuseAfterCascade = true;
    f->BeforeDelete = [&](TTableView &) {
        a->First();
        // Deleting brings the next address up as the current one, so there is no Next; the master
        // link limits the loop to this firm.
        while (!a->IsEmpty())
            if (!a->Delete())
                return false;
        // Refusing this late puts the rollback to the test: the addresses are already deleted when
        // the hook says no.
        return !refuseAfterCascade;
    };
    ASSERT_TRUE(f->Locate("ID", {1}));
    EXPECT_FALSE(f->Delete());
    auto all = view(addresses, "all");
    EXPECT_EQ(all->RecordCount(), 6); // the refused delete took its cascade back
    EXPECT_EQ(a->RecordCount(), 3);

    refuseAfterCascade = false;
    EXPECT_TRUE(f->Delete());
    EXPECT_EQ(f->FieldByName("ID").AsInteger(), 2);
    EXPECT_EQ(all->RecordCount(), 3);
    EXPECT_EQ(column(*all, "Link"), (QStringList {"2", "4", "5"}));
}

TEST_F(TableViewTest, MovingAfterChanges)
{
    fillDirectory();
    auto v = view(firms);
    v->setIndexName("IDINDEX");
    // Deleting every row from the first ends on an empty view.
    auto w = view(firms, "second");
    w->setIndexName("NAMEINDEX");
    w->Last();
    EXPECT_EQ(w->FieldByName("ID").AsInteger(), 5);
    v->First();
    int deleted = 0;
    // Delete already moves to the next row; a Next as well would leave every second row in place.
    while (!v->Eof()) {
        ASSERT_TRUE(v->Delete());
        ++deleted;
    }
    EXPECT_EQ(deleted, 5);
    EXPECT_TRUE(v->IsEmpty());
    EXPECT_TRUE(w->IsEmpty()); // the other view saw it too
    EXPECT_TRUE(w->FieldByName("ID").IsNull());

    // Rows posted through one view appear in the other, in order; the new row is current.
    add(*v, {{"ID", 9}, {"Name", "Я"}, {"Raiting", 1}});
    add(*v, {{"ID", 7}, {"Name", "А"}, {"Raiting", 1}});
    EXPECT_EQ(v->FieldByName("ID").AsInteger(), 7);
    v->Next();
    EXPECT_EQ(v->FieldByName("ID").AsInteger(), 9);
    EXPECT_EQ(column(*w, "Name"), (QStringList {"А", "Я"}));
    // Editing a key field moves the row in the order; the view stays on it.
    ASSERT_TRUE(w->Locate("ID", {9}));
    ASSERT_TRUE(w->Edit());
    // "0" sorts before "А", so at equal rating this row moves from second place to first.
    w->FieldByName("Name").setAsString("0");
    ASSERT_TRUE(w->Post());
    EXPECT_EQ(w->RecNo(), 1);
    w->Next();
    EXPECT_EQ(w->FieldByName("ID").AsInteger(), 7);
    // Moving while editing posts the change.
    ASSERT_TRUE(w->Edit());
    w->FieldByName("Chosen").setAsInteger(42);
    // The pending edit belongs to firm 7; First has to store it there before going to firm 9.
    w->First();
    EXPECT_EQ(w->State(), TDataSetState::Browse);
    ASSERT_TRUE(v->Locate("ID", {7}));
    EXPECT_EQ(v->FieldByName("Chosen").AsInteger(), 42);
}

TEST_F(TableViewTest, ConnectionsToOneFileShareTheirRows)
{
    TTableDef *def = create(townTable());
    auto a = view(def, "a");
    {
        TTransaction transaction(*m_db);
        for (int i = 1; i <= 300; ++i)
            add(*a, {{"ID", i}, {"NAME", QStringLiteral("Город %1").arg(i)}});
        ASSERT_TRUE(transaction.commit());
    }
    // Whatever is read ahead here must not be shown later for rows that were deleted or changed
    // elsewhere.
    ASSERT_TRUE(a->Prefetch({"ID", "NAME"}));
    // Gaps in the rowids: every third row goes.
    a->First();
    for (int i = 1; i <= 300; ++i) {
        // The counter stays equal to the current ID: Delete moves on by itself, the other branch
        // calls Next. 100 of the 300 rows go.
        if (i % 3 == 0)
            ASSERT_TRUE(a->Delete());
        else
            a->Next();
    }
    EXPECT_EQ(a->RecordCount(), 200);

    TDatabase second(QStringLiteral("TEST2"));
    second.setDatabaseFileName(path());
    second.setPassword(QStringLiteral("Pa55word!x"));
    ASSERT_EQ(second.Open(false), TOpenStatus::Opened);
    TTableView b(QStringLiteral("b"), &second, def);
    ASSERT_TRUE(b.Open());
    EXPECT_EQ(b.RecordCount(), 200);
    ASSERT_TRUE(b.Locate("ID", {299}));
    EXPECT_EQ(b.FieldByName("NAME").AsString(), QStringLiteral("Город 299"));
    ASSERT_TRUE(b.Edit());
    b.FieldByName("NAME").setAsString(QStringLiteral("Переименован"));
    ASSERT_TRUE(b.Post());
    add(b, {{"ID", 301}, {"NAME", "Новый"}});

    // There is no Refresh on this view: it has to notice by itself that another connection wrote
    // to the file.
    ASSERT_TRUE(a->Locate("ID", {299}));
    EXPECT_EQ(a->FieldByName("NAME").AsString(), QStringLiteral("Переименован"));
    a->Last();
    EXPECT_EQ(a->FieldByName("ID").AsInteger(), 301);
    EXPECT_EQ(a->RecordCount(), 201);
    a->setIndexName("IDINDEX");
    a->setFiltered(true);
    a->setFilter(TFilter::compare("ID", TFilter::Ge, 295));
    // 297 and 300 went with every third row; 301 came from the second connection.
    EXPECT_EQ(column(*a, "ID"), (QStringList {"295", "296", "298", "299", "301"}));
}

// A record shaped like the project record: a large memo first, plain fields behind it. The fields
// behind the memo are read together; each must still come out of its own row and column, also
// after rows change under the view.
TEST_F(TableViewTest, FieldsBehindAMemoReadTheirOwnValues)
{
    TTableDef def;
    def.TableName = "Project.ADT";
    def.Fields = {field("DATA", TFieldType::Memo), field("NAME", TFieldType::String, 20),
        field("Scale", TFieldType::Float), field("Color", TFieldType::Integer), field("Published", TFieldType::Date),
        field("Picture", TFieldType::Blob), field("Fly", TFieldType::Boolean)};
    TTableDef *project = create(def);
    auto writer = view(project, "writer");
    const QByteArray map(200000, '\x5A');
    add(*writer,
        {{"DATA", map}, {"NAME", "Первый"}, {"Scale", 2.5}, {"Color", 255}, {"Published", QDate(2024, 2, 29)},
            {"Fly", true}});
    add(*writer, {{"NAME", "Второй"}, {"Scale", 7.0}, {"Color", 7}, {"Fly", false}});

    auto reader = view(project, "reader");
    reader->First();
    // Starts in the middle of the record and not at its first field, with the memo read last.
    EXPECT_EQ(reader->FieldByName("Color").AsInteger(), 255);
    EXPECT_EQ(reader->FieldByName("NAME").AsString(), "Первый");
    EXPECT_DOUBLE_EQ(reader->FieldByName("Scale").AsFloat(), 2.5);
    EXPECT_EQ(reader->FieldByName("Published").AsDate(), QDate(2024, 2, 29));
    EXPECT_TRUE(reader->FieldByName("Fly").AsBoolean());
    EXPECT_TRUE(reader->FieldByName("Picture").IsNull());
    EXPECT_EQ(reader->FieldByName("DATA").AsBytes(), map);
    reader->Next();
    EXPECT_EQ(reader->FieldByName("NAME").AsString(), "Второй");
    EXPECT_EQ(reader->FieldByName("Color").AsInteger(), 7);
    // The first row had a date and a true Fly; neither may carry over into this one.
    EXPECT_TRUE(reader->FieldByName("Published").IsNull());
    EXPECT_FALSE(reader->FieldByName("Fly").AsBoolean());

    ASSERT_TRUE(writer->Locate("NAME", {"Второй"}));
    ASSERT_TRUE(writer->Edit());
    ASSERT_TRUE(writer->FieldByName("Color").setAsInteger(70));
    ASSERT_TRUE(writer->Post());
    reader->Refresh();
    ASSERT_TRUE(reader->Locate("NAME", {"Второй"}));
    EXPECT_EQ(reader->FieldByName("Color").AsInteger(), 70);
    EXPECT_DOUBLE_EQ(reader->FieldByName("Scale").AsFloat(), 7.0);
}

// Dates and times are kept as text; reading the stored form back must give what Qt's parser
// gives, invalid values included.
TEST(TableTypes, StoredDatesAndTimesReadBack)
{
    const TFieldDef date {"D", TFieldType::Date, 0};
    const TFieldDef time {"T", TFieldType::Time, 0};
    // Month and day need both digits and the date must be a real one; a time behind it is ignored.
    // An invalid QDate equals QDate(), so refusals can be compared like values.
    const struct {
        const char *stored;
        QDate date;
    } dates[] = {
        {"2009-12-31", QDate(2009, 12, 31)},
        {"2024-02-29", QDate(2024, 2, 29)},
        {"2023-02-29", QDate()},
        {"2023-13-01", QDate()},
        {"0000-01-01", QDate()},
        {"2009-12-31T10:00:00.000", QDate(2009, 12, 31)},
        {"2009-1-31", QDate()},
        {"31.12.2009", QDate()},
        {"", QDate()},
    };
    for (const auto &c : dates)
        EXPECT_EQ(tabletypes::fromStorage(date, QString::fromLatin1(c.stored)).toDate(), c.date) << c.stored;
    // Seconds and milliseconds may be missing, but the hour needs two digits, and 24:00 is outside
    // the day.
    const struct {
        const char *stored;
        QTime time;
    } times[] = {
        {"09:05:07.000", QTime(9, 5, 7)},
        {"23:59:59.999", QTime(23, 59, 59, 999)},
        {"00:00:00.000", QTime(0, 0)},
        {"24:00:00.000", QTime()},
        {"12:60:00.000", QTime()},
        {"09:05:07", QTime(9, 5, 7)},
        {"09:05", QTime(9, 5)},
        {"9:05:07.000", QTime()},
        {"", QTime()},
    };
    for (const auto &c : times)
        EXPECT_EQ(tabletypes::fromStorage(time, QString::fromLatin1(c.stored)).toTime(), c.time) << c.stored;
}
