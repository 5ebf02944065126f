// Map stream reader (every version, built byte by byte), the version-14 writer, and raw deflate.

#include "StreamBuilder.h"

#include "MapObjects.h"
#include "MapStreamReader.h"
#include "MapStreamWriter.h"
#include "RawDeflate.h"
#include "XemDictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace streamtest;

namespace {

// Corners the bounds callback writes, so a test can tell measured records from stored corners.
constexpr float kMeasured = -77.0f;

// A reader target with the callbacks recorded.
struct MapRead {
    // clear() leaves the header alone, so values from an earlier read stay here until the reader
    // sets them. The test of a shortened header depends on that to show that the reader resets it.
    TKartoidHeader header{};
    XemDictionary streets;
    XemDictionary towns;
    // Holds raw pointers to the top-level records. clear() hands them back to xem::freeObject, so
    // nothing else may free them or keep them past the next read().
    TXemMapList objects;
    // The result of the latest read(), which overwrites it. read() returns a reference to this
    // field, not a separate copy.
    MapStreamResult result;
    std::vector<int> boundsOrder; // IDs in the order their bounds were computed
    // The numbers passed to the progress callback, in call order. Two top-level objects give {1,
    // 2}; group members add nothing.
    std::vector<int> progress;

    // Declaring the deleted copy constructor removes the implicit default one, so it has to be
    // asked for. A copy would share the record pointers, and both destructors would free them.
    MapRead() = default;
    MapRead(const MapRead &) = delete;
    MapRead &operator=(const MapRead &) = delete;
    ~MapRead() { clear(); }

    // Puts the target back to empty so that one MapRead can serve several reads. The records must
    // be freed before the list is emptied, because the list is the one place that holds their
    // addresses.
    void clear()
    {
        for (TXemMapObjectMem *rec : objects)
            xem::freeObject(rec);
        objects.clear();
        streets.clear();
        towns.clear();
        boundsOrder.clear();
        progress.clear();
    }

    // Runs the reader over the bytes with this object's fields as its target. It clears first, so
    // a test may call it again with a cut or altered stream. A limit of 0 asks for no limit on the
    // number of objects.
    const MapStreamResult &read(const QByteArray &bytes, int limit = 0)
    {
        clear();
        MapStreamTarget target;
        target.header = &header;
        target.streets = &streets;
        target.towns = &towns;
        target.objects = &objects;
        MapStreamCallbacks callbacks;
        // Stands in for real measuring: it notes the ID and overwrites all four corners with a
        // value the test streams do not contain. Group members come through here as well, which
        // makes the order of nested calls visible.
        callbacks.calcBounds = [this](TXemMapObjectMem &rec) {
            boundsOrder.push_back(rec.ID);
            for (int i = 0; i < 4; ++i)
                rec.Corners[i] = TXemPoint{kMeasured, kMeasured};
        };
        callbacks.progress = [this](int n) { progress.push_back(n); };
        MapStreamReader reader(bytes.constData(), size_t(bytes.size()));
        result = reader.read(target, limit, callbacks);
        return result;
    }

    // Uses the checked vector access, so a wrong index throws and fails the test instead of
    // reading past the list.
    const TXemMapObjectMem &at(size_t i) const { return *objects.at(i); }
};

// Starts a stream with the given counts in its header. The counts are mere claims: the caller must
// append that many dictionary entries and objects itself, or leave them out to build a damaged
// stream.
StreamBuilder withHeader(int version, int objectCount, int streets = 0, int towns = 0)
{
    StreamBuilder b(version);
    HeaderFields h;
    h.objectCount = objectCount;
    h.streetCount = streets;
    h.townCount = towns;
    b.header(h);
    return b;
}

// Sets the ID and kind and leaves the other fields at the defaults of RecordFields. Tests compare
// the read record with those same fields, so they hold no second copy of the default values.
RecordFields fields(int id, int kind)
{
    RecordFields r;
    r.id = id;
    r.kind = uint8_t(kind);
    return r;
}

// Copies the points out for comparing and printing. A record without a point block gives an empty
// list, whatever its PointCount says.
std::vector<Pt> pointsOf(const TXemMapObjectMem &rec)
{
    std::vector<Pt> out;
    if (const TXemPoint *p = xem::points(rec))
        for (int i = 0; i < rec.PointCount; ++i)
            out.push_back({p[i].X, p[i].Y});
    return out;
}

// Compares floats exactly. That holds because the expected coordinates are small whole numbers,
// which a float stores without rounding.
bool samePoints(const std::vector<Pt> &a, const std::vector<Pt> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y)
            return false;
    return true;
}

std::string dump(const std::vector<Pt> &pts)
{
    std::string s;
    for (const Pt &p : pts) {
        s += '(';
        s += std::to_string(p.x);
        s += ',';
        s += std::to_string(p.y);
        s += ')';
    }
    return s;
}

// A trailing polygon after the object under test proves the reader stopped at the right byte.
void addSentinel(StreamBuilder &b, int id = 999)
{
    // The negative coordinates do not occur in the objects under test, so leftover bytes of the
    // previous object can hardly pass for this one.
    b.pointObject(fields(id, cPolygon), {{-1, -2}, {-3, -4}});
}

// A failed ASSERT leaves this helper and not the test that called it, so the caller goes on with
// its next check.
void expectSentinel(const MapRead &m, size_t index, int id = 999)
{
    ASSERT_GT(m.objects.size(), index);
    const TXemMapObjectMem &rec = m.at(index);
    EXPECT_EQ(+rec.ID, id);
    EXPECT_EQ(+rec.Kind, cPolygon);
    EXPECT_TRUE(samePoints(pointsOf(rec), {{-1, -2}, {-3, -4}})) << dump(pointsOf(rec));
}

// Suites reach this class through their own aliases. TEST_P then sees a separate suite name for
// each alias, and each can be given its own range of versions.
class ByVersion : public ::testing::TestWithParam<int>
{
};

} // namespace

// ---- Header ---------------------------------------------------------------------------------

using MapStreamHeader = ByVersion;

// The builder gets the same header fields for each version and stores what that version has room
// for. The expectations give the fallback for the fields a version lacks.
TEST_P(MapStreamHeader, ConvertsEveryVersionToTheCurrentForm)
{
    const int v = GetParam();
    StreamBuilder b(v);
    HeaderFields h;
    h.streetCount = 4;
    h.nextStreetId = 9;
    h.townCount = 2;
    h.nextTownId = 5;
    b.header(h);

    MapRead m;
    m.read(b.bytes());
    ASSERT_TRUE(m.result.headerRead);
    EXPECT_EQ(m.result.version, v);
    const TKartoidHeader &r = m.header;
    // The unary plus hands EXPECT_EQ a temporary value, where the macro would otherwise bind a
    // const reference to the field itself. It also turns a uint8_t into an int, so a failure
    // prints a number and not a character.
    EXPECT_EQ(+r.Version, v);
    EXPECT_EQ(r.HeaderText.bytes(), h.text);
    EXPECT_EQ(r.NameMap.text(), h.name);
    EXPECT_EQ(r.CreatedBy.text(), h.author);
    EXPECT_EQ(+r.Reserved1, h.reserved1);
    EXPECT_EQ(+r.Mashtab, h.mashtab);
    EXPECT_EQ(+r.Date, h.date);
    EXPECT_EQ(+r.ObjectCount, 0);
    EXPECT_EQ(+r.NextId, h.nextId);
    EXPECT_EQ(+r.XWind, h.xWind);
    EXPECT_EQ(+r.YWind, h.yWind);
    EXPECT_EQ(+r.StreetCount, 4);
    EXPECT_EQ(+r.NextStreetId, 9);
    // The town count and next town ID exist from version 9 on. For version 8 the 2 and 5 given to
    // the builder must come back as 0.
    EXPECT_EQ(+r.TownCount, v >= 9 ? 2 : 0);
    EXPECT_EQ(+r.NextTownId, v >= 9 ? 5 : 0);
    // Versions below 10 have no scale, and the reader supplies 100.0. Code that reads the header
    // can then use Scale without looking at the version.
    EXPECT_EQ(+r.Scale, v >= 10 ? h.scale : 100.0);
    EXPECT_EQ(+r.Reserved2, v >= 10 ? h.reserved2 : 0);
    // The header declares four streets but no objects. With an object count of 0 the reader stops
    // after the header, so the missing street entries do no harm.
    EXPECT_FALSE(m.result.bodyRead);

    // One byte short: nothing of the header is taken.
    m.read(b.bytes().chopped(1));
    EXPECT_FALSE(m.result.headerRead);
    // m still held the complete header from the read before. Version 0, an empty name and the
    // default scale show that a failed read resets the header and leaves no old or half-read
    // values.
    EXPECT_EQ(+m.header.Version, 0);
    EXPECT_EQ(+m.header.NameMap.Len, 0);
    EXPECT_EQ(+m.header.Scale, 100.0);
}

// The upper end of Range is exclusive, so this runs versions 1 to 14.
INSTANTIATE_TEST_SUITE_P(AllVersions, MapStreamHeader, ::testing::Range(1, 15));

// The stream is laid out as a proper version 14 one with an object in it. The version number alone
// makes the reader turn it down.
TEST(MapStreamHeaderUnknown, UnknownVersionReadsNothing)
{
    for (int version : {0, 15, -1, 1000}) {
        StreamBuilder b(14);
        HeaderFields h;
        h.version = version;
        h.objectCount = 1;
        b.header(h);
        addSentinel(b);
        MapRead m;
        m.read(b.bytes());
        EXPECT_FALSE(m.result.headerRead) << version;
        // The result gives 0 and not the number found in the stream, so a caller cannot take an
        // unknown version for one that was read.
        EXPECT_EQ(m.result.version, 0) << version;
        EXPECT_TRUE(m.objects.empty()) << version;
        EXPECT_EQ(+m.header.ObjectCount, 0) << version;
        EXPECT_EQ(+m.header.NameMap.Len, 0) << version;
    }
    MapRead m;
    m.read(QByteArray(44, '\x0E'));
    EXPECT_FALSE(m.result.headerRead);
}

// ---- Object records and address blocks ------------------------------------------------------

using MapStreamRecord = ByVersion;

// One line object carries an address, an extra block and points, so that a wrong size in one part
// shifts the later parts and the sentinel. Fields a version does not store are checked against
// their fallback values.
TEST_P(MapStreamRecord, ReadsEveryFieldAndTrailingPart)
{
    const int v = GetParam();
    StreamBuilder b = withHeader(v, 2);
    RecordFields r = fields(41, cLine);
    r.hasAddress = 1;
    r.hasExtra = 1;
    // A fractional width is tried from version 13 on; older versions get a whole number, which
    // they must return unchanged.
    r.penWidth = v >= 13 ? 2.5f : 3.0f;
    // record() is followed by separate calls for the trailing parts, so the count and both flags
    // must agree with what is appended below. The stream order is record, address, extra block,
    // points.
    r.pointCount = 3;
    b.record(r);
    AddressFields a;
    b.address(a);
    b.extra(41);
    b.points({{10, 20}, {30, 40}, {50, 5}});
    addSentinel(b);

    MapRead m;
    m.read(b.bytes());
    ASSERT_EQ(m.objects.size(), 2u);
    const TXemMapObjectMem &rec = m.at(0);
    EXPECT_EQ(+rec.ID, 41);
    EXPECT_EQ(+rec.Kind, cLine);
    EXPECT_EQ(+rec.PointCount, 3);
    EXPECT_TRUE(samePoints(pointsOf(rec), {{10, 20}, {30, 40}, {50, 5}})) << dump(pointsOf(rec));
    EXPECT_EQ(+rec.Ploskost, r.ploskost);
    EXPECT_EQ(+rec.Category, r.category);
    EXPECT_EQ(+rec.Locked, r.locked);
    EXPECT_EQ(+rec.Pen.Color, r.penColor);
    EXPECT_EQ(+rec.Pen.Style, r.penStyle);
    EXPECT_EQ(+rec.Pen.Width, r.penWidth);
    EXPECT_EQ(+rec.Pen.Flags, r.penFlags);
    EXPECT_EQ(+rec.Brush.Color, r.brushColor);
    EXPECT_EQ(+rec.Brush.Style, r.brushStyle);
    // The fallbacks keep an old object looking the same: alpha 255 before version 12 and height 0
    // before version 11.
    EXPECT_EQ(+rec.Alpha, v >= 12 ? r.alpha : 255);
    EXPECT_EQ(+rec.HeightObject, v >= 11 ? r.height : 0.0f);
    EXPECT_EQ(+rec.Reserved1, v <= 3 ? -1 : r.reserved1);
    EXPECT_EQ(+rec.Reserved2, v <= 3 ? 0 : r.reserved2);
    // Versions 1..3 store no centre: the middle of the stored box (1,2)-(3,4).
    EXPECT_EQ(+rec.CentreX, v <= 3 ? 2.0f : r.centreX);
    EXPECT_EQ(+rec.CentreY, v <= 3 ? 3.0f : r.centreY);
    // Stored corners are kept up to version 7; later versions are measured.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(+rec.Corners[i].X, v <= 7 ? r.corners[i].x : kMeasured) << i;
        EXPECT_EQ(+rec.Corners[i].Y, v <= 7 ? r.corners[i].y : kMeasured) << i;
    }
    // From version 8 on both records are measured, the sentinel included. Up to version 7 the
    // callback is not called, which is why the stored corners survive.
    EXPECT_EQ(m.boundsOrder, v >= 8 ? std::vector<int>({41, 999}) : std::vector<int>());

    ASSERT_EQ(+rec.HasAddress, 1);
    ASSERT_NE(+rec.AddressBlock, nullptr);
    const TXemMapAddress addr = *rec.AddressBlock;
    // An ID of -1 marks a town or second street that the version does not store. An ID of 0 would
    // look like a stored value.
    EXPECT_EQ(+addr.TownId, v >= 9 ? a.town : -1);
    EXPECT_EQ(+addr.StreetId, a.street);
    EXPECT_EQ(addr.House.bytes(), a.house);
    EXPECT_EQ(+addr.Street1Id, v >= 7 ? a.street1 : -1);
    EXPECT_EQ(addr.House1.bytes(), v >= 7 ? a.house1 : QByteArray());
    ASSERT_EQ(+rec.HasExtra, 1);
    ASSERT_NE(+rec.ExtraBlock, nullptr);
    // The content depends on the seed, so the 41 here must be the same as in the extra() call
    // above.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(+rec.ExtraBlock), kExtraBlockSize), StreamBuilder::extraBlock(41));

    expectSentinel(m, 1);
    // The sentinel has no trailing parts. Null pointers show that nothing of the first object's
    // blocks was carried over to it.
    EXPECT_EQ(+m.at(1).AddressBlock, nullptr);
    EXPECT_EQ(+m.at(1).ExtraBlock, nullptr);
    EXPECT_EQ(m.progress, std::vector<int>({1, 2}));
    EXPECT_FALSE(m.result.truncated);
}

INSTANTIATE_TEST_SUITE_P(AllVersions, MapStreamRecord, ::testing::Range(1, 15));

// The house text has 16 characters and the stated length is 200. Version 2 keeps "1234", version 5
// "123456" and version 14 "123456789012". The sentinel then shows that the address still took up
// its fixed size in the stream, whatever length it stated.
TEST(MapStreamAddress, HouseLengthBeyondTheStoredCapacityIsCut)
{
    struct Case {
        int version;
        int capacity;
    };
    for (const Case c : {Case{2, 4}, Case{5, 6}, Case{8, 6}, Case{13, 6}, Case{14, 12}}) {
        StreamBuilder b = withHeader(c.version, 2);
        RecordFields r = fields(1, cPixel);
        r.hasAddress = 1;
        r.pointCount = 1;
        b.record(r);
        AddressFields a;
        a.house = "1234567890123456";
        b.address(a, 200);
        b.points({{1, 1}});
        addSentinel(b);
        MapRead m;
        m.read(b.bytes());
        ASSERT_EQ(m.objects.size(), 2u) << c.version;
        EXPECT_EQ(m.at(0).AddressBlock->House.bytes(), a.house.left(c.capacity)) << c.version;
        expectSentinel(m, 1);
    }
}

// ---- Conversions of shape data --------------------------------------------------------------

using MapStreamText = ByVersion;

// Old streams hold a fixed text record and later ones a record that grows with the text. Both must
// decode to the same values, apart from the angle in versions 6 and 7.
TEST_P(MapStreamText, AngleAndSizeAreConverted)
{
    const int v = GetParam();
    const QString text = QStringLiteral("Ленина 5");
    StreamBuilder b = withHeader(v, 2);
    RecordFields r = fields(7, cText);
    if (v <= 7) {
        // Up to version 7 a text takes 88 bytes however short it is, and PointCount states that
        // size in bytes, not a number of points.
        r.pointCount = 88;
        b.record(r);
        // The blanks and the tab around the text must be gone after conversion, as the check below
        // compares with the bare text.
        b.oldText(5, 6, 45, 1, 14, QStringLiteral("  ") + text + QStringLiteral(" \t"));
    } else {
        r.pointCount = StreamBuilder::storedTextSize(text);
        b.record(r);
        b.storedText(5, 6, 450, 1, v >= 13 ? 14.5f : 14.0f, text);
    }
    addSentinel(b);

    MapRead m;
    m.read(b.bytes());
    ASSERT_EQ(m.objects.size(), 2u);
    const TXemMapText t = xem::decodeText(m.at(0));
    EXPECT_EQ(+t.X, 5.0f);
    EXPECT_EQ(+t.Y, 6.0f);
    // Whole degrees up to version 5, tenths of a degree from version 6 on.
    EXPECT_EQ(t.Angle, v <= 5 ? 450 : v <= 7 ? 45 : 450);
    EXPECT_EQ(t.FontIndex, 1);
    EXPECT_EQ(t.FontSize, v >= 13 ? 14.5f : 14.0f);
    EXPECT_EQ(t.Text, text);
    // The record must state the size of its converted form. Keeping the 88 from an old stream
    // would make PointCount disagree with the data in memory.
    EXPECT_EQ(+m.at(0).PointCount, StreamBuilder::storedTextSize(text));
    expectSentinel(m, 1);
}

INSTANTIATE_TEST_SUITE_P(AllVersions, MapStreamText, ::testing::Range(1, 15));

using MapStreamNote = ByVersion;

// Three stored forms lead to one in memory: 272 bytes up to version 4, 330 bytes for versions 5 to
// 7, and a size that follows the text from version 8 on.
TEST_P(MapStreamNote, OldNoteRecordsAreConverted)
{
    const int v = GetParam();
    const QString text = QStringLiteral("Встреча в 7");
    StreamBuilder b = withHeader(v, 2);
    RecordFields r = fields(8, cZametka);
    QString lib = QStringLiteral("ZNAKI"), pic = QStringLiteral("Кафе");
    if (v <= 4) {
        r.pointCount = 272;
        b.record(r);
        // This oldest form names its picture by number. The reader must turn 17 into the library
        // "DEFAULT" and the picture name "17".
        b.oldNote272(7, 8, 17, text);
        lib = QStringLiteral("DEFAULT");
        pic = QStringLiteral("17");
    } else if (v <= 7) {
        r.pointCount = 330;
        b.record(r);
        b.oldNote330(7, 8, lib, pic, text);
    } else {
        r.pointCount = StreamBuilder::storedNoteSize(text);
        b.record(r);
        b.storedNote(7, 8, lib, pic, text);
    }
    addSentinel(b);

    MapRead m;
    m.read(b.bytes());
    ASSERT_EQ(m.objects.size(), 2u);
    const TXemMapZametka note = xem::decodeNote(m.at(0));
    EXPECT_EQ(+note.X, 7.0f);
    EXPECT_EQ(+note.Y, 8.0f);
    EXPECT_EQ(note.NameLib, lib);
    EXPECT_EQ(note.NamePic, pic);
    EXPECT_EQ(note.Text, text);
    // As with texts, PointCount must give the size of the converted note, not the 272 or 330 from
    // the stream.
    EXPECT_EQ(+m.at(0).PointCount, StreamBuilder::storedNoteSize(text));
    expectSentinel(m, 1);
}

INSTANTIATE_TEST_SUITE_P(AllVersions, MapStreamNote, ::testing::Range(1, 15));

using MapStreamEllipse = ByVersion;

// The first ellipse has two opposite corners and the second has three points. The second must stay
// as it is in each version, which shows that the conversion applies to a count of exactly two.
TEST_P(MapStreamEllipse, TwoPointEllipsesBecomeFourCornersUpToVersion11)
{
    const int v = GetParam();
    StreamBuilder b = withHeader(v, 3);
    b.pointObject(fields(1, cEllipse), {{1, 2}, {5, 8}});
    b.pointObject(fields(2, cEllipse), {{1, 2}, {5, 8}, {0, 0}});
    addSentinel(b);

    MapRead m;
    m.read(b.bytes());
    ASSERT_EQ(m.objects.size(), 3u);
    // From (1,2) and (5,8) the reader builds the box in the order (1,2), (5,2), (5,8), (1,8), so
    // PointCount grows from 2 to 4. From version 12 on two points are kept as two.
    const std::vector<Pt> expected = v <= 11 ? std::vector<Pt>{{1, 2}, {5, 2}, {5, 8}, {1, 8}}
                                             : std::vector<Pt>{{1, 2}, {5, 8}};
    EXPECT_TRUE(samePoints(pointsOf(m.at(0)), expected)) << dump(pointsOf(m.at(0)));
    EXPECT_EQ(+m.at(0).PointCount, int(expected.size()));
    EXPECT_TRUE(samePoints(pointsOf(m.at(1)), {{1, 2}, {5, 8}, {0, 0}}));
    expectSentinel(m, 2);
}

INSTANTIATE_TEST_SUITE_P(AllVersions, MapStreamEllipse, ::testing::Range(1, 15));

// Covers streams with and without picture bytes. Versions 8 and 11 carry none, versions 12 to 14
// do, and version 12 also lacks the transparency fields.
TEST(MapStreamPicture, HeaderAndPictureBytesByVersion)
{
    struct Case {
        int version;
        QByteArray picture;
    };
    const std::vector<Pt> corners = {{0, 0}, {10, 0}, {10, 5}, {0, 5}};
    for (const Case &c : {Case{14, "JPEGDATA"}, Case{13, "BM1234"}, Case{12, "JPEG"}, Case{14, ""}, Case{12, ""},
                          Case{11, ""}, Case{8, ""}}) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " picture " << c.picture.size());
        StreamBuilder b = withHeader(c.version, 2);
        RecordFields r = fields(4, cBitmap);
        // PointCount is the size of the fixed picture header, the same for each case here. The
        // length of the picture bytes is not part of it.
        r.pointCount = 42;
        b.record(r);
        b.picture(corners, 1, 1, 0x00FF00, c.picture);
        addSentinel(b);

        MapRead m;
        m.read(b.bytes());
        ASSERT_EQ(m.objects.size(), 2u);
        const TXemMapBitmap *bmp = xem::bitmap(m.at(0));
        // ASSERT and not EXPECT, because the lines below follow this pointer.
        ASSERT_NE(bmp, nullptr);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(+bmp->Corners[i].X, corners[size_t(i)].x);
            EXPECT_EQ(+bmp->Corners[i].Y, corners[size_t(i)].y);
        }
        EXPECT_EQ(+bmp->Format, 1);
        // Version 12 stores no transparency: none, with white as the colour.
        EXPECT_EQ(+bmp->Transparent, c.version == 12 ? 0 : 1);
        EXPECT_EQ(+bmp->TransparentColor, c.version == 12 ? 0xFFFFFF : 0x00FF00);
        if (c.version >= 12) {
            // From version 12 on an empty picture still gives a byte array of length 0 and not a
            // null pointer.
            ASSERT_NE(+bmp->Picture, nullptr);
            EXPECT_EQ(*+bmp->Picture, c.picture);
        } else {
            EXPECT_EQ(+bmp->Picture, nullptr); // the stored value was the writing program's pointer
        }
        expectSentinel(m, 1);
    }
}

// ---- Groups and versions without object counts ----------------------------------------------

using MapStreamGroup = ByVersion;

// The outer group holds a polygon and an inner group, and the inner group holds a line. The
// sentinel follows at top level, so a miscounted member would end up in the wrong list.
TEST_P(MapStreamGroup, NestedGroupsByMemberCount)
{
    const int v = GetParam();
    StreamBuilder b = withHeader(v, 2);
    RecordFields outer = fields(1, cGroup);
    // Counts direct members: the polygon and the inner group. The line inside the inner group is
    // not included. The group's own address comes before its members in the stream.
    outer.pointCount = 2;
    outer.hasAddress = 1;
    b.record(outer);
    b.address(AddressFields());
    b.pointObject(fields(2, cPolygon), {{0, 0}, {1, 1}, {2, 0}});
    RecordFields inner = fields(3, cGroup);
    inner.pointCount = 1;
    b.record(inner);
    b.pointObject(fields(4, cLine), {{5, 5}, {6, 6}});
    addSentinel(b, 5);

    MapRead m;
    m.read(b.bytes());
    ASSERT_EQ(m.objects.size(), 2u);
    const TXemMapList *top = xem::members(m.at(0));
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(top->size(), 2u);
    EXPECT_EQ(+m.at(0).PointCount, 2);
    EXPECT_NE(+m.at(0).AddressBlock, nullptr);
    EXPECT_EQ(+(*top)[0]->ID, 2);
    EXPECT_TRUE(samePoints(pointsOf(*(*top)[0]), {{0, 0}, {1, 1}, {2, 0}}));
    const TXemMapList *nested = xem::members(*(*top)[1]);
    ASSERT_NE(nested, nullptr);
    ASSERT_EQ(nested->size(), 1u);
    EXPECT_EQ(+(*nested)[0]->ID, 4);
    expectSentinel(m, 1, 5);
    // Members are measured before the group that encloses them; only top-level objects count.
    EXPECT_EQ(m.boundsOrder, v >= 8 ? std::vector<int>({2, 4, 3, 1, 5}) : std::vector<int>());
    EXPECT_EQ(m.progress, std::vector<int>({1, 2}));
}

// Runs versions 5 to 14. Version 4 states the size of a group in bytes and has its own test, and
// versions 1 to 3 have no groups.
INSTANTIATE_TEST_SUITE_P(CountedGroups, MapStreamGroup, ::testing::Range(5, 15));

// The members are built in a stream of their own because the group record, which comes first, must
// state how many bytes they take.
TEST(MapStreamGroupV4, MembersAreReadByByteLength)
{
    StreamBuilder members(4);
    members.pointObject(fields(2, cPolygon), {{0, 0}, {1, 1}});
    members.pointObject(fields(3, cLine), {{2, 2}, {3, 3}, {4, 4}});

    StreamBuilder b = withHeader(4, 2);
    RecordFields g = fields(1, cGroup);
    g.pointCount = int32_t(members.size());
    b.record(g);
    b.raw(members.bytes());
    addSentinel(b);

    MapRead m;
    m.read(b.bytes());
    ASSERT_EQ(m.objects.size(), 2u);
    const TXemMapList *list = xem::members(m.at(0));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ(+m.at(0).PointCount, 2); // in memory a group counts its members
    EXPECT_EQ(+(*list)[1]->ID, 3);
    EXPECT_EQ(+(*list)[1]->PointCount, 3);
    expectSentinel(m, 1);

    // A byte length that ends inside a member damages the group; reading resumes after it.
    StreamBuilder cut = withHeader(4, 2);
    // The stated length and the bytes written are both 5 short, so they agree with each other and
    // the sentinel starts right where the group claims to end. Only the last member is incomplete.
    g.pointCount = int32_t(members.size()) - 5;
    cut.record(g);
    cut.raw(members.bytes().chopped(5));
    addSentinel(cut);
    m.read(cut.bytes());
    // The group is dropped as a whole, its intact first member included, and it counts as one
    // damaged object.
    ASSERT_EQ(m.objects.size(), 1u);
    expectSentinel(m, 0);
    EXPECT_EQ(m.result.objectsDamaged, 1);
}

// Reading nested groups without a bound could exhaust the stack. 200 levels lie beyond the
// reader's limit, and the two parts show that what follows depends on how the version states a
// group's size.
TEST(MapStreamGroupDepth, DeepNestingIsBounded)
{
    constexpr int kDepth = 200;
    // Counted groups: the too-deep chain cannot be followed, so reading stops after what came before.
    {
        StreamBuilder b = withHeader(14, 3);
        addSentinel(b, 1);
        // Each group announces one member, which is the next group, so the chain is 200 levels
        // deep and ends in the pixel.
        for (int i = 0; i < kDepth; ++i) {
            RecordFields g = fields(100 + i, cGroup);
            g.pointCount = 1;
            b.record(g);
        }
        b.pointObject(fields(2, cPixel), {{1, 1}});
        addSentinel(b, 3);
        MapRead m;
        m.read(b.bytes());
        // A member count does not tell where the chain ends in the stream. The sentinel behind it
        // cannot be found, and the reader reports a truncated stream.
        ASSERT_EQ(m.objects.size(), 1u);
        expectSentinel(m, 0, 1);
        EXPECT_TRUE(m.result.truncated);
    }
    // Version 4 groups state their byte length: the too-deep group is stepped over.
    {
        QByteArray inside = StreamBuilder(4).pointObject(fields(2, cPixel), {{1, 1}}).bytes();
        // Builds from the inside out, since a group must state the length of its finished content.
        // The outermost group is made last and gets ID 100.
        for (int i = kDepth - 1; i >= 0; --i) {
            StreamBuilder g(4);
            RecordFields f = fields(100 + i, cGroup);
            f.pointCount = int32_t(inside.size());
            g.record(f).raw(inside);
            inside = g.bytes();
        }
        StreamBuilder b = withHeader(4, 2);
        b.raw(inside);
        addSentinel(b);
        MapRead m;
        m.read(b.bytes());
        // Both top-level objects survive: the chain, cut at the depth limit, and the sentinel
        // behind it.
        ASSERT_EQ(m.objects.size(), 2u);
        expectSentinel(m, 1);
        int depth = 0;
        // Follows the first member of each group down. The walk ends at a record that is not a
        // group or at a group with no members, and depth is the number of groups passed.
        for (const TXemMapObjectMem *rec = &m.at(0); rec && rec->Kind == cGroup; ++depth) {
            const TXemMapList *list = xem::members(*rec);
            rec = list && !list->empty() ? list->front() : nullptr;
        }
        EXPECT_LE(depth, MapStreamReader::kMaxGroupDepth + 1);
    }
}

using MapStreamToTheEnd = ByVersion;

// The header claims one object while the stream holds four, one of them invalid. Three must come
// back, so the count decides no more than whether there is anything to read.
TEST_P(MapStreamToTheEnd, ObjectsAreReadUntilTheStreamEnds)
{
    const int v = GetParam();
    StreamBuilder b = withHeader(v, 1); // the count is not used by these versions
    RecordFields text = fields(1, cText);
    text.pointCount = 88;
    // Moves one corner of the stored box to the text's own position, so that the anchor (8,9)
    // differs from the middle of the box.
    text.corners[0] = {8, 9};
    b.record(text);
    b.oldText(8, 9, 90, 0, 12, QStringLiteral("Мост"));
    // A group cannot occur in these versions: its claimed bytes are stepped over and it is dropped.
    RecordFields group = fields(2, cGroup);
    group.pointCount = 10;
    b.record(group);
    b.zeros(10);
    RecordFields note = fields(3, cZametka);
    note.pointCount = 272;
    b.record(note);
    b.oldNote272(1, 2, 5, QStringLiteral("x"));
    addSentinel(b);

    MapRead m;
    m.read(b.bytes());
    ASSERT_EQ(m.objects.size(), 3u);
    // The dropped group is counted as damaged, yet the stream does not count as truncated, because
    // its 10 bytes were there to step over.
    EXPECT_EQ(m.result.objectsDamaged, 1);
    // A text turns about its anchor corner; everything else about the middle of its stored box.
    EXPECT_EQ(+m.at(0).CentreX, 8.0f);
    EXPECT_EQ(+m.at(0).CentreY, 9.0f);
    // The stored 90 is in whole degrees, so 900 tenths come out.
    EXPECT_EQ(xem::decodeText(m.at(0)).Angle, 900);
    EXPECT_EQ(+m.at(1).ID, 3);
    // The note keeps the default box (1,2)-(3,4), whose middle is (2,3).
    EXPECT_EQ(+m.at(1).CentreX, 2.0f);
    EXPECT_EQ(+m.at(1).CentreY, 3.0f);
    expectSentinel(m, 2);
    // The header keeps the count it was stored with, although three objects were read. The size of
    // the object list is the figure to rely on.
    EXPECT_EQ(+m.header.ObjectCount, 1);
    EXPECT_FALSE(m.result.truncated);

    // An object count of 0 still means an empty map.
    StreamBuilder empty = withHeader(v, 0);
    addSentinel(empty);
    m.read(empty.bytes());
    EXPECT_TRUE(m.objects.empty());
}

// Runs versions 1 to 3.
INSTANTIATE_TEST_SUITE_P(OldestVersions, MapStreamToTheEnd, ::testing::Range(1, 4));

// ---- Dictionaries -----------------------------------------------------------------------------

TEST(MapStreamDictionary, Version9LoadsStreetsAndTowns)
{
    StreamBuilder b = withHeader(9, 1, 5, 2);
    const char16_t *streets[] = {u"Ленина", u"Мира", u"Гагарина", u"Садовая", u"Лесная"};
    for (int i = 0; i < 5; ++i)
        b.entry(10 + i, QString::fromUtf16(streets[i]));
    // The towns follow directly after the five streets. A wrong street count would shift the
    // boundary and put names in the wrong dictionary.
    b.entry(1, QStringLiteral("Город"));
    b.entry(2, QStringLiteral("Посёлок"));
    addSentinel(b);

    MapRead m;
    m.read(b.bytes());
    EXPECT_EQ(m.streets.count(), 5);
    EXPECT_EQ(m.towns.count(), 2);
    // The names are stored in mixed case and found by their upper-case form. The fourth street has
    // ID 10 + 3 = 13.
    EXPECT_EQ(m.streets.idOf(QStringLiteral("САДОВАЯ")), 13);
    EXPECT_EQ(m.towns.idOf(QStringLiteral("ПОСЁЛОК")), 2);
    expectSentinel(m, 0);
}

// The builder is given a town count of 7 and a town ID of 55, neither of which version 8 stores.
// The reader must not look for town entries, or it would take object bytes for names.
TEST(MapStreamDictionary, Version8HasNoTownDictionaryAndNoTownIds)
{
    StreamBuilder b(8);
    HeaderFields h;
    h.objectCount = 1;
    h.streetCount = 2;
    h.townCount = 7; // not stored by version 8
    b.header(h);
    b.entry(1, QStringLiteral("Ленина"));
    b.entry(2, QStringLiteral("Мира"));
    RecordFields r = fields(1, cPolygon);
    r.hasAddress = 1;
    r.pointCount = 1;
    b.record(r);
    AddressFields a;
    a.town = 55; // not stored by version 8
    b.address(a);
    b.points({{1, 1}});

    MapRead m;
    m.read(b.bytes());
    EXPECT_EQ(m.streets.count(), 2);
    EXPECT_EQ(m.towns.count(), 0);
    EXPECT_EQ(+m.header.TownCount, 0);
    ASSERT_EQ(m.objects.size(), 1u);
    // The town becomes -1 while the street ID beside it is kept.
    EXPECT_EQ(+m.at(0).AddressBlock->TownId, -1);
    EXPECT_EQ(+m.at(0).AddressBlock->StreetId, a.street);
}

// Entries 2 and 5 repeat the names of 1 and 3 once blanks and letter case are set aside. Three
// entries remain, with IDs 1, 3 and 4. The sentinel shows that the dropped entries were still read
// through to their end.
TEST(MapStreamDictionary, FirstEntryWithANameWins)
{
    StreamBuilder b = withHeader(14, 1, 5, 0);
    b.entry(1, QStringLiteral("Ленина"));
    b.entry(2, QStringLiteral("  ленина "));
    b.entry(3, QStringLiteral("Мира"));
    b.entry(4, QStringLiteral("Абрикосовая"));
    b.entry(5, QStringLiteral("МИРА"));
    addSentinel(b);

    MapRead m;
    m.read(b.bytes());
    EXPECT_EQ(m.streets.count(), 3);
    EXPECT_EQ(m.streets.idOf(QStringLiteral("ЛЕНИНА")), 1);
    EXPECT_EQ(m.streets.idOf(QStringLiteral("МИРА")), 3);
    EXPECT_EQ(m.streets.idOf(QStringLiteral("АБРИКОСОВАЯ")), 4);
    expectSentinel(m, 0);
}

// The entries and the object are present in the stream, but an object count of 0 makes the reader
// ignore them. The dictionaries stay empty although the header states two streets and one town.
TEST(MapStreamDictionary, ObjectCountZeroEndsTheStreamAfterTheHeader)
{
    StreamBuilder b = withHeader(14, 0, 2, 1);
    b.entry(1, QStringLiteral("Ленина"));
    b.entry(2, QStringLiteral("Мира"));
    b.entry(1, QStringLiteral("Город"));
    addSentinel(b);

    MapRead m;
    m.read(b.bytes());
    EXPECT_TRUE(m.result.headerRead);
    EXPECT_FALSE(m.result.bodyRead);
    EXPECT_EQ(m.streets.count(), 0);
    EXPECT_EQ(m.towns.count(), 0);
    EXPECT_TRUE(m.objects.empty());
}

// ---- Object limit -------------------------------------------------------------------------------

TEST(MapStreamLimit, LimitAppliesToVersion14Only)
{
    struct Case {
        int version;
        int limit;
        int expected;
        int headerCount;
    };
    // A limit of 10 cuts version 14 to ten objects and lowers the header's count to match. Limits
    // of 0 and -1 mean no limit, 600 is more than there is, and version 13 ignores the limit.
    for (const Case c : {Case{14, 10, 10, 10}, Case{14, 0, 500, 500}, Case{14, -1, 500, 500}, Case{14, 600, 500, 500},
                         Case{13, 10, 500, 500}}) {
        StreamBuilder b = withHeader(c.version, 500);
        for (int i = 0; i < 500; ++i)
            b.pointObject(fields(i + 1, cPixel), {{float(i), 0}});
        MapRead m;
        m.read(b.bytes(), c.limit);
        EXPECT_EQ(int(m.objects.size()), c.expected) << c.version << " limit " << c.limit;
        EXPECT_EQ(+m.header.ObjectCount, c.headerCount) << c.version << " limit " << c.limit;
        // The IDs run from 1 in stream order, so the last ID equals the number kept when the first
        // objects are the ones kept. With an empty list the index wraps round and at() throws.
        EXPECT_EQ(m.at(m.objects.size() - 1).ID, c.expected);
    }
}

// ---- Damaged and hostile streams ---------------------------------------------------------------

namespace {

// A stream with one object of every kind the version has, and where each top-level object ends.
struct Sample {
    QByteArray bytes;
    // Offset of the first object, just past the dictionaries.
    qsizetype bodyStart = 0;
    // Offsets just past the last byte of each top-level object, in rising order. Group members
    // have no entry.
    std::vector<qsizetype> ends;
};

// Builds the sample in the layout of the given version. The count in the header is 7 with the
// group and 6 without it, and must be changed along with the objects added below.
Sample sampleStream(int v)
{
    StreamBuilder b = withHeader(v, v >= 4 ? 7 : 6, 2, 1);
    b.entry(1, QStringLiteral("Ленина"));
    b.entry(2, QStringLiteral("Мира"));
    if (v >= 9) // no town dictionary before version 9
        b.entry(1, QStringLiteral("Город"));
    Sample s;
    s.bodyStart = b.size();
    // Must be called after each finished top-level object. The tests take the number of ends as
    // the number of objects.
    auto end = [&] { s.ends.push_back(b.size()); };

    // Both trailing parts are switched on, so that some cuts fall inside an address or an extra
    // block.
    RecordFields poly = fields(1, cPolygon);
    poly.hasAddress = 1;
    poly.hasExtra = 1;
    b.pointObject(poly, {{0, 0}, {4, 0}, {4, 3}});
    end();

    const QString label = QStringLiteral("Площадь");
    RecordFields text = fields(2, cText);
    text.pointCount = v <= 7 ? 88 : StreamBuilder::storedTextSize(label);
    b.record(text);
    if (v <= 7)
        b.oldText(1, 1, 10, 0, 12, label);
    else
        b.storedText(1, 1, 100, 0, 12, label);
    end();

    RecordFields note = fields(3, cZametka);
    const QString memo = QStringLiteral("Заметка");
    note.pointCount = v <= 4 ? 272 : v <= 7 ? 330 : StreamBuilder::storedNoteSize(memo);
    b.record(note);
    if (v <= 4)
        b.oldNote272(2, 2, 3, memo);
    else if (v <= 7)
        b.oldNote330(2, 2, QStringLiteral("DEFAULT"), QStringLiteral("3"), memo);
    else
        b.storedNote(2, 2, QStringLiteral("DEFAULT"), QStringLiteral("3"), memo);
    end();

    RecordFields pic = fields(4, cBitmap);
    pic.pointCount = 42;
    b.record(pic);
    b.picture({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, 0, 0, 0, QByteArray("BM-PICTURE-BYTES"));
    end();

    if (v >= 4) {
        // The members are built apart from the main stream because version 4 needs their length in
        // bytes, while later versions need the count of 2. They use the same version, so their
        // records have the same layout.
        StreamBuilder members(v);
        members.pointObject(fields(6, cLine), {{0, 0}, {9, 9}});
        members.pointObject(fields(7, cPixel), {{3, 3}});
        RecordFields group = fields(5, cGroup);
        group.pointCount = v == 4 ? int32_t(members.size()) : 2;
        b.record(group);
        b.raw(members.bytes());
        end();
    }

    b.pointObject(fields(8, cEllipse), {{0, 0}, {6, 4}});
    end();
    b.pointObject(fields(9, cBezier), {{0, 0}, {1, 2}, {3, 4}, {5, 6}});
    end();
    s.bytes = b.bytes();
    return s;
}

} // namespace

using MapStreamTruncated = ByVersion;

// Reads the sample cut at each possible length, from nothing up to one byte short. An object
// counts as kept once its last byte is inside the cut.
TEST_P(MapStreamTruncated, EveryCutKeepsTheObjectsBeforeIt)
{
    const int v = GetParam();
    const Sample s = sampleStream(v);
    MapRead m;
    m.read(s.bytes);
    // The uncut sample must read fully first. Otherwise a mistake in the sample would look like a
    // fault in handling cuts.
    ASSERT_EQ(m.objects.size(), s.ends.size());
    ASSERT_FALSE(m.result.truncated);

    for (qsizetype cut = 0; cut < s.bytes.size(); ++cut) {
        m.read(s.bytes.left(cut));
        size_t expected = 0;
        // Counts the objects that end at or before the cut. A cut exactly at ends[0] expects one
        // object, and one byte less expects none.
        while (expected < s.ends.size() && s.ends[expected] <= cut)
            ++expected;
        ASSERT_EQ(m.objects.size(), expected) << "cut at " << cut;
        // Counted versions miss objects at every cut; the oldest ones only when a record is cut.
        const bool atObjectBoundary =
            cut == s.bodyStart || std::find(s.ends.begin(), s.ends.end(), cut) != s.ends.end();
        // Cuts inside the header or the dictionaries are checked for the object count alone, not
        // for the truncated flag.
        if (cut >= s.bodyStart) {
            // Version 3 reads to the end of the stream, so a cut between two objects looks like a
            // normal end. Versions from 4 on know the count and notice the missing objects there
            // too.
            EXPECT_EQ(m.result.truncated, v >= 4 || !atObjectBoundary) << "cut at " << cut;
        }
    }
}

// The versions differ in what sampleStream() writes: 3 has no group, 4 gives groups a byte length,
// 7 has the 330-byte note, and 9 and later have towns.
INSTANTIATE_TEST_SUITE_P(SeveralVersions, MapStreamTruncated, ::testing::Values(3, 4, 7, 9, 12, 14));

// No shape data follows a record with a negative count, so the next object starts right behind it.
// The reader must treat the count as taking no bytes, drop the object and find the sentinel.
TEST(MapStreamDamage, NegativeCountsDropTheObjectAndReadingGoesOn)
{
    struct Case {
        const char *what;
        int kind;
        int32_t pointCount;
    };
    for (const Case c : {Case{"points", cPolygon, -1}, Case{"text", cText, -5}, Case{"note", cZametka, -2},
                         Case{"group", cGroup, -2}, Case{"picture", cBitmap, -1}}) {
        StreamBuilder b = withHeader(14, 3);
        addSentinel(b, 1);
        RecordFields r = fields(2, c.kind);
        r.pointCount = c.pointCount;
        b.record(r);
        if (c.kind == cBitmap) // a negative picture size instead
            b.picture({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 0, 0, 0, QByteArray(), -1);
        addSentinel(b, 3);
        MapRead m;
        m.read(b.bytes());
        ASSERT_EQ(m.objects.size(), 2u) << c.what;
        expectSentinel(m, 0, 1);
        expectSentinel(m, 1, 3);
        EXPECT_EQ(m.result.objectsDamaged, 1) << c.what;
    }
}

// The claims lie far beyond the bytes at hand. The reader must check them against the remaining
// data before it reserves memory, then stop and keep what came before.
TEST(MapStreamDamage, HugeCountsAllocateNothing)
{
    struct Case {
        const char *what;
        int kind;
        int32_t pointCount;
    };
    // A point is two floats, 8 bytes, so 0x20000000 points need 0x100000000 bytes. In 32-bit
    // arithmetic that wraps to 0 and would pass a size check, which is why this count stands
    // beside the plain maximum.
    for (const Case c : {Case{"points", cLine, 0x7FFFFFFF}, Case{"points", cLine, 0x20000000},
                         Case{"text", cText, 0x7FFFFFFF}, Case{"note", cZametka, 0x7FFFFFF0},
                         Case{"group", cGroup, 0x7FFFFFFF}, Case{"picture", cBitmap, 0}}) {
        StreamBuilder b = withHeader(14, 0x7FFFFFFF);
        addSentinel(b, 1);
        RecordFields r = fields(2, c.kind);
        r.pointCount = c.pointCount;
        b.record(r);
        if (c.kind == cBitmap)
            b.picture({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 0, 0, 0, QByteArray("xx"), 0x7FFFFFFF);
        // Leaves some bytes after the record, so the claim is larger than the remaining data
        // without the data being empty.
        b.zeros(64);
        MapRead m;
        m.read(b.bytes());
        ASSERT_EQ(m.objects.size(), 1u) << c.what;
        expectSentinel(m, 0, 1);
        EXPECT_TRUE(m.result.truncated) << c.what;
        // The object list is sized by what the bytes can hold, not by the header's claim.
        EXPECT_LT(m.objects.capacity(), 200u) << c.what;
    }

    // Dictionary counts beyond the data read what is there.
    StreamBuilder b = withHeader(14, 1, 0x7FFFFFFF, 0x7FFFFFFF);
    b.entry(1, QStringLiteral("Ленина"));
    MapRead m;
    m.read(b.bytes());
    // The one street present is kept. The towns and the object are missing, so the stream counts
    // as truncated.
    EXPECT_EQ(m.streets.count(), 1);
    EXPECT_TRUE(m.objects.empty());
    EXPECT_TRUE(m.result.truncated);
}

// ---- Writer --------------------------------------------------------------------------------------

namespace {

// Derives the values from the ID, so that swapped fields or records show up in a comparison.
// Ploskost runs from -2 to 2 and covers negative values. The fractions are exact in binary and
// survive storing unchanged. The caller owns the record and frees it with xem::freeObject.
TXemMapObjectMem *makeRecord(int id, int kind)
{
    TXemMapObjectMem *r = xem::allocRecord();
    r->ID = id;
    r->Kind = uint8_t(kind);
    r->Reserved1 = -9 * id;
    r->Reserved2 = uint8_t(id);
    r->CentreX = float(id) + 0.5f;
    r->CentreY = float(id) - 0.25f;
    r->Ploskost = id % 5 - 2;
    r->Category = 100 + id;
    r->Locked = uint8_t(id % 2);
    r->Pen = TXemMapPen{0x102030 + id, uint8_t(id % 4), 1.5f, id % 3};
    r->Brush = TXemMapBrush{0x405060 + id, uint8_t(id % 2)};
    r->Alpha = uint8_t(100 + id);
    r->HeightObject = 2.5f * float(id);
    return r;
}

// Takes the block from xem::allocBlock, since xem::freeObject releases it together with the
// record. ShapeData and PointCount are set together because readers of the points trust the count.
// An empty list asks for a block of 0 bytes.
TXemMapObjectMem *withPoints(TXemMapObjectMem *r, const std::vector<Pt> &pts)
{
    auto *p = static_cast<TXemPoint *>(xem::allocBlock(pts.size() * sizeof(TXemPoint)));
    for (size_t i = 0; i < pts.size(); ++i)
        p[i] = TXemPoint{pts[i].x, pts[i].y};
    r->ShapeData = p;
    r->PointCount = int32_t(pts.size());
    return r;
}

// Sets the pointer and the HasAddress flag together; the record carries both and they must agree.
TXemMapObjectMem *withAddress(TXemMapObjectMem *r, int town, int street, const char *house, int street1,
                              const char *house1)
{
    auto *a = static_cast<TXemMapAddress *>(xem::allocBlock(sizeof(TXemMapAddress)));
    a->TownId = int16_t(town);
    a->StreetId = int16_t(street);
    a->House.setBytes(house);
    a->Street1Id = int16_t(street1);
    a->House1.setBytes(house1);
    r->AddressBlock = a;
    r->HasAddress = 1;
    return r;
}

// Fills the block with the bytes the stream builder makes from the same seed, so that written and
// expected streams can be compared.
TXemMapObjectMem *withExtra(TXemMapObjectMem *r, int seed)
{
    r->ExtraBlock = static_cast<uint8_t *>(xem::allocBlock(kExtraBlockSize));
    const QByteArray bytes = StreamBuilder::extraBlock(seed);
    std::memcpy(r->ExtraBlock, bytes.constData(), kExtraBlockSize);
    r->HasExtra = 1;
    return r;
}

// The group takes over the members, whose pointers must not be freed separately afterwards. The
// list is made with new, unlike the point blocks.
TXemMapObjectMem *withMembers(TXemMapObjectMem *r, std::vector<TXemMapObjectMem *> members)
{
    r->ShapeData = new TXemMapList(std::move(members));
    // Reads the size from the new list, because members has been moved from by this point.
    r->PointCount = int32_t(static_cast<TXemMapList *>(r->ShapeData)->size());
    return r;
}

// Gives the record its own copy of the picture bytes, so one array can serve several records. A
// null argument makes a bitmap without a picture. PointCount is the size of the fixed header,
// whatever the length of the picture.
TXemMapObjectMem *withPicture(TXemMapObjectMem *r, const QByteArray *picture)
{
    auto *bmp = static_cast<TXemMapBitmap *>(xem::allocBlock(sizeof(TXemMapBitmap)));
    for (int i = 0; i < 4; ++i)
        bmp->Corners[i] = TXemPoint{float(i), float(i * 2)};
    bmp->Format = 1;
    bmp->Transparent = 1;
    bmp->TransparentColor = 0xABCDEF;
    bmp->Picture = picture ? new QByteArray(*picture) : nullptr;
    r->ShapeData = bmp;
    r->PointCount = kBitmapDataSize;
    return r;
}

// Every field and every owned block equal; corners are not part of the stream.
void expectSameObject(const TXemMapObjectMem &a, const TXemMapObjectMem &b)
{
    SCOPED_TRACE(testing::Message() << "object " << a.ID);
    // Shallow copies, made so that the corners can be cleared without touching the originals.
    // Their pointers still lead to the blocks of a and b, and the copies must not be freed.
    TXemMapObjectMem x = a, y = b;
    std::memset(x.Corners, 0, sizeof(x.Corners));
    std::memset(y.Corners, 0, sizeof(y.Corners));
    // Compares raw bytes up to ShapeData and stops before it, because equal objects hold their
    // data at different addresses. What the pointers lead to is compared below.
    EXPECT_EQ(std::memcmp(&x, &y, offsetof(TXemMapObjectMem, ShapeData)), 0);
    ASSERT_EQ(+a.AddressBlock != nullptr, +b.AddressBlock != nullptr);
    if (a.AddressBlock) {
        EXPECT_EQ(std::memcmp(+a.AddressBlock, +b.AddressBlock, sizeof(TXemMapAddress)), 0);
    }
    ASSERT_EQ(+a.ExtraBlock != nullptr, +b.ExtraBlock != nullptr);
    if (a.ExtraBlock) {
        EXPECT_EQ(std::memcmp(+a.ExtraBlock, +b.ExtraBlock, kExtraBlockSize), 0);
    }
    if (a.Kind == cGroup) {
        const TXemMapList *la = xem::members(a), *lb = xem::members(b);
        ASSERT_TRUE(la && lb);
        ASSERT_EQ(la->size(), lb->size());
        // Recurses into the members in order. The traces add up, so a failure names the chain of
        // groups that leads to the object.
        for (size_t i = 0; i < la->size(); ++i)
            expectSameObject(*(*la)[i], *(*lb)[i]);
    } else if (a.Kind == cBitmap) {
        const TXemMapBitmap *ba = xem::bitmap(a), *bb = xem::bitmap(b);
        ASSERT_TRUE(ba && bb);
        EXPECT_EQ(std::memcmp(ba, bb, offsetof(TXemMapBitmap, Picture)), 0);
        // A bitmap without a picture comes back from the stream with an empty one, so null and
        // empty count as equal.
        const QByteArray pa = ba->Picture ? *ba->Picture : QByteArray();
        const QByteArray pb = bb->Picture ? *bb->Picture : QByteArray();
        EXPECT_EQ(pa, pb);
    } else {
        ASSERT_EQ(ObjectDataSize(a), ObjectDataSize(b));
        // A polygon without points has no data to compare, and memcmp must not be given a null
        // pointer even for 0 bytes.
        if (ObjectDataSize(a) > 0) {
            EXPECT_EQ(std::memcmp(+a.ShapeData, +b.ShapeData, size_t(ObjectDataSize(a))), 0);
        }
    }
}

// A small map with every kind of object, nested groups, addresses and extra blocks.
struct SampleModel {
    TKartoidHeader header{};
    XemDictionary streets, towns;
    TXemMapList objects;

    SampleModel()
    {
        header.HeaderText.setBytes("GRADNIK");
        // The version and the three counts of 999 are wrong on purpose. The writer must put in 14
        // and the real numbers: 12 top-level objects, 2 streets and 1 town.
        header.Version = 9;
        header.NameMap.setText(QStringLiteral("Город"));
        header.CreatedBy.setText(QStringLiteral("Картограф"));
        header.Mashtab = 5000;
        header.Date = 45123.5;
        header.ObjectCount = 999;
        header.NextId = 77;
        header.Scale = 333.0;
        header.XWind = 1.5f;
        header.YWind = 2.5f;
        header.StreetCount = 999;
        header.NextStreetId = 3;
        header.TownCount = 999;
        header.NextTownId = 2;
        streets.add(QStringLiteral("ЛЕНИНА"), 1);
        streets.add(QStringLiteral("МИРА"), 2);
        towns.add(QStringLiteral("ГОРОД"), 1);

        TXemMapText label;
        label.X = 3;
        label.Y = 4;
        label.Angle = 900;
        label.FontIndex = 1;
        label.FontSize = 2.5f;
        label.Text = QStringLiteral("Площадь Мира");
        TXemMapZametka memo;
        memo.X = 5;
        memo.Y = 6;
        memo.NameLib = QStringLiteral("ZNAKI");
        memo.NamePic = QStringLiteral("Кафе");
        memo.Text = QStringLiteral("Открыто до 22");
        // The explicit length takes in the closing zero of the literal: 4 + 14 + 1 = 19. Picture
        // bytes must be kept by length and not end at a zero.
        const QByteArray jpeg("\xFF\xD8\xFF\xE0 picture bytes", 19);

        objects.push_back(withExtra(withAddress(withPoints(makeRecord(1, cPolygon), {{0, 0}, {10, 0}, {10, 10}}), 1, 2,
                                                "12А", 1, "3"),
                                    1));
        objects.push_back(withPoints(makeRecord(2, cLine), {{1, 1}, {2, 2}}));
        objects.push_back(withPoints(makeRecord(3, cPixel), {{7, 7}}));
        TXemMapObjectMem *text = makeRecord(4, cText);
        xem::storeText(*text, label);
        objects.push_back(text);
        objects.push_back(withPicture(makeRecord(5, cBitmap), &jpeg));
        objects.push_back(withPicture(makeRecord(6, cBitmap), nullptr));
        objects.push_back(withPoints(makeRecord(7, cBezier), {{0, 0}, {1, 3}, {2, 3}, {3, 0}}));
        objects.push_back(withPoints(makeRecord(8, cEllipse), {{0, 0}, {4, 0}, {4, 2}, {0, 2}}));
        TXemMapObjectMem *note = makeRecord(9, cZametka);
        xem::storeNote(*note, memo);
        objects.push_back(withExtra(note, 9));
        objects.push_back(withPoints(makeRecord(10, cBezierFill), {{0, 0}, {1, 3}, {2, 3}, {3, 0}}));
        TXemMapObjectMem *innerText = makeRecord(13, cText);
        xem::storeText(*innerText, label);
        // Group 11 holds polygon 12 and group 14, which in turn holds text 13, bitmap 15 and the
        // empty group 16. This covers an address on a group, three levels of nesting and a group
        // without members.
        objects.push_back(withAddress(
            withMembers(makeRecord(11, cGroup),
                        {withPoints(makeRecord(12, cPolygon), {{5, 5}, {6, 6}, {7, 5}}),
                         withMembers(makeRecord(14, cGroup), {innerText, withPicture(makeRecord(15, cBitmap), &jpeg),
                                                              withMembers(makeRecord(16, cGroup), {})})}),
            1, 1, "5", -1, ""));
        // An object without points must also survive writing and reading.
        objects.push_back(withPoints(makeRecord(17, cPolygon), {}));
    }
    // Frees the top-level records. The members inside groups are not in this list and must not be
    // freed on their own.
    ~SampleModel()
    {
        for (TXemMapObjectMem *rec : objects)
            xem::freeObject(rec);
    }
    QByteArray write() const { return MapStreamWriter::write(header, streets, towns, objects); }
};

} // namespace

// Compares the writer's output byte for byte with a stream built by hand, without the reader. A
// mistake that the writer and the reader share would go unnoticed in the round trip below.
TEST(MapStreamWriter, MatchesTheVersion14Layout)
{
    TKartoidHeader header{};
    header.HeaderText.setBytes("GRADNIK MAP");
    // The version and the object count of 55 are stale on purpose. The expected bytes hold version
    // 14 and a count of 1.
    header.Version = 3;
    header.NameMap.setText(QStringLiteral("Город"));
    header.CreatedBy.setText(QStringLiteral("Автор"));
    // The values from here on must equal the defaults of HeaderFields, because the expected header
    // below changes just the counts and next IDs.
    header.Reserved1 = 7;
    header.Reserved2 = 9;
    header.Mashtab = 2000;
    header.Date = 45000.25;
    header.ObjectCount = 55;
    header.NextId = 1;
    header.Scale = 250.0;
    header.XWind = 10.5f;
    header.YWind = -20.25f;
    header.NextStreetId = 9;
    header.NextTownId = 5;
    header.Reserved3 = 0x33;
    XemDictionary streets, towns;
    // Added in the reverse of the expected order: the stream must list ЛЕНИНА (1) before МИРА (2),
    // so the writer cannot simply follow the order of adding.
    streets.add(QStringLiteral("МИРА"), 2);
    streets.add(QStringLiteral("ЛЕНИНА"), 1);
    towns.add(QStringLiteral("ГОРОД"), 1);

    RecordFields r = fields(41, cLine);
    r.penWidth = 2.5f;
    r.hasAddress = 1;
    r.hasExtra = 1;
    TXemMapObjectMem *rec = withExtra(withPoints(makeRecord(41, cLine), {{10, 20}, {30, 40}}), 41);
    // Replaces the values makeRecord() derived from the ID with those of RecordFields, so that
    // both sides describe the same object.
    rec->Reserved1 = r.reserved1;
    rec->Reserved2 = r.reserved2;
    rec->CentreX = r.centreX;
    rec->CentreY = r.centreY;
    rec->Ploskost = r.ploskost;
    rec->Category = r.category;
    rec->Locked = r.locked;
    rec->Alpha = r.alpha;
    rec->Pen = TXemMapPen{r.penColor, r.penStyle, r.penWidth, r.penFlags};
    rec->Brush = TXemMapBrush{r.brushColor, r.brushStyle};
    rec->HeightObject = r.height;
    AddressFields a;
    withAddress(rec, a.town, a.street, a.house.constData(), a.street1, a.house1.constData());
    TXemMapList objects{rec};

    const QByteArray written = MapStreamWriter::write(header, streets, towns, objects);

    StreamBuilder b(14);
    HeaderFields h;
    h.objectCount = 1;
    h.streetCount = 2;
    h.nextStreetId = 9;
    h.townCount = 1;
    h.nextTownId = 5;
    b.header(h);
    b.entry(1, QStringLiteral("ЛЕНИНА")).entry(2, QStringLiteral("МИРА")).entry(1, QStringLiteral("ГОРОД"));
    r.pointCount = 2;
    b.record(r).address(a).extra(41).points({{10, 20}, {30, 40}});
    // Compared as hex text with spaces, so a failure shows which byte differs.
    EXPECT_EQ(written.toHex(' '), b.bytes().toHex(' '));
    xem::freeObject(rec);
}

// The model goes through the writer and the reader and is then compared object by object, nested
// members included.
TEST(MapStreamWriter, EveryKindSurvivesTheRoundTrip)
{
    const SampleModel model;
    const QByteArray written = model.write();

    MapRead m;
    m.read(written);
    EXPECT_EQ(m.result.version, 14);
    EXPECT_FALSE(m.result.truncated);
    EXPECT_EQ(m.result.objectsDamaged, 0);
    EXPECT_EQ(+m.header.Version, 14);
    EXPECT_EQ(+m.header.ObjectCount, int(model.objects.size()));
    EXPECT_EQ(+m.header.StreetCount, 2);
    EXPECT_EQ(+m.header.TownCount, 1);
    EXPECT_EQ(m.header.NameMap.text(), QStringLiteral("Город"));
    EXPECT_EQ(+m.header.Scale, 333.0);
    EXPECT_EQ(+m.header.NextId, 77);
    EXPECT_EQ(m.streets.idOf(QStringLiteral("МИРА")), 2);
    EXPECT_EQ(m.towns.idOf(QStringLiteral("ГОРОД")), 1);
    ASSERT_EQ(m.objects.size(), model.objects.size());
    for (size_t i = 0; i < model.objects.size(); ++i)
        expectSameObject(*model.objects[i], m.at(i));

    // What was read writes back to the same bytes.
    EXPECT_EQ(MapStreamWriter::write(m.header, m.streets, m.towns, m.objects), written);
}

// With no objects the writer leaves out the dictionaries too, as the reader would not look at
// them. The header still states one street, yet the dictionary read back is empty.
TEST(MapStreamWriter, MapWithoutObjectsIsTheHeaderAlone)
{
    XemDictionary streets, towns;
    streets.add(QStringLiteral("ЛЕНИНА"), 1);
    TKartoidHeader header{};
    const QByteArray written = MapStreamWriter::write(header, streets, towns, {});
    EXPECT_EQ(written.size(), qsizetype(sizeof(TKartoidHeader)));
    MapRead m;
    m.read(written);
    EXPECT_TRUE(m.result.headerRead);
    EXPECT_EQ(+m.header.StreetCount, 1);
    EXPECT_EQ(m.streets.count(), 0);
}

// ---- Raw deflate -------------------------------------------------------------------------------

TEST(MapStreamDeflate, RoundTripAndDamage)
{
    QByteArray data;
    // Makes a mixed but repeatable pattern. The largest product, 199999 * 7919 = 1583792081, still
    // fits in a 32-bit int.
    for (int i = 0; i < 200000; ++i)
        data.append(char((i * 7919) >> (i % 5)));
    const QByteArray blob = xem::rawDeflate(data);
    ASSERT_FALSE(blob.isEmpty());
    // Raw deflate: no zlib header (0x78) in front.
    EXPECT_NE(uint8_t(blob[0]), 0x78);

    xem::InflateResult whole = xem::rawInflate(blob);
    EXPECT_TRUE(whole.inflated);
    EXPECT_TRUE(whole.complete);
    EXPECT_EQ(whole.data, data);

    // A cut blob yields the part it holds.
    xem::InflateResult part = xem::rawInflate(blob.left(blob.size() / 2));
    // For a cut blob, inflated says that usable output exists and complete says that the end was
    // reached. A caller must check both before it takes the data as whole.
    EXPECT_TRUE(part.inflated);
    EXPECT_FALSE(part.complete);
    EXPECT_GT(part.data.size(), 0);
    EXPECT_LT(part.data.size(), data.size());
    // The part must be an exact beginning of the data, with no filler behind it.
    EXPECT_EQ(part.data, data.left(part.data.size()));

    // No input, an invalid start and a blob with a zlib header in front must all fail. In 0xFF the
    // two block type bits are both set, a type that deflate reserves, so decoding stops at the
    // first byte.
    for (const QByteArray &bad : {QByteArray(), QByteArray("\xFF\xFF\xFF\xFF", 4), xem::rawDeflate(data).prepend("\x78\x9C")})
        EXPECT_FALSE(xem::rawInflate(bad).inflated) << bad.left(4).toHex().constData();
}

TEST(MapStreamDeflate, OutputGrowsPastThePresizeAndStopsAtTheCap)
{
    // Letters without long repeats, so the blob is large enough to start from the full pre-size.
    QByteArray big(xem::kInflatePresize + 1000000, '\0');
    uint32_t state = 12345;
    // The unsigned arithmetic wraps by definition, so the sequence is the same on each run. The
    // top 4 bits give 0 to 15, that is the letters a to p.
    for (char &c : big) {
        state = state * 1103515245u + 12345u;
        c = char('a' + (state >> 28));
    }
    const QByteArray blob = xem::rawDeflate(big, 1);
    // Checks the premise of the test. With a smaller blob the output would not start from the full
    // pre-size, and growing past it would go untested.
    ASSERT_GT(blob.size(), xem::kInflatePresize / 1040);
    const xem::InflateResult whole = xem::rawInflate(blob);
    EXPECT_TRUE(whole.complete);
    EXPECT_EQ(whole.data.size(), big.size());
    EXPECT_EQ(whole.data, big);

    // 1048576 bytes, well below the full output, so the cap and not the end of the data stops the
    // inflating.
    const qsizetype cap = 1 << 20;
    const xem::InflateResult capped = xem::rawInflate(blob, cap);
    EXPECT_TRUE(capped.inflated);
    EXPECT_FALSE(capped.complete);
    // The cap is not an exact length: the output may run over it by up to one chunk. A caller that
    // needs a strict size must cut the data itself.
    EXPECT_GE(capped.data.size(), cap);
    EXPECT_LE(capped.data.size(), cap + xem::kInflateChunk);
}
