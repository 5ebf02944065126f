#pragma once
// MapModel: the city map in memory without any view: the object list (drawing order), the map
// header, the street and town dictionaries, the extent and the spatial index, with bounding
// boxes, dictionary and address queries, and reading and writing map streams. It needs no
// widget; texts are measured with font metrics, which need at most a QGuiApplication.
//
// A map control shows one model; a second control linked to a main map shows the main map's
// model with a view of its own. Everything is in world units.

#include "MapStreamReader.h"
#include "MapTypes.h"
#include "XemDictionary.h"
#include "XemMapIndex.h"

#include <QByteArray>
#include <QSizeF>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

// MinX, MinY, MaxX, MaxY over every top-level object's corners 0 and 2 (world units).
struct TXemMapExtent {
    float MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
};

// The two label font faces text objects are drawn and measured with (font choice 1: Face1).
struct TXemTextFaces {
    QString Face = QStringLiteral("Arial Cyr");
    QString Face1 = QStringLiteral("Times New Roman Cyr");
};

class MapModel
{
public:
    MapModel();
    ~MapModel();
    MapModel(const MapModel &) = delete;
    MapModel &operator=(const MapModel &) = delete;

    int ObjectCount() const { return int(ObjectList.size()); }
    // The stored record at index, or nullptr outside the list.
    TXemMapObjectMem *Object(int index) const
    {
        return index >= 0 && index < ObjectCount() ? ObjectList[size_t(index)] : nullptr;
    }

    // ---- Boxes ----
    // Corners of one record (texts measured in the faces given; groups recurse).
    static void CalcBounds(TXemMapObjectMem &rec, const TXemTextFaces &faces);
    // The text box of a stored text record, unrotated: width and height in world units of the
    // characters in the face chosen by the record at its stored size. The same rule sizes the
    // drawn text: the stored size is the full line height.
    static QSizeF textBoxSize(const TXemMapText &text, const TXemTextFaces &faces);
    void CalcExtent();
    void extendExtent(const TXemMapObjectMem &rec);

    // ---- Dictionaries ----
    // Find-or-add; a new name takes the header's next id. `added` tells whether it was new.
    int16_t StreetId(const QString &name, bool &added);
    int16_t TownId(const QString &name, bool &added);
    int FindStreet(const QString &name) const { return StreetDict.idOf(XemDictionary::normalize(name)); }
    int FindTown(const QString &name) const { return TownDict.idOf(XemDictionary::normalize(name)); }
    int FindStreetByWords(const QString &name) const;
    int FindTownByWords(const QString &name) const;
    QString StreetName(int id) const { return StreetDict.nameOf(id); }
    QString TownName(int id) const { return TownDict.nameOf(id); }
    // The stored address of a record as strings (house numbers cut to 12 characters).
    TAdres decodeAddress(const TXemMapObjectMem &rec) const;

    // ---- Queries (object indexes in list order) ----
    std::vector<int> findById(int id, bool fromEnd) const;
    // Objects at an address; `byWords` matches town and street names word by word.
    std::vector<int> findByAddress(int category, const QString &town, const QString &house, const QString &street,
                                   bool byWords) const;

    // ---- Whole map ----
    // Frees every object, empties the dictionaries and the index (its switch stays), zeroes the
    // header and the extent.
    void clear();
    struct LoadHooks {
        // After each top-level object read, with the count read so far.
        std::function<void(int topLevelRead)> progress;
        // After reading, before the extent is computed and the index built.
        std::function<void(const MapStreamResult &result)> afterRead;
    };
    // Replaces the model by the map stream (from its first byte); `limit` >= 1 caps the number
    // of top-level objects of a version-14 stream. Texts are measured in `faces`.
    MapStreamResult load(const QByteArray &stream, int limit, const TXemTextFaces &faces, const LoadHooks &hooks = {});
    // The model as a version-14 map stream.
    QByteArray save() const;

    TXemMapList ObjectList;
    TKartoidHeader Header;
    XemDictionary StreetDict;
    XemDictionary TownDict;
    TXemMapExtent Extent;
    TXemMapIndex Index;
};

// Reads a stored map blob (raw-deflated map stream) into a model. False when the blob could not be
// inflated (the model is then left as it was) or the stream in it has no readable header.
bool loadMapBlob(MapModel &model, const QByteArray &blob, const TXemTextFaces &faces = {});
