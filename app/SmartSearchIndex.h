#pragma once
// SmartSearchIndex: what the forgiving search and the "open now" filter look things up in,
// gathered once at start-up from the publisher's tables: the matcher over firm names (with the
// streets of their addresses as context), categories with their synonyms and street names, and
// the hours of every firm address.

#include "OpeningHours.h"
#include "SmartMatcher.h"

#include <memory>

class TDM;

class SmartSearchIndex
{
public:
    // Reads Street.ADT, Kateg.ADT, Address.ADT and Main.ADT; a table that cannot be read adds
    // nothing.
    static std::unique_ptr<SmartSearchIndex> build(TDM &dm);

    SmartMatcher Matcher;
    OpeningHoursIndex Hours;
    double BuildMs = 0; // time the build took

    size_t memoryBytes() const { return Matcher.memoryBytes() + Hours.memoryBytes(); }
};
