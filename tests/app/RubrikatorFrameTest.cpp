// The rubricator frame: choosing categories (a leaf lists its firms once after the delay, a
// node with sub-categories lists nothing), filtering while typing and clearing the filter.

#include "CategoryFixture.h"
#include "FirmTestSupport.h"
#include "HtmlTree.h"
#include "Rubrikator.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

namespace {

// Builds a small category tree and a frame whose calls to the guide are recorded as text. The
// tests call the timer handlers directly where they can, so only one of them has to wait for real
// time.
class RubrikatorFrameTest : public EmptyCategoriesTest
{
protected:
    void SetUp() override
    {
        EmptyCategoriesTest::SetUp();
        // A fatal failure in the base SetUp ends only that function. Without this check the code
        // would go on with a data module that may not be ready.
        if (HasFatalFailure())
            return;
        // Each row is id, parent id, name and synonym, with parent 0 for a root. Only "Услуги" has
        // sub-categories.
        const std::vector<std::tuple<int, int, QString, QString>> categories = {
            { 1, 0, "Услуги", "" },
            { 3, 1, "Ремонт", "починка" },
            { 4, 1, "Бытовые", "" },
            { 5, 0, "Кафе", "" },
        };
        for (const auto &[id, link, name, synonym] : categories) {
            addCategory(id, link, name, synonym);
            if (HasFatalFailure())
                return;
        }
        m_guide = std::make_unique<FirmTestGuide>(nullptr, m_dm.get());
        m_frame = std::make_unique<TFrameRubrikator>(m_guide.get());
        m_frame->Timer2.stop(); // the start-up filtering is not what these tests look at
        // The frame is inactive while the tree is filled, so a change of the current item at that
        // time cannot start a listing.
        m_frame->SetRubrikatorActive(false);
        m_frame->BuildTree();
        m_frame->SetRubrikatorActive(true);
    }

    // Compares the text without its markup, so a marked category is found too. Returns null when
    // there is no such node.
    QTreeWidgetItem *item(const QString &plainText) const
    {
        for (QTreeWidgetItemIterator it(m_frame->TreeView); *it; ++it)
            if (HtmlTree::nodePlainText(*it) == plainText)
                return *it;
        return nullptr;
    }

    // Counts the recorded requests to list a category's firms, whatever their argument.
    int listings() const { return int(m_guide->Calls.filter(QStringLiteral("ShowCategoryFirms")).size()); }

    std::unique_ptr<FirmTestGuide> m_guide;
    // Declared after the guide it was given, so it is destroyed before it.
    std::unique_ptr<TFrameRubrikator> m_frame;
};

TEST_F(RubrikatorFrameTest, LeafChosenTwiceWithinTheDelayListsOnce)
{
    QTreeWidgetItem *leaf = item(QStringLiteral("Ремонт"));
    QTreeWidgetItem *parent = item(QStringLiteral("Услуги"));
    ASSERT_TRUE(leaf && parent);
    m_frame->TreeView->setCurrentItem(leaf);
    m_frame->TreeView->setCurrentItem(parent);
    // Back to the leaf before the delay has passed: the three changes must end in one request for
    // category 3.
    m_frame->TreeView->setCurrentItem(leaf);
    EXPECT_EQ(m_frame->CurrentCategory, 3);
    EXPECT_EQ(listings(), 0);
    // Runs the event loop past the delay, with 250 ms to spare for a slow machine.
    QTest::qWait(TFrameRubrikator::kListDelayMs + 250);
    EXPECT_EQ(m_guide->Calls.filter(QStringLiteral("ShowCategoryFirms")), QStringList { "ShowCategoryFirms(3)" });
    EXPECT_FALSE(m_frame->Timer1.isActive());
    EXPECT_FALSE(m_frame->CategoryBusy);
}

TEST_F(RubrikatorFrameTest, NodeWithSubCategoriesAndInactiveFrameListNothing)
{
    m_frame->TreeView->setCurrentItem(item(QStringLiteral("Услуги")));
    EXPECT_FALSE(m_frame->Timer1.isActive());
    m_frame->SetRubrikatorActive(false);
    m_frame->TreeView->setCurrentItem(item(QStringLiteral("Кафе")));
    EXPECT_FALSE(m_frame->Timer1.isActive());
    // Nothing has been chosen so far: a node with sub-categories does not count, nor does a leaf
    // while the frame is inactive.
    EXPECT_EQ(m_frame->CurrentCategory, -1);
    // A listing already running refuses the next one; the timer keeps trying.
    m_frame->SetRubrikatorActive(true);
    // "Кафе" is already the current item, and choosing it again would signal no change, so the
    // selection moves away first.
    m_frame->TreeView->setCurrentItem(item(QStringLiteral("Услуги")));
    m_frame->TreeView->setCurrentItem(item(QStringLiteral("Кафе")));
    EXPECT_EQ(m_frame->CurrentCategory, 5);
    m_frame->CategoryBusy = true;
    // While busy, the handler lists nothing and leaves the timer running. Once the flag is
    // cleared, the next call makes the one request.
    m_frame->Timer1Timer();
    EXPECT_EQ(listings(), 0);
    EXPECT_TRUE(m_frame->Timer1.isActive());
    m_frame->CategoryBusy = false;
    m_frame->Timer1Timer();
    EXPECT_EQ(listings(), 1);
}

TEST_F(RubrikatorFrameTest, TypingFiltersAndClearingRestoresTheCollapsedTree)
{
    const int all = m_frame->TreeView->topLevelItemCount();
    // This word is only the synonym of "Ремонт", so its root "Услуги" stays to hold it, while
    // "Бытовые" and "Кафе" go.
    m_frame->sEdit1->setText(QStringLiteral("починка"));
    EXPECT_TRUE(m_frame->Timer2.isActive());
    // Called directly instead of waiting; the handler also has to stop its own timer.
    m_frame->Timer2Timer();
    EXPECT_FALSE(m_frame->Timer2.isActive());
    ASSERT_EQ(m_frame->TreeView->topLevelItemCount(), 1);
    QTreeWidgetItem *root = m_frame->TreeView->topLevelItem(0);
    EXPECT_TRUE(root->isExpanded());
    ASSERT_EQ(root->childCount(), 1);
    EXPECT_EQ(
        HtmlTree::nodeHtml(root->child(0)), QStringLiteral("Ремонт (<B><FONT Color=\"#FF0000\">починка</FONT></B>)"));
    // The root becomes the current item, not the category that matched.
    EXPECT_EQ(m_frame->TreeView->currentItem(), root);

    m_frame->sEdit1->setText(QString());
    m_frame->Timer2Timer();
    EXPECT_EQ(m_frame->TreeView->topLevelItemCount(), all);
    for (QTreeWidgetItemIterator it(m_frame->TreeView); *it; ++it)
        EXPECT_FALSE((*it)->isExpanded());
    // Looked up again after the filter ran, and the marks and the bracketed synonym are gone.
    EXPECT_EQ(HtmlTree::nodeHtml(item(QStringLiteral("Ремонт"))), QStringLiteral("Ремонт"));

    // The example text counts as no text; a click in the edit takes it away.
    m_frame->sEdit1->setText(TFrameRubrikator::kInitialText);
    m_frame->Timer2Timer();
    EXPECT_EQ(m_frame->TreeView->topLevelItemCount(), all);
    QTest::mouseClick(m_frame->sEdit1, Qt::LeftButton);
    EXPECT_TRUE(m_frame->sEdit1->text().isEmpty());
}

} // namespace
