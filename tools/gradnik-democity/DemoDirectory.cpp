// Firms of the demo city: the institutions of the map (schools, hospitals, the theatre ...)
// listed under their categories, the real-estate agencies, and a crowd of shops, cafes, offices
// and workshops spread over the categories by weight. Every address is the address of a real
// building of the map (sometimes the second address of a corner building), with phones, hours,
// breaks and days off as such a directory lists them.

#include "CityNames.h"
#include "DemoDirectory.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <map>

namespace democity {

namespace {

QString utf(const char *text) { return QString::fromUtf8(text); }

// "Центральный" -> "Центральному" (dative) or "Центрального" (genitive).
QString declined(const QString &adjective, bool dative)
{
    // Swaps the two-letter ending for "ому" or "ого". A name with another ending, such as
    // "Северная", comes back unchanged.
    if (adjective.endsWith(QStringLiteral("ый")) || adjective.endsWith(QStringLiteral("ий")) || adjective.endsWith(QStringLiteral("ой")))
        return adjective.left(adjective.size() - 2) + (dative ? QStringLiteral("ому") : QStringLiteral("ого"));
    return adjective;
}

QString quoted(const QString &name)
{
    // Takes the text between the first « and the last », so inner quotes survive: ООО «Вектор»
    // gives Вектор. A name without such a pair is returned whole.
    const int a = name.indexOf(QChar(0x00AB)), b = name.lastIndexOf(QChar(0x00BB));
    return a >= 0 && b > a ? name.mid(a + 1, b - a - 1) : name;
}

QString phoneNumber(Random &rnd, int prefix)
{
    // The prefix and one more digit form the first group: prefix 25 with the draws 3, 7 and 41
    // gives 253-07-41. The last two groups are padded with zeros to two digits.
    return QStringLiteral("%1%2-%3-%4")
        .arg(prefix)
        .arg(rnd.between(0, 9))
        .arg(rnd.between(0, 99), 2, 10, QLatin1Char('0'))
        .arg(rnd.between(0, 99), 2, 10, QLatin1Char('0'));
}

QString mobileNumber(Random &rnd)
{
    // The draws 5, 312, 44 and 7 give 8-905-312-44-07. The middle group starts at 100 and so needs
    // no padding.
    return QStringLiteral("8-9%1-%2-%3-%4")
        .arg(rnd.between(0, 99), 2, 10, QLatin1Char('0'))
        .arg(rnd.between(100, 999))
        .arg(rnd.between(0, 99), 2, 10, QLatin1Char('0'))
        .arg(rnd.between(0, 99), 2, 10, QLatin1Char('0'));
}

// Working hours, lunch break and days off of one address by the kind of place.
void setHours(Random &rnd, FirmKind kind, FirmAddress &a)
{
    // Fills a.days from Monday on: 1 is a working day, 0 a day off, -1 a day the directory says
    // nothing about. The lists must not be longer than a week.
    auto days = [&a](std::initializer_list<int> values) {
        int k = 0;
        for (int v : values)
            a.days[k++] = v;
    };
    // The number of random draws differs from kind to kind. All of them come from the generator
    // shared by the whole directory, so adding, removing or reordering one changes everything
    // generated after it for the same seed.
    switch (kind) {
    case FirmKind::Food:
        a.start = QTime(rnd.chance(0.5) ? 10 : 11, 0);
        a.end = QTime(rnd.chance(0.6) ? 23 : 22, 0);
        days({1, 1, 1, 1, 1, 1, 1});
        break;
    case FirmKind::Shop:
        a.start = QTime(rnd.chance(0.6) ? 9 : 10, 0);
        a.end = QTime(rnd.between(19, 21), 0);
        if (rnd.chance(0.7))
            days({1, 1, 1, 1, 1, 1, 1});
        else
            days({1, 1, 1, 1, 1, 1, 0});
        break;
    case FirmKind::Office:
    case FirmKind::Industry:
        a.start = QTime(kind == FirmKind::Industry ? 8 : 9, 0);
        a.end = QTime(kind == FirmKind::Industry ? 17 : 18, 0);
        if (rnd.chance(0.6)) {
            a.breakStart = QTime(kind == FirmKind::Industry ? 12 : 13, 0);
            a.breakEnd = QTime(kind == FirmKind::Industry ? 13 : 14, 0);
        }
        // In 15% of cases the weekend stays open. Otherwise Saturday is worked with chance 0.25,
        // which makes about 21% of these addresses overall (0.85 * 0.25).
        if (rnd.chance(0.15))
            days({1, 1, 1, 1, 1, -1, -1}); // the weekend not stated
        else
            days({1, 1, 1, 1, 1, rnd.chance(0.25) ? 1 : 0, 0});
        break;
    case FirmKind::Government:
        a.start = QTime(9, 0);
        a.end = QTime(17, 0);
        a.breakStart = QTime(13, 0);
        // The 48-minute break leaves 7 h 12 min of work between 9:00 and 17:00, a week of 36 hours
        // over five days.
        a.breakEnd = QTime(13, 48);
        days({1, 1, 1, 1, 1, 0, 0});
        break;
    case FirmKind::Medical:
        a.start = QTime(8, 0);
        a.end = QTime(20, 0);
        days({1, 1, 1, 1, 1, rnd.chance(0.6) ? 1 : 0, 0});
        break;
    case FirmKind::Service:
        a.start = QTime(10, 0);
        a.end = QTime(19, 0);
        if (rnd.chance(0.3)) {
            a.breakStart = QTime(14, 0);
            a.breakEnd = QTime(15, 0);
        }
        days({1, 1, 1, 1, 1, 1, rnd.chance(0.5) ? 1 : 0});
        break;
    case FirmKind::Auto:
        a.start = QTime(9, 0);
        a.end = QTime(20, 0);
        days({1, 1, 1, 1, 1, 1, rnd.chance(0.5) ? 1 : -1});
        break;
    case FirmKind::Atm:
    case FirmKind::Hotel:
        a.start = QTime(0, 0);
        // QTime has no 24:00, so 23:59 stands for the end of a round-the-clock day.
        a.end = QTime(23, 59);
        if (kind == FirmKind::Hotel)
            days({1, 1, 1, 1, 1, 1, 1});
        break; // ATMs: days not stated
    case FirmKind::Culture:
        a.start = QTime(10, 0);
        a.end = QTime(22, 0);
        days({rnd.chance(0.3) ? 0 : 1, 1, 1, 1, 1, 1, 1});
        break;
    case FirmKind::Education:
        a.start = QTime(rnd.chance(0.5) ? 7 : 8, 0);
        a.end = QTime(19, 0);
        days({1, 1, 1, 1, 1, -1, 0});
        break;
    }
    // Runs after the switch so that it overrides the hours of any kind. A default QTime is null,
    // meaning not stated; the days set above are kept.
    if (rnd.chance(0.05)) // some addresses state no hours at all
        a.start = a.end = a.breakStart = a.breakEnd = QTime();
}

const char *const kOrientirs[] = {
    "вход со двора", "вход с торца", "рядом с остановкой", "цокольный этаж", "напротив рынка", "второй подъезд",
};
const char *const kDepartments[] = {
    "Отдел продаж", "Бухгалтерия", "Приёмная", "Сервисный центр", "Склад", "Отдел кадров", "Филиал",
};
const char *const kRemarks[] = {
    "Вход со двора, вывеска на торце здания.",
    "Скидка 5% по дисконтной карте «Градник».",
    "Доставка по городу бесплатно при заказе от 1000 рублей.",
    "Работает без перерыва в декабре.",
    "Принимают к оплате банковские карты.",
    "Есть парковка для посетителей.",
    "Запись по телефону, приём без очереди для ветеранов.",
    "Организация переехала с прежнего адреса в прошлом году.",
};

QString sloganFor(Random &rnd, FirmKind kind)
{
    static const char *const food[] = {"Вкусно, как дома!", "Бизнес-ланч с 12 до 15", "Кухня до последнего гостя", "Скидка 10% именинникам"};
    static const char *const shop[] = {"Всё для вас — каждый день!", "Низкие цены без выходных", "Новая коллекция уже в продаже", "Доставка по городу"};
    static const char *const office[] = {"Надёжный партнёр с 1998 года", "Работаем на результат", "Консультация бесплатно", "Быстро. Честно. Недорого."};
    static const char *const service[] = {"Мастера с опытом", "Гарантия на все работы", "Запись онлайн", "Ждём вас без выходных"};
    // One slogan is picked whatever the kind; kinds without a list of their own share the office
    // one.
    switch (kind) {
    case FirmKind::Food:
        return utf(rnd.pick(food));
    case FirmKind::Shop:
    case FirmKind::Auto:
        return utf(rnd.pick(shop));
    case FirmKind::Service:
    case FirmKind::Medical:
        return utf(rnd.pick(service));
    default:
        return utf(rnd.pick(office));
    }
}

// Fills one Directory from one City in a single run of build(). The building pools, the address
// counter and the tally of addresses per building are filled along the way and used by later
// steps, so an object serves for one build only. It keeps references, so both the city and the
// directory must outlive it.
class DirectoryBuilder
{
public:
    // The generator gets its own seed, derived from the city's: seed 1 gives 1000014. The
    // directory thus repeats for the same city and depends on no generator state left over from
    // the layout.
    DirectoryBuilder(const City &city, Directory &dir) : m_city(city), m_dir(dir), m_rnd(city.seed * 1000003 + 11) {}

    void build();

private:
    int pickBuilding(FirmKind kind);
    FirmAddress makeAddress(const Firm &firm, int building, bool useCorner);
    Firm &newFirm(int category, const QString &name);
    QString nameFrom(const Category &c);
    void addWebAndMail(Firm &f);
    void addLinks(Firm &f);
    void addFacts();

    const City &m_city;
    Directory &m_dir;
    Random m_rnd;
    // Indices into m_city.buildings, one pool per group of firm kinds. An index may be entered
    // twice to raise the building's chance of being picked.
    std::vector<int> m_shops, m_offices, m_industry, m_auto, m_atm, m_all;
    int m_nextAddress = 1;
    // Grows by one per address, so a firm with three departments in one building adds 3.
    std::map<int, int> m_firmsAt; // building -> firms listed there
};

// Maps the kind to a pool and draws from it. A small city may have no building of the wanted sort,
// and then any building with an address will do.
int DirectoryBuilder::pickBuilding(FirmKind kind)
{
    const std::vector<int> *pool = &m_all;
    switch (kind) {
    case FirmKind::Food:
    case FirmKind::Shop:
    case FirmKind::Service:
    case FirmKind::Medical:
    case FirmKind::Culture:
        pool = &m_shops;
        break;
    case FirmKind::Office:
    case FirmKind::Government:
    case FirmKind::Hotel:
    case FirmKind::Education:
        pool = &m_offices;
        break;
    case FirmKind::Industry:
        pool = &m_industry;
        break;
    case FirmKind::Auto:
        pool = &m_auto;
        break;
    case FirmKind::Atm:
        pool = &m_atm;
        break;
    }
    if (pool->empty())
        pool = &m_all;
    return m_rnd.pick(*pool);
}

// Builds one address of the firm and counts it for the building. IDs run on through the whole
// directory, not per firm.
FirmAddress DirectoryBuilder::makeAddress(const Firm &firm, int building, bool useCorner)
{
    const Building &b = m_city.buildings[size_t(building)];
    FirmAddress a;
    a.id = m_nextAddress++;
    a.building = building;
    // The second address is used only when asked for and when the building has both a corner
    // street and a second number; otherwise the front address stands, so useCorner is just a wish.
    const bool corner = useCorner && b.corner.street >= 0 && !b.house1.isEmpty();
    a.street = streetTableId(m_city.streets[size_t(corner ? b.corner.street : b.front.street)]);
    a.house = corner ? b.house1 : b.house;
    const int prefix = m_city.districts[size_t(b.district)].phonePrefix;
    switch (firm.kind) {
    case FirmKind::Office:
    case FirmKind::Government:
        // The number is made of floor and room: floor 3, room 7 gives "оф. 307". max(1, floors)
        // keeps the range valid for a building with 0 floors.
        if (m_rnd.chance(0.8))
            a.office = QStringLiteral("оф. %1").arg(m_rnd.between(1, std::max(1, b.floors)) * 100 + m_rnd.between(1, 20));
        break;
    case FirmKind::Medical:
    case FirmKind::Service:
        if (m_rnd.chance(0.3))
            a.office = QStringLiteral("каб. %1").arg(m_rnd.between(1, 40));
        break;
    case FirmKind::Shop:
    case FirmKind::Food:
        if (m_rnd.chance(0.2))
            a.office = m_rnd.chance(0.5) ? QStringLiteral("1 этаж") : QStringLiteral("павильон %1").arg(m_rnd.between(1, 60));
        break;
    default:
        break;
    }
    // Cash machines get neither phone nor fax. For the others a landline starts with the prefix of
    // the building's district, so the number fits the address.
    if (firm.kind != FirmKind::Atm) {
        a.phone = m_rnd.chance(0.1) ? mobileNumber(m_rnd) : phoneNumber(m_rnd, prefix);
        if (m_rnd.chance(0.25))
            a.phone += QStringLiteral(", ") + phoneNumber(m_rnd, prefix);
        if (m_rnd.chance(0.06))
            a.phone += QStringLiteral(", ") + mobileNumber(m_rnd);
        // The kind is tested before the chance, so other kinds spend no random draw here.
        if ((firm.kind == FirmKind::Office || firm.kind == FirmKind::Government || firm.kind == FirmKind::Industry) && m_rnd.chance(0.45))
            a.fax = phoneNumber(m_rnd, prefix);
    }
    if (m_rnd.chance(0.12))
        a.orientir = utf(m_rnd.pick(kOrientirs));
    setHours(m_rnd, firm.kind, a);
    // addFacts() later reads this tally to find the busy buildings.
    ++m_firmsAt[building];
    return a;
}

// The category is an index into m_dir.categories, not a category ID. The returned reference points
// into m_dir.firms and becomes invalid when the next firm is added, so a caller must finish with
// it first.
Firm &DirectoryBuilder::newFirm(int category, const QString &name)
{
    Firm f;
    // IDs start at 1 and follow the position: the firm at index 0 has ID 1.
    f.id = int(m_dir.firms.size()) + 1;
    f.category = category;
    f.kind = m_dir.categories[size_t(category)].kind;
    f.name = name.left(128);
    f.rating = 100;
    // The limits on saturation and value, out of 255, keep the colour away from grey, black and
    // glaring tones.
    f.colour = QColor::fromHsv(m_rnd.between(0, 359), m_rnd.between(120, 220), m_rnd.between(130, 210));
    f.slogan = sloganFor(m_rnd, f.kind);
    m_dir.firms.push_back(f);
    return m_dir.firms.back();
}

// Fills the markers of a random pattern of the category. Every replacement is computed even when
// its marker is absent, so putting another marker into a pattern does not by itself shift the
// random sequence. A marker that occurs twice gets the same text both times.
QString DirectoryBuilder::nameFrom(const Category &c)
{
    QString p = c.patterns.isEmpty() ? QStringLiteral("%C") : m_rnd.pick(std::vector<QString>(c.patterns.begin(), c.patterns.end()));
    // One district serves %DD, %DG and %P, so the district's name and the postal number in a
    // firm's name agree with each other.
    const District &d = m_rnd.pick(m_city.districts);
    // With the district "Центральный", %DD becomes "Центральному" and %DG "Центрального".
    p.replace(QStringLiteral("%DD"), declined(d.name, true));
    p.replace(QStringLiteral("%DG"), declined(d.name, false));
    p.replace(QStringLiteral("%W"), words::single(m_rnd));
    p.replace(QStringLiteral("%A"), words::adjectiveNoun(m_rnd));
    p.replace(QStringLiteral("%C"), QStringLiteral("ООО «%1»").arg(words::company(m_rnd)));
    p.replace(QStringLiteral("%S"), words::surname(m_rnd, m_rnd.chance(0.4)) + QLatin1Char(' ') + words::initials(m_rnd));
    p.replace(QStringLiteral("%B"), words::bank(m_rnd));
    p.replace(QStringLiteral("%N"), QString::number(m_rnd.between(1, 40)));
    p.replace(QStringLiteral("%P"), QString::number(d.mailBase + m_rnd.between(0, 15)));
    static const char *const departments[] = {"архитектуры и градостроительства", "образования", "социальной защиты населения",
                                              "жилищно-коммунального хозяйства", "культуры"};
    p.replace(QStringLiteral("%G"), utf(m_rnd.pick(departments)));
    return p;
}

void DirectoryBuilder::addWebAndMail(Firm &f)
{
    if (f.kind == FirmKind::Atm)
        return;
    // Only the part in quotes is transliterated, which keeps the legal form (ООО and the like) out
    // of the domain.
    QString domain = words::translit(quoted(f.name));
    // A name that leaves nothing after transliteration gets no site and no mail.
    if (domain.isEmpty())
        return;
    // A suffix in 30% of cases makes it less likely that firms of the same name share a domain.
    if (m_rnd.chance(0.3))
        domain += m_rnd.chance(0.5) ? QStringLiteral("-nsk") : QString::number(m_rnd.between(1, 99));
    if (m_rnd.chance(0.55))
        f.www = (QStringLiteral("www.") + domain + QStringLiteral(".ru")).left(64);
    // With a site the mail box sits on the firm's own domain; without one the domain text becomes
    // the box name at a public mail service. Both fields are cut to 64 characters.
    if (m_rnd.chance(0.7))
        f.email = (f.www.isEmpty() ? domain + QStringLiteral("@mail.ru") : QStringLiteral("info@") + domain + QStringLiteral(".ru")).left(64);
}

void DirectoryBuilder::addLinks(Firm &f)
{
    const Category &main = m_dir.categories[size_t(f.category)];
    // The firm's own category always comes first. Links hold category IDs, while f.category is an
    // index, hence the detour through main.
    f.links.push_back({main.id, false});
    // A related category from the same branch, and now and then the branch itself, which the
    // card leaves out (Child).
    if (m_rnd.chance(0.25)) {
        std::vector<int> siblings;
        // A sibling must be a leaf under the same parent and must not stand for a facility, so a
        // chance link never puts a shop among the schools or hospitals.
        for (const Category &c : m_dir.categories)
            if (c.parent == main.parent && c.leaf && c.id != main.id && c.facility == Facility::None)
                siblings.push_back(c.id);
        if (!siblings.empty())
            f.links.push_back({m_rnd.pick(siblings), false});
    }
    // Only a positive parent is a real branch; a category at the top has none to link to.
    if (main.parent > 0 && m_rnd.chance(0.2))
        f.links.push_back({main.parent, true});
}

// Runs last in build(), since it needs the final tally of addresses, and writes one facts record
// per numbered building that has a map object.
void DirectoryBuilder::addFacts()
{
    // Names for the buildings where many firms sit: shopping and business centres.
    std::vector<std::pair<int, int>> busy(m_firmsAt.begin(), m_firmsAt.end());
    // Most addresses first; equal counts are ordered by building index, so the same city always
    // hands out the names in the same order.
    std::sort(busy.begin(), busy.end(), [](const auto &a, const auto &b) { return a.second > b.second || (a.second == b.second && a.first < b.first); });
    std::map<int, QString> names;
    // As the list is sorted, the loop can stop at the first building with fewer than 3 addresses.
    // The limit of 40 counts places in the list, so buildings skipped for having a name use it up
    // too.
    for (size_t k = 0; k < busy.size() && k < 40 && busy[k].second >= 3; ++k) {
        const Building &b = m_city.buildings[size_t(busy[k].first)];
        if (!b.name.isEmpty())
            continue;
        // Commercial and historic buildings become shopping centres, all others business centres.
        names[busy[k].first] = (b.use == BuildingUse::Commercial || b.use == BuildingUse::Historic ? QStringLiteral("Торговый центр «%1»")
                                                                                                   : QStringLiteral("Бизнес-центр «%1»"))
                                   .arg(words::single(m_rnd));
    }
    for (size_t i = 0; i < m_city.buildings.size(); ++i) {
        const Building &b = m_city.buildings[i];
        if (b.house.isEmpty() || b.objectId == 0)
            continue;
        BuildingFacts f;
        f.objectId = b.objectId;
        // Industrial buildings are recorded with 0 floors, whatever the layout gave them.
        f.floors = b.use == BuildingUse::Industrial ? 0 : b.floors;
        // The post office follows the block within the district: block 32 gives mailBase + 2, as
        // 32 % 15 is 2. A building outside any block gets the base itself.
        f.mailIndex = m_city.districts[size_t(b.district)].mailBase + (b.block >= 0 ? b.block % 15 : 0);
        // A name from the map wins over an invented one; buildings with neither keep an empty
        // name.
        f.name = !b.name.isEmpty() ? b.name : names.count(int(i)) ? names[int(i)] : QString();
        m_dir.facts.push_back(f);
    }
}

// The order of the steps matters: newFirm() needs the categories, pickBuilding() needs the pools,
// and the crowd of firms only fills up what institutions and agencies leave of the total.
void DirectoryBuilder::build()
{
    m_dir.categories = buildCategories();
    for (size_t i = 0; i < m_city.buildings.size(); ++i) {
        const Building &b = m_city.buildings[i];
        // A building without a number or a front street could not give an address, so it enters no
        // pool.
        if (b.house.isEmpty() || b.front.street < 0)
            continue;
        const int index = int(i);
        m_all.push_back(index);
        switch (b.use) {
        case BuildingUse::Commercial:
            m_shops.push_back(index);
            // Entered twice: with one commercial, one historic and one tower building, the
            // commercial one holds 2 of the 4 office entries.
            m_offices.push_back(index);
            m_offices.push_back(index);
            m_atm.push_back(index);
            break;
        case BuildingUse::Historic:
            m_shops.push_back(index);
            m_offices.push_back(index);
            m_atm.push_back(index);
            break;
        case BuildingUse::Panel:
        case BuildingUse::Tower:
            m_shops.push_back(index);
            if (b.use == BuildingUse::Tower)
                m_offices.push_back(index);
            break;
        case BuildingUse::Industrial:
            m_industry.push_back(index);
            m_auto.push_back(index);
            break;
        case BuildingUse::Private:
            // One private house in twenty can host a car business, next to the industrial sites.
            if (m_rnd.chance(0.05))
                m_auto.push_back(index);
            break;
        case BuildingUse::Public:
        case BuildingUse::Transport:
            m_atm.push_back(index);
            break;
        }
    }

    // The institutions of the map, under the categories that list them.
    for (size_t i = 0; i < m_city.buildings.size(); ++i) {
        const Building &b = m_city.buildings[i];
        if (b.facility == Facility::None || b.house.isEmpty())
            continue;
        int category = -1;
        // The first category with the same facility is taken; an institution that no category
        // lists gets no firm.
        for (size_t c = 0; c < m_dir.categories.size() && category < 0; ++c)
            if (m_dir.categories[c].facility == b.facility)
                category = int(c);
        if (category < 0)
            continue;
        Firm &f = newFirm(category, b.name);
        // Institutions of the map get 50 in place of the 100 that newFirm() sets.
        f.rating = 50;
        f.addresses.push_back(makeAddress(f, int(i), false));
        if (b.facility == Facility::Administration)
            f.www = QStringLiteral("www.novorechinsk-adm.ru");
        else
            addWebAndMail(f);
        addLinks(f);
    }

    // The real-estate agencies (the real-estate section refers to them).
    int agencyCategory = -1;
    // The category is found by its exact name, so a rename in buildCategories() has to be made
    // here too.
    for (size_t c = 0; c < m_dir.categories.size(); ++c)
        if (m_dir.categories[c].name == QStringLiteral("Агентства недвижимости"))
            agencyCategory = int(c);
    for (int k = 0; k < m_city.params.agencies; ++k) {
        Firm &f = newFirm(agencyCategory, nameFrom(m_dir.categories[size_t(agencyCategory)]));
        f.addresses.push_back(makeAddress(f, pickBuilding(f.kind), false));
        addWebAndMail(f);
        addLinks(f);
        Agency a;
        // An index into m_dir.firms, counted from 0, and so one less than the firm's ID. Firms
        // must therefore not be reordered afterwards.
        a.firm = int(m_dir.firms.size()) - 1;
        m_dir.realEstate.agencies.push_back(a);
    }

    // Everybody else, spread over the categories by weight.
    std::vector<double> weights;
    for (const Category &c : m_dir.categories)
        weights.push_back(c.leaf ? c.weight : 0);
    // The target includes the firms added above; if they already reach it, the loop does not run.
    while (int(m_dir.firms.size()) < m_city.params.firms) {
        const int category = m_rnd.weighted(weights);
        const Category &c = m_dir.categories[size_t(category)];
        Firm &f = newFirm(category, nameFrom(c));
        const double u = m_rnd.unit();
        // A single draw decides: 78% of firms have one address, 14% two, 5% three and 3% four to
        // eight. A draw of 0.95, for instance, gives three.
        int count = u < 0.78 ? 1 : u < 0.92 ? 2 : u < 0.97 ? 3 : m_rnd.between(4, 8);
        // Cash machines replace that count with one of 1 to 5 places.
        if (f.kind == FirmKind::Atm)
            count = m_rnd.between(1, 5);
        // Only an office or a government body with several addresses can be split into
        // departments, and then in 35% of cases.
        const bool departments = count > 1 && (f.kind == FirmKind::Office || f.kind == FirmKind::Government) && m_rnd.chance(0.35);
        const int first = pickBuilding(f.kind);
        for (int k = 0; k < count; ++k) {
            // Departments of one office sit in the same building; branches anywhere.
            const int building = departments ? first : k == 0 ? first : pickBuilding(f.kind);
            FirmAddress a = makeAddress(f, building, m_rnd.chance(0.5));
            if (departments)
                a.department = utf(kDepartments[size_t(k) % std::size(kDepartments)]);
            f.addresses.push_back(a);
        }
        addWebAndMail(f);
        addLinks(f);
        if (m_rnd.chance(0.03))
            f.remark = utf(m_rnd.pick(kRemarks));
    }
    // At least one comment of the publisher, whatever the size.
    if (std::none_of(m_dir.firms.begin(), m_dir.firms.end(), [](const Firm &f) { return !f.remark.isEmpty(); }))
        m_dir.firms.back().remark = utf(kRemarks[0]);
    // One firm without any address (a phone-only service) keeps the card's address-less form in use.
    for (Firm &f : m_dir.firms)
        if (f.kind == FirmKind::Office && f.addresses.size() == 1 && f.category >= 0 &&
            m_dir.categories[size_t(f.category)].facility == Facility::None && f.name.startsWith(QStringLiteral("Такси"))) {
            // Only the first match is emptied; if no such firm came up, every firm keeps its
            // addresses.
            f.addresses.clear();
            break;
        }
    addFacts();
}

} // namespace

void buildDirectory(const City &city, Directory &dir)
{
    // The builder lives for this one call. dir should arrive without firms, agencies or facts, as
    // these are appended and firm IDs are counted from the size of the list; the categories are
    // replaced.
    DirectoryBuilder(city, dir).build();
}

} // namespace democity
