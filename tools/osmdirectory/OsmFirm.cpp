// OsmFirm: firm fields from tags.

#include "OsmFirm.h"

#include "OsmRubrics.h"

namespace osmdir {

namespace {

// The first non-empty of the keys; a value listing several (";") gives its first.
QString firstOf(const OsmTags &tags, std::initializer_list<const char *> keys)
{
    // The order of the keys is their precedence. The first section is taken before the emptiness
    // check, so a value such as ";x" counts as empty and the next key is tried.
    for (const char *key : keys) {
        const QString value = tag(tags, QLatin1String(key)).section(u';', 0, 0).trimmed();
        if (!value.isEmpty())
            return value;
    }
    return QString();
}

// The digits of a number and a leading "+", for telling repeats apart.
QString phoneKey(const QString &phone)
{
    // "+7 (495) 123-45-67" becomes "+74951234567". A "+" counts only before the first digit, and
    // no country prefix is converted, so "8 495 ..." and "+7 495 ..." stay two numbers.
    QString key;
    for (QChar c : phone)
        if (c.isDigit() || (c == u'+' && key.isEmpty()))
            key.append(c);
    // A value with no digits stands for itself; with an empty key, different texts would all look
    // like repeats of one another.
    return key.isEmpty() ? phone : key;
}

} // namespace

QStringList phonesFromTags(const OsmTags &tags)
{
    QStringList phones;
    QStringList keys;
    for (const char *tagKey : { "phone", "contact:phone", "contact:mobile" }) {
        // An absent tag gives one empty part, which the check below drops along with stray
        // separators.
        for (const QString &part : tags.value(QLatin1String(tagKey)).split(u';')) {
            const QString phone = part.simplified();
            if (phone.isEmpty())
                continue;
            const QString key = phoneKey(phone);
            // The first spelling met is the one kept, so the order of the tag keys above decides
            // which form is shown.
            if (keys.contains(key))
                continue;
            keys.append(key);
            phones.append(phone);
        }
    }
    return phones;
}

QString chainKey(const OsmTags &tags, const QString &name, int rubric)
{
    // The category leads both forms of the key, so equal brands under different rubrics never
    // share one. Rubric -1 is a group of its own.
    const QString category = QString::number(rubric) + u'\n';
    const QString wikidata = tag(tags, QStringLiteral("brand:wikidata"));
    if (!wikidata.isEmpty())
        return category + QStringLiteral("wikidata:") + wikidata;
    const QString brand = tag(tags, QStringLiteral("brand"));
    if (brand.isEmpty())
        return QString();
    return category + QStringLiteral("brand:") + brand + u'\n' + name;
}

std::optional<OsmFirm> firmFromTags(const OsmTags &tags, const OsmRubrics &rubrics)
{
    if (!rubrics.isPlaceOfInterest(tags))
        return std::nullopt;
    OsmFirm firm;
    firm.rubric = rubrics.rubricOf(tags);
    firm.name = russianName(tags);
    if (firm.name.isEmpty()) {
        // Only beside a category does a brand or operator say what the place is.
        if (firm.rubric >= 0)
            firm.name = firstOf(tags, { "brand:ru", "brand", "operator:ru", "operator" });
        if (firm.name.isEmpty())
            return std::nullopt;
        firm.nameFromBrand = true;
    }
    firm.phones = phonesFromTags(tags);
    firm.website = firstOf(tags, { "website", "contact:website" });
    firm.email = firstOf(tags, { "email", "contact:email" });
    firm.street = firstOf(tags, { "addr:street", "addr:place" });
    firm.houseNumber = tag(tags, QStringLiteral("addr:housenumber"));
    firm.city = tag(tags, QStringLiteral("addr:city"));
    firm.hours = parseOpeningHours(tags.value(QStringLiteral("opening_hours")));
    // Needs the final name and rubric, so it comes after both are set; for a firm without a name
    // of its own, the name passed here is already the brand or operator.
    firm.chainKey = chainKey(tags, firm.name, firm.rubric);
    return firm;
}

} // namespace osmdir
