// gradnik-osm end to end: real samples opened as the guide opens them, bad input, a second
// import with --previous giving an empty update, and the demo city's round trip through OSM.

#include "DemoCityOsm.h"
#include "OsmImport.h"
#include "Publish.h"

#include "CityFolder.h"
#include "DataMod.h"
#include "Kartoid.h"
#include "MapObjects.h"
#include "TableEngine.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Imports OSM extracts into temporary city folders and checks the result by opening it through the
// data module and the map. Data goes from runImport, which fills the folder, to openCity, which
// loads the map, the streets and the town name for the checks. Inputs are sample extracts, cut or
// damaged copies of them, and a file written from a generated city. The tests with a previous
// folder import twice and compare what the two folders hold. PrintTo stands in the global
// namespace because GoogleTest finds it there by the argument's type, which makes failures show
// readable text.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// The samples are read from fixed paths under /usr/share/doc. Where a file is absent, the tests
// that use it fail; they are not skipped.
const char *const kKarlsruhe = "/usr/share/doc/osmium-tool/examples/extract-example-config/karlsruhe.osm.bz2";
const char *const kOakland = "/usr/share/doc/python-osmnx-doc/examples/tests/input_data/West-Oakland.osm.bz2";
const char *const kPlanet = "/usr/share/doc/python-osmnx-doc/examples/tests/input_data/planet_10.068,48.135_10.071,48.137.osm";

// A city folder opened as the guide opens it: the data module and the map from its database.
struct OpenedCity {
    // Declared before the map, so the map is destroyed first, while the data module still exists.
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TKartoid> map;
    QHash<int, QString> streets; // Street.ADT
    QString town;                // Town.ADT ID 1
};

// Fills `c` and returns false at the first thing that cannot be loaded. Only a failure to open the
// databases reports its own text; the others show up just through the caller's ASSERT_TRUE.
bool openCity(const QString &folder, OpenedCity &c)
{
    c.dm = std::make_unique<TDM>(folder);
    if (!c.dm->OpenDatabases(false)) {
        ADD_FAILURE() << c.dm->OpenError().toStdString();
        return false;
    }
    // The map is stored as a blob in the DATA field of the project table's first row, so the table
    // has to stand on that row before the field is read.
    c.dm->ProjectTable->First();
    c.map = std::make_unique<TKartoid>();
    if (!c.map->LoadFromBlob(c.dm->ProjectTable->FieldByName(QStringLiteral("DATA")).AsBytes()))
        return false;
    // Both tables have ID and NAME fields, so one loop scans them with a view of its own for each.
    for (const char *table : {"Street.ADT", "Town.ADT"}) {
        TTableView view(QStringLiteral("scan"), c.dm->BaseDatabase(), c.dm->TableDeclaration(QStringLiteral("BASE"), QString::fromLatin1(table)));
        if (!view.Open())
            return false;
        for (view.First(); !view.Eof(); view.Next()) {
            const int id = view.FieldByName(QStringLiteral("ID")).AsInteger();
            const QString name = view.FieldByName(QStringLiteral("NAME")).AsString();
            // The first letter tells the tables apart: 'S' is Street.ADT, where each row is kept.
            // In Town.ADT just the row with ID 1 is kept.
            if (table[0] == 'S')
                c.streets.insert(id, name);
            else if (id == 1)
                c.town = name;
        }
    }
    return true;
}

// Runs one import and reports the importer's error text itself, so callers only need to assert the
// result. An empty `previous` means a first import with no earlier folder to follow.
bool runImport(const QString &input, const QString &out, osmimport::ImportSummary *summary = nullptr, const QString &previous = {})
{
    osmimport::ImportOptions o;
    o.input = input;
    o.outDir = out;
    o.previous = previous;
    QString error;
    const bool ok = osmimport::importOsm(o, summary, &error);
    if (!ok)
        ADD_FAILURE() << error.toStdString();
    return ok;
}

// The parameter is the path of a sample, so each sample runs and fails as a test of its own.
class OsmSamples : public ::testing::TestWithParam<const char *>
{
};

TEST_P(OsmSamples, ImportOpensInTheGuide)
{
    QTemporaryDir temp;
    // A subfolder that does not exist yet, because the importer refuses an output folder that is
    // already there.
    const QString out = QDir(temp.path()).filePath(QStringLiteral("city"));
    osmimport::ImportSummary summary;
    ASSERT_TRUE(runImport(QString::fromLatin1(GetParam()), out, &summary));
    for (const char *file : {"base/data.dat", "gradnik.ini", "Default.lib", "Znaki.lib", "base/osm-ids.txt"})
        EXPECT_TRUE(QFile::exists(QDir(out).filePath(QString::fromLatin1(file)))) << file;
    OpenedCity c;
    ASSERT_TRUE(openCity(out, c));
    // The count after saving and loading must equal the importer's own, so an object lost on the
    // way through the database is noticed.
    EXPECT_EQ(c.map->ObjectCount(), summary.mapObjects);
    EXPECT_FALSE(c.town.isEmpty());
    EXPECT_FALSE(democity::folderPassword(out).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Debian, OsmSamples, ::testing::Values(kKarlsruhe, kOakland, kPlanet));

TEST(OsmImport, RealSampleHasNamedStreetsAndTheAddressSearchFindsAHouse)
{
    QTemporaryDir temp;
    const QString out = QDir(temp.path()).filePath(QStringLiteral("city"));
    osmimport::ImportSummary summary;
    ASSERT_TRUE(runImport(QString::fromLatin1(kPlanet), out, &summary));
    EXPECT_GE(summary.streets, 3);
    EXPECT_GE(summary.addresses, 10);
    OpenedCity c;
    ASSERT_TRUE(openCity(out, c));
    // Names are stored in letters CP1251 can hold. It has no ß, so the street is looked for with
    // "ss".
    EXPECT_TRUE(c.streets.values().contains(QStringLiteral("Goethestrasse"))) << c.streets.values().join(QLatin1Char('|')).toStdString();
    // Every house number on the map is found again by the map's address search.
    int found = 0;
    for (const TXemMapObjectMem *rec : c.map->ObjectList()) {
        // Objects without an address block or with an empty house number take no part in the
        // search and are not counted.
        if (!rec->AddressBlock || rec->AddressBlock->House.text().isEmpty())
            continue;
        // The record holds a street ID, while the search takes a name, so this also checks that
        // the ID leads to a name the search knows.
        const QString street = c.map->StreetName(rec->AddressBlock->StreetId);
        // The index found is not compared with `rec`: it is enough that some object answers to the
        // address.
        const int index = c.map->FindByAddress(-1, c.town, rec->AddressBlock->House.text(), street);
        ASSERT_GE(index, 0) << street.toStdString() << " " << rec->AddressBlock->House.text().toStdString();
        EXPECT_GT(c.map->Object(index)->HeightObject, 0.0f);
        ++found;
    }
    // Equal counts show that each address the importer reported has reached a map object.
    EXPECT_EQ(found, summary.addresses);
}

// Each case has an output folder of its own, so a folder left behind can be traced to the input
// that caused it.
TEST(OsmImport, BadInputLeavesNothingAndSaysWhy)
{
    QTemporaryDir temp;
    const QDir dir(temp.path());
    // Returns the path of the new file. The QFile closes when the lambda ends, so the bytes are on
    // disk before the importer opens the file.
    auto write = [&](const char *name, const QByteArray &bytes) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    QFile planet(QString::fromLatin1(kPlanet)), karlsruhe(QString::fromLatin1(kKarlsruhe));
    ASSERT_TRUE(planet.open(QIODevice::ReadOnly) && karlsruhe.open(QIODevice::ReadOnly));
    // Whole samples are read to be cut in half below: such files begin correctly, so the fault
    // shows only once reading is under way.
    const QByteArray xml = planet.readAll(), bz2 = karlsruhe.readAll();
    ASSERT_TRUE(dir.mkdir(QStringLiteral("taken")));
    struct Case {
        const char *what;
        QString input;
        QString out;
    };
    // Each input is wrong in one way. "city.txt" holds valid XML, so its extension alone has to
    // cause the refusal, and "void.osm" is well formed but has no objects.
    const Case cases[] = {
        {"missing file", dir.filePath(QStringLiteral("none.osm.pbf")), dir.filePath(QStringLiteral("a"))},
        {"empty file", write("empty.osm", {}), dir.filePath(QStringLiteral("b"))},
        {"not OSM", write("text.osm", "just some text\n"), dir.filePath(QStringLiteral("c"))},
        {"truncated XML", write("cut.osm", xml.left(xml.size() / 2)), dir.filePath(QStringLiteral("d"))},
        {"truncated bzip2", write("cut.osm.bz2", bz2.left(bz2.size() / 2)), dir.filePath(QStringLiteral("e"))},
        {"damaged PBF", write("junk.osm.pbf", QByteArray(4000, '\x17')), dir.filePath(QStringLiteral("f"))},
        {"nothing in it", write("void.osm", "<?xml version='1.0'?><osm version='0.6'></osm>"), dir.filePath(QStringLiteral("g"))},
        {"unknown kind of file", write("city.txt", xml), dir.filePath(QStringLiteral("h"))},
        {"OUT_DIR exists", QString::fromLatin1(kPlanet), dir.filePath(QStringLiteral("taken"))},
    };
    for (const Case &c : cases) {
        osmimport::ImportOptions o;
        o.input = c.input;
        o.outDir = c.out;
        QString error;
        EXPECT_FALSE(osmimport::importOsm(o, nullptr, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        // "taken" was there before the import, so it must still exist; that nothing was put into
        // it is checked after the loop.
        if (QFileInfo(c.out).fileName() != QLatin1String("taken")) {
            EXPECT_FALSE(QFileInfo::exists(c.out)) << c.what;
        }
    }
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("taken"))).isEmpty());
    // No temporary folder is left beside them.
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        EXPECT_EQ(name, QStringLiteral("taken"));
}

TEST(OsmImport, SecondImportWithPreviousGivesAnEmptyUpdate)
{
    QTemporaryDir temp;
    const QDir dir(temp.path());
    const QString first = dir.filePath(QStringLiteral("first")), second = dir.filePath(QStringLiteral("second"));
    ASSERT_TRUE(runImport(QString::fromLatin1(kOakland), first));
    ASSERT_TRUE(runImport(QString::fromLatin1(kOakland), second, nullptr, first));
    const QString password = democity::folderPassword(first);
    // The second folder must take over the password, since the update below is made from both
    // databases with a single one.
    EXPECT_EQ(democity::folderPassword(second), password);
    publish::DiffStats stats;
    QString error;
    ASSERT_TRUE(publish::makeUpdateDatabase(QDir(first).filePath(QStringLiteral("base/data.dat")), QDir(second).filePath(QStringLiteral("base/data.dat")),
                                            password, dir.filePath(QStringLiteral("update.dat")), &stats, &error))
        << error.toStdString();
    // The same extract goes in twice, so rows that got new IDs in the second import would show up
    // here as differences.
    EXPECT_EQ(stats.Changed, 0);
    EXPECT_EQ(stats.Deleted, 0);
}

TEST(OsmImport, BuildingsKeepTheirIdsWhenTheExtractChanges)
{
    QTemporaryDir temp;
    const QDir dir(temp.path());
    QFile planet(QString::fromLatin1(kPlanet));
    ASSERT_TRUE(planet.open(QIODevice::ReadOnly));
    QByteArray xml = planet.readAll();
    // The second extract lacks the first building way: every other building keeps its ID.
    const qsizetype at = xml.indexOf("<tag k=\"building\"");
    // A tag that is not found gives -1, and the searches below would then cut the wrong part out
    // of the file.
    ASSERT_GT(at, 0);
    // Searches back from the tag to the start of its way and forward to its end. The 6 is the
    // length of "</way>": with that tag at 100, wayEnd is 106 and the closing tag goes too. This
    // relies on the first building tag belonging to a way.
    const qsizetype wayStart = xml.lastIndexOf("<way ", at), wayEnd = xml.indexOf("</way>", at) + 6;
    QByteArray changed = xml;
    changed.remove(wayStart, wayEnd - wayStart);
    QFile f(dir.filePath(QStringLiteral("changed.osm")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(changed);
    // Closed here because the importer reads the file while `f` is still in scope, and buffered
    // bytes might not have been written yet.
    f.close();
    const QString first = dir.filePath(QStringLiteral("first")), second = dir.filePath(QStringLiteral("second"));
    ASSERT_TRUE(runImport(QString::fromLatin1(kPlanet), first));
    ASSERT_TRUE(runImport(f.fileName(), second, nullptr, first));
    // Reads the building lines of the ID list: "b", a key and an ID, separated by tabs. A line
    // starting with "b" must have three fields, as the third is read without a check.
    auto ids = [](const QString &folder) {
        QHash<QString, QString> out;
        QFile file(QDir(folder).filePath(QStringLiteral("base/osm-ids.txt")));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        for (const QByteArray &line : file.readAll().split('\n'))
            if (line.startsWith("b\t"))
                out.insert(QString::fromUtf8(line.split('\t')[1]), QString::fromUtf8(line.split('\t')[2]));
        return out;
    };
    const QHash<QString, QString> before = ids(first), after = ids(second);
    // Exactly one building may be missing; a second one lost or a new one added changes the
    // difference.
    EXPECT_EQ(after.size() + 1, before.size());
    // Goes through the second import, so the removed building is not asked for. A key unknown to
    // the first import gives an empty value and fails the comparison.
    for (auto it = after.begin(); it != after.end(); ++it)
        EXPECT_EQ(before.value(it.key()), it.value()) << it.key().toStdString();
}

TEST(OsmImport, DemoCityComesBackFromOsmWithItsStreetsAddressesAndHeights)
{
    QTemporaryDir temp;
    const QDir dir(temp.path());
    democity::City demo;
    democity::layoutCity(demo, democity::CitySize::Small, 1);
    const QString file = dir.filePath(QStringLiteral("demo.osm.pbf"));
    QString error;
    ASSERT_TRUE(democity::writeCityOsm(demo, file, nullptr, &error)) << error.toStdString();
    const QString out = dir.filePath(QStringLiteral("city"));
    ASSERT_TRUE(runImport(file, out));
    OpenedCity c;
    ASSERT_TRUE(openCity(out, c));
    EXPECT_EQ(c.town, demo.name);
    QSet<QString> demoStreets;
    for (const democity::Street &s : demo.streets)
        demoStreets.insert(s.label);
    const QList<QString> imported = c.streets.values();
    // Compared as sets, so order, IDs and repeated names do not matter, but a missing or an extra
    // name does.
    EXPECT_EQ(QSet<QString>(imported.begin(), imported.end()), demoStreets);
    int checked = 0;
    for (const democity::Building &b : demo.buildings) {
        // Buildings with a negative street index or no house number have no address to search by.
        if (b.front.street < 0 || b.house.isEmpty())
            continue;
        const QString street = demo.streets[size_t(b.front.street)].label;
        const int index = c.map->FindByAddress(-1, c.town, b.house, street);
        ASSERT_GE(index, 0) << street.toStdString() << " " << b.house.toStdString();
        // A height may differ by up to 0.06: 27.0 may come back as 27.05 but not as 27.1.
        EXPECT_NEAR(c.map->Object(index)->HeightObject, b.height, 0.06) << street.toStdString() << " " << b.house.toStdString();
        ++checked;
    }
    // Guards against a loop that passes because it skipped nearly everything: at least 51
    // addresses must have been compared.
    EXPECT_GT(checked, 50);
}

} // namespace
