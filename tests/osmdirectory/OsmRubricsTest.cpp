// The rubricator's mapping: the built-in file is sound (no repeats or conflicts, synonyms on every
// category that fit the table and its code page), tags find the category the documented key
// order gives, people's words find their categories, and broken files are told line by line.

#include "Cp1251.h"
#include "OsmRubrics.h"

#include "OsmTestSupport.h"

#include <gtest/gtest.h>

using osmdir::OsmRubrics;
using osmdir::OsmTags;

using osmtest::tagsOf;
using osmtest::u8;

namespace {

// The tests here share one mapping, built on first use and kept until the program ends, so a
// reference into it stays valid for the length of a test.
const OsmRubrics &builtIn()
{
    return osmtest::builtInRubrics();
}

// encode() writes '?' for a letter the code page lacks, so a '?' in the result means a miss. The
// second condition keeps a text that has a '?' of its own from being refused.
bool fitsCp1251(const QString &text)
{
    return !cp1251::encode(text).contains('?') || text.contains(u'?');
}

TEST(OsmRubricsFile, IsSoundAndCoversTheCommonTags)
{
    QStringList errors;
    // Read afresh instead of through the shared mapping, because this call hands back the list of
    // errors.
    const OsmRubrics rubrics = OsmRubrics::builtIn(&errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    // A floor, not an exact count: lines can be added without touching the test, while a mapping
    // that lost a large part of them fails.
    EXPECT_GE(rubrics.tagCount(), 200);
    // A line whose key is not on the @keys line is an error, as the office=lawyer case below
    // shows, so a key dropped from that list takes its lines with it.
    for (const char *key : { "amenity", "shop", "office", "craft", "healthcare", "tourism", "leisure", "sport", "club",
             "emergency", "historic" })
        EXPECT_TRUE(rubrics.keys().contains(u8(key))) << key;
    for (const osmdir::RubricSection &s : rubrics.sections()) {
        EXPECT_FALSE(s.synonyms.isEmpty()) << s.name.toStdString();
        EXPECT_TRUE(fitsCp1251(s.name + s.synonyms)) << s.name.toStdString();
    }
    // Walked by index because path() takes a category's position in this list, the same number
    // rubricOf() returns.
    for (size_t k = 0; k < rubrics.rubrics().size(); ++k) {
        const osmdir::Rubric &r = rubrics.rubrics()[k];
        const std::string path = rubrics.path(int(k)).toStdString();
        EXPECT_FALSE(r.synonyms.isEmpty()) << path;
        // The limit is on the whole synonym text of a category, separators included, not on a
        // single word.
        EXPECT_LE(r.synonyms.size(), OsmRubrics::kMaxSynonymLength) << path;
        EXPECT_TRUE(fitsCp1251(r.name + r.synonyms)) << path;
    }
}

// tags is a view of a braced list. The pairs live as long as the array of cases initialised with
// them; copying a LookupCase elsewhere would not copy the pairs.
struct LookupCase {
    osmtest::TagList tags;
    const char *rubric; // "" = none
    const char *unmapped;
};

TEST(OsmRubricsLookup, TheFirstKeyWithALineGivesTheCategory)
{
    // The last two rows part two kinds of miss. The vacuum cleaner shop with its dowser has keys
    // the mapping asks about but values without a line, so both tags are reported; building=yes
    // leaves the category and the report empty.
    const LookupCase cases[] = {
        { { { "amenity", "pharmacy" } }, "Здоровье / Аптеки", "" },
        { { { "healthcare", "pharmacy" }, { "name", "Аптека" } }, "Здоровье / Аптеки", "" },
        { { { "amenity", "cafe" } }, "Питание / Кафе", "" },
        { { { "amenity", "atm" }, { "operator", "Сбербанк" } }, "Финансы / Банкоматы", "" },
        { { { "shop", "tyres" } }, "Авто и транспорт / Шиномонтаж", "" },
        // The fuel station's shop does not make it a grocery: amenity is asked first.
        { { { "amenity", "fuel" }, { "shop", "convenience" } }, "Авто и транспорт / АЗС", "" },
        // Leisure is asked before sport; a line with a condition says more than the plain one.
        { { { "leisure", "sports_centre" }, { "sport", "swimming" } }, "Спорт / Бассейны", "" },
        { { { "leisure", "sports_centre" }, { "sport", "chess" } }, "Спорт / Спортивные центры", "" },
        { { { "leisure", "stadium" }, { "sport", "soccer" } }, "Спорт / Стадионы", "" },
        { { { "sport", "soccer" } }, "Спорт / Футбол", "" },
        // A key whose value has no line gives way to the next key.
        { { { "shop", "yes" }, { "amenity", "atm" } }, "Финансы / Банкоматы", "" },
        { { { "amenity", "place_of_worship" }, { "religion", "muslim" } }, "Религия / Мечети", "" },
        { { { "amenity", "place_of_worship" }, { "religion", "pastafarian" } }, "Религия / Храмы", "" },
        { { { "shop", "bakery;pastry" } }, "Продукты / Хлеб и выпечка", "" },
        { { { "shop", "vacuum_cleaner" }, { "craft", "dowser" } }, "", "shop=vacuum_cleaner craft=dowser" },
        { { { "building", "yes" }, { "name", "Дом" } }, "", "" },
    };
    for (const LookupCase &c : cases) {
        const OsmTags tags = tagsOf(c.tags);
        const std::string what = tags.keys().join(u',').toStdString();
        // When no category is found, path() must turn the result of rubricOf() into an empty text,
        // which the rows with "" compare.
        EXPECT_EQ(builtIn().path(builtIn().rubricOf(tags)), u8(c.rubric)) << what;
        EXPECT_EQ(builtIn().unmappedTags(tags).join(u' '), u8(c.unmapped)) << what;
    }
    // A name alone does not make a building a place of interest, while a shop counts even though
    // its value has no category.
    EXPECT_FALSE(builtIn().isPlaceOfInterest(tagsOf({ { "building", "yes" }, { "name", "Дом" } })));
    EXPECT_TRUE(builtIn().isPlaceOfInterest(tagsOf({ { "shop", "vacuum_cleaner" } })));
}

// The rubricator's filter looks for the typed word in a category's name and synonyms.
TEST(OsmRubricsLookup, PeoplesWordsFindTheirCategory)
{
    const std::pair<const char *, const char *> cases[] = {
        { "аптека", "Здоровье / Аптеки" },
        { "банкомат", "Финансы / Банкоматы" },
        { "шиномонтаж", "Авто и транспорт / Шиномонтаж" },
        { "продукты", "Продукты / Продуктовые магазины" },
        { "кофейня", "Питание / Кофейни" },
        { "кафе", "Питание / Кафе" },
        { "стоматолог", "Здоровье / Стоматология" },
    };
    for (const auto &[word, path] : cases) {
        QStringList found;
        for (size_t k = 0; k < builtIn().rubrics().size(); ++k) {
            const osmdir::Rubric &r = builtIn().rubrics()[k];
            // The category's text is lower-cased but the typed word is not, so the words in the
            // table must be in lower case.
            if ((r.name + u' ' + r.synonyms).toLower().contains(u8(word)))
                found << builtIn().path(int(k));
        }
        // A word may turn up in several categories, so the expected one has to be among those
        // found, not the sole one.
        EXPECT_TRUE(found.contains(u8(path))) << word << ": " << found.join(u"; ").toStdString();
    }
}

// error is a part of the expected message, so a row may leave out the line number.
struct BrokenCase {
    const char *line;
    const char *error;
};

TEST(OsmRubricsFile, BrokenLinesAreToldAndTheSoundOnesKept)
{
    const QByteArray head = "# test\n@keys\tamenity shop\n*\tЗдоровье\tмедицина\n"
                            "amenity=pharmacy\tЗдоровье / Аптеки\tаптека\n";
    const BrokenCase cases[] = {
        { "amenity=pharmacy\tЗдоровье / Больницы\tбольница", "строка 5: тег «amenity=pharmacy» уже был в строке 4" },
        { "office=lawyer\tЗдоровье / Юристы\tюрист", "строка 5: ключа тега «office=lawyer» нет в строке @keys" },
        { "amenity=clinic\tЗдоровье / Клиники\t , ", "строка 5: нет синонимов" },
        { "amenity=clinic\tЗдоровье - Клиники\tклиника", "строка 5: рубрика «Здоровье - Клиники» не в виде «Раздел / Рубрика»" },
        { "amenity=clinic\tЗдоровье / Клиники / Детские\tклиника", "не в виде «Раздел / Рубрика»" },
        { "amenity=clinic Здоровье / Клиники клиника", "строка 5: ожидались три поля через табуляцию" },
        { "amenity\tЗдоровье / Клиники\tклиника", "строка 5: тег «amenity» не в виде ключ=значение" },
        { "amenity=bank&religion\tФинансы / Банки\tбанк", "не в виде ключ=значение" },
        { "amenity=bank\tФинансы / Банки\tбанк", "строка 5: у раздела «Финансы» нет строки *" },
        { "*\tЗдоровье\tврач", "строка 5: раздел «Здоровье» уже описан" },
        { "amenity=clinic\tЗдоровье / Клиники\tклиника, поликлиника, медцентр, медицинский центр, врач, доктор, "
          "приём, анализы, терапевт, педиатр, хирург, офтальмолог, невролог, кардиолог",
            "синонимы рубрики «Здоровье / Клиники» длиннее 128 знаков" },
    };
    for (const BrokenCase &c : cases) {
        QStringList errors;
        const OsmRubrics rubrics = OsmRubrics::parse(head + c.line + "\n", &errors);
        // Exactly one message: a broken line must not set off further complaints. The check stops
        // the test because errors[0] is read next.
        ASSERT_EQ(errors.size(), 1) << c.line << "\n" << errors.join(u'\n').toStdString();
        EXPECT_TRUE(errors[0].contains(u8(c.error))) << errors[0].toStdString();
        EXPECT_EQ(rubrics.path(rubrics.rubricOf(tagsOf({ { "amenity", "pharmacy" } }))), u8("Здоровье / Аптеки"));
    }
    QStringList errors;
    OsmRubrics::parse("amenity=pharmacy\tЗдоровье / Аптеки\tаптека\n", &errors);
    EXPECT_TRUE(errors.contains(u8("нет строки @keys"))) << errors.join(u'\n').toStdString();
}

} // namespace
