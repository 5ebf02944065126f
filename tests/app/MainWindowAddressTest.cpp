// The data module's FindFirmsAtAddress over a small directory: streets, houses, a second
// address, the category filter, and house texts that look like SQL, which must match literally.

#include "DataMod.h"
#include "MessageHook.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Appends one row, sets the given fields in list order and posts it. The row is complete only
// after Post, so a new field belongs in the list, not after the call. The function must stay void,
// because ASSERT_TRUE leaves it with a plain return.
void add(TTableView &view, const std::vector<std::pair<QString, QVariant>> &values)
{
    ASSERT_TRUE(view.Append()) << view.Name().toStdString();
    for (const auto &[name, value] : values)
        ASSERT_TRUE(view.FieldByName(name).setValue(value)) << name.toStdString();
    ASSERT_TRUE(view.Post()) << view.LastError().toStdString();
}

// Streets 5 "Ленина" and 6 "Мира". Addresses in table order:
//   10 firm 1 Ленина 12     11 firm 2 Ленина 12а     12 firm 3 Ленина 14
//   13 firm 4 Мира 3        14 firm 1 Мира 3          15 firm 5 Ленина 7' OR 1=1--
// Categories: firms 1 and 3 in 100, firm 2 in 200, firm 5 in 100 and 200.
class FindFirmsAtAddressTest : public ::testing::Test
{
protected:
    // Runs once before the first test, so all tests share one database. They should only search
    // it: an added or changed row would shift the expected lists and the record count of 6.
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<QTemporaryDir>();
        // The data module works in the temporary directory, so the directory has to exist first.
        s_dm = std::make_unique<TDM>(s_dir->path());
        // Installed before the databases are opened, so a message raised from then on is answered
        // with true by the hook.
        messages::setHook([](messages::Kind, const QString &, const QString &) { return true; });
        ASSERT_TRUE(s_dm->OpenDatabases(false)) << s_dm->OpenError().toStdString();
        TDM &dm = *s_dm;
        TTransaction transaction(*dm.BaseDatabase());
        add(*dm.StreetTable, { { "ID", 5 }, { "NAME", "Ленина" } });
        add(*dm.StreetTable, { { "ID", 6 }, { "NAME", "Мира" } });
        for (int id = 1; id <= 5; ++id)
            add(*dm.MainSearsh, { { "ID", id }, { "Name", QStringLiteral("Фирма %1").arg(id) } });
        // Each tuple is address ID, firm, street, house. Firm 1 has rows 10 and 14, which lets one
        // search find it twice.
        const std::vector<std::tuple<int, int, int, QString>> addresses = { { 10, 1, 5, "12" }, { 11, 2, 5, "12а" },
            { 12, 3, 5, "14" }, { 13, 4, 6, "3" }, { 14, 1, 6, "3" }, { 15, 5, 5, "7' OR 1=1--" } };
        for (const auto &[id, link, street, house] : addresses)
            add(*dm.AddressSearsh1,
                { { "ID", id }, { "Link", link }, { "Town", 1 }, { "Street", street }, { "House", house } });
        // Each tuple is row ID, firm, category. Firm 4 gets no category, and firm 5 gets two so
        // that it must turn up under both.
        const std::vector<std::tuple<int, int, int>> links
            = { { 30, 1, 100 }, { 31, 3, 100 }, { 32, 2, 200 }, { 33, 5, 100 }, { 34, 5, 200 } };
        for (const auto &[id, link, kateg] : links)
            add(*dm.TovarTable1, { { "ID", id }, { "Link", link }, { "KATEG", kateg } });
        ASSERT_TRUE(transaction.commit());
        dm.TovarTable1->Refresh();
    }
    static void TearDownTestSuite()
    {
        // Reverse order of setup: the data module goes before the directory it works in, and the
        // hook stays until both are gone.
        s_dm.reset();
        s_dir.reset();
        messages::setHook({});
    }

    // Runs one search and returns the firm IDs in the order the data module left them, repeats
    // included. True is expected even when nothing matches, so an empty result counts as success.
    // EXPECT_TRUE is needed here because ASSERT_TRUE cannot return from a non-void function.
    std::vector<int> find(int category, const QString &street, const QString &house, const QString &street2 = {},
        const QString &house2 = {})
    {
        EXPECT_TRUE(s_dm->FindFirmsAtAddress(category, street, house, street2, house2));
        return s_dm->FirmFilterIDs.ids();
    }

    static inline std::unique_ptr<QTemporaryDir> s_dir;
    static inline std::unique_ptr<TDM> s_dm;
};

TEST_F(FindFirmsAtAddressTest, StreetsHousesAndSecondAddresses)
{
    struct Case {
        const char *what;
        int category;
        QString street, house, street2, house2;
        std::vector<int> expected;
    };
    // Category -1 means no category filter, and an empty house takes the whole street. For Ленина
    // 12 with Мира 3, row 10 gives firm 1, then rows 13 and 14 give firms 4 and 1, hence 1, 4, 1.
    const Case cases[] = {
        { "street only, any case", -1, "ленина", "", "", "", { 1, 2, 3, 5 } },
        { "street and house", -1, "Ленина", "12", "", "", { 1 } },
        { "house letters compare without case", -1, "Ленина", "12А", "", "", { 2 } },
        { "second address in table order", -1, "Ленина", "14", "Мира", "3", { 3, 4, 1 } },
        { "a firm at both addresses comes twice", -1, "Ленина", "12", "Мира", "3", { 1, 4, 1 } },
        { "second street without house", -1, "Ленина", "14", "Мира", "", { 3, 4, 1 } },
        { "unknown street", -1, "Пушкина", "", "", "", {} },
        { "unknown second street adds nothing", -1, "Ленина", "12", "Пушкина", "1", { 1 } },
        { "category 100 on the street", 100, "Ленина", "", "", "", { 1, 3, 5 } },
        { "category 200 on the street", 200, "Ленина", "", "", "", { 2, 5 } },
        { "category without firms there", 300, "Ленина", "", "", "", {} },
    };
    for (const Case &c : cases)
        EXPECT_EQ(find(c.category, c.street, c.house, c.street2, c.house2), c.expected) << c.what;
}

TEST_F(FindFirmsAtAddressTest, HouseTextsMatchLiterally)
{
    struct Case {
        QString house;
        std::vector<int> expected;
    };
    // Only the first text is stored as a house, in row 15 of firm 5. As patterns, "1%" would also
    // find 12, 12а and 14, and "1_" would find 12 and 14, so their empty lists prove plain
    // comparison.
    const Case cases[] = {
        { "7' OR 1=1--", { 5 } },
        { "' OR '1'='1", {} },
        { "12' OR HOUSE<>'", {} },
        { "1%", {} },
        { "1_", {} },
        { "%", {} },
        { "\"12\"", {} },
        { "12); DELETE FROM", {} },
    };
    for (const Case &c : cases)
        EXPECT_EQ(find(-1, QStringLiteral("Ленина"), c.house), c.expected) << c.house.toStdString();
    // Nothing was harmed: the street still lists all its firms.
    EXPECT_EQ(find(-1, QStringLiteral("Ленина"), QString()), (std::vector<int> { 1, 2, 3, 5 }));
}

TEST_F(FindFirmsAtAddressTest, LeavesTheAddressViewUnfilteredAndTheFirmListFiltered)
{
    find(-1, QStringLiteral("Мира"), QStringLiteral("3"));
    TDM &dm = *s_dm;
    EXPECT_FALSE(dm.AddressSearsh1->Filtered());
    EXPECT_TRUE(dm.AddressSearsh1->Filter().isEmpty());
    // All six address rows are visible again after the search.
    EXPECT_EQ(dm.AddressSearsh1->RecordCount(), 6);
    EXPECT_TRUE(dm.MainTable->Filtered());
    // The firm list is restricted although its filter text is empty, so Filtered and Filter have
    // to be checked separately.
    EXPECT_TRUE(dm.MainTable->Filter().isEmpty());
    EXPECT_EQ(dm.MainTable->RecordCount(), 2); // firms 1 and 4
    // The condition compares values; the house never becomes part of the condition's text.
    EXPECT_EQ(TDM::AddressCondition(5, QStringLiteral("1' OR '1")).op(), TFilter::And);
    // Without a house only the street comparison remains, so the condition is a single Eq with no
    // And around it.
    EXPECT_EQ(TDM::AddressCondition(5, QString()).op(), TFilter::Eq);
}

} // namespace
