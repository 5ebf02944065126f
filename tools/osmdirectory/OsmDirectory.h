#pragma once
// OsmDirectory: the directory and transport pieces of the OSM importer, in one include. They
// take plain structs (tags as a key -> value map, relation members as lists) and need neither
// libosmium nor widgets, so that tests and fuzzers drive them without OSM files.
//
// How the importer calls them:
//
//   QStringList faults;
//   const osmdir::OsmRubrics rubrics = osmdir::OsmRubrics::builtIn(&faults); // faults: a bug
//
//   // every node, way and area with tags:
//   if (auto firm = osmdir::firmFromTags(tags, rubrics)) {
//       // firm->rubric: index into rubrics.rubrics(), -1 = count rubrics.unmappedTags(tags)
//       // firm->chainKey: firms with the same non-empty key become one firm, several addresses
//       // firm->hasOwnAddress(): else the building it stands in, else the nearest address
//       // firm->hours.mapped(): start/end/break/days go into the address's fields;
//       //   otherwise cardText(hours.text) is shown on the card and counted (hours.issue
//       //   says why, issueText() in Russian)
//       // firm->hours.publicHolidaysIgnored: count the "PH off" left out
//   }
//   // only categories with firms go into the tree: sections() are the roots, rubrics() their
//   // children, each with its synonyms
//
//   // every relation of type route or route_master, with a lookup of the members' tags and
//   // positions (in the plane's metres):
//   const osmdir::OsmTransport transport = osmdir::buildTransport(relations, lookup);
//   // transport.stops: one Stop row and stop map object each; transport.routes: one route
//   // each (transportKindName(kind) for the type table, stops in order, ways for its line);
//   // transport.summary: the counts for the import's summary

#include "OsmFirm.h"
#include "OsmHours.h"
#include "OsmRoutes.h"
#include "OsmRubrics.h"
#include "OsmTags.h"
