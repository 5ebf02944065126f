// The forgiving search in the frames: the name field's drop-down (typing, keys, mouse, and what
// each kind of answer does), "Возможно, вы искали:" when the exact search finds nothing, the
// rubricator's fallback with its highlighting, and "Открыто сейчас" with the cards' lines.

#include "CategoryFixture.h"
#include "FirmTestSupport.h"
#include "HtmlTree.h"
#include "Rubrikator.h"
#include "Searsh.h"
#include "SearchSuggest.h"
#include "SmartSearchIndex.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

namespace {

constexpr int kRomashka = 100, kNight = 101, kPizza = 102;

// The fake main window with the forgiving search's index.
class SmartGuide : public FirmTestGuide
{
public:
    using FirmTestGuide::FirmTestGuide;
    const SmartSearchIndex *smartSearch() const override { return Index.get(); }
    std::unique_ptr<SmartSearchIndex> Index;
};

class SmartSearchFramesTest : public EmptyCategoriesTest
{
protected:
    void SetUp() override
    {
        EmptyCategoriesTest::SetUp();
        if (HasFatalFailure())
            return;
        addCategory(1, 0, "Питание");
        addCategory(5, 1, "Кафе", "кофейни");
        addCategory(6, 1, "Доставка пиццы");
        add(*m_dm->StreetTable, { { "ID", 7 }, { "NAME", "Ленина" } });
        add(*m_dm->MainSearsh, { { "ID", kRomashka }, { "Name", "Кафе «Ромашка»" }, { "Raiting", 1 } });
        add(*m_dm->MainSearsh, { { "ID", kNight }, { "Name", "Бар «Ночь»" }, { "Raiting", 1 } });
        add(*m_dm->MainSearsh, { { "ID", kPizza }, { "Name", "Пиццерия «Мама»" }, { "Raiting", 1 } });
        add(*m_dm->AddressSearsh1,
            { { "ID", 20 }, { "Link", kRomashka }, { "Town", 1 }, { "Street", 7 }, { "House", "3" },
                { "StartWorkTime", QTime(9, 0) }, { "EndWorkTime", QTime(18, 0) }, { "6", false }, { "7", false } });
        add(*m_dm->AddressSearsh1,
            { { "ID", 21 }, { "Link", kNight }, { "Town", 1 }, { "Street", 7 }, { "House", "5" },
                { "StartWorkTime", QTime(18, 0) }, { "EndWorkTime", QTime(2, 0) } });
        add(*m_dm->TovarTable1, { { "ID", 30 }, { "Link", kRomashka }, { "KATEG", 5 }, { "Child", false } });
        add(*m_dm->TovarTable1, { { "ID", 31 }, { "Link", kPizza }, { "KATEG", 6 }, { "Child", false } });

        m_dm->BuildFirmIndex(); // the exact name search reads it
        m_guide = std::make_unique<SmartGuide>(nullptr, m_dm.get());
        m_guide->Index = SmartSearchIndex::build(*m_dm);
        m_firms = std::make_unique<TFrameFirm>(m_guide.get());
        m_guide->Frame = m_firms.get();
        // Monday, 14 December 2026, 10:00.
        openinghours::setClock([] { return QDateTime(QDate(2026, 12, 14), QTime(10, 0)); });
    }
    void TearDown() override { openinghours::setClock({}); }

    static void add(TTableView &view, const std::vector<std::pair<QString, QVariant>> &values)
    {
        ASSERT_TRUE(view.Append());
        for (const auto &[name, value] : values)
            ASSERT_TRUE(view.FieldByName(name).setValue(value)) << name.toStdString();
        ASSERT_TRUE(view.Post()) << view.LastError().toStdString();
    }

    std::vector<int> headers() const
    {
        std::vector<int> ids;
        for (int row = 1; row < m_firms->SpisokFirm->rowCount(); ++row)
            if (const auto record = m_firms->FirmRow(row); record && record->Header)
                ids.push_back(record->FirmID);
        return ids;
    }

    std::unique_ptr<SmartGuide> m_guide;
    std::unique_ptr<TFrameFirm> m_firms;
};

TEST_F(SmartSearchFramesTest, DropDownAnswersWhileTypingAndIsChosenByKeysOrMouse)
{
    TFrameSearsh search(m_guide.get());
    search.show();
    SearchSuggest *suggest = search.NameSuggest;

    // The Russian word typed on the Latin layout: the category first, then the café.
    QTest::keyClicks(search.NAME, "rfat");
    ASSERT_TRUE(suggest->isShown());
    ASSERT_GE(suggest->shown().size(), 2u);
    EXPECT_EQ(suggest->shown()[0].text, "Кафе");
    EXPECT_EQ(suggest->shown()[1].id, kRomashka);
    EXPECT_EQ(suggest->list()->count(), int(suggest->shown().size()));

    // Down and Enter choose the category: its firms are listed as the rubricator lists them.
    QTest::keyClick(search.NAME, Qt::Key_Down);
    QTest::keyClick(search.NAME, Qt::Key_Return);
    EXPECT_FALSE(suggest->isShown());
    EXPECT_TRUE(m_guide->Calls.contains("ShowCategoryFirms(5)"));
    EXPECT_EQ(m_guide->Category, 5);
    EXPECT_EQ(search.NAME->text(), "Кафе") << "the chosen name replaces the typed letters";

    // Escape closes the list and leaves the text.
    QTest::keyClick(search.NAME, Qt::Key_Backspace);
    ASSERT_TRUE(suggest->isShown());
    QTest::keyClick(search.NAME, Qt::Key_Escape);
    EXPECT_FALSE(suggest->isShown());
    EXPECT_EQ(search.NAME->text(), "Каф");

    // A click on a firm opens its card in the list.
    search.NAME->clear();
    QTest::keyClicks(search.NAME, "romashka");
    ASSERT_TRUE(suggest->isShown());
    int row = -1;
    for (size_t i = 0; i < suggest->shown().size(); ++i)
        if (suggest->shown()[i].id == kRomashka && suggest->shown()[i].kind == SmartMatcher::Kind::Firm)
            row = int(i);
    ASSERT_GE(row, 0);
    QListWidget *list = suggest->list();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    EXPECT_FALSE(suggest->isShown());
    EXPECT_EQ(headers(), std::vector<int>({ kRomashka }));
    EXPECT_TRUE(m_firms->FirmRow(1)->Expanded);
    EXPECT_EQ(search.NAME->text(), "Кафе «Ромашка»");

    // A street goes to the street search.
    search.NAME->clear();
    QTest::keyClicks(search.NAME, "ktyby");
    ASSERT_TRUE(suggest->isShown());
    ASSERT_EQ(suggest->shown()[0].kind, SmartMatcher::Kind::Street);
    QTest::keyClick(search.NAME, Qt::Key_Down);
    QTest::keyClick(search.NAME, Qt::Key_Enter);
    EXPECT_EQ(search.STREET->currentText(), "Ленина");
    EXPECT_TRUE(search.NAME->text().isEmpty());
    EXPECT_EQ(headers(), std::vector<int>({ kNight, kRomashka }));
}

TEST_F(SmartSearchFramesTest, ExactSearchWithoutAnswerOffersTheForgivingOnes)
{
    TFrameSearsh search(m_guide.get());
    search.NAME->setText("rfat");
    search.SearshClick();
    const QString caption = m_firms->SpisokFirm->cellHtml(1);
    EXPECT_TRUE(caption.startsWith("<b>Возможно, вы искали:</b>")) << caption.toStdString();
    EXPECT_TRUE(caption.contains(R"(<A href="#K_5">)")) << caption.toStdString();
    EXPECT_EQ(headers(), std::vector<int>({ kRomashka }));
    // Its category link works like a card's.
    m_firms->AnchorClick("#K_5");
    EXPECT_TRUE(m_guide->Calls.contains("ShowCategoryFirms(5)"));

    // The exact search that finds something lists only what it found.
    search.NAME->setText("кафе");
    search.SearshClick();
    EXPECT_EQ(headers(), std::vector<int>({ kRomashka }));
    EXPECT_FALSE(m_firms->SpisokFirm->cellHtml(1).contains("Возможно"));
}

TEST_F(SmartSearchFramesTest, RubricatorFallsBackToTheForgivingMatchWithHighlighting)
{
    TFrameRubrikator rubrikator(m_guide.get());
    rubrikator.Timer2.stop();
    rubrikator.BuildTree();
    auto shown = [&rubrikator] {
        QStringList out;
        for (QTreeWidgetItemIterator it(rubrikator.TreeView); *it; ++it)
            out << HtmlTree::nodeHtml(*it);
        return out;
    };
    const QString open = QString::fromUtf16(rubrikator::kMatchOpen), close = QString::fromUtf16(rubrikator::kMatchClose);
    rubrikator.FilterTree("gbwwf"); // "пицца" on the Latin layout
    EXPECT_EQ(shown(), QStringList({ "Питание", "Доставка " + open + "пиццы" + close }));
    rubrikator.FilterTree("kofeini"); // found by the synonym, shown behind the name
    EXPECT_EQ(shown(), QStringList({ "Питание", "Кафе (" + open + "кофейни" + close + ")" }));
    // The exact filter is untouched where it finds something.
    rubrikator.FilterTree("кафе");
    EXPECT_EQ(shown(), QStringList({ "Питание", open + "Кафе" + close }));
}

TEST_F(SmartSearchFramesTest, OpenNowKeepsOpenFirmsAndCardsSayUntilWhen)
{
    m_dm->FilterFirms({ kRomashka, kNight, kPizza });
    m_firms->FillFirmList(true);
    EXPECT_EQ(headers().size(), 3u);
    m_firms->CheckOpenNow->setChecked(true);
    EXPECT_EQ(headers(), std::vector<int>({ kRomashka }));
    m_firms->ExpandFirmCard(1);
    bool line = false;
    for (int row = 2; row < m_firms->SpisokFirm->rowCount(); ++row)
        line = line || m_firms->SpisokFirm->cellHtml(row).contains("Открыто до 18:00");
    EXPECT_TRUE(line);
    // At night only the bar is open; with the box cleared every firm is back.
    openinghours::setClock([] { return QDateTime(QDate(2026, 12, 15), QTime(1, 0)); });
    m_firms->SetOpenNowOnly(true);
    m_firms->CheckOpenNow->setChecked(false);
    m_firms->CheckOpenNow->setChecked(true);
    EXPECT_EQ(headers(), std::vector<int>({ kNight }));
    m_firms->CheckOpenNow->setChecked(false);
    EXPECT_EQ(headers().size(), 3u);
}

} // namespace
