#pragma once
// The rubricator's filter when the exact one leaves the tree empty: the categories the forgiving
// matcher finds by their names or synonyms (typos, the wrong keyboard layout, Latin spelling),
// with their matching words highlighted as the exact filter highlights its matches.

#include "RubrikatorTree.h"

class SmartMatcher;

namespace rubrikator {

// A copy of `full` narrowed to the categories the matcher finds for `text`, and the categories
// above them. Matching words of a found category without sub-categories are wrapped in
// kMatchOpen/kMatchClose; a category found by its synonym shows the synonym in brackets behind
// its name. Roots are kept without highlighting, as by the exact filter.
RubrikatorTree ForgivingFilterTree(const RubrikatorTree &full, const QString &text, const SmartMatcher &matcher);

// `text` with the parts (start, length) wrapped in the highlighting markup.
QString highlightParts(QString text, const std::vector<std::pair<int, int>> &parts);

} // namespace rubrikator
