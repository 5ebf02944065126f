#pragma once
// Russian names of the demo city: streets in their dictionary and label forms, districts, and the
// word material for the names of firms, people and web addresses.

#include "CityModel.h"
#include "Random.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace democity {

extern const char *const kCityName;
extern const char *const kRiverName;

// Hands out street names that are unique in the map's dictionary (upper case, at most 40
// characters), in the forms the directory and the map labels use.
class StreetNamer
{
public:
    explicit StreetNamer(Random &rnd);
    // A new name for a street of this class: sets street.name and street.label.
    void name(Street &street);

private:
    bool tryName(Street &street, const QString &name, const QString &label);
    Random &m_rnd;
    QSet<QString> m_used; // upper-case dictionary forms
    std::vector<int> m_genitiveOrder;
    std::vector<int> m_adjectiveOrder;
    size_t m_nextGenitive = 0;
    // Per kind of street: the next adjective, and the round of numbered variants ("2-я Садовая")
    // once the plain names of that kind are used up.
    size_t m_nextAdjective[6] = {0, 0, 0, 0, 0, 0};
    int m_round[6] = {1, 1, 1, 1, 1, 1};
};

// District names in the order districts are given them (the central one first).
QStringList districtNames();

// Word material for firm names.
namespace words {
QString single(Random &rnd);                 // "Радуга"
QString adjectiveNoun(Random &rnd);          // "Золотой ключ"
QString company(Random &rnd);                // "Стройресурс"
QString bank(Random &rnd);                   // "Сибирский кредит"
QString bankAt(int index);                   // the same list by position
int bankCount();
QString surname(Random &rnd, bool female);   // "Петров"
QString initials(Random &rnd);               // "А. В."
QString firstName(Random &rnd, bool female); // "Марина"
QString personFull(Random &rnd);             // "Петрова Марина"
// Latin letters for a web address: "kafe-vstrecha".
QString translit(const QString &text);
} // namespace words

} // namespace democity
