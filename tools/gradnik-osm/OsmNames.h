#pragma once
// Names of OpenStreetMap objects as the map and the tables carry them: `name:ru` over `name`, and
// a name the map stream's code page (CP1251) cannot hold turned into letters it can hold
// (Latin letters with diacritics without them, German umlauts spelt out, Greek in Latin), never
// dropped.

#include <QString>

namespace osmimport {

// True when every character of the text has a CP1251 code.
bool fitsCp1251(const QString &text);

// The text in characters CP1251 holds. Characters with no rule are written as their code point
// ("U+4E2D"), so that no name is lost or garbled. `changed` is set when the text had to change.
QString toCp1251Letters(const QString &text, bool *changed = nullptr);

} // namespace osmimport
