// Object queries of the map control: street and town dictionaries, finding objects by id and by
// address, showing a set of objects, and the view rectangle tests.
#include "Kartoid.h"
#include "MapObjects.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// ---- Dictionaries ------------------------------------------------------------------------------

TEST(KartoidQuery, StreetIdHandsOutTheNextIdOnceAndFindsItAgain)
{
    TKartoid map;
    map.Header().NextStreetId = 17;
    map.Header().NextTownId = 3;

    EXPECT_EQ(map.StreetId(s("улица Ленина")), 17);
    EXPECT_EQ(map.Header().NextStreetId, 18);
    EXPECT_EQ(map.StreetId(s("  УЛИЦА ЛЕНИНА ")), 17);
    EXPECT_EQ(map.Header().NextStreetId, 18);
    EXPECT_EQ(map.StreetId(s("Мира")), 18);
    EXPECT_EQ(map.Header().NextStreetId, 19);

    // Towns count separately.
    EXPECT_EQ(map.TownId(s("Мира")), 3);
    EXPECT_EQ(map.Header().NextTownId, 4);
    EXPECT_EQ(map.Header().NextStreetId, 19);

    // A blank name is no name: nothing is added.
    EXPECT_EQ(map.StreetId(QString()), -1);
    EXPECT_EQ(map.StreetId(s("   ")), -1);
    EXPECT_EQ(map.TownId(s(" ")), -1);
    EXPECT_EQ(map.Header().NextStreetId, 19);
    EXPECT_EQ(map.Header().NextTownId, 4);
    EXPECT_EQ(map.StreetDict().count(), 2);
}

TEST(KartoidQuery, NamesAreTrimmedAndUpperCasedByCyrillicRulesIncludingYo)
{
    TKartoid map;
    const int id = map.StreetId(s(" ёлочная "));
    EXPECT_EQ(map.StreetName(id), s("ЁЛОЧНАЯ"));
    EXPECT_EQ(map.FindStreet(s("ЁЛОЧНАЯ")), id);
    EXPECT_EQ(map.FindStreet(s("Ёлочная")), id);
    EXPECT_EQ(map.StreetId(s("ЁЛОЧНАЯ")), id);
    // Е and Ё are different letters.
    EXPECT_EQ(map.FindStreet(s("елочная")), -1);

    const int town = map.TownId(s("щёкино"));
    EXPECT_EQ(map.FindTown(s("ЩЁКИНО ")), town);
    EXPECT_EQ(map.TownName(town), s("ЩЁКИНО"));
    EXPECT_EQ(map.FindTown(s("ёлочная")), -1);
}

TEST(KartoidQuery, NamesOfIdsAndDictionaryListings)
{
    TKartoid map;
    map.Header().NextStreetId = 5;
    map.StreetId(s("Садовая"));  // 5
    map.StreetId(s("Академика")); // 6
    map.StreetId(s("Луговая"));  // 7

    EXPECT_EQ(map.StreetName(6), s("АКАДЕМИКА"));
    EXPECT_EQ(map.StreetName(8), QString());
    EXPECT_EQ(map.StreetName(-1), QString());
    EXPECT_EQ(map.TownName(5), QString());
    EXPECT_EQ(map.FindStreet(s("Полевая")), -1);

    const std::vector<std::pair<QString, int>> expected{
        {s("АКАДЕМИКА"), 6}, {s("ЛУГОВАЯ"), 7}, {s("САДОВАЯ"), 5}};
    EXPECT_EQ(map.GetStreets(), expected);
    EXPECT_TRUE(map.GetTowns().empty());
}

struct WordsCase {
    const char *query;
    const char *expected; // name found, or nullptr for none
};

void PrintTo(const WordsCase &c, std::ostream *os)
{
    *os << "[" << c.query << "]";
}

class FindByWords : public ::testing::TestWithParam<WordsCase>
{
};

TEST_P(FindByWords, FindsTheFirstSortedNameHoldingTheWordsInOrder)
{
    TKartoid map;
    for (const char *name : {"Красная Пресня", "Красноармейская", "Пресненский вал", "Авалон", "Вал", "Ленина",
                             "Ёлочная улица"}) {
        map.StreetId(s(name));
        map.TownId(s(name));
    }
    const WordsCase &c = GetParam();
    const int expected = c.expected ? map.FindStreet(s(c.expected)) : -1;
    ASSERT_TRUE(!c.expected || expected >= 0);
    EXPECT_EQ(map.FindStreetByWords(s(c.query)), expected) << c.query;
    EXPECT_EQ(map.FindTownByWords(s(c.query)), c.expected ? map.FindTown(s(c.expected)) : -1) << c.query;
}

INSTANTIATE_TEST_SUITE_P(
    KartoidQuery, FindByWords,
    ::testing::Values(
        // Three-letter fragments of a two-word name; "КРАСНОАРМЕЙСКАЯ" also holds "КРА" but no "ПРЕ".
        WordsCase{"кра пре", "Красная Пресня"}, WordsCase{"КРА АРМ", "Красноармейская"},
        WordsCase{"пре вал", "Пресненский вал"},
        // Words must come in the given order.
        WordsCase{"пре кра", nullptr},
        // An exact name wins over a name earlier in sorted order that contains it.
        WordsCase{" вал ", "Вал"}, WordsCase{"ало", "Авалон"},
        // Each word is looked for after the end of the previous word's match.
        WordsCase{"лени на", "Ленина"}, WordsCase{"лен нин", nullptr},
        // Two blanks give an empty word, which matches nothing.
        WordsCase{"кра  пре", nullptr}, WordsCase{"", nullptr}, WordsCase{"   ", nullptr},
        WordsCase{"ёлоч ул", "Ёлочная улица"}, WordsCase{"елоч ул", nullptr}));

// ---- Finding objects ---------------------------------------------------------------------------

// A map built through the edit buffer, as the application builds its own objects.
class KartoidQueryMap : public ::testing::Test
{
protected:
    int add(float x, float y, float w, float h, int category, const TAdres &address = {}, int id = -1)
    {
        map.NewObject();
        TXemMapObjectMem &rec = map.BufferObject();
        rec.Kind = cPolygon;
        rec.Category = category;
        if (id >= 0)
            rec.ID = id;
        map.SetPoint(0, x, y);
        map.SetPoint(1, x + w, y);
        map.SetPoint(2, x + w, y + h);
        map.SetPoint(3, x, y + h);
        map.BufferAddress() = address;
        map.PostObject();
        return map.BufferIndex();
    }
    int addPoint(float x, float y)
    {
        map.NewObject();
        map.BufferObject().Kind = cPixel;
        map.SetPoint(0, x, y);
        map.PostObject();
        return map.BufferIndex();
    }

    TKartoid map;
};

struct ByIdCase {
    bool fromEnd;
    int result;
    std::vector<int> found;
};

void PrintTo(const ByIdCase &c, std::ostream *os)
{
    *os << (c.fromEnd ? "from the end" : "from the start");
}

class FindByIdTest : public KartoidQueryMap, public ::testing::WithParamInterface<ByIdCase>
{
};

TEST_P(FindByIdTest, CollectsEveryMatchInScanOrderAndReturnsTheLast)
{
    add(0, 0, 10, 10, 1, {}, 5);
    add(0, 0, 10, 10, 1, {}, 7);
    add(0, 0, 10, 10, 1, {}, 5);
    ASSERT_EQ(map.ObjectCount(), 3);

    int calls = 0;
    bool reported = false;
    map.OnAfterFind = [&](TKartoid *sender, bool found) {
        EXPECT_EQ(sender, &map);
        ++calls;
        reported = found;
    };
    EXPECT_EQ(map.FindById(5, GetParam().fromEnd), GetParam().result);
    EXPECT_EQ(map.FoundList(), GetParam().found);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(reported);

    EXPECT_EQ(map.FindById(6, GetParam().fromEnd), -1);
    EXPECT_TRUE(map.FoundList().empty());
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(reported);
}

INSTANTIATE_TEST_SUITE_P(KartoidQuery, FindByIdTest,
                         ::testing::Values(ByIdCase{false, 2, {0, 2}}, ByIdCase{true, 0, {2, 0}}));

TEST(KartoidQuery, FindByIdOnAnEmptyMapReportsNothingFound)
{
    TKartoid map;
    bool reported = true;
    map.OnAfterFind = [&](TKartoid *, bool found) { reported = found; };
    EXPECT_EQ(map.FindById(0, false), -1);
    EXPECT_FALSE(reported);
}

struct AddressCase {
    int category;
    const char *town, *house, *street;
    std::vector<int> found;
};

void PrintTo(const AddressCase &c, std::ostream *os)
{
    *os << c.category << " [" << c.town << "] [" << c.street << "] [" << c.house << "]";
}

class KartoidQueryAddress : public KartoidQueryMap
{
protected:
    void SetUp() override
    {
        // 0: Ленина 5; 1: a corner building Мира 10 / Ленина 7; 2: a firm marker at Ленина 5;
        // 3: Ленина 5а; 4: Ленина 5 in another town; 5: no address; 6: Садовая 5 (no town).
        add(0, 0, 10, 10, 13, {s("Город"), s("Ленина"), s("5"), {}, {}});
        add(20, 0, 10, 10, 13, {s("Город"), s("Мира"), s("10"), s("Ленина"), s("7")});
        add(0, 0, 1, 1, 400000, {s("Город"), s("Ленина"), s("5"), {}, {}});
        add(40, 0, 10, 10, 13, {s("Город"), s("Ленина"), s("5а"), {}, {}});
        add(0, 100, 10, 10, 13, {s("Село"), s("Ленина"), s("5"), {}, {}});
        add(60, 0, 10, 10, 13);
        add(80, 0, 10, 10, 13, {{}, s("Садовая"), s("5"), {}, {}});
        ASSERT_EQ(map.ObjectCount(), 7);
    }
};

class FindByAddressTest : public KartoidQueryAddress, public ::testing::WithParamInterface<AddressCase>
{
};

TEST_P(FindByAddressTest, MatchesTownStreetHouseAndCategory)
{
    const AddressCase &c = GetParam();
    // A previous successful search must not leak into this one.
    ASSERT_EQ(map.FindById(map.Object(0)->ID, false), 0);
    const int result = map.FindByAddress(c.category, s(c.town), s(c.house), s(c.street));
    EXPECT_EQ(map.FoundList(), c.found);
    EXPECT_EQ(result, c.found.empty() ? -1 : c.found.front());
}

INSTANTIATE_TEST_SUITE_P(
    KartoidQuery, FindByAddressTest,
    ::testing::Values(AddressCase{13, "город", "5", "ленина", {0}},
                      AddressCase{-1, "Город", " 5 ", "Ленина", {0, 2}}, // any category
                      AddressCase{400000, "Город", "5", "Ленина", {2}},
                      AddressCase{13, "", "5", "Ленина", {0, 4}}, // no town: every town
                      AddressCase{13, "", "5", "Садовая", {6}},
                      AddressCase{13, "Город", "7", "Ленина", {1}},  // second street of the corner
                      AddressCase{13, "Город", "10", "Мира", {1}},
                      AddressCase{13, "Город", "10", "Ленина", {}}, // house of the other street
                      AddressCase{13, "Город", "7", "Мира", {}},
                      AddressCase{13, "Город", "5А", "Ленина", {3}}, // stored "5а"
                      AddressCase{13, "Город", "5", "Мира", {}},
                      AddressCase{13, "Город", "", "", {0, 1, 3}}, // a town and no street
                      AddressCase{-1, "Город", "", "", {0, 1, 2, 3}},
                      AddressCase{13, "Село", "", "", {4}},
                      // Unknown town: nothing, however well the street and house match, and
                      // not the objects without a town either.
                      AddressCase{13, "Деревня", "5", "Ленина", {}}, AddressCase{13, "Деревня", "", "", {}}, AddressCase{13, "Город", "5", "Полевая", {}},
                      AddressCase{13, "", "", "", {}}, AddressCase{14, "Город", "5", "Ленина", {}}));

TEST_F(KartoidQueryAddress, FindByAddressByWordsUsesWordLookUps)
{
    EXPECT_EQ(map.FindByAddressByWords(13, s("гор"), s("7"), s("лен")), 1);
    EXPECT_EQ(map.FoundList(), std::vector<int>{1});
    EXPECT_EQ(map.FindByAddressByWords(-1, s("ГОР"), s("5"), s("ЛЕН")), 0);
    EXPECT_EQ(map.FoundList(), (std::vector<int>{0, 2}));
    EXPECT_EQ(map.FindByAddressByWords(13, s("сел"), QString(), QString()), 4);
    EXPECT_EQ(map.FindByAddressByWords(13, s("дер"), s("5"), s("лен")), -1);
    EXPECT_TRUE(map.FoundList().empty());
    // The exact look-ups do not accept fragments.
    EXPECT_EQ(map.FindByAddress(13, s("гор"), s("7"), s("лен")), -1);
}

// ---- Showing objects ---------------------------------------------------------------------------

class KartoidQueryShowObjects : public KartoidQueryMap
{
protected:
    void SetUp() override { map.resize(400, 200); }

    void expectCentre(float x, float y)
    {
        float cx = 0, cy = 0;
        map.GetCenter(cx, cy);
        EXPECT_NEAR(cx, x, 0.01);
        EXPECT_NEAR(cy, y, 0.01);
    }
};

TEST_F(KartoidQueryShowObjects, PointSizedObjectIsCappedAtTheFindScale)
{
    const int i = addPoint(1000, 2000);
    ASSERT_EQ(map.Object(i)->Corners[0].X, map.Object(i)->Corners[2].X);
    map.ShowObjects({i}, 0, -1);
    EXPECT_DOUBLE_EQ(map.Scale(), 800);
    expectCentre(1000, 2000);

    map.setScaleFind(250);
    map.setScale(100);
    map.ShowObjects({i}, 0, -1);
    EXPECT_DOUBLE_EQ(map.Scale(), 250);
    expectCentre(1000, 2000);
}

TEST_F(KartoidQueryShowObjects, FitsTheUnionOfTheObjectsBoxes)
{
    const int a = add(0, 0, 100, 100, 1);
    const int b = add(900, 300, 100, 100, 1);
    // Box (0, 0)-(1000, 400) in a 400 x 200 control: min(100 / 2.5, 100 / 2) = 40.
    map.ShowObjects({a, b}, 1, -1);
    EXPECT_DOUBLE_EQ(map.Scale(), 40);
    expectCentre(500, 200);

    // Only indexes[0..high] count.
    map.ShowObjects({b, a}, 0, -1);
    EXPECT_DOUBLE_EQ(map.Scale(), 200); // min(100 / 0.25, 100 / 0.5)
    expectCentre(950, 350);
}

TEST_F(KartoidQueryShowObjects, AGivenScaleWinsAndAnEmptyListDoesNothing)
{
    const int a = add(0, 0, 100, 100, 1);
    map.ShowObjects({a}, 0, 150);
    EXPECT_DOUBLE_EQ(map.Scale(), 150);
    expectCentre(50, 50);

    map.setScale(90);
    const float x = map.XWind(), y = map.YWind();
    map.ShowObjects({a}, -1, -1);
    EXPECT_DOUBLE_EQ(map.Scale(), 90);
    EXPECT_EQ(map.XWind(), x);
    EXPECT_EQ(map.YWind(), y);
}

// ---- View rectangle ----------------------------------------------------------------------------

struct OutCodeCase {
    float x, y;
    int code;
};

void PrintTo(const OutCodeCase &c, std::ostream *os)
{
    *os << "(" << c.x << ", " << c.y << ")";
}

class PointOutCodeTest : public ::testing::TestWithParam<OutCodeCase>
{
};

TEST_P(PointOutCodeTest, CodesTheSidesOfTheViewRectangle)
{
    TKartoid map;
    map.SetViewRect(0, 0, 100, 50);
    EXPECT_EQ(map.PointOutCode(GetParam().x, GetParam().y), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(KartoidQuery, PointOutCodeTest,
                         ::testing::Values(OutCodeCase{50, 25, 0}, OutCodeCase{0, 0, 0}, OutCodeCase{100, 50, 0},
                                           OutCodeCase{-1, 25, 1}, OutCodeCase{101, 25, 4},
                                           OutCodeCase{50, -1, 2}, OutCodeCase{50, 51, 8},
                                           OutCodeCase{-1, -1, 3}, OutCodeCase{101, 51, 12},
                                           OutCodeCase{-1, 51, 9}, OutCodeCase{101, -1, 6}));

struct InViewCase {
    const char *what;
    TXemPoint corners[4];
    bool inView;
};

void PrintTo(const InViewCase &c, std::ostream *os)
{
    *os << c.what;
}

class IsObjectInViewTest : public ::testing::TestWithParam<InViewCase>
{
};

TEST_P(IsObjectInViewTest, UsesTheCornersOutcodes)
{
    TKartoid map;
    map.SetViewRect(0, 0, 100, 100);
    TXemMapList list{xem::allocRecord()};
    for (int i = 0; i < 4; ++i)
        list[0]->Corners[i] = GetParam().corners[i];
    EXPECT_EQ(map.IsObjectInView(list, 0), GetParam().inView) << GetParam().what;
    EXPECT_FALSE(map.IsObjectInView(list, 1));
    EXPECT_FALSE(map.IsObjectInView(list, -1));
    xem::freeObject(list[0]);
}

INSTANTIATE_TEST_SUITE_P(
    KartoidQuery, IsObjectInViewTest,
    ::testing::Values(InViewCase{"inside", {{10, 10}, {20, 10}, {20, 20}, {10, 20}}, true},
                      InViewCase{"overlapping an edge", {{-10, 10}, {20, 10}, {20, 20}, {-10, 20}}, true},
                      InViewCase{"enclosing the view", {{-10, -10}, {200, -10}, {200, 200}, {-10, 200}}, true},
                      InViewCase{"left of the view", {{-30, 10}, {-20, 10}, {-20, 20}, {-30, 20}}, false},
                      InViewCase{"below the view", {{10, 110}, {20, 110}, {20, 120}, {10, 120}}, false},
                      // A turned box whose corners 0 and 2 are above-left while its other
                      // corners reach over the view.
                      InViewCase{"turned box", {{-10, -10}, {50, -20}, {-5, -5}, {-20, 50}}, true},
                      InViewCase{"turned box outside", {{-10, -10}, {-2, -20}, {-5, -5}, {-20, -2}}, false}));

} // namespace
