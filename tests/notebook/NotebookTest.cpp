// The notebook's rules without windows: the HTML rows of the notes list, the default bookmark
// name, groups and notes with their map objects, bookmarks refused for a taken name, comments.

#include "NotebookMap.h"

#include "NotebookTestSupport.h"

#include <QBuffer>
#include <QImage>

using namespace notebook;

// ---- HTML rows and names ---------------------------------------------------------------------------

struct NotesRowCase {
    const char *what;
    // The notes in the order they are to appear in the row.
    std::vector<NoteListItem> notes;
    QString html;
};

// Empty on purpose: it only ties the parameter type to the suite, and the cases come from the
// instantiation below.
class NotesRowHtml : public ::testing::TestWithParam<NotesRowCase>
{
};

TEST_P(NotesRowHtml, FollowsTheTemplate)
{
    // The whole string is compared, so spaces and the order of attributes count as well.
    EXPECT_EQ(notesRowHtml(GetParam().notes), GetParam().html);
}

// Every result begins with one space, which is all that remains when there are no notes. Library
// and picture are joined for the source, "DEFAULT" and "12" giving DEFAULT12, and the id goes into
// three links. An empty text still makes an empty paragraph. Tests are named by index, because a
// gtest name may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Notebook, NotesRowHtml,
    ::testing::Values(NotesRowCase { "none", {}, QStringLiteral(" ") },
        NotesRowCase { "one",
            { { 7, QStringLiteral("Дом"), QStringLiteral("DEFAULT"), QStringLiteral("12"),
                QStringLiteral("ключи у соседа") } },
            QStringLiteral(" <p><IMG src=\"DEFAULT12\"><A href=\"#Z_7\"> <b>Дом</b></A> <A href=\"#E_7\"> <B><FONT "
                           "color=\"#00FF80\">Изменить</FONT></B></A> <A href=\"#D_7\"> <B><FONT "
                           "color=\"#FF0080\">Удалить</FONT></B></A></p><p>ключи у соседа</p>") },
        NotesRowCase { "two, the text's HTML kept as it is",
            { { 1, QStringLiteral("А"), QStringLiteral("ZNAK"), QStringLiteral("0"), QStringLiteral("<i>x</i>") },
                { 22, QStringLiteral("Б"), QStringLiteral("Znaki"), QStringLiteral("5"), QString() } },
            QStringLiteral(" <p><IMG src=\"ZNAK0\"><A href=\"#Z_1\"> <b>А</b></A> <A href=\"#E_1\"> <B><FONT "
                           "color=\"#00FF80\">Изменить</FONT></B></A> <A href=\"#D_1\"> <B><FONT "
                           "color=\"#FF0080\">Удалить</FONT></B></A></p><p><i>x</i></p>"
                           "<p><IMG src=\"Znaki5\"><A href=\"#Z_22\"> <b>Б</b></A> <A href=\"#E_22\"> <B><FONT "
                           "color=\"#00FF80\">Изменить</FONT></B></A> <A href=\"#D_22\"> <B><FONT "
                           "color=\"#FF0080\">Удалить</FONT></B></A></p><p></p>") }),
    [](const auto &info) { return std::to_string(info.index); });

TEST(Notebook, GroupRowAndDefaultBookmarkNames)
{
    // The name follows its expander arrow, which points down while the group is open.
    EXPECT_EQ(groupRowHtml(QStringLiteral("Мои <заметки>"), false),
        QStringLiteral("<p><IMG src=\"notes-group-closed\">&nbsp;<b>Мои <заметки></b></p>"));
    // A name that contains %1 must come through as it is and not be taken for a placeholder while
    // the row is put together.
    EXPECT_EQ(groupRowHtml(QStringLiteral("Мои %1 заметки"), true),
        QStringLiteral("<p><IMG src=\"notes-group-open\">&nbsp;<b>Мои %1 заметки</b></p>"));
    // The number in the name is the count of bookmarks plus one, so 11 gives "Закладка 12". Day,
    // hour and minute are padded to two digits, and the time is passed in, which keeps the
    // expected names fixed.
    const struct {
        int count;
        QDateTime now;
        const char *name;
    } cases[] = {
        { 0, QDateTime(QDate(2027, 1, 5), QTime(9, 7)), "Закладка 1 <05 января 2027 09:07>" },
        { 1, QDateTime(QDate(2026, 5, 31), QTime(23, 59)), "Закладка 2 <31 мая 2026 23:59>" },
        { 11, QDateTime(QDate(2026, 12, 15), QTime(0, 0)), "Закладка 12 <15 декабря 2026 00:00>" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(defaultBookmarkName(c.count, c.now), QString::fromUtf8(c.name));
}

// ---- Groups and notes ---------------------------------------------------------------------------------

class NotebookStore : public NotebookFixture
{
protected:
    // Only fills in the fields and stores nothing. The text is made from the name ("текст " and
    // the name), so notes with different names also differ in their text.
    NoteFields note(int group, const QString &name, double x, double y, const QString &pic = QStringLiteral("1"))
    {
        NoteFields n;
        n.Link = group;
        n.Name = name;
        n.NameLib = QStringLiteral("DEFAULT");
        n.NamePic = pic;
        n.Text = QStringLiteral("текст ") + name;
        n.X = x;
        n.Y = y;
        return n;
    }

    // Puts a note with its map object, as the notes list does.
    int put(const NoteFields &n)
    {
        // The table comes first, because the map object is made with the id putNote returns. The
        // checks are EXPECT and not ASSERT, since ASSERT can be used only in functions that return
        // void.
        const int id = putNote(*dm, n);
        EXPECT_GT(id, 0);
        EXPECT_GE(placeNoteObject(*map, id, n), 0);
        return id;
    }
};

TEST_F(NotebookStore, FirstNoteGoesIntoMyNotesAndStandsOnTheMap)
{
    // The store starts without groups, so the first call makes one and the second must find it
    // again and return the same id.
    const int group = ensureGroup(*dm);
    ASSERT_GT(group, 0);
    EXPECT_EQ(ensureGroup(*dm), group) << "a second note makes no second group";
    EXPECT_EQ(countRows(*dm->MainZametTable), 1);
    dm->MainZametTable->First();
    EXPECT_EQ(dm->MainZametTable->FieldByName("NAME").AsString(), QStringLiteral("Мои заметки"));

    NoteFields n = note(group, QStringLiteral("Дача"), 120, 80);
    // This library name has 44 characters, while the map object keeps 30. The check below
    // therefore expects the name cut off there, ending in "ИМЕ".
    n.NameLib = QStringLiteral("БИБЛИОТЕКА-С-ОЧЕНЬ-ДЛИННЫМ-ИМЕНЕМ-1234567890");
    const int id = put(n);
    const int index = findNoteObject(*map, id);
    ASSERT_GE(index, 0);
    const TXemMapObjectMem *object = map->Object(index);
    // The object's ID is the note's id moved by a fixed offset, so code that goes from an object
    // back to its note has to subtract it.
    EXPECT_EQ(object->ID, id + kNoteIdOffset);
    EXPECT_EQ(object->Category, kNoteCategory);
    EXPECT_EQ(object->Ploskost, kNoteLayer);
    // EditObject loads the object, and GetBufferNote then reads the loaded one; asking in the
    // other order would not give this note.
    map->EditObject(index);
    TXemMapZametka stored;
    ASSERT_TRUE(map->GetBufferNote(stored));
    EXPECT_EQ(stored.X, 120.0f);
    EXPECT_EQ(stored.Y, 80.0f);
    EXPECT_EQ(stored.NameLib, n.NameLib.left(30));
    EXPECT_TRUE(stored.Text.isEmpty()) << "the note's text stays in the table";

    // The same note read from the table does have its text, which the map object lacks. A list of
    // notes must therefore be built from the table and not from the map.
    const std::vector<NoteListItem> listed = groupNotes(*dm, group);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].ID, id);
    EXPECT_EQ(listed[0].Text, n.Text);
}

TEST_F(NotebookStore, DeletingAGroupTakesItsNotesAndTheirObjectsOnly)
{
    // Two groups, so that the delete can be seen to stop at its own: of three notes, the one in
    // "Дом" must stay.
    const int doomed = addGroup(*dm, QStringLiteral("Работа"));
    const int kept = addGroup(*dm, QStringLiteral("Дом"));
    const int a = put(note(doomed, QStringLiteral("а"), 10, 10));
    const int b = put(note(doomed, QStringLiteral("б"), 20, 20));
    const int c = put(note(kept, QStringLiteral("в"), 30, 30));

    ASSERT_TRUE(deleteGroup(*dm, doomed));
    EXPECT_EQ(countRows(*dm->MainZametTable), 1);
    EXPECT_EQ(countRows(*dm->ZametTable1), 1);
    EXPECT_EQ(findNoteObject(*map, a), -1);
    EXPECT_EQ(findNoteObject(*map, b), -1);
    EXPECT_GE(findNoteObject(*map, c), 0);
    EXPECT_EQ(groupNotes(*dm, kept).size(), 1u);
    // A second delete of the same id reports failure, so a caller can tell that there was nothing
    // to delete.
    EXPECT_FALSE(deleteGroup(*dm, doomed)) << "a group that is gone";
}

TEST_F(NotebookStore, ChangeAndDeleteOneNote)
{
    const int group = ensureGroup(*dm);
    const int other = addGroup(*dm, QStringLiteral("Прочее"));
    const int id = put(note(group, QStringLiteral("старое"), 50, 60));
    // Stands in the same group, to show that deleting one note leaves the others in place.
    const int neighbour = put(note(group, QStringLiteral("соседка"), 70, 60));

    // Carries a new group, name and picture, but also the position (0, 0). Reading back X as 50
    // shows that changeNote ignores the position it is given, so an editor need not fill it in.
    NoteFields changed = note(other, QStringLiteral("новое"), 0, 0, QStringLiteral("4"));
    ASSERT_TRUE(changeNote(*dm, id, changed));
    NoteFields read;
    ASSERT_TRUE(readNote(*dm, id, read));
    EXPECT_EQ(read.Name, QStringLiteral("новое"));
    EXPECT_EQ(read.NamePic, QStringLiteral("4"));
    EXPECT_EQ(read.Link, other);
    EXPECT_EQ(read.X, 50) << "the position stays";

    // The map is passed along so that the note's object goes together with its row; both are
    // checked.
    ASSERT_TRUE(deleteNote(*dm, map.get(), id));
    EXPECT_FALSE(readNote(*dm, id, read));
    EXPECT_EQ(findNoteObject(*map, id), -1);
    EXPECT_GE(findNoteObject(*map, neighbour), 0);
    // Once the row is gone, deleting and changing both return false, and a change does not bring
    // the note back.
    EXPECT_FALSE(deleteNote(*dm, map.get(), id));
    EXPECT_FALSE(changeNote(*dm, id, changed));
}

TEST_F(NotebookStore, NotesComeBackOnTheMapAfterARestart)
{
    const int group = ensureGroup(*dm);
    const int first = put(note(group, QStringLiteral("один"), 11, 12, QStringLiteral("2")));
    const int second = put(note(addGroup(*dm, QStringLiteral("Ещё")), QStringLiteral("два"), 13, 14));

    // The map is emptied before the store is reopened, so whatever stands on it afterwards was
    // rebuilt from the table alone.
    map->ClearMap();
    openStore();
    placeAllNotes(*dm, *map);
    placeAllNotes(*dm, *map); // placed again (after an update): still one object per note
    int notes = 0;
    // The comparison adds 1 for a note and 0 for anything else, so other kinds of objects do not
    // disturb the count.
    for (int i = 0; i < map->ObjectCount(); ++i)
        notes += map->Object(i)->Category == kNoteCategory;
    EXPECT_EQ(notes, 2);
    // The search uses the id from before the restart, so a note keeps its id and its object is
    // found by it again.
    const int index = findNoteObject(*map, first);
    ASSERT_GE(index, 0);
    map->EditObject(index);
    TXemMapZametka stored;
    ASSERT_TRUE(map->GetBufferNote(stored));
    EXPECT_EQ(stored.X, 11.0f);
    EXPECT_EQ(stored.NamePic, QStringLiteral("2"));
    EXPECT_GE(findNoteObject(*map, second), 0);
}

// ---- Bookmarks --------------------------------------------------------------------------------------

TEST_F(NotebookStore, ATakenBookmarkNameIsRefusedAndChangesNothing)
{
    // QRectF takes the left, the top, the width and the height. The right edge is thus 10 + 300 =
    // 310, and that is what X1 must hold, not the width.
    const QRectF first(10, 20, 300, 200);
    ASSERT_EQ(addBookmark(*dm, QStringLiteral("Центр"), first, QByteArray("BM1")), SaveResult::Saved);
    ASSERT_EQ(addBookmark(*dm, QStringLiteral("Вокзал"), QRectF(0, 0, 5, 5), QByteArray("BM2")), SaveResult::Saved);

    EXPECT_EQ(addBookmark(*dm, QStringLiteral("Центр"), QRectF(1, 1, 1, 1), QByteArray("BM3")), SaveResult::NameTaken);
    // renameBookmark works on TabTable's current row, so the bookmark has to be located first.
    ASSERT_TRUE(dm->TabTable->Locate("Name", { QStringLiteral("Вокзал") }));
    EXPECT_EQ(renameBookmark(*dm, QStringLiteral("Центр")), SaveResult::NameTaken);
    // A refused rename must not leave the table in the middle of an edit, or the half-made change
    // could be posted by a later move.
    EXPECT_EQ(dm->TabTable->State(), TDataSetState::Browse);

    EXPECT_EQ(countRows(*dm->TabTable), 2);
    ASSERT_TRUE(dm->TabTable->Locate("Name", { QStringLiteral("Центр") }));
    EXPECT_EQ(dm->TabTable->FieldByName("X1").AsFloat(), first.right());
    // Still the first picture: the refused add, which brought BM3, did not overwrite the bookmark
    // that has the name.
    EXPECT_EQ(dm->TabTable->FieldByName("Bitmap").AsBytes(), QByteArray("BM1"));
    EXPECT_TRUE(dm->TabTable->Locate("Name", { QStringLiteral("Вокзал") }));

    // A long case for the column: count 998 gives a three-digit number, and September has the
    // longest month name in this form. "Закладка 999 <30 сентября 2026 23:59>" is 37 characters,
    // and Locate finds it only if none were cut off.
    const QString longest = defaultBookmarkName(998, QDateTime(QDate(2026, 9, 30), QTime(23, 59)));
    ASSERT_EQ(addBookmark(*dm, longest, first, QByteArray("BM4")), SaveResult::Saved);
    EXPECT_TRUE(dm->TabTable->Locate("Name", { longest })) << "the default name is stored whole";
    EXPECT_TRUE(deleteCurrentBookmark(*dm));

    ASSERT_TRUE(dm->TabTable->Locate("Name", { QStringLiteral("Вокзал") }));
    EXPECT_EQ(renameBookmark(*dm, QStringLiteral("Вокзал, южный выход")), SaveResult::Saved);
    // The renamed bookmark is still the current row, so this deletes it and leaves "Центр" as the
    // one row counted below.
    EXPECT_TRUE(deleteCurrentBookmark(*dm));
    EXPECT_EQ(countRows(*dm->TabTable), 1);
}

TEST_F(NotebookStore, ThumbnailIsAFifthOfTheMapAsBmp)
{
    // 500 by 350 divided by five gives the 100 by 70 expected below.
    map->resize(500, 350);
    map->BackBuffer() = QImage(500, 350, QImage::Format_RGB32);
    // One colour all over, so scaling cannot blend anything and the middle pixel must keep the
    // exact value.
    map->BackBuffer().fill(QColor(10, 200, 30));
    const QByteArray bytes = mapThumbnail(*map);
    // BMP data starts with the letters BM.
    EXPECT_TRUE(bytes.startsWith("BM"));
    QImage picture;
    ASSERT_TRUE(picture.loadFromData(bytes, "BMP"));
    EXPECT_EQ(picture.size(), QSize(100, 70));
    EXPECT_EQ(picture.pixelColor(50, 35), QColor(10, 200, 30));
}

// ---- Comments ----------------------------------------------------------------------------------------

TEST_F(NotebookStore, CommentOfTheCurrentFirm)
{
    // Two firms, so that a comment on one can be seen not to show up on the other.
    for (int id : { 1, 2 }) {
        ASSERT_TRUE(dm->MainSearsh->Append());
        dm->MainSearsh->FieldByName("ID").setAsInteger(id);
        dm->MainSearsh->FieldByName("Name").setAsString(QStringLiteral("Фирма %1").arg(id));
        ASSERT_TRUE(dm->MainSearsh->Post());
    }
    dm->MainTable->setFiltered(false);
    dm->MainTable->Refresh();
    // The comment functions take no firm id; they work on MainTable's current row, so moving that
    // row changes whose comment is meant.
    ASSERT_TRUE(dm->MainTable->Locate("ID", { 2 }));
    EXPECT_FALSE(hasComment(*dm));
    ASSERT_TRUE(saveComment(*dm, QStringLiteral("хорошая")));
    // The second save replaces the first text instead of adding a row, as the count shows.
    ASSERT_TRUE(saveComment(*dm, QStringLiteral("очень хорошая")));
    EXPECT_EQ(countRows(*dm->RemarksTable), 1) << "one comment per firm";
    ASSERT_TRUE(dm->MainTable->Locate("ID", { 1 }));
    EXPECT_FALSE(hasComment(*dm));
    ASSERT_TRUE(dm->MainTable->Locate("ID", { 2 }));
    EXPECT_EQ(commentText(*dm), QStringLiteral("очень хорошая"));
    EXPECT_TRUE(deleteComment(*dm));
    EXPECT_FALSE(hasComment(*dm));
    // With no comment left the delete returns false, which is how the comment dialog can notice
    // that its delete failed.
    EXPECT_FALSE(deleteComment(*dm));
}
