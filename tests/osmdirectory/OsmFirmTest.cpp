// Firm fields from an object's tags: which objects are firms and by what name, phones, site,
// e-mail, own address and hours, and which objects of a chain become one firm.

#include "OsmFirm.h"
#include "OsmRubrics.h"

#include "OsmTestSupport.h"

#include <gtest/gtest.h>

using osmdir::OsmRubrics;
using osmdir::OsmTags;

using osmtest::tagsOf;
using osmtest::u8;

namespace {

// Hands out the test support's table by reference, so the classifier and the path lookup below
// work on the same rubrics without a copy.
const OsmRubrics &rubrics()
{
    return osmtest::builtInRubrics();
}

// Two fields are given twice to pin their precedence: name:ru wins over name, and plain website
// wins over contact:website.
TEST(OsmFirm, TakesEveryFieldOfAWellTaggedShop)
{
    const auto firm = osmdir::firmFromTags(tagsOf({ { "shop", "florist" }, { "name", "Flora" }, { "name:ru", "Флора" },
                                                      { "phone", "+7 812 555-01-02" }, { "contact:website", "https://flora.example" },
                                                      { "website", "https://www.flora.example" }, { "contact:email", "shop@flora.example" },
                                                      { "addr:street", "Садовая улица" }, { "addr:housenumber", "12к1" },
                                                      { "addr:city", "Новоречинск" }, { "opening_hours", "Mo-Sa 09:00-21:00" } }),
        rubrics());
    // ASSERT rather than EXPECT, because the lines below dereference the optional and an empty one
    // must end the test here.
    ASSERT_TRUE(firm);
    EXPECT_EQ(firm->name, u8("Флора"));
    EXPECT_FALSE(firm->nameFromBrand);
    EXPECT_EQ(rubrics().path(firm->rubric), u8("Магазины / Цветы"));
    EXPECT_EQ(firm->phones, QStringList { u8("+7 812 555-01-02") });
    EXPECT_EQ(firm->website, u8("https://www.flora.example"));
    EXPECT_EQ(firm->email, u8("shop@flora.example"));
    EXPECT_EQ(firm->street, u8("Садовая улица"));
    EXPECT_EQ(firm->houseNumber, u8("12к1"));
    EXPECT_EQ(firm->city, u8("Новоречинск"));
    EXPECT_TRUE(firm->hasOwnAddress());
    EXPECT_TRUE(firm->hours.mapped());
    // Hours are held as minutes after midnight, so 09:00 is 540.
    EXPECT_EQ(firm->hours.start, 9 * 60);
    // The object has a name but no brand, and a name alone gives no chain key.
    EXPECT_TRUE(firm->chainKey.isEmpty());
}

struct NameCase {
    osmtest::TagList tags;
    const char *name; // nullptr = not a firm
    // Also true when the name came from operator, as in the "ВТБ" row.
    bool fromBrand;
};

TEST(OsmFirm, IsNamedByItsNameElseItsBrandOrOperatorElseSkipped)
{
    // Names are trimmed, and a name:ru of blanks counts as absent, so " Apteka " gives "Apteka".
    // brand comes before operator, brand:ru before brand, and of "Роспечать;Союзпечать" only the
    // first is kept. A bench becomes a firm by its own name but not by its operator, while a
    // building or a bus stop is no firm even when named.
    const NameCase cases[] = {
        { { { "amenity", "pharmacy" }, { "name", "Аптека" } }, "Аптека", false },
        { { { "amenity", "pharmacy" }, { "name", " Apteka " }, { "name:ru", " " } }, "Apteka", false },
        { { { "amenity", "atm" }, { "brand", "Сбербанк" }, { "operator", "ПАО Сбербанк" } }, "Сбербанк", true },
        { { { "amenity", "atm" }, { "operator", "ВТБ" } }, "ВТБ", true },
        { { { "amenity", "atm" }, { "brand", "Sberbank" }, { "brand:ru", "Сбербанк" } }, "Сбербанк", true },
        { { { "shop", "kiosk" }, { "brand", "Роспечать;Союзпечать" } }, "Роспечать", true },
        { { { "amenity", "bench" }, { "name", "Скамейка" } }, "Скамейка", false }, // a firm without a category
        { { { "amenity", "atm" } }, nullptr, false },
        { { { "amenity", "bench" }, { "operator", "Горсад" } }, nullptr, false },
        { { { "building", "yes" }, { "name", "Жилой дом" } }, nullptr, false },
        { { { "highway", "bus_stop" }, { "name", "Вокзал" } }, nullptr, false },
    };
    for (const NameCase &c : cases) {
        const OsmTags tags = tagsOf(c.tags);
        const auto firm = osmdir::firmFromTags(tags, rubrics());
        // The label joins tag values without their keys, enough to tell which row failed.
        const std::string what = tags.values().join(u',').toStdString();
        // A null name marks a row that must give no firm, and it has to be handled before u8() is
        // called on it below.
        if (!c.name) {
            EXPECT_FALSE(firm) << what;
            continue;
        }
        ASSERT_TRUE(firm) << what;
        EXPECT_EQ(firm->name, u8(c.name)) << what;
        EXPECT_EQ(firm->nameFromBrand, c.fromBrand) << what;
    }
}

TEST(OsmFirm, PhonesAreSplitTrimmedAndEachNumberKeptOnce)
{
    struct PhoneCase {
        osmtest::TagList tags;
        QStringList phones;
    };
    // Row one spells the same eleven digits three ways and keeps the first spelling. Row two reads
    // phone, contact:phone and contact:mobile in that order and drops the number already seen
    // under another tag. Row three squeezes inner runs of spaces to one, and a value of separators
    // alone gives an empty list.
    const PhoneCase cases[] = {
        { { { "phone", "+7 495 123-45-67; +7 (495) 123 45 67;+74951234567" } }, { u8("+7 495 123-45-67") } },
        { { { "phone", " +7 495 111-11-11 ;; " }, { "contact:phone", "+7 495 222-22-22" },
              { "contact:mobile", "+7 900 333-33-33; +7 495 111-11-11" } },
            { u8("+7 495 111-11-11"), u8("+7 495 222-22-22"), u8("+7 900 333-33-33") } },
        { { { "phone", "  8  (800)  100-00-00 " } }, { u8("8 (800) 100-00-00") } },
        { { { "phone", " ; " } }, {} },
    };
    for (const auto &[tags, phones] : cases)
        EXPECT_EQ(osmdir::phonesFromTags(tagsOf(tags)), phones) << phones.join(u',').toStdString();
}

TEST(OsmFirm, ContactsAndAddressFallBackToTheirOtherTags)
{
    // Every field here comes from its second choice: contact:website without website, email
    // without contact:email, and addr:place in the street field without addr:street.
    const auto firm = osmdir::firmFromTags(tagsOf({ { "amenity", "cafe" }, { "name", "Кофе" },
                                                      { "contact:website", "https://kofe.example" },
                                                      { "email", "a@kofe.example;b@kofe.example" }, { "addr:place", "Посёлок Заречный" },
                                                      { "addr:housenumber", "3" }, { "opening_hours", "Mo-Fr 08:00-20:00; Sa 10:00-18:00" } }),
        rubrics());
    ASSERT_TRUE(firm);
    EXPECT_EQ(firm->website, u8("https://kofe.example"));
    // Of several addresses separated by semicolons the first one is taken.
    EXPECT_EQ(firm->email, u8("a@kofe.example"));
    EXPECT_EQ(firm->street, u8("Посёлок Заречный"));
    EXPECT_TRUE(firm->hasOwnAddress());
    // Weekdays and Saturday have different hours, which one start and end cannot hold, so the
    // value stays as text.
    EXPECT_EQ(firm->hours.outcome, osmdir::HoursOutcome::Text);
    EXPECT_EQ(firm->hours.text, u8("Mo-Fr 08:00-20:00; Sa 10:00-18:00"));

    // A house number with neither street nor place is not an address of its own.
    const auto noAddress = osmdir::firmFromTags(tagsOf({ { "amenity", "cafe" }, { "name", "Кофе" }, { "addr:housenumber", "3" } }), rubrics());
    ASSERT_TRUE(noAddress);
    EXPECT_FALSE(noAddress->hasOwnAddress());
    // A missing opening_hours tag is Empty, which is distinct from Text, a value that was present
    // but could not be mapped.
    EXPECT_EQ(noAddress->hours.outcome, osmdir::HoursOutcome::Empty);
}

TEST(OsmFirm, ShopsOfOneChainShareAKeyAndOthersNever)
{
    auto key = [](osmtest::TagList tags) {
        const auto firm = osmdir::firmFromTags(tagsOf(tags), rubrics());
        // The marker is not empty, so a rejected object fails the isEmpty() checks at the end
        // instead of passing as a firm without a chain.
        return firm ? firm->chainKey : u8("(no firm)");
    };
    const QString magnit = key({ { "shop", "convenience" }, { "name", "Магнит" }, { "brand", "Магнит" }, { "brand:wikidata", "Q940518" } });
    // Checked first because two empty keys would be equal too, and the comparison below would then
    // prove nothing.
    EXPECT_FALSE(magnit.isEmpty());
    // The same brand:wikidata, whatever the name.
    EXPECT_EQ(key({ { "shop", "convenience" }, { "name", "Магнит у дома" }, { "brand", "Магнит" }, { "brand:wikidata", "Q940518" } }), magnit);
    // Another category of the same brand stays apart.
    EXPECT_NE(key({ { "shop", "cosmetics" }, { "name", "Магнит Косметик" }, { "brand", "Магнит" }, { "brand:wikidata", "Q940518" } }), magnit);
    // Without wikidata: the same brand and name.
    const QString rigla = key({ { "amenity", "pharmacy" }, { "name", "Ригла" }, { "brand", "Ригла" } });
    EXPECT_FALSE(rigla.isEmpty());
    EXPECT_EQ(key({ { "amenity", "pharmacy" }, { "name", "Ригла" }, { "brand", "Ригла" } }), rigla);
    // Without wikidata the name is part of the key, so one brand with two names gives two firms;
    // with wikidata above, the differing name did not matter.
    EXPECT_NE(key({ { "amenity", "pharmacy" }, { "name", "Ригла Экспресс" }, { "brand", "Ригла" } }), rigla);
    // Unnamed cash machines of one brand are one firm.
    EXPECT_EQ(key({ { "amenity", "atm" }, { "brand", "Сбербанк" } }), key({ { "amenity", "atm" }, { "brand", "Сбербанк" } }));
    // Two pharmacies both named "Аптека" without a brand stay two firms.
    EXPECT_TRUE(key({ { "amenity", "pharmacy" }, { "name", "Аптека" } }).isEmpty());
    // operator may supply the firm's name, but it does not make a chain as brand does.
    EXPECT_TRUE(key({ { "amenity", "atm" }, { "operator", "ВТБ" } }).isEmpty());
}

} // namespace
