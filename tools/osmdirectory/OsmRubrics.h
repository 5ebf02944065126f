#pragma once
// OsmRubrics: the mapping from OSM tags to the rubricator's two-level Russian categories with
// their synonyms, read from resources/osm-rubrics.tsv (built into the program), and the lookup
// that files an object's tags under one category.

#include "OsmTags.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace osmdir {

struct RubricSection {
    QString name;     // "Здоровье"
    QString synonyms; // "медицина, здоровье, лечение, врач"
};

struct Rubric {
    int section = -1; // index into sections()
    QString name;     // "Аптеки"
    QString synonyms; // every line's words, joined by ", " without repeats
};

class OsmRubrics
{
public:
    // The longest synonym text the category table holds.
    static constexpr int kMaxSynonymLength = 128;

    // The mapping built into the program. A fault in it is a programming error: `errors` gets the
    // messages and the mapping keeps the lines that were sound.
    static OsmRubrics builtIn(QStringList *errors = nullptr);
    // Reads a mapping file (UTF-8). Every broken line, repeated tag, unknown key, section without
    // its "*" line or synonym text too long for the table adds a message "строка N: ..." to
    // `errors`; the sound lines are kept.
    static OsmRubrics parse(const QByteArray &text, QStringList *errors);

    const std::vector<RubricSection> &sections() const { return m_sections; }
    const std::vector<Rubric> &rubrics() const { return m_rubrics; }
    // The keys in the order they are asked ("amenity", "shop", ...).
    const QStringList &keys() const { return m_keys; }
    // The number of tag lines.
    int tagCount() const { return m_tagCount; }
    // "Здоровье / Аптеки".
    QString path(int rubric) const;

    // The category of an object: the first key in keys() order whose value has a line gives it
    // (a line with conditions the object meets wins over the plain one); -1 when none has.
    // A value listing several ("bakery;pastry") is taken by its first.
    int rubricOf(const OsmTags &tags) const;
    // The object has a value under one of keys(): a candidate for the directory.
    bool isPlaceOfInterest(const OsmTags &tags) const;
    // The object's key=value pairs under keys() that no line knows ("shop=vacuum_cleaner"), for
    // the summary; empty when the object has a category.
    QStringList unmappedTags(const OsmTags &tags) const;

private:
    struct Line {
        std::vector<std::pair<QString, QString>> conditions;
        int rubric = -1;
    };
    std::vector<RubricSection> m_sections;
    std::vector<Rubric> m_rubrics;
    QStringList m_keys;
    QHash<QString, std::vector<Line>> m_lines; // "key=value" -> lines, most conditions first
    int m_tagCount = 0;
};

} // namespace osmdir
