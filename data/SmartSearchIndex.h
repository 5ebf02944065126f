#pragma once
// SmartSearchIndex: what the forgiving search and the "open now" filter look things up in,
// gathered once at start-up from the publisher's tables: the matcher over firm names (with the
// streets of their addresses as context), categories with their synonyms and street names, and
// the hours of every firm address.

#include "OpeningHours.h"
#include "SmartMatcher.h"
#include "TableTypes.h"

#include <atomic>
#include <memory>
#include <vector>

class TDM;
class TDatabase;

class SmartSearchIndex
{
public:
    // What the build reads: a connection to the publisher's database and the declarations of the
    // tables it reads (copies, so that a build on another thread shares nothing with the data
    // module).
    struct Source {
        TDatabase *database = nullptr;
        std::vector<TTableDef> tables;
        const TTableDef *table(const char *name) const;
    };
    // The declarations from the data module; the database is the data module's own connection.
    static Source sourceOf(TDM &dm);

    // Reads Street.ADT, Kateg.ADT, Address.ADT and Main.ADT; a table that cannot be read adds
    // nothing.
    static std::unique_ptr<SmartSearchIndex> build(TDM &dm);
    // The same over any connection to the publisher's database. Null when `stop` was set while
    // building.
    static std::unique_ptr<SmartSearchIndex> build(const Source &source, const std::atomic<bool> *stop = nullptr);

    SmartMatcher Matcher;
    OpeningHoursIndex Hours;
    double BuildMs = 0; // time the build took

    size_t memoryBytes() const { return Matcher.memoryBytes() + Hours.memoryBytes(); }
};
