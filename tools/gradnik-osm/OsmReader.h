#pragma once
// Reads an OpenStreetMap extract (.osm.pbf, .osm, .osm.bz2) with libosmium into an OsmExtract:
// node locations through a location index, multipolygons and closed ways through the area
// assembler, roads, railways, rivers, buildings with their addresses, ground, districts,
// places, points of interest and route relations. A damaged object is skipped and counted.

#include "OsmExtract.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace osmimport {

using ProgressFn = std::function<void(const QString &line)>;

// Reads the file. False with a Russian message when the file cannot be read at all (missing,
// not OSM, damaged or truncated).
bool readOsmFile(const QString &path, const std::optional<GeoBox> &box, OsmExtract &out, const ProgressFn &progress,
                 QString *error);
// The same for OSM XML in memory.
bool readOsmXml(const QByteArray &xml, const std::optional<GeoBox> &box, OsmExtract &out, QString *error);

} // namespace osmimport
