// Landscape of the demo city: parks with paths, ponds and trees, the embankment greens, the
// central square with its fountain and pictures, a stadium, platforms and sidings at the
// station, woods and a lake outside the city, and the landmarks shown as icons.

#include "CityLayoutSteps.h"
#include "CityNames.h"
#include "Pictures.h"

#include <algorithm>
#include <cmath>

namespace democity {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Default-library icons used for landmarks.
enum LandmarkIcon {
    kIconHospital = 17,
    kIconChurch = 21,
    kIconTheatre = 22,
    kIconMuseum = 24,
    kIconStadium = 27,
    kIconStation = 33,
    kIconParking = 35,
    kIconFuel = 36,
    kIconInfo = 43,
    kIconStar = 45,
    kIconPlayground = 51,
};

// Draws points from the bounding box until one lands inside the polygon, and settles for the
// centre after 30 misses. The number of draws depends on the shape, so changing a polygon shifts
// every later value taken from the same generator.
Vec randomPointIn(Random &rnd, const Polygon &poly)
{
    const auto [minX, minY, maxX, maxY] = boxOf(poly);
    for (int attempt = 0; attempt < 30; ++attempt) {
        const Vec p{rnd.range(minX, maxX), rnd.range(minY, maxY)};
        if (pointInPolygon(p, poly))
            return p;
    }
    return polygonCentre(poly);
}

// A closed blob of cubic Bezier segments around a centre: 3 control points per segment, the
// first point repeated at the end.
std::vector<Vec> blob(Random &rnd, Vec centre, double radius, int segments)
{
    // The result has 3 * segments + 1 points. With 3 segments, nine control points stand 40
    // degrees apart, each 0.8 to 1.15 radii from the centre, and the tenth repeats the first so
    // that the curve closes exactly.
    std::vector<Vec> pts;
    const int n = segments * 3;
    for (int k = 0; k < n; ++k) {
        const double phi = 2 * kPi * k / n;
        const double r = radius * rnd.range(0.8, 1.15);
        pts.push_back({centre.x + std::cos(phi) * r, centre.y + std::sin(phi) * r});
    }
    pts.push_back(pts.front());
    return pts;
}

// Returns the corners of the box around the ellipse, not points on the curve, starting at the
// smallest x and y and moving along x first. Fountains, lakes and running tracks are all stored
// this way.
std::vector<Vec> ellipseBox(Vec centre, double rx, double ry)
{
    return {{centre.x - rx, centre.y - ry}, {centre.x + rx, centre.y - ry}, {centre.x + rx, centre.y + ry}, {centre.x - rx, centre.y + ry}};
}

// A point passes if any one of the polygons contains it, so different points may lie in different
// pieces. Only the points are tested, not the lines between them. Without ground any point fails,
// while an empty point list passes.
bool allInside(const std::vector<Vec> &pts, const std::vector<Polygon> &ground)
{
    for (const Vec &p : pts) {
        bool in = false;
        for (const Polygon &g : ground)
            in = in || pointInPolygon(p, g);
        if (!in)
            return false;
    }
    return true;
}

// An irregular wood outline around a centre.
Polygon woodOutline(Random &rnd, Vec centre, double rx, double ry)
{
    Polygon out;
    // Eighteen corners, 20 degrees apart. Unlike blob(), the first point is not repeated at the
    // end. One factor scales both axes, so a corner moves along its own ray and the outline cannot
    // cross itself.
    const int n = 18;
    for (int k = 0; k < n; ++k) {
        const double phi = 2 * kPi * k / n;
        const double f = rnd.range(0.75, 1.1);
        out.push_back({centre.x + std::cos(phi) * rx * f, centre.y + std::sin(phi) * ry * f});
    }
    return out;
}

// Puts all the trees into one feature with a point per tree. The polygon is picked by index, not
// by area, so a small piece gets as many trees on average as a large one. With a positive count,
// ground must not be empty.
void addTrees(City &city, Random &rnd, const std::vector<Polygon> &ground, int count)
{
    Feature trees;
    trees.type = FeatureType::Trees;
    for (int k = 0; k < count; ++k)
        trees.points.push_back(randomPointIn(rnd, ground[size_t(rnd.between(0, int(ground.size()) - 1))]));
    if (!trees.points.empty())
        city.features.push_back(trees);
}

void addLandmark(City &city, Vec at, int icon, const QString &text)
{
    Feature f;
    f.type = FeatureType::Landmark;
    f.points = {at};
    f.index = icon;
    f.name = text;
    city.features.push_back(f);
}

} // namespace

void layoutLandscape(LayoutState &s)
{
    City &city = s.city;
    // Everything below draws from this one generator in sequence, so an added, removed or
    // reordered draw changes all later features for the same seed.
    Random rnd = s.rnd.fork(6);
    const bool small = city.params.size == CitySize::Small;

    // Parks and the embankment.
    int parkNumber = 0;
    int stadiumBlock = -1;
    double stadiumArea = 0;
    for (size_t bi = 0; bi < city.blocks.size(); ++bi) {
        const Block &b = city.blocks[bi];
        if (b.use != BlockUse::Park && b.use != BlockUse::Riverside)
            continue;
        // Remembers where this block's first park feature will land, because the name is only
        // chosen further down. An index stays valid while the pushes in between grow the list.
        const size_t firstPark = city.features.size();
        for (const Polygon &g : b.ground) {
            Feature park;
            park.type = FeatureType::Park;
            park.points = g;
            city.features.push_back(park);
        }
        // Without ground nothing was pushed above, so firstPark would point past the end, and the
        // calls to front() below would have no element.
        if (b.ground.empty())
            continue;
        addTrees(city, rnd, b.ground, b.use == BlockUse::Park ? rnd.between(25, 50) : rnd.between(8, 20));
        if (b.use != BlockUse::Park)
            continue;
        const double area = std::fabs(polygonArea(b.ground.front()));
        // Only parks in one piece qualify, and their centre must be more than 400 from the
        // coordinate origin. The strict comparison keeps the first of two equally large parks.
        if (b.ground.size() == 1 && area > stadiumArea && length(polygonCentre(b.quad)) > 400) {
            stadiumArea = area;
            stadiumBlock = int(bi);
        }
        // The first park with ground gets the fixed name without using a draw; later ones choose
        // between two name patterns. Only the first piece of a divided park is named.
        city.features[firstPark].name = parkNumber == 0 ? QStringLiteral("Центральный парк культуры и отдыха")
                     : rnd.chance(0.5) ? QStringLiteral("Сквер «%1»").arg(words::single(rnd))
                                       : QStringLiteral("Парк «%1»").arg(words::single(rnd));
        ++parkNumber;
        // Paths: the two diagonals, where the park is whole.
        if (b.ground.size() == 1 && b.ground.front().size() == 4) {
            const Polygon &g = b.ground.front();
            for (int k = 0; k < 2; ++k) {
                Feature path;
                path.type = FeatureType::Path;
                const Vec a = g[size_t(k)], c = g[size_t(k + 2)];
                // The path bends by up to 12 sideways at its middle and stops 3% short of each
                // corner. For a diagonal from (0, 0) to (200, 100) the ends are (6, 3) and (194,
                // 97), and the middle is shifted from (100, 50).
                const Vec mid = (a + c) * 0.5 + rightOf(normalized(c - a)) * rnd.range(-12, 12);
                path.points = {a + (c - a) * 0.03, mid, c + (a - c) * 0.03};
                city.features.push_back(path);
            }
        }
        const Vec centre = polygonCentre(b.ground.front());
        if (rnd.chance(0.45)) {
            Feature pond;
            pond.type = FeatureType::Pond;
            pond.points = blob(rnd, centre + Vec{rnd.range(-20, 20), rnd.range(-15, 15)}, rnd.range(12, 24), rnd.between(3, 4));
            // A pond with any control point off the park's ground is dropped, and no playground
            // replaces it: the other branch is only reached when no pond was drawn. parkNumber is
            // already incremented there, so the test covers the first three parks.
            if (allInside(pond.points, b.ground))
                city.features.push_back(pond);
        } else if (parkNumber <= 3) {
            addLandmark(city, centre + Vec{18, -14}, kIconPlayground, QStringLiteral("Детская площадка"));
        }
    }

    // The central square: paving, a fountain, the town's arms and a memorial.
    const Block &square = city.blocks[size_t(s.centreBlock)];
    for (const Polygon &g : square.ground) {
        Feature f;
        f.type = FeatureType::Square;
        f.points = g;
        f.name = QStringLiteral("площадь Революции");
        city.features.push_back(f);
    }
    if (!square.ground.empty()) {
        // The furnishings are placed around the centre of the first piece only. Along x the arms
        // span -32 to -16, the fountain -9 to 9 and the photograph 18 to 42, so the three do not
        // overlap.
        const Vec c = polygonCentre(square.ground.front());
        Feature fountain;
        fountain.type = FeatureType::Fountain;
        fountain.points = ellipseBox(c, 9, 9);
        city.features.push_back(fountain);
        Feature arms;
        arms.type = FeatureType::Picture;
        arms.picture = mapPicture(0, arms.pictureFormat); // the town's arms (BMP)
        arms.points = {c + Vec{-32, -12}, c + Vec{-16, -12}, c + Vec{-16, 6}, c + Vec{-32, 6}};
        city.features.push_back(arms);
        Feature photo;
        photo.type = FeatureType::Picture;
        photo.picture = mapPicture(1, photo.pictureFormat); // a photograph of the theatre (JPEG)
        photo.points = {c + Vec{18, -10}, c + Vec{42, -10}, c + Vec{42, 8}, c + Vec{18, 8}};
        city.features.push_back(photo);
        addLandmark(city, c + Vec{0, 22}, kIconStar, QStringLiteral("Вечный огонь"));
        addLandmark(city, c + Vec{0, -22}, kIconInfo, QStringLiteral("Туристический информационный центр"));
        addTrees(city, rnd, square.ground, 16);
    }

    // A stadium in the roomiest park away from the centre.
    if (stadiumBlock >= 0) {
        const Block &b = city.blocks[size_t(stadiumBlock)];
        const Vec c = polygonCentre(b.ground.front());
        // Tries the sizes from large to small and keeps the first whose bounding box has all its
        // corners on the park; if none fits, there is no stadium. The pitch shares the scale, and
        // its corners stay just inside the ellipse: (45/62)² + (28/42)² is about 0.97.
        for (double scale : {1.0, 0.85, 0.7}) {
            Feature track;
            track.type = FeatureType::Track;
            track.points = ellipseBox(c, 62 * scale, 42 * scale);
            if (!allInside(track.points, b.ground))
                continue;
            Feature pitch;
            pitch.type = FeatureType::Pitch;
            pitch.points = {c + Vec{-45, -28} * scale, c + Vec{45, -28} * scale, c + Vec{45, 28} * scale, c + Vec{-45, 28} * scale};
            pitch.name = QStringLiteral("Стадион «Локомотив»");
            city.features.push_back(track);
            city.features.push_back(pitch);
            addLandmark(city, c + Vec{0, -50 * scale}, kIconStadium, QStringLiteral("Стадион «Локомотив»"));
            break;
        }
    }

    // Platforms and a siding at the station.
    for (const Building &b : city.buildings) {
        if (b.facility != Facility::RailwayStation)
            continue;
        const Vec c = polygonCentre(b.outline);
        const std::vector<Vec> &rail = city.railways.front();
        // Finds the closest vertex of the first railway, not the closest point on a segment. The
        // direction is then taken between its two neighbours, clamped at the ends of the line, so
        // the railway needs at least two points.
        size_t nearest = 0;
        for (size_t i = 0; i < rail.size(); ++i)
            if (length(rail[i] - c) < length(rail[nearest] - c))
                nearest = i;
        const Vec a = rail[nearest > 0 ? nearest - 1 : 0], e = rail[std::min(nearest + 1, rail.size() - 1)];
        const Vec dir = normalized(e - a);
        Vec normal = rightOf(dir);
        // Turns the normal towards the station building, so positive offsets below mean the
        // station's side.
        if (dot(normal, c - rail[nearest]) < 0)
            normal = normal * -1.0;
        const double half = small ? 70 : 120;
        // Each platform is 6 wide and centred 13 from the rail, covering 10 to 16 on its side. The
        // siding at 7 therefore fits between the rail and the station's platform.
        for (double off : {13.0, -13.0}) {
            Feature platform;
            platform.type = FeatureType::Platform;
            const Vec base = rail[nearest] + normal * off;
            platform.points = {base - dir * half + normal * -3, base + dir * half + normal * -3, base + dir * half + normal * 3,
                               base - dir * half + normal * 3};
            city.features.push_back(platform);
        }
        Feature siding;
        siding.type = FeatureType::Siding;
        // The siding keeps its offset of 7 over the middle and narrows towards the rail beyond 2 *
        // half. With half = 120 it starts at t = -312 with offset 0, has about 3.9 at -272 and the
        // full 7 from -232.
        for (double t = -2.6 * half; t <= 2.6 * half; t += 40)
            siding.points.push_back(rail[nearest] + dir * t + normal * (std::fabs(t) < 2 * half ? 7.0 : 7.0 * (2.6 * half - std::fabs(t)) / (0.6 * half)));
        city.features.push_back(siding);
        addLandmark(city, c + normal * 26, kIconStation, b.name);
        addLandmark(city, c + normal * 26 + dir * 60, kIconParking, QStringLiteral("Стоянка такси"));
        // Only the first station building gets platforms.
        break;
    }

    // Icons at the public buildings people look for.
    int hospitals = 0;
    for (const Building &b : city.buildings) {
        const Vec c = polygonCentre(b.outline);
        switch (b.facility) {
        case Facility::Hospital:
            // Labels the first two hospitals in building order and leaves the rest without an
            // icon.
            if (hospitals++ < 2)
                addLandmark(city, c, kIconHospital, b.name);
            break;
        case Facility::Theatre:
            addLandmark(city, c, kIconTheatre, b.name);
            break;
        case Facility::Museum:
            addLandmark(city, c, kIconMuseum, b.name);
            break;
        case Facility::Church:
            addLandmark(city, c, kIconChurch, b.name);
            break;
        default:
            break;
        }
    }
    // Filling stations by the ring road.
    int fuel = 0;
    for (const Building &b : city.buildings) {
        // The order of the tests matters: a random draw is used only for industrial buildings
        // while the quota of one or three is still open.
        if (b.use != BuildingUse::Industrial || fuel >= (small ? 1 : 3) || !rnd.chance(0.3))
            continue;
        const Block &blk = city.blocks[size_t(b.block)];
        // Outside the small city only blocks in the outermost rows and columns of the grid
        // qualify. With 10 columns these are columns 0 and 9.
        if (!small && blk.column > 0 && blk.row > 0 && blk.column < city.gridColumns - 1 && blk.row < city.gridRows - 1)
            continue;
        addLandmark(city, polygonCentre(b.outline) + Vec{0, -30}, kIconFuel, QStringLiteral("АЗС"));
        ++fuel;
    }

    // Woods around the city and a lake with a brook to the north-east.
    const double w = city.maxX - city.minX, h = city.maxY - city.minY;
    const double margin = small ? 120 : 350;
    const Vec woods[] = {{city.minX - margin, city.minY - margin}, {city.maxX + margin, city.minY + h * 0.15},
                         {city.minX - margin, city.maxY - h * 0.1}, {city.maxX + margin * 0.6, city.maxY + margin}};
    for (const Vec &c : woods) {
        Feature wood;
        wood.type = FeatureType::Forest;
        // The lower limits keep the woods visible around a small city; a city 2000 wide gives a
        // radius of 240 instead of 150.
        wood.points = woodOutline(rnd, c, std::max(150.0, w * 0.12), std::max(120.0, h * 0.12));
        city.features.push_back(wood);
        addTrees(city, rnd, {wood.points}, small ? 12 : 40);
    }
    // Smaller y is north. The lake's centre lies 500 beyond the city's edge with a half height of
    // 150, which leaves 350 between them; in the small city 105 remain.
    const Vec lakeAt{city.maxX - w * 0.15, city.minY - (small ? 160 : 500)};
    Feature lake;
    lake.type = FeatureType::Lake;
    lake.points = ellipseBox(lakeAt, small ? 90 : 260, small ? 55 : 150);
    lake.name = QStringLiteral("озеро Светлое");
    city.features.push_back(lake);
    Feature brook;
    brook.type = FeatureType::Stream;
    // Starts 10 inside the lake's eastern end (250 against 260, or 85 against 90), so the brook
    // meets the water without a gap.
    Vec p = lakeAt + Vec{small ? 85.0 : 250.0, 0};
    double heading = -0.3;
    brook.points.push_back(p);
    for (int k = 0; k < 9; ++k) {
        // The turns accumulate, so the brook wanders instead of jittering around one direction.
        // Nine steps of 110 make it 990 long.
        heading += rnd.range(-0.5, 0.5);
        p = p + Vec{std::cos(heading), std::sin(heading)} * (small ? 40.0 : 110.0);
        brook.points.push_back(p);
    }
    brook.name = QStringLiteral("ручей Каменка");
    city.features.push_back(brook);
}

void layoutCity(City &city, CitySize size, uint64_t seed)
{
    // Clears whatever the caller's city held before. The parameters must be set before the steps
    // run, since they read them through the state.
    city = City();
    city.params = paramsFor(size);
    city.seed = seed;
    city.name = QString::fromUtf8(kCityName);
    city.riverName = QString::fromUtf8(kRiverName);
    LayoutState s{city, Random(seed), RiverShape(), 0, -1};
    layoutGrid(s);
    layoutCorridors(s);
    layoutStreets(s);
    layoutBlocks(s);
    layoutDistricts(s);
    layoutBuildings(s);
    numberBuildings(city);
    // Runs last because it reads the finished blocks, buildings and railways, and uses the
    // buildings' names for its icons. Stops and routes are not made here; layoutTransport() adds
    // them in a separate call.
    layoutLandscape(s);
}

} // namespace democity
