// The HTML tree (order, drawing of marked-up nodes, toggling) and the hover popup.
#include "platform/HtmlPopup.h"
#include "platform/HtmlTree.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Exercises a tree whose node texts carry markup and a rich-text popup, through their geometry,
// pixels and signals. The tree tests build items first and then run the event loop, because
// sorting and column fitting happen there and not on insertion; sortNodes gives the order at once
// instead. Names are compared with their tags removed, so the expected lists hold plain words. The
// popup test calls showText repeatedly on one object and compares its size between calls.
QStringList topLevelPlainTexts(const QTreeWidget &tree)
{
    QStringList texts;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        texts << HtmlTree::nodePlainText(tree.topLevelItem(i));
    return texts;
}

TEST(HtmlTree, KeepsPlainTextOrderAndViewState)
{
    HtmlTree tree;
    const QStringList names{QStringLiteral("банк"), QStringLiteral("<B><FONT Color=\"#FF0000\">Авто</FONT></B>мойка"),
                            QStringLiteral("жильё"), QStringLiteral("Ёлки"), QStringLiteral("егерь"),
                            QStringLiteral("apple"), QStringLiteral("Банкомат")};
    for (const QString &name : names)
        tree.addTopLevelItem(new QTreeWidgetItem(QStringList{name}));
    // Sorting moves this item away from index 0, where "apple" ends up, so the later checks go
    // through the pointer.
    QTreeWidgetItem *bank = tree.topLevelItem(0);
    new QTreeWidgetItem(bank, QStringList{QStringLiteral("я")});
    new QTreeWidgetItem(bank, QStringList{QStringLiteral("<b>Б</b>")});
    bank->setExpanded(true);
    tree.setCurrentItem(bank);

    QCoreApplication::processEvents(); // the tree orders itself from the event loop
    // Case is ignored ("банк" before "Банкомат") and Ё sorts between Е and Ж, which plain code
    // point order would not give. "Автомойка" is placed by its text without tags; its raw "<"
    // would put it ahead of "apple".
    EXPECT_EQ(topLevelPlainTexts(tree),
              (QStringList{QStringLiteral("apple"), QStringLiteral("Автомойка"), QStringLiteral("банк"),
                           QStringLiteral("Банкомат"), QStringLiteral("егерь"), QStringLiteral("Ёлки"),
                           QStringLiteral("жильё")}));
    // Children are sorted too: "Б" was added second and must now be first.
    EXPECT_EQ(HtmlTree::nodePlainText(bank->child(0)), QStringLiteral("Б"));
    EXPECT_TRUE(bank->isExpanded());
    EXPECT_EQ(tree.currentItem(), bank);

    HtmlTree::setNodeHtml(tree.topLevelItem(0), QStringLiteral("яблоко")); // renamed: moves at once on request
    tree.sortNodes();
    EXPECT_EQ(HtmlTree::nodePlainText(tree.topLevelItem(tree.topLevelItemCount() - 1)), QStringLiteral("яблоко"));
}

TEST(HtmlTree, ColumnFitsTheWidestShownNode)
{
    HtmlTree tree;
    tree.resize(200, 200);
    auto *root = new QTreeWidgetItem(QStringList{QStringLiteral("Отдых")});
    tree.addTopLevelItem(root);
    const QString longName = QStringLiteral("Очень длинное название рубрики (синонимы, ещё синонимы)");
    // The markup supplies the first two letters that mid(2) cuts off, so the plain text equals
    // longName and can be measured below.
    new QTreeWidgetItem(root, QStringList{QStringLiteral("<B><FONT Color=\"#FF0000\">Оч</FONT></B>") + longName.mid(2)});
    tree.show();
    QCoreApplication::processEvents();
    const int collapsed = tree.header()->sectionSize(0);
    EXPECT_LT(collapsed, 150); // the hidden long child does not count

    root->setExpanded(true);
    QCoreApplication::processEvents();
    // The child sits two indentation steps in. Margins are left out, so this is a lower bound.
    const int needed = 2 * tree.indentation() + tree.fontMetrics().horizontalAdvance(longName);
    EXPECT_GE(tree.header()->sectionSize(0), needed);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tree.horizontalScrollBar()->maximum() > 0; }, 1000));
}

TEST(HtmlTree, DrawsMarkupTogglesOnPressAndUsesSixteenPixelRows)
{
    HtmlTree tree;
    tree.resize(240, 200);
    auto *parent = new QTreeWidgetItem(QStringList{QStringLiteral("Отдых")});
    tree.addTopLevelItem(parent);
    auto *leaf = new QTreeWidgetItem(parent, QStringList{QStringLiteral("<B><FONT Color=\"#FF0000\">кафе</FONT></B>")});
    HtmlTree::setNodeData(leaf, 17);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    EXPECT_EQ(tree.visualItemRect(parent).height(), 16);
    EXPECT_EQ(HtmlTree::nodeData(leaf).toInt(), 17);

    const QPoint onText = tree.visualItemRect(parent).center();
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, onText);
    EXPECT_TRUE(parent->isExpanded());
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, onText);
    EXPECT_FALSE(parent->isExpanded());
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, onText);
    // A collapsed parent would give the leaf no visible rectangle to grab, so the third click has
    // to leave it open.
    ASSERT_TRUE(parent->isExpanded());

    // The leaf's text is drawn red (its markup interpreted, not shown); no tag characters appear.
    tree.clearSelection();
    const QRect leafRect = tree.visualItemRect(leaf);
    const QImage shot = tree.viewport()->grab(leafRect).toImage();
    int red = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // Pure red passes; white fails on green and blue, black fails on red, so neither of
            // those is counted.
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
                ++red;
        }
    EXPECT_GT(red, 10);
    EXPECT_LT(shot.width(), 400);
}

TEST(HtmlPopup, FitsHeightReportsAnchorsAndHidesOnEmptyText)
{
    HtmlPopup popup;
    EXPECT_TRUE(popup.windowFlags().testFlag(Qt::ToolTip));
    QSignalSpy anchors(&popup, &HtmlPopup::anchorClicked);
    const QString oneLine = QStringLiteral(
        R"(<p>Адрес: <A href="#A_:Ленина:5"><font color="#2B60DE"></font><b> <font color="#41A317">ул. Ленина д. 5</font></b></A></p>)");
    popup.showText(QPoint(50, 50), oneLine);
    ASSERT_TRUE(popup.isShown());
    EXPECT_EQ(popup.width(), 200);
    // The width stays at 200 and extra text goes into height, so this one-line height is the base
    // for the next comparison.
    const int oneHeight = popup.height();
    EXPECT_EQ(popup.html(), oneLine);

    popup.showText(QPoint(50, 50), oneLine + QStringLiteral(R"(<p><font color="#2B60DE">Этажей:</font><b><font color="#41A317">9</b></font></p>)"));
    EXPECT_GT(popup.height(), oneHeight);

    // Clicks every 4 pixels from the left; x keeps the place of the first hit for the check below,
    // and reaches 196 with no signal if no link is found.
    int x = 4;
    while (x < 196) {
        // The anchor starts after "Адрес: "; find its first pixel along the first line.
        QTest::mouseClick(&popup, Qt::LeftButton, {}, QPoint(x, 10));
        if (!anchors.isEmpty())
            break;
        x += 4;
    }
    ASSERT_EQ(anchors.count(), 1);
    EXPECT_EQ(anchors.at(0).at(0).toString(), QStringLiteral("#A_:Ленина:5"));
    EXPECT_GT(x, 20); // "Адрес:" itself is no link

    popup.showText(QPoint(50, 50), QString());
    EXPECT_FALSE(popup.isShown());
}

} // namespace
