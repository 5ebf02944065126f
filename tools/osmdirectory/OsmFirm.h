#pragma once
// OsmFirm: the fields of a directory firm taken from one OSM object's tags (name, category,
// phones, site, e-mail, its own address, opening hours) and the key under which the shops of
// one chain become one firm with several addresses.

#include "OsmHours.h"
#include "OsmTags.h"

#include <QStringList>

#include <optional>

namespace osmdir {

class OsmRubrics;

struct OsmFirm {
    QString name;
    // No name of its own: `name` is the brand or operator, shown with the category (an
    // unnamed cash machine of a bank is "Сбербанк" under "Финансы / Банкоматы").
    bool nameFromBrand = false;
    int rubric = -1;           // index into OsmRubrics::rubrics(), -1 = none
    QStringList phones;        // in tag order, each once
    QString website;
    QString email;
    // Its own address, as tagged; empty when it has none (the importer then looks at the
    // building it stands in and the nearest address).
    QString street;
    QString houseNumber;
    QString city;
    OsmHours hours;
    // Objects with the same non-empty key are one firm with several addresses.
    QString chainKey;

    bool hasOwnAddress() const { return !street.isEmpty() && !houseNumber.isEmpty(); }
};

// The firm of an object, or nullopt when the object is not one: none of the rubricator's keys,
// or no name and no category with a brand or operator to call it by (an unnamed bench of the
// parks' operator is not a firm). A named object whose tags have no category is a firm without
// one (counted by the importer through OsmRubrics::unmappedTags).
std::optional<OsmFirm> firmFromTags(const OsmTags &tags, const OsmRubrics &rubrics);

// The phone numbers of the phone tags (`phone`, `contact:phone`, `contact:mobile`; several in a
// value separated by ";"), trimmed, each number once (numbers that differ only in spaces,
// dashes and brackets are one).
QStringList phonesFromTags(const OsmTags &tags);

// Chain key: the same `brand:wikidata`, or else the same `brand` and name, within one category
// (a bank's branches and its cash machines stay two firms, each with its own addresses); empty,
// never merged, without a brand.
QString chainKey(const OsmTags &tags, const QString &name, int rubric);

} // namespace osmdir
