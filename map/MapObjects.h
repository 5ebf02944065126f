#pragma once
// Ownership and shape-data helpers for object records: allocation, deep copy and freeing, typed
// access to shape data, and the stored text and note records. Every function here checks the
// record's own sizes before it reads shape data, so a damaged record never reads past its data.

#include "MapTypes.h"

// Byte size of the shape data for the record's kind and PointCount.
int ObjectDataSize(const TXemMapObjectMem &rec);

namespace xem {

// A zeroed record (pointers null).
TXemMapObjectMem *allocRecord();
// Frees the record and everything it owns, groups depth first.
void freeObject(TXemMapObjectMem *rec);
// Frees what the record owns (shape data, address, extra block) and nulls the pointers.
void freeOwnedData(TXemMapObjectMem &rec);
// Shape data of a group or picture is freed as a structure; everything else is a raw block.
void freeShapeData(TXemMapObjectMem &rec);

// Raw blocks for shape data, address and extra blocks (allocated and freed with these only).
void *allocBlock(size_t size);
void freeBlock(void *block);

// Deep copy of `src` into `dst` (dst's previous pointers are overwritten, not freed). When
// `nextId` is given, every copied group member takes *nextId as its ID and the counter grows.
void deepCopyInto(TXemMapObjectMem &dst, const TXemMapObjectMem &src, int32_t *nextId = nullptr);
TXemMapObjectMem *deepCopy(const TXemMapObjectMem &src, int32_t *nextId = nullptr);

// Typed shape data; null when the kind does not match or there is no data.
TXemPoint *points(const TXemMapObjectMem &rec); // kinds 0, 1, 2, 5, 6, 9; PointCount points
TXemMapList *members(const TXemMapObjectMem &rec); // kind 8
TXemMapBitmap *bitmap(const TXemMapObjectMem &rec); // kind 4

// Stored text record (kind 3) <-> TXemMapText. decodeText of a damaged record yields what fits.
TXemMapText decodeText(const TXemMapObjectMem &rec);
// Replaces the shape data with the encoded text; PointCount = length + 22.
void storeText(TXemMapObjectMem &rec, const TXemMapText &text);
// Anchor of a stored text record (no allocation); false when the record is too short.
bool textAnchor(const TXemMapObjectMem &rec, float &x, float &y);

// Stored note record (kind 7) <-> TXemMapZametka.
TXemMapZametka decodeNote(const TXemMapObjectMem &rec);
void storeNote(TXemMapObjectMem &rec, const TXemMapZametka &note);
bool noteAnchor(const TXemMapObjectMem &rec, float &x, float &y);

// Translation and rotation of the geometry (texts and notes move their anchor; pictures their
// corners; groups recurse; other kinds every point). CentreX/Y are not touched.
void moveGeometry(TXemMapObjectMem &rec, float dx, float dy);
// Text rotation also needs the text's corner 1 (from the last bounds computation).
void rotateGeometry(TXemMapObjectMem &rec, double angle, float cx, float cy);

// Even-odd test of a world point against a polygon (false for fewer than 3 points).
bool insidePolygon(const TXemPoint *points, int count, double x, double y);

// Box of the record's corners 0..3 (min/max over all four).
void cornerBox(const TXemMapObjectMem &rec, float &minX, float &minY, float &maxX, float &maxY);

} // namespace xem
