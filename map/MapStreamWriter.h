#pragma once
// Writer of version-14 map streams: the 615-byte header, the street and town dictionaries, then
// every top-level object with its address, extra block and shape data (groups recursively,
// pictures with their 42-byte header and encoded bytes).

#include "MapTypes.h"

#include <QByteArray>

class XemDictionary;

// Serialises a map model into the current stream format.
class MapStreamWriter
{
public:
    static constexpr int kVersion = 14;

    // The header is written as given except Version (14), ObjectCount (the number of top-level
    // objects) and StreetCount / TownCount (the dictionary sizes).
    static QByteArray write(const TKartoidHeader &header, const XemDictionary &streets, const XemDictionary &towns,
                            const TXemMapList &objects);
};
