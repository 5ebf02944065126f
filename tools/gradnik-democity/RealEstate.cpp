// Real estate of the demo city: the value lists, the agencies (firms of the directory as well),
// offers in real houses of the map (floors, material and kind of house agree with the building),
// and photos of houses and flats. Every value of every list and every district occurs.

#include "CityNames.h"
#include "DemoDirectory.h"
#include "Pictures.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace democity {

namespace {

// Decodes the literals as UTF-8, so Cyrillic text survives whatever the system's locale is. The
// order of the items is kept.
QStringList list(std::initializer_list<const char *> items)
{
    QStringList out;
    for (const char *item : items)
        out << QString::fromUtf8(item);
    return out;
}

// The values are 1-based positions in re.materials, as filled in buildRealEstate: Brick is 1 for
// "Кирпич", Timber is 5 for "Дерево". Reordering either side alone would give offers the wrong
// words.
enum Material { Brick = 1, Panel, Monolith, Blocks, Timber };
// Follows re.houseTypes in the same 1-based way, from 1 to 7.
enum HouseType { Khrushchyovka = 1, Brezhnevka, Improved, Stalinka, NewBuild, Detached, SmallFamily };
// Follows re.types, from 1 to 6.
enum OfferType { SaleFlat = 1, RentFlat, SaleHouse, SaleRoom, Commercial, NewFlat };

// Photos come in every picture format the guide reads: most as JPEG, some as bitmaps, GIFs and
// animated GIFs.
PictureFormat photoFormat(int photoId)
{
    // The remainder decides, so a run of eight consecutive ids gives five JPEGs and one picture of
    // each other kind. Id 10, for example, leaves 2 and is a BMP.
    switch (photoId % 8) {
    case 2:
        return PictureFormat::Bmp;
    case 4:
        return PictureFormat::Gif;
    case 6:
        return PictureFormat::AnimatedGif;
    default:
        return PictureFormat::Jpeg;
    }
}

} // namespace

// Fills dir.realEstate in order: value lists, agencies, offers, photos. The firms and the
// agencies' firm indexes must already be set, and the city must have its streets, districts and
// buildings. Without flats or agencies it stops after the lists and agencies, leaving no new
// offers or photos.
void buildRealEstate(const City &city, Directory &dir)
{
    // One generator serves the whole function, so adding or moving a draw changes the values drawn
    // after it for the same city seed.
    Random rnd(city.seed * 2654435761u + 3);
    RealEstate &re = dir.realEstate;
    re.types = list({"Продажа квартир", "Аренда квартир", "Продажа домов", "Продажа комнат", "Коммерческая недвижимость", "Новостройки"});
    re.materials = list({"Кирпич", "Панель", "Монолит", "Блоки", "Дерево"});
    re.sanuzels = list({"Раздельный", "Совмещённый", "Два санузла"});
    re.appartments = list({"Изолированные", "Смежные", "Смежно-изолированные", "Студия"});
    re.balkons = list({"Балкон", "Лоджия", "Два балкона", "Нет"});
    re.houseTypes = list({"Хрущёвка", "Брежневка", "Улучшенная планировка", "Сталинка", "Новостройка", "Индивидуальный дом", "Малосемейка"});
    re.sdacha = list({"Сдан", "I кв. 2026", "II кв. 2026", "III кв. 2026", "IV кв. 2026", "2027 год"});

    // Agencies: Firm.ADT rows for the agency firms of the directory.
    for (size_t k = 0; k < re.agencies.size(); ++k) {
        Agency &a = re.agencies[k];
        // a.firm is an index into dir.firms and must be in range. The id given below is 1-based,
        // and offers refer to the agency by it.
        const Firm &f = dir.firms[size_t(a.firm)];
        a.id = int(k) + 1;
        a.name = f.name.left(80);
        a.www = f.www.left(60);
        a.email = f.email.left(60);
        if (!f.addresses.empty()) {
            const FirmAddress &fa = f.addresses.front();
            a.street = fa.street;
            a.house = fa.house;
            a.office = fa.office.left(20);
            // Keeps the part before the first comma: "22-33-44, 55-66-77" becomes "22-33-44".
            a.phone = fa.phone.section(QLatin1Char(','), 0, 0).left(25);
        }
    }

    // Houses offered: flats in blocks of flats, detached houses, premises in the centre.
    std::vector<int> flats, houses, premises;
    for (size_t i = 0; i < city.buildings.size(); ++i) {
        const Building &b = city.buildings[i];
        // An offer needs a full address, and front.street is used below as an index into
        // city.streets, so a negative one must be dropped here.
        if (b.house.isEmpty() || b.front.street < 0)
            continue;
        // Historic buildings are split by height: three floors or more hold flats, lower ones fall
        // through to the premises. Uses not named here are not offered.
        if (b.use == BuildingUse::Panel || b.use == BuildingUse::Tower || (b.use == BuildingUse::Historic && b.floors >= 3))
            flats.push_back(int(i));
        else if (b.use == BuildingUse::Private)
            houses.push_back(int(i));
        else if (b.use == BuildingUse::Commercial || b.use == BuildingUse::Historic)
            premises.push_back(int(i));
    }
    // Flats stand in for missing houses and premises below, so they have to exist first. Without
    // agencies the draw of an agency index would have the range 0 to -1.
    if (flats.empty() || re.agencies.empty())
        return;
    if (houses.empty())
        houses = flats;
    if (premises.empty())
        premises = flats;

    // Small settings are raised so that the first eight offers, which walk through the lists, fit:
    // 5 districts give at least 13 offers.
    const int count = std::max(city.params.offers, int(city.districts.size()) + 8);
    std::vector<std::vector<int>> flatsByDistrict(city.districts.size());
    for (int i : flats)
        flatsByDistrict[size_t(city.buildings[size_t(i)].district)].push_back(i);
    for (int k = 0; k < count; ++k) {
        Offer o;
        o.id = k + 1;
        // The first offers go through every type, every district and every list value once.
        o.type = k < re.types.size() ? k + 1 : rnd.weighted({45, 20, 10, 8, 7, 10}) + 1;
        int building = -1;
        if (o.type == SaleHouse) {
            building = rnd.pick(houses);
        } else if (o.type == Commercial) {
            building = rnd.pick(premises);
        } else {
            // For the first two rounds of districts a flat comes from district k modulo their
            // number, if it has one; later offers draw from all flats. With 5 districts, k = 7
            // asks for index 2, and from k = 10 on the whole city is used.
            const size_t district = size_t(k) % city.districts.size();
            building = !flatsByDistrict[district].empty() && k < 2 * int(city.districts.size()) ? rnd.pick(flatsByDistrict[district])
                                                                                            : rnd.pick(flats);
        }
        const Building &b = city.buildings[size_t(building)];
        // District ids are 1-based, while the building holds an index.
        o.district = b.district + 1;
        o.street = streetTableId(city.streets[size_t(b.front.street)]);
        o.house = b.house;
        // At least one floor, so that the range for o.floor below is not empty.
        o.floors = std::max(1, b.floors);
        o.floor = rnd.between(1, o.floors);
        // Material and kind of house follow the building.
        switch (b.use) {
        case BuildingUse::Panel:
            o.material = b.floors <= 5 && rnd.chance(0.3) ? Blocks : Panel;
            // Up to 5 floors is Khrushchyovka or, at 15 percent, SmallFamily; 6 to 9 is
            // Brezhnevka; 10 and more is Improved.
            o.houseType = b.floors <= 5 ? (rnd.chance(0.15) ? SmallFamily : Khrushchyovka) : b.floors <= 9 ? Brezhnevka : Improved;
            break;
        case BuildingUse::Tower:
            o.material = Monolith;
            o.houseType = NewBuild;
            break;
        case BuildingUse::Private:
            o.material = b.wooden ? Timber : Brick;
            o.houseType = Detached;
            break;
        default:
            o.material = Brick;
            o.houseType = b.floors <= 6 ? Stalinka : Improved;
            break;
        }
        // Runs after the switch to override it: a NewFlat offer counts as a new building whatever
        // building was picked. The novostroy mark later raises the price and selects the
        // completion date.
        if (o.type == NewFlat || b.use == BuildingUse::Tower) {
            o.novostroy = 1;
            o.houseType = NewBuild;
            o.material = Monolith;
        }
        if (k < 8) { // every material and kind of house at least once
            // Replaces what the building gave, and comes last for that reason. k = 6 gives
            // material 2 (Panel) and kind 7 (SmallFamily); eight offers are enough for the seven
            // kinds.
            o.material = k % re.materials.size() + 1;
            o.houseType = k % re.houseTypes.size() + 1;
        }
        o.rooms = o.type == SaleHouse ? rnd.between(3, 6) : o.type == SaleRoom ? 1 : o.type == Commercial ? 0 : rnd.weighted({30, 35, 25, 7, 3}) + 1;
        // Two rooms with 18 drawn give 2 * 15 + 18 = 48. A house of four rooms with 20 drawn gives
        // 80 * 1.4 = 112.
        o.area = o.type == Commercial ? rnd.between(40, 400) : int(std::lround((o.rooms * 15 + rnd.range(14, 22)) * (o.type == SaleHouse ? 1.4 : 1.0)));
        if (o.type == SaleRoom)
            o.area = rnd.between(11, 19);
        o.living = o.type == Commercial ? 0 : int(std::lround(o.area * rnd.range(0.55, 0.68)));
        o.kitchen = o.type == Commercial || o.type == SaleRoom ? 0 : rnd.between(5, 14);
        o.sanuzel = k < re.sanuzels.size() ? k + 1 : rnd.between(1, int(re.sanuzels.size()));
        // After the first four offers, only those with at most one room can be a studio (4);
        // larger ones get 1 to 3.
        o.appartment = k < re.appartments.size() ? k + 1 : o.rooms <= 1 ? (rnd.chance(0.3) ? 4 : 1) : rnd.between(1, 3);
        o.balkon = k < re.balkons.size() ? k + 1 : rnd.between(1, int(re.balkons.size()));
        o.plan = rnd.between(1, 3);
        const double perMetre = o.type == Commercial ? rnd.range(45, 110) : rnd.range(55, 95) * (o.novostroy ? 1.15 : 1.0);
        // Rent is drawn directly, without regard to area. Other prices are rounded to tens: 47 at
        // 71.3 is 3351.1, which becomes 3350.
        o.price = o.type == RentFlat ? rnd.between(12, 45) : int(std::lround(o.area * perMetre / 10) * 10);
        // Hits k = 5, 42, 79 and so on, after the price has been computed.
        if (k % 37 == 5)
            o.price = 0; // price on request
        const Agency &agency = re.agencies[size_t(rnd.between(0, int(re.agencies.size()) - 1))];
        o.agency = agency.id;
        o.agent = words::personFull(rnd).left(30);
        // Each arg() fills the lowest marker left, giving a number such as 8-912-345-6789, 14
        // characters long.
        o.phone = (rnd.chance(0.6) ? agency.phone : QStringLiteral("8-9%1-%2-%3")
                                                       .arg(rnd.between(10, 99))
                                                       .arg(rnd.between(100, 999))
                                                       .arg(rnd.between(1000, 9999)))
                      .left(20);
        // The front entry means the building is finished, so new buildings draw from index 1
        // upwards.
        o.sdacha = o.novostroy ? re.sdacha[rnd.between(1, int(re.sdacha.size()) - 1)] : re.sdacha.front();
        re.offers.push_back(o);
    }

    // House photos for some of the houses offered; flat photos for some offers.
    std::set<std::pair<int, QString>> photographed;
    int photoId = 1;
    // Looks at every third offer. The limit counts different houses, not pictures, since a house
    // may get two.
    for (size_t k = 0; k < re.offers.size() && int(photographed.size()) < city.params.housePhotos; k += 3) {
        const Offer &o = re.offers[k];
        // Several offers can share a house; insert() reports false for an address already taken.
        if (!photographed.insert({o.street, o.house}).second)
            continue;
        const int shots = rnd.between(1, 2);
        for (int s = 0; s < shots; ++s) {
            HousePhoto p;
            p.id = photoId++;
            p.name = s == 0 ? QStringLiteral("Фасад") : QStringLiteral("Вид со двора");
            p.street = o.street;
            p.house = o.house;
            // Translates the Material values into housePhoto's own codes: Panel and Blocks to 0,
            // Brick to 1, Timber to 2, Monolith to 3.
            p.photo = housePhoto(rnd, o.floors, o.material == Panel || o.material == Blocks ? 0 : o.material == Timber ? 2 : o.material == Monolith ? 3 : 1, photoFormat(p.id));
            p.info = QStringLiteral("%1 дом, %2 эт. %3.")
                         .arg(re.materials[o.material - 1], QString::number(o.floors), re.houseTypes[o.houseType - 1]);
            re.housePhotos.push_back(p);
        }
    }
    int flatPhotoId = 1;
    // Takes the odd indexes, and k / 2 counts them from zero: a limit of 10 ends with k = 19.
    for (size_t k = 1; k < re.offers.size() && k / 2 < size_t(city.params.flatPhotoOffers); k += 2) {
        const int shots = rnd.between(1, 3);
        for (int s = 0; s < shots; ++s) {
            FlatPhoto p;
            p.id = flatPhotoId++;
            p.offer = re.offers[k].id;
            p.photo = flatPhoto(rnd, photoFormat(p.id));
            re.flatPhotos.push_back(p);
        }
    }
}

} // namespace democity
