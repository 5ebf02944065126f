/*
 * Turns a City into the byte stream of a map. A Builder walks the city's lists step by step, makes
 * a map object record for each thing it draws, and collects the top-level records in one list,
 * which build() finally hands to the stream writer with a header and the street and town
 * dictionaries. Records take their ids from one running counter, and the ids of buildings, stops
 * and routes are written back into the City, so it is changed by the call and should be read for
 * ids only afterwards. The free functions at the end fix the whole-city scale, the category table
 * with its visibility thresholds, and the category of a building; the drawing steps use the same
 * scale and category ids, so the two sides must stay in step.
 */
#include "MapBuilder.h"

#include "MapObjects.h"
#include "MapStreamWriter.h"
#include "Random.h"
#include "XemDictionary.h"
#include "XemIcon.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace democity {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Pen styles and brush styles (TPenStyle, TBrushStyle values).
constexpr uint8_t psSolid = 0, psDash = 1, psClear = 5;
constexpr uint8_t bsSolid = 0, bsClear = 1;
// Pen flag: drawn in two passes (casing and inner line for lines).
constexpr int32_t kTwoPass = 2;

// District names stand about 14 pixels high at the whole-city view.
double districtLabelSize(const City &city) { return std::max(28.0, 14.0 * 100.0 / wholeCityScale(city)); }

// Drawing layers, bottom to top.
namespace layer {
// Neighbouring numbers are in use as well: addGrounds puts pitches at Ground + 1, addRoads puts
// tunnels at Street - 1, and addLines puts raised tracks at Building + 1, which is the Trees
// layer. Renumbering has to keep those places sensible.
constexpr int District = -30, Forest = -26, Quarter = -24, Park = -22, Ground = -20, Water = -18, Fountain = -17;
constexpr int Street = 0, Railway = 1, Building = 2, Trees = 3, Stop = 4, Route = 5, Picture = 6, Landmark = 12;
constexpr int StreetLabel = 20, PlaceLabel = 21, StopLabel = 22, DistrictLabel = 24;
} // namespace layer

// The palette: light warm grounds, white streets with grey casings, green parks, blue water,
// buildings in muted tones.
constexpr int kWater = tcolor(170, 205, 235), kWaterEdge = tcolor(140, 184, 220);
constexpr int kPark = tcolor(200, 228, 180), kParkEdge = tcolor(172, 208, 150);
constexpr int kForest = tcolor(180, 214, 160), kForestEdge = tcolor(150, 192, 132);
constexpr int kTree = tcolor(112, 166, 92);
constexpr int kPath = tcolor(232, 220, 194);
constexpr int kLabel = tcolor(80, 80, 80), kHalo = tcolor(255, 255, 255);

// Scales the three channels of a colour, red being the lowest byte. Products are cut to whole
// numbers and clamped, so 200 becomes 144 at k = 0.72 and 255 at k = 1.5 instead of spilling into
// the next channel.
int shade(int colour, double k)
{
    const int r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    return tcolor(std::clamp(int(r * k), 0, 255), std::clamp(int(g * k), 0, 255), std::clamp(int(b * k), 0, 255));
}

// Approximate advance of a text in a sans-serif face, in units of the font size.
double textWidth(const QString &text, double size)
{
    // No font is consulted: the widths are averages per class of character, and the sum is scaled
    // by the size at the end. "Ул. 5" gives 0.70 + 0.54 + 0.28 + 0.28 + 0.56 = 2.36, or 23.6 units
    // at size 10. Centring in label() and the tests whether a street name fits both rest on this
    // estimate.
    double w = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('.') || c == QLatin1Char(','))
            w += 0.28;
        else if (c.isDigit())
            w += 0.56;
        else if (c.isUpper())
            w += 0.70;
        else if (QStringLiteral("шщжюымф").contains(c))
            w += 0.72;
        else
            w += 0.54;
    }
    return w * size;
}

// Look of one record. Many callers fill it by position (pen, pen style, width, flags, brush, brush
// style, alpha), so the order of the fields must not change. Left at its defaults it is an opaque
// black solid pen with no fill.
struct Style {
    int pen = 0;
    uint8_t penStyle = psSolid;
    float width = 0;
    int32_t flags = 0;
    int brush = 0xFFFFFF;
    uint8_t brushStyle = bsClear;
    uint8_t alpha = 255;
};

// Collects the records of one map. It owns the records in m_objects until it is destroyed; the
// members of a group are not in that list and are reached through the group's ShapeData. Meant for
// a single build(), since nothing empties the list and a second call would add the whole city
// again.
class Builder
{
public:
    // Ids start at the city's first object id but never below 1, because addBuildings reads an
    // objectId of 0 as "none chosen yet".
    explicit Builder(City &city) : m_city(city), m_nextId(std::max<int32_t>(1, city.firstObjectId)) {}
    ~Builder()
    {
        for (TXemMapObjectMem *rec : m_objects)
            xem::freeObject(rec);
    }

    QByteArray build(MapStats *stats);

private:
    // Allocates a record, gives it the next id and copies the style into it. It does not put the
    // record into m_objects: the caller must do that or make it a member of a group, otherwise the
    // destructor never reaches it.
    TXemMapObjectMem *record(uint8_t kind, int category, int layer, const Style &style)
    {
        TXemMapObjectMem *rec = xem::allocRecord();
        rec->ID = m_nextId++;
        rec->Kind = kind;
        rec->Category = category;
        rec->Ploskost = layer;
        rec->Alpha = style.alpha;
        rec->Pen = TXemMapPen{style.pen, style.penStyle, style.width, style.flags};
        rec->Brush = TXemMapBrush{style.brush, style.brushStyle};
        m_categories.insert(category);
        // Group members are counted here too, so this total can exceed the number of top-level
        // objects.
        ++m_records;
        return rec;
    }

    // Copies the points into a block held by the record as single-precision floats and sets the
    // record's centre to the middle of their bounding box, not the centre of mass: x values from
    // 10 to 30 give 20 however the points are spread. The record must not have shape data yet,
    // since the old pointer is simply replaced.
    static void setPoints(TXemMapObjectMem &rec, const std::vector<Vec> &pts)
    {
        auto *data = static_cast<TXemPoint *>(xem::allocBlock(pts.size() * sizeof(TXemPoint)));
        float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
        for (size_t i = 0; i < pts.size(); ++i) {
            data[i] = TXemPoint{float(pts[i].x), float(pts[i].y)};
            minX = std::min(minX, data[i].X);
            maxX = std::max(maxX, data[i].X);
            minY = std::min(minY, data[i].Y);
            maxY = std::max(maxY, data[i].Y);
        }
        rec.ShapeData = data;
        rec.PointCount = int32_t(pts.size());
        rec.CentreX = minX + (maxX - minX) / 2;
        rec.CentreY = minY + (maxY - minY) / 2;
    }

    // `street` and `street1` are indexes into City::streets, or negative for none, while the block
    // stores the street's own id, the one the street dictionary is built with. A second house
    // number without a second street is dropped. Town 0 is the city itself; other towns are
    // numbered from 1, as build() enters them in the town dictionary.
    void setAddress(TXemMapObjectMem &rec, int street, const QString &house, int street1, const QString &house1, int town = 0)
    {
        TXemMapAddress a;
        // The structure is copied byte by byte into the block, so it is cleared first to keep
        // unset bytes from carrying stray memory into the map.
        std::memset(&a, 0, sizeof(a));
        a.TownId = int16_t(town);
        a.StreetId = street >= 0 ? m_city.streets[size_t(street)].id : int16_t(-1);
        a.House.setText(house);
        a.Street1Id = street1 >= 0 ? m_city.streets[size_t(street1)].id : int16_t(-1);
        a.House1.setText(street1 >= 0 ? house1 : QString());
        auto *block = static_cast<TXemMapAddress *>(xem::allocBlock(sizeof(TXemMapAddress)));
        std::memcpy(block, &a, sizeof(a));
        rec.AddressBlock = block;
        rec.HasAddress = 1;
    }

    // The usual way to add a simple object: record, points, then the list. The returned pointer
    // stays owned by the builder and lets the caller add an address, change the layer or read the
    // id.
    TXemMapObjectMem *shape(uint8_t kind, int category, int layer, const Style &style, const std::vector<Vec> &pts)
    {
        TXemMapObjectMem *rec = record(kind, category, layer, style);
        setPoints(*rec, pts);
        m_objects.push_back(rec);
        return rec;
    }

    // A label centred on `at`, turned `degrees` counter-clockwise on the screen.
    void label(const QString &text, int category, int layer, Vec at, double degrees, double size, uint8_t font, int colour,
               uint8_t alpha = 255)
    {
        if (text.trimmed().isEmpty())
            return;
        const double a = degrees * kPi / 180;
        // Map y grows downward, hence the minus sign. u runs along the text and v points from its
        // top to its bottom: at 0 degrees they are (1, 0) and (0, 1), at 90 degrees (0, -1) and
        // (1, 0).
        const Vec u{std::cos(a), -std::sin(a)}, v{std::sin(a), std::cos(a)};
        // The record stores the start of the text rather than its middle, so the anchor moves back
        // half the estimated width and up 0.55 of the size. An upright label 40 wide at size 10
        // starts at (-20, -5.5) from `at`.
        const Vec anchor = at - u * (textWidth(text, size) / 2) - v * (size * 0.55);
        TXemMapText t;
        t.X = float(anchor.x);
        t.Y = float(anchor.y);
        // The angle is stored in tenths of a degree from 0 to 3599. The remainder of a negative
        // number is negative in C++, so a full turn is added: -45 degrees gives -450 and then
        // 3150.
        int tenths = int(std::lround(degrees * 10)) % 3600;
        if (tenths < 0)
            tenths += 3600;
        t.Angle = tenths;
        t.FontIndex = font;
        t.FontSize = float(size);
        t.Text = text;
        Style style;
        style.pen = colour;
        style.flags = kTwoPass; // a halo in the brush colour
        style.brush = kHalo;
        style.alpha = alpha;
        TXemMapObjectMem *rec = record(cText, category, layer, style);
        xem::storeText(*rec, t);
        // For a text the centre fields hold the anchor, not the middle of the words.
        rec->CentreX = t.X;
        rec->CentreY = t.Y;
        m_objects.push_back(rec);
    }

    // Angle for a label along `dir`, folded into the range above -90 up to and including 90
    // degrees so that text never stands upside down. The direction (-1, 1), down and to the left,
    // measures -135 degrees and becomes 45; straight down measures -90 and becomes 90.
    static double readableAngle(Vec dir)
    {
        double degrees = std::atan2(-dir.y, dir.x) * 180 / kPi;
        if (degrees > 90)
            degrees -= 180;
        else if (degrees <= -90)
            degrees += 180;
        return degrees;
    }

    void addDistricts();
    void addGrounds();
    void addAreas();
    void addWater();
    void addStreets();
    void addRoads();
    void addLines();
    void addRoadLabels();
    void addRailways();
    void addBuildings();
    void addTrees();
    void addStops();
    void addRoutes();
    void addPictures();
    void addLandmarks();
    void addLabels();
    std::vector<Vec> bezierRing(const Polygon &outline, size_t every) const;

    City &m_city;
    // Top-level records in the order the add methods made them; this is also the order in which
    // they are handed to the writer.
    TXemMapList m_objects;
    // Next free id. Its value after the last record goes into the header as NextId.
    int32_t m_nextId;
    int m_records = 0;
    // Categories that occur in the map; being a set, it hands build() a sorted list without
    // duplicates.
    std::set<int> m_categories;
};

// Draws each district outline as a tinted ground with a dashed edge. The tint follows the
// district's index, so the seventh district gets the first tint again, and a district skipped for
// having fewer than three points still uses up its turn.
void Builder::addDistricts()
{
    static const int tints[] = {tcolor(245, 241, 232), tcolor(241, 244, 234), tcolor(246, 238, 233),
                                tcolor(238, 241, 245), tcolor(243, 240, 246), tcolor(246, 243, 228)};
    for (size_t k = 0; k < m_city.districts.size(); ++k) {
        if (m_city.districts[k].outline.size() < 3)
            continue;
        Style s;
        s.pen = tcolor(178, 160, 198);
        s.penStyle = psDash;
        s.width = 3;
        s.brush = tints[k % std::size(tints)];
        s.brushStyle = bsSolid;
        shape(cPolygon, mapcat::District, layer::District, s, m_city.districts[k].outline);
    }
}

// Lays the grounds in three passes: woods, then the blocks, then parks, squares and sports
// grounds. Feature types not handled here fall to the default case and are drawn by other methods.
void Builder::addGrounds()
{
    // Woods outside the city.
    for (const Feature &f : m_city.features)
        if (f.type == FeatureType::Forest)
            shape(cPolygon, mapcat::Park, layer::Forest, Style{kForestEdge, psSolid, 1.5f, 0, kForest, bsSolid, 255}, f.points);
    // Quarters: the ground of every block that is not a park.
    for (const Block &b : m_city.blocks) {
        int fill = 0;
        switch (b.use) {
        case BlockUse::Historic:
            fill = tcolor(238, 230, 219);
            break;
        case BlockUse::Residential:
            fill = tcolor(236, 233, 225);
            break;
        case BlockUse::Private:
            fill = tcolor(230, 235, 214);
            break;
        case BlockUse::Industrial:
            fill = tcolor(229, 225, 232);
            break;
        case BlockUse::Square:
        case BlockUse::Park:
        case BlockUse::Riverside:
            // This continues the loop over blocks, not the switch: these uses get no quarter
            // ground.
            continue;
        }
        for (const Polygon &g : b.ground)
            shape(cPolygon, mapcat::Quarter, layer::Quarter, Style{fill, psClear, 0, 0, fill, bsSolid, 255}, g);
    }
    for (const Feature &f : m_city.features) {
        switch (f.type) {
        case FeatureType::Park:
            shape(cPolygon, mapcat::Park, layer::Park, Style{kParkEdge, psSolid, 1.0f, 0, kPark, bsSolid, 255}, f.points);
            break;
        case FeatureType::Square:
            shape(cPolygon, mapcat::Quarter, layer::Park,
                  Style{tcolor(200, 194, 186), psSolid, 1.0f, 0, tcolor(228, 223, 216), bsSolid, 255}, f.points);
            break;
        case FeatureType::Path:
            shape(cLine, mapcat::Park, layer::Ground, Style{kPath, psSolid, 3.0f, 0, kPath, bsClear, 255}, f.points);
            break;
        case FeatureType::Track:
            shape(cEllipse, mapcat::Park, layer::Ground,
                  Style{tcolor(170, 100, 80), psSolid, 1.0f, 0, tcolor(196, 122, 98), bsSolid, 255}, f.points);
            break;
        case FeatureType::Pitch: {
            TXemMapObjectMem *rec = shape(cPolygon, mapcat::Park, layer::Ground,
                                          Style{tcolor(255, 255, 255), psSolid, 1.0f, 0, tcolor(140, 196, 112), bsSolid, 255}, f.points);
            // A pitch lies one layer above the running track, which stays at layer::Ground, so a
            // pitch inside a track is not covered by the track's filled ellipse.
            rec->Ploskost = layer::Ground + 1;
            break;
        }
        default:
            break;
        }
    }
}

// Smooths a closed outline into a ring of cubic Bezier segments. Every `every`-th point becomes a
// point on the curve, and the two control points between neighbours come from the Catmull-Rom
// rule, a sixth of the chord between the points on either side. The result has 3n + 1 points with
// the first repeated at the end: 12 outline points taken by threes give n = 4 and 13 points. The
// outline must not be empty and `every` must be at least 1.
std::vector<Vec> Builder::bezierRing(const Polygon &outline, size_t every) const
{
    std::vector<Vec> on;
    for (size_t i = 0; i < outline.size(); i += every)
        on.push_back(outline[i]);
    const size_t n = on.size();
    std::vector<Vec> pts;
    for (size_t i = 0; i < n; ++i) {
        // Adding n before taking the remainder keeps the index of the previous point from going
        // below zero at i = 0.
        const Vec p0 = on[(i + n - 1) % n], p1 = on[i], p2 = on[(i + 1) % n], p3 = on[(i + 2) % n];
        pts.push_back(p1);
        pts.push_back(p1 + (p2 - p0) * (1.0 / 6));
        pts.push_back(p2 - (p3 - p1) * (1.0 / 6));
    }
    pts.push_back(on.front());
    return pts;
}

void Builder::addWater()
{
    const Style water{kWaterEdge, psSolid, 2.0f, 0, kWater, bsSolid, 255};
    // Nine outline points taken by threes leave three on the curve, the least that encloses an
    // area. addLabels uses the same limit, so a river that is not drawn gets no name either.
    if (m_city.river.size() >= 9)
        shape(cBezierFill, mapcat::Water, layer::Water, water, bezierRing(m_city.river, 3));
    for (const Feature &f : m_city.features) {
        switch (f.type) {
        case FeatureType::Lake:
            shape(cEllipse, mapcat::Water, layer::Water, water, f.points);
            break;
        case FeatureType::Pond:
            // A pond's points are passed on unchanged, unlike the river's, so they are taken as
            // Bezier points already.
            shape(cBezierFill, mapcat::Water, layer::Water, water, f.points);
            break;
        case FeatureType::Fountain:
            shape(cEllipse, mapcat::Water, layer::Fountain, Style{tcolor(255, 255, 255), psSolid, 1.5f, 0, kWater, bsSolid, 255}, f.points);
            break;
        case FeatureType::Stream: {
            // An open Bezier through the brook's points (3 control points per segment).
            std::vector<Vec> pts{f.points.front()};
            for (size_t i = 1; i < f.points.size(); ++i) {
                // At the two ends the missing neighbour is replaced by the end point itself. For
                // points at x = 0, 60 and 120 the first segment gets control points at 10 and 40:
                // the first is a sixth of 60 past the start, the second a sixth of 120 before 60.
                const Vec p0 = f.points[i > 1 ? i - 2 : 0], p1 = f.points[i - 1], p2 = f.points[i];
                const Vec p3 = f.points[std::min(i + 1, f.points.size() - 1)];
                pts.push_back(p1 + (p2 - p0) * (1.0 / 6));
                pts.push_back(p2 - (p3 - p1) * (1.0 / 6));
                pts.push_back(p2);
            }
            shape(cBezier, mapcat::Water, layer::Water, Style{kWaterEdge, psSolid, 5.0f, 0, kWater, bsClear, 255}, pts);
            break;
        }
        default:
            break;
        }
    }
}

// Draws generated streets part by part as cased lines, with the pen as the inner colour and the
// brush as the casing. Avenues and highways go into a category of their own, because mapCategories
// hides the minor streets at small scales while the main ones stay.
void Builder::addStreets()
{
    for (size_t si = 0; si < m_city.streets.size(); ++si) {
        const Street &st = m_city.streets[si];
        Style s;
        s.flags = kTwoPass;
        s.brushStyle = bsSolid;
        s.width = float(st.width - 3);
        switch (st.cls) {
        case StreetClass::Lane:
        case StreetClass::Street:
            s.pen = tcolor(255, 255, 255);
            s.brush = tcolor(198, 192, 182);
            break;
        case StreetClass::Avenue:
            s.pen = tcolor(255, 242, 196);
            s.brush = tcolor(212, 188, 128);
            break;
        case StreetClass::Highway:
            s.pen = tcolor(255, 230, 176);
            s.brush = tcolor(204, 168, 108);
            break;
        }
        const bool main = st.cls == StreetClass::Avenue || st.cls == StreetClass::Highway;
        for (const StreetPart &part : st.parts) {
            TXemMapObjectMem *rec = shape(cLine, main ? mapcat::Street : mapcat::MinorStreet, layer::Street, s, part.points);
            // Each part carries the address, so any piece of the street leads to the same street
            // id.
            setAddress(*rec, int(si), QString(), -1, QString()); // a street: an address without a house
        }
        if (!main)
            continue;
        // At the whole-city view the real widths are a fraction of a pixel: the main roads are
        // drawn once more as lines about two pixels wide there, in a strong colour.
        Style overview;
        overview.pen = st.cls == StreetClass::Highway ? tcolor(214, 128, 52) : tcolor(226, 160, 84);
        // The scale is in pixels per 100 units, so this is the map width that covers two pixels at
        // that view: at a scale of 20 it is 10 units, and 10 * 20 / 100 = 2.
        overview.width = float(2.0 * 100.0 / wholeCityScale(m_city));
        overview.brushStyle = bsClear;
        for (const StreetPart &part : st.parts)
            shape(cLine, mapcat::RoadOverview, layer::Street, overview, part.points);
    }
}

// Draws the filled areas of the city. Category, layer and colours start out as those of a park,
// and each case overrides just what differs.
void Builder::addAreas()
{
    for (const Area &a : m_city.areas) {
        int category = mapcat::Park, level = layer::Park, fill = kPark, edge = kParkEdge;
        switch (a.kind) {
        case AreaKind::Water:
            category = mapcat::Water, level = layer::Water, fill = kWater, edge = kWaterEdge;
            break;
        case AreaKind::Park:
            break;
        case AreaKind::Forest:
            level = layer::Forest, fill = kForest, edge = kForestEdge;
            break;
        case AreaKind::Grass:
            fill = tcolor(214, 234, 190), edge = tcolor(190, 216, 166);
            break;
        case AreaKind::Cemetery:
            fill = tcolor(206, 222, 198), edge = tcolor(176, 196, 168);
            break;
        case AreaKind::Pitch:
            level = layer::Ground, fill = tcolor(140, 196, 112), edge = tcolor(255, 255, 255);
            break;
        case AreaKind::Farmland:
            // The assignments run from left to right, so `edge = fill` takes the new fill. Equal
            // colours are also the signal below to draw the area without an outline.
            category = mapcat::Quarter, level = layer::Forest, fill = tcolor(238, 240, 214), edge = fill;
            break;
        case AreaKind::Residential:
            category = mapcat::Quarter, level = layer::Quarter, fill = tcolor(236, 233, 225), edge = fill;
            break;
        case AreaKind::Commercial:
            category = mapcat::Quarter, level = layer::Quarter, fill = tcolor(240, 228, 226), edge = fill;
            break;
        case AreaKind::Industrial:
            category = mapcat::Quarter, level = layer::Quarter, fill = tcolor(229, 225, 232), edge = fill;
            break;
        case AreaKind::Railway:
            category = mapcat::Quarter, level = layer::Quarter, fill = tcolor(226, 222, 218), edge = fill;
            break;
        case AreaKind::Square:
            category = mapcat::Quarter, level = layer::Park, fill = tcolor(228, 223, 216), edge = tcolor(200, 194, 186);
            break;
        }
        for (const AreaShape &shapeOf : a.shapes) {
            // Fewer than three points enclose nothing; such a shape is dropped together with its
            // holes.
            if (shapeOf.outer.size() < 3)
                continue;
            // The cut that joins a hole to its ring would show in an outline: rings with holes
            // are drawn without one.
            const bool holes = !shapeOf.holes.empty();
            const Style s{edge, holes || edge == fill ? psClear : psSolid, holes ? 0.0f : 1.0f, 0, fill, bsSolid, 255};
            shape(cPolygon, category, level, s, keyholeRing(shapeOf));
        }
    }
}

namespace {

// How a class of road is drawn. The defaults are those of an ordinary minor street: white with a
// grey casing, no overview line.
struct RoadStyle {
    int category = mapcat::MinorStreet;
    int inner = tcolor(255, 255, 255), casing = tcolor(198, 192, 182);
    bool overview = false;  // drawn once more as a thin line of the whole-city view
    bool single = false;    // one thin line without a casing
    uint8_t penStyle = psSolid;
};

RoadStyle roadStyle(RoadClass cls)
{
    RoadStyle r;
    switch (cls) {
    case RoadClass::Motorway:
    case RoadClass::Trunk:
        r.category = mapcat::Street, r.inner = tcolor(250, 196, 140), r.casing = tcolor(196, 132, 78), r.overview = true;
        break;
    case RoadClass::Primary:
        r.category = mapcat::Street, r.inner = tcolor(255, 230, 176), r.casing = tcolor(204, 168, 108), r.overview = true;
        break;
    case RoadClass::Secondary:
        r.category = mapcat::Street, r.inner = tcolor(255, 242, 196), r.casing = tcolor(212, 188, 128), r.overview = true;
        break;
    // These classes keep the defaults set above.
    case RoadClass::Tertiary:
    case RoadClass::Residential:
    case RoadClass::Service:
        break;
    case RoadClass::Pedestrian:
        r.inner = tcolor(242, 238, 230), r.casing = tcolor(206, 198, 188);
        break;
    case RoadClass::Footway:
        r.category = mapcat::Footway, r.inner = tcolor(214, 150, 120), r.single = true, r.penStyle = psDash;
        break;
    case RoadClass::Track:
        r.category = mapcat::Footway, r.inner = tcolor(176, 140, 90), r.single = true, r.penStyle = psDash;
        break;
    }
    return r;
}

} // namespace

// Draws the roads of City::roads, sorted through a list of indexes so that the city's own order
// stays untouched.
void Builder::addRoads()
{
    // Tunnels first, then the roads on the ground, then bridges, each in order of importance
    // from the least, so that a main road crosses over a lane.
    std::vector<size_t> order(m_city.roads.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Stable, so roads of equal level and class keep their order in the city and the same city
    // gives the same map. The comparison relies on RoadClass being declared from the most to the
    // least important class; addRoadLabels depends on that order too.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const Road &ra = m_city.roads[a], &rb = m_city.roads[b];
        if (ra.level != rb.level)
            return ra.level < rb.level;
        return int(ra.cls) > int(rb.cls);
    });
    const double overviewWidth = 2.0 * 100.0 / wholeCityScale(m_city);
    for (size_t i : order) {
        const Road &road = m_city.roads[i];
        if (road.points.size() < 2)
            continue;
        const RoadStyle rs = roadStyle(road.cls);
        Style s;
        s.pen = rs.inner;
        s.penStyle = rs.penStyle;
        s.brush = rs.casing;
        s.brushStyle = bsSolid;
        // The lower bounds keep narrow roads visible: a cased road 3.5 wide would be left with 0.5
        // and is drawn at 1, and a footway never gets thinner than 1.5.
        s.width = float(rs.single ? std::max(1.5, road.width) : std::max(1.0, road.width - 3));
        s.flags = rs.single ? 0 : kTwoPass;
        if (road.level < 0)
            s.alpha = 110; // a tunnel shows faintly under the ground
        // Bridges share the railway layer, above the ground roads and still under the buildings;
        // tunnels go one layer below the streets.
        const int level = road.level > 0 ? layer::Railway : road.level < 0 ? layer::Street - 1 : layer::Street;
        TXemMapObjectMem *rec = shape(cLine, rs.category, level, s, road.points);
        if (road.street >= 0)
            setAddress(*rec, road.street, QString(), -1, QString());
        // Tunnels get no overview line, since it would show them at the whole-city view as roads
        // on the ground.
        if (rs.overview && road.level >= 0) {
            Style o;
            o.pen = road.cls == RoadClass::Secondary ? tcolor(226, 160, 84) : tcolor(214, 128, 52);
            o.width = float(overviewWidth);
            o.brushStyle = bsClear;
            shape(cLine, mapcat::RoadOverview, layer::Street, o, road.points);
        }
        if (road.oneway) {
            // Arrows along the way, in its direction, every 120 m.
            const double len = polylineLength(road.points);
            const Style arrow{tcolor(120, 120, 160), psSolid, 0.8f, 0, 0, bsClear, 255};
            // The first arrow stands 40 from the start, or in the middle of a road shorter than
            // 80. A road 300 long gets arrows at 40, 160 and 280. The test keeps the tip before
            // the end of the road, so a road of length 6 or less has none. The arrows follow the
            // order of the points, which must therefore be the direction of travel.
            for (double t = std::min(40.0, len / 2); t + 3 < len; t += 120) {
                const Vec a = pointAlong(road.points, t - 3), b = pointAlong(road.points, t + 3);
                const Vec d = normalized(b - a), n = rightOf(d);
                // One unbroken line draws the whole arrow: the shaft, one barb, back to the tip,
                // the other barb. The barbs reach 2 back and 1.5 to each side.
                shape(cLine, mapcat::OneWay, layer::Street, arrow, {a, b, b - d * 2 + n * 1.5, b, b - d * 2 - n * 1.5});
            }
        }
    }
}

// Draws the line features. Category and layer start as those of a railway, which rail, tram and
// subway keep; the other kinds set their own.
void Builder::addLines()
{
    for (const LineFeature &l : m_city.lines) {
        if (l.points.size() < 2)
            continue;
        Style s;
        int category = mapcat::Railway, level = layer::Railway;
        switch (l.kind) {
        case LineKind::River:
            s = Style{kWater, psSolid, 12.0f, 0, kWater, bsClear, 255};
            category = mapcat::Water, level = layer::Water;
            break;
        case LineKind::Stream:
            s = Style{kWaterEdge, psSolid, 3.0f, 0, kWater, bsClear, 255};
            category = mapcat::Water, level = layer::Water;
            break;
        case LineKind::Railway:
            s = Style{tcolor(110, 110, 110), psSolid, 4.0f, 0, tcolor(255, 255, 255), bsClear, 255};
            break;
        case LineKind::Tram:
            s = Style{tcolor(150, 110, 130), psSolid, 1.5f, 0, tcolor(255, 255, 255), bsClear, 255};
            break;
        case LineKind::Subway:
            s = Style{tcolor(120, 120, 190), psDash, 2.5f, 0, tcolor(255, 255, 255), bsClear, 160};
            break;
        case LineKind::Path:
            s = Style{kPath, psSolid, 3.0f, 0, kPath, bsClear, 255};
            category = mapcat::Footway, level = layer::Ground;
            break;
        case LineKind::Boundary:
            s = Style{tcolor(178, 160, 198), psDash, 3.0f, 0, 0, bsClear, 255};
            category = mapcat::District, level = layer::District;
            break;
        }
        // A raised track moves above the buildings, while a raised line of another kind stays on
        // its layer. Lines below ground are faded to at most 110, so a subway's 160 drops to 110
        // there.
        if (l.level > 0 && level == layer::Railway)
            level = layer::Building + 1;
        else if (l.level < 0)
            s.alpha = std::min<uint8_t>(s.alpha, 110);
        shape(cLine, category, level, s, l.points);
    }
}

void Builder::addRoadLabels()
{
    // Street names along the roads: one in the middle of a road shorter than the spacing, every
    // spacing along longer ones, never nearer than half the spacing to another label of the
    // same street, and only where the road runs straight enough under the text.
    constexpr double spacing = 400;
    // Kept per street rather than per road, because a street may consist of many separate roads
    // and its names must keep their distance across all of them.
    std::vector<std::vector<Vec>> placed(m_city.streets.size());
    for (const Road &road : m_city.roads) {
        if (road.street < 0 || road.points.size() < 2 || size_t(road.street) >= m_city.streets.size() || road.level < 0)
            continue;
        const Street &st = m_city.streets[size_t(road.street)];
        // Compares by the declaration order of RoadClass: secondary roads and anything more
        // important get the largest names.
        const double size = road.cls <= RoadClass::Secondary ? 11 : road.cls <= RoadClass::Residential ? 8.5 : 6.5;
        const double w = textWidth(st.label, size);
        const double len = polylineLength(road.points);
        // The name needs its own width plus 8 units of the road, otherwise the road stays unnamed.
        if (len < w + 8)
            continue;
        std::vector<double> at;
        // With the spacing of 400, a road 1000 long and a name 60 wide give 180 and 580; the next
        // place, 980, fails because 980 + 30 passes the end.
        if (len < spacing)
            at.push_back(len / 2);
        else
            for (double t = spacing * 0.45; t + w / 2 < len; t += spacing)
                at.push_back(t);
        for (double t : at) {
            if (t - w / 2 < 0 || t + w / 2 > len)
                continue;
            const Vec a = pointAlong(road.points, t - w / 2), b = pointAlong(road.points, t + w / 2);
            // On a straight stretch the chord between the ends of the text equals its width. More
            // than five percent less means the letters would leave the road.
            if (length(b - a) < w * 0.95)
                continue; // the road bends under the text
            const Vec c = (a + b) * 0.5;
            bool near = false;
            for (const Vec &p : placed[size_t(road.street)])
                near = near || length(p - c) < spacing * 0.5;
            if (near)
                continue;
            // Recorded only once the label is really placed, so rejected places do not block later
            // ones.
            placed[size_t(road.street)].push_back(c);
            label(st.label, mapcat::StreetName, layer::StreetLabel, c, readableAngle(b - a), size, 0, kLabel);
        }
    }
}

// Draws main tracks, the thinner sidings and the station platforms on the railway layer.
void Builder::addRailways()
{
    const Style rail{tcolor(110, 110, 110), psSolid, 4.0f, 0, tcolor(255, 255, 255), bsClear, 255};
    for (const std::vector<Vec> &line : m_city.railways)
        shape(cLine, mapcat::Railway, layer::Railway, rail, line);
    for (const Feature &f : m_city.features) {
        if (f.type == FeatureType::Siding) {
            Style siding = rail;
            siding.width = 3;
            shape(cLine, mapcat::Railway, layer::Railway, siding, f.points);
        } else if (f.type == FeatureType::Platform) {
            shape(cPolygon, mapcat::Transport, layer::Railway,
                  Style{tcolor(160, 155, 150), psSolid, 0.5f, 0, tcolor(208, 203, 197), bsSolid, 255}, f.points);
        }
    }
}

// Draws the buildings and writes the id of each record back into the city. A building without
// annexes is one polygon; one with annexes becomes a group.
void Builder::addBuildings()
{
    // Seeded from the city's own seed, so building the same city again gives the same shades.
    Random rnd(m_city.seed * 31 + 5);
    for (Building &b : m_city.buildings) {
        int fill = 0;
        switch (b.use) {
        case BuildingUse::Historic:
            fill = tcolor(217, 200, 184);
            break;
        case BuildingUse::Panel:
            fill = tcolor(214, 209, 200);
            break;
        case BuildingUse::Tower:
            fill = tcolor(204, 208, 216);
            break;
        case BuildingUse::Commercial:
            fill = tcolor(210, 198, 216);
            break;
        case BuildingUse::Public:
            fill = tcolor(228, 208, 166);
            break;
        case BuildingUse::Industrial:
            fill = tcolor(200, 200, 207);
            break;
        case BuildingUse::Private:
            fill = b.wooden ? tcolor(222, 203, 162) : tcolor(214, 186, 168);
            break;
        case BuildingUse::Transport:
            fill = tcolor(222, 190, 168);
            break;
        }
        const int v = rnd.between(-6, 6);
        // A slight variation keeps rows of houses from looking uniform: v = 5 gives a factor of
        // about 1.02 and turns 214 into 218.
        fill = shade(fill, 1.0 + v / 255.0);
        const Style s{shade(fill, 0.72), psSolid, 0.6f, 0, fill, bsSolid, 255};
        const int category = buildingCategory(b);
        TXemMapObjectMem *rec = nullptr;
        if (b.annexes.empty()) {
            rec = shape(cPolygon, category, layer::Building, s, b.outline);
        } else {
            // A works drawn as one group: the hall and its sheds under one address.
            rec = record(cGroup, category, layer::Building, s);
            auto *members = new TXemMapList;
            TXemMapObjectMem *hall = record(cPolygon, category, layer::Building, s);
            setPoints(*hall, b.outline);
            hall->HeightObject = float(b.height);
            members->push_back(hall);
            for (const Polygon &annex : b.annexes) {
                TXemMapObjectMem *m = record(cPolygon, category, layer::Building, s);
                setPoints(*m, annex);
                // Annexes are half as high as the hall but never under 4: a hall of 20 gives 10, a
                // hall of 6 gives 4.
                m->HeightObject = float(std::max(4.0, b.height * 0.5));
                members->push_back(m);
            }
            rec->ShapeData = members;
            // For a group this field holds the number of members, not of points.
            rec->PointCount = int32_t(members->size());
            const Vec c = polygonCentre(b.outline);
            rec->CentreX = float(c.x);
            rec->CentreY = float(c.y);
            m_objects.push_back(rec);
        }
        rec->HeightObject = float(b.height);
        // A chosen id replaces the one from the counter, which is then left unused. Since the id
        // is stored back on the next line, a second build from the same City keeps the building
        // ids of the first.
        if (b.objectId > 0)
            rec->ID = b.objectId; // chosen by the importer, kept across imports
        b.objectId = rec->ID;
        // Without both a street and a house number the building gets no address at all. The corner
        // street may be absent, in which case setAddress leaves the second address empty.
        if (b.front.street >= 0 && !b.house.isEmpty())
            setAddress(*rec, b.front.street, b.house, b.corner.street, b.house1, b.town);
    }
}

// Each tree feature becomes a single record holding all its points, not one record per tree.
void Builder::addTrees()
{
    for (const Feature &f : m_city.features)
        if (f.type == FeatureType::Trees)
            shape(cPixel, mapcat::Trees, layer::Trees, Style{kTree, psSolid, 5.0f, 0, kTree, bsSolid, 255}, f.points);
}

// Draws a stop as an ellipse given by the four corners of a 9 by 9 square around it, and stores
// the record's id in the stop.
void Builder::addStops()
{
    const Style s{tcolor(255, 255, 255), psSolid, 1.2f, 0, tcolor(52, 112, 200), bsSolid, 255};
    for (Stop &stop : m_city.stops) {
        TXemMapObjectMem *rec = shape(cEllipse, mapcat::Stop, layer::Stop, s,
                                      {stop.at + Vec{-4.5, -4.5}, stop.at + Vec{4.5, -4.5}, stop.at + Vec{4.5, 4.5}, stop.at + Vec{-4.5, 4.5}});
        stop.id = rec->ID;
    }
}

// Draws each route as a group of its path and two terminus marks in the colour of the transport
// type. The path must have at least one point, since its ends are read directly.
void Builder::addRoutes()
{
    for (Route &route : m_city.routes) {
        int colour = tcolor(52, 112, 200);
        switch (route.type) {
        case TransportType::Bus:
            break;
        case TransportType::Trolleybus:
            colour = tcolor(46, 158, 91);
            break;
        case TransportType::Tram:
            colour = tcolor(214, 69, 65);
            break;
        case TransportType::Minibus:
            colour = tcolor(224, 138, 30);
            break;
        }
        const Style line{colour, psSolid, 4.0f, 0, colour, bsClear, 255};
        TXemMapObjectMem *group = record(cGroup, mapcat::RouteLine, layer::Route, line);
        // The group record alone is made translucent; its members keep an alpha of 255.
        group->Alpha = 200;
        auto *members = new TXemMapList;
        TXemMapObjectMem *path = record(cLine, mapcat::RouteLine, layer::Route, line);
        setPoints(*path, route.path);
        members->push_back(path);
        for (const Vec &end : {route.path.front(), route.path.back()}) {
            TXemMapObjectMem *terminus = record(cEllipse, mapcat::RouteLine, layer::Route,
                                                Style{tcolor(255, 255, 255), psSolid, 1.5f, 0, colour, bsSolid, 255});
            setPoints(*terminus, {end + Vec{-7, -7}, end + Vec{7, -7}, end + Vec{7, 7}, end + Vec{-7, 7}});
            members->push_back(terminus);
        }
        group->ShapeData = members;
        group->PointCount = int32_t(members->size());
        const Vec c = polygonCentre(route.path);
        group->CentreX = float(c.x);
        group->CentreY = float(c.y);
        m_objects.push_back(group);
        // The route is known by the id of its group, not by that of the path inside it.
        route.mapId = group->ID;
    }
}

// Places pictures by their four corners; a feature with any other number of points is left out.
void Builder::addPictures()
{
    for (const Feature &f : m_city.features) {
        if (f.type != FeatureType::Picture || f.points.size() != 4)
            continue;
        const int format = f.pictureFormat;
        const QByteArray &bytes = f.picture;
        TXemMapObjectMem *rec = record(cBitmap, mapcat::Landmark, layer::Picture, Style{});
        auto *bmp = static_cast<TXemMapBitmap *>(xem::allocBlock(sizeof(TXemMapBitmap)));
        for (int k = 0; k < 4; ++k)
            bmp->Corners[k] = TXemPoint{float(f.points[size_t(k)].x), float(f.points[size_t(k)].y)};
        bmp->Format = uint8_t(format);
        // Format 0 alone has white treated as transparent; for other formats the flag is off and
        // the colour that follows is not marked for use.
        bmp->Transparent = format == 0 ? 1 : 0;
        bmp->TransparentColor = 0xFFFFFF;
        // The record holds its own QByteArray object, reached through the bitmap block, so it does
        // not depend on the feature's.
        bmp->Picture = new QByteArray(bytes);
        rec->ShapeData = bmp;
        // For a bitmap this field holds the constant data size, not the number of corners.
        rec->PointCount = kBitmapDataSize;
        const Vec c = polygonCentre(f.points);
        rec->CentreX = float(c.x);
        rec->CentreY = float(c.y);
        m_objects.push_back(rec);
    }
}

// Places each landmark as a note at the feature's first point, which must exist. Its picture is
// named by the feature's index, written as a number, within the built-in library.
void Builder::addLandmarks()
{
    for (const Feature &f : m_city.features) {
        if (f.type != FeatureType::Landmark)
            continue;
        TXemMapZametka note;
        note.X = float(f.points.front().x);
        note.Y = float(f.points.front().y);
        note.NameLib = QString::fromUtf8(kBuiltinLibraryName);
        note.NamePic = QString::number(f.index);
        note.Text = f.name;
        TXemMapObjectMem *rec = record(cZametka, mapcat::Landmark, layer::Landmark, Style{});
        xem::storeNote(*rec, note);
        rec->CentreX = note.X;
        rec->CentreY = note.Y;
        m_objects.push_back(rec);
    }
}

// Places the names of streets, districts, waters, parks, stops, areas and settlements, calling
// addRoadLabels for the streets made of roads. label() ignores blank texts, so names left empty do
// no harm.
void Builder::addLabels()
{
    const bool small = m_city.params.size == CitySize::Small;
    // Street names along the streets, every few hundred metres where they fit.
    for (const Street &st : m_city.streets) {
        const double size = st.cls == StreetClass::Lane ? 6.5 : st.cls == StreetClass::Street ? 8.5 : 11;
        const double spacing = small ? 260 : 520;
        const double w = textWidth(st.label, size);
        for (const StreetPart &part : st.parts) {
            // `walked` is the length of the segments already passed and `next` the distance along
            // the part where a name is tried next. Starting at 0.45 of the spacing leaves the
            // corner at the beginning free.
            double walked = 0, next = spacing * 0.45;
            for (size_t i = 1; i < part.points.size(); ++i) {
                const Vec a = part.points[i - 1], b = part.points[i];
                const double len = length(b - a);
                while (next < walked + len) {
                    const double t = next - walked;
                    // A name must fit on one straight segment with 6 to spare at both ends; if it
                    // does not, it is tried 20 further on. With spacing 520 and a name 60 wide,
                    // the first try at 234 fails on a segment ending at 250, as do 254 and 274,
                    // and a long next segment takes it at 294. `next` grows on either branch, so
                    // the loop always ends.
                    if (t > w / 2 + 6 && len - t > w / 2 + 6) {
                        label(st.label, mapcat::StreetName, layer::StreetLabel, a + normalized(b - a) * t, readableAngle(b - a), size,
                              0, kLabel);
                        next += spacing;
                    } else {
                        next += 20;
                    }
                }
                walked += len;
            }
        }
    }
    // District names, large and pale.
    for (const District &d : m_city.districts)
        label(d.label.isEmpty() ? QStringLiteral("%1 РАЙОН").arg(d.name.toUpper()) : d.label, mapcat::DistrictName, layer::DistrictLabel, d.labelAt, 0,
              districtLabelSize(m_city), 0, tcolor(150, 128, 176), 190);
    // The river's name along its course, the names of lakes, brooks, parks and the square.
    const double w = m_city.maxX - m_city.minX;
    const int riverLabels = m_city.river.size() < 9 ? 0 : small ? 1 : 3;
    for (int k = 0; k < riverLabels; ++k) {
        // Spreads the names evenly: three labels aim at 1/6, 1/2 and 5/6 of the city's width, a
        // single one at the middle.
        const double x = m_city.minX + w * (k + 0.5) / riverLabels;
        double best = 1e300;
        size_t at = 0;
        // The river outline is taken to run along one bank and return along the other, so just its
        // first half is searched for the point nearest to x.
        const size_t half = m_city.river.size() / 2;
        for (size_t i = 1; i < half; ++i)
            if (std::fabs(m_city.river[i].x - x) < best) {
                best = std::fabs(m_city.river[i].x - x);
                at = i;
            }
        const Vec a = m_city.river[at], b = m_city.river[std::min(at + 1, half - 1)];
        // The point facing index `at` on the returning bank: with 40 points, 10 faces 29. Halfway
        // between the two lies the middle of the river, where the name goes.
        const Vec across = m_city.river[m_city.river.size() - 1 - at];
        label(m_city.riverName, mapcat::PlaceName, layer::PlaceLabel, (a + across) * 0.5, readableAngle(b - a), small ? 12 : 26, 1,
              tcolor(58, 110, 165));
    }
    for (const Feature &f : m_city.features) {
        if (f.name.isEmpty())
            continue;
        switch (f.type) {
        case FeatureType::Lake:
            label(f.name, mapcat::PlaceName, layer::PlaceLabel, polygonCentre(f.points), 0, small ? 10 : 22, 1, tcolor(58, 110, 165));
            break;
        case FeatureType::Stream:
            label(f.name, mapcat::PlaceName, layer::PlaceLabel, f.points[f.points.size() / 2] + Vec{0, -12},
                  readableAngle(f.points[f.points.size() / 2 + 1] - f.points[f.points.size() / 2]), small ? 6 : 9, 1, tcolor(58, 110, 165));
            break;
        case FeatureType::Park:
        case FeatureType::Square:
        case FeatureType::Pitch:
            label(f.name, mapcat::PlaceName, layer::PlaceLabel, polygonCentre(f.points), 0, 7.5, 0, tcolor(52, 110, 52));
            break;
        // Other named features get no text here; a landmark, for one, carries its name in its
        // note.
        default:
            break;
        }
    }
    // The name stands 9 above the stop, clear of its mark, which reaches 4.5 from the centre.
    for (const Stop &stop : m_city.stops)
        label(stop.name.trimmed(), mapcat::StopName, layer::StopLabel, stop.at + Vec{0, -9}, 0, 4.5, 0, tcolor(40, 82, 150));
    addRoadLabels();
    for (const Area &a : m_city.areas) {
        if (a.name.isEmpty() || a.shapes.empty())
            continue;
        const bool water = a.kind == AreaKind::Water;
        label(a.name, mapcat::PlaceName, layer::PlaceLabel, polygonCentre(a.shapes.front().outer), 0, water ? 14 : 7.5, water ? 1 : 0,
              water ? tcolor(58, 110, 165) : tcolor(52, 110, 52));
    }
    for (const LineFeature &l : m_city.lines) {
        if (l.name.isEmpty() || l.points.size() < 2 || (l.kind != LineKind::River && l.kind != LineKind::Stream))
            continue;
        const double len = polylineLength(l.points);
        // The angle is taken between the points at 45 and 55 percent of the length, so a small
        // kink at the very middle does not tilt the name.
        const Vec a = pointAlong(l.points, len * 0.45), b = pointAlong(l.points, len * 0.55);
        label(l.name, mapcat::PlaceName, layer::PlaceLabel, (a + b) * 0.5, readableAngle(b - a), l.kind == LineKind::River ? 16 : 8, 1,
              tcolor(58, 110, 165));
    }
    for (const PlaceLabel &p : m_city.places)
        label(p.name, mapcat::PlaceName, layer::PlaceLabel, p.at, 0, p.kind == PlaceKind::Town ? 40 : p.kind == PlaceKind::Village ? 22 : 12, 1,
              tcolor(70, 70, 70));
}

// Runs the drawing steps, then fills the dictionaries and the header. The header must come after
// the steps because it needs the final object count and next id.
QByteArray Builder::build(MapStats *stats)
{
    addDistricts();
    addGrounds();
    addAreas();
    addWater();
    addStreets();
    addRoads();
    addRailways();
    addLines();
    addBuildings();
    addTrees();
    addStops();
    addRoutes();
    addPictures();
    addLandmarks();
    addLabels();

    // Addresses hold ids only, and these dictionaries tie the ids to names. They must use the same
    // numbers as setAddress: Street::id for streets, 0 for the city and index + 1 for the other
    // towns.
    XemDictionary streets, towns;
    for (const Street &st : m_city.streets)
        streets.add(XemDictionary::normalize(st.name), st.id);
    towns.add(XemDictionary::normalize(m_city.name), 0);
    for (size_t k = 0; k < m_city.towns.size(); ++k)
        towns.add(XemDictionary::normalize(m_city.towns[k]), int16_t(k + 1));

    TKartoidHeader h;
    std::memset(&h, 0, sizeof(h));
    h.HeaderText.setText(m_city.headerText);
    h.Version = MapStreamWriter::kVersion;
    h.NameMap.setText(m_city.name);
    h.CreatedBy.setText(QStringLiteral("Издательство «Градник»"));
    h.Mashtab = 1000;
    // Dates count days from 30 December 1899, as Delphi's TDateTime does: 1 January 1900 is 2.
    h.Date = double(QDate(1899, 12, 30).daysTo(m_city.published));
    h.ObjectCount = int32_t(m_objects.size());
    h.NextId = m_nextId;
    h.Scale = 12;
    // Map size of a 1024 by 700 pixel window at the starting scale of 12 pixels per 100 units,
    // about 8533 by 5833. Half of each, negated, puts the map's origin in the middle of the
    // opening view.
    const double viewW = 1024 * 100.0 / h.Scale, viewH = 700 * 100.0 / h.Scale;
    h.XWind = float(-viewW / 2);
    h.YWind = float(-viewH / 2);
    h.StreetCount = streets.count();
    // This is the next free street id as long as the ids run from 0 without gaps.
    h.NextStreetId = int32_t(m_city.streets.size());
    h.TownCount = towns.count();
    h.NextTownId = int32_t(1 + m_city.towns.size());

    // The statistics are optional, and null skips them. Objects and kinds cover top-level records,
    // while `records` includes group members.
    if (stats) {
        stats->objects = int(m_objects.size());
        stats->records = m_records;
        std::fill(std::begin(stats->kinds), std::end(stats->kinds), 0);
        for (const TXemMapObjectMem *rec : m_objects)
            if (rec->Kind < 10)
                ++stats->kinds[rec->Kind];
        stats->categories.assign(m_categories.begin(), m_categories.end());
    }
    return MapStreamWriter::write(h, streets, towns, m_objects);
}

} // namespace

// Scale, in pixels per 100 units, at which the city's width fills 1100 pixels: a city 5500 wide
// gives 20. Widths under 1000 count as 1000, which caps the result at 110 and avoids dividing by
// zero. The height plays no part.
double wholeCityScale(const City &city)
{
    const double width = std::max(city.maxX - city.minX, 1000.0);
    return 1100.0 * 100.0 / width;
}

std::vector<MapCategoryInfo> mapCategories(const City &city)
{
    // Thresholds in multiples of the whole-city scale, so that every size of city reads alike.
    const double whole = wholeCityScale(city);
    // For a whole-city scale of 20 the minor streets appear from 30, street names from 40 and
    // small houses from 50.
    const double streets = whole * 1.5; // streets and lanes
    const double names = whole * 2.0; // street names
    const double overviewRoads = whole * 2.0; // the thin main-road lines give way to the real roads
    const double houses = whole * 2.5; // small private houses
    // The floor of 30 keeps trees hidden at small scales in very wide cities, where four times the
    // whole-city scale would be lower.
    const double trees = std::max(30.0, whole * 4.0);
    const double districtNames = whole * 5.0;
    // The two numbers after each name are the scale from which the category shows and the scale at
    // which it gives way, 0 meaning no limit. The last number repeats the drawing layer used by
    // the Builder, so a changed layer constant has to be changed here too.
    std::vector<MapCategoryInfo> list = {
        {mapcat::Street, "Проспекты и магистрали", 0, 0, true, true, tcolor(255, 242, 196), tcolor(212, 188, 128), 0},
        {mapcat::District, "Районы города", 0, 0, true, false, tcolor(245, 241, 232), tcolor(178, 160, 198), -30},
        {mapcat::MinorStreet, "Улицы и переулки", streets, 0, true, true, tcolor(255, 255, 255), tcolor(198, 192, 182), 0},
        {mapcat::RoadOverview, "Главные дороги (обзор)", 0, overviewRoads, true, false, tcolor(226, 160, 84), 0, 0},
        {mapcat::Transport, "Транспорт", 0, 0, true, true, tcolor(222, 190, 168), tcolor(160, 155, 150), 2},
        {mapcat::Commerce, "Торговля", 0, 0, true, true, tcolor(210, 198, 216), tcolor(150, 142, 156), 2},
        {mapcat::Industry, "Предприятия", 0, 0, true, true, tcolor(200, 200, 207), tcolor(144, 144, 149), 2},
        {mapcat::Park, "Парки, сады, скверы", 0, 0, true, true, kPark, kParkEdge, -22},
        {mapcat::Government, "Органы власти", 0, 0, true, true, tcolor(228, 208, 166), tcolor(164, 150, 120), 2},
        {mapcat::Medicine, "Медицина", 0, 0, true, true, tcolor(228, 208, 166), tcolor(164, 150, 120), 2},
        {mapcat::Concrete, "Жилые и общественные здания", 0, 0, true, true, tcolor(214, 209, 200), tcolor(154, 150, 144), 2},
        {mapcat::Timber, "Деревянные дома", houses, 0, true, true, tcolor(222, 203, 162), tcolor(160, 146, 117), 2},
        {mapcat::Quarter, "Кварталы", 0, 0, true, false, tcolor(236, 233, 225), tcolor(236, 233, 225), -24},
        {mapcat::Water, "Реки, озёра, пруды", 0, 0, true, false, kWater, kWaterEdge, -18},
        {mapcat::Landmark, "Достопримечательности", 60, 0, true, true, 0, 0, 12},
        {mapcat::Trees, "Деревья", trees, 0, true, false, kTree, kTree, 3},
        {mapcat::PrivateHouse, "Частные дома", houses, 0, true, true, tcolor(214, 186, 168), tcolor(154, 134, 121), 2},
        {mapcat::DistrictName, "Названия районов", 0, districtNames, true, false, tcolor(150, 128, 176), 0, 24},
        {mapcat::StreetName, "Названия улиц", names, 0, true, false, kLabel, 0, 20},
        {mapcat::PlaceName, "Названия", 0, 0, true, false, tcolor(58, 110, 165), 0, 21},
        {mapcat::StopName, "Названия остановок", 80, 0, true, false, tcolor(40, 82, 150), 0, 22},
        {mapcat::Railway, "Железная дорога", 0, 0, true, false, tcolor(110, 110, 110), tcolor(255, 255, 255), 1},
        {mapcat::Stop, "Остановка транспорта", 40, 0, true, true, tcolor(52, 112, 200), tcolor(255, 255, 255), 4},
        {mapcat::RouteLine, "Маршрут транспорта", 0, 0, true, false, tcolor(52, 112, 200), tcolor(52, 112, 200), 5},
        {mapcat::Education, "Образование", 0, 0, true, true, tcolor(228, 208, 166), tcolor(164, 150, 120), 2},
        {mapcat::Culture, "Культура и спорт", 0, 0, true, true, tcolor(228, 208, 166), tcolor(164, 150, 120), 2},
    };
    // Categories only a real city's roads have.
    bool paths = false, oneWay = false;
    // These two categories are listed only when the city has something for them, so other cities
    // do not get empty entries.
    for (const Road &r : city.roads) {
        paths = paths || r.cls == RoadClass::Footway || r.cls == RoadClass::Track;
        oneWay = oneWay || r.oneway;
    }
    for (const LineFeature &l : city.lines)
        paths = paths || l.kind == LineKind::Path;
    if (paths)
        list.push_back({mapcat::Footway, "Пешеходные дорожки", houses, 0, true, false, tcolor(214, 150, 120), 0, 0});
    if (oneWay)
        list.push_back({mapcat::OneWay, "Одностороннее движение", names, 0, true, false, tcolor(120, 120, 160), 0, 0});
    // The table above is not in id order and the optional categories are appended at its end, so
    // the sort is what gives callers a list ordered by id.
    std::sort(list.begin(), list.end(), [](const MapCategoryInfo &a, const MapCategoryInfo &b) { return a.id < b.id; });
    return list;
}

// Category of a building's record. A known institution decides first and the general use only when
// there is none, so a school goes under education whatever kind of building it occupies.
int buildingCategory(const Building &b)
{
    switch (b.facility) {
    case Facility::School:
    case Facility::Kindergarten:
        return mapcat::Education;
    case Facility::Polyclinic:
    case Facility::Hospital:
        return mapcat::Medicine;
    case Facility::Administration:
        return mapcat::Government;
    case Facility::Theatre:
    case Facility::Cinema:
    case Facility::Museum:
    case Facility::Library:
    case Facility::Church:
    case Facility::SportsPalace:
        return mapcat::Culture;
    case Facility::Market:
        return mapcat::Commerce;
    case Facility::RailwayStation:
        return mapcat::Transport;
    case Facility::None:
        break;
    }
    switch (b.use) {
    case BuildingUse::Commercial:
        return mapcat::Commerce;
    case BuildingUse::Industrial:
        return mapcat::Industry;
    case BuildingUse::Private:
        return b.wooden ? mapcat::Timber : mapcat::PrivateHouse;
    case BuildingUse::Transport:
        return mapcat::Transport;
    // Historic, panel, tower and public buildings without a listed institution end up here.
    default:
        return mapcat::Concrete;
    }
}

// Builds the map in one call. The city is taken by non-const reference because object ids are
// stored in its buildings, stops and routes; whatever refers to those ids has to run after this.
// The records are released when the builder goes out of scope, once the stream has been made.
QByteArray buildMapStream(City &city, MapStats *stats)
{
    Builder builder(city);
    return builder.build(stats);
}

} // namespace democity
