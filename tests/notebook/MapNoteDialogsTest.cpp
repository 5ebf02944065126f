// The map engine's note and text dialogs on a small map: what "Запись" and "Отмена" leave
// stored, a library the map does not hold, texts applied as they are typed, and the note
// instrument opening its dialog for a new note.

#include "InstrumentDialogs.h"
#include "MapZamet.h"
#include "NotebookTestSupport.h"
#include "VvodText.h"
#include "XemViewIcon.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class MapNoteDialogs : public NotebookFixture
{
protected:
    // A note object of the map; its index.
    int addNote(const QString &lib, const QString &pic, const QString &text)
    {
        // The current instrument decides what kind of object NewObject starts. The note is then
        // put into the map's edit buffer, and PostObject stores it in the list; without that step
        // nothing would be kept.
        map->setInstrument(iZametka);
        map->NewObject();
        TXemMapZametka note;
        note.X = 40;
        note.Y = 50;
        note.NameLib = lib;
        note.NamePic = pic;
        note.Text = text;
        EXPECT_TRUE(map->SetBufferNote(note));
        map->PostObject();
        map->setInstrument(iPick);
        return map->BufferIndex();
    }
    TXemMapZametka storedNote(int index)
    {
        // Loads the object into the buffer again, so what comes back is what was stored and not
        // what a dialog has pending. The buffer stays on this object, which later BufferAddress()
        // calls rely on.
        map->EditObject(index);
        TXemMapZametka note;
        map->GetBufferNote(note);
        return note;
    }
};

TEST_F(MapNoteDialogs, CancelKeepsTheStoredNoteAndSaveWritesTheDialog)
{
    const int index = addNote(QStringLiteral("DEFAULT"), QStringLiteral("1"), QStringLiteral("было"));
    TXemZametForm &form = *TXemZametForm::forMap(*map);
    EXPECT_EQ(TXemZametForm::forMap(*map), &form) << "one dialog per map, reused";

    // The dialog works on the map's edit buffer, so the object must be opened for editing before
    // Load().
    map->EditObject(index);
    form.Load();
    EXPECT_EQ(form.Memo1->toPlainText(), QStringLiteral("было"));
    // The library comes before the picture, because the picker looks a name up in its current
    // library and ignores one it does not find.
    form.NameLib->setCurrentText(QStringLiteral("ZNAK"));
    form.Picker->setNamePic(QStringLiteral("4"));
    form.Memo1->setPlainText(QStringLiteral("стало"));
    form.CancelEdit();
    TXemMapZametka note = storedNote(index);
    EXPECT_EQ(note.NameLib, QStringLiteral("DEFAULT"));
    EXPECT_EQ(note.NamePic, QStringLiteral("1"));
    EXPECT_EQ(note.Text, QStringLiteral("было"));
    EXPECT_EQ(form.Picker->XemIcon(), nullptr) << "the picker is detached";

    // The same changes as before, so the different outcome is due to Save() alone.
    map->EditObject(index);
    form.Load();
    form.NameLib->setCurrentText(QStringLiteral("ZNAK"));
    form.Picker->setNamePic(QStringLiteral("4"));
    form.Memo1->setPlainText(QStringLiteral("стало"));
    form.Edit1->setText(QStringLiteral("Ленина"));
    // Spaces are trimmed first and the rest is cut to 12 characters. Cutting first would count the
    // leading space and leave 11 digits.
    form.Edit2->setText(QStringLiteral(" 12345678901234567 "));
    form.ComboBox1->setCurrentIndex(3);
    // The category is the value attached to the chosen entry, which need not equal its row in the
    // list.
    const int category = form.ComboBox1->currentData().toInt();
    form.Save();
    note = storedNote(index);
    EXPECT_EQ(note.NameLib, QStringLiteral("ZNAK"));
    EXPECT_EQ(note.NamePic, QStringLiteral("4"));
    EXPECT_EQ(note.Text, QStringLiteral("стало"));
    EXPECT_EQ(map->BufferAddress().Street, QStringLiteral("ЛЕНИНА")) << "typed in upper case";
    EXPECT_EQ(map->BufferAddress().House, QStringLiteral("123456789012"));
    EXPECT_EQ(map->Object(index)->Category, category);
}

TEST_F(MapNoteDialogs, ALibraryTheMapLacksKeepsTheNotesNames)
{
    const int index = addNote(QStringLiteral("СТАРАЯ"), QStringLiteral("7"), QString());
    TXemZametForm &form = *TXemZametForm::forMap(*map);
    map->EditObject(index);
    form.Load();
    // Nothing was touched in the dialog, so saving must write back the names it was given and not
    // whatever the picker can show.
    form.Save();
    const TXemMapZametka note = storedNote(index);
    EXPECT_EQ(note.NameLib, QStringLiteral("СТАРАЯ"));
    EXPECT_EQ(note.NamePic, QStringLiteral("7"));
}

TEST_F(MapNoteDialogs, TextIsAppliedAsItIsTypedAndNeverStoredEmpty)
{
    map->setInstrument(iText);
    map->NewObject();
    TXemMapText text;
    // Starts from the values the map gives a new text and replaces just the string. It must not be
    // empty if the text is to be stored.
    map->GetBufferText(text);
    text.Text = QStringLiteral("А");
    ASSERT_TRUE(map->SetBufferText(text));
    map->PostObject();
    const int index = map->BufferIndex();
    // Reads through the edit buffer and leaves the object open for editing, so the dialog can go
    // on applying changes to it.
    auto stored = [&] {
        TXemMapText t;
        map->EditObject(index);
        map->GetBufferText(t);
        return t;
    };

    TXemTextForm &form = *TXemTextForm::forMap(*map);
    map->EditObject(index);
    form.Load();
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("А"));
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    form.Edit1->clear();
    // insert() adds at the cursor and signals a change, as typing does. The clear() before it
    // stores nothing, so the old text holds until this letter arrives.
    form.Edit1->insert(QStringLiteral("У"));
    EXPECT_EQ(stored().Text, QStringLiteral("У")) << "every keystroke reaches the map";
    form.Edit1->insert(QStringLiteral("л"));
    EXPECT_EQ(stored().Text, QStringLiteral("Ул"));
    form.Ugol->setValue(450);
    form.VybFont->setCurrentIndex(1);
    EXPECT_EQ(stored().Angle, 450);
    EXPECT_EQ(stored().FontIndex, 1);
    form.Edit1->clear();
    // The last text that was not empty remains, although the field itself is blank.
    EXPECT_EQ(stored().Text, QStringLiteral("Ул")) << "an emptied text is not stored";
}

TEST_F(MapNoteDialogs, TheNoteInstrumentPutsANoteAndOpensItsDialog)
{
    map->Options().setmpEdit(true);
    map->setInstrument(iZametka);
    map->show();
    const int before = map->ObjectCount();
    bool shown = false;
    // Queued before the click because the dialog runs its own event loop inside mouseClick, which
    // returns once the dialog closes. The timer fires in that loop, fills in the text and presses
    // the button; set up afterwards, it would come too late.
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<TXemZametForm *>(QApplication::activeModalWidget());
        shown = form != nullptr;
        if (form) {
            form->Memo1->setPlainText(QStringLiteral("у входа"));
            form->OkButton->click();
        }
    });
    QTest::mouseClick(map.get(), Qt::LeftButton, {}, QPoint(100, 80));
    EXPECT_TRUE(shown);
    // The new note is appended, so the old count is its index. The assertion keeps the test from
    // opening an object that does not exist.
    ASSERT_EQ(map->ObjectCount(), before + 1);
    const TXemMapZametka note = storedNote(before);
    EXPECT_EQ(note.Text, QStringLiteral("у входа"));
    float x = 100, y = 80;
    // Converts the clicked point in place from screen to map coordinates, giving the position
    // where the note should lie.
    map->ScreenToMap(x, y);
    EXPECT_NEAR(note.X, x, 0.01);
    EXPECT_NEAR(note.Y, y, 0.01);
}
