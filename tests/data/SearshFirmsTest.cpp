// The firm search of the data module over a small hand-made directory: every criterion alone and
// together, letter case, the phone as typed, the street-only path, the address text's exact
// form (empty house, a pattern reaching across two addresses, "<>" inside a house), texts with
// quotes, percent and underscore taken literally; and the firm IDs of a category.

#include "DataMod.h"

#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// A failed ASSERT leaves only this helper, not its caller: the test is marked as failed, but the
// rows after it are still added.
void add(TTableView &view, const std::vector<std::pair<QString, QVariant>> &values)
{
    ASSERT_TRUE(view.Append()) << view.Name().toStdString();
    for (const auto &[name, value] : values)
        ASSERT_TRUE(view.FieldByName(name).setValue(value)) << name.toStdString();
    ASSERT_TRUE(view.Post()) << view.Name().toStdString() << view.LastError().toStdString();
}

// One directory for the whole suite; searches do not change it.
class SearshFirmsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The directory has to exist before the data module, which is opened on its path.
        s_dir = std::make_unique<QTemporaryDir>();
        s_dm = std::make_unique<TDM>(s_dir->path());
        ASSERT_TRUE(s_dm->OpenDatabases(false)) << s_dm->OpenError().toStdString();
        TDM &dm = *s_dm;
        TTransaction transaction(*dm.BaseDatabase());
        add(*dm.TownTable, { { "ID", 1 }, { "NAME", "Город" } });
        // One street name is contained in another, which separates the two ways of matching a
        // street: the street-only search takes the whole name, the search combined with a firm
        // name also finds it inside a longer one.
        for (const auto &[id, name] :
            std::vector<std::pair<int, QString>> { { 5, "Ленина" }, { 6, "Мира" }, { 7, "Проспект Ленина" } })
            add(*dm.StreetTable, { { "ID", id }, { "NAME", name } });

        // The rows are chosen for their edges: firm 6 has a web field of blanks only, which must
        // not count as a site, and no address at all; firm 4 holds "кафе" as its last word; firm 5
        // carries the characters that SQL quoting and LIKE patterns treat specially.
        const std::vector<std::tuple<int, QString, QString, QString>> firms = {
            { 1, "Кафе «Восток»", "www.vostok.ru", "" },
            { 2, "кафе Запад", "", "zapad@mail.ru" },
            { 3, "Ресторан", "restoran.ru", "" },
            { 4, "Восточная кухня и кафе", "", "" },
            { 5, "Фирма \"100%_Кофе\" O'Neil", "", "" },
            { 6, "Кафетерий", "   ", "" },
            { 7, "Склад", "", "" },
        };
        for (const auto &[id, name, www, mail] : firms)
            add(*dm.MainSearsh,
                { { "ID", id }, { "Name", name }, { "WWW", www }, { "Email", mail }, { "Raiting", 1 } });

        // Address ID, firm, street, house, phone.
        const std::vector<std::tuple<int, int, int, QString, QString>> addresses = {
            { 10, 1, 5, "5", "12-34-56" },
            { 11, 2, 5, "", "" },
            { 12, 2, 6, "7", "8-800" },
            { 13, 3, 5, "5", "223344" },
            { 14, 4, 7, "5", "" },
            { 15, 5, 6, "1", "" },
            { 16, 7, 6, "Q<>7", "" },
        };
        for (const auto &[id, firm, street, house, phone] : addresses)
            add(*dm.AddressSearsh1,
                { { "ID", id }, { "Link", firm }, { "Town", 1 }, { "Street", street }, { "House", house },
                    { "Phone", phone } });

        // The publisher's comments: the first row of a firm is the one that counts.
        for (const auto &[link, text] : std::vector<std::pair<int, QString>> {
                 { 3, "Есть парковка для посетителей." }, { 1, "Скидка по карте" }, { 3, "Другое" } })
            add(*dm.RemarksSearsh, { { "Link", link }, { "Text", text } });
        // A user's comment does not take part.
        add(*dm.RemarksTable, { { "Link", 4 }, { "Text", "парковка" } });
        ASSERT_TRUE(transaction.commit());
        // BuildFirmIndex reads the firms through MainTable, so a filter left on would shorten the
        // index. It also runs after the commit, when all firms and addresses are in place.
        dm.MainTable->setFiltered(false);
        dm.BuildFirmIndex();
        // The firm searches below rely on a complete index, so a wrong size ends the setup here.
        ASSERT_EQ(dm.FirmIndex.size(), firms.size());
    }
    // The data module goes first because its database files lie in the temporary directory, which
    // is deleted with its object.
    static void TearDownTestSuite()
    {
        s_dm.reset();
        s_dir.reset();
    }

    // Takes a copy, so the caller's order stays untouched. Duplicates are kept, and an ID found
    // twice therefore still fails a comparison with a list that names it once.
    static std::vector<int> sorted(std::vector<int> ids)
    {
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    static std::unique_ptr<QTemporaryDir> s_dir;
    static std::unique_ptr<TDM> s_dm;
};

std::unique_ptr<QTemporaryDir> SearshFirmsTest::s_dir;
std::unique_ptr<TDM> SearshFirmsTest::s_dm;

// An empty pair of braces leaves a criterion as a null string, meaning not given. The expected IDs
// must be in ascending order, since they are compared with a sorted result.
struct SearshCase {
    const char *name;
    QString street, house, firmName, phone, comment, web, email;
    bool site = false, mail = false;
    std::vector<int> expected;
};

void PrintTo(const SearshCase &c, std::ostream *os)
{
    *os << c.name;
}

// Inherits the setup and adds only the parameter. The test framework runs SetUpTestSuite once for
// each suite, so these cases get a directory of their own, apart from the SearshFirmsTest tests
// that add category links.
class SearshFirmsCases : public SearshFirmsTest, public ::testing::WithParamInterface<SearshCase>
{
};

TEST_P(SearshFirmsCases, FindsExactlyTheMatchingFirms)
{
    const SearshCase &c = GetParam();
    TDM &dm = *s_dm;
    // The third argument asks for every match; with false the search stops at the first one, as
    // FirstMatchOnlyPositionsTheFirmList shows.
    const bool found
        = dm.SearshFirms(c.street, c.house, true, c.firmName, c.phone, c.comment, c.web, c.email, c.site, c.mail);
    EXPECT_EQ(sorted(dm.FirmFilterIDs.ids()), c.expected);
    EXPECT_EQ(found, !c.expected.empty());
    // The search leaves its own views as it found them and the firm list filtered by the result.
    EXPECT_TRUE(dm.SearshFilterIDs.isEmpty());
    EXPECT_FALSE(dm.MainSearsh->Filtered());
    EXPECT_TRUE(dm.MainTable->Filtered());
    std::vector<int> listed;
    // Walks the table itself, to prove that the filter takes effect on the rows and not only that
    // the ID list is right.
    for (dm.MainTable->First(); !dm.MainTable->Eof(); dm.MainTable->Next())
        listed.push_back(dm.MainTable->FieldByName("ID").AsInteger());
    std::vector<int> unique = c.expected;
    // The table shows a firm's row once however often its ID is in the filter. std::unique drops
    // only neighbouring duplicates, which is enough because the expected IDs are sorted.
    unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
    EXPECT_EQ(sorted(listed), unique);
    // The data module is shared by all cases, so the filter is taken off before the next one.
    dm.MainTable->setFiltered(false);
}

// Stored phones lose their dashes but the typed one does not: "123456" finds "12-34-56", while
// typing the dashes finds nothing. With a name given, street and house are matched as one text,
// with "<>" between the parts. Firm 2 has Ленина without a house and then Мира 7, so a street
// typed as "Ленина<><> Город Мира" with house 7 spans both addresses. Likewise "q" with house 7
// matches inside the house text "Q<>7".
INSTANTIATE_TEST_SUITE_P(Criteria, SearshFirmsCases,
    ::testing::Values(SearshCase { "NameOneWordAnyCase", {}, {}, "кафе", {}, {}, {}, {}, false, false, { 1, 2, 4, 6 } },
        SearshCase { "NameMixedCase", {}, {}, "КаФе", {}, {}, {}, {}, false, false, { 1, 2, 4, 6 } },
        SearshCase { "NameTwoWords", {}, {}, "кафе восток", {}, {}, {}, {}, false, false, { 1 } },
        SearshCase { "NameTwoBlanks", {}, {}, "  кафе  восток ", {}, {}, {}, {}, false, false, { 1 } },
        SearshCase { "NameNoFirm", {}, {}, "зоопарк", {}, {}, {}, {}, false, false, {} },
        SearshCase { "PhoneWithDashesFindsNothing", {}, {}, {}, "12-34-56", {}, {}, {}, false, false, {} },
        SearshCase { "PhoneDigits", {}, {}, {}, "123456", {}, {}, {}, false, false, { 1 } },
        SearshCase { "PhonePart", {}, {}, {}, "2233", {}, {}, {}, false, false, { 3 } },
        // Street alone: every firm with an address on that street, whatever the house.
        SearshCase { "StreetAlone", "ленина", {}, {}, {}, {}, {}, {}, false, false, { 1, 2, 3 } },
        SearshCase { "StreetAloneWithHouse", "Ленина", "5", {}, {}, {}, {}, {}, false, false, { 1, 3 } },
        SearshCase { "StreetAloneIgnoresCheckBoxes", "Ленина", {}, {}, {}, {}, {}, {}, true, false, { 1, 2, 3 } },
        // Street and name: an empty house asks for an address without house.
        SearshCase { "StreetAndNameEmptyHouse", "Ленина", {}, "кафе", {}, {}, {}, {}, false, false, { 2 } },
        // The street is found inside longer street names too.
        SearshCase { "StreetHouseAndName", "Ленина", " 5 ", "кафе", {}, {}, {}, {}, false, false, { 1, 4 } },
        SearshCase { "StreetNotOnAnyAddress", "Нет такой", {}, "кафе", {}, {}, {}, {}, false, false, {} },
        // The address text runs across a firm's addresses.
        SearshCase {
            "PatternAcrossTwoAddresses", "Ленина<><> Город Мира", "7", "кафе", {}, {}, {}, {}, false, false, { 2 } },
        SearshCase { "PatternThroughAHouseText", "q", "7", "склад", {}, {}, {}, {}, false, false, { 7 } },
        SearshCase { "SiteAlone", {}, {}, {}, {}, {}, {}, {}, true, false, { 1, 3 } },
        SearshCase { "MailAlone", {}, {}, {}, {}, {}, {}, {}, false, true, { 2 } },
        SearshCase { "SiteAndName", {}, {}, "кафе", {}, {}, {}, {}, true, false, { 1 } },
        SearshCase { "WebText", {}, {}, {}, {}, {}, "VOSTOK", {}, false, false, { 1 } },
        SearshCase { "MailText", {}, {}, {}, {}, {}, {}, "Mail.Ru", false, false, { 2 } },
        SearshCase { "CommentWords", {}, {}, {}, {}, "посетителей  ПАРКОВКА", {}, {}, false, false, { 3 } },
        SearshCase { "CommentOnlyFirstRowCounts", {}, {}, {}, {}, "другое", {}, {}, false, false, {} },
        SearshCase { "CommentAndName", {}, {}, "кафе", {}, "карте", {}, {}, false, false, { 1 } },
        SearshCase { "QuotesPercentUnderscoreLiterally", {}, {}, "\"100%_", {}, {}, {}, {}, false, false, { 5 } },
        SearshCase { "PercentIsNoWildcard", {}, {}, "1%", {}, {}, {}, {}, false, false, {} },
        SearshCase { "UnderscoreIsNoWildcard", {}, {}, "1_0", {}, {}, {}, {}, false, false, {} },
        SearshCase { "Apostrophe", {}, {}, "o'neil", {}, {}, {}, {}, false, false, { 5 } },
        SearshCase { "NothingGivenListsAll", {}, {}, {}, {}, {}, {}, {}, false, false, { 1, 2, 3, 4, 5, 6, 7 } }),
    [](const ::testing::TestParamInfo<SearshCase> &info) { return std::string(info.param.name); });

// Firms 1, 2, 4 and 6 all match "кафе"; only the first may end up in the filter list, and
// MainTable must stand on its row.
TEST_F(SearshFirmsTest, FirstMatchOnlyPositionsTheFirmList)
{
    TDM &dm = *s_dm;
    ASSERT_TRUE(dm.SearshFirms({}, {}, false, "кафе", {}, {}, {}, {}, false, false));
    ASSERT_EQ(dm.FirmFilterIDs.size(), 1);
    EXPECT_EQ(dm.FirmFilterIDs.at(0), 1); // first in table order
    EXPECT_EQ(dm.MainTable->FieldByName("ID").AsInteger(), 1);
    dm.MainTable->setFiltered(false);
}

TEST_F(SearshFirmsTest, CategoryFirmIDsKeepsLinkOrderAndSkipsMissingFirms)
{
    TDM &dm = *s_dm;
    {
        // The inner block ends the transaction before the queries below. The counter id runs on
        // through both loops, giving the 264 links distinct IDs.
        TTransaction transaction(*dm.BaseDatabase());
        // Category 100: a few links (one to a missing firm, one twice); category 200: many.
        int id = 1;
        for (int firm : { 3, 1, 99, 3 })
            add(*dm.TovarTable1, { { "ID", id++ }, { "Link", firm }, { "KATEG", 100 } });
        // The firm numbers cycle through 0 to 9, 26 times each. Firms 0, 8 and 9 do not exist, so
        // 78 of the 260 links must be skipped.
        for (int i = 0; i < 260; ++i)
            add(*dm.TovarTable1, { { "ID", id++ }, { "Link", i % 10 }, { "KATEG", 200 } });
        ASSERT_TRUE(transaction.commit());
    }
    // The count is of links to existing firms, not of distinct firms: 99 is dropped and the
    // repeated 3 counts twice. The list is compared unsorted, because link order is part of the
    // result.
    EXPECT_EQ(dm.CategoryFirmIDs(100), 3);
    EXPECT_EQ(dm.FirmFilterIDs.ids(), (std::vector<int> { 3, 1, 3 }));
    EXPECT_TRUE(dm.MainTable->Filtered());

    // Seven existing firms with 26 links each give 182.
    EXPECT_EQ(dm.CategoryFirmIDs(200), 26 * 7);
    std::vector<int> expected;
    for (int i = 0; i < 260; ++i)
        if (i % 10 >= 1 && i % 10 <= 7)
            expected.push_back(i % 10);
    EXPECT_EQ(dm.FirmFilterIDs.ids(), expected);
    // A category without links gives zero and is no error.
    EXPECT_EQ(dm.CategoryFirmIDs(300), 0);
    dm.MainTable->setFiltered(false);
}

} // namespace
