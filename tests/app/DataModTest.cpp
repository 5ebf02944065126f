// The data module over small databases in a temporary folder: the opening sequence and its
// refusals, the structure check, map categories, the firm index and filters, cascading deletes,
// logos, project settings and the update instance.

#include "DataMod.h"
#include "DataModHooks.h"

#include "Cp1251.h"
#include "Kartoid.h"
#include "MessageHook.h"
#include "WaitWindow.h"
#include "XemIcon.h"

#include <QApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// GoogleTest finds this overload through the argument's namespace, so a failed comparison of
// strings shows readable text.
static void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// SHA-256 of the whole file. A file that cannot be opened gives an empty array, which equals no
// digest, so a file lost between two calls shows up as a difference.
QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// A 1 x 1 GIF (Qt writes no GIF files).
const QByteArray kTinyGif
    = QByteArray::fromHex("47494638396101000100800000ff000000000021f90401000000002c00000000010001000002024401003b");

// A red picture encoded in memory. Its size of 4 x 3 tells it from the 1 x 1 GIF when the logo
// test checks dimensions.
QByteArray picture(const char *format)
{
    QImage image(4, 3, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, so it is filled before it is encoded.
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Appends one row to a view: field names and values in pairs.
void add(TTableView &view, const std::vector<std::pair<QString, QVariant>> &values)
{
    // A fatal assertion leaves only this helper and the calling test goes on, so the messages name
    // the view and the field.
    ASSERT_TRUE(view.Append()) << view.Name().toStdString();
    for (const auto &[name, value] : values)
        ASSERT_TRUE(view.FieldByName(name).setValue(value)) << view.Name().toStdString() << name.toStdString();
    // The view stays on the posted row, which lets a test read an engine-assigned ID straight
    // after the call.
    ASSERT_TRUE(view.Post()) << view.Name().toStdString() << view.LastError().toStdString();
}

// Collects one field of the rows the view shows now, in its current order and through its filters,
// so a test can check order and selection at once. The cursor is left past the last row.
QStringList column(TTableView &view, const QString &name)
{
    QStringList out;
    for (view.First(); !view.Eof(); view.Next())
        out << view.FieldByName(name).AsString();
    return out;
}

// Gives each test its own folder, catches the program's messages instead of showing them, and
// offers helpers that open and fill a data module. Many tests open the folder twice: one module
// stores the rows, and the next shows what opening makes of them.
class DataModTest : public ::testing::Test
{
protected:
    // One new installation made for the whole suite; each test starts from a copy of it, which
    // is what opening a missing installation would have made (NewInstallation... checks that).
    static void SetUpTestSuite()
    {
        s_template = std::make_unique<QTemporaryDir>();
        // Local, so the module is gone before the first test copies the files.
        TDM dm(s_template->path());
        ASSERT_TRUE(dm.OpenDatabases(false)) << dm.OpenError().toStdString();
    }
    // Deleting the QTemporaryDir also removes its folder, here rather than at program exit.
    static void TearDownTestSuite() { s_template.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // QFile::copy makes no folders, so this one has to exist before the files are copied.
        ASSERT_TRUE(QDir(m_dir.path()).mkdir("base"));
        for (const char *name : {"gradnik.ini", "base/data.dat", "base/user.dat"})
            ASSERT_TRUE(QFile::copy(s_template->filePath(name), m_dir.filePath(name))) << name;
        // Keeps the text of each message and answers true, so no dialog waits for a user. The hook
        // captures this object and has to be removed in TearDown, before the object goes.
        messages::setHook([this](messages::Kind, const QString &, const QString &text) {
            m_messages << text;
            return true;
        });
    }
    void TearDown() override { messages::setHook({}); }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Returns the module even when opening did not end as expected, since EXPECT_EQ does not leave
    // the function; refusals can then be examined. Dropping the pointer lets the same folder be
    // opened afresh.
    std::unique_ptr<TDM> open(bool expectOk = true)
    {
        auto dm = std::make_unique<TDM>(m_dir.path());
        EXPECT_EQ(dm->OpenDatabases(false), expectOk) << dm->OpenError().toStdString();
        return dm;
    }

    // Firms with addresses, advertising rows and category links.
    void fillDirectory(TDM &dm)
    {
        // All the rows are stored in one transaction, which takes effect with the commit at the
        // end.
        TTransaction transaction(*dm.BaseDatabase());
        add(*dm.TownTable, {{"ID", 1}, {"NAME", "Город"}});
        add(*dm.StreetTable, {{"ID", 5}, {"NAME", "Ленина"}});
        // ID, name, rating, site and mail. Table order is 1, 2, 3, but rating and then name in
        // code-page order give 3, 1, 2: firm 3 has rating 0, and the capital Б (0xC1) sorts before
        // the small а (0xE0).
        const std::vector<std::tuple<int, QString, int, QString, QString>> firms = {
            {1, "Бета", 1, "www.beta.ru", "b@beta.ru"},
            {2, "альфа-сервис", 1, "", "a@alfa.ru"},
            {3, "Гамма", 0, "gamma.ru", ""},
        };
        for (const auto &[id, name, rating, www, mail] : firms)
            add(*dm.MainSearsh,
                {{"ID", id}, {"Name", name}, {"Raiting", rating}, {"WWW", www}, {"Email", mail},
                    {"Chosen", id == 2 ? 1 : 0}});
        // ID, firm, phone and fax. Firm 1 has two addresses; the spaces, dashes and empty texts
        // are there for the phone index.
        const std::vector<std::tuple<int, int, QString, QString>> addresses
            = {{10, 1, " 12-34-56 ", "78-90"}, {11, 2, "111-222", ""}, {12, 1, "33-33", ""}, {13, 3, "", "44-4"}};
        for (const auto &[id, link, phone, fax] : addresses)
            add(*dm.AddressSearsh1,
                {{"ID", id}, {"Link", link}, {"Town", 1}, {"Street", 5}, {"House", "1"}, {"Phone", phone},
                    {"FAX", fax}});
        // The links come out as 3, 1, 2, 3: one row each for firms 1 and 2, and two for firm 3.
        for (int id = 20; id < 24; ++id)
            add(*dm.ReklamaTable1, {{"ID", id}, {"Link", id % 3 + 1}});
        // Two rows for each firm: the links run 1, 2, 3, 1, 2, 3, and the categories alternate
        // between 100 and 101.
        for (int id = 30; id < 36; ++id)
            add(*dm.TovarTable1, {{"ID", id}, {"Link", id % 3 + 1}, {"KATEG", 100 + id % 2}});
        ASSERT_TRUE(transaction.commit());
    }

    // Static because the suite functions that make and drop it are static. DataModRefusal inherits
    // them, so that suite makes a template of its own.
    static std::unique_ptr<QTemporaryDir> s_template;
    QTemporaryDir m_dir;
    QStringList m_messages;
};

std::unique_ptr<QTemporaryDir> DataModTest::s_template;

} // namespace

// Opening a folder without files has to create them all, and a second opening has to accept what
// the first one made.
TEST_F(DataModTest, NewInstallationGetsPasswordFilesAndEveryTable)
{
    // SetUp has copied an installation here; without its files this is a missing one.
    for (const char *name : {"gradnik.ini", "base/data.dat", "base/user.dat"})
        ASSERT_TRUE(QFile::remove(path(name)));
    auto dm = std::make_unique<TDM>(m_dir.path());
    attachWaitWindow(*dm);
    int waitWindows = 0;
    // The handler set by attachWaitWindow is kept and still called, so the count is taken while
    // the real window comes and goes.
    const auto showWait = dm->OnWaitWindow;
    dm->OnWaitWindow = [&](bool shown) {
        waitWindows += shown ? 1 : 0;
        showWait(shown);
    };
    ASSERT_TRUE(dm->OpenDatabases(true)) << dm->OpenError().toStdString();
    // The wait window was shown and is gone again.
    EXPECT_EQ(waitWindows, 1);
    // The cast gives null for any other kind of widget, so this fails if a wait window is left,
    // even a hidden one.
    for (QWidget *widget : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TWaitWindow *>(widget), nullptr);
    EXPECT_TRUE(m_messages.isEmpty());
    QSettings ini(path("gradnik.ini"), QSettings::IniFormat);
    const QString password = ini.value("Database/Password").toString();
    EXPECT_EQ(password.size(), 10);
    EXPECT_TRUE(QFile::exists(path("base/data.dat")));
    EXPECT_TRUE(QFile::exists(path("base/user.dat")));
    // Each declared table is read back from its own database and compared with its declaration by
    // SchemaMatches.
    for (const TTableDeclaration &t : dm->TableDeclarations()) {
        TDatabase *db = t.DatabaseName == "BASE" ? dm->BaseDatabase() : dm->UserDatabase();
        TTableDef stored;
        ASSERT_TRUE(db->ReadStructure(t.Table->TableName, stored)) << t.Table->TableName.toStdString();
        EXPECT_TRUE(TDM::SchemaMatches(*t.Table, stored)) << t.Table->TableName.toStdString();
    }
    for (const auto &view : dm->Views())
        EXPECT_TRUE(view->Active()) << view->Name().toStdString();
    // No auto-increment field reached the publisher's file.
    TTableDef stored;
    ASSERT_TRUE(dm->BaseDatabase()->ReadStructure("Main.ADT", stored));
    EXPECT_EQ(stored.Fields[0].Type, TFieldType::Integer);
    ASSERT_TRUE(dm->UserDatabase()->ReadStructure("Zamet.ADT", stored));
    EXPECT_EQ(stored.Fields[0].Type, TFieldType::AutoInc);

    // The first module has to go before the folder is opened again. The second opening must keep
    // the stored password, because the files cannot be opened with another one.
    dm.reset();
    auto again = open();
    EXPECT_EQ(QSettings(path("gradnik.ini"), QSettings::IniFormat).value("Database/Password").toString(), password);
}

// Files that exist but cannot be opened stop the program with a message and stay untouched.
struct RefusalCase {
    const char *name;
    // Damages the installation in the given folder while no module has it open.
    std::function<void(const QString &folder)> spoil;
    // UTF-8 text that the refusal message has to contain: the file at fault or the reason.
    const char *messagePart;
};

// Shows a case by its name in GoogleTest's output.
void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }

// The same folder, hook and helpers, with the case at hand available through GetParam.
class DataModRefusal : public DataModTest, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(DataModRefusal, LeavesFilesByteForByte)
{
    {
        // The inner block closes the module before its files are spoiled.
        auto dm = open();
        fillDirectory(*dm);
    }
    GetParam().spoil(m_dir.path());
    // The hashes are taken after the damage, so they show whether the refused opening itself
    // writes anything.
    const QByteArray data = fileHash(path("base/data.dat"));
    const QByteArray user = fileHash(path("base/user.dat"));
    const QByteArray ini = fileHash(path("gradnik.ini"));

    // Made by hand rather than by open(), as the handler has to be in place before opening and the
    // wait window is asked for.
    auto dm = std::make_unique<TDM>(m_dir.path());
    QStringList waitWindow;
    dm->OnWaitWindow = [&](bool shown) { waitWindow << (shown ? "shown" : "hidden"); };
    EXPECT_FALSE(dm->OpenDatabases(true));
    // The wait window goes with the refusal too.
    EXPECT_EQ(waitWindow, (QStringList {"shown", "hidden"}));
    // Exactly one message: a refusal must not be followed by further complaints.
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages.front().contains(QString::fromUtf8(GetParam().messagePart)))
        << m_messages.front().toStdString();
    EXPECT_TRUE(m_messages.front().contains("Программа будет закрыта"));
    EXPECT_EQ(dm->OpenError(), m_messages.front());
    // The module is dropped before the files are hashed again, so anything written on closing
    // would count too.
    dm.reset();
    EXPECT_EQ(fileHash(path("base/data.dat")), data);
    EXPECT_EQ(fileHash(path("base/user.dat")), user);
    EXPECT_EQ(fileHash(path("gradnik.ini")), ini);
}

// Each case becomes one test, named by the last function; GoogleTest needs such names to be unique
// and to hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(DataMod, DataModRefusal,
    ::testing::Values(
        RefusalCase {"WrongPassword",
            [](const QString &folder) {
                // The temporary QSettings writes the file when it is destroyed at the end of the
                // statement. The value has ten characters, as a generated password has, so only
                // its content is wrong.
                QSettings(folder + "/gradnik.ini", QSettings::IniFormat).setValue("Database/Password", "0123456789");
            },
            "base/data.dat"},
        RefusalCase {"PasswordMissing",
            [](const QString &folder) {
                // With the data files present, a missing password must not pass for a new
                // installation, which would get a new password.
                QSettings(folder + "/gradnik.ini", QSettings::IniFormat).remove("Database/Password");
            },
            "нет пароля"},
        RefusalCase {"DamagedUserFile",
            [](const QString &folder) {
                QFile f(folder + "/base/user.dat");
                // ReadWrite keeps the rest of the file: only the 23 bytes from offset 100 are
                // replaced. WriteOnly alone would empty it first.
                ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                f.seek(100);
                f.write("damaged damaged damaged");
            },
            "base/user.dat"},
        RefusalCase {"PublisherFileIsText",
            [](const QString &folder) {
                QFile f(folder + "/base/data.dat");
                // The whole file becomes 14 bytes of text. The user file stays intact, so the
                // message has to name this one.
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write("not a database");
            },
            "base/data.dat"}),
    [](const ::testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

// Both tables are altered behind the module's back; the next opening has to restore the missing
// index and leave the extra field alone.
TEST_F(DataModTest, StructureCheckRestructuresOnlyWhatDiffers)
{
    {
        auto dm = open();
        fillDirectory(*dm);
    }
    // Give Town.ADT an extra field and take Address.ADT's PHONEINDEX away, keeping their rows.
    const QString password = QSettings(path("gradnik.ini"), QSettings::IniFormat).value("Database/Password").toString();
    {
        // The file is opened directly, because a TDM would check the structure and undo the
        // changes.
        TDatabase db("BASE");
        db.setDatabaseFileName(path("base/data.dat"));
        db.setPassword(password);
        ASSERT_EQ(db.Open(false), TOpenStatus::Opened);
        // Not opened: it only supplies the declared structures. They are copied below, so the
        // changes do not reach the declarations.
        TDM declarations(m_dir.path());
        TTableDef town = *declarations.TableDeclaration("BASE", "Town.ADT");
        town.Fields.push_back({"Extra", TFieldType::Integer, 0});
        ASSERT_TRUE(db.RestructureTable(town));
        TTableDef address = *declarations.TableDeclaration("BASE", "Address.ADT");
        // Relies on PHONEINDEX being the last index declared; the check below fails if another one
        // was removed.
        address.Indexes.pop_back();
        ASSERT_TRUE(db.RestructureTable(address));
        TTableDef stored;
        ASSERT_TRUE(db.ReadStructure("Address.ADT", stored));
        ASSERT_EQ(stored.index("PHONEINDEX"), nullptr);
    }
    auto dm = open();
    TTableDef stored;
    ASSERT_TRUE(dm->BaseDatabase()->ReadStructure("Town.ADT", stored));
    EXPECT_NE(stored.field("Extra"), nullptr); // an extra field alone does not restructure
    ASSERT_TRUE(dm->BaseDatabase()->ReadStructure("Address.ADT", stored));
    EXPECT_NE(stored.index("PHONEINDEX"), nullptr);
    EXPECT_EQ(dm->AddressSearsh1->RecordCount(), 4);
    // By ID the addresses run from 10 to 13, so the expected phones are those of fillDirectory in
    // its own order, outer spaces included.
    dm->AddressSearsh1->setIndexName("IDINDEX");
    EXPECT_EQ(column(*dm->AddressSearsh1, "Phone"), (QStringList {" 12-34-56 ", "111-222", "33-33", ""}));
}

TEST_F(DataModTest, PublisherAutoIncrementBecomesPlainInteger)
{
    TDM dm(m_dir.path());
    // Changed before opening, which has to turn the type back to Integer both in the declaration
    // and in the table.
    dm.TableDeclaration("BASE", "Town.ADT")->Fields[0].Type = TFieldType::AutoInc;
    ASSERT_TRUE(dm.OpenDatabases(false)) << dm.OpenError().toStdString();
    EXPECT_EQ(dm.TableDeclaration("BASE", "Town.ADT")->Fields[0].Type, TFieldType::Integer);
    EXPECT_EQ(dm.TownTable->FieldByName("ID").DataType(), TFieldType::Integer);
    // 777 is added before 3, so the numbers read back can only be those given here, not ones
    // counted up by the engine.
    add(*dm.TownTable, {{"ID", 777}, {"NAME", "Посёлок"}});
    add(*dm.TownTable, {{"ID", 3}, {"NAME", "Город"}});
    dm.TownTable->setIndexName("IDINDEX");
    EXPECT_EQ(column(*dm.TownTable, "ID"), (QStringList {"3", "777"}));
    // The user's tables keep engine-assigned IDs.
    add(*dm.MainZametTable, {{"NAME", "Мои заметки"}});
    add(*dm.MainZametTable, {{"NAME", "Работа"}});
    EXPECT_EQ(column(*dm.MainZametTable, "ID"), (QStringList {"1", "2"}));
}

TEST_F(DataModTest, MapCategoriesFollowVisibilityAndScale)
{
    // Declared before the modules that use it, so it outlives them.
    TKartoid map;
    {
        // This module only stores the rows; the second one reads them while opening, with the map
        // already attached.
        auto dm = open();
        struct Row {
            int id;
            // A maximum of 0 means no upper limit: category 10 is shown from 50 upwards, even at
            // 999999.
            double minScale, maxScale;
            bool visible, mouse;
        };
        for (const Row &r : {Row {10, 50, 0, true, false}, Row {11, 10, 100, true, true}, Row {12, 0, 0, false, true}})
            add(*dm->MapKategTable,
                {{"ID", r.id}, {"MinScale", r.minScale}, {"MaxScale", r.maxScale}, {"Visible", r.visible},
                    {"MouseEvent", r.mouse}});
    }
    TDM dm(m_dir.path());
    attachMainMap(dm, &map);
    ASSERT_TRUE(dm.OpenDatabases(false));
    // Opening has already set the bits; category 12 is hidden because its row is not visible.
    EXPECT_TRUE(map.GetFilterBit(10));
    EXPECT_TRUE(map.GetFilterBit(11));
    EXPECT_FALSE(map.GetFilterBit(12));
    // The invisible category has a range as well, so the ranges match the rows one for one.
    ASSERT_EQ(dm.MapKategRanges.size(), 3u);
    EXPECT_EQ(dm.MapKategRanges[1].ID, 11);
    EXPECT_FALSE(map.GetPickBit(10));
    EXPECT_TRUE(map.GetPickBit(11));
    // These categories can be picked although no row of the table names them.
    for (int own : {400000, 400001, 400003})
        EXPECT_TRUE(map.GetPickBit(own));

    struct ScaleCase {
        double scale;
        bool shown10, shown11;
    };
    // Both limits are inclusive: category 11 (10 to 100) appears at 10 and is still there at 100,
    // but not at 100.5; category 10 is off at 49.99 and on at 50. Category 12 has no limits and
    // stays hidden at each scale, since the range does not override visibility.
    for (const ScaleCase &c : {ScaleCase {5, false, false}, ScaleCase {10, false, true}, ScaleCase {49.99, false, true},
             ScaleCase {50, true, true}, ScaleCase {100, true, true}, ScaleCase {100.5, true, false},
             ScaleCase {999999, true, false}}) {
        dm.ApplyMapKategScale(c.scale);
        EXPECT_EQ(map.GetFilterBit(10), c.shown10) << c.scale;
        EXPECT_EQ(map.GetFilterBit(11), c.shown11) << c.scale;
        EXPECT_FALSE(map.GetFilterBit(12)) << c.scale;
    }
    // Without an argument the map's own scale is used; 60 lies in both ranges.
    map.setScale(60);
    dm.ApplyMapKategScale();
    EXPECT_TRUE(map.GetFilterBit(10));
    EXPECT_TRUE(map.GetFilterBit(11));
}

TEST_F(DataModTest, FirmIndexHoldsUpperCaseTextsAndPhones)
{
    {
        auto dm = open();
        fillDirectory(*dm);
        // A firm whose phones run past 255 characters.
        add(*dm->MainSearsh, {{"ID", 4}, {"Name", QString(140, QChar(u'ё'))}, {"Raiting", 2}});
        // Without dashes a phone is 30 digits and the fax is 12. With a space before each, an
        // address gives 34 characters and ten give 340, well past the limit of 255.
        for (int i = 0; i < 10; ++i)
            add(*dm->AddressSearsh1,
                {{"ID", 40 + i}, {"Link", 4}, {"Phone", QString("%1-").arg(i).repeated(30)}, {"FAX", "1-2"}});
    }
    auto dm = open();
    ASSERT_EQ(dm->FirmIndex.size(), 4u);
    // MainTable order: Raiting, then name in code-page order.
    const TypeMainTable &gamma = dm->FirmIndex[0];
    EXPECT_EQ(gamma.ID, 3);
    EXPECT_EQ(gamma.Name, "ГАММА");
    EXPECT_EQ(gamma.WWW, "GAMMA.RU");
    // Each address adds a space and the phone, then a space and the fax. Here the phone is empty,
    // which leaves two spaces before 444.
    EXPECT_EQ(gamma.Phones, "  444");
    EXPECT_EQ(dm->FirmIndex[1].ID, 1);
    // Addresses 10 and 12 are joined in one text; the final space stands before the empty fax of
    // 12.
    EXPECT_EQ(dm->FirmIndex[1].Phones, " 123456 7890 3333 ");
    EXPECT_EQ(dm->FirmIndex[1].EMAIL, "B@BETA.RU");
    EXPECT_EQ(dm->FirmIndex[2].Name, "АЛЬФА-СЕРВИС");
    EXPECT_EQ(dm->FirmIndex[2].Phones, " 111222 ");
    const TypeMainTable &longOne = dm->FirmIndex[3];
    // The name had 140 letters: the index keeps the first 128, in upper case.
    EXPECT_EQ(longOne.Name, QString(128, QChar(u'Ё')));
    EXPECT_EQ(longOne.Phones.size(), 255);
    EXPECT_TRUE(longOne.Phones.startsWith(" " + QString(30, '0') + " 12 " + QString(30, '1') + " 12 "));
    // The detail views came back open.
    EXPECT_TRUE(dm->ReklamaTable->Active());
    EXPECT_TRUE(dm->TovarTable->Active());
    dm->ClearFirmIndex();
    EXPECT_TRUE(dm->FirmIndex.empty());

    // Upper-casing follows the code page's letter rules for every character it has.
    {
        QByteArray high;
        // Byte 0x98 has no character in this code page. The other 127 fit within the 128 letters
        // the index keeps, so none is cut off.
        for (int b = 0x80; b <= 0xFF; ++b)
            if (b != 0x98)
                high.append(char(b));
        const QString letters = cp1251::decode(high);
        const QString ascii = QStringLiteral("abcxyzABCXYZ0189@.-_ ~");
        dm->MainTable->Locate("ID", {3});
        ASSERT_TRUE(dm->MainTable->Edit());
        dm->MainTable->FieldByName("Name").setAsString(letters);
        dm->MainTable->FieldByName("WWW").setAsString(ascii);
        ASSERT_TRUE(dm->MainTable->Post());
        // Builds the index again so that it takes in the edited texts.
        dm->BuildFirmIndex();
        // Looked up by ID, because the new name may have moved the firm within the index.
        const auto it = std::find_if(
            dm->FirmIndex.begin(), dm->FirmIndex.end(), [](const TypeMainTable &e) { return e.ID == 3; });
        ASSERT_NE(it, dm->FirmIndex.end());
        EXPECT_EQ(it->Name, cp1251::upper(letters));
        EXPECT_EQ(it->WWW, cp1251::upper(ascii));
    }

    // Dashes go everywhere but spaces only at the ends: "8 (800) 1-2" keeps its inner spaces and
    // becomes "8 (800) 12".
    for (const auto &[text, stripped] : std::vector<std::pair<QString, QString>> {
             {"12-34-56", "123456"}, {" -7- ", "7"}, {"---", ""}, {"", ""}, {"8 (800) 1-2", "8 (800) 12"}})
        EXPECT_EQ(TDM::StripDashes(text), stripped);
}

TEST_F(DataModTest, FirmFiltersSelectTheListedFirms)
{
    {
        auto dm = open();
        fillDirectory(*dm);
    }
    auto dm = open();
    // ResetFirmFilter: every firm, in MainSearsh (table) order.
    EXPECT_EQ(dm->FirmFilterIDs.ids(), (std::vector<int> {1, 2, 3}));
    dm->MainTable->setFiltered(true);
    EXPECT_EQ(column(*dm->MainTable, "ID"), (QStringList {"3", "1", "2"}));
    // An empty list selects no firm at all; it does not mean "no filter".
    dm->FirmFilterIDs.clear();
    EXPECT_TRUE(dm->MainTable->IsEmpty());
    EXPECT_EQ(dm->MainTable->RecordCount(), 0);
    // The list only selects: the firms still come in table order, 3 before 2, and the repeated 2
    // does not show its firm twice.
    dm->FirmFilterIDs.append(2);
    dm->FirmFilterIDs.append(3);
    dm->FirmFilterIDs.append(2);
    EXPECT_EQ(column(*dm->MainTable, "ID"), (QStringList {"3", "2"}));
    // Narrows the listed firms further to those with Chosen set, which of these is firm 2;
    // switching it off brings the list's choice back.
    dm->SetChosenOnly(true);
    EXPECT_EQ(column(*dm->MainTable, "ID"), QStringList {"2"});
    dm->SetChosenOnly(false);
    EXPECT_EQ(dm->MainTable->RecordCount(), 2);
    dm->MainTable->setFiltered(false);
    EXPECT_EQ(dm->MainTable->RecordCount(), 3);

    // The search view has a list of its own, so this leaves MainTable's selection as it was.
    dm->SearshFilterIDs.assign({3});
    dm->MainSearsh->setFiltered(true);
    EXPECT_EQ(column(*dm->MainSearsh, "ID"), QStringList {"3"});
    // The search's detail views follow the scanned firm.
    EXPECT_EQ(column(*dm->AddressSearsh, "ID"), QStringList {"13"});
    EXPECT_EQ(dm->AddressSearsh->FieldByName("TownStr").AsString(), "Город");
    EXPECT_EQ(dm->AddressSearsh->FieldByName("StreetStr").AsString(), "Ленина");

    // Called before the row exists: the ID is remembered, and the table then shows row 77 but not
    // 76.
    dm->SelectAddon(77);
    add(*dm->AddonTable, {{"ID", 76}, {"Level", 2}});
    add(*dm->AddonTable, {{"ID", 77}, {"Level", 9}, {"Name", "Дом"}});
    EXPECT_EQ(dm->CurrentAddonID, 77);
    EXPECT_EQ(column(*dm->AddonTable, "Level"), QStringList {"9"});
}

TEST_F(DataModTest, DeletingAFirmDeletesItsOwnRowsOnly)
{
    {
        auto dm = open();
        fillDirectory(*dm);
    }
    auto dm = open();
    ASSERT_TRUE(dm->MainTable->Locate("ID", {1}));
    // The address view follows the current firm, and firm 1 has addresses 10 and 12.
    EXPECT_EQ(dm->AddressTable->RecordCount(), 2);
    ASSERT_TRUE(dm->MainTable->Delete());
    // Counts over views that are not tied to the current firm, since a view that follows it could
    // not show rows left behind by the deleted one.
    auto countOf = [&](TTableView *view, int link) {
        int n = 0;
        for (view->First(); !view->Eof(); view->Next())
            n += view->FieldByName("Link").AsInteger() == link ? 1 : 0;
        return n;
    };
    EXPECT_EQ(countOf(dm->AddressSearsh1, 1), 0);
    EXPECT_EQ(countOf(dm->ReklamaTable1, 1), 0);
    EXPECT_EQ(countOf(dm->TovarTable1, 1), 0);
    EXPECT_EQ(countOf(dm->AddressSearsh1, 2), 1);
    EXPECT_EQ(countOf(dm->AddressSearsh1, 3), 1);
    // One of the four rows belonged to firm 1, so three remain.
    EXPECT_EQ(countOf(dm->ReklamaTable1, 2) + countOf(dm->ReklamaTable1, 3), 3);
    // Two of the six rows belonged to firm 1, so four remain.
    EXPECT_EQ(countOf(dm->TovarTable1, 2) + countOf(dm->TovarTable1, 3), 4);
    EXPECT_EQ(dm->MainSearsh->RecordCount(), 2);
}

TEST_F(DataModTest, DeletingANoteGroupRemovesItsNotesAndTheirMapObjects)
{
    TKartoid map;
    auto dm = open();
    attachMainMap(*dm, &map);
    add(*dm->MainZametTable, {{"NAME", "Мои заметки"}});
    const int first = dm->MainZametTable->FieldByName("ID").AsInteger();
    add(*dm->MainZametTable, {{"NAME", "Другая"}});
    const int second = dm->MainZametTable->FieldByName("ID").AsInteger();
    std::vector<int> noteIds;
    // Two notes go to the first group and one to the second, which has to survive.
    for (int group : {first, first, second}) {
        add(*dm->ZametTable1, {{"Link", group}, {"NAME", "заметка"}, {"X", 1.5}, {"Y", 2.5}});
        noteIds.push_back(dm->ZametTable1->FieldByName("ID").AsInteger());
        map.setInstrument(iPolygon);
        // The new object is filled in the map's buffer and joins the map with PostObject, so its
        // ID, category and points are set in between.
        map.NewObject();
        // A note's object carries the note's ID plus 1000000000; the check after the deletion uses
        // the same sum.
        map.BufferObject().ID = noteIds.back() + 1000000000;
        map.BufferObject().Category = 400001;
        map.SetPoint(0, 1, 1);
        map.SetPoint(1, 2, 2);
        map.PostObject();
    }
    ASSERT_EQ(map.ObjectCount(), 3);
    ASSERT_TRUE(dm->MainZametTable->Locate("ID", {first}));
    EXPECT_EQ(dm->ZametTable->RecordCount(), 2);
    ASSERT_TRUE(dm->MainZametTable->Delete());
    // The note, and then the map object, that remain are both those of the second group.
    EXPECT_EQ(column(*dm->ZametTable1, "ID"), QStringList {QString::number(noteIds[2])});
    ASSERT_EQ(map.ObjectCount(), 1);
    EXPECT_EQ(map.Object(0)->ID, noteIds[2] + 1000000000);
    EXPECT_EQ(column(*dm->MainZametTable, "NAME"), QStringList {"Другая"});
}

TEST_F(DataModTest, EditingADetailPostsTheFirmFirst)
{
    {
        auto dm = open();
        fillDirectory(*dm);
    }
    auto dm = open();
    ASSERT_TRUE(dm->MainTable->Locate("ID", {3}));
    ASSERT_TRUE(dm->MainTable->Edit());
    // Left unposted on purpose: adding the address below has to post it.
    dm->MainTable->FieldByName("Name").setAsString("Гамма-плюс");
    add(*dm->AddressTable, {{"ID", 50}, {"Phone", "5"}});
    EXPECT_EQ(dm->MainTable->State(), TDataSetState::Browse);
    // The row was added without a Link; the view filled it in from the current firm.
    EXPECT_EQ(dm->AddressTable->FieldByName("Link").AsInteger(), 3);
    // Another view of the same table finds the new name, so it was really stored and not just held
    // in the edit buffer.
    ASSERT_TRUE(dm->MainSearsh->Locate("ID", {3}));
    EXPECT_EQ(dm->MainSearsh->FieldByName("Name").AsString(), "Гамма-плюс");
    // Look-ups of the firm's categories and of the transport tables.
    add(*dm->KategTable, {{"ID", 100}, {"NAME", "Кафе"}});
    // The first goods row of firm 3 is 32, whose KATEG is 100, the category just added.
    EXPECT_EQ(dm->TovarTable->FieldByName("KATEGSTR").AsString(), "Кафе");
    add(*dm->TypeTransportTable, {{"ID", 1}, {"Name", "Автобус"}});
    add(*dm->TransportTable, {{"ID", 7}, {"Typ", 1}, {"Name", "№ 7"}});
    add(*dm->StopTable, {{"ID", 9}, {"Name", "Вокзал"}});
    add(*dm->StopMarchTable, {{"ID", 1}, {"March_ID", 7}});
    // LinkStop was not given either: it comes from the current stop, 9.
    EXPECT_EQ(dm->StopMarchTable->FieldByName("LinkStop").AsInteger(), 9);
    EXPECT_EQ(dm->StopMarchTable->FieldByName("MarchSTR").AsString(), "№ 7");
    // Found in two steps: March_ID 7 leads to the route, and the route's Typ 1 to the type's name.
    EXPECT_EQ(dm->StopMarchTable->FieldByName("TypeSTR").AsString(), "Автобус");
}

TEST_F(DataModTest, LogosComeFromBannerRowsInUse)
{
    {
        auto dm = open();
        // Rows 1 to 3 hold three formats in use. Row 4 has a picture but its flag is 0, and row 5
        // has the flag but no picture, so neither may give a logo.
        const std::vector<std::tuple<int, int, QByteArray>> rows = {{1, 1, kTinyGif}, {2, 1, picture("JPEG")},
            {3, 1, picture("BMP")}, {4, 0, picture("BMP")}, {5, 1, QByteArray()}};
        for (const auto &[id, flag, bytes] : rows) {
            std::vector<std::pair<QString, QVariant>> values = {{"ID", id}, {"Link", id}, {"fBanner", flag}};
            // Leaves the field unset in row 5 instead of writing an empty value.
            if (!bytes.isEmpty())
                values.push_back({"Banner", bytes});
            add(*dm->ReklamaTable1, values);
        }
    }
    TXemIcon icons;
    TDM dm(m_dir.path());
    // Set before opening, because the logos are loaded during it.
    dm.PictureContainer = &icons;
    ASSERT_TRUE(dm.OpenDatabases(false));
    TXemIconList *logos = icons.FindLibrary(TDM::kLogoLibrary);
    ASSERT_NE(logos, nullptr);
    ASSERT_EQ(logos->Count(), 3);
    for (const auto &[name, size] :
        std::vector<std::pair<const char *, QSize>> {{"#1", QSize(1, 1)}, {"#2", QSize(4, 3)}, {"#3", QSize(4, 3)}}) {
        const QImage *image = icons.GetPicture(TDM::kLogoLibrary, name);
        ASSERT_NE(image, nullptr) << name;
        EXPECT_EQ(image->size(), size) << name;
    }
    // Loading the logos must leave no filter on the view: all five rows are visible again.
    EXPECT_FALSE(dm.ReklamaTable1->Filtered());
    EXPECT_TRUE(dm.ReklamaTable1->Filter().isEmpty());
    EXPECT_EQ(dm.ReklamaTable1->RecordCount(), 5);
}

TEST_F(DataModTest, ProjectSettingsRoundTrip)
{
    auto dm = open();
    // TimeBlink is in seconds and is applied in milliseconds: 7 becomes 7000.
    add(*dm->ProjectTable,
        {{"ColorBackground", 0x808080}, {"ObjectView", 3}, {"MinScaleAddress", 150.5}, {"MinScale3D", 80},
            {"View3DAngle", 45}, {"View3D", true}, {"TimeBlink", 7}});
    // Alias in this table is what arrives as Smoothing.
    add(*dm->ConfigLocale, {{"Alias", true}});
    TProjectViewSettings applied;
    dm->OnApplyProjectSettings = [&](const TProjectViewSettings &s) { applied = s; };
    dm->ApplyProjectSettings();
    EXPECT_EQ(applied.ColorBackground, 0x808080);
    EXPECT_EQ(applied.ObjectView, 3);
    EXPECT_DOUBLE_EQ(applied.MinScaleAddress, 150.5);
    EXPECT_EQ(applied.View3DAngle, 45);
    EXPECT_TRUE(applied.View3D);
    EXPECT_TRUE(applied.Smoothing);
    EXPECT_EQ(applied.BlinkIntervalMs, 7000);

    // Saving asks this function for the current settings. View3D is not set here, so its default,
    // false, replaces the stored true.
    dm->OnReadProjectSettings = [] {
        TProjectViewSettings s;
        s.ColorBackground = 0x123456;
        s.MinScale3D = 12.5;
        s.View3DAngle = -45;
        return s;
    };
    ASSERT_TRUE(dm->SaveProjectSettings());
    // Dropped first, since the assignment alone would open the new module while the old one still
    // held the files.
    dm.reset();
    dm = open();
    const TProjectViewSettings read = dm->ApplyProjectSettings();
    EXPECT_EQ(read.ColorBackground, 0x123456);
    EXPECT_DOUBLE_EQ(read.MinScale3D, 12.5);
    EXPECT_EQ(read.View3DAngle, -45);
    EXPECT_FALSE(read.View3D);
    EXPECT_EQ(read.BlinkIntervalMs, 7000); // not among the saved fields
    // Saving edits the existing row and adds no second one.
    EXPECT_EQ(dm->ProjectTable->RecordCount(), 1);

    dm->InitTicker(300);
    // The ticker starts 10 past the given width, and its text is reckoned at 7 per character.
    EXPECT_EQ(dm->TickerX, 310);
    EXPECT_FALSE(dm->TickerText.trimmed().isEmpty());
    EXPECT_EQ(dm->TickerWidth, 7 * dm->TickerText.size());
}

TEST_F(DataModTest, UpdateInstanceOpensThePackageWithoutLinksOrFilters)
{
    auto dm = open();
    fillDirectory(*dm);
    add(*dm->MainZametTable, {{"NAME", "Группа"}});

    TDM update(m_dir.path());
    // Comes before opening, as it decides that the package in UPDATE is opened in place of the
    // live base.
    update.SetupUpdateMode("pack1.dat");
    ASSERT_TRUE(update.OpenDatabases(false)) << update.OpenError().toStdString();
    EXPECT_TRUE(update.UpdateMode);
    EXPECT_EQ(update.BaseDatabase()->DatabaseName(), "UPDATE");
    EXPECT_TRUE(QFile::exists(path("UPDATE/pack1.dat")));
    EXPECT_TRUE(update.FirmIndex.empty()); // the start-up steps are skipped
    for (const auto &view : update.Views()) {
        // Without master links each table can be read whole, not just the rows of a current firm.
        EXPECT_EQ(view->MasterSource(), nullptr) << view->Name().toStdString();
        if (view->Database() == update.BaseDatabase()) {
            EXPECT_EQ(view->DatabaseName(), "UPDATE");
        }
    }
    EXPECT_FALSE(update.MainTable->Filtered());
    EXPECT_FALSE(update.MainTable->OnFilterRecord);
    // The package holds its own rows; the user's file is the same one.
    add(*update.MainTable, {{"ID", 99}, {"Name", "Новая"}, {"FlagModify", "M"}});
    // The three live firms do not show here, and the package's firm does not show among them at
    // the end, although both modules are open at once.
    EXPECT_EQ(update.MainTable->RecordCount(), 1);
    EXPECT_EQ(update.AddressTable->RecordCount(), 0);
    EXPECT_EQ(column(*update.MainZametTable, "NAME"), QStringList {"Группа"});
    EXPECT_EQ(dm->MainSearsh->RecordCount(), 3);
}
