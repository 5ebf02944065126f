#pragma once
// Small helpers of the OSM directory tests: UTF-8 texts and tag maps from literal pairs.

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

} // namespace osmtest
