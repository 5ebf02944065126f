/*
 * Makes up a city from a seed and turns it into a map stream, plain or deflated. A Generator fills
 * a SyntheticMap: the street and town dictionaries come first, then the street geometry, then the
 * objects from a shuffled plan of kinds, and the header last, from the final counts. Most objects
 * are placed by picking a random spot on a street and stepping aside from it. The random choices
 * come from one shared sequence, so adding, dropping or moving a single draw changes what is
 * generated after it. The finished map owns the records; the Generator is thrown away.
 */
#include "SyntheticMap.h"

#include "MapObjects.h"
#include "MapStreamWriter.h"
#include "RawDeflate.h"
#include "SplitMixRandom.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

namespace bench {

namespace {

constexpr double kPi = 3.14159265358979323846;

using Random = SplitMixRandom;

// Points outside the world are pulled to its edge rather than dropped: 10400 becomes 10000.
// Several points beyond the same edge can therefore end up on one line or on one spot.
float clampWorld(double v)
{
    return float(std::clamp(v, double(-kSyntheticHalfSize), double(kSyntheticHalfSize)));
}

TXemPoint worldPoint(double x, double y)
{
    return TXemPoint{clampWorld(x), clampWorld(y)};
}

// Name material for the street dictionary: genitive names that fit every kind of street.
const char *const kStreetBases[] = {
    "Ленина", "Пушкина", "Гагарина", "Кирова", "Чкалова", "Мира", "Победы", "Свободы", "Карла Маркса",
    "Горького", "Чехова", "Толстого", "Лермонтова", "Суворова", "Кутузова", "Жукова", "Некрасова",
    "Островского", "Фрунзе", "Калинина", "Куйбышева", "Маяковского", "Шевченко", "Ломоносова",
    "Менделеева", "Циолковского", "Королёва", "Титова", "Терешковой", "Строителей", "Космонавтов",
    "Энтузиастов", "Металлургов", "Нефтяников", "Энергетиков", "Химиков", "Шахтёров",
    "Железнодорожников", "Пограничников", "Декабристов", "Партизан", "Героев", "Матросова", "Гастелло",
    "Гоголя", "Крылова", "Белинского", "Герцена", "Радищева", "Тургенева", "Достоевского", "Есенина",
    "Блока", "Фурманова", "Чапаева", "Щорса", "Пирогова", "Павлова", "Мичурина", "Попова", "Ползунова",
    "Кулибина", "Степана Разина", "Минина", "Пожарского", "Комарова", "Беляева", "Леонова", "Николаева",
    "Восстания", "Коммуны", "Труда", "Дружбы", "Молодёжи", "Урицкого",
};

struct StreetKind {
    const char *dictSuffix; // as the dictionary spells it
    const char *labelPrefix; // as the map's label shows it
};
const StreetKind kStreetKinds[] = {
    {"УЛ.", "ул."}, {"ПЕР.", "пер."}, {"ПР-Т", "пр-т"}, {"ПРОЕЗД", "проезд"}, {"БУЛЬВАР", "бульвар"}, {"ТУПИК", "тупик"},
};

// The position in this list becomes the town id, and setAddress() chooses ids 0, 1 and 2 by the x
// coordinate, so reordering the names moves the towns.
const char *const kTowns[] = {"Центральный", "Заречный", "Северный"};

const char *const kNoteTexts[] = {
    "Остановка «Центр»", "Кафе «Встреча»", "Аптека № 5", "Школа № 12", "Банкомат", "Почта",
    "Стоянка такси", "Вход со двора", "Ремонт дороги до 1 сентября", "Рынок «Северный»",
};

// Pen and brush colours (TColor, $00BBGGRR).
const std::vector<int32_t> kBuildingFills = {0xC8D0D8, 0xB0C4DE, 0xD8E4EC, 0xA0B0C0, 0xE0D8C8, 0x9CB4CC};
// Blue is the high byte here, so 0xFF0000 is blue and 0x0080FF is orange.
const std::vector<int32_t> kLineColours = {0x000000, 0x808080, 0xFF0000, 0x008000, 0x0080FF, 0x404080};
const std::vector<int> kPathCategories = {0, 4, 5, 6, 10, 16, 20};
const std::vector<float> kFontSizes = {8, 10, 10, 12, 12, 14, 16, 20};

// points and distance run in parallel, with distance[0] = 0. After makeStreets() a street has at
// least two points, which length() and frontage() rely on. The id is also the street's index in
// m_streets.
struct Street {
    std::vector<TXemPoint> points;
    std::vector<double> distance; // distance from the start at every point
    int16_t id = 0;
    QString label;
    double length() const { return distance.back(); }
};

// A place on a street: position, unit direction along the street, distance from its start.
struct Frontage {
    // Points into m_streets, so that vector must not be resized while a Frontage is in use.
    // makeDictionaries() sizes it once, before the first one is made.
    const Street *street;
    double x, y;
    double dx, dy;
    double along;
};

// A 24-bit bottom-up Windows BMP of size x size pixels: a coloured square with a dark frame.
QByteArray tinyBmp(int size, uint32_t rgb)
{
    // BMP rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and a stride of 16,
    // while the sizes 8, 12 and 16 used here need no padding.
    const int stride = (size * 3 + 3) & ~3;
    const int imageSize = stride * size;
    // 54 bytes are the 14-byte file header plus the 40-byte info header. The zero fill supplies
    // the header fields not set below, such as "no compression", and any row padding.
    QByteArray bmp(54 + imageSize, '\0');
    // memcpy is used because some header fields, such as the one at offset 2, are not aligned for
    // a 32-bit write. The bytes go out in the host's order, and BMP expects little-endian.
    auto put32 = [&bmp](int at, uint32_t v) { std::memcpy(bmp.data() + at, &v, 4); };
    auto put16 = [&bmp](int at, uint16_t v) { std::memcpy(bmp.data() + at, &v, 2); };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, uint32_t(bmp.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(size));
    put32(22, uint32_t(size));
    put16(26, 1);
    put16(28, 24);
    put32(34, uint32_t(imageSize));
    put32(38, 2835);
    put32(42, 2835);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool frame = x == 0 || y == 0 || x == size - 1 || y == size - 1;
            // The colour is 0xRRGGBB, the reverse of the TColor values above: the low byte is
            // written first, as blue.
            const uint32_t c = frame ? 0x202020 : rgb;
            char *p = bmp.data() + 54 + y * stride + x * 3;
            p[0] = char(c & 0xFF); // blue
            p[1] = char((c >> 8) & 0xFF);
            p[2] = char((c >> 16) & 0xFF);
        }
    return bmp;
}

class Generator
{
public:
    // The seed is widened before the 1 is added, so the largest 32-bit seed does not wrap round to
    // the same start as another one.
    Generator(SyntheticMap &map, uint32_t seed) : m_map(map), m_rnd(uint64_t(seed) + 1) {}

    void build(int count);

private:
    enum Slot : uint8_t { Building, StreetLine, Path, Label, Note, Group, Pixel, Bezier, BezierFill, Ellipse, Picture };

    void makeDictionaries();
    void makeStreets();
    Frontage frontage();

    TXemMapObjectMem *record(uint8_t kind, int category, int layer);
    void setPoints(TXemMapObjectMem &rec, const std::vector<TXemPoint> &pts);
    void maybeExtra(TXemMapObjectMem &rec);
    void setAddress(TXemMapObjectMem &rec, const Frontage &f, int side);
    std::vector<TXemPoint> buildingOutline(double cx, double cy, double dx, double dy, double w, double h, int n);

    TXemMapObjectMem *makeBuilding();
    TXemMapObjectMem *makeStreetLine(const Street &street);
    TXemMapObjectMem *makePath();
    TXemMapObjectMem *makeLabel();
    TXemMapObjectMem *makeNote();
    TXemMapObjectMem *makeGroup();
    TXemMapObjectMem *makePixel();
    TXemMapObjectMem *makeBezier(bool filled);
    TXemMapObjectMem *makeEllipse(double cx, double cy, double rx, double ry);
    TXemMapObjectMem *makePicture();

    SyntheticMap &m_map;
    Random m_rnd;
    std::vector<Street> m_streets;
    std::vector<QByteArray> m_pictures;
    // Counts group members as well as top-level objects, so at the end it can exceed the object
    // count by more than one.
    int32_t m_nextId = 1;
};

// Gives each kept name the same number in three places: its index in m_streets, Street::id and its
// dictionary id. The dictionary gets the base first ("Ленина УЛ."), the label the kind first ("ул.
// Ленина").
void Generator::makeDictionaries()
{
    // Street names: every base with every kind, in a shuffled order, the first few hundred kept.
    struct Name {
        QString dict;
        QString label;
    };
    std::vector<Name> names;
    for (const char *base : kStreetBases)
        for (const StreetKind &kind : kStreetKinds)
            names.push_back({QString::fromUtf8(base) + QLatin1Char(' ') + QString::fromUtf8(kind.dictSuffix),
                             QString::fromUtf8(kind.labelPrefix) + QLatin1Char(' ') + QString::fromUtf8(base)});
    // Fisher-Yates shuffle: each position from the end swaps with one at or before it. size() - 1
    // is unsigned, so the list must not be empty.
    for (size_t i = names.size() - 1; i > 0; --i)
        std::swap(names[i], names[size_t(m_rnd.between(0, int(i)))]);
    // 75 bases with 6 kinds give 450 names, of which 320 are kept. The min() matters only if the
    // lists above are cut down.
    const size_t streetCount = std::min<size_t>(names.size(), 320);
    m_streets.resize(streetCount);
    for (size_t i = 0; i < streetCount; ++i) {
        m_streets[i].id = int16_t(i);
        m_streets[i].label = names[i].label;
        m_map.streets.add(XemDictionary::normalize(names[i].dict), int16_t(i));
    }
    int16_t townId = 0;
    for (const char *town : kTowns)
        m_map.towns.add(XemDictionary::normalize(QString::fromUtf8(town)), townId++);
}

// Walks each street segment by segment, turning a little at every step, and records the running
// length beside each point. It needs the entries that makeDictionaries() created.
void Generator::makeStreets()
{
    // Mostly a bent grid: east-west and north-south streets with a few diagonals, 0.4..6 km long.
    for (Street &s : m_streets) {
        const int orientation = m_rnd.between(0, 9);
        // Of the ten outcomes, 0..4 run east-west, 5..8 north-south and 9 at a free angle. The
        // next line bends them by up to 0.15 radians, about 9 degrees.
        double heading = orientation < 5 ? 0 : orientation < 9 ? kPi / 2 : m_rnd.range(0, kPi);
        heading += m_rnd.range(-0.15, 0.15);
        if (m_rnd.chance(0.5))
            heading += kPi;
        const double length = m_rnd.range(400, 6000);
        // A short street can give 400 / 450 = 0 segments, which becomes 1. A long one can give
        // 6000 / 150 = 40, which is cut to 19, so a street has at most 20 points.
        const int segments = std::clamp(int(length / m_rnd.range(150, 450)), 1, 19);
        double x = m_rnd.range(-9000, 9000), y = m_rnd.range(-9000, 9000);
        s.points.push_back(worldPoint(x, y));
        s.distance.push_back(0);
        for (int i = 0; i < segments; ++i) {
            heading += m_rnd.range(-0.12, 0.12);
            const double step = length / segments;
            x += std::cos(heading) * step;
            y += std::sin(heading) * step;
            const TXemPoint p = worldPoint(x, y);
            const TXemPoint last = s.points.back();
            // Measured between the clamped points, not taken from step, so that distances match
            // the line as it is stored even where the edge of the world cut it short.
            const double d = std::hypot(double(p.X) - last.X, double(p.Y) - last.Y);
            if (d < 1)
                continue; // ran into the edge of the world
            s.points.push_back(p);
            s.distance.push_back(s.distance.back() + d);
            // Go on from the stored point. Otherwise the walk would continue from a place outside
            // the world while the line ended at its edge.
            x = p.X;
            y = p.Y;
        }
        if (s.points.size() < 2) { // a street squeezed into a corner: give it one plain segment
            const TXemPoint p = s.points.front();
            s.points.push_back(TXemPoint{p.X * 0.9f, p.Y * 0.9f + 100});
            // The length of the segment just added: x changes by a tenth of itself, y by a tenth
            // less 100. From (9000, 0) the new point is (8100, 100), about 905.5 away.
            s.distance.push_back(std::hypot(double(p.X) * 0.1, double(p.Y) * 0.1 - 100));
        }
    }
}

// Picks a street first and then a spot on it, without regard to length, so short streets get as
// many objects as long ones and look denser. The returned direction follows the segment the spot
// lies on; callers turn it by 90 degrees as (-dy, dx) to step off the street.
Frontage Generator::frontage()
{
    const Street &s = m_streets[size_t(m_rnd.between(0, int(m_streets.size()) - 1))];
    const double along = m_rnd.range(0, s.length());
    // Finds the first point beyond the spot, the end of its segment. With distances 0, 300, 700
    // and along = 450, i is 2, the segment is 400 long and t is 150 / 400 = 0.375.
    size_t i = size_t(std::upper_bound(s.distance.begin(), s.distance.end(), along) - s.distance.begin());
    // When along equals the full length, upper_bound returns the end, one past the last point; the
    // clamp brings it back to the last segment. The lower limit keeps i - 1 valid.
    i = std::clamp<size_t>(i, 1, s.points.size() - 1);
    const TXemPoint a = s.points[i - 1], b = s.points[i];
    const double seg = std::max(1e-6, s.distance[i] - s.distance[i - 1]);
    const double t = std::clamp((along - s.distance[i - 1]) / seg, 0.0, 1.0);
    Frontage f;
    f.street = &s;
    f.x = a.X + (double(b.X) - a.X) * t;
    f.y = a.Y + (double(b.Y) - a.Y) * t;
    f.dx = (double(b.X) - a.X) / seg;
    f.dy = (double(b.Y) - a.Y) / seg;
    const double norm = std::hypot(f.dx, f.dy);
    if (norm > 0) {
        f.dx /= norm;
        f.dy /= norm;
    } else {
        f.dx = 1;
        f.dy = 0;
    }
    f.along = along;
    return f;
}

// Starts a record with the next ID and default style; the caller still has to give it a shape and
// a centre, then put it in the map or a group. It also draws from m_rnd through maybeExtra(), so
// moving this call among other draws changes the map.
TXemMapObjectMem *Generator::record(uint8_t kind, int category, int layer)
{
    TXemMapObjectMem *rec = xem::allocRecord();
    rec->ID = m_nextId++;
    rec->Kind = kind;
    rec->Category = category;
    rec->Ploskost = layer;
    rec->Alpha = 255;
    rec->Pen = TXemMapPen{0, 0, 0.0f, 0};
    rec->Brush = TXemMapBrush{0xFFFFFF, 1};
    maybeExtra(*rec);
    return rec;
}

// About one record in 200 gets a block of random bytes, group members included. The pointer and
// the HasExtra flag are set together; the draw is spent even when there is no block.
void Generator::maybeExtra(TXemMapObjectMem &rec)
{
    if (!m_rnd.chance(0.005))
        return;
    auto *extra = static_cast<uint8_t *>(xem::allocBlock(kExtraBlockSize));
    for (int i = 0; i < kExtraBlockSize; ++i)
        extra[i] = uint8_t(m_rnd.next());
    rec.ExtraBlock = extra;
    rec.HasExtra = 1;
}

// Copies the points into a block held by the record, so the caller's vector may go away. The list
// must not be empty, because the centre starts from pts[0]. The centre is the middle of the box,
// not the average: x values 0, 0 and 10 give 5.
void Generator::setPoints(TXemMapObjectMem &rec, const std::vector<TXemPoint> &pts)
{
    auto *data = static_cast<TXemPoint *>(xem::allocBlock(pts.size() * sizeof(TXemPoint)));
    std::memcpy(data, pts.data(), pts.size() * sizeof(TXemPoint));
    rec.ShapeData = data;
    rec.PointCount = int32_t(pts.size());
    // Local centre as a posted object gets it: the middle of the point box.
    float minX = pts[0].X, maxX = minX, minY = pts[0].Y, maxY = minY;
    for (const TXemPoint &p : pts) {
        minX = std::min(minX, p.X);
        maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y);
        maxY = std::max(maxY, p.Y);
    }
    rec.CentreX = minX + (maxX - minX) / 2;
    rec.CentreY = minY + (maxY - minY) / 2;
}

// House number in CP1251 from the position on the street: odd numbers on one side, even on the
// other, one number per 50 m; sometimes a letter ("12А") or a building number ("7/2").
QByteArray houseNumber(Random &rnd, double along, int side)
{
    // At 130 m, int(130 / 50) is 2, so the number is 5 on the positive side and 6 on the other.
    const int number = 2 * int(along / 50) + (side > 0 ? 1 : 2);
    QByteArray house = QByteArray::number(number);
    // One draw decides all three forms: 8 % get a letter, the next 5 % a building number and the
    // remaining 87 % stay plain.
    const double r = rnd.unit();
    if (r < 0.08)
        house.append(char(0xC0 + rnd.between(0, 2))); // "А", "Б", "В"
    else if (r < 0.13)
        house.append('/').append(QByteArray::number(rnd.between(1, 5)));
    return house;
}

// side must be the one the building was shifted to, or odd and even numbers would no longer keep
// to their own sides of the street.
void Generator::setAddress(TXemMapObjectMem &rec, const Frontage &f, int side)
{
    TXemMapAddress a;
    // The struct is copied whole into the record, so clear it first: the bytes not set below then
    // stay zero and do not vary from run to run.
    std::memset(&a, 0, sizeof(a));
    // One address in twenty gets -1 instead of a town. The others go by x: -5000 gives town 1, 0
    // gives town 0 and 5000 gives town 2, matching the order of kTowns.
    a.TownId = m_rnd.chance(0.05) ? int16_t(-1) : int16_t(f.x < -3000 ? 1 : f.x > 3000 ? 2 : 0);
    a.StreetId = f.street->id;
    a.House.setBytes(houseNumber(m_rnd, f.along, side));
    a.Street1Id = -1;
    if (m_rnd.chance(0.06)) { // a corner building: also numbered on a second street
        // The second street is drawn at random, not looked up by position, so it need not pass
        // near the building.
        a.Street1Id = m_streets[size_t(m_rnd.between(0, int(m_streets.size()) - 1))].id;
        a.House1.setBytes(QByteArray::number(m_rnd.between(1, 150)));
    }
    auto *block = static_cast<TXemMapAddress *>(xem::allocBlock(sizeof(TXemMapAddress)));
    std::memcpy(block, &a, sizeof(a));
    rec.AddressBlock = block;
    rec.HasAddress = 1;
}

// Outline of a building w along the street and h deep, centred on (cx, cy): a rectangle for four
// points, otherwise a rounded rectangle (superellipse) through n points.
std::vector<TXemPoint> Generator::buildingOutline(double cx, double cy, double dx, double dy, double w, double h, int n)
{
    std::vector<TXemPoint> pts;
    pts.reserve(size_t(n));
    // Turns local coordinates, u along the street and v across it, into world ones. For a street
    // direction of (0, 1), u = 5 moves the point by (0, 5) and v = 5 by (-5, 0). The direction
    // must have unit length or the outline is scaled.
    auto place = [&](double u, double v) { pts.push_back(worldPoint(cx + u * dx - v * dy, cy + u * dy + v * dx)); };
    if (n == 4) {
        place(-w / 2, -h / 2);
        place(w / 2, -h / 2);
        place(w / 2, h / 2);
        place(-w / 2, h / 2);
        return pts;
    }
    for (int k = 0; k < n; ++k) {
        // Each angle strays by at most 0.2 of a step, so neighbours stay at least 0.6 of a step
        // apart and the points keep their order round the outline.
        const double phi = 2 * kPi * (k + m_rnd.range(-0.2, 0.2)) / n;
        const double c = std::cos(phi), s = std::sin(phi);
        // The square root pushes points out towards the corners: at 45 degrees u is 0.84 of the
        // half width, where a plain ellipse would have 0.71. It is taken of the absolute value,
        // and copysign puts the sign back.
        const double u = w / 2 * std::copysign(std::sqrt(std::fabs(c)), c);
        const double v = h / 2 * std::copysign(std::sqrt(std::fabs(s)), s);
        place(u, v);
    }
    return pts;
}

TXemMapObjectMem *Generator::makeBuilding()
{
    const Frontage f = frontage();
    const int side = m_rnd.chance(0.5) ? 1 : -1;
    const double w = m_rnd.range(10, 60), h = m_rnd.range(10, 40);
    // Distance from the street line to the building's centre. Half the depth is included so that
    // the front stays 12..37 units off the line: with h = 20 the centre is 22..47 away.
    double offset = 12 + h / 2 + m_rnd.range(0, 25);
    if (m_rnd.chance(0.15))
        offset += m_rnd.range(40, 90); // second row, inside the block
    const double nx = -f.dy * side, ny = f.dx * side;
    const int n = m_rnd.chance(0.5) ? 4 : m_rnd.between(5, 12);
    const bool concrete = m_rnd.chance(0.7);
    TXemMapObjectMem *rec = record(cPolygon, concrete ? 13 : 14, 2);
    setPoints(*rec, buildingOutline(f.x + nx * offset, f.y + ny * offset, f.dx, f.dy, w, h, n));
    rec->Pen = TXemMapPen{0x404040, 0, 1.0f, 0};
    rec->Brush = TXemMapBrush{m_rnd.pick(kBuildingFills), 0};
    // Heights are multiples of 3: up to 48 for category 13 and up to 9 for category 14.
    rec->HeightObject = float(3 * m_rnd.between(1, concrete ? 16 : 3));
    if (m_rnd.chance(0.03))
        rec->Alpha = 160;
    setAddress(*rec, f, side);
    return rec;
}

TXemMapObjectMem *Generator::makeStreetLine(const Street &street)
{
    TXemMapObjectMem *rec = record(cLine, 1, 1);
    setPoints(*rec, street.points);
    // Drawn twice: a dark casing and a light inner line.
    rec->Pen = TXemMapPen{0xFFFFFF, 0, float(m_rnd.between(8, 24)), 2};
    return rec;
}

TXemMapObjectMem *Generator::makePath()
{
    const Frontage f = frontage();
    const int n = m_rnd.between(2, 20);
    // Half of the paths set off along the street and half across it, each up to 0.5 radians off
    // that course.
    double heading = std::atan2(f.dy, f.dx) + (m_rnd.chance(0.5) ? kPi / 2 : 0) + m_rnd.range(-0.5, 0.5);
    double x = f.x + m_rnd.range(-60, 60), y = f.y + m_rnd.range(-60, 60);
    std::vector<TXemPoint> pts;
    pts.reserve(size_t(n));
    pts.push_back(worldPoint(x, y));
    for (int i = 1; i < n; ++i) {
        heading += m_rnd.range(-0.5, 0.5);
        const double step = m_rnd.range(5, 40);
        x += std::cos(heading) * step;
        y += std::sin(heading) * step;
        pts.push_back(worldPoint(x, y));
    }
    TXemMapObjectMem *rec = record(cLine, m_rnd.pick(kPathCategories), m_rnd.between(-1, 1));
    setPoints(*rec, pts);
    // Values in braces are evaluated left to right, so these draws happen in the order written.
    rec->Pen = TXemMapPen{m_rnd.pick(kLineColours), uint8_t(m_rnd.between(0, 2)), float(m_rnd.between(0, 4)), m_rnd.chance(0.2) ? 1 : 0};
    return rec;
}

TXemMapObjectMem *Generator::makeLabel()
{
    const Frontage f = frontage();
    // Baseline along the street, counter-clockwise on the screen, turned so it never reads upside down.
    double degrees = std::atan2(-f.dy, f.dx) * 180 / kPi;
    if (degrees < 0)
        degrees += 360;
    // A street running towards -x gives 180 degrees and is turned to 0. Exactly 90 and 270 are
    // left alone, since vertical text is not upside down.
    if (degrees > 90 && degrees < 270)
        degrees = std::fmod(degrees + 180, 360);
    TXemMapText text;
    text.X = clampWorld(f.x - f.dy * 4);
    text.Y = clampWorld(f.y + f.dx * 4);
    // Tenths of a degree. 359.97 degrees rounds to 3600, and the remainder brings it back to 0,
    // keeping the angle in 0..3599.
    text.Angle = int32_t(std::lround(degrees * 10)) % 3600;
    text.FontIndex = m_rnd.chance(0.1) ? 1 : 0;
    text.FontSize = m_rnd.pick(kFontSizes);
    text.Text = f.street->label;
    TXemMapObjectMem *rec = record(cText, 1, 5);
    xem::storeText(*rec, text);
    rec->CentreX = text.X;
    rec->CentreY = text.Y;
    return rec;
}

TXemMapObjectMem *Generator::makeNote()
{
    const Frontage f = frontage();
    TXemMapZametka note;
    note.X = clampWorld(f.x + m_rnd.range(-30, 30));
    note.Y = clampWorld(f.y + m_rnd.range(-30, 30));
    note.NameLib = QStringLiteral("DEFAULT");
    note.NamePic = QString::number(m_rnd.between(0, 61));
    note.Text = QString::fromUtf8(kNoteTexts[m_rnd.between(0, int(std::size(kNoteTexts)) - 1)]);
    TXemMapObjectMem *rec = record(cZametka, 17, 6);
    xem::storeNote(*rec, note);
    // There is no setPoints() call for notes, so the centre is set by hand to the note's own
    // position.
    rec->CentreX = note.X;
    rec->CentreY = note.Y;
    return rec;
}

// Members are full records with their own IDs, taken before the group's, but they go into the
// group's list and not into m_map.objects. The header's ObjectCount therefore leaves them out,
// while NextId allows for them.
TXemMapObjectMem *Generator::makeGroup()
{
    // A site: a few small buildings, a fence and maybe a tank, under one address.
    const Frontage f = frontage();
    const int side = m_rnd.chance(0.5) ? 1 : -1;
    const double cx = f.x - f.dy * side * 60, cy = f.y + f.dx * side * 60;
    auto *members = new TXemMapList;
    const int n = m_rnd.between(2, 6);
    for (int i = 0; i < n; ++i) {
        const double mx = cx + m_rnd.range(-40, 40), my = cy + m_rnd.range(-40, 40);
        TXemMapObjectMem *m = nullptr;
        const double r = m_rnd.unit();
        // Each member is drawn separately: 70 % buildings, 20 % fences, 10 % ellipses. A site may
        // have no fence or several, and those lie on the same four points.
        if (r < 0.7) {
            m = record(cPolygon, 9, 2);
            setPoints(*m, buildingOutline(mx, my, f.dx, f.dy, m_rnd.range(8, 25), m_rnd.range(8, 20), m_rnd.chance(0.7) ? 4 : m_rnd.between(5, 8)));
            m->Brush = TXemMapBrush{m_rnd.pick(kBuildingFills), 0};
            m->Pen = TXemMapPen{0x404040, 0, 1.0f, 0};
            m->HeightObject = float(3 * m_rnd.between(1, 4));
        } else if (r < 0.9) {
            m = record(cLine, 9, 1);
            // Four points make three sides of a 90-unit square; the line does not return to its
            // start.
            setPoints(*m, {worldPoint(cx - 45, cy - 45), worldPoint(cx + 45, cy - 45), worldPoint(cx + 45, cy + 45), worldPoint(cx - 45, cy + 45)});
            m->Pen = TXemMapPen{0x000000, 2, 0.5f, 0};
        } else {
            m = makeEllipse(mx, my, m_rnd.range(3, 10), m_rnd.range(3, 10));
        }
        members->push_back(m);
    }
    TXemMapObjectMem *rec = record(cGroup, 9, 2);
    // For a group, ShapeData holds the member list instead of points, and PointCount holds the
    // number of members.
    rec->ShapeData = members;
    rec->PointCount = int32_t(members->size());
    // The planned middle of the site, around which members are scattered by up to 40 units, not
    // the middle of their common box.
    rec->CentreX = float(cx);
    rec->CentreY = float(cy);
    if (m_rnd.chance(0.5))
        setAddress(*rec, f, side);
    return rec;
}

TXemMapObjectMem *Generator::makePixel()
{
    const Frontage f = frontage();
    std::vector<TXemPoint> pts;
    const int n = m_rnd.between(1, 5);
    for (int i = 0; i < n; ++i)
        pts.push_back(worldPoint(f.x + m_rnd.range(-20, 20), f.y + m_rnd.range(-20, 20)));
    TXemMapObjectMem *rec = record(cPixel, 10, 3);
    setPoints(*rec, pts);
    rec->Pen = TXemMapPen{0x008000, 0, 3.0f, 0};
    return rec;
}

// A chain of cubic curves shares its end points, so it takes three points per segment plus one:
// two segments need 7.
TXemMapObjectMem *Generator::makeBezier(bool filled)
{
    const Frontage f = frontage();
    const int segments = filled ? m_rnd.between(2, 4) : m_rnd.between(1, 3);
    std::vector<TXemPoint> pts;
    if (filled) {
        // A closed blob (a pond, a lawn): control points around a centre, ending where it began.
        const double r = m_rnd.range(15, 80);
        // The centre lies r + 20 off the street and control points reach at most 1.2 r. With the
        // largest r, 80, that is 96 against 100, so the blob stays clear of the line it was placed
        // from.
        const double cx = f.x - f.dy * (r + 20), cy = f.y + f.dx * (r + 20);
        const int n = segments * 3;
        for (int k = 0; k < n; ++k) {
            const double phi = 2 * kPi * k / n;
            const double rr = r * m_rnd.range(0.7, 1.2);
            pts.push_back(worldPoint(cx + std::cos(phi) * rr, cy + std::sin(phi) * rr));
        }
        // Repeating the first point exactly closes the outline and completes the last segment's
        // three points.
        pts.push_back(pts.front());
    } else {
        // A winding stream.
        double x = f.x, y = f.y, heading = m_rnd.range(0, 2 * kPi);
        pts.push_back(worldPoint(x, y));
        for (int k = 0; k < segments * 3; ++k) {
            heading += m_rnd.range(-0.8, 0.8);
            const double step = m_rnd.range(20, 120);
            x += std::cos(heading) * step;
            y += std::sin(heading) * step;
            pts.push_back(worldPoint(x, y));
        }
    }
    TXemMapObjectMem *rec = record(filled ? cBezierFill : cBezier, filled ? 10 : 16, filled ? 0 : -1);
    setPoints(*rec, pts);
    rec->Pen = TXemMapPen{0xFF8000, 0, float(m_rnd.between(1, 6)), 0};
    if (filled)
        rec->Brush = TXemMapBrush{0x80C080, 0};
    return rec;
}

// An ellipse is stored as the four corners of its box, given by centre and half-axes. Both
// makeGroup() and the Ellipse case in build() use it.
TXemMapObjectMem *Generator::makeEllipse(double cx, double cy, double rx, double ry)
{
    TXemMapObjectMem *rec = record(cEllipse, m_rnd.chance(0.5) ? 10 : 4, 2);
    setPoints(*rec, {worldPoint(cx - rx, cy - ry), worldPoint(cx + rx, cy - ry), worldPoint(cx + rx, cy + ry), worldPoint(cx - rx, cy + ry)});
    rec->Pen = TXemMapPen{0x000000, 0, 1.0f, 0};
    rec->Brush = TXemMapBrush{0x00C0FF, 0};
    return rec;
}

TXemMapObjectMem *Generator::makePicture()
{
    const Frontage f = frontage();
    const double size = m_rnd.range(10, 30);
    const double x = f.x - f.dy * 30, y = f.y + f.dx * 30;
    auto *bmp = static_cast<TXemMapBitmap *>(xem::allocBlock(sizeof(TXemMapBitmap)));
    const TXemPoint corners[4] = {worldPoint(x, y), worldPoint(x + size, y), worldPoint(x + size, y + size), worldPoint(x, y + size)};
    std::memcpy(bmp->Corners, corners, sizeof(corners));
    bmp->Format = 0;
    bmp->Transparent = m_rnd.chance(0.5) ? 1 : 0;
    bmp->TransparentColor = 0xFFFFFF;
    // Each record gets its own QByteArray object, but implicit sharing means that the image bytes
    // are not copied. m_pictures must be filled before this runs.
    bmp->Picture = new QByteArray(m_pictures[size_t(m_rnd.between(0, int(m_pictures.size()) - 1))]);
    TXemMapObjectMem *rec = record(cBitmap, 8, 4);
    rec->ShapeData = bmp;
    // Here PointCount holds the size of the bitmap block, not a number of points.
    rec->PointCount = kBitmapDataSize;
    rec->CentreX = float(x + size / 2);
    rec->CentreY = float(y + size / 2);
    return rec;
}

// The steps depend on each other: streets need the entries made with the dictionaries, and objects
// need the streets and pictures.
void Generator::build(int count)
{
    makeDictionaries();
    makeStreets();
    m_pictures = {tinyBmp(8, 0x3060C0), tinyBmp(12, 0xC03030), tinyBmp(16, 0x30A030)};

    // Exact numbers per kind, then a shuffled order so neighbours in the list are unrelated, as
    // in a map edited over years.
    const auto share = [count](double p) { return int(std::lround(count * p)); };
    std::vector<Slot> plan;
    plan.reserve(size_t(std::max(count, 0)));
    // Never lets the plan grow beyond count, and a negative n adds nothing, so rounded shares
    // cannot overfill a small map.
    auto add = [&plan, count](Slot slot, int n) {
        n = std::min(n, count - int(plan.size()));
        plan.insert(plan.end(), size_t(std::max(n, 0)), slot);
    };
    const int lines = share(0.25);
    // No street is drawn twice. For 2000 objects there are 500 lines: 320 streets and 180 paths.
    // For 1000 there are 250 lines, all streets, and the other 70 streets still get objects though
    // they are not drawn.
    const int streetLines = std::min<int>(int(m_streets.size()), lines);
    add(StreetLine, streetLines);
    add(Path, lines - streetLines);
    add(Label, share(0.05));
    add(Note, share(0.02));
    add(Group, share(0.03));
    // Maps of 1000 objects or more get at least three pictures: 2000 objects would round to 1 and
    // get 3, while 300000 get 150.
    add(Picture, count >= 1000 ? std::max(3, share(0.0005)) : 0);
    const int other = share(0.05) - (count >= 1000 ? std::max(3, share(0.0005)) : 0);
    add(Pixel, other * 3 / 10);
    add(Bezier, other * 2 / 10);
    add(BezierFill, other * 2 / 10);
    // Takes what integer division left over. For 2000 objects, other is 100 - 3 = 97, split into
    // 29, 19, 19 and 30.
    add(Ellipse, other - other * 3 / 10 - other * 2 / 10 * 2);
    // Whatever room is left, which makes the plan exactly count long: 1200 buildings out of 2000.
    add(Building, count - int(plan.size())); // the remaining ~60 %
    for (size_t i = plan.size(); i > 1; --i)
        std::swap(plan[i - 1], plan[size_t(m_rnd.between(0, int(i) - 1))]);

    // Streets are drawn in index order. The plan has at most one StreetLine per street, so the
    // index stays in range.
    size_t nextStreet = 0;
    m_map.objects.reserve(plan.size());
    for (const Slot slot : plan) {
        TXemMapObjectMem *rec = nullptr;
        switch (slot) {
        case Building:
            rec = makeBuilding();
            break;
        case StreetLine:
            rec = makeStreetLine(m_streets[nextStreet++]);
            break;
        case Path:
            rec = makePath();
            break;
        case Label:
            rec = makeLabel();
            break;
        case Note:
            rec = makeNote();
            break;
        case Group:
            rec = makeGroup();
            break;
        case Pixel:
            rec = makePixel();
            break;
        case Bezier:
            rec = makeBezier(false);
            break;
        case BezierFill:
            rec = makeBezier(true);
            break;
        case Ellipse: {
            const Frontage f = frontage();
            rec = makeEllipse(f.x - f.dy * 40, f.y + f.dx * 40, m_rnd.range(4, 40), m_rnd.range(4, 40));
            break;
        }
        case Picture:
            rec = makePicture();
            break;
        }
        m_map.objects.push_back(rec);
    }

    // Filled after the loop because the object count and the next free ID are final only now.
    TKartoidHeader &h = m_map.header;
    h.HeaderText.setText(QStringLiteral("Gradnik synthetic map"));
    h.Version = MapStreamWriter::kVersion;
    h.NameMap.setText(QStringLiteral("Синтетический город"));
    h.CreatedBy.setText(QStringLiteral("Генератор тестовых карт"));
    h.Mashtab = 2000;
    h.Date = 45000.5; // a fixed moment keeps the stream the same for the same seed
    h.ObjectCount = int32_t(m_map.objects.size());
    h.NextId = m_nextId;
    h.Scale = 100;
    h.XWind = -640;
    h.YWind = -400;
    h.StreetCount = m_map.streets.count();
    // Ids were handed out from 0 without gaps, so the number of entries is also the next free id.
    h.NextStreetId = m_map.streets.count();
    h.TownCount = m_map.towns.count();
    h.NextTownId = m_map.towns.count();
}

} // namespace

SyntheticMap::SyntheticMap()
{
    // Header fields that build() does not set then have a fixed value, which keeps the stream
    // repeatable.
    std::memset(&header, 0, sizeof(header));
}

// The map owns its records, which is why copying is disabled: two copies would free the same ones.
// A group's members are not in this list and are reached only through their group.
SyntheticMap::~SyntheticMap()
{
    for (TXemMapObjectMem *rec : objects)
        xem::freeObject(rec);
}

QByteArray SyntheticMap::toStream() const
{
    return MapStreamWriter::write(header, streets, towns, objects);
}

// A negative count is treated as 0, which gives a map with no objects but full dictionaries.
std::unique_ptr<SyntheticMap> buildSyntheticMap(int objects, uint32_t seed)
{
    auto map = std::make_unique<SyntheticMap>();
    Generator(*map, seed).build(std::max(objects, 0));
    return map;
}

QByteArray buildSyntheticMapStream(int objects, uint32_t seed)
{
    // The temporary map lives until the end of the full expression, so its records are still there
    // while toStream() reads them and are freed afterwards.
    return buildSyntheticMap(objects, seed)->toStream();
}

QByteArray buildSyntheticMapBlob(int objects, uint32_t seed)
{
    // Uses rawDeflate's default level, whereas the sample command asks for 9, so the two results
    // may differ in bytes for the same map.
    return xem::rawDeflate(buildSyntheticMapStream(objects, seed));
}

} // namespace bench
