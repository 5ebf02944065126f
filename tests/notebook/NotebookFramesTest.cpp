// The notes list and the bookmarks frame as the user drives them: the dialogs are answered
// through the frames' hooks, questions through the message hook.

#include "HtmlGrid.h"
#include "MainUnit.h"
#include "NotebookTestSupport.h"
#include "PutZametkaUnit.h"
#include "UnitKoment.h"
#include "UnitZaklad.h"
#include "XemViewIcon.h"
#include "Zamet.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace notebook;

namespace {

// The icon name of the note's map object, or "" when it has none.
QString objectIcon(TKartoid &map, int noteId)
{
    // The object is found by the note's id and then loaded with EditObject, because GetBufferNote
    // reads what EditObject loaded. The result has the same "library/picture" form as Pick, for
    // example "DEFAULT/3", so a test can compare the two directly.
    const int index = findNoteObject(map, noteId);
    if (index < 0)
        return QString();
    map.EditObject(index);
    TXemMapZametka note;
    map.GetBufferNote(note);
    return note.NameLib + QLatin1Char('/') + note.NamePic;
}

} // namespace

// Runs a notes list on the fixture's map and store, with the note dialog answered by a hook
// instead of a person. A test sets Pick, Name, Text and Accept before a call that opens the dialog
// and reads SaveCaption after it.
class NotesFrame : public NotebookFixture
{
protected:
    // The base SetUp has to come first, since map and dm are handed to the guide on the next line.
    void SetUp() override
    {
        NotebookFixture::SetUp();
        guide = std::make_unique<NotebookGuide>(map.get(), dm.get());
        frame = std::make_unique<TFrameZamet>(guide.get());
        frame->resize(280, 400);
        // The hook captures this, not copies, so it uses the values the members hold when the
        // dialog opens. A test can therefore change Pick or Name between two calls and get a
        // different answer each time.
        frame->OnExecuteNoteDialog = [this](TFormPutZamet &dialog) {
            ++Dialogs;
            SaveCaption = dialog.OkButton->text();
            // An empty Pick keeps the icon the dialog came with. Otherwise the part before the
            // first slash is the library and the rest the picture: "ZNAK/5" gives "ZNAK" and "5".
            if (!Pick.isEmpty()) {
                dialog.Picker->setNameLib(Pick.section(QLatin1Char('/'), 0, 0));
                dialog.Picker->setNamePic(Pick.section(QLatin1Char('/'), 1));
            }
            if (!Name.isEmpty())
                dialog.Edit1->setText(Name);
            // Unlike Name and Pick, Text is written even when empty, so accepting an edit with
            // Text left empty also replaces the note's old text.
            dialog.Memo->setPlainText(Text);
            return Accept;
        };
    }
    void TearDown() override
    {
        // The frame was built on the guide, so it goes while the guide and the fixture's map and
        // store are still there.
        frame.reset();
        NotebookFixture::TearDown();
    }

    int lastNoteId()
    {
        dm->ZametTable1->Refresh();
        dm->ZametTable1->Last();
        return dm->ZametTable1->IsEmpty() ? -1 : dm->ZametTable1->FieldByName("ID").AsInteger();
    }

    // Declared before frame on purpose: members are destroyed in reverse order, so the frame still
    // goes first if TearDown has not reset it.
    std::unique_ptr<NotebookGuide> guide;
    std::unique_ptr<TFrameZamet> frame;
    int Dialogs = 0;
    // SaveCaption is written by the hook; Pick, Name and Text are the answers it types in.
    QString SaveCaption, Pick, Name, Text;
    bool Accept = true;
};

TEST_F(NotesFrame, PutNoteOnAnEmptyNotebookListsItUnderMyNotes)
{
    Pick = QStringLiteral("DEFAULT/3");
    Name = QStringLiteral("Встреча");
    Text = QStringLiteral("в <b>шесть</b>");
    // PutNote returns the new note's id, or -1 when the dialog is cancelled. The store has no
    // group yet, so this call also has to make "Мои заметки".
    const int id = frame->PutNote(150, 90);
    ASSERT_GT(id, 0);
    EXPECT_EQ(SaveCaption, QStringLiteral("Добавить"));
    EXPECT_EQ(objectIcon(*map, id), QStringLiteral("DEFAULT/3"));

    HtmlGrid &grid = *frame->SpisokZametka;
    ASSERT_EQ(grid.rowCount(), 3) << "the empty row, the group, its open notes row";
    EXPECT_TRUE(grid.cellHtml(0).isEmpty());
    EXPECT_EQ(grid.cellHtml(1), groupRowHtml(QStringLiteral("Мои заметки"), true));
    EXPECT_TRUE(frame->NoteRow(1)->Expanded);
    // The items are given in the order id, name, library, picture, text. Building the expected row
    // with notesRowHtml checks what the frame lists; the template itself is tested without
    // windows.
    EXPECT_EQ(grid.cellHtml(2), notesRowHtml({ { id, Name, QStringLiteral("DEFAULT"), QStringLiteral("3"), Text } }));
    EXPECT_FALSE(frame->NoteRow(2)->IsGroup);

    // Listed after a restart too.
    frame.reset();
    // The old frame is already gone here, and the guide and a new frame are then built from the
    // reopened store. The new frame has no dialog hook, which is enough because the rest of the
    // test opens no dialog.
    openStore();
    guide = std::make_unique<NotebookGuide>(map.get(), dm.get());
    frame = std::make_unique<TFrameZamet>(guide.get());
    // Two rows mean the empty row and a closed group: that the group was open is not carried over
    // to the new frame. Opening it must show the edit link with the id from before the restart.
    ASSERT_EQ(frame->SpisokZametka->rowCount(), 2);
    frame->DoubleClickRow(1);
    EXPECT_TRUE(frame->SpisokZametka->cellHtml(2).contains(QStringLiteral("#E_%1").arg(id)));
    frame->DoubleClickRow(1);
    EXPECT_EQ(frame->SpisokZametka->rowCount(), 2) << "an open group closes";
}

// A group row opens and closes with one click, as a tree's node does, and its arrow shows which;
// a double click does not undo the first click's work. A click on a link opens nothing.
TEST_F(NotesFrame, OneClickOpensAndClosesAGroup)
{
    Name = QStringLiteral("Встреча");
    const int id = frame->PutNote(150, 90);
    ASSERT_GT(id, 0);
    // PutNote leaves the note's group open, which makes three rows. Listing the notes again closes
    // it, so the clicks below start from two.
    frame->RefreshNotes();
    frame->show();
    HtmlGrid &grid = *frame->SpisokZametka;
    ASSERT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.cellHtml(1), groupRowHtml(QStringLiteral("Мои заметки"), false));
    EXPECT_FALSE(frame->Pictures.picture(QLatin1String(kGroupClosedPicture)).isNull());
    EXPECT_FALSE(frame->Pictures.picture(QLatin1String(kGroupOpenPicture)).isNull());
    // Aims ten pixels from the right edge, at half the height of row 1. With row heights of 20 and
    // 30, y would be 20 + 15 = 35. It is worked out again at each call, as the grid's layout can
    // change when a row is added or removed.
    auto groupRow = [&grid] { return QPoint(grid.viewport()->width() - 10, grid.rowHeight(0) + grid.rowHeight(1) / 2); };

    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, groupRow());
    ASSERT_EQ(grid.rowCount(), 3);
    EXPECT_TRUE(frame->NoteRow(1)->Expanded);
    EXPECT_EQ(grid.cellHtml(1), groupRowHtml(QStringLiteral("Мои заметки"), true));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, groupRow());
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.cellHtml(1), groupRowHtml(QStringLiteral("Мои заметки"), false));

    // A double click as the window system delivers it: press, release, a second press with the
    // double click, release. The first press opens the group; the rest leaves it open.
    const quint64 start = quint64(QTest::lastMouseTimestamp) + 10000;
    // Taken once, before the group opens, so that all five events hit the same point, as a still
    // mouse would.
    const QPoint at = groupRow();
    // Times are in milliseconds. The start lies 10000 after the last simulated mouse event, so the
    // first press cannot pass for the second half of the click before it. The second press and the
    // double click carry the same time, 120 after the first press.
    const std::pair<QEvent::Type, quint64> presses[] = { { QEvent::MouseButtonPress, start },
        { QEvent::MouseButtonRelease, start + 40 }, { QEvent::MouseButtonPress, start + 120 },
        { QEvent::MouseButtonDblClick, start + 120 }, { QEvent::MouseButtonRelease, start + 160 } };
    for (const auto &[type, time] : presses) {
        // Qt reports the buttons still held after the event, so a release of the left button has
        // none, though the event's own button is still the left one.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, grid.viewport()->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        event.setTimestamp(time);
        // sendEvent delivers at once and does not take ownership, so the event may live on the
        // stack.
        QCoreApplication::sendEvent(grid.viewport(), &event);
    }
    EXPECT_EQ(grid.rowCount(), 3) << "the double click's first press opened the group, the rest changed nothing";
}

TEST_F(NotesFrame, CancelledDialogsLeaveTheNotesAlone)
{
    Accept = false;
    EXPECT_EQ(frame->PutNote(1, 2), -1);
    EXPECT_EQ(countRows(*dm->ZametTable1), 0);
    Accept = true;
    // An accepted note to try the cancelled edit on. Pick is still empty, so it gets the dialog's
    // own icon, which the check below expects to be DEFAULT/0.
    const int id = frame->PutNote(1, 2);
    Accept = false;
    // A different icon is chosen before cancelling, so an edit that leaked through would show on
    // the map object or in the stored record. Both are checked.
    Pick = QStringLiteral("ZNAK/4");
    EXPECT_FALSE(frame->EditNote(id, true));
    EXPECT_EQ(objectIcon(*map, id), QStringLiteral("DEFAULT/0"));
    NoteFields stored;
    ASSERT_TRUE(readNote(*dm, id, stored));
    EXPECT_EQ(stored.NameLib, QStringLiteral("DEFAULT"));
}

TEST_F(NotesFrame, ChangeLinkSwapsTheIconAtOnceAndDeleteLinkRemovesTheNote)
{
    Name = QStringLiteral("Первая");
    const int first = frame->PutNote(10, 10);
    Name = QStringLiteral("Вторая");
    const int second = frame->PutNote(20, 20);

    Pick = QStringLiteral("ZNAK/5");
    Name = QStringLiteral("Первая, иначе");
    // The links carry an action letter and the note's id: #E_ edits, #Z_ shows the note on the map
    // and #D_ deletes it.
    frame->AnchorClick(QStringLiteral("#E_%1").arg(first));
    EXPECT_EQ(SaveCaption, QStringLiteral("Сохранить"));
    EXPECT_EQ(objectIcon(*map, first), QStringLiteral("ZNAK/5"));
    // The picture's source is the library and the picture number joined without a slash, so ZNAK/5
    // becomes ZNAK5. It must agree with the names in the frame's Pictures.
    EXPECT_TRUE(frame->SpisokZametka->cellHtml(2).contains(
        QStringLiteral("src=\"ZNAK5\"><A href=\"#Z_%1\"> <b>Первая, иначе</b>").arg(first)));

    // Moves the view far off, to a centre of (-4500, -4500), so the check near (20, 20) can pass
    // only if the link really moved the map.
    map->ShowRect(-5000, -5000, -4000, -4000);
    frame->AnchorClick(QStringLiteral("#Z_%1").arg(second));
    float cx = 0, cy = 0;
    map->GetCenter(cx, cy);
    EXPECT_NEAR(cx, 20, 1);
    EXPECT_NEAR(cy, 20, 1);

    // Answer is what the fixture replies to a question. The refusal comes first, to show that the
    // note stays when the user says no; then the same link is used again with yes.
    Answer = false;
    frame->AnchorClick(QStringLiteral("#D_%1").arg(second));
    EXPECT_EQ(Messages.value(0), QStringLiteral("Вы действительно хотите удалить заметку?"));
    EXPECT_GE(findNoteObject(*map, second), 0);
    Answer = true;
    frame->AnchorClick(QStringLiteral("#D_%1").arg(second));
    EXPECT_EQ(findNoteObject(*map, second), -1);
    // The first note keeps the group open, so row 2 still exists and must merely have lost the
    // second note's links.
    EXPECT_FALSE(frame->SpisokZametka->cellHtml(2).contains(QStringLiteral("#D_%1").arg(second)));
    frame->AnchorClick(QStringLiteral("#D_%1").arg(first));
    EXPECT_EQ(frame->SpisokZametka->rowCount(), 2) << "a group left without notes closes";
    EXPECT_EQ(countRows(*dm->ZametTable1), 0);

    // The count is taken before the dead links are clicked. Comparing with it shows that not even
    // the delete question is asked for a note that no longer exists.
    const int asked = Messages.size();
    frame->AnchorClick(QStringLiteral("#D_%1").arg(first));
    frame->AnchorClick(QStringLiteral("#Z_%1").arg(first));
    EXPECT_EQ(Messages.size(), asked) << "links to a note that is gone do nothing";
}

TEST_F(NotesFrame, GroupsAreAddedAndDeletedWithTheirNotes)
{
    const int first = frame->PutNote(10, 10);
    const int second = frame->PutNote(30, 30);
    // The group dialog has a hook of its own, separate from the note dialog's, and the fixture
    // does not set it. The lambda needs nothing from the test, so it captures nothing.
    frame->OnExecuteGroupDialog = [](TFormAddGroup &dialog) {
        dialog.NameEdit->setText(QStringLiteral("Поездки"));
        return true;
    };
    frame->AddGroup();
    HtmlGrid &grid = *frame->SpisokZametka;
    // The three rows are the empty one and two closed groups: adding a group lists everything
    // again, which closes the group the notes were put into.
    ASSERT_EQ(grid.rowCount(), 3);
    const int trips = frame->GroupRow(frame->NoteRow(2)->GroupID) == 2 ? 2 : 1;
    EXPECT_EQ(grid.cellHtml(trips), groupRowHtml(QStringLiteral("Поездки"), false));
    frame->ExpandGroup(trips);
    EXPECT_EQ(grid.rowCount(), 3) << "a group without notes does not open";

    const int mine = trips == 1 ? 2 : 1;
    // DeleteGroup takes no argument and works on the grid's current row, so the row must be chosen
    // first.
    grid.setCurrentRow(mine);
    frame->DeleteGroup();
    // Only the beginning of the question is compared, up to the carriage return that ends its
    // first line.
    EXPECT_TRUE(Messages.last().startsWith(QStringLiteral("Вы действительно желаете удалить всю группу?\r")));
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.cellHtml(1), groupRowHtml(QStringLiteral("Поездки"), false));
    EXPECT_EQ(findNoteObject(*map, first), -1);
    EXPECT_EQ(findNoteObject(*map, second), -1);
    EXPECT_EQ(countRows(*dm->ZametTable1), 0);
}

TEST_F(NotesFrame, NoteIconsArePicturesOverTheGridColour)
{
    EXPECT_TRUE(frame->Pictures.contains(QStringLiteral("DEFAULT3")));
    EXPECT_TRUE(frame->Pictures.contains(QStringLiteral("ZNAK5")));
    const QImage picture = frame->Pictures.picture(QStringLiteral("DEFAULT3"));
    // RGB888 has no alpha channel, so the transparent part of an icon must already be filled with
    // the grid's colour when the picture is stored.
    EXPECT_EQ(picture.format(), QImage::Format_RGB888);
    EXPECT_EQ(picture.pixelColor(8, 8), frame->SpisokZametka->palette().color(QPalette::Base))
        << "the icons are one colour, the colour of the top-left pixel, so all of it is transparent";
}

// ---- Bookmarks ----------------------------------------------------------------------------------------

class BookmarksFrame : public NotebookFixture
{
protected:
    // Sets up the bookmarks frame with its name dialog answered from the Names queue. What the
    // dialog showed is kept in Captions and Offered, one entry per opening.
    void SetUp() override
    {
        NotebookFixture::SetUp();
        guide = std::make_unique<NotebookGuide>(map.get(), dm.get());
        frame = std::make_unique<TFrameZaklad>(guide.get());
        frame->resize(297, 500);
        frame->OnExecuteNameDialog = [this](TFormAddZakladka &dialog) {
            // Recorded before the answer is chosen, so an opening that ends in a cancel is kept
            // too.
            Captions << dialog.windowTitle();
            Offered << dialog.Edit1->text();
            // An empty queue cancels the dialog. This also ends the asking again after a taken
            // name, which would otherwise go on for as long as the hook accepted it.
            if (Names.isEmpty())
                return false;
            const QString name = Names.takeFirst();
            // An empty string in the queue is not the same as an empty queue: it accepts the
            // dialog with the name it offered.
            if (!name.isEmpty())
                dialog.Edit1->setText(name);
            return true;
        };
    }
    void TearDown() override
    {
        frame.reset();
        NotebookFixture::TearDown();
    }

    std::unique_ptr<NotebookGuide> guide;
    std::unique_ptr<TFrameZaklad> frame;
    QStringList Names, Captions, Offered;
};

TEST_F(BookmarksFrame, AddOffersADatedNameAndRefusesATakenOneWithAMessage)
{
    Names << QString(); // keep the offered name
    frame->AddBookmark();
    ASSERT_EQ(frame->DBAdvGrid1->rowCount(), 1);
    EXPECT_EQ(Captions.value(0), QStringLiteral("Добавить закладку..."));
    // Only the beginning is compared, because the rest of the name is the current date and time.
    EXPECT_TRUE(Offered.value(0).startsWith(QStringLiteral("Закладка 1 <")));
    EXPECT_EQ(frame->DBAdvGrid1->item(0, 0)->text(), Offered.value(0));

    // The first "Дом" goes to the next AddBookmark and the second to the one after it. When that
    // is refused the queue is empty, so the dialog's return is cancelled: one message and still
    // two bookmarks.
    Names << QStringLiteral("Дом") << QStringLiteral("Дом");
    frame->AddBookmark();
    EXPECT_TRUE(Offered.last().startsWith(QStringLiteral("Закладка 2 <")));
    const int messages = Messages.size();
    frame->AddBookmark(); // "Дом" again: refused, asked again, then cancelled
    EXPECT_EQ(Messages.size(), messages + 1);
    EXPECT_EQ(Messages.last(), nameTakenText());
    EXPECT_EQ(Offered.last(), QStringLiteral("Дом")) << "the dialog comes back with the name to change";
    EXPECT_EQ(countRows(*dm->TabTable), 2);

    frame->SelectRow(0);
    Names << QStringLiteral("Дача");
    // SelectRow also moves TabTable to the chosen bookmark, so this reads its old name. It has to
    // be read before the rename, as the check below looks for it in vain afterwards.
    const QString renamed = dm->TabTable->FieldByName("Name").AsString();
    frame->RenameBookmark();
    EXPECT_EQ(Captions.last(), QStringLiteral("Изменить имя закладки..."));
    EXPECT_FALSE(dm->TabTable->Locate("Name", { renamed }));
    frame->DeleteBookmark();
    frame->DeleteBookmark();
    frame->DeleteBookmark(); // nothing left: nothing happens
    EXPECT_EQ(frame->DBAdvGrid1->rowCount(), 0);
}

TEST_F(BookmarksFrame, ABookmarkMadeBeforeATurnShowsTheSamePlaceAfterIt)
{
    // A note at (300, 100) in the middle of the bookmarked view; the map turns about (200, 150).
    NoteFields place;
    place.NameLib = QStringLiteral("DEFAULT");
    place.NamePic = QStringLiteral("1");
    place.X = 300;
    place.Y = 100;
    const int index = placeNoteObject(*map, 1, place);
    // The rectangle's centre is ((260 + 340) / 2, (70 + 130) / 2) = (300, 100), exactly where the
    // note stands.
    map->ShowRect(260, 70, 340, 130);
    Names << QStringLiteral("Площадь");
    frame->AddBookmark();

    mainops::rotateMapObjects(*map, 45, 200, 150);
    // rotateMapObjects is given only the map, so the test records the same angle and centre in the
    // guide. ShowBookmark needs them to turn the stored view along with the map; without them it
    // would show the old place.
    guide->Rotation = 45;
    guide->CentreX = 200;
    guide->CentreY = 150;
    map->ShowRect(-900, -900, -500, -600);
    frame->ShowBookmark();

    // The index from before the turn is still good, since turning moves the objects without
    // reordering them.
    map->EditObject(index);
    TXemMapZametka turned;
    ASSERT_TRUE(map->GetBufferNote(turned));
    float cx = 0, cy = 0;
    map->GetCenter(cx, cy);
    EXPECT_NEAR(cx, turned.X, 1.0);
    EXPECT_NEAR(cy, turned.Y, 1.0);
    // The note lies (100, -50) from the turning centre. A turn by 45 degrees takes it to about
    // (306, 185) or (235, 44), depending on the direction, so the sum is about 91 or 121. Without
    // this check the test would also pass if nothing had turned.
    EXPECT_GT(std::abs(turned.X - 300) + std::abs(turned.Y - 100), 20) << "the place itself moved with the turn";
}

// ---- Comments ----------------------------------------------------------------------------------------

namespace {

// Adds a firm and makes it MainTable's current row (the comment dialog works on that firm).
void addCurrentFirm(TDM &dm, int id, const QString &name)
{
    // A failed ASSERT here leaves only this helper, not the test that called it. That is why the
    // callers check HasFatalFailure right after it.
    ASSERT_TRUE(dm.MainSearsh->Append());
    dm.MainSearsh->FieldByName("ID").setAsInteger(id);
    dm.MainSearsh->FieldByName("Name").setAsString(name);
    ASSERT_TRUE(dm.MainSearsh->Post());
    // The firm is written through MainSearsh but looked up through MainTable. The filter is
    // dropped and the table read again so that Locate can see the new row.
    dm.MainTable->setFiltered(false);
    dm.MainTable->Refresh();
    ASSERT_TRUE(dm.MainTable->Locate("ID", { id }));
}

} // namespace

TEST_F(NotebookFixture, CommentDialogAddsChangesAndDeletesTheFirmsComment)
{
    addCurrentFirm(*dm, 7, QStringLiteral("Аптека"));
    ASSERT_FALSE(HasFatalFailure());

    struct Round {
        TFormKoment::Outcome choice;
        const char *typed;
        const char *saveCaption;
        bool deleteShown;
        const char *stored; // nullptr: no comment
    };
    // The order matters: each round starts with the comment the round before it left. "Добавить"
    // and a hidden delete button therefore go with no comment, "Изменить" and a shown one with an
    // existing comment.
    const Round rounds[] = {
        { TFormKoment::Cancelled, "передумал", "Добавить", false, nullptr },
        { TFormKoment::Saved, "работает до 22", "Добавить", false, "работает до 22" },
        { TFormKoment::Cancelled, "что-то другое", "Изменить", true, "работает до 22" },
        { TFormKoment::Saved, "работает до 23", "Изменить", true, "работает до 23" },
        { TFormKoment::Deleted, "", "Изменить", true, nullptr },
    };
    for (const Round &round : rounds) {
        TFormKoment dialog;
        QString caption;
        bool deleteShown = false;
        dialog.OnExecute = [&](TFormKoment &d) {
            caption = d.SaveButton->text();
            // isHidden tells whether the button itself was hidden. isVisible would also be false
            // for a shown button while the dialog is not on the screen, as when a hook answers it.
            deleteShown = !d.DeleteButton->isHidden();
            // Typed in the cancelled rounds too, to show that text which was not saved leaves the
            // stored comment as it was.
            d.Memo->setPlainText(QString::fromUtf8(round.typed));
            return round.choice;
        };
        EXPECT_EQ(dialog.Execute(*dm), round.choice) << round.typed;
        EXPECT_EQ(caption, QString::fromUtf8(round.saveCaption)) << round.typed;
        EXPECT_EQ(deleteShown, round.deleteShown) << round.typed;
        EXPECT_EQ(notebook::hasComment(*dm), round.stored != nullptr) << round.typed;
        if (round.stored) {
            EXPECT_EQ(notebook::commentText(*dm), QString::fromUtf8(round.stored));
        }
    }
}

// A delete that cannot be done says so, as a failed save does.
TEST_F(NotebookFixture, CommentDialogReportsADeleteThatFailed)
{
    addCurrentFirm(*dm, 8, QStringLiteral("Булочная"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(notebook::saveComment(*dm, QStringLiteral("свежий хлеб")));

    // Cleared so that the whole list can be compared at the end: exactly one message, and no
    // other.
    Messages.clear();
    TFormKoment dialog;
    dialog.OnExecute = [&](TFormKoment &) {
        // The comment goes away while the dialog is open (another window deleted it).
        EXPECT_TRUE(notebook::deleteComment(*dm));
        return TFormKoment::Deleted;
    };
    // The user chose to delete, but nothing was deleted by this dialog, so the caller gets
    // Cancelled and not Deleted.
    EXPECT_EQ(dialog.Execute(*dm), TFormKoment::Cancelled);
    EXPECT_EQ(Messages, QStringList { QStringLiteral("Не удалось удалить коментарий.") });
}
