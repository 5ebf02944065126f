// The firm index against the firm and address rows read one by one through the views' fields,
// on rows that take every way the index is read: dense and sparse firm IDs, missing IDs (one,
// and two that repeat), cells stored as numbers or bytes in text fields, non-ASCII texts and white space,
// texts past their widths, and a filtered MainTable.

#include "DataMod.h"

#include "MessageHook.h"
#include "TableCache.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Appends one row to a view: field names and values in pairs.
void add(TTableView &view, const std::vector<std::pair<QString, QVariant>> &values)
{
    ASSERT_TRUE(view.Append()) << view.Name().toStdString();
    for (const auto &[name, value] : values)
        ASSERT_TRUE(view.FieldByName(name).setValue(value)) << view.Name().toStdString() << name.toStdString();
    ASSERT_TRUE(view.Post()) << view.Name().toStdString() << view.LastError().toStdString();
}

// Upper case letter by letter, cut to a width.
QString upperCut(const QString &text, int width)
{
    QString out = text;
    for (QChar &c : out)
        c = c.toUpper();
    return out.left(width);
}

std::string describe(const TypeMainTable &e)
{
    return QStringLiteral("%1|%2|%3|%4|%5").arg(e.ID).arg(e.Name, e.WWW, e.EMAIL, e.Phones).toStdString();
}

// The index as its rules state it, read through MainTable's fields and an address view in
// table order.
std::vector<std::string> expectedIndex(TDM &dm)
{
    TTableView addresses("Addresses", dm.BaseDatabase(), dm.TableDeclaration("BASE", "Address.ADT"));
    EXPECT_TRUE(addresses.Open());
    std::vector<std::string> out;
    TTableView &main = *dm.MainTable;
    for (main.First(); !main.Eof(); main.Next()) {
        TypeMainTable e;
        e.ID = main.FieldByName("ID").AsInteger();
        e.Name = upperCut(main.FieldByName("Name").AsString(), 128);
        e.WWW = upperCut(main.FieldByName("WWW").AsString(), 64);
        e.EMAIL = upperCut(main.FieldByName("Email").AsString(), 64);
        for (addresses.First(); !addresses.Eof(); addresses.Next()) {
            if (addresses.FieldByName("Link").AsInteger() != e.ID)
                continue;
            e.Phones += " " + TDM::StripDashes(addresses.FieldByName("Phone").AsString().trimmed()) + " "
                + TDM::StripDashes(addresses.FieldByName("FAX").AsString().trimmed());
            e.Phones.truncate(255);
        }
        out.push_back(describe(e));
    }
    return out;
}

struct IndexCase {
    const char *name;
    std::vector<const char *> sql; // run on the publisher's database after the common rows
    std::vector<int> filter; // when not empty, MainTable is filtered to these firm IDs
};

void PrintTo(const IndexCase &c, std::ostream *os) { *os << c.name; }

class FirmIndexTest : public ::testing::TestWithParam<IndexCase>
{
protected:
    void SetUp() override
    {
        messages::setHook([](messages::Kind, const QString &, const QString &) { return true; });
        ASSERT_TRUE(m_dir.isValid());
        m_dm = std::make_unique<TDM>(m_dir.path());
        ASSERT_TRUE(m_dm->OpenDatabases(false)) << m_dm->OpenError().toStdString();
        TTransaction transaction(*m_dm->BaseDatabase());
        const std::vector<std::tuple<int, QString, int, QString, QString>> firms = {
            {1, "Бета", 1, "www.beta.ru", "b@beta.ru"},
            {2, "альфа-сервис", 1, "", "a@alfa.ru"},
            {3, "Гамма ёлки", 0, "gamma.ru", ""},
            {4, "zeta Ltd", 2, "Zeta.COM", "info@zeta.com"},
            {5, "Ёж и Ко", 0, "ёж.рф", ""},
        };
        for (const auto &[id, name, rating, www, mail] : firms)
            add(*m_dm->MainSearsh, {{"ID", id}, {"Name", name}, {"Raiting", rating}, {"WWW", www}, {"Email", mail}});
        // A firm's addresses are not next to each other, and one address names no firm.
        const std::vector<std::tuple<int, int, QString, QString>> addresses = {{10, 1, " 12-34-56 ", "78-90"},
            {11, 2, "111-222", ""}, {12, 1, "33-33", ""}, {13, 3, "", "44-4"}, {14, 9, "999", ""},
            {15, 4, "-8 (800) 1-2-", " - "}, {16, 1, "5", "6"}};
        for (const auto &[id, link, phone, fax] : addresses)
            add(*m_dm->AddressSearsh1, {{"ID", id}, {"Link", link}, {"Phone", phone}, {"FAX", fax}});
        ASSERT_TRUE(transaction.commit());
    }
    void TearDown() override { messages::setHook({}); }

    QTemporaryDir m_dir;
    std::unique_ptr<TDM> m_dm;
};

TEST_P(FirmIndexTest, MatchesTheRowsReadThroughTheFields)
{
    const IndexCase &c = GetParam();
    TDatabase &db = *m_dm->BaseDatabase();
    for (const char *sql : c.sql)
        ASSERT_TRUE(db.execute(QString::fromUtf8(sql))) << sql << db.LastError().toStdString();
    // Statements run around the views: their row caches start over.
    db.cacheFor("Main.ADT")->reset();
    db.cacheFor("Address.ADT")->reset();
    if (!c.filter.empty()) {
        m_dm->FirmFilterIDs.assign(c.filter);
        m_dm->MainTable->setFiltered(true);
    }
    m_dm->BuildFirmIndex();
    std::vector<std::string> built;
    for (const TypeMainTable &e : m_dm->FirmIndex)
        built.push_back(describe(e));
    const std::vector<std::string> expected = expectedIndex(*m_dm);
    EXPECT_EQ(built.size(), c.filter.empty() ? 5u : c.filter.size());
    EXPECT_EQ(built, expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, FirmIndexTest,
    ::testing::Values(IndexCase {"dense_ids", {}, {}},
        IndexCase {"sparse_ids",
            {"UPDATE \"Main.ADT\" SET ID = ID * 1000003", "UPDATE \"Address.ADT\" SET Link = Link * 1000003"}, {}},
        // The primary index is unique, but a missing ID may repeat: both firms read as ID 0.
        IndexCase {"repeated_missing_id",
            {"UPDATE \"Main.ADT\" SET ID = NULL WHERE ID IN (2, 4)",
                "UPDATE \"Address.ADT\" SET Link = NULL WHERE ID = 13"},
            {}},
        IndexCase {"missing_id_and_link",
            {"UPDATE \"Main.ADT\" SET ID = NULL WHERE ID = 2", "UPDATE \"Address.ADT\" SET Link = NULL WHERE ID = 13"},
            {}},
        IndexCase {"cells_of_other_kinds",
            {"UPDATE \"Main.ADT\" SET Name = 12345, WWW = X'41620A', Email = 2.5 WHERE ID = 3",
                "UPDATE \"Main.ADT\" SET Name = NULL, WWW = NULL WHERE ID = 4",
                "UPDATE \"Address.ADT\" SET Phone = X'312D32', FAX = NULL WHERE ID = 11",
                "UPDATE \"Address.ADT\" SET Link = '3' WHERE ID = 14"},
            {}},
        IndexCase {"non_ascii_texts_and_spaces",
            {"UPDATE \"Main.ADT\" SET Name = 'straße ǆ ﬁ Ѐѐ ß', WWW = 'пример.рф' WHERE ID = 4",
                "UPDATE \"Address.ADT\" SET Phone = char(160) || ' -12-' || char(12288) || '3 4-' || char(8195), "
                "FAX = char(9) || '7' || char(11) WHERE ID = 12"},
            {}},
        IndexCase {"texts_past_their_widths",
            {"UPDATE \"Main.ADT\" SET Name = replace(hex(zeroblob(150)), '00', 'ab'), "
             "WWW = replace(hex(zeroblob(70)), '00', 'ё') WHERE ID = 2",
                "UPDATE \"Address.ADT\" SET Phone = replace(hex(zeroblob(100)), '00', '1-2') WHERE Link = 1"},
            {}},
        IndexCase {"filtered_main_table", {}, {4, 1, 3}}),
    [](const ::testing::TestParamInfo<IndexCase> &info) { return std::string(info.param.name); });

} // namespace
