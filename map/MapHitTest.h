#pragma once
// MapHitTest: which objects of a model lie under a world point, as a view shows them. Tests run
// in world units, except the raised buildings of the 3D view, whose roof and walls exist only in
// device pixels: those come from the renderer, the same geometry it draws.

#include "Building3D.h"
#include "CategorySet.h"
#include "MapModel.h"
#include "MapViewport.h"
#include "XemMapOptions.h"

#include <QByteArray>
#include <QHash>
#include <QSize>
#include <QSizeF>

#include <cstdint>
#include <vector>

class MapRenderer;
class TXemIcon;
struct MapRenderEvents;

// What picking consults besides the model and the view. Pointers are not owned.
struct MapHitSettings {
    const TXemMapOptions *options = nullptr; // required
    const MapRenderEvents *events = nullptr; // required (OnFilteredObject, OnHeightObject)
    MapRenderer *renderer = nullptr;         // required: raised buildings and the depth line
    TXemIcon *icons = nullptr;               // note icons; nullptr: the built-in library
    const CategorySet *pick = nullptr;       // required: pickable categories
    const CategorySet *filter = nullptr;     // drawn categories; nullptr: no filter
    float pointRadius = 0;                   // marks of pixel objects, world units
};

class MapHitTest
{
public:
    void setSettings(const MapHitSettings &settings) { s = settings; }

    // Indexes of the objects under the world point, the one drawn last (nearest) last.
    std::vector<int> findObjectsAt(const MapModel &model, const MapViewport &view, float x, float y);
    // True when the record lies under the world point. depth 0: a top-level object (only those
    // are raised in the 3D view); group members deeper.
    bool hitRecord(const MapViewport &view, float x, float y, const TXemMapObjectMem &rec, int depth);

private:
    TXemIcon &noteIcons();
    QSizeF noteIconSize(const TXemMapObjectMem &rec);

    MapHitSettings s;
    // Candidate de-duplication: seen[i] == stamp when object i was already tested.
    std::vector<uint32_t> m_seen;
    uint32_t m_stamp = 0;
    struct Found {
        int layer;
        int raised; // 0 flat, 1 raised building (drawn after the layer's flat objects)
        int key;    // flat: object index; raised: minus the depth (nearest last)
        int index;
    };
    std::vector<Found> m_found;
    TBuilding3D m_building;        // reused for every raised polygon tested
    std::vector<TXemPoint> m_flat; // flattened Bezier or ellipse outline, reused

    // Pixel sizes of note icons keyed by the stored note's library and icon name bytes (the
    // icon libraries' own picture cache is small and decodes again on every miss), with the
    // largest half-size of any icon; both dropped when the libraries change (iconStamp).
    QHash<QByteArray, QSize> m_iconSizes;
    double m_maxIconHalf = 16;
    uint64_t m_iconStamp = 0;
};
