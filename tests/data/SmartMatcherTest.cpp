// The forgiving matcher over a small hand-made directory: each kind of forgiveness (ё, case,
// prefix, wrong keyboard layout both ways, Latin spelling, typos by word length, swapped
// neighbours, free word order, a firm's streets as context) and the ranking.

#include "SmartMatcher.h"
#include "SmartText.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

using Kind = SmartMatcher::Kind;
using MK = SmartMatcher::MatchKind;

SmartMatcher directory()
{
    SmartMatcher m;
    m.addEntry(Kind::Street, 1, "улица Ленина");
    m.addEntry(Kind::Street, 2, "проспект Мира");
    m.addEntry(Kind::Category, 10, "Кафе", "кофейни столовые", "кофейни столовые");
    m.addEntry(Kind::Category, 11, "Аптеки", "лекарства", "лекарства");
    m.addEntry(Kind::Category, 12, "Школы", "гимназии лицеи", "гимназии лицеи");
    m.addEntry(Kind::Firm, 100, "Кафе «Ромашка»", "улица Ленина, 3", {}, "улица Ленина");
    m.addEntry(Kind::Firm, 101, "Ресторан «Ёлка»", "проспект Мира, 1", {}, "проспект Мира");
    m.addEntry(Kind::Firm, 102, "Стоматология «Улыбка»", "", {}, "проспект Мира");
    m.addEntry(Kind::Firm, 103, "Аптека «Здоровье»", "", {}, "проспект Мира");
    m.addEntry(Kind::Firm, 104, "Аптека №5", "", {}, "улица Ленина");
    m.addEntry(Kind::Firm, 105, "Coffee House", "", {}, "проспект Мира");
    m.addEntry(Kind::Firm, 106, "Школа танцев", "", {}, "проспект Мира");
    m.addEntry(Kind::Firm, 107, "Кафедра физики", "", {}, "улица Ленина");
    m.finish();
    return m;
}

struct BestCase {
    const char *query;
    const char *best; // text of the first answer; nullptr = no answer at all
    MK kind;
};

void PrintTo(const BestCase &c, std::ostream *os)
{
    *os << c.query;
}

class SmartMatcherBest : public ::testing::TestWithParam<BestCase>
{
};

TEST_P(SmartMatcherBest, FirstAnswer)
{
    static const SmartMatcher m = directory();
    const auto hits = m.search(QString::fromUtf8(GetParam().query), SmartMatcher::kAllKinds, 5);
    if (!GetParam().best) {
        EXPECT_TRUE(hits.empty()) << m.entry(hits.front()).text.toStdString();
        return;
    }
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(m.entry(hits.front()).text.toStdString(), GetParam().best);
    EXPECT_EQ(int(hits.front().best), int(GetParam().kind));
}

INSTANTIATE_TEST_SUITE_P(Forgiveness, SmartMatcherBest,
    ::testing::Values(
        // Exact words, case and ё folded; a category before a firm on an equal match.
        BestCase { "кафе", "Кафе", MK::Exact }, BestCase { "КАФЕ", "Кафе", MK::Exact },
        BestCase { "ёлка", "Ресторан «Ёлка»", MK::Exact }, BestCase { "елка", "Ресторан «Ёлка»", MK::Exact },
        // The beginning of a word, and a synonym.
        BestCase { "рест", "Ресторан «Ёлка»", MK::Prefix }, BestCase { "кофе", "Кафе", MK::Prefix },
        BestCase { "лекарства", "Аптеки", MK::Exact },
        // The wrong keyboard layout, both ways.
        BestCase { "rfat", "Кафе", MK::Spelling }, BestCase { "ktybyf", "улица Ленина", MK::Spelling },
        BestCase { "сщаауу", "Coffee House", MK::Spelling },
        // Latin spelling of Russian words.
        BestCase { "kafe", "Кафе", MK::Spelling }, BestCase { "shkola", "Школа танцев", MK::Spelling },
        BestCase { "ulitsa lenina", "улица Ленина", MK::Spelling }, BestCase { "yolka", "Ресторан «Ёлка»", MK::Spelling },
        BestCase { "stomatologiya", "Стоматология «Улыбка»", MK::Spelling },
        // Typos: one in 4-7 letters (a swap of neighbours is one), two from 8, none below 4.
        BestCase { "акфе", "Кафе", MK::Typo }, BestCase { "ресторон", "Ресторан «Ёлка»", MK::Typo },
        BestCase { "стамотология", "Стоматология «Улыбка»", MK::Typo }, BestCase { "кфе", nullptr, MK::None },
        BestCase { "стамотолагея", nullptr, MK::None }, BestCase { "апткеа", "Аптека №5", MK::Typo },
        // Free word order; a firm's streets only add to a match of its name.
        BestCase { "аптека ленина", "Аптека №5", MK::Exact }, BestCase { "ленина аптека", "Аптека №5", MK::Exact },
        BestCase { "мира", "проспект Мира", MK::Exact }));

TEST(SmartMatcher, RankingExactThenPrefixThenSpellingThenTypo)
{
    const SmartMatcher m = directory();
    auto texts = [&m](const QString &query, unsigned kinds) {
        QStringList out;
        for (const auto &hit : m.search(query, kinds, 0))
            out << m.entry(hit).text;
        return out;
    };
    const unsigned firms = SmartMatcher::bit(Kind::Firm);
    // Exact word before a word's beginning.
    EXPECT_EQ(texts("кафе", firms).mid(0, 2), QStringList({ "Кафе «Ромашка»", "Кафедра физики" }));
    // More query words matched comes next: the pharmacy on Ленина first.
    EXPECT_EQ(texts("аптека ленина", firms), QStringList({ "Аптека №5", "Аптека «Здоровье»" }));
    // A street word alone finds no firm.
    EXPECT_TRUE(texts("ленина", firms).isEmpty());
    // Spelling before typo: "kafe" is Кафе spelled in Latin, and a typo away from nothing else.
    const auto hits = m.search("kafe", SmartMatcher::kAllKinds, 0);
    ASSERT_GE(hits.size(), 2u);
    for (size_t i = 1; i < hits.size(); ++i)
        EXPECT_FALSE(m.before(hits[i], hits[i - 1]));
}

TEST(SmartMatcher, DropDownMixesKindsAndKeepsTheLimit)
{
    const SmartMatcher m = directory();
    const auto hits = m.suggest("а", 3);
    EXPECT_EQ(hits.size(), 3u);
    const auto all = m.suggest("кафе", 10);
    bool category = false, firm = false;
    for (const auto &hit : all) {
        category = category || m.entry(hit).kind == Kind::Category;
        firm = firm || m.entry(hit).kind == Kind::Firm;
    }
    EXPECT_TRUE(category && firm);
}

TEST(SmartMatcher, MatchedPartsForHighlighting)
{
    using Parts = std::vector<std::pair<int, int>>;
    EXPECT_EQ(SmartMatcher::matchedParts("Доставка пиццы", "gbwwf"), Parts({ { 9, 5 } }));
    EXPECT_EQ(SmartMatcher::matchedParts("Кафе «Ёлка»", "елка кафе"), Parts({ { 0, 4 }, { 6, 4 } }));
    EXPECT_TRUE(SmartMatcher::matchedParts("Аптеки", "школа").empty());
}

TEST(SmartText, DistanceLayoutAndSoundKeys)
{
    using namespace smarttext;
    EXPECT_EQ(editDistance(u"кафе", u"акфе", 1, false), 1); // neighbours swapped
    EXPECT_EQ(editDistance(u"кафе", u"кофейня", 1, true), 1); // a beginning with one change
    EXPECT_EQ(editDistance(u"кафе", u"пицца", 2, false), 3); // beyond the limit
    EXPECT_EQ(swapLayout("rfat"), "кафе");
    EXPECT_EQ(swapLayout("Ифтл"), "bank");
    EXPECT_EQ(soundKey(fold("щука")), soundKey("shchuka"));
    EXPECT_EQ(soundKey(fold("Цирк")), soundKey("tsirk"));
    EXPECT_EQ(allowedTypos(3), 0);
    EXPECT_EQ(allowedTypos(7), 1);
    EXPECT_EQ(allowedTypos(8), 2);
}

} // namespace
