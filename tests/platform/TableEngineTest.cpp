// The database object of the table layer: opening and creating files safely, the catalogue,
// the structure check and restructuring that keeps rows, and the auto-increment rules.

#include "TableTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <thread>

using namespace tabletest;

namespace {

// Takes the database object from file to table: opening, creating, comparing and rebuilding
// structures, generated IDs, rollback and a second connection. The tests of opening drive a
// TDatabase by hand with this password, since they have to choose when it opens and closes; those
// named TableSchemaTest get one already open from DatabaseFixture. A structure is typically
// declared, created, read back with ReadStructure and judged by schemaMatches or by direct
// comparison. Views take a pointer to their declaration, so it is kept alive longer than the view.
const QString kPassword = QStringLiteral("Pa55word!x");

// A database with one table and a few rows, closed again; returns its path.
QString makeDatabase(const QString &path)
{
    TDatabase db(QStringLiteral("TEST"));
    db.setDatabaseFileName(path);
    db.setPassword(kPassword);
    EXPECT_EQ(db.Open(true), TOpenStatus::Created);
    TTableDef def = firmTable();
    EXPECT_TRUE(db.CreateTable(def));
    TTableView v(QStringLiteral("v"), &db, &def);
    EXPECT_TRUE(v.Open());
    // One transaction covers all 50 rows; without the commit below, its destructor would take them
    // back.
    TTransaction transaction(db);
    for (int i = 1; i <= 50; ++i) {
        v.Append();
        v.FieldByName("ID").setAsInteger(i);
        v.FieldByName("Name").setAsString(QStringLiteral("Фирма %1").arg(i));
        EXPECT_TRUE(v.Post());
    }
    EXPECT_TRUE(transaction.commit());
    // The view closes before its database, and both before the caller hashes the file, so nothing
    // is still being written to it.
    v.Close();
    db.Close();
    return path;
}

} // namespace

// A file that cannot be read with the password is reported and left exactly as it was.
struct UnreadableCase {
    // Becomes the end of the test's name, so gtest needs it unique and made of ASCII letters,
    // digits or underscores.
    const char *name;
    // Leaves the file under test at the path and closes it again, as its hash is taken straight
    // afterwards.
    std::function<void(const QString &path)> prepare;
    QString password;
};

// gtest finds this by argument type; otherwise it would print the raw bytes of the struct.
void PrintTo(const UnreadableCase &c, std::ostream *os) { *os << c.name; }

class UnreadableDatabase : public ::testing::TestWithParam<UnreadableCase>
{
};

TEST_P(UnreadableDatabase, IsNeverWrittenOrRecreated)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.dat"));
    GetParam().prepare(path);
    const QByteArray before = fileHash(path);
    const qint64 sizeBefore = QFileInfo(path).size();

    TDatabase db(QStringLiteral("BASE"));
    db.setDatabaseFileName(path);
    db.setPassword(GetParam().password);
    // The permission to create covers a missing file; a file that exists but cannot be read has to
    // be refused, even when it is empty.
    EXPECT_EQ(db.Open(true), TOpenStatus::NotADatabase);
    EXPECT_FALSE(db.Connected());
    EXPECT_TRUE(db.LastError().contains(QStringLiteral("не")));
    EXPECT_FALSE(db.CreateTable(firmTable()));
    db.Close();

    EXPECT_EQ(fileHash(path), before);
    EXPECT_EQ(QFileInfo(path).size(), sizeBefore);
    // SQLite's side files: finding one would mean that the refused open had started to work in the
    // folder.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-shm")));
}

INSTANTIATE_TEST_SUITE_P(TableEngine, UnreadableDatabase,
    ::testing::Values(
        UnreadableCase {"WrongPassword", [](const QString &p) { makeDatabase(p); }, QStringLiteral("WrongPass1")},
        UnreadableCase {"DamagedFirstPage",
            [](const QString &p) {
                makeDatabase(p);
                QFile f(p);
                ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                // Overwrites bytes 40 to 103, inside the first page. The password is the right one
                // here, so the damage alone must cause the refusal.
                f.seek(40);
                f.write(QByteArray(64, '\x5A'));
            },
            kPassword},
        UnreadableCase {"TextFile",
            [](const QString &p) {
                QFile f(p);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("This is a text file, not a database.\n");
            },
            kPassword},
        UnreadableCase {"EmptyFile",
            [](const QString &p) {
                // Opening for writing and closing at once leaves a file of zero bytes, which
                // exists and so must not count as missing.
                QFile f(p);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            },
            kPassword}),
    [](const ::testing::TestParamInfo<UnreadableCase> &info) { return std::string(info.param.name); });

TEST(TableEngine, CreatesMissingFileOnlyWhenAskedAndReopensIt)
{
    QTemporaryDir dir;
    // The folder "base" does not exist yet, so creating the file has to create it as well.
    const QString path = dir.filePath(QStringLiteral("base/user.dat"));
    TDatabase db(QStringLiteral("USER"));
    db.setDatabaseFileName(path);
    db.setPassword(kPassword);
    // A missing file gives Failed, not NotADatabase, so callers can tell the two apart.
    EXPECT_EQ(db.Open(false), TOpenStatus::Failed);
    EXPECT_FALSE(QFile::exists(path));

    EXPECT_EQ(db.Open(true), TOpenStatus::Created);
    EXPECT_TRUE(db.CreateTable(townTable()));
    db.Close();
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".creating")));

    EXPECT_EQ(db.Open(true), TOpenStatus::Opened);
    // Tables are found in another letter case but listed as declared.
    EXPECT_TRUE(db.TableExists(QStringLiteral("town.adt")));
    EXPECT_EQ(db.TableNames(), QStringList {QStringLiteral("Town.ADT")});
    EXPECT_TRUE(db.IntegrityCheck());
    // The file is encrypted: no table name is readable in it.
    db.Close();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("Town.ADT"));
}

TEST(TableEngine, SchemaMatchesComparesDeclaredFieldsAndIndexesOnly)
{
    const TTableDef declared = addressTable();
    struct Case {
        const char *name;
        std::function<void(TTableDef &)> change;
        bool matches;
    };
    const Case cases[] = {
        {"same", [](TTableDef &) {}, true},
        {"extra stored field", [](TTableDef &t) { t.Fields.push_back(field("Extra", TFieldType::Float)); }, true},
        {"extra stored index",
            [](TTableDef &t) {
                t.Indexes.push_back({"MORE", {"Town"}, false});
            },
            true},
        {"names in other case",
            [](TTableDef &t) {
                // Names are compared without case: "Link" against "LINK", for fields, indexes and
                // the fields inside an index.
                t.Fields[1].Name = "LINK";
                t.Indexes[1].Name = "linkindex";
                t.Indexes[1].Fields = {"link"};
            },
            true},
        {"index options differ", [](TTableDef &t) { t.Indexes[1].Primary = true; }, true},
        {"field missing", [](TTableDef &t) { t.Fields.erase(t.Fields.begin() + 3); }, false},
        {"other size", [](TTableDef &t) { t.Fields[3].Size = 13; }, false},
        {"other type", [](TTableDef &t) { t.Fields[2].Type = TFieldType::Word; }, false},
        {"index missing", [](TTableDef &t) { t.Indexes.pop_back(); }, false},
        {"index over other fields",
            [](TTableDef &t) {
                t.Indexes[1].Fields = {"Link", "Town"};
            },
            false},
    };
    for (const Case &c : cases) {
        // A fresh copy for each case keeps the changes from adding up. They are made to the stored
        // side, where extras are allowed and gaps are not.
        TTableDef stored = declared;
        c.change(stored);
        EXPECT_EQ(schemaMatches(declared, stored), c.matches) << c.name;
    }
}

class TableSchemaTest : public DatabaseFixture
{
};

TEST_F(TableSchemaTest, StoredStructureReadsBackAsDeclared)
{
    TTableDef def;
    def.TableName = "Every.ADT";
    // The field called "1" is no valid bare SQL name, so storing it works only if names are
    // quoted.
    def.Fields = {field("I", TFieldType::Integer), field("W", TFieldType::Word), field("F", TFieldType::Float),
        field("B", TFieldType::Boolean), field("D", TFieldType::Date), field("T", TFieldType::Time),
        field("DT", TFieldType::DateTime), field("S", TFieldType::String, 17), field("FS", TFieldType::FixedString, 9),
        field("M", TFieldType::Memo), field("BL", TFieldType::Blob), field("1", TFieldType::Boolean)};
    def.Indexes = {{"IIDX", {"I"}, true}, {"SIDX", {"S", "W"}, false}};
    create(def);
    TTableDef stored;
    ASSERT_TRUE(m_db->ReadStructure("every.adt", stored));
    EXPECT_EQ(stored.TableName, "Every.ADT");
    // Compares the whole lists, order and count included, where schemaMatches would let extra
    // stored fields pass.
    EXPECT_EQ(stored.Fields, def.Fields);
    ASSERT_EQ(stored.Indexes.size(), 2u);
    // The stored indexes may come back in either order, so the one to compare is picked by name.
    EXPECT_EQ(stored.Indexes[0].Name == "IIDX" ? stored.Indexes[0] : stored.Indexes[1], def.Indexes[0]);
    EXPECT_TRUE(schemaMatches(def, stored));
}

TEST_F(TableSchemaTest, RestructureKeepsRowsByFieldName)
{
    TTableDef old;
    old.TableName = "Street.ADT";
    old.Fields = {field("ID", TFieldType::Integer), field("NAME", TFieldType::String, 50),
        field("Count", TFieldType::String, 10), field("Gone", TFieldType::Integer)};
    old.Indexes = {{"IDINDEX", {"ID"}, true}};
    TTableDef *def = create(old);
    {
        // The inner block closes this view before the table is rebuilt.
        auto v = view(def);
        add(*v, {{"ID", 1}, {"NAME", "Ленина улица длинное имя"}, {"Count", "12"}, {"Gone", 7}});
        // "x" is no number and becomes 0 when Count turns into an integer; "12" becomes 12.
        add(*v, {{"ID", 2}, {"NAME", "Мира"}, {"Count", "x"}, {"Gone", 8}});
    }
    TTableDef declared;
    declared.TableName = "Street.ADT";
    // NAME shrinks to 10 characters, so "Ленина улица длинное имя" is cut to "Ленина ули".
    declared.Fields = {field("ID", TFieldType::Integer), field("NAME", TFieldType::FixedString, 10),
        field("Count", TFieldType::Integer), field("Rajon_ID", TFieldType::Integer)};
    declared.Indexes = {{"IDINDEX", {"ID"}, true}, {"NAMEINDEX", {"NAME"}, false}};
    TTableDef stored;
    ASSERT_TRUE(m_db->ReadStructure(declared.TableName, stored));
    ASSERT_FALSE(schemaMatches(declared, stored));

    ASSERT_TRUE(m_db->RestructureTable(declared)) << m_db->LastError().toStdString();
    ASSERT_TRUE(m_db->ReadStructure(declared.TableName, stored));
    EXPECT_TRUE(schemaMatches(declared, stored));
    EXPECT_EQ(stored.field("Gone"), nullptr);

    *def = declared;
    auto v = view(def);
    v->setIndexName("IDINDEX");
    EXPECT_EQ(column(*v, "ID"), (QStringList {"1", "2"}));
    EXPECT_EQ(column(*v, "NAME"), (QStringList {"Ленина ули", "Мира"}));
    EXPECT_EQ(column(*v, "Count"), (QStringList {"12", "0"}));
    // A field the old table lacked has no value in the kept rows and reads as an empty string.
    EXPECT_EQ(column(*v, "Rajon_ID"), (QStringList {"", ""}));
    EXPECT_TRUE(m_db->IntegrityCheck());
}

TEST_F(TableSchemaTest, FailedRestructureLeavesTableAsItWas)
{
    TTableDef *def = create(townTable());
    {
        auto v = view(def);
        add(*v, {{"ID", 1}, {"NAME", "А"}});
        add(*v, {{"ID", 2}, {"NAME", "А"}});
    }
    TTableDef declared = townTable();
    declared.Indexes.push_back({"NAMEINDEX", {"NAME"}, true}); // unique over duplicate names
    // The rows break the new unique index, so the rebuild fails and has to undo all it did.
    EXPECT_FALSE(m_db->RestructureTable(declared));
    TTableDef stored;
    ASSERT_TRUE(m_db->ReadStructure("Town.ADT", stored));
    EXPECT_TRUE(schemaMatches(townTable(), stored));
    // Needs its own check, because schemaMatches accepts extra stored indexes and would not notice
    // this one left behind.
    EXPECT_EQ(stored.index("NAMEINDEX"), nullptr);
    auto v = view(def);
    EXPECT_EQ(v->RecordCount(), 2);
}

TEST_F(TableSchemaTest, AutoIncrementOnlyWhereAllowed)
{
    TTableDef notes;
    notes.TableName = "Zamet.ADT";
    notes.Fields = {field("ID", TFieldType::AutoInc), field("NAME", TFieldType::String, 40)};
    notes.Indexes = {{"IDIndex", {"ID"}, true}};

    m_db->setAutoIncrementAllowed(false);
    EXPECT_FALSE(m_db->CreateTable(notes));
    EXPECT_FALSE(m_db->TableExists("Zamet.ADT"));

    m_db->setAutoIncrementAllowed(true);
    TTableDef *def = create(notes);
    TTableDef stored;
    ASSERT_TRUE(m_db->ReadStructure("Zamet.ADT", stored));
    EXPECT_EQ(stored.Fields[0].Type, TFieldType::AutoInc);

    auto v = view(def);
    for (const char *name : {"a", "b", "c"})
        add(*v, {{"NAME", name}});
    EXPECT_EQ(column(*v, "ID"), (QStringList {"1", "2", "3"}));
    // Deleted IDs are not handed out again.
    v->Last();
    ASSERT_TRUE(v->Delete());
    // Row 3 was deleted; taking the largest ID left plus one would give 3 again, while the counter
    // goes on to 4.
    add(*v, {{"NAME", "d"}});
    EXPECT_EQ(v->FieldByName("ID").AsInteger(), 4);
    // The engine owns the value.
    ASSERT_TRUE(v->Edit());
    EXPECT_FALSE(v->FieldByName("ID").setAsInteger(99));
    EXPECT_EQ(v->LastErrorKind(), TViewError::ReadOnlyField);
    v->Cancel();

    // The same table declared with a plain integer ID stores the IDs it is given.
    TTableDef plain = notes;
    plain.TableName = "Plain.ADT";
    plain.Fields[0].Type = TFieldType::Integer;
    auto p = view(create(plain));
    // With no index chosen the view shows insertion order, so 777 stays ahead of 5.
    add(*p, {{"ID", 777}, {"NAME", "x"}});
    add(*p, {{"ID", 5}, {"NAME", "y"}});
    EXPECT_EQ(column(*p, "ID"), (QStringList {"777", "5"}));
}

TEST_F(TableSchemaTest, CreateRefusesBadDeclarations)
{
    TTableDef badIndex = townTable();
    badIndex.Indexes.push_back({"X", {"NoSuchField"}, false});
    EXPECT_FALSE(m_db->CreateTable(badIndex));
    TTableDef twoAuto = townTable();
    twoAuto.Fields = {field("A", TFieldType::AutoInc), field("B", TFieldType::AutoInc)};
    // IDINDEX names a field that is gone; left in, it could cause the refusal instead of the two
    // AutoInc fields.
    twoAuto.Indexes.clear();
    EXPECT_FALSE(m_db->CreateTable(twoAuto));
    EXPECT_FALSE(m_db->TableExists("Town.ADT"));
    create(townTable());
    EXPECT_FALSE(m_db->CreateTable(townTable()));
}

TEST_F(TableSchemaTest, RolledBackTransactionLeavesNoRowsInFileOrViews)
{
    TTableDef *def = create(townTable());
    auto v = view(def);
    add(*v, {{"ID", 1}, {"NAME", "Город"}});
    EXPECT_EQ(v->RecordCount(), 1);
    {
        // Goes out of scope without a commit, which rolls the second row back.
        TTransaction transaction(*m_db);
        add(*v, {{"ID", 2}, {"NAME", "Посёлок"}});
        EXPECT_EQ(v->RecordCount(), 2);
    }
    // The open view has to drop the row by itself, with no Refresh call.
    EXPECT_EQ(v->RecordCount(), 1);
    EXPECT_EQ(column(*v, "NAME"), QStringList {"Город"});
    auto other = view(def, "other");
    EXPECT_EQ(other->RecordCount(), 1);
}

// A second connection made with sibling() reads the same file on another thread; readBlob hands
// over blob and text values whole and refuses what is neither or is not there.
TEST_F(TableSchemaTest, SiblingConnectionReadsBlobsOnAnotherThread)
{
    TTableDef def;
    def.TableName = "Project.ADT";
    def.Fields = {field("DATA", TFieldType::Memo), field("NAME", TFieldType::String, 20)};
    TTableDef *project = create(def);
    auto v = view(project);
    QByteArray map(300000, '\0');
    // The low byte of i * 7 runs through all 256 values, zero included, so a text conversion or
    // stopping at a zero byte would show.
    for (qsizetype i = 0; i < map.size(); ++i)
        map[i] = char(i * 7);
    add(*v, {{"DATA", map}, {"NAME", "карта"}});
    add(*v, {{"DATA", QStringLiteral("текст заметки")}, {"NAME", "текст"}});
    add(*v, {{"NAME", "пусто"}});

    // Comes back closed; the worker opens, uses and closes it, so the connection stays on one
    // thread.
    std::unique_ptr<TDatabase> sibling = m_db->sibling();
    EXPECT_FALSE(sibling->Connected());
    struct Read {
        bool ok = false;
        QByteArray bytes;
    };
    // Sized before the thread starts, so the worker fills existing elements and nothing is
    // reallocated; the main thread reads them after join.
    std::vector<Read> reads(5);
    std::thread worker([&] {
        if (sibling->Open(false) != TOpenStatus::Opened)
            return;
        // Rows 1 to 3 are numbered in insertion order; there is no row 99.
        const qint64 rowids[] = {1, 2, 3, 99};
        for (size_t i = 0; i < 4; ++i)
            reads[i].ok = sibling->readBlob("Project.ADT", "DATA", rowids[i], reads[i].bytes);
        reads[4].ok = sibling->readBlob("Project.ADT", "NoSuchColumn", 1, reads[4].bytes);
        sibling->Close();
    });
    worker.join();
    EXPECT_TRUE(reads[0].ok);
    EXPECT_EQ(reads[0].bytes, map);
    EXPECT_TRUE(reads[1].ok);
    EXPECT_EQ(QString::fromUtf8(reads[1].bytes), QStringLiteral("текст заметки"));
    for (size_t i = 2; i < 5; ++i) {
        EXPECT_FALSE(reads[i].ok) << i; // null value, missing row, missing column
        EXPECT_TRUE(reads[i].bytes.isEmpty()) << i;
    }
    EXPECT_FALSE(sibling->LastError().isEmpty());
}
