#pragma once
// Reader of map streams, versions 1 to 14. A stream is the map header, then (only when the
// header's object count is not 0) the street dictionary, the town dictionary and the objects.
// Older records are converted to the current in-memory form as they are read.
//
// The input is never trusted: every read is bounds-checked, no count or size from the stream
// allocates more than the remaining bytes can hold, nested groups are limited in depth. A damaged
// object is dropped and reading goes on with the next one wherever its start is still known;
// when the data runs out reading stops and everything read before stays.

#include "ByteReader.h"
#include "MapTypes.h"

#include <cstddef>
#include <functional>

class XemDictionary;

// Where a read map goes. The reader appends to the dictionaries and the list; it does not clear them.
struct MapStreamTarget {
    TKartoidHeader *header = nullptr;
    XemDictionary *streets = nullptr;
    XemDictionary *towns = nullptr;
    TXemMapList *objects = nullptr;
};

struct MapStreamCallbacks {
    // Recomputes an object's corners; called from version 8 on (older streams store their
    // corners), for every object after its conversions, group members before their group.
    std::function<void(TXemMapObjectMem &rec)> calcBounds;
    // After each top-level object appended to the list, with the number appended so far.
    std::function<void(int topLevelRead)> progress;
};

struct MapStreamResult {
    int version = 0;        // the version read from the header; 0 when there is no usable header
    bool headerRead = false; // a known version and a complete header
    bool bodyRead = false;  // the header's object count was not 0, so dictionaries and objects followed
    int objectsRead = 0;    // top-level objects appended
    int objectsDamaged = 0; // objects (members included) dropped as damaged
    bool truncated = false; // reading stopped before the stream's declared contents were complete
};

// Reads one map stream from a block of bytes it does not own.
class MapStreamReader
{
public:
    static constexpr int kFirstVersion = 1;
    static constexpr int kLastVersion = 14;
    // Groups nested deeper than this are treated as damage.
    static constexpr int kMaxGroupDepth = 64;

    MapStreamReader(const char *data, size_t size);

    // Reads the whole stream into `target`. The header is zeroed first and its Scale set to 100;
    // an unknown version or a short header leaves it that way and reads nothing else. `limit`
    // >= 1 caps the number of top-level objects read from a version-14 stream, whose header
    // object count then becomes the number of objects in the list.
    MapStreamResult read(MapStreamTarget &target, int limit = 0, const MapStreamCallbacks &callbacks = {});

    // Byte size of the stored header for a version (602, 610 or 615); 0 for an unknown version.
    static int headerSize(int version);
    // Byte size of the fixed object record for a version (70, 83, 51, 55 or 56); 0 for an unknown version.
    static int recordSize(int version);
    // Byte size of the stored address block for a version (7, 9, 18, 20 or 32); 0 for an unknown version.
    static int addressSize(int version);

private:
    enum class Status {
        Ok,      // the object was read and converted
        Damaged, // the object was dropped; the next object starts at the current position
        Stop,    // the data ran out or cannot be followed any further
    };

    bool readHeader(TKartoidHeader &header);
    void readDictionary(int count, XemDictionary &dict);
    Status readObject(int depth, TXemMapObjectMem *&out);
    Status readShape(TXemMapObjectMem &rec, int depth);
    Status readGroup(TXemMapObjectMem &rec, int depth);
    Status readPicture(TXemMapObjectMem &rec);
    Status readOldText(TXemMapObjectMem &rec);
    Status readOldNote(TXemMapObjectMem &rec);
    Status readRawShape(TXemMapObjectMem &rec, int64_t bytes);
    bool readAddress(TXemMapObjectMem &rec);

    ByteReader m_in;
    int m_version = 0;
    const MapStreamCallbacks *m_callbacks = nullptr;
    MapStreamResult m_result;
};
