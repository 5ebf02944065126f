// The edit buffer and the object operations of the map control.

#include "Kartoid.h"
#include "MapObjects.h"
#include "platform/MessageHook.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A map control with the error boxes caught instead of shown.
class ModelTest : public ::testing::Test
{
protected:
    // Each test gets a new control. Message texts are collected in the fixture, so a test can
    // compare them and no box waits for a click.
    void SetUp() override
    {
        messages::setHook([this](messages::Kind, const QString &, const QString &text) { messages << text; return true; });
        map = std::make_unique<TKartoid>();
    }
    // Takes the hook away while the message list it captures still exists.
    void TearDown() override { messages::setHook({}); }

    // Appends a polygon through the edit buffer and returns its index.
    int addPolygon(std::initializer_list<TXemPoint> pts, int category = 0)
    {
        // The instrument comes before NewObject, which derives the new object's kind from it.
        map->setInstrument(iPolygon);
        map->NewObject();
        map->BufferObject().Category = category;
        int i = 0;
        // Each index equals the current point count, so every SetPoint appends.
        for (const TXemPoint &p : pts)
            map->SetPoint(i++, p.X, p.Y);
        map->PostObject();
        // After a post that stored something this is the record's position in the object list. A
        // post that stored nothing has no such record, so callers expecting that must check
        // ObjectCount instead.
        return map->BufferIndex();
    }

    // Posts a text anchored at (100, 200), which several tests rely on. The angle is in tenths of
    // a degree, so 900 is a quarter turn.
    int addText(const QString &text, float size, int angle = 0)
    {
        map->setInstrument(iText);
        map->NewObject();
        TXemMapText t;
        t.X = 100;
        t.Y = 200;
        t.FontSize = size;
        t.Angle = angle;
        t.Text = text;
        map->SetBufferText(t);
        map->PostObject();
        return map->BufferIndex();
    }

    QStringList messages;
    // Held by pointer so that a test can destroy the control early, as the linked-map test does.
    // Declared after the message list, it is also destroyed before it.
    std::unique_ptr<TKartoid> map;
};

// Rectangles are kept as polygons, and instruments that draw nothing of their own, iPick and
// iMeasure, fall back to a polygon too.
TEST_F(ModelTest, NewObjectTakesKindFromInstrument)
{
    const struct {
        TInstrument instrument;
        int kind;
    } cases[] = {{iPolygon, cPolygon}, {iRectangle, cPolygon}, {iLine, cLine},       {iPixel, cPixel},
                 {iBezier, cBezier},   {iBezierFill, cBezierFill}, {iEllipse, cEllipse}, {iText, cText},
                 {iBitmap, cBitmap},   {iZametka, cZametka},   {iPick, cPolygon},    {iMeasure, cPolygon}};
    for (const auto &c : cases) {
        map->setInstrument(c.instrument);
        map->NewObject();
        EXPECT_EQ(map->BufferObject().Kind, c.kind) << "instrument " << c.instrument;
        EXPECT_EQ(map->BufferObject().Alpha, 255);
        EXPECT_EQ(map->BufferObject().Pen.Color, 0xFFFFFF);
        EXPECT_EQ(map->BufferObject().Brush.Style, 1);
        EXPECT_TRUE(map->BufferValid());
        // An index one past the last object marks the buffer as new. Nothing is posted in this
        // loop, so both sides stay 0 and each NewObject simply replaces the buffer before it.
        EXPECT_EQ(map->BufferIndex(), map->ObjectCount());
    }
}

// An object with no points, or a text with no characters, is dropped at PostObject, and the
// header's count stays in step with the list. The polygon at the end shows that the refusals leave
// the control usable.
TEST_F(ModelTest, PostWithoutPointsOrTextStoresNothing)
{
    map->setInstrument(iPolygon);
    map->NewObject();
    map->PostObject();
    EXPECT_EQ(map->ObjectCount(), 0);
    EXPECT_EQ(map->Header().ObjectCount, 0);

    // The text has an anchor and a size, so only its missing characters can be why it is not
    // stored.
    addText(QString(), 12);
    EXPECT_EQ(map->ObjectCount(), 0);
    EXPECT_EQ(map->Header().ObjectCount, 0);

    addPolygon({{0, 0}, {10, 0}, {10, 10}});
    EXPECT_EQ(map->ObjectCount(), 1);
    EXPECT_EQ(map->Header().ObjectCount, 1);
}

TEST_F(ModelTest, PostAppendsWithIdsBoundsCentreAndExtent)
{
    // Seeding the counter shows the rule: the record takes the current NextId, 41, and the header
    // moves on to 42.
    map->Header().NextId = 41;
    const int i = addPolygon({{0, 0}, {10, 0}, {10, 20}});
    const TXemMapObjectMem *rec = map->Object(i);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->ID, 41);
    EXPECT_EQ(map->Header().NextId, 42);
    EXPECT_FLOAT_EQ(rec->Corners[2].X, 10);
    EXPECT_FLOAT_EQ(rec->Corners[2].Y, 20);
    // The centre is the middle of the box: (0 + 10) / 2 = 5 and (0 + 20) / 2 = 10.
    EXPECT_FLOAT_EQ(rec->CentreX, 5);
    EXPECT_FLOAT_EQ(rec->CentreY, 10);
    EXPECT_FLOAT_EQ(map->MapExtent().MaxY, 20);

    // A text's centre is its corner 0, its anchor.
    const int t = addText(QStringLiteral("Ленина"), 12);
    EXPECT_FLOAT_EQ(map->Object(t)->CentreX, 100);
    EXPECT_FLOAT_EQ(map->Object(t)->CentreY, 200);
}

// Neither call has an object in the edit buffer, as NewObject and EditObject were not called. Each
// must report that once and leave the map empty.
TEST_F(ModelTest, BufferErrorsGoThroughTheHook)
{
    map->PostObject();
    map->CloneObject(1, 1);
    ASSERT_EQ(messages.size(), 2);
    // The two texts differ by the space after the first word and are compared exactly, so they
    // cannot share one constant.
    EXPECT_EQ(messages[0], QStringLiteral("Ошибка ! Нет объекта в буфере редактирования !"));
    EXPECT_EQ(messages[1], QStringLiteral("Ошибка! Нет объекта в буфере редактирования !"));
    EXPECT_EQ(map->ObjectCount(), 0);
}

// Typed addresses are tidied when posted: streets are trimmed, put in upper case and stored as
// dictionary ids, while house numbers are trimmed and cut but keep their case, as "12а" does. Each
// case is read back twice, from the stored block and through the edit buffer.
TEST_F(ModelTest, AddressesAreStoredThroughTheDictionaries)
{
    struct Case {
        TAdres in;
        QString street, house, street1, house1;
        // False for the last case: a house number with no street, and only blanks in the first
        // field, is no address.
        bool hasAddress;
    };
    const Case cases[] = {
        {{QString(), QStringLiteral(" ленина "), QStringLiteral(" 12а "), QString(), QString()},
         QStringLiteral("ЛЕНИНА"), QStringLiteral("12а"), QString(), QString(), true},
        // Only the second street: it becomes the main one.
        {{QString(), QString(), QString(), QStringLiteral("Мира"), QStringLiteral("7")},
         QStringLiteral("МИРА"), QStringLiteral("7"), QString(), QString(), true},
        // A corner building.
        {{QString(), QStringLiteral("Ленина"), QStringLiteral("1"), QStringLiteral("Мира"), QStringLiteral("2")},
         QStringLiteral("ЛЕНИНА"), QStringLiteral("1"), QStringLiteral("МИРА"), QStringLiteral("2"), true},
        // House numbers are cut to 12 characters.
        {{QString(), QStringLiteral("Мира"), QStringLiteral("1234567890123456"), QString(), QString()},
         QStringLiteral("МИРА"), QStringLiteral("123456789012"), QString(), QString(), true},
        {{QStringLiteral("  "), QString(), QStringLiteral("5"), QString(), QString()}, QString(), QString(),
         QString(), QString(), false},
    };
    for (const Case &c : cases) {
        map->setInstrument(iPolygon);
        map->NewObject();
        // One point is enough for PostObject to store the object.
        map->SetPoint(0, 1, 1);
        map->BufferAddress() = c.in;
        map->PostObject();
        const TXemMapObjectMem *rec = map->Object(map->BufferIndex());
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(bool(rec->HasAddress), c.hasAddress) << c.in.House.toStdString();
        if (!c.hasAddress) {
            // Flag and pointer must agree. The continue then keeps the checks below from following
            // a null block.
            EXPECT_EQ(rec->AddressBlock, nullptr);
            continue;
        }
        const TXemMapAddress a = *rec->AddressBlock;
        EXPECT_EQ(map->StreetName(a.StreetId), c.street);
        EXPECT_EQ(a.House.text(), c.house);
        if (c.street1.isEmpty()) {
            // -1 stands for "no such street"; the town below uses the same mark.
            EXPECT_EQ(a.Street1Id, -1);
        } else {
            EXPECT_EQ(map->StreetName(a.Street1Id), c.street1);
        }
        EXPECT_EQ(a.House1.text(), c.house1);
        EXPECT_EQ(a.TownId, -1);

        // Editing turns the ids back into names, so the buffer shows the tidied form and not what
        // was typed.
        map->EditObject(map->BufferIndex());
        EXPECT_EQ(map->BufferAddress().Street, c.street);
        EXPECT_EQ(map->BufferAddress().House, c.house);
    }
}

// First gives a stored object an address, then posts it with an empty one. The flag has to be
// cleared along with the pointer, since other code may look at either.
TEST_F(ModelTest, ClearingAnAddressOfAStoredObjectFreesIt)
{
    const int i = addPolygon({{0, 0}, {1, 1}});
    map->EditObject(i);
    map->BufferAddress().Street = QStringLiteral("Мира");
    map->PostObject();
    ASSERT_TRUE(map->Object(i)->HasAddress);
    map->EditObject(i);
    map->BufferAddress() = TAdres();
    map->PostObject();
    EXPECT_FALSE(map->Object(i)->HasAddress);
    EXPECT_EQ(map->Object(i)->AddressBlock, nullptr);
}

TEST_F(ModelTest, EmptyingAStoredTextKeepsThePreviousVersion)
{
    const int i = addText(QStringLiteral("Парк"), 12);
    map->EditObject(i);
    TXemMapText t;
    // Reads the stored text back, so that only its characters change below and the anchor, size
    // and angle stay.
    ASSERT_TRUE(map->GetBufferText(t));
    t.Text.clear();
    // The buffer accepts an empty text; it is PostObject that declines to write it over the stored
    // one.
    ASSERT_TRUE(map->SetBufferText(t));
    map->PostObject();
    EXPECT_EQ(xem::decodeText(*map->Object(i)).Text, QStringLiteral("Парк"));

    // Changing it for real replaces the stored record.
    map->EditObject(i);
    t.Text = QStringLiteral("Сквер");
    map->SetBufferText(t);
    map->PostObject();
    EXPECT_EQ(xem::decodeText(*map->Object(i)).Text, QStringLiteral("Сквер"));
    // For a text this field is a size: the five letters of the new word plus the fixed overhead. A
    // record still sized for the old four-letter word would fail here.
    EXPECT_EQ(map->Object(i)->PointCount, 5 + kTextRecordOverhead);
}

// Sizes 250 and 2.5 are chosen as a pair: 2.5 x 100 = 250, so both are measured with the same font
// and differ only by the division by 100.
TEST_F(ModelTest, TextBoxIsMeasuredAtTheRightFontHeight)
{
    // Below 10 units the font is built 100 times larger and the box divided by 100.
    const int big = addText(QStringLiteral("Улица Ленина"), 250);
    const int small = addText(QStringLiteral("Улица Ленина"), 2.5f);
    const int ten = addText(QStringLiteral("Улица Ленина"), 10);
    // Corner 0 to corner 1 is the box's upper edge, so this is the width as long as the text is
    // not turned.
    auto width = [&](int i) { return map->Object(i)->Corners[1].X - map->Object(i)->Corners[0].X; };
    EXPECT_GT(width(big), 0);
    EXPECT_NEAR(width(small), width(big) / 100, 0.01);
    EXPECT_GT(width(ten), width(small));
    // Size 10 should give about 10/250 = 0.04 of the big width, and the bound of 0.15 leaves room
    // for rounding at small font sizes. Measured at 1000 and not scaled back, it would be about
    // four times the big width.
    EXPECT_LT(width(ten), width(big) / 10 * 1.5); // measured near size 10, not at 1000

    // A turned text turns its box about the anchor: 90 degrees counter-clockwise on the screen.
    const int turned = addText(QStringLiteral("Мост"), 20, 900);
    const TXemMapObjectMem *rec = map->Object(turned);
    // The upper edge now runs straight up from the anchor: x stays 100 and y falls below 200, as y
    // grows downwards.
    EXPECT_NEAR(rec->Corners[1].X, 100, 0.01);
    EXPECT_LT(rec->Corners[1].Y, 200);
}

// An index past the end never leaves a gap. The points go (1,1), then (1,1) (2,2), then (3,3)
// (2,2) after the overwrite, and (3,3) (4,4) (2,2) after the insertion.
TEST_F(ModelTest, PointOperations)
{
    map->setInstrument(iLine);
    map->NewObject();
    EXPECT_TRUE(map->SetPoint(5, 1, 1)); // no points yet: one point is created
    EXPECT_TRUE(map->SetPoint(9, 2, 2)); // past the end: appended, exactly one
    EXPECT_EQ(map->BufferObject().PointCount, 2);
    EXPECT_TRUE(map->SetPoint(0, 3, 3)); // overwrite
    EXPECT_TRUE(map->InsertPoint(1, 4, 4));
    float x = 0, y = 0;
    const float expected[][2] = {{3, 3}, {4, 4}, {2, 2}};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(map->GetPoint(i, x, y));
        EXPECT_FLOAT_EQ(x, expected[i][0]);
        EXPECT_FLOAT_EQ(y, expected[i][1]);
    }
    // The index equal to the count is already out of range.
    EXPECT_FALSE(map->GetPoint(3, x, y));
    EXPECT_TRUE(map->DeletePoint(1));
    EXPECT_TRUE(map->DeletePoint(0));
    // Index 0 again, because the remaining point moved down after the previous deletion.
    EXPECT_TRUE(map->DeletePoint(0));
    EXPECT_EQ(map->BufferObject().PointCount, 0);
    // Taking away the last point also drops the data block, so an empty object has a null pointer
    // and not a block of zero points.
    EXPECT_EQ(map->BufferObject().ShapeData, nullptr);

    // Groups, notes and pictures have no points.
    for (TInstrument instrument : {iZametka, iBitmap}) {
        map->setInstrument(instrument);
        map->NewObject();
        EXPECT_FALSE(map->SetPoint(0, 1, 1));
        EXPECT_FALSE(map->InsertPoint(0, 1, 1));
    }
}

// Refusal takes both the object's own Locked flag and the control's mpLocked option. With the
// option off, the same object, still flagged, can be deleted.
TEST_F(ModelTest, LockedObjectsAreRefusedUnderMpLocked)
{
    const int i = addPolygon({{0, 0}, {5, 5}});
    map->Object(i)->Locked = 1;
    map->Options().setmpLocked(true);
    map->EditObject(i);
    EXPECT_FALSE(map->SetPoint(0, 9, 9));
    // The call returns nothing, so the unchanged count is the only sign that it was refused.
    map->DeleteObject(i, true);
    EXPECT_EQ(map->ObjectCount(), 1);

    map->Options().setmpLocked(false);
    map->DeleteObject(i, true);
    EXPECT_EQ(map->ObjectCount(), 0);
}

// Covers what has to follow a deletion: both events get the removed record, the edit buffer no
// longer refers to it, and the extent and the header's count shrink with the list.
TEST_F(ModelTest, DeleteFiresEventsAndFixesTheBuffer)
{
    addPolygon({{0, 0}, {1, 1}});
    const int last = addPolygon({{5, 5}, {9, 9}});
    int before = -1, after = -1;
    map->OnBeforeDelete = [&](const TXemMapObjectMem &rec) { before = rec.ID; };
    map->OnAfterDelete = [&](const TXemMapObjectMem &rec) { after = rec.ID; };
    // Read beforehand, since this position no longer exists after the deletion.
    const int id = map->Object(last)->ID;
    map->DeleteObject(last, true);
    EXPECT_EQ(before, id);
    EXPECT_EQ(after, id);
    // The index steps back from 1 to the remaining object at 0, but the buffer's content does not
    // count as valid until something is edited again.
    EXPECT_EQ(map->BufferIndex(), 0);
    EXPECT_FALSE(map->BufferValid());
    // The larger polygon reached 9, so the extent must be measured anew; merely growing it would
    // leave 9 here.
    EXPECT_FLOAT_EQ(map->MapExtent().MaxX, 1);

    map->DeleteObject(0, true);
    // With no object left to step back to, the index becomes -1.
    EXPECT_EQ(map->BufferIndex(), -1);
    EXPECT_EQ(map->Header().ObjectCount, 0);
    map->DeleteObject(0, true); // out of range: nothing happens
    map->DeleteObject(-1, true);
}

// Clones a group and checks that the copy is deep: its own ID, new member IDs, moved points and
// separate member records.
TEST_F(ModelTest, CloningAGroupGivesMembersFreshIds)
{
    // Build a group by hand: two polygon members.
    map->setInstrument(iPolygon);
    map->NewObject();
    TXemMapObjectMem &g = map->BufferObject();
    g.Kind = cGroup;
    // The list and its records are not freed by the test; they go with the group once ShapeData
    // points to them.
    auto *members = new TXemMapList;
    for (int m = 0; m < 2; ++m) {
        TXemMapObjectMem *rec = xem::allocRecord();
        rec->Kind = cPolygon;
        // Both members carry the same ID on purpose, so copied IDs would show up as duplicates
        // below.
        rec->ID = 7;
        auto *pts = static_cast<TXemPoint *>(xem::allocBlock(2 * sizeof(TXemPoint)));
        pts[0] = {float(m * 10), 0};
        pts[1] = {float(m * 10 + 5), 5};
        rec->ShapeData = pts;
        rec->PointCount = 2;
        members->push_back(rec);
    }
    g.ShapeData = members;
    // For a group this must equal the number of members in the list, not a number of points.
    g.PointCount = 2;
    map->PostObject();
    ASSERT_EQ(map->ObjectCount(), 1);
    // Taken after the post, which has already used an ID for the group itself.
    const int nextBefore = map->Header().NextId;

    // CloneObject works from the edit buffer, so the group has to be loaded into it first.
    map->EditObject(0);
    map->CloneObject(100, 50); // pixels at scale 100 = world units
    ASSERT_EQ(map->ObjectCount(), 2);
    const TXemMapObjectMem *copy = map->Object(1);
    EXPECT_EQ(copy->ID, nextBefore);
    const TXemMapList *copied = xem::members(*copy);
    ASSERT_EQ(copied->size(), 2u);
    // Starts with the group's own ID, so a member can clash neither with the group nor with
    // another member.
    QSet<int> ids{copy->ID};
    for (const TXemMapObjectMem *m : *copied) {
        EXPECT_FALSE(ids.contains(m->ID));
        ids.insert(m->ID);
        EXPECT_GT(m->ID, copy->ID);
    }
    // The counter must end beyond every ID handed out, or the next object would repeat one.
    EXPECT_GT(map->Header().NextId, *std::max_element(ids.begin(), ids.end()));
    // Members moved; the original stays where it was and owns separate data.
    EXPECT_FLOAT_EQ(xem::points(*copied->front())[0].X, 100);
    EXPECT_FLOAT_EQ(xem::points(*copied->front())[0].Y, 50);
    EXPECT_FLOAT_EQ(xem::points(*xem::members(*map->Object(0))->front())[0].X, 0);
    EXPECT_NE(copied->front(), xem::members(*map->Object(0))->front());
}

// The index finds objects by their position in the list, so every reordering has to update it. The
// three polygons lie 2000 units apart, so a query on one box tells them apart.
TEST_F(ModelTest, BringToFrontAndSendToBackReorderAndKeepTheIndex)
{
    map->setUseIndex(true);
    addPolygon({{0, 0}, {1, 1}});
    addPolygon({{2000, 2000}, {2001, 2001}});
    addPolygon({{4000, 4000}, {4001, 4001}});
    const int idA = map->Object(0)->ID, idC = map->Object(2)->ID;
    map->EditObject(0);
    // The front is the end of the list: A B C becomes B C A.
    map->BringToFront(0);
    EXPECT_EQ(map->Object(2)->ID, idA);
    // Moving C to the start turns B C A into C B A.
    map->SendToBack(1); // the old last one (C) is at 1 now
    EXPECT_EQ(map->Object(0)->ID, idC);
    // Each object is still found in the cell of its own box.
    for (int i = 0; i < 3; ++i) {
        const TXemMapObjectMem *rec = map->Object(i);
        map->MapIndex().QueryRect(rec->Corners[0].X, rec->Corners[0].Y, rec->Corners[2].X, rec->Corners[2].Y);
        const auto &r = map->MapIndex().Result();
        // The query result holds list positions, so an entry left from before the moves would give
        // the wrong number.
        EXPECT_NE(std::find(r.begin(), r.end(), i), r.end()) << i;
    }
}

TEST_F(ModelTest, RotatingATextRecomputesItsAngle)
{
    const int i = addText(QStringLiteral("Мост"), 20);
    map->EditObject(i);
    // The turn is about the text's own anchor, so only the angle changes: 90 degrees become 900
    // tenths.
    map->RotateBufferObject(90, 100, 200);
    map->PostObject();
    EXPECT_EQ(xem::decodeText(*map->Object(i)).Angle, 900);
    // Tiny turns leave texts alone.
    map->EditObject(i);
    map->RotateBufferObject(0.05, 0, 0);
    // Read from the buffer, because this turn was never posted.
    EXPECT_EQ(xem::decodeText(map->BufferObject()).Angle, 900);
}

TEST_F(ModelTest, RotatingAnObjectTurnsItsLocalCentreWithIt)
{
    // A square around (15, 5): after a quarter turn about the origin its centre lies at (5, -15),
    // the middle of its turned corners.
    const int i = addPolygon({ { 10, 0 }, { 20, 0 }, { 20, 10 }, { 10, 10 } });
    map->EditObject(i);
    map->RotateBufferObject(90, 0, 0);
    map->PostObject();
    const TXemMapObjectMem *rec = map->Object(i);
    // Opposite corners give the middle however the box was turned. The turn takes (x, y) to (y,
    // -x), so (10, 0) goes to (0, -10) and (20, 10) to (10, -20), with (5, -15) halfway.
    const float middleX = (rec->Corners[0].X + rec->Corners[2].X) / 2;
    const float middleY = (rec->Corners[0].Y + rec->Corners[2].Y) / 2;
    EXPECT_NEAR(rec->CentreX, middleX, 1e-3);
    EXPECT_NEAR(rec->CentreY, middleY, 1e-3);
    EXPECT_NEAR(rec->CentreX, 5, 1e-3);
    EXPECT_NEAR(rec->CentreY, -15, 1e-3);
}

// A note has one anchor and no points, so moving and rotating must rewrite its stored data. Its
// names and text have to come through unchanged.
TEST_F(ModelTest, MoveAndRotateByKind)
{
    map->setInstrument(iZametka);
    map->NewObject();
    TXemMapZametka note;
    note.X = 10;
    note.Y = 0;
    note.NameLib = QStringLiteral("ZNAK");
    note.NamePic = QStringLiteral("1");
    note.Text = QStringLiteral("Заметка");
    ASSERT_TRUE(map->SetBufferNote(note));
    // The seven letters of the note's text plus a fixed overhead; the two names add nothing to the
    // sum.
    EXPECT_EQ(map->BufferObject().PointCount, 7 + kNoteRecordOverhead);
    map->MoveObject(map->BufferObject(), 5, 5);
    map->RotateBufferObject(90, 0, 0);
    TXemMapZametka moved;
    ASSERT_TRUE(map->GetBufferNote(moved));
    // (10, 0) moved by (5, 5) is (15, 5), and the quarter turn about the origin takes that to (5,
    // -15). The move has to come first, or the result would differ.
    EXPECT_NEAR(moved.X, 5, 1e-4);
    EXPECT_NEAR(moved.Y, -15, 1e-4);
    EXPECT_EQ(moved.NamePic, QStringLiteral("1"));
    EXPECT_EQ(moved.Text, QStringLiteral("Заметка"));
    map->PostObject();
    EXPECT_EQ(map->ObjectCount(), 1);
}

// Categories run from 0 to 512000. Outside that range setting does nothing and reading gives
// false. 15 and 16 lie on either side of a byte edge, where a slip in the bit arithmetic would
// show.
TEST_F(ModelTest, CategoryBitsets)
{
    const struct {
        int category;
        bool settable;
    } cases[] = {{0, true}, {15, true}, {16, true}, {400003, true}, {512000, true}, {512001, false}, {-1, false}};
    for (const auto &c : cases) {
        // Cleared first because filter bits start out set, as the last check shows for 17, which
        // no call here touches.
        map->SetFilterBit(c.category, false);
        map->SetPickBit(c.category, false);
        EXPECT_FALSE(map->GetFilterBit(c.category)) << c.category;
        EXPECT_FALSE(map->GetPickBit(c.category)) << c.category;
        map->SetFilterBit(c.category, true);
        EXPECT_EQ(map->GetFilterBit(c.category), c.settable) << c.category;
        EXPECT_EQ(map->GetPickBit(c.category), false) << c.category; // the sets are separate
    }
    EXPECT_TRUE(map->GetFilterBit(17)); // neighbours untouched
}

// These are static functions, so no control or fixture is needed.
TEST(ModelStatics, ContrastColorAndCategoryNames)
{
    // The answer is either black or white. One channel at 0x96 is enough for black, while 0x95 in
    // all three still gives white.
    const struct {
        int color;
        int expected;
    } cases[] = {{0x000000, 0xFFFFFF}, {0x000096, 0x000000}, {0x009500, 0xFFFFFF},
                 {0x960000, 0x000000}, {0xFFFFFF, 0x000000}, {0x959595, 0xFFFFFF}};
    for (const auto &c : cases)
        EXPECT_EQ(TKartoid::ContrastColor(c.color), c.expected) << std::hex << c.color;

    const auto &names = TKartoid::CategoryNames();
    ASSERT_EQ(names.size(), 39u);
    EXPECT_EQ(names[0].second, 0);
    EXPECT_EQ(names[21].second, 21);
    // Positions and category numbers part here: the first 22 entries are numbered 0 to 21, then
    // the numbers jump to 100.
    EXPECT_EQ(names[22].second, 100);
    EXPECT_EQ(names[38].first, QStringLiteral("Культура и спорт"));
    // Two categories share one name, so a name cannot serve as a key; use the number.
    EXPECT_EQ(names[28].first, names[30].first); // 106 and 108
}

// A linked map shows the main map's objects and extent without copies of its own. The preview is
// destroyed after the main map here, which tests the unlinking on that side.
TEST_F(ModelTest, LinkedMapSharesObjectsAndFollowsChanges)
{
    auto preview = std::make_unique<TKartoid>();
    preview->setMainKartoid(map.get());
    preview->setMainKartoid(preview.get()); // never linked to itself
    EXPECT_EQ(preview->MainKartoid(), map.get());
    addPolygon({{0, 0}, {300, 400}});
    // The polygon was posted to the main map only, and the preview sees it without being told to
    // refresh.
    EXPECT_EQ(preview->ObjectCount(), 1);
    EXPECT_FLOAT_EQ(preview->MapExtent().MaxY, 400);

    // Linking to another main map unregisters from the first one.
    auto other = std::make_unique<TKartoid>();
    preview->setMainKartoid(other.get());
    EXPECT_TRUE(map->LinkedMaps().empty());
    // The count now comes from the new main map, which is empty.
    EXPECT_EQ(preview->ObjectCount(), 0);

    preview->setMainKartoid(map.get());
    // Without the unlinking the preview would keep a pointer to a destroyed control, and the next
    // two calls would go through it.
    map.reset(); // a main map going away hands linked maps their own document back
    EXPECT_EQ(preview->MainKartoid(), nullptr);
    EXPECT_EQ(preview->ObjectCount(), 0);
}

// Clearing covers more than the list: the ID counter returns to 0, the edit buffer becomes
// invalid, and the scale goes from 250 back to 100.
TEST_F(ModelTest, ClearMapEmptiesEverything)
{
    addPolygon({{0, 0}, {10, 10}});
    map->BufferAddress().Street = QStringLiteral("Мира");
    map->setScale(250);
    map->ClearMap();
    EXPECT_EQ(map->ObjectCount(), 0);
    EXPECT_EQ(map->Header().NextId, 0);
    EXPECT_FALSE(map->BufferValid());
    EXPECT_DOUBLE_EQ(map->Scale(), 100);
    EXPECT_EQ(map->StreetDict().count(), 0);
}

// OnAfterAppendObject comes first in spite of its name, ahead of both post events, so a handler
// for it must not assume that the object is already stored.
TEST_F(ModelTest, PostEventsFireInOrder)
{
    QStringList order;
    map->OnBeforePostObject = [&](TKartoid *) { order << QStringLiteral("before"); };
    map->OnAfterPostObject = [&](TKartoid *) { order << QStringLiteral("after"); };
    map->OnAfterAppendObject = [&](TKartoid *) { order << QStringLiteral("new"); };
    addPolygon({{0, 0}, {1, 1}});
    EXPECT_EQ(order, (QStringList{QStringLiteral("new"), QStringLiteral("before"), QStringLiteral("after")}));
}

} // namespace
