#pragma once
// Small helpers of the OSM directory tests: UTF-8 texts, tag maps from literal pairs and the
// built-in rubric mapping read once.

#include "OsmRubrics.h"
#include "OsmTags.h"

#include <initializer_list>
#include <utility>

namespace osmtest {

inline QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

using TagList = std::initializer_list<std::pair<const char *, const char *>>;

inline osmdir::OsmTags tagsOf(TagList pairs)
{
    osmdir::OsmTags tags;
    for (const auto &[k, v] : pairs)
        tags.insert(u8(k), u8(v));
    return tags;
}

inline const osmdir::OsmRubrics &builtInRubrics()
{
    static const osmdir::OsmRubrics rubrics = osmdir::OsmRubrics::builtIn();
    return rubrics;
}

} // namespace osmtest
