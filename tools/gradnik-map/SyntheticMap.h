#pragma once
// A synthetic city map for the benchmarks: a 20 x 20 km world (1 world unit = 1 m) centred on
// world (0, 0), with a street network and a mix of objects like a real city guide's map:
//   ~60 % buildings (polygons of 4..12 points, 10..60 m, with addresses on the streets of the
//         dictionary, house numbers like "12", "12А", "7/2", some on a corner with Street1/House1),
//   ~25 % lines (the streets themselves and paths, 2..20 points),
//   ~5 % street-name labels (rotated texts), ~2 % notes, ~3 % groups of 2..6 members,
//   the rest pixels, Beziers, filled Beziers, ellipses and a few small BMP pictures.
// The same object count and seed give the same map, byte for byte.

#include "MapTypes.h"
#include "XemDictionary.h"

#include <QByteArray>

#include <cstdint>
#include <memory>

namespace bench {

constexpr int kDefaultSyntheticObjects = 300000;
// Every coordinate of the synthetic city lies within [-kSyntheticHalfSize, kSyntheticHalfSize]
// on both axes (well inside the spatial index's 128 000-unit square).
constexpr float kSyntheticHalfSize = 10000.0f;

// A generated map model (version-14 form) that owns its objects.
struct SyntheticMap {
    SyntheticMap();
    ~SyntheticMap();
    SyntheticMap(const SyntheticMap &) = delete;
    SyntheticMap &operator=(const SyntheticMap &) = delete;

    // The model as a version-14 map stream.
    QByteArray toStream() const;

    TKartoidHeader header;
    XemDictionary streets;
    XemDictionary towns;
    TXemMapList objects; // top-level objects; corners are not computed (a load does that)
};

// Builds a map of exactly `objects` top-level objects.
std::unique_ptr<SyntheticMap> buildSyntheticMap(int objects = kDefaultSyntheticObjects, uint32_t seed = 1);

// The same map as a version-14 map stream, and as the raw-deflate blob the database stores.
QByteArray buildSyntheticMapStream(int objects = kDefaultSyntheticObjects, uint32_t seed = 1);
QByteArray buildSyntheticMapBlob(int objects = kDefaultSyntheticObjects, uint32_t seed = 1);

} // namespace bench
