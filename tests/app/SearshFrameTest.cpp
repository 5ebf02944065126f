// The search frame: the street list narrowed while typing, the house list of a street, the
// search button's flow with a street on the map, Escape, clear, and the panel button's heights.

#include "FirmTestSupport.h"
#include "Searsh.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Drives a real search frame by clicks, key events and direct calls, then reads the result from
// its fields, the map and a test guide. For each test SetUp builds a chain: a temporary folder,
// the data module opened on it, a map with six hand-made buildings, a guide holding both, and the
// frame on that guide. Checks rely on the order in which the buildings were posted, since found
// objects are named by index. Steps inside a test build on each other, so they can't be reordered
// freely.
QStringList items(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Types `text` into `target` key by key (press and release), Cyrillic letters included.
void typeText(QWidget *target, const QString &text)
{
    for (const QChar c : text) {
        // The key code is that of the capital letter while the event's text keeps the letter as
        // typed: "л" (U+043B) goes out with key U+041B and text "л".
        const int key = c.toUpper().unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        // sendEvent delivers at once, without the event loop, so the event may live on the stack
        // and checks can follow straight after the typing.
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(target, &release);
    }
}

class SearshFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on null
        // members.
        ASSERT_TRUE(m_dir.isValid());
        m_dm = std::make_unique<TDM>(m_dir.path());
        ASSERT_TRUE(m_dm->OpenDatabases(false)) << m_dm->OpenError().toStdString();
        m_map = std::make_unique<TKartoid>();
        m_map->resize(400, 300);
        m_map->setInstrument(iPolygon);
        // Street, house and map category. The repeated "Ленина 12" proves that the house list
        // drops duplicates, and 62 lies in the range that must not blink. Indexes follow this
        // order from 0: "Ленина 10" is 1, "Ленинградская 3" is 3.
        const std::vector<std::tuple<QString, QString, int>> buildings = { { "Ленина", "12", 1 }, { "Ленина", "10", 1 },
            { "Ленина", "12", 1 }, { "Ленинградская", "3", 62 }, { "Мира", "1", 1 }, { "Садовая", "", 1 } };
        float x = 100;
        for (const auto &[street, house, category] : buildings) {
            m_map->NewObject();
            m_map->BufferObject().Category = category;
            m_map->SetPoint(0, x, 100);
            // The four points make a square of 20 by 20; with a step of 50 the first spans x 100
            // to 120 and the next 150 to 170, so no two touch.
            m_map->SetPoint(1, x + 20, 100);
            m_map->SetPoint(2, x + 20, 120);
            m_map->SetPoint(3, x, 120);
            m_map->BufferAddress().Town = "Город";
            m_map->BufferAddress().Street = street;
            m_map->BufferAddress().House = house;
            m_map->PostObject();
            x += 50;
        }
        m_guide = std::make_unique<FirmTestGuide>(m_map.get(), m_dm.get());
        m_frame = std::make_unique<TFrameSearsh>(m_guide.get());
        m_frame->resize(240, 300);
    }

    // Members are destroyed in reverse order: the frame goes before its guide, the guide before
    // the map and data module it was given, and the folder last.
    QTemporaryDir m_dir;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<TKartoid> m_map;
    std::unique_ptr<FirmTestGuide> m_guide;
    std::unique_ptr<TFrameSearsh> m_frame;
};

TEST_F(SearshFrameTest, TypingNarrowsTheStreetList)
{
    m_frame->show();
    // Before any typing the list button offers every street.
    m_frame->StreetButton->click();
    // Six buildings give four entries: the three on "Ленина" fold into one, and names come out in
    // capitals.
    EXPECT_EQ(items(m_frame->STREET), QStringList({ "ЛЕНИНА", "ЛЕНИНГРАДСКАЯ", "МИРА", "САДОВАЯ" }));
    EXPECT_TRUE(m_frame->STREET->currentText().isEmpty());
    m_frame->STREET->hidePopup();
    QLineEdit *edit = m_frame->STREET->lineEdit();
    edit->setFocus();
    // Keys reach the combo box, which keeps the focus and hands them to its line edit.
    typeText(m_frame->STREET, QStringLiteral("лен"));
    EXPECT_EQ(items(m_frame->STREET), QStringList({ "ЛЕНИНА", "ЛЕНИНГРАДСКАЯ" }));
    // Refilling the list must not replace the typed text with an item, and the cursor must stay
    // behind the third letter so that the next key lands there.
    EXPECT_EQ(m_frame->STREET->currentText(), QStringLiteral("лен"));
    EXPECT_EQ(edit->cursorPosition(), 3);
    EXPECT_FALSE(m_frame->SearshStreetRefreshing);
    // Digits are no letters: the list stays as it is.
    typeText(m_frame->STREET, QStringLiteral("1"));
    // The text is now "лен1", which fits no street; the two entries remain because a digit starts
    // no new filtering.
    EXPECT_EQ(m_frame->STREET->count(), 2);
    m_frame->STREET->hidePopup();

    m_frame->STREET->setEditText(QStringLiteral("сад"));
    // setEditText sends no key events, so the refresh has to be called by hand.
    m_frame->RefreshStreetList();
    EXPECT_EQ(items(m_frame->STREET), QStringList { "САДОВАЯ" });
    m_frame->STREET->hidePopup();
}

TEST_F(SearshFrameTest, HouseButtonListsEachHouseOfTheStreetOnce)
{
    m_frame->show();
    // Outer blanks and small letters must not keep the street from being found.
    m_frame->STREET->setEditText(QStringLiteral(" ленина "));
    m_frame->House->setEditText(QStringLiteral("99"));
    m_frame->HouseButton->click();
    // Posted as 12, 10, 12, listed as 10, 12. The old "99" is cleared as well.
    EXPECT_EQ(items(m_frame->House), QStringList({ "10", "12" }));
    EXPECT_TRUE(m_frame->House->currentText().isEmpty());
    m_frame->House->hidePopup();
    // An empty street does nothing; a street not on the map gives no houses.
    m_frame->STREET->setEditText(QString());
    m_frame->FillHouseList();
    // These are still the two houses of "Ленина": with no street the old list is kept, while an
    // unknown street below empties it.
    EXPECT_EQ(m_frame->House->count(), 2);
    m_frame->STREET->setEditText(QStringLiteral("Новая"));
    m_frame->FillHouseList();
    EXPECT_EQ(m_frame->House->count(), 0);
    m_frame->House->hidePopup();
}

TEST_F(SearshFrameTest, SearchShowsTheStreetAndListsTheFirms)
{
    // A leftover category, there to show that the search resets it to -1.
    m_guide->Category = 7;
    m_frame->STREET->setEditText(QStringLiteral("Ленина"));
    m_frame->House->setEditText(QStringLiteral("10"));
    m_frame->SearshButton->click();
    EXPECT_EQ(m_guide->Category, -1);
    EXPECT_EQ(m_guide->Blinking, std::vector<int> { 1 });
    EXPECT_TRUE(m_map->SelectedObject());
    EXPECT_EQ(m_map->BufferIndex(), 1);
    EXPECT_LE(m_map->Scale(), m_guide->FindScale);
    EXPECT_TRUE(m_dm->MainTable->Filtered());

    // A found object of map category 61..63 does not blink; flight is used when switched on.
    m_guide->Blinking.clear();
    m_guide->Fly = true;
    m_frame->STREET->setEditText(QStringLiteral("Ленинградская"));
    m_frame->House->setEditText(QStringLiteral("3"));
    m_frame->SearshClick();
    EXPECT_TRUE(m_guide->Blinking.empty());
    // Object 3 is the building with category 62: it is flown to but not blinked.
    EXPECT_EQ(m_guide->FlownTo, std::vector<int> { 3 });
    EXPECT_LE(m_guide->FlightScale, m_guide->FindScale);
}

TEST_F(SearshFrameTest, EscapeClearAndPanelButton)
{
    m_frame->NAME->setText(QStringLiteral("кафе"));
    m_frame->TEL->setText(QStringLiteral("123"));
    QTest::keyClick(m_frame->NAME, Qt::Key_Escape);
    EXPECT_TRUE(m_frame->NAME->text().isEmpty());
    // Escape empties only the field that received it.
    EXPECT_EQ(m_frame->TEL->text(), QStringLiteral("123"));
    m_frame->House->setEditText(QStringLiteral("5а"));
    QTest::keyClick(m_frame->House, Qt::Key_Escape);
    EXPECT_TRUE(m_frame->House->currentText().isEmpty());

    m_frame->REM->setText(QStringLiteral("x"));
    m_frame->STREET->setEditText(QStringLiteral("Мира"));
    m_frame->CheckSite->setChecked(true);
    m_frame->SpinButton1->setValue(40);
    m_frame->ClearButton->click();
    for (QLineEdit *edit : { m_frame->NAME, m_frame->TEL, m_frame->REM, m_frame->WEB, m_frame->EMAIL })
        EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_TRUE(m_frame->STREET->currentText().isEmpty());
    EXPECT_FALSE(m_frame->CheckSite->isChecked());
    EXPECT_EQ(m_frame->SpinButton1->value(), 0);

    // The panel button opens the second panel at the height its fields need and closes it
    // without leaving room behind: the host is asked for the frame's needed height each time.
    QSignalSpy heights(m_frame.get(), &TFrameSearsh::upperHostHeightRequested);
    m_frame->show();
    EXPECT_FALSE(m_frame->Panel2Open());
    const int closed = m_frame->NeededHeight();
    m_frame->PanelButton->click();
    EXPECT_TRUE(m_frame->Panel2Open());
    const int open = m_frame->NeededHeight();
    // No host answers the height request here, so the test gives the frame the asked height
    // itself.
    m_frame->resize(m_frame->width(), open);
    // Layout requests are posted events; until they are delivered the fields may still have their
    // old sizes.
    QCoreApplication::sendPostedEvents();
    for (QWidget *field : std::initializer_list<QWidget *> { m_frame->REM, m_frame->WEB, m_frame->EMAIL,
             m_frame->CheckSite, m_frame->SpinButton1, m_frame->SpinButton2 }) {
        EXPECT_GE(field->height(), field->minimumSizeHint().height()) << field->metaObject()->className();
        EXPECT_GE(field->width(), field->minimumSizeHint().width()) << field->metaObject()->className();
    }
    // The second panel must add more than three line edits' minimum height, one each for REM, WEB
    // and EMAIL.
    EXPECT_GT(open, closed + 3 * m_frame->REM->minimumSizeHint().height());
    m_frame->PanelButton->click();
    EXPECT_FALSE(m_frame->Panel2Open());
    EXPECT_TRUE(m_frame->sPanel2->isHidden());
    EXPECT_EQ(m_frame->NeededHeight(), closed);
    // Two clicks, two requests. This must be an ASSERT because the next lines index both entries.
    ASSERT_EQ(heights.size(), 2);
    EXPECT_EQ(heights[0][0].toInt(), open);
    EXPECT_EQ(heights[1][0].toInt(), closed);
}

} // namespace
