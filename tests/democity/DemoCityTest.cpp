// The demo city: one small city is built for the whole suite and its links are walked the way the
// program follows them — firm addresses to buildings, stops and routes to their map objects, map
// categories to their display rows, real-estate offers to houses and value lists — together with
// the files beside the database, the password and the determinism of the map.

#include "DemoCity.h"

#include "DataMod.h"
#include "Kartoid.h"
#include "MapFile.h"
#include "MapObjects.h"
#include "PictureDecoder.h"
#include "RawDeflate.h"
#include "TableEngine.h"
#include "XemIcon.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

// googletest finds this overload by argument-dependent lookup, so it has to stay in the global
// namespace, where QString is declared, and not move into the unnamed one below. It makes failed
// comparisons show readable text.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

using democity::CitySize;

// Calls `row` for every row of a publisher table, read through a view of its own.
void forEachRow(TDM &dm, const char *table, const std::function<void(TTableView &)> &row)
{
    // A separate view keeps the scan from moving the cursor of the tables the data module itself
    // holds. The ASSERT leaves only this helper: if the table does not open, the failure is
    // recorded, `row` is never called and the test goes on. In the same way, an ASSERT inside a
    // callback ends the work on that row, and the scan continues with the next one.
    TTableView view(QStringLiteral("scan"), dm.BaseDatabase(), dm.TableDeclaration(QStringLiteral("BASE"), QString::fromLatin1(table)));
    ASSERT_TRUE(view.Open()) << table;
    for (view.First(); !view.Eof(); view.Next())
        row(view);
}

// Reads a table into a hash from ID to name, for following links by number. When an ID is
// repeated, the later row replaces the earlier one. Tables whose name column is spelled otherwise
// pass `nameField`.
QHash<int, QString> names(TDM &dm, const char *table, const char *nameField = "NAME")
{
    QHash<int, QString> out;
    forEachRow(dm, table, [&](TTableView &v) { out.insert(v.FieldByName(QStringLiteral("ID")).AsInteger(), v.FieldByName(QString::fromLatin1(nameField)).AsString()); });
    return out;
}

// Descends into groups, so a category or kind that occurs only inside a group is counted as well.
// The recursion ends at records for which members() returns null.
void collectCategories(const TXemMapList &list, QSet<int> &categories, QSet<int> &kinds)
{
    for (const TXemMapObjectMem *rec : list) {
        categories.insert(rec->Category);
        kinds.insert(rec->Kind);
        if (const TXemMapList *members = xem::members(*rec))
            collectCategories(*members, categories, kinds);
    }
}

class DemoCityTest : public ::testing::Test
{
protected:
    // The order matters: the old settings and database must exist before the build, the data
    // module opens what the build wrote, and the map is loaded from the blob read through that
    // module. The tests then share the results instead of building a city each.
    static void SetUpTestSuite()
    {
        // The folder already holds a settings file with a password and an older data set, as when
        // the city is built again: the password stays, the database is replaced.
        s_dir = std::make_unique<QTemporaryDir>();
        const QDir out(s_dir->path());
        // The QSettings object is a temporary, destroyed at the end of this statement, which
        // writes the file to disk before the build looks for the password.
        QSettings(out.filePath(QStringLiteral("gradnik.ini")), QSettings::IniFormat)
            .setValue(QString::fromLatin1(democity::kPasswordKey), QString::fromLatin1(kKeptPassword));
        ASSERT_TRUE(out.mkpath(QStringLiteral("base")));
        QFile old(out.filePath(QStringLiteral("base/data.dat")));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older data set");
        old.close();
        democity::DemoCityOptions options;
        options.size = CitySize::Small;
        options.seed = 1;
        QString error;
        // The result is stored before it is asserted, because an ASSERT here only leaves this
        // function. SetUp() reads the flag later to fail the individual tests.
        s_built = democity::buildDemoCity(s_dir->path(), options, &s_report, &error);
        ASSERT_TRUE(s_built) << error.toStdString();
        s_dm = std::make_unique<TDM>(s_dir->path());
        ASSERT_TRUE(s_dm->OpenDatabases(false)) << s_dm->OpenError().toStdString();
        // Fields are read from the current row, so the cursor is put on the first one before DATA
        // is taken. The bytes are kept to be compared later with the map tool's output and with a
        // map generated again.
        s_dm->ProjectTable->First();
        s_blob = s_dm->ProjectTable->FieldByName(QStringLiteral("DATA")).AsBytes();
        s_map = std::make_unique<TKartoid>();
        ASSERT_TRUE(s_map->LoadFromBlob(s_blob));
    }
    static void TearDownTestSuite()
    {
        // Released in the reverse order of creation: the temporary folder deletes its contents
        // when destroyed, so the data module that opened files in it has to go first.
        s_map.reset();
        s_dm.reset();
        s_dir.reset();
    }
    // A fatal failure here makes googletest skip the test body, so after a failed build no test
    // goes on to use the shared pointers.
    void SetUp() override { ASSERT_TRUE(s_built); }

    static constexpr const char *kKeptPassword = "Kept123456";
    static QString path(const char *name) { return QDir(s_dir->path()).filePath(QString::fromLatin1(name)); }

    static inline std::unique_ptr<QTemporaryDir> s_dir;
    static inline std::unique_ptr<TDM> s_dm;
    static inline std::unique_ptr<TKartoid> s_map;
    static inline QByteArray s_blob;
    static inline democity::DemoCityReport s_report;
    static inline bool s_built = false;
};

TEST_F(DemoCityTest, SmallCityIsAFewHundredObjects)
{
    EXPECT_GE(s_map->ObjectCount(), 200);
    EXPECT_LE(s_map->ObjectCount(), 1000);
    EXPECT_EQ(s_map->ObjectCount(), s_report.mapObjects);
    EXPECT_EQ(s_map->Mashtab(), 1000);
    // Every coordinate lies well inside the spatial index's 128 000-unit square.
    const TXemMapExtent e = s_map->MapExtent();
    // A square of 128 000 units centred on zero reaches 64 000 each way, so this limit leaves a
    // margin of 4 000 units on every side.
    for (float v : {e.MinX, e.MinY, e.MaxX, e.MaxY})
        EXPECT_LT(std::fabs(v), 60000.0f);
}

TEST_F(DemoCityTest, EveryFirmAddressFindsItsBuildingOnTheMap)
{
    const QHash<int, QString> towns = names(*s_dm, "Town.ADT");
    const QHash<int, QString> streets = names(*s_dm, "Street.ADT");
    int checked = 0, corner = 0;
    forEachRow(*s_dm, "Address.ADT", [&](TTableView &a) {
        // The address row holds numbers, while the map is searched by names, so both numbers are
        // translated first. value() gives an empty string for an unknown number, and the two
        // assertions below turn such a broken link into a failure.
        const QString town = towns.value(a.FieldByName(QStringLiteral("Town")).AsInteger());
        const QString street = streets.value(a.FieldByName(QStringLiteral("Street")).AsInteger());
        const QString house = a.FieldByName(QStringLiteral("House")).AsString();
        ASSERT_FALSE(town.isEmpty());
        ASSERT_FALSE(street.isEmpty());
        const int index = s_map->FindByAddress(-1, town, house, street);
        ASSERT_GE(index, 0) << street.toStdString() << ", " << house.toStdString();
        const TXemMapObjectMem *rec = s_map->Object(index);
        EXPECT_TRUE(rec->Kind == cPolygon || rec->Kind == cGroup);
        EXPECT_GT(rec->HeightObject, 0.0f);
        // The directory's street name is the map's name of the building's street or of its
        // second street (a corner building).
        const int id = s_map->FindStreet(street);
        EXPECT_TRUE(rec->AddressBlock->StreetId == id || rec->AddressBlock->Street1Id == id);
        // The comparison adds 1 when the address was written by the building's second street. The
        // check after the scan needs at least one such address, so the search by a corner's other
        // street is really exercised.
        corner += rec->AddressBlock->Street1Id == id;
        ++checked;
    });
    // The checks above run once per row and would pass unnoticed on an empty table; this lower
    // bound rules that out.
    EXPECT_GE(checked, 40);
    EXPECT_GE(corner, 1);
}

TEST_F(DemoCityTest, StopsAndRoutesHaveTheirMapObjects)
{
    QSet<int> stopIds, routeIds;
    int blankNames = 0;
    forEachRow(*s_dm, "Stop.ADT", [&](TTableView &v) {
        const int id = v.FieldByName(QStringLiteral("ID")).AsInteger();
        stopIds.insert(id);
        blankNames += v.FieldByName(QStringLiteral("Name")).AsString().trimmed().isEmpty();
        // A stop is found on the map by its own row ID, whereas a route below goes through its
        // separate IdMap field.
        const int index = s_map->FindById(id, false);
        ASSERT_GE(index, 0) << id;
        EXPECT_EQ(s_map->Object(index)->Category, 68);
    });
    forEachRow(*s_dm, "Transport.ADT", [&](TTableView &v) {
        routeIds.insert(v.FieldByName(QStringLiteral("ID")).AsInteger());
        const int index = s_map->FindById(v.FieldByName(QStringLiteral("IdMap")).AsInteger(), false);
        ASSERT_GE(index, 0);
        EXPECT_EQ(s_map->Object(index)->Category, 69);
        EXPECT_EQ(s_map->Object(index)->Kind, cGroup);
        EXPECT_FALSE(v.FieldByName(QStringLiteral("Name")).AsString().isEmpty());
    });
    int links = 0;
    // Runs after the two scans above because it looks up the IDs they gathered. Each link must
    // name both an existing stop and an existing route.
    forEachRow(*s_dm, "StopMarch.ADT", [&](TTableView &v) {
        EXPECT_TRUE(stopIds.contains(v.FieldByName(QStringLiteral("LinkStop")).AsInteger()));
        EXPECT_TRUE(routeIds.contains(v.FieldByName(QStringLiteral("March_ID")).AsInteger()));
        ++links;
    });
    EXPECT_GE(routeIds.size(), 2);
    // An average and not a check of each route: with 3 routes at least 6 links are needed, however
    // they are divided. The next line requires that at least one stop has a blank name, so that
    // this case is present in the data.
    EXPECT_GE(links, 2 * routeIds.size());
    EXPECT_GE(blankNames, 1);
}

TEST_F(DemoCityTest, MapCategoriesUsedHaveTheirRowsAndEveryKindOccurs)
{
    QSet<int> categories, kinds;
    collectCategories(s_map->ObjectList(), categories, kinds);
    const QHash<int, QString> rows = names(*s_dm, "MapKateg.ADT");
    for (int c : categories) {
        // Presence is checked apart from the name because value() returns an empty string both for
        // a missing row and for a blank name.
        EXPECT_TRUE(rows.contains(c)) << c;
        EXPECT_FALSE(rows.value(c).isEmpty()) << c;
    }
    for (int c : {1, 2, 3, 4, 15, 16, 18, 49, 68, 69})
        EXPECT_TRUE(categories.contains(c)) << c;
    // Walks the kinds as consecutive numbers, so it depends on cPolygon and cBezierFill being the
    // first and last of an unbroken range. A kind numbered outside that range would not be
    // checked.
    for (int kind = cPolygon; kind <= cBezierFill; ++kind)
        EXPECT_TRUE(kinds.contains(kind)) << kindName(kind).toStdString();
    // Streets are two-pass lines carrying their name without a house; their labels are turned
    // along them; houses have lettered numbers and corner buildings a second street.
    int streets = 0, turnedLabels = 0, lettered = 0, corners = 0;
    // Looks at top-level records only, unlike collectCategories(), so lines, labels and houses
    // nested in groups do not add to these counts.
    for (const TXemMapObjectMem *rec : s_map->ObjectList()) {
        if (rec->Kind == cLine && (rec->Category == 1 || rec->Category == 3)) {
            EXPECT_EQ(rec->Pen.Flags & 2, 2);
            // Fatal, because the address block is used on the next line.
            ASSERT_EQ(rec->HasAddress, 1);
            EXPECT_TRUE(rec->AddressBlock->House.text().isEmpty());
            ++streets;
        }
        if (rec->Kind == cText && xem::decodeText(*rec).Angle != 0)
            ++turnedLabels;
        if (rec->HasAddress && (rec->Kind == cPolygon || rec->Kind == cGroup)) {
            const QString house = rec->AddressBlock->House.text();
            // The emptiness test must come first, as back() needs at least one character. A house
            // number such as 12а is counted and 12 is not.
            lettered += !house.isEmpty() && house.back().isLetter();
            // A corner needs both a second street, whose index is then zero or more, and a house
            // number on that street.
            corners += rec->AddressBlock->Street1Id >= 0 && !rec->AddressBlock->House1.text().isEmpty();
        }
    }
    EXPECT_GE(streets, 10);
    EXPECT_GE(turnedLabels, 1);
    EXPECT_GE(lettered, 1);
    EXPECT_GE(corners, 1);
    // Facts about buildings point at map objects.
    forEachRow(*s_dm, "AddonInfo.ADT", [&](TTableView &v) { EXPECT_GE(s_map->FindById(v.FieldByName(QStringLiteral("ID")).AsInteger(), false), 0); });
}

// The whole-city view shows the main roads (as thin overview lines), parks, water and district
// names; streets, their names, small houses and trees come in closer.
TEST_F(DemoCityTest, WholeCityViewShowsTheMainStructureOnly)
{
    const TXemMapExtent extent = s_map->MapExtent();
    // The scale falls as the city gets wider: an extent of 5 500 units gives 20 and one of 11 000
    // gives 10. Taking it from the real extent keeps the test valid when the generated city
    // changes its size.
    const double whole = 1100.0 * 100.0 / double(extent.MaxX - extent.MinX);
    QHash<int, std::pair<double, double>> ranges;
    forEachRow(*s_dm, "MapKateg.ADT", [&](TTableView &v) {
        ranges.insert(v.FieldByName(QStringLiteral("ID")).AsInteger(),
            {v.FieldByName(QStringLiteral("MinScale")).AsFloat(), v.FieldByName(QStringLiteral("MaxScale")).AsFloat()});
    });
    // Both limits are inclusive, and a maximum of zero means no upper limit. A range of 50 to 0
    // hides a category at scale 20 and shows it at 1000; a range of 0 to 50 does the opposite. A
    // category without a row gets zeros for both limits and so counts as shown.
    auto shown = [&](int category, double scale) {
        const auto [min, max] = ranges.value(category);
        return min <= scale && (max < 0.0001 || scale <= max);
    };
    for (int category : {1, 4, 10, 16, 30})
        EXPECT_TRUE(shown(category, whole)) << category;
    for (int category : {3, 14, 18, 19, 31})
        EXPECT_FALSE(shown(category, whole)) << category;
    for (int category : {1, 3, 10, 14, 16, 18, 19, 31})
        EXPECT_TRUE(shown(category, 1000)) << category;
    // Category 4 is the opposite of the streets: visible over the whole city and gone close up, so
    // its row needs a maximum below 1000.
    EXPECT_FALSE(shown(4, 1000));
}

TEST_F(DemoCityTest, DirectoryHasWhatTheCardsAndTheRubricatorShow)
{
    // Four levels of categories, with a category the clipboard treats as an automated teller.
    QHash<int, int> parent;
    bool atm = false;
    forEachRow(*s_dm, "Kateg.ADT", [&](TTableView &v) {
        parent.insert(v.FieldByName(QStringLiteral("ID")).AsInteger(), v.FieldByName(QStringLiteral("Link")).AsInteger());
        atm = atm || (v.FieldByName(QStringLiteral("NAME")).AsString() + v.FieldByName(QStringLiteral("Synonym")).AsString()).toLower().contains(QStringLiteral("банкомат"));
    });
    int deepest = 0;
    for (auto it = parent.begin(); it != parent.end(); ++it) {
        // Counts the levels from a category up to its root, whose Link is 0. With links 9 to 5, 5
        // to 2 and 2 to 0, category 9 has depth 3. A parent that does not exist also reads as 0
        // and ends the walk. The limit of 10 stops a loop of links, which then fails the
        // comparison with 4 below instead of hanging the test.
        int depth = 1;
        for (int p = it.value(); p != 0 && depth < 10; p = parent.value(p))
            ++depth;
        deepest = std::max(deepest, depth);
    }
    EXPECT_EQ(deepest, 4);
    EXPECT_TRUE(atm);
    bool child = false;
    forEachRow(*s_dm, "Tovar.ADT", [&](TTableView &v) {
        EXPECT_TRUE(parent.contains(v.FieldByName(QStringLiteral("KATEG")).AsInteger()));
        child = child || v.FieldByName(QStringLiteral("Child")).AsBoolean();
    });
    EXPECT_TRUE(child);
    // Days off stated, open days stated and days not stated; phones written with dashes.
    bool dayNull = false, dayTrue = false, dayFalse = false, dashes = false, breaks = false;
    forEachRow(*s_dm, "Address.ADT", [&](TTableView &v) {
        // The day fields are named by the digits 1 to 7. Each has three states, and null is tested
        // before the value is read so that a day not stated is not mistaken for false. The flags
        // gather over all rows, so no single address has to show all three states.
        for (int d = 1; d <= 7; ++d) {
            TField &f = v.FieldByName(QString::number(d));
            dayNull = dayNull || f.IsNull();
            dayTrue = dayTrue || (!f.IsNull() && f.AsBoolean());
            dayFalse = dayFalse || (!f.IsNull() && !f.AsBoolean());
        }
        dashes = dashes || v.FieldByName(QStringLiteral("Phone")).AsString().contains(QLatin1Char('-'));
        breaks = breaks || !v.FieldByName(QStringLiteral("StartPereryv")).IsNull();
    });
    EXPECT_TRUE(dayNull && dayTrue && dayFalse);
    EXPECT_TRUE(dashes);
    EXPECT_TRUE(breaks);
    bool firstLoad = false;
    forEachRow(*s_dm, "Main.ADT", [&](TTableView &v) { firstLoad = firstLoad || v.FieldByName(QStringLiteral("BannerFirstLoad")).AsBoolean(); });
    EXPECT_TRUE(firstLoad);
    int remarks = 0;
    forEachRow(*s_dm, "Remarks.ADT", [&](TTableView &) { ++remarks; });
    EXPECT_GE(remarks, 1);
}

TEST_F(DemoCityTest, BannersOfEveryPlaceInEveryFormatAndCompiledHelp)
{
    // Pairs a picture column with the column that flags its presence, and counts the rows in which
    // the picture is filled.
    struct Place {
        const char *picture, *flag;
        int rows = 0;
    };
    Place places[] = {{"Banner", "fBanner", 0},           {"VipBanner", "fVipBanner", 0},       {"BannerZastav", "fBannerZastav", 0},
                      {"BannerRotator", "fBannerRotator", 0}, {"BannerExit", "fBannerExit", 0}, {"BannerNedvi", "fBannerNedvi", 0}};
    bool gif = false, animated = false, jpeg = false, bmp = false, article = false;
    forEachRow(*s_dm, "Reklama.ADT", [&](TTableView &v) {
        EXPECT_TRUE(v.FieldByName(QStringLiteral("Memo")).AsString().endsWith(QStringLiteral("\r\n")));
        for (Place &p : places) {
            const QByteArray bytes = v.FieldByName(QString::fromLatin1(p.picture)).AsBytes();
            // Checked in both directions: a picture whose flag is not 1 fails, and so does a flag
            // of 1 without a picture.
            EXPECT_EQ(!bytes.isEmpty(), v.FieldByName(QString::fromLatin1(p.flag)).AsInteger() == 1) << p.picture;
            if (bytes.isEmpty())
                continue;
            ++p.rows;
            QBuffer buffer;
            // The buffer is not opened here; QImageReader opens a closed device for reading by
            // itself.
            buffer.setData(bytes);
            QImageReader reader(&buffer);
            EXPECT_TRUE(reader.canRead()) << p.picture;
            // The format is told by the leading bytes of the data and not by asking the reader,
            // and a GIF counts as animated when it has more than one frame. The flags gather over
            // all places, so every format must occur somewhere, not in each place.
            gif = gif || bytes.startsWith("GIF");
            animated = animated || (bytes.startsWith("GIF") && reader.imageCount() > 1);
            jpeg = jpeg || bytes.startsWith("\xFF\xD8\xFF");
            bmp = bmp || bytes.startsWith("BM");
        }
        // ITSF is the signature at the start of a compiled HTML help file. The same check is made
        // for the project's own help below.
        article = article || v.FieldByName(QStringLiteral("Statja")).AsBytes().startsWith("ITSF");
    });
    for (const Place &p : places)
        EXPECT_GE(p.rows, 1) << p.picture;
    EXPECT_TRUE(gif && animated && jpeg && bmp);
    EXPECT_TRUE(article);
    s_dm->ProjectTable->First();
    EXPECT_TRUE(s_dm->ProjectTable->FieldByName(QStringLiteral("Spravka")).AsBytes().startsWith("ITSF"));
    QSet<int> typs;
    QSet<int> iconKinds; // map icons (Typ 1) come in every picture format
    forEachRow(*s_dm, "MapBanners.ADT", [&](TTableView &v) {
        const int typ = v.FieldByName(QStringLiteral("Typ")).AsInteger();
        typs.insert(typ);
        if (typ == 1)
            iconKinds.insert(int(pictures::kindOf(v.FieldByName(QStringLiteral("Picture")).AsBytes())));
    });
    // Comparing whole sets also rejects extras: a banner of a third type fails here, and so does
    // an icon of any other picture kind in the next check.
    EXPECT_EQ(typs, (QSet<int>{1, 2}));
    EXPECT_EQ(iconKinds, (QSet<int>{int(pictures::PictureKind::Gif), int(pictures::PictureKind::Jpeg),
                             int(pictures::PictureKind::Bitmap)}));
}

TEST_F(DemoCityTest, OffersCoverEveryValueListAndStandInRealHouses)
{
    const QHash<int, QString> streets = names(*s_dm, "Street.ADT");
    const QHash<int, QString> towns = names(*s_dm, "Town.ADT");
    // Links a value table to the offer field that refers to it; `used` collects the numbers met in
    // the offers.
    struct List {
        const char *table, *field;
        QSet<int> used;
    };
    List lists[] = {{"Type_Nedvig.ADT", "Type_Nedvig", {}},         {"Nedvig_Material.ADT", "Material", {}},
                    {"Type_Sanuzel.ADT", "Type_Sanuzel", {}},       {"Type_Appartment.ADT", "Type_Appartment", {}},
                    {"Type_Balkon.ADT", "Type_Balkon", {}},         {"Type_House.ADT", "Type_House", {}},
                    {"Rajon.ADT", "Rajon", {}}};
    QSet<int> agencies = QSet<int>(names(*s_dm, "Firm.ADT", "Name").keyBegin(), names(*s_dm, "Firm.ADT", "Name").keyEnd());
    forEachRow(*s_dm, "Nedvigimost.ADT", [&](TTableView &v) {
        for (List &l : lists)
            l.used.insert(v.FieldByName(QString::fromLatin1(l.field)).AsInteger());
        EXPECT_TRUE(agencies.contains(v.FieldByName(QStringLiteral("Rieltor")).AsInteger()));
        const QString street = streets.value(v.FieldByName(QStringLiteral("Street")).AsInteger());
        // The town is not read from the offer: every house is looked for in the town with ID 1.
        const int index = s_map->FindByAddress(-1, towns.value(1), v.FieldByName(QStringLiteral("House")).AsString(), street);
        ASSERT_GE(index, 0) << street.toStdString();
        EXPECT_LE(v.FieldByName(QStringLiteral("Level")).AsInteger(), v.FieldByName(QStringLiteral("LevelVsego")).AsInteger());
    });
    for (const List &l : lists) {
        const QHash<int, QString> values = names(*s_dm, l.table, "Name");
        // Equality works both ways: a value that no offer uses fails, and so does an offer
        // pointing to a value that is not in the table. A field left at 0 would also fail unless
        // the table has a row 0.
        EXPECT_EQ(QSet<int>(values.keyBegin(), values.keyEnd()), l.used) << l.table;
    }
    int flatPhotos = 0;
    forEachRow(*s_dm, "Nedvigimost_KvartPhoto.ADT", [&](TTableView &v) {
        EXPECT_TRUE(v.FieldByName(QStringLiteral("Photo")).AsBytes().startsWith("\xFF\xD8\xFF"));
        ++flatPhotos;
    });
    EXPECT_GE(flatPhotos, 1);
}

TEST_F(DemoCityTest, IconLibrariesBesideTheDatabase)
{
    TXemIcon icons;
    // Both libraries go into one object before anything is counted, so the second load must leave
    // the icons of the first in place.
    ASSERT_TRUE(icons.LoadLibraryFile(path("Znaki.lib")));
    ASSERT_TRUE(icons.LoadLibraryFile(path("Default.lib")));
    EXPECT_EQ(icons.IconCount(QStringLiteral("ZNAK")), 3);
    for (const char *name : {"0", "1", "2"}) {
        const QImage *picture = icons.GetPicture(QStringLiteral("ZNAK"), QString::fromLatin1(name));
        // Fatal, because the picture is dereferenced on the next line.
        ASSERT_NE(picture, nullptr) << name;
        EXPECT_EQ(picture->size(), QSize(32, 32));
    }
    EXPECT_EQ(icons.IconCount(QStringLiteral("Default")), 62);
}

TEST_F(DemoCityTest, DatabaseReplacedAndOpensOnlyWithThePasswordKeptInTheSettingsFile)
{
    const QString password = QSettings(path("gradnik.ini"), QSettings::IniFormat).value(QString::fromLatin1(democity::kPasswordKey)).toString();
    EXPECT_EQ(password, QString::fromLatin1(kKeptPassword));
    // A file with this name must not remain beside the finished database once the build is over.
    EXPECT_FALSE(QFileInfo::exists(path("base/data.dat.new")));
    for (const QString &tried : {QString(), QStringLiteral("wrongpass1"), password}) {
        // A new database object for each attempt, so that neither a password nor a status is
        // carried over from the one before. The empty and the wrong password must both be refused,
        // and only the one from the settings file opens the data.
        TDatabase db(QStringLiteral("BASE"));
        db.setDatabaseFileName(path("base/data.dat"));
        db.setPassword(tried);
        const TOpenStatus status = db.Open(false);
        if (tried == password)
            EXPECT_EQ(status, TOpenStatus::Opened);
        else
            EXPECT_NE(status, TOpenStatus::Opened) << tried.toStdString();
    }
}

TEST_F(DemoCityTest, MapToolReadsTheMapOutOfTheDatabase)
{
    MapFile file;
    QString error;
    ASSERT_TRUE(readMapFile(path("base/data.dat"), file, error)) << error.toStdString();
    EXPECT_EQ(file.version, 14);
    EXPECT_TRUE(file.deflated);
    // The same map is reached in two ways, by the map tool straight from the database file and
    // through the data module. The stored blob is deflated, so it is inflated before the streams
    // are compared.
    EXPECT_EQ(file.stream, xem::rawInflate(s_blob).data);
}

TEST(DemoCityMap, SameSeedSameBytesOtherSeedOtherCity)
{
    democity::DemoCityOptions options;
    options.size = CitySize::Small;
    options.seed = 7;
    const QByteArray first = democity::demoCityMapBlob(options);
    EXPECT_FALSE(first.isEmpty());
    // The second call runs in the same process, so equal bytes also show that the generator keeps
    // no random state from one call to the next.
    EXPECT_EQ(democity::demoCityMapBlob(options), first);
    options.seed = 8;
    EXPECT_NE(democity::demoCityMapBlob(options), first);
}

TEST_F(DemoCityTest, BuiltMapIsTheMapOfItsSeed)
{
    // Size and seed must stay the same as in SetUpTestSuite(); a change there has to be repeated
    // here. Equal bytes mean that building the database stores the generated map unaltered and
    // that it reads back the same.
    democity::DemoCityOptions options;
    options.size = CitySize::Small;
    options.seed = 1;
    EXPECT_EQ(democity::demoCityMapBlob(options), s_blob);
}

} // namespace
