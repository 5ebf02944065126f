// The rubricator's category tree as data: filtering by a typed word (matches in red bold, the
// synonym in brackets when the match is there, roots kept by their own words without marks,
// Cyrillic letter case with Ё), and building the tree from Kateg.ADT down to the fourth level.

#include "RubrikatorTree.h"
#include "Cp1251.h"

#include "CategoryFixture.h"
#include "DataMod.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

RubrikatorNode node(int id, const QString &name, const QString &synonym, std::vector<RubrikatorNode> children = {})
{
    RubrikatorNode n { name, { id, !children.empty(), synonym }, std::move(children) };
    return n;
}

// The tree as lines "<depth dots><text>" in tree order.
QStringList lines(const RubrikatorTree &tree, int depth = 0)
{
    QStringList out;
    for (const RubrikatorNode &n : tree) {
        out << QString(depth, QLatin1Char('.')) + n.Text;
        out << lines(n.Children, depth + 1);
    }
    return out;
}

QString red(const QString &text)
{
    return QStringLiteral("<B><FONT Color=\"#FF0000\">") + text + QStringLiteral("</FONT></B>");
}

RubrikatorTree sampleTree()
{
    return {
        node(1, "Строительство", "ремонт",
            {
                node(11, "Окна, двери", "стеклопакеты"),
                node(12, "Отделка", "межкомнатные двери, ламинат"),
                node(13, "Кровля", ""),
                node(14, "Материалы", "",
                    {
                        node(141, "Двери металлические", ""),
                        node(142, "Кирпич", ""),
                    }),
                node(15, "Инструмент", "двери не продаём",
                    {
                        node(151, "Пилы", ""),
                    }),
            }),
        node(2, "Двери", "", { node(21, "Замки", "фурнитура") }),
        node(3, "Праздники", "", { node(31, "Ёлочные игрушки", "украшения"), node(32, "Елочный базар", "") }),
        node(4, "Кафе", "общепит"),
    };
}

struct FilterCase {
    const char *name;
    QString typed;
    QStringList expected;
};

void PrintTo(const FilterCase &c, std::ostream *os)
{
    *os << c.name;
}

class FilterTreeTest : public ::testing::TestWithParam<FilterCase>
{
};

TEST_P(FilterTreeTest, KeepsAndMarksTheMatchingCategories)
{
    const FilterCase &c = GetParam();
    EXPECT_EQ(lines(rubrikator::FilterTree(sampleTree(), c.typed)), c.expected);
}

const QStringList kDoorsTyped = {
    QStringLiteral("Строительство"),
    QStringLiteral(".Окна, ") + red(QStringLiteral("двери")),
    // Found by its synonym: the synonym is shown in brackets and marked there.
    QStringLiteral(".Отделка (межкомнатные ") + red(QStringLiteral("двери")) + QStringLiteral(", ламинат)"),
    QStringLiteral(".Материалы"),
    QStringLiteral("..") + red(QStringLiteral("Двери")) + QStringLiteral(" металлические"),
    // A node whose children all went keeps itself by its own synonym, marked as a leaf.
    QStringLiteral(".Инструмент (") + red(QStringLiteral("двери")) + QStringLiteral(" не продаём)"),
    // A root kept by its own name: no marks, and its children that do not match are gone.
    QStringLiteral("Двери"),
};

INSTANTIATE_TEST_SUITE_P(Typed, FilterTreeTest,
    ::testing::Values(FilterCase { "Doors", QStringLiteral("двери"), kDoorsTyped },
        FilterCase { "DoorsAnyCase", QStringLiteral("ДвЕрИ"), kDoorsTyped },
        FilterCase { "RootBySynonym", QStringLiteral("ремонт"), { QStringLiteral("Строительство") } },
        FilterCase { "YoMatchesYo", QStringLiteral("ёлоч"),
            { QStringLiteral("Праздники"),
                QStringLiteral(".") + red(QStringLiteral("Ёлоч")) + QStringLiteral("ные игрушки") } },
        FilterCase { "UpperYoMatchesLowerYo", QStringLiteral("ЁЛОЧ"),
            { QStringLiteral("Праздники"),
                QStringLiteral(".") + red(QStringLiteral("Ёлоч")) + QStringLiteral("ные игрушки") } },
        FilterCase { "YeIsNotYo", QStringLiteral("елоч"),
            { QStringLiteral("Праздники"),
                QStringLiteral(".") + red(QStringLiteral("Елоч")) + QStringLiteral("ный базар") } },
        // A match from the name into the bracket: the mark closes at the end of the name.
        FilterCase { "MatchReachingTheBracket", QStringLiteral("кровля ("),
            { QStringLiteral("Строительство"), QStringLiteral(".") + red(QStringLiteral("Кровля")) } },
        FilterCase { "Nothing", QStringLiteral("зоопарк"), {} },
        // The typed text counts as it stands, blanks included.
        FilterCase { "TrailingBlankCounts", QStringLiteral("общепит "), {} },
        FilterCase { "LeafRoot", QStringLiteral("общепит"), { QStringLiteral("Кафе") } }),
    [](const ::testing::TestParamInfo<FilterCase> &info) { return std::string(info.param.name); });

TEST(FilterTree, EmptyTextGivesTheWholeTreeAndLeavesTheCopyAlone)
{
    const RubrikatorTree full = sampleTree();
    const QStringList all = lines(full);
    EXPECT_EQ(lines(rubrikator::FilterTree(full, QString())), all);
    EXPECT_EQ(lines(rubrikator::FilterTree(full, QStringLiteral("   "))), all);
    rubrikator::FilterTree(full, QStringLiteral("двери"));
    EXPECT_EQ(lines(full), all);
    // Records travel with their nodes.
    const RubrikatorTree doors = rubrikator::FilterTree(full, QStringLiteral("отделка"));
    ASSERT_EQ(doors.size(), 1u);
    ASSERT_EQ(doors[0].Children.size(), 1u);
    EXPECT_EQ(doors[0].Children[0].Record.ID, 12);
    EXPECT_EQ(doors[0].Children[0].Record.Synonym, QStringLiteral("межкомнатные двери, ламинат"));
}

TEST(FilterTree, UpperTextFollowsCyrillicRulesOneForOne)
{
    EXPECT_EQ(cp1251::upper(QStringLiteral("ёжик Ёлка abc ß")), QStringLiteral("ЁЖИК ЁЛКА ABC ß"));
    EXPECT_EQ(cp1251::upper(QStringLiteral("ўї")), QStringLiteral("ЎЇ"));
}

// ---- Building from Kateg.ADT -------------------------------------------------------------------

using BuildTreeTest = EmptyCategoriesTest;

TEST_F(BuildTreeTest, FourLevelsSortedByNameWithRecords)
{
    addCategory(1, 0, "Услуги", "сервис");
    addCategory(2, QVariant(), "Авто");
    addCategory(3, 1, "Ремонт");
    addCategory(4, 1, "Бытовые");
    addCategory(5, 3, "Обуви");
    addCategory(6, 5, "Каблуки");
    addCategory(7, 6, "Пятый уровень");
    addCategory(8, 2, "Шины", QString(300, QChar(0x0448)));
    addCategory(9, 99, "Сирота"); // its parent does not exist

    const RubrikatorTree tree = rubrikator::BuildTree(*m_dm);
    EXPECT_EQ(lines(tree), QStringList({ "Авто", ".Шины", "Услуги", ".Бытовые", ".Ремонт", "..Обуви", "...Каблуки" }));
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(tree[0].Record.ID, 2);
    EXPECT_TRUE(tree[0].Record.HasChildren);
    EXPECT_EQ(tree[1].Record.Synonym, QStringLiteral("сервис"));
    EXPECT_FALSE(tree[1].Children[0].Record.HasChildren);
    // The fourth level is a leaf here although Kateg.ADT has a fifth below it.
    const RubrikatorNode &heels = tree[1].Children[1].Children[0].Children[0];
    EXPECT_EQ(heels.Record.ID, 6);
    EXPECT_TRUE(heels.Children.empty());
    EXPECT_EQ(rubrikator::nodeCount(tree), 7);
    // Kateg.ADT's synonym column is narrower than the record's; the record keeps what is stored.
    EXPECT_LE(tree[0].Children[0].Record.Synonym.size(), TKategNode::kSynonymWidth);
    EXPECT_FALSE(tree[0].Children[0].Record.Synonym.isEmpty());
}

} // namespace
