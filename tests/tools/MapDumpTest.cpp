// gradnik-map's map files and dumps: telling a stream from a deflated blob (and both from
// garbage), the JSON document's shape and values for every object kind, numbers that JSON cannot
// hold, floats that must read back exactly, and the original version number of older files.
#include "MapDump.h"
#include "MapFile.h"

#include "Kartoid.h"
#include "MapObjects.h"
#include "MapStreamWriter.h"
#include "RawDeflate.h"
#include "XemDictionary.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Quotes, a backslash, a line break, a tab and Cyrillic letters in one label: a JSON dump that
// escapes one of them wrongly either fails to parse or reads back as a different string in
// ValuesComeOutDecoded.
const QString kText = QStringLiteral("ул. \"Ленина\"\\ 1\nё\t");

// Makes a record whose shape is a plain array of points. The points are copied into a block of
// their own, so four points give a block of 4 * sizeof(TXemPoint) and PointCount 4. The caller
// owns the result; SetUp passes it to xem::freeObject, directly or as a member of the group.
TXemMapObjectMem *pointObject(uint8_t kind, int32_t id, std::vector<TXemPoint> pts)
{
    TXemMapObjectMem *rec = xem::allocRecord();
    rec->ID = id;
    rec->Kind = kind;
    rec->Alpha = 255;
    auto *data = static_cast<TXemPoint *>(xem::allocBlock(pts.size() * sizeof(TXemPoint)));
    std::memcpy(data, pts.data(), pts.size() * sizeof(TXemPoint));
    rec->ShapeData = data;
    rec->PointCount = int32_t(pts.size());
    return rec;
}

// A version-14 stream with one object of every kind that has its own shape key, written by the
// stream writer from hand-made records.
class TinyMap : public ::testing::Test
{
protected:
    // Builds six top-level records, IDs 1 to 5 and 8, and writes them as one stream. IDs 6 and 7
    // exist only inside the group. The order of the push_back calls matters, because the tests
    // find objects by their index.
    void SetUp() override
    {
        TKartoidHeader header;
        // Fields not set below go to the writer as zeros instead of stray memory. ObjectCount and
        // StreetCount are among them, yet the header test expects 6 and 2 from the dump, so those
        // numbers have to come from the lists and not from here.
        std::memset(&header, 0, sizeof(header));
        header.NameMap.setText(QStringLiteral("Карта \"Тест\""));
        header.Mashtab = 500;
        header.Scale = 100;
        header.NextId = 10;
        header.NextStreetId = 2;
        header.NextTownId = 1;
        XemDictionary streets, towns;
        // Names enter the dictionary in normalized form, which is why the tests expect "ЛЕНИНА
        // УЛ." in capitals and not the spelling given here.
        streets.add(XemDictionary::normalize(QStringLiteral("Ленина ул.")), 0);
        streets.add(XemDictionary::normalize(QStringLiteral("Мира пр-т")), 1);
        towns.add(XemDictionary::normalize(QStringLiteral("Центральный")), 0);

        TXemMapList list;
        TXemMapObjectMem *building = pointObject(cPolygon, 1, {{0, 0}, {20, 0}, {20, 10}, {0, 10}});
        building->Category = 13;
        building->HeightObject = 12.5f;
        TXemMapAddress address;
        std::memset(&address, 0, sizeof(address));
        // Zero is a real ID in this map, not "none": town 0 is "Центральный" and street 0 is
        // "Ленина ул.".
        address.TownId = 0;
        address.StreetId = 0;
        address.House.setText(QStringLiteral("12А"));
        address.Street1Id = 1;
        address.House1.setText(QStringLiteral("7/2"));
        // The address lives in a separate block that hangs off the record, and HasAddress is set
        // together with the pointer. ExtraBlock and HasExtra below form the same kind of pair.
        building->AddressBlock = static_cast<TXemMapAddress *>(xem::allocBlock(sizeof(TXemMapAddress)));
        std::memcpy(building->AddressBlock, &address, sizeof(address));
        building->HasAddress = 1;
        building->ExtraBlock = static_cast<uint8_t *>(xem::allocBlock(kExtraBlockSize));
        // Only the first byte is written. ValuesComeOutDecoded expects the hex text to start with
        // "ab00", so it relies on allocBlock handing out zeroed memory.
        building->ExtraBlock[0] = 0xAB;
        building->HasExtra = 1;
        list.push_back(building);

        TXemMapObjectMem *label = xem::allocRecord();
        label->ID = 2;
        label->Kind = cText;
        TXemMapText text;
        text.X = 5;
        text.Y = 6;
        text.Angle = 450;
        text.FontSize = 12;
        text.Text = kText;
        xem::storeText(*label, text);
        list.push_back(label);

        TXemMapObjectMem *note = xem::allocRecord();
        note->ID = 3;
        note->Kind = cZametka;
        TXemMapZametka z;
        z.X = 1;
        z.Y = 2;
        z.NameLib = QStringLiteral("DEFAULT");
        z.NamePic = QStringLiteral("7");
        z.Text = QStringLiteral("Кафе");
        xem::storeNote(*note, z);
        list.push_back(note);

        TXemMapObjectMem *picture = xem::allocRecord();
        picture->ID = 4;
        picture->Kind = cBitmap;
        auto *bmp = static_cast<TXemMapBitmap *>(xem::allocBlock(sizeof(TXemMapBitmap)));
        const TXemPoint corners[4] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}};
        std::memcpy(bmp->Corners, corners, sizeof(corners));
        bmp->Transparent = 1;
        bmp->TransparentColor = 0xFFFFFF;
        // Ten filler bytes, not a picture that could be decoded; the tests look only at the
        // reported size, 10.
        bmp->Picture = new QByteArray(10, 'x');
        picture->ShapeData = bmp;
        // For a bitmap PointCount holds the fixed data size, not the number of corners.
        picture->PointCount = kBitmapDataSize;
        list.push_back(picture);

        TXemMapObjectMem *group = xem::allocRecord();
        group->ID = 5;
        group->Kind = cGroup;
        // The members sit in a heap-allocated list that ShapeData points to, and PointCount is the
        // length of that list, 2. They are not pushed to the outer list, so they do not add to the
        // six top-level objects.
        auto *members = new TXemMapList{pointObject(cPolygon, 6, {{30, 30}, {40, 30}, {40, 40}}),
                                        pointObject(cLine, 7, {{30, 30}, {50, 50}})};
        group->ShapeData = members;
        group->PointCount = 2;
        list.push_back(group);

        list.push_back(pointObject(cEllipse, 8, {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}}));

        // The records must stay alive until the writer has returned; after that the stream holds
        // all the tests need and the records are freed.
        stream = MapStreamWriter::write(header, streets, towns, list);
        for (TXemMapObjectMem *rec : list)
            xem::freeObject(rec);
    }

    // The JSON dump of a stream or blob, parsed back.
    QJsonObject jsonOf(const QByteArray &bytes)
    {
        // Follows the path from bytes to document: decode, load into a model, dump, parse. The
        // checks are EXPECT and not ASSERT because ASSERT needs a function returning void; after a
        // failure the function goes on and the caller may get an empty object.
        MapFile file;
        QString error;
        EXPECT_TRUE(decodeMapBytes(bytes, file, error)) << error.toStdString();
        MapModel map;
        loadMapFile(map, file);
        OutputBuffer out;
        mapdump::writeJson(out, map, file.version);
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(out.data()), &parseError);
        EXPECT_EQ(parseError.error, QJsonParseError::NoError) << parseError.errorString().toStdString();
        return doc.object();
    }

    // Filled anew for every test, since GoogleTest creates a fresh fixture and calls SetUp each
    // time.
    QByteArray stream;
};

TEST_F(TinyMap, DocumentHasTheHeaderDictionariesExtentAndObjects)
{
    const QJsonObject doc = jsonOf(stream);
    // QJsonObject::keys() returns the keys sorted, so the expected list is alphabetical. The
    // comparison is exact: a key added to the dump has to be added here too.
    EXPECT_EQ(doc.keys(), (QStringList{"extent", "header", "objects", "streets", "towns"}));

    const QJsonObject header = doc["header"].toObject();
    QStringList expected{"Version", "NameMap", "CreatedBy", "Mashtab", "Date", "ObjectCount", "NextId", "Scale",
                         "XWind", "YWind", "StreetCount", "NextStreetId", "TownCount", "NextTownId"};
    // The names above follow another order, so they are sorted to match what keys() returns.
    expected.sort();
    EXPECT_EQ(header.keys(), expected);
    EXPECT_EQ(header["Version"].toInt(), 14);
    EXPECT_EQ(header["NameMap"].toString(), QStringLiteral("Карта \"Тест\""));
    EXPECT_EQ(header["Mashtab"].toInt(), 500);
    EXPECT_EQ(header["ObjectCount"].toInt(), 6);
    EXPECT_EQ(header["StreetCount"].toInt(), 2);

    // Each dictionary entry is a pair of ID and normalized name.
    EXPECT_EQ(doc["streets"].toArray(), QJsonArray({QJsonArray{0, QStringLiteral("ЛЕНИНА УЛ.")}, QJsonArray{1, QStringLiteral("МИРА ПР-Т")}}));
    EXPECT_EQ(doc["towns"].toArray(), QJsonArray({QJsonArray{0, QStringLiteral("ЦЕНТРАЛЬНЫЙ")}}));

    // Only inequalities are checked. The ellipse starts at x = -5, and the group's polygon and
    // line reach x = 40 and x = 50, so an extent with some margin around the objects still passes.
    const QJsonArray extent = doc["extent"].toArray();
    ASSERT_EQ(extent.size(), 4);
    EXPECT_LE(extent[0].toDouble(), -5);
    EXPECT_GE(extent[2].toDouble(), 40);
    EXPECT_EQ(doc["objects"].toArray().size(), 6);
}

TEST_F(TinyMap, EveryKindCarriesItsOwnShapeKey)
{
    const QJsonArray objects = jsonOf(stream)["objects"].toArray();
    // One row per top-level object, in the order SetUp pushed them; row i is compared with object
    // i.
    const struct {
        int kind;
        const char *shapeKey;
    } expected[] = {{cPolygon, "Points"}, {cText, "Text"}, {cZametka, "Note"}, {cBitmap, "Bitmap"}, {cGroup, "Members"}, {cEllipse, "Points"}};
    const QStringList shapeKeys{"Points", "Text", "Note", "Bitmap", "Members"};
    const QStringList common{"ID", "Reserved1", "Reserved2", "Kind", "Category", "Ploskost", "Locked", "PointCount", "Pen",
                             "Brush", "Alpha", "HeightObject", "CentreX", "CentreY", "Corners", "Address", "Extra"};
    // Must stop the test on a mismatch, because the loop runs over the objects and would read past
    // the end of the expected rows if there were more objects than rows.
    ASSERT_EQ(objects.size(), int(std::size(expected)));
    for (int i = 0; i < objects.size(); ++i) {
        SCOPED_TRACE(i);
        const QJsonObject o = objects[i].toObject();
        EXPECT_EQ(o["Kind"].toInt(), expected[i].kind);
        for (const QString &key : common)
            EXPECT_TRUE(o.contains(key)) << key.toStdString();
        // Demands exactly one shape key per object. For the label (i = 1) "Text" must be there,
        // while "Points", "Note", "Bitmap" and "Members" must be missing.
        for (const QString &key : shapeKeys)
            EXPECT_EQ(o.contains(key), key == QLatin1String(expected[i].shapeKey)) << key.toStdString();
        // Four corners are written for every kind here, including the label and the note.
        EXPECT_EQ(o["Corners"].toArray().size(), 4);
    }
}

TEST_F(TinyMap, ValuesComeOutDecoded)
{
    const QJsonArray objects = jsonOf(stream)["objects"].toArray();

    const QJsonObject building = objects[0].toObject();
    EXPECT_EQ(building["Points"].toArray().size(), 4);
    EXPECT_EQ(building["HeightObject"].toDouble(), 12.5);
    const QJsonObject address = building["Address"].toObject();
    EXPECT_EQ(address["House"].toString(), QStringLiteral("12А"));
    EXPECT_EQ(address["Street1Id"].toInt(), 1);
    EXPECT_EQ(address["House1"].toString(), QStringLiteral("7/2"));
    // The extra block is dumped as lower-case hex, two characters a byte, so the first byte 0xAB
    // gives "ab" and the zero after it gives "00".
    const QString extra = building["Extra"].toString();
    EXPECT_EQ(extra.size(), 2 * kExtraBlockSize);
    EXPECT_TRUE(extra.startsWith(QLatin1String("ab00")));

    const QJsonObject text = objects[1].toObject()["Text"].toObject();
    EXPECT_EQ(text["Text"].toString(), kText);
    EXPECT_EQ(text["Angle"].toInt(), 450);
    EXPECT_EQ(text["FontSize"].toDouble(), 12);
    // A missing block is written as an explicit null. A key left out altogether would fail here,
    // since Qt reports it as undefined and not as null.
    EXPECT_TRUE(objects[1].toObject()["Address"].isNull());
    EXPECT_TRUE(objects[1].toObject()["Extra"].isNull());

    const QJsonObject note = objects[2].toObject()["Note"].toObject();
    EXPECT_EQ(note["NameLib"].toString(), QStringLiteral("DEFAULT"));
    EXPECT_EQ(note["NamePic"].toString(), QStringLiteral("7"));
    EXPECT_EQ(note["Text"].toString(), QStringLiteral("Кафе"));

    const QJsonObject bitmap = objects[3].toObject()["Bitmap"].toObject();
    EXPECT_EQ(bitmap["PictureSize"].toInt(), 10);
    EXPECT_EQ(bitmap["Transparent"].toInt(), 1);
    EXPECT_EQ(bitmap["TransparentColor"].toInt(), 0xFFFFFF);

    const QJsonArray members = objects[4].toObject()["Members"].toArray();
    ASSERT_EQ(members.size(), 2);
    EXPECT_EQ(members[0].toObject()["ID"].toInt(), 6);
    EXPECT_EQ(members[1].toObject()["Points"].toArray().size(), 2);
}

TEST_F(TinyMap, StreamAndItsBlobDumpIdentically)
{
    const QByteArray blob = xem::rawDeflate(stream);
    for (const bool json : {true, false}) {
        // Holds the dump of the plain stream at index 0 and of the deflated blob at index 1.
        std::string dumps[2];
        int i = 0;
        for (const QByteArray &bytes : {stream, blob}) {
            MapFile file;
            QString error;
            ASSERT_TRUE(decodeMapBytes(bytes, file, error));
            // i is still 0 for the stream and 1 for the blob; it moves on only when the dump is
            // stored at the end of the pass.
            EXPECT_EQ(file.deflated, i == 1);
            MapModel map;
            loadMapFile(map, file);
            OutputBuffer out;
            json ? mapdump::writeJson(out, map, file.version) : mapdump::writeText(out, map, file.version);
            dumps[i++] = out.data();
        }
        EXPECT_EQ(dumps[0], dumps[1]);
    }
}

TEST_F(TinyMap, TextDumpListsEveryObjectAndGroupMember)
{
    MapFile file;
    QString error;
    ASSERT_TRUE(decodeMapBytes(stream, file, error));
    MapModel map;
    loadMapFile(map, file);
    OutputBuffer out;
    mapdump::writeText(out, map, file.version);
    const QString text = QString::fromStdString(out.data());
    // The leading line break and spaces are part of the match, so the nesting is checked as well:
    // group members are indented two spaces deeper and numbered after their group, 4.0 and 4.1
    // under object 4.
    for (const char *line : {"\n  #0 ID=1 cPolygon", "\n  #4 ID=5 cGroup", "\n    #4.0 ID=6 cPolygon", "\n    #4.1 ID=7 cLine",
                             "\n  #5 ID=8 cEllipse"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line;
    // The IDs are resolved through the dictionaries: town 0, street 0 with house 12А, then street
    // 1 with house 7/2 after the slash.
    EXPECT_TRUE(text.contains(QStringLiteral("адрес=\"ЦЕНТРАЛЬНЫЙ, ЛЕНИНА УЛ. 12А / МИРА ПР-Т 7/2\"")));
    // The first number counts top-level objects and the second those inside groups: the one group
    // is not nested (1 / 0), while polygon 1 is on top and polygon 6 in the group (1 / 1).
    EXPECT_TRUE(text.contains(QStringLiteral("cGroup: 1 / 0")));
    EXPECT_TRUE(text.contains(QStringLiteral("cPolygon: 1 / 1")));
}

// ---- Numbers -----------------------------------------------------------------------------------

// Floats must read back as the very same float; values JSON cannot hold become null.
TEST(MapDumpNumbers, FloatsRoundTripAndNonFiniteBecomeNull)
{
    // Covers fractions with no exact binary form, very small and nearly largest magnitudes, 2^24,
    // where floats stop holding every whole number, and a plain integer.
    const float values[] = {0.1f, 1e-7f, 16777216.0f, -12345.678f, 3.4e38f, -0.0f, 1.0f / 3.0f, 7.0f};
    for (const float v : values) {
        OutputBuffer out;
        // The number is wrapped in brackets to make it a whole JSON document with an array at the
        // top.
        out.put('[');
        out.putFloat(v);
        out.put(']');
        const QJsonArray a = QJsonDocument::fromJson(QByteArray::fromStdString(out.data())).array();
        ASSERT_EQ(a.size(), 1) << out.data();
        // JSON numbers are parsed as double, so the value is narrowed to float before comparing.
        // Equality ignores the sign of zero, so -0.0f passes with either zero.
        EXPECT_EQ(float(a[0].toDouble()), v) << out.data();
    }
    for (const float v : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()}) {
        OutputBuffer out;
        out.putFloat(v);
        EXPECT_EQ(out.data(), "null");
    }
}

TEST(MapDumpNumbers, ObjectWithNonFinitePointsStillGivesValidJson)
{
    TKartoid map;
    // The object is made through the editing calls instead of a stream. NewObject, SetPoint and
    // PostObject go in this order, and the count is checked only after posting.
    map.setInstrument(iLine);
    map.NewObject();
    map.SetPoint(0, std::numeric_limits<float>::quiet_NaN(), 1);
    map.SetPoint(1, std::numeric_limits<float>::infinity(), 2);
    map.PostObject();
    ASSERT_EQ(map.ObjectCount(), 1);
    OutputBuffer out;
    mapdump::writeJson(out, map.Model(), 14);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(out.data()), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << out.data();
    // Only the bad coordinate turns into null: the first point reads [null, 1], so the array keeps
    // its shape and the good value survives.
    const QJsonArray points = doc["objects"][0]["Points"].toArray();
    ASSERT_EQ(points.size(), 2);
    EXPECT_TRUE(points[0].toArray()[0].isNull());
    EXPECT_EQ(points[0].toArray()[1].toDouble(), 1);
    EXPECT_TRUE(points[1].toArray()[0].isNull());
}

// ---- Telling files apart -------------------------------------------------------------------------

QByteArray headerOnly(int version, int size)
{
    // All zeros but for the version, a 4-byte integer at offset 41. That offset is not aligned,
    // hence memcpy. The size must be at least 45 for the version to fit.
    QByteArray bytes(size, '\0');
    const int32_t v = version;
    std::memcpy(bytes.data() + 41, &v, sizeof(v));
    return bytes;
}

TEST(MapFileDecode, StreamsBlobsAndGarbage)
{
    // The length needed depends on the version: 610 bytes are enough for version 9 but too short
    // for version 14, which is given 615. The 700 letters are long enough for a header, but the
    // bytes at offset 41 give a version far out of range.
    const struct {
        const char *name;
        QByteArray bytes;
        bool ok;
        int version;
        bool deflated;
    } cases[] = {
        {"v14 header", headerOnly(14, 615), true, 14, false},
        {"v9 header", headerOnly(9, 610), true, 9, false},
        {"v1 header", headerOnly(1, 602), true, 1, false},
        {"v9 header, deflated", xem::rawDeflate(headerOnly(9, 610)), true, 9, true},
        {"v14 header cut short", headerOnly(14, 610), false, 0, false},
        {"v14 header cut short, deflated", xem::rawDeflate(headerOnly(14, 400)), false, 0, false},
        {"version 0", headerOnly(0, 615), false, 0, false},
        {"version 15", headerOnly(15, 615), false, 0, false},
        {"version 15, deflated", xem::rawDeflate(headerOnly(15, 615)), false, 0, false},
        {"empty", QByteArray(), false, 0, false},
        {"a few bytes", QByteArray("abc"), false, 0, false},
        {"text", QByteArray(700, 'x'), false, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MapFile file;
        QString error;
        EXPECT_EQ(decodeMapBytes(c.bytes, file, error), c.ok);
        // A rejected input must leave version 0 and deflated false, even when it inflated well and
        // failed only on its version, as in "version 15, deflated". The error text is set exactly
        // when decoding fails.
        EXPECT_EQ(file.version, c.version);
        EXPECT_EQ(file.deflated, c.deflated);
        EXPECT_EQ(error.isEmpty(), c.ok) << error.toStdString();
    }
}

// The loaded header is the converted one; the dump reports the version the file carried.
TEST(MapFileDecode, DumpKeepsTheFileVersion)
{
    MapFile file;
    QString error;
    ASSERT_TRUE(decodeMapBytes(headerOnly(9, 610), file, error));
    MapModel map;
    loadMapFile(map, file);
    OutputBuffer out;
    mapdump::writeJson(out, map, file.version);
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(out.data()));
    EXPECT_EQ(doc["header"]["Version"].toInt(), 9);
    // A bare header with zero counts loads as an empty map, not as an error.
    EXPECT_EQ(doc["objects"].toArray().size(), 0);
}

TEST(MapFileDecode, MissingFileIsReported)
{
    MapFile file;
    QString error;
    EXPECT_FALSE(readMapFile(QStringLiteral("/nonexistent/folder/map.dat"), file, error));
    // Looks for the "not found" wording, so a complaint about the contents would not pass for a
    // missing file.
    EXPECT_TRUE(error.contains(QStringLiteral("не найден")));
}

} // namespace
