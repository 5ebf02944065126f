// Loading map streams and blobs into the map control: state before and after, events, progress.

#include "StreamBuilder.h"

#include "Kartoid.h"
#include "MapObjects.h"
#include "RawDeflate.h"
#include "platform/MessageHook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace streamtest;

namespace {

// Fills in only the id and the kind; the other fields keep the RecordFields defaults, so a test
// sets just what it depends on.
RecordFields fields(int id, int kind)
{
    RecordFields r;
    r.id = id;
    r.kind = uint8_t(kind);
    return r;
}

// A version-14 stream of `count` one-point objects.
QByteArray pixels(int count, int version = 14)
{
    // Object i gets ID i + 1 and the point (i, i), so position and ID can be checked against each
    // other: Object(9) has ID 10.
    StreamBuilder b(version);
    HeaderFields h;
    h.objectCount = count;
    b.header(h);
    for (int i = 0; i < count; ++i)
        b.pointObject(fields(i + 1, cPixel), {{float(i), float(i)}});
    return b.bytes();
}

// A small version-14 city: a building with an address, a group with a text and a picture, a note.
QByteArray smallCity()
{
    StreamBuilder b(14);
    HeaderFields h;
    // Counts top-level records only: the building, the group and the note. The text and the
    // picture inside the group are not included.
    h.objectCount = 3;
    h.streetCount = 2;
    h.nextStreetId = 3;
    h.townCount = 1;
    h.nextTownId = 2;
    h.scale = 250.0;
    // The order of writing is the stream's layout: header, street entries, town entries, then
    // objects. Nothing but the header's counts separates the two dictionaries, so with streetCount
    // 2 the third entry is the town.
    b.header(h);
    // Names as the dictionaries keep them (upper case), so a saved copy is byte for byte the same.
    b.entry(1, QStringLiteral("ЛЕНИНА")).entry(2, QStringLiteral("МИРА")).entry(1, QStringLiteral("ГОРОД"));

    RecordFields house = fields(1, cPolygon);
    // Half of this width, 1, is what the load test expects to be added on each side of the 0..10
    // square.
    house.penWidth = 2;
    house.hasAddress = 1;
    house.hasExtra = 1;
    b.pointObject(house, {{0, 0}, {10, 0}, {10, 10}});

    RecordFields group = fields(2, cGroup);
    // For a group this is the number of members, and the members' own records must follow
    // directly.
    group.pointCount = 2;
    group.penWidth = 0;
    b.record(group);
    const QString label = QStringLiteral("Площадь");
    RecordFields text = fields(3, cText);
    // A text has no point list; the same field carries the size of its stored data, so it has to
    // be computed from the very label written below.
    text.pointCount = StreamBuilder::storedTextSize(label);
    b.record(text).storedText(20, 20, 0, 0, 12.0f, label);
    RecordFields pic = fields(4, cBitmap);
    pic.pointCount = 42;
    b.record(pic).picture({{30, 30}, {40, 30}, {40, 35}, {30, 35}}, 1, 0, 0, QByteArray("\xFF\xD8\xFF jpeg", 8));

    const QString memo = QStringLiteral("Заметка");
    RecordFields note = fields(5, cZametka);
    note.pointCount = StreamBuilder::storedNoteSize(memo);
    // At (-5, 50) the note is the leftmost object and lies below the others' anchors, so it
    // decides the extent's left edge and pushes the bottom to at least 50.
    b.record(note).storedNote(-5, 50, QStringLiteral("DEFAULT"), QStringLiteral("3"), memo);
    return b.bytes();
}

// Loads into one map while recording what the control reports: event names in order, progress
// percentages, message texts and the mpLocked option as seen from inside a load. The tests compare
// these logs with the resulting model.
class KartoidLoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        messages::setHook([this](messages::Kind, const QString &, const QString &text) { messages.push_back(text); return true; });
        map.OnBeforeLoad = [this](TKartoid *) {
            events.push_back("before");
            // Sampled during the event, because the option is set back by the time LoadFromStream
            // returns.
            lockedDuringLoad = map.Options().mpLocked();
        };
        map.OnAfterLoad = [this](TKartoid *) { events.push_back("after"); };
        map.OnProgress = [this](TKartoid *, int percent) {
            events.push_back("progress " + std::to_string(percent));
            percents.push_back(percent);
        };
    }
    // The hook is not part of the map and captures this fixture, so it is removed before the
    // members it writes to are destroyed.
    void TearDown() override { messages::setHook({}); }

    TKartoid map;
    std::vector<std::string> events;
    std::vector<int> percents;
    std::vector<QString> messages;
    // Starts as true so that the check for false also fails if OnBeforeLoad never ran.
    bool lockedDuringLoad = true;
};

} // namespace

// Puts the control in a used state first (locked, indexed, an object appended with undo armed),
// then loads another map and checks which state is dropped and which comes back.
TEST_F(KartoidLoad, ReplacesTheModelAndRestoresTheControlsState)
{
    map.LoadFromStream(pixels(5));
    map.Options().setmpLocked(true);
    map.setUseIndex(true);
    map.setInstrument(iPixel);
    map.ArmUndoAppend();
    map.NewObject();
    map.SetPoint(0, 500, 500);
    map.PostObject();
    ASSERT_EQ(map.ObjectCount(), 6);
    // Drops the events of the first load, so the list below belongs to the second one alone.
    events.clear();

    map.LoadFromStream(smallCity());

    // Three objects never reach the hundred that triggers a report in between, so only the closing
    // 100 appears.
    EXPECT_EQ(events, std::vector<std::string>({"before", "progress 100", "after"}));
    EXPECT_FALSE(lockedDuringLoad);
    EXPECT_TRUE(map.Options().mpLocked());
    EXPECT_EQ(map.UndoCount(), 0);
    EXPECT_FALSE(map.BufferValid());
    ASSERT_EQ(map.ObjectCount(), 3);
    // The unary plus makes a temporary copy, so the macro's const reference binds to that and not
    // to the record's own field.
    EXPECT_EQ(+map.Header().ObjectCount, 3);
    // Three objects give 3 here, not 100: this is no percentage, unlike the value passed to
    // OnProgress.
    EXPECT_EQ(map.LoadProgress(), 3);
    EXPECT_EQ(map.StreetDict().count(), 2);
    EXPECT_EQ(map.TownDict().count(), 1);
    EXPECT_EQ(map.NameMap(), QStringLiteral("Город"));

    // Bounds measured from the points and widened by half the pen; the extent encloses all.
    const TXemMapObjectMem *house = map.Object(0);
    // The points span 0 to 10 and the pen is 2 wide: 0 - 1 = -1 at corner 0 and 10 + 1 = 11 at the
    // opposite corner 2.
    EXPECT_EQ(+house->Corners[0].X, -1.0f);
    EXPECT_EQ(+house->Corners[0].Y, -1.0f);
    EXPECT_EQ(+house->Corners[2].X, 11.0f);
    EXPECT_EQ(+house->Corners[2].Y, 11.0f);
    const TXemMapObjectMem *group = map.Object(1);
    EXPECT_EQ(+group->Corners[0].X, 20.0f); // the text's anchor, left of the picture
    EXPECT_GE(+group->Corners[2].Y, 35.0f);  // the picture's lower edge
    // The left edge comes from the note at x = -5, the upper one from the building's widened box
    // at -1.
    EXPECT_EQ(map.MapExtent().MinX, -5.0f);
    EXPECT_EQ(map.MapExtent().MinY, -1.0f);
    EXPECT_GE(map.MapExtent().MaxY, 50.0f);

    // The index was in use before, so it is rebuilt over the new objects.
    EXPECT_TRUE(map.UseIndex());
    map.MapIndex().QueryRect(0, 0, 5, 5);
    EXPECT_NE(std::find(map.MapIndex().Result().begin(), map.MapIndex().Result().end(), 0),
              map.MapIndex().Result().end());
    // A far-away query must come back empty, which shows that the index really selects and does
    // not just return every object.
    map.MapIndex().QueryRect(50000, 50000, 51000, 51000);
    EXPECT_TRUE(map.MapIndex().Result().empty());

    EXPECT_EQ(map.Scale(), 250.0);
    EXPECT_TRUE(messages.empty());
}

TEST_F(KartoidLoad, AllMapAfterLoadShowsTheWholeExtent)
{
    // The size is set before loading, since the scale that fits the extent depends on it.
    map.resize(200, 100);
    map.Options().setmpAllMapAfterLoad(true);
    map.LoadFromStream(smallCity());
    float cx = 0, cy = 0;
    map.GetCenter(cx, cy);
    const TXemMapExtent e = map.MapExtent();
    EXPECT_NEAR(cx, (e.MinX + e.MaxX) / 2, 0.01);
    EXPECT_NEAR(cy, (e.MinY + e.MaxY) / 2, 0.01);
    // The stream's own scale of 250 must have given way to the one computed for the window.
    EXPECT_NE(map.Scale(), 250.0);
}

// The stored corners (-100 to 100) disagree with the points (1, 2) and (3, 4) on purpose, so the
// result tells which source was used: 100 for the right edge if stored, 3 if measured.
TEST_F(KartoidLoad, StoredCornersAreKeptUpToVersion7)
{
    for (int version : {4, 7, 8}) {
        StreamBuilder b(version);
        HeaderFields h;
        h.objectCount = 1;
        b.header(h);
        RecordFields r = fields(1, cPolygon);
        // Without a pen the measured box is exactly that of the points.
        r.penWidth = 0;
        r.corners[0] = {-100, -100};
        r.corners[2] = {100, 100};
        b.pointObject(r, {{1, 2}, {3, 4}});
        map.LoadFromStream(b.bytes());
        ASSERT_EQ(map.ObjectCount(), 1) << version;
        EXPECT_EQ(+map.Object(0)->Corners[0].X, version <= 7 ? -100.0f : 1.0f) << version;
        EXPECT_EQ(+map.Object(0)->Corners[2].Y, version <= 7 ? 100.0f : 4.0f) << version;
        EXPECT_EQ(map.MapExtent().MaxX, version <= 7 ? 100.0f : 3.0f) << version;
    }
}

// A report comes after each full hundred objects and once more at the end. For 250 objects:
// 100/250 = 40, 200/250 = 80, then 100. With exactly 100 objects the last two coincide, so 100 is
// reported twice.
TEST_F(KartoidLoad, ProgressIsReportedEveryHundredObjects)
{
    struct Case {
        int version;
        int objects;
        // 0 means no limit.
        int limit;
        std::vector<int> percents;
    };
    const Case cases[] = {
        {14, 250, 0, {40, 80, 100}},
        {14, 100, 0, {100, 100}},
        {13, 150, 0, {67, 100}},
        // Halves round to even.
        {14, 800, 0, {12, 25, 38, 50, 62, 75, 88, 100, 100}},
        // The count becomes the number read only after the last object.
        {14, 250, 150, {40, 100}},
        {14, 0, 0, {100}},
    };
    for (const Case &c : cases) {
        percents.clear();
        map.LoadFromStream(pixels(c.objects, c.version), false, c.limit);
        EXPECT_EQ(percents, c.percents) << c.version << " " << c.objects << " limit " << c.limit;
    }
    EXPECT_EQ(map.LoadProgress(), 100); // an empty map counts as fully loaded
}

// The first ten of 500 records are kept in stream order, and the header's count is brought down to
// match the list.
TEST_F(KartoidLoad, Version14LimitSetsTheObjectCount)
{
    map.LoadFromStream(pixels(500), false, 10);
    EXPECT_EQ(map.ObjectCount(), 10);
    EXPECT_EQ(+map.Header().ObjectCount, 10);
    EXPECT_EQ(+map.Object(9)->ID, 10);
}

TEST_F(KartoidLoad, UnknownVersionLeavesAnEmptyMapSilently)
{
    // A good map goes in first, so the emptiness checked below is the work of the failed load.
    map.LoadFromStream(smallCity());
    ASSERT_EQ(map.ObjectCount(), 3);
    QByteArray stream = smallCity();
    // Changes only the version byte; the rest is still a valid version-14 stream.
    stream[41] = 15;
    events.clear();
    map.LoadFromStream(stream);
    EXPECT_EQ(map.ObjectCount(), 0);
    EXPECT_EQ(map.StreetDict().count(), 0);
    EXPECT_TRUE(map.NameMap().isEmpty());
    EXPECT_EQ(+map.Header().Version, 0);
    EXPECT_EQ(events, std::vector<std::string>({"before", "progress 100", "after"}));
    EXPECT_TRUE(messages.empty());

    // No bytes at all is handled the same way: an empty map and no message.
    map.LoadFromStream(QByteArray());
    EXPECT_EQ(map.ObjectCount(), 0);
    EXPECT_TRUE(messages.empty());
}

TEST_F(KartoidLoad, BlobLoadsLikeTheInflatedStream)
{
    const QByteArray raw = smallCity();
    map.LoadFromStream(raw);
    TKartoid fromBlob;
    ASSERT_TRUE(fromBlob.LoadFromBlob(xem::rawDeflate(raw)));
    EXPECT_EQ(fromBlob.ObjectCount(), map.ObjectCount());
    // Comparing the saved streams covers everything the format stores; the extent is compared
    // separately below.
    EXPECT_EQ(fromBlob.SaveToStream(), map.SaveToStream());
    EXPECT_EQ(fromBlob.MapExtent().MinX, map.MapExtent().MinX);
    EXPECT_EQ(fromBlob.MapExtent().MaxY, map.MapExtent().MaxY);

    // A blob that does not inflate leaves the loaded map as it was.
    EXPECT_FALSE(fromBlob.LoadFromBlob(QByteArray("\xFF\xFF not deflate", 14)));
    EXPECT_EQ(fromBlob.ObjectCount(), 3);
}

TEST_F(KartoidLoad, SavedStreamLoadsToTheSameModel)
{
    map.LoadFromStream(smallCity());
    const QByteArray saved = map.SaveToStream();
    const QByteArray original = smallCity();
    // Sizes must agree first, or the byte loop could read past the end of the shorter array.
    ASSERT_EQ(saved.size(), original.size());
    for (qsizetype i = 0; i < saved.size(); ++i)
        ASSERT_EQ(saved[i], original[i]) << "byte " << i;

    TKartoid copy;
    copy.LoadFromStream(saved);
    ASSERT_EQ(copy.ObjectCount(), map.ObjectCount());
    for (int i = 0; i < map.ObjectCount(); ++i)
        for (int k = 0; k < 4; ++k) {
            // Corners are measured again when a version-14 stream loads, so equal bytes alone do
            // not show that they agree.
            EXPECT_EQ(+copy.Object(i)->Corners[k].X, +map.Object(i)->Corners[k].X);
            EXPECT_EQ(+copy.Object(i)->Corners[k].Y, +map.Object(i)->Corners[k].Y);
        }
    EXPECT_EQ(copy.SaveToStream(), saved);
}
