// The search panel's conditions: which parts a search holds and in what order, the street named
// by typed text, and the order of the list by the sort item.

#include "realestate/NedvigFilter.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

// Feeds one search to nedvig::searchFilter and pins the condition it gives: params goes in, and
// text is compared character for character with toText(), so spacing and the order of the parts
// both count. The name is used only to label a case.
struct FilterCase {
    const char *name;
    nedvig::SearchParams params;
    const char *text; // the readable form of the condition
};

// GoogleTest finds this overload by argument-dependent lookup, so a failing case prints its name
// instead of the raw bytes of the struct.
void PrintTo(const FilterCase &c, std::ostream *os)
{
    *os << c.name;
}

class NedvigSearchFilter : public ::testing::TestWithParam<FilterCase>
{
};

nedvig::SearchParams params(int kind, int rajon, int street, const QString &rooms, int cenaFrom = 0, int cenaTo = 0,
    int squareFrom = 0, int squareTo = 0, bool novostroy = false)
{
    // SearchParams is filled by position, so the order here must follow its members. The int
    // arguments would swap places without a compile error.
    return { kind, rajon, street, rooms, cenaFrom, cenaTo, squareFrom, squareTo, novostroy };
}

} // namespace

TEST_P(NedvigSearchFilter, HoldsTheAskedPartsInOrder)
{
    EXPECT_EQ(nedvig::searchFilter(GetParam().params).toText(), QString::fromUtf8(GetParam().text));
}

// A zero, a null rooms text or a false flag adds no part. One part keeps a single pair of
// parentheses, while several are joined with "and" inside an outer pair. Price and area bounds are
// strict: an upper price of 5000 gives Cena<5000.
INSTANTIATE_TEST_SUITE_P(Cases, NedvigSearchFilter,
    ::testing::Values(FilterCase { "nothing", params(0, 0, 0, QString()), "" },
        FilterCase { "kind alone", params(2, 0, 0, QString()), "(Type_Nedvig=2)" },
        FilterCase { "two rooms in a district up to a price", params(1, 3, 0, QStringLiteral("2"), 0, 5000),
            "((Type_Nedvig=1) and (Rajon=3) and (Komnat=2) and (Cena<5000))" },
        FilterCase { "more than four rooms", params(1, 0, 0, QStringLiteral("больше 4")),
            "((Type_Nedvig=1) and (Komnat>4))" },
        FilterCase { "every part in order", params(6, 2, 17, QStringLiteral("3"), 100, 900, 40, 80, true),
            "((Type_Nedvig=6) and (Rajon=2) and (Street=17) and (Komnat=3) and (Cena>100) and (Cena<900) and "
            "(Square_Sum>40) and (Square_Sum<80) and (Novostroy=1))" },
        FilterCase { "a lower price of 0 is no bound", params(1, 0, 0, QString(), 0, 300, 0, 0),
            "((Type_Nedvig=1) and (Cena<300))" },
        FilterCase { "new buildings alone", params(0, 0, 0, QString(), 0, 0, 0, 0, true), "(Novostroy=1)" }));

TEST(NedvigSearchFilterValues, TypedTextIsABoundValueNeverSql)
{
    // Only numbers reach the condition; a street typed by the user is chosen from the list.
    const TFilter filter = nedvig::searchFilter(params(1, 0, 0, QStringLiteral("2) or (1=1")));
    // Rooms text that is no number drops the Komnat part whole, leaving the kind alone.
    EXPECT_EQ(filter.toText(), QStringLiteral("(Type_Nedvig=1)"));
    const TFilter address = nedvig::addressFilter(5, QStringLiteral("1' or '1'='1"));
    // Stops the test before parts()[1] would be read out of range.
    ASSERT_EQ(address.parts().size(), 2u);
    EXPECT_EQ(address.parts()[1].value().toString(), QStringLiteral("1' or '1'='1"));
}

TEST(NedvigStreetByText, FirstItemContainingTheTextInAnyCase)
{
    const QStringList items
        = { QStringLiteral("Все"), QStringLiteral("Лесная"), QStringLiteral("Ленина"), QStringLiteral("Малая Ленина") };
    const struct {
        const char *typed;
        // "ленин" occurs in items 2 and 3 and the lower index wins. The empty text is contained in
        // every string, so it gives item 0.
        int expected;
    } cases[] = { { "ленин", 2 }, { "ЛЕС", 1 }, { "малая", 3 }, { "нет такой", -1 }, { "", 0 } };
    for (const auto &c : cases)
        EXPECT_EQ(nedvig::itemContaining(items, QString::fromUtf8(c.typed)), c.expected) << c.typed;
}

TEST(NedvigSortOrder, IndexOfEachItem)
{
    const QStringList indexes = { "KomnatIndex", "CenaIndex", "SquareIndex", "RieltorIndex", "LevelIndex" };
    // The loop indexes both lists by one counter, so their sizes must agree first.
    ASSERT_EQ(nedvig::sortItems().size(), indexes.size());
    for (int i = 0; i < indexes.size(); ++i)
        EXPECT_EQ(nedvig::sortIndex(nedvig::sortItems()[i]), indexes[i]);
    // An unknown item falls back to the same index as the first sort item.
    EXPECT_EQ(nedvig::sortIndex(QStringLiteral("?")), QStringLiteral("KomnatIndex"));
}
