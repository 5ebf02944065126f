/*
 * Fills a new publisher database from a finished city model, its directory and its map, all in one
 * transaction. writePublisherDatabase creates the file and the tables that the data module
 * declares for BASE, then lets Writer go through the subject areas one after another. Each step
 * asks for its tables by name and gets a TableWriter, which holds the prepared INSERT and the
 * values of the current row. The tables must exist before a TableWriter is made, because its
 * statement is prepared against them. Errors travel upwards as text, from TableWriter through
 * Writer to the caller's string.
 */
#include "DatabaseWriter.h"

#include "DataMod.h"
#include "MapBuilder.h"
#include "TableEngine.h"
#include "TableSql.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>

#include <memory>

namespace democity {

namespace {


// Inserts rows into one declared table through one prepared statement. Values are converted to
// their stored form by the table layer's rules and always bound.
class TableWriter
{
public:
    // Keeps references to the database and the table definition, so both must outlive the writer.
    // The column list, the question marks and m_values all follow the order of def.Fields, which
    // lets one field index serve for all three.
    TableWriter(TDatabase &db, const TTableDef &def, const QDate &published)
        : m_db(db), m_def(def), m_values(def.Fields.size()), m_modified(published, QTime(10, 0))
    {
        QStringList names, marks;
        for (const TFieldDef &f : def.Fields) {
            // Quoting is needed here: the weekday columns are named with bare digits, and a table
            // name such as Main.ADT would otherwise be read as a table ADT in a schema Main.
            names << tablesql::quoteIdentifier(f.Name);
            marks << QStringLiteral("?");
        }
        m_sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(tablesql::quoteIdentifier(def.TableName), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        m_stmt = std::make_unique<tablesql::Statement>(db.handle(), m_sql);
    }

    bool ok() const { return m_stmt && m_stmt->ok(); }
    int field(const char *name) const { return m_def.fieldIndex(QString::fromLatin1(name)); }
    void set(int index, const QVariant &value)
    {
        // A negative index means the table has no such field, and the value is then dropped
        // without an error. A misspelt field name therefore shows up only as an empty column.
        if (index >= 0)
            m_values[size_t(index)] = value;
    }
    void set(const char *name, const QVariant &value) { set(field(name), value); }

    // Writes the row (DateModify is filled in when the table has it) and clears the values.
    bool insert()
    {
        if (!ok()) {
            m_error = QStringLiteral("%1: %2").arg(m_def.TableName, QString::fromUtf8(sqlite3_errmsg(m_db.handle())));
            return false;
        }
        // The lookup waits for the first insert and runs once: -1 means not looked up yet, -2 that
        // there is nothing to fill in. A DateModify of another type than DateTime also gives -2
        // and is left to the caller.
        if (m_dateModify == -1) {
            // The same moment in every row: converted to its stored form once.
            const int f = field("DateModify");
            m_dateModify = f >= 0 && m_def.Fields[size_t(f)].Type == TFieldType::DateTime ? f : -2;
            if (m_dateModify >= 0)
                tabletypes::toStorage(m_def.Fields[size_t(f)], m_modified, m_dateStored);
        }
        std::vector<QVariant> stored(m_values.size());
        for (size_t i = 0; i < m_values.size(); ++i)
            if (int(i) == m_dateModify && m_values[i].isNull())
                stored[i] = m_dateStored;
            else if (!tabletypes::toStorage(m_def.Fields[i], m_values[i], stored[i])) {
                m_error = QStringLiteral("%1.%2: значение не подходит к типу поля").arg(m_def.TableName, m_def.Fields[i].Name);
                return false;
            }
        sqlite3_stmt *stmt = m_stmt->get();
        // SQLite refuses to bind to a statement that has been stepped and not reset, so the reset
        // has to come before the new values.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (tablesql::bindValues(stmt, stored) != SQLITE_OK || sqlite3_step(stmt) != SQLITE_DONE) {
            m_error = QStringLiteral("%1: %2").arg(m_def.TableName, QString::fromUtf8(sqlite3_errmsg(m_db.handle())));
            return false;
        }
        // Every row starts empty, so a field left unset becomes null and does not inherit the
        // previous row's value. Constants must therefore be set again for each row. After a failed
        // insert the values stay.
        for (QVariant &v : m_values)
            v = QVariant();
        return true;
    }
    QString error() const { return m_error; }

private:
    TDatabase &m_db;
    const TTableDef &m_def;
    std::vector<QVariant> m_values;
    QString m_sql;
    std::unique_ptr<tablesql::Statement> m_stmt;
    QDateTime m_modified; // DateModify of every row
    int m_dateModify = -1; // field of DateModify; -2 when the table has none
    QVariant m_dateStored;
    QString m_error;
};

// A negative day is unknown and stored as null, 0 as false and anything above as true.
QVariant day(int value) { return value < 0 ? QVariant() : QVariant(value != 0); }
// Only an unset time becomes null; midnight, QTime(0, 0), is a real time in Qt and is stored as
// such.
QVariant time(const QTime &t) { return t.isNull() ? QVariant() : QVariant(t); }
QVariant bytes(const QByteArray &b) { return b.isEmpty() ? QVariant() : QVariant(b); }

// Holds only references, so the database, the data module and the content must live until run()
// returns. The city and directory pointers in the content are used without a check and must be
// set.
class Writer
{
public:
    Writer(TDatabase &db, const TDM &dm, const DatabaseContent &content) : m_db(db), m_dm(dm), m_c(content) {}
    bool run();
    QString error() const { return m_error; }

private:
    // Finds the declaration among the tables of BASE and prepares its INSERT. A null result means
    // m_error already holds the message, so callers just return false.
    std::unique_ptr<TableWriter> table(const char *name)
    {
        const TTableDef *def = m_dm.TableDeclaration(QStringLiteral("BASE"), QString::fromLatin1(name));
        if (!def) {
            m_error = QStringLiteral("таблица %1 не объявлена в модуле данных").arg(QString::fromLatin1(name));
            return nullptr;
        }
        auto w = std::make_unique<TableWriter>(m_db, *def, m_c.city->published);
        if (!w->ok()) {
            m_error = QStringLiteral("%1: %2").arg(QString::fromLatin1(name), QString::fromUtf8(sqlite3_errmsg(m_db.handle())));
            return nullptr;
        }
        return w;
    }
    // Takes over the writer's message before the writer goes out of scope. It returns false so
    // that a step can end with "return fail(...)".
    bool fail(const TableWriter &w)
    {
        m_error = w.error();
        return false;
    }

    bool project();
    bool dictionaries();
    bool firms();
    bool advertising();
    bool mapTables();
    bool transport();
    bool realEstate();

    TDatabase &m_db;
    const TDM &m_dm;
    const DatabaseContent &m_c;
    QString m_error;
};

// Writes a single row that carries the map itself together with the settings for showing it.
bool Writer::project()
{
    auto w = table("Data.adt");
    if (!w)
        return false;
    const City &city = *m_c.city;
    w->set("DATA", m_c.mapBlob);
    w->set("NAMEPROJECT", QStringLiteral("Градник: %1").arg(city.name));
    w->set("DATE_PUBLIC", m_c.city->published);
    // The data is marked as valid for one year: published on 1 June 2025, it ends on 1 June 2026.
    w->set("DATE_END", m_c.city->published.addYears(1));
    w->set("PATHMAP", QString());
    // The settings window's preview: the city's eastern edge, where houses, streets and the
    // open ground (the map's background) show side by side.
    w->set("PointX", city.maxX);
    // Y grows to the south, so 0.4 lies a little north of the middle: for an extent of -1000 to
    // 1000 the point is at -200.
    w->set("PointY", city.minY + (city.maxY - city.minY) * 0.4);
    w->set("Scale", 20.0);
    w->set("MinScaleAddress", 150.0);
    w->set("MinScale3D", 299.0);
    w->set("FindScale", 300.0);
    w->set("View3DAngle", 45);
    w->set("ColorSelect", tcolor(255, 200, 60));
    w->set("ColorBackground", kMapBackground);
    w->set("ColorSearch", tcolor(230, 30, 30));
    w->set("TimeBlink", 5);
    w->set("ObjectView", 3);
    w->set("View3D", true);
    w->set("MinScale", 2.0);
    w->set("MaxScale", 2500.0);
    w->set("Fly", true);
    w->set("Month", m_c.city->published.month());
    w->set("Year", m_c.city->published.year());
    w->set("AutoUpdate", false);
    w->set("Clues", true);
    w->set("Spravka", bytes(m_c.help));
    return w->insert() || fail(*w);
}

// Writes the lists that other rows refer to by number: towns, streets and the directory's
// categories.
bool Writer::dictionaries()
{
    const City &city = *m_c.city;
    auto town = table("Town.ADT");
    if (!town)
        return false;
    town->set("ID", 1);
    town->set("NAME", city.name);
    if (!town->insert())
        return fail(*town);
    for (size_t k = 0; k < city.towns.size(); ++k) {
        // The city has ID 1, so the further towns start at 2. A building's town k is towns[k - 1]
        // and gets ID k + 1: town 1 is towns[0] with ID 2.
        town->set("ID", int(k + 2));
        town->set("NAME", city.towns[k]);
        if (!town->insert())
            return fail(*town);
    }
    auto street = table("Street.ADT");
    if (!street)
        return false;
    const int id = street->field("ID"), name = street->field("NAME"), count = street->field("Count"), rajon = street->field("Rajon_ID");
    // Counts the numbered buildings by the street they front on. The second number of a corner
    // building is not added to its other street, so each building counts once at most.
    std::vector<int> houses(city.streets.size(), 0);
    for (const Building &b : city.buildings)
        if (b.front.street >= 0 && !b.house.isEmpty())
            ++houses[size_t(b.front.street)];
    for (size_t i = 0; i < city.streets.size(); ++i) {
        street->set(id, streetTableId(city.streets[i]));
        street->set(name, city.streets[i].name);
        street->set(count, houses[i]);
        // Districts are indexes from 0 in the model and IDs from 1 in the tables. The same shift
        // is made in realEstate(), where Rajon.ADT numbers the districts by position, so the two
        // must change together. A street without a district gets null.
        street->set(rajon, city.streets[i].district >= 0 ? QVariant(city.streets[i].district + 1) : QVariant());
        if (!street->insert())
            return fail(*street);
    }
    auto kateg = table("Kateg.ADT");
    if (!kateg)
        return false;
    for (const Category &c : m_c.directory->categories) {
        kateg->set("ID", c.id);
        kateg->set("Link", c.parent);
        kateg->set("NAME", c.name);
        kateg->set("MinScale", 0.0);
        kateg->set("MaxScale", 0.0);
        kateg->set("Visible", true);
        kateg->set("Color", 0);
        kateg->set("Child", c.leaf ? 0 : 1);
        kateg->set("Synonym", c.synonym);
        if (!kateg->insert())
            return fail(*kateg);
    }
    return true;
}

// Writes each firm followed by its addresses, category links and remark, all tied to it by the
// firm's ID in their Link field.
bool Writer::firms()
{
    const Directory &dir = *m_c.directory;
    auto main = table("Main.ADT");
    auto address = table("Address.ADT");
    auto tovar = table("Tovar.ADT");
    auto remarks = table("Remarks.ADT");
    if (!main || !address || !tovar || !remarks)
        return false;
    // The field indexes are looked up once before the loops, so that the many rows of these tables
    // need no search by name.
    const int mId = main->field("ID"), mName = main->field("Name"), mWww = main->field("WWW"), mEmail = main->field("Email"),
              mFavorit = main->field("Favorit"), mRaiting = main->field("Raiting"), mReklama = main->field("ReklamaFlag"),
              mColor = main->field("FavoritColor"), mFirst = main->field("BannerFirstLoad"), mChosen = main->field("Chosen");
    const int aId = address->field("ID"), aLink = address->field("Link"), aTown = address->field("Town"), aStreet = address->field("Street"),
              aHouse = address->field("House"), aOffice = address->field("Office"), aPhone = address->field("Phone"),
              aFax = address->field("FAX"), aOrientir = address->field("Orientir"), aStart = address->field("StartWorkTime"),
              aEnd = address->field("EndWorkTime"), aBreak = address->field("StartPereryv"), aBreakEnd = address->field("EndPereryv"),
              aOtdel = address->field("OTDEL");
    int aDays[7];
    // The working days are seven fields named "1" to "7"; a.days[0] goes into field "1".
    for (int d = 0; d < 7; ++d)
        aDays[d] = address->field(QByteArray::number(d + 1).constData());
    const int tId = tovar->field("ID"), tLink = tovar->field("Link"), tKateg = tovar->field("KATEG"), tChild = tovar->field("Child");
    // One counter runs across all firms, so link IDs do not start again with the next firm. IDs
    // are given explicitly because automatic ones are switched off for this database.
    int tovarId = 1;
    // Indexed directly by firm ID, hence the extra slot: three firms with IDs 1 to 3 need four
    // entries, and entry 0 stays unused. Firm IDs, also those named by adverts, must not exceed
    // the number of firms.
    std::vector<bool> advertised(dir.firms.size() + 1, false);
    for (const Advert &a : dir.adverts)
        advertised[size_t(a.firm)] = true;
    for (const Firm &f : dir.firms) {
        main->set(mId, f.id);
        main->set(mName, f.name);
        main->set(mWww, f.www);
        main->set(mEmail, f.email);
        main->set(mFavorit, false);
        main->set(mRaiting, f.rating);
        main->set(mReklama, advertised[size_t(f.id)] ? 1 : 0);
        main->set(mColor, 0);
        main->set(mFirst, f.bannerFirstLoad);
        main->set(mChosen, 0);
        if (!main->insert())
            return fail(*main);
        for (const FirmAddress &a : f.addresses) {
            address->set(aId, a.id);
            address->set(aLink, f.id);
            // Firm addresses are all put in town 1, the city itself, as numbered by
            // dictionaries().
            address->set(aTown, 1);
            address->set(aStreet, a.street);
            address->set(aHouse, a.house);
            address->set(aOffice, a.office);
            address->set(aPhone, a.phone);
            address->set(aFax, a.fax);
            address->set(aOrientir, a.orientir);
            address->set(aStart, time(a.start));
            address->set(aEnd, time(a.end));
            address->set(aBreak, time(a.breakStart));
            address->set(aBreakEnd, time(a.breakEnd));
            for (int d = 0; d < 7; ++d)
                address->set(aDays[d], day(a.days[d]));
            address->set(aOtdel, a.department);
            if (!address->insert())
                return fail(*address);
        }
        for (const auto &[kateg, child] : f.links) {
            tovar->set(tId, tovarId++);
            tovar->set(tLink, f.id);
            tovar->set(tKateg, kateg);
            tovar->set(tChild, child);
            if (!tovar->insert())
                return fail(*tovar);
        }
        // A firm without a remark gets no row at all, not an empty one.
        if (!f.remark.isEmpty()) {
            remarks->set("Link", f.id);
            remarks->set("Text", f.remark);
            if (!remarks->insert())
                return fail(*remarks);
        }
    }
    return true;
}

// Writes the adverts, then the logos placed on the map; both name their firm in Link.
bool Writer::advertising()
{
    const Directory &dir = *m_c.directory;
    auto reklama = table("Reklama.ADT");
    if (!reklama)
        return false;
    for (const Advert &a : dir.adverts) {
        reklama->set("ID", a.id);
        reklama->set("Link", a.firm);
        reklama->set("TypeReklama", 1);
        reklama->set("Memo", a.memo);
        reklama->set("Banner", bytes(a.banner));
        // Each picture or article has a flag field beside it that tells whether the data is there.
        // An empty one is stored as null with flag 0, so both fields must be derived from the same
        // value.
        reklama->set("fBanner", a.banner.isEmpty() ? 0 : 1);
        reklama->set("VipBanner", bytes(a.vip));
        reklama->set("fVipBanner", a.vip.isEmpty() ? 0 : 1);
        reklama->set("BannerZastav", bytes(a.splash));
        reklama->set("fBannerZastav", a.splash.isEmpty() ? 0 : 1);
        reklama->set("BannerRotator", bytes(a.rotator));
        reklama->set("fBannerRotator", a.rotator.isEmpty() ? 0 : 1);
        reklama->set("BannerExit", bytes(a.exit));
        reklama->set("fBannerExit", a.exit.isEmpty() ? 0 : 1);
        reklama->set("BannerNedvi", bytes(a.nedvi));
        reklama->set("fBannerNedvi", a.nedvi.isEmpty() ? 0 : 1);
        reklama->set("Statja", bytes(a.statja));
        reklama->set("fStatja", a.statja.isEmpty() ? 0 : 1);
        if (!reklama->insert())
            return fail(*reklama);
    }
    auto logos = table("MapBanners.ADT");
    if (!logos)
        return false;
    for (const MapLogo &l : dir.logos) {
        logos->set("ID", l.id);
        logos->set("Link", l.firm);
        logos->set("Typ", l.typ);
        logos->set("X", l.x);
        logos->set("Y", l.y);
        logos->set("X1", l.x1);
        logos->set("Y1", l.y1);
        logos->set("Picture", l.picture);
        logos->set("NAME", l.name);
        if (!logos->insert())
            return fail(*logos);
    }
    return true;
}

// Writes the drawing categories of the map and the extra facts about buildings. The categories
// come from mapCategories(), called with the same city.
bool Writer::mapTables()
{
    auto kateg = table("MapKateg.ADT");
    auto addon = table("AddonInfo.ADT");
    if (!kateg || !addon)
        return false;
    for (const MapCategoryInfo &c : mapCategories(*m_c.city)) {
        kateg->set("ID", c.id);
        kateg->set("NAME", QString::fromUtf8(c.name));
        kateg->set("MinScale", c.minScale);
        kateg->set("MaxScale", c.maxScale);
        kateg->set("Visible", c.visible);
        kateg->set("Color", c.colour);
        kateg->set("LineColor", c.lineColour);
        kateg->set("Layer", c.layer);
        kateg->set("PenWidth", 1.0);
        kateg->set("PenStyle", 0);
        kateg->set("BrushStyle", 0);
        kateg->set("Border", true);
        kateg->set("Alpha", 255);
        kateg->set("MouseEvent", c.pickable);
        if (!kateg->insert())
            return fail(*kateg);
    }
    const int id = addon->field("ID"), level = addon->field("Level"), mail = addon->field("MailIndex"), name = addon->field("Name");
    for (const BuildingFacts &f : m_c.directory->facts) {
        // The row is keyed by the facts' objectId, not by a running number.
        addon->set(id, f.objectId);
        addon->set(level, f.floors);
        addon->set(mail, f.mailIndex);
        addon->set(name, f.name);
        if (!addon->insert())
            return fail(*addon);
    }
    return true;
}

bool Writer::transport()
{
    const City &city = *m_c.city;
    auto types = table("TypeTransport.ADT");
    auto routes = table("Transport.ADT");
    auto stops = table("Stop.ADT");
    auto links = table("StopMarch.ADT");
    if (!types || !routes || !stops || !links)
        return false;
    // The order must follow TransportType, whose values start at 1: index 2 gets ID 3, the value
    // of Tram, and the routes below store that value in Typ.
    const char *const typeNames[] = {"Автобус", "Троллейбус", "Трамвай", "Маршрутное такси"};
    for (int k = 0; k < 4; ++k) {
        types->set("ID", k + 1);
        types->set("Name", QString::fromUtf8(typeNames[k]));
        if (!types->insert())
            return fail(*types);
    }
    for (const Stop &s : city.stops) {
        // Stop IDs are those of the map objects and are set by the map builder, so the map must
        // have been built by now.
        stops->set("ID", s.id);
        stops->set("Name", s.name);
        if (!stops->insert())
            return fail(*stops);
    }
    int linkId = 1;
    for (const Route &r : city.routes) {
        routes->set("ID", r.id);
        routes->set("Typ", int(r.type));
        routes->set("Name", r.name);
        // A route lists its stops as indexes into city.stops, which are turned into stop IDs here.
        // Taking the first and last one requires a route with at least one stop.
        routes->set("Stop_Start", city.stops[size_t(r.stops.front())].id);
        routes->set("Stop_End", city.stops[size_t(r.stops.back())].id);
        routes->set("IdMap", r.mapId);
        if (!routes->insert())
            return fail(*routes);
        for (int s : r.stops) {
            // One row per stop of each route. No position is written, but the IDs rise in the
            // order of travel, so the loop order matters.
            links->set("ID", linkId++);
            links->set("LinkStop", city.stops[size_t(s)].id);
            links->set("March_ID", r.id);
            if (!links->insert())
                return fail(*links);
        }
    }
    return true;
}

// Writes the value lists first, then the agencies, the offers and the photos.
bool Writer::realEstate()
{
    const City &city = *m_c.city;
    const RealEstate &re = m_c.directory->realEstate;
    // Writes a plain list of names whose ID is the position counted from 1. Inserting a name in
    // the middle shifts the IDs of those after it, and rows that refer to them would then mean
    // something else.
    auto list = [&](const char *name, const QStringList &values) {
        auto w = table(name);
        if (!w)
            return false;
        for (int k = 0; k < values.size(); ++k) {
            w->set("ID", k + 1);
            w->set("Name", values[k]);
            if (!w->insert())
                return fail(*w);
        }
        return true;
    };
    QStringList districts;
    for (const District &d : city.districts)
        districts << d.name;
    // The chain stops at the first list that fails, with the message already in m_error.
    if (!list("Type_Nedvig.ADT", re.types) || !list("Nedvig_Material.ADT", re.materials) || !list("Type_Sanuzel.ADT", re.sanuzels) ||
        !list("Type_Appartment.ADT", re.appartments) || !list("Type_Balkon.ADT", re.balkons) ||
        !list("Type_House.ADT", re.houseTypes) || !list("Rajon.ADT", districts))
        return false;
    auto sdacha = table("TypeSdanya.ADT");
    if (!sdacha)
        return false;
    for (int k = 0; k < re.sdacha.size(); ++k) {
        sdacha->set("ID", k + 1);
        sdacha->set("Name", re.sdacha[k]);
        // Set by hand as day.month.year text, for example 01.06.2025, which is why this table does
        // not go through list(). It is repeated for each row because insert() clears the values.
        sdacha->set("DateModify", m_c.city->published.toString(QStringLiteral("dd.MM.yyyy")));
        if (!sdacha->insert())
            return fail(*sdacha);
    }
    auto firm = table("Firm.ADT");
    if (!firm)
        return false;
    for (const Agency &a : re.agencies) {
        firm->set("ID", a.id);
        firm->set("Name", a.name);
        firm->set("WWW", a.www);
        firm->set("EMAIL", a.email);
        firm->set("STREET", a.street);
        firm->set("HOUSE", a.house);
        firm->set("OFFICE", a.office);
        firm->set("Phone", a.phone);
        firm->set("Statja", bytes(a.statja));
        if (!firm->insert())
            return fail(*firm);
    }
    auto offers = table("Nedvigimost.ADT");
    if (!offers)
        return false;
    for (const Offer &o : re.offers) {
        offers->set("ID", o.id);
        offers->set("Type_Nedvig", o.type);
        offers->set("Rieltor", o.agency);
        offers->set("Rajon", o.district);
        offers->set("Street", o.street);
        offers->set("House", o.house);
        offers->set("LevelVsego", o.floors);
        offers->set("Level", o.floor);
        offers->set("Material", o.material);
        offers->set("Square_Sum", o.area);
        offers->set("Square_Live", o.living);
        offers->set("Square_Kitchen", o.kitchen);
        offers->set("Type_Sanuzel", o.sanuzel);
        offers->set("Type_Appartment", o.appartment);
        offers->set("Type_Balkon", o.balkon);
        offers->set("Type_Plan", o.plan);
        offers->set("Type_House", o.houseType);
        offers->set("Phone", o.phone);
        offers->set("Agent", o.agent);
        offers->set("Komnat", o.rooms);
        // A price of zero or less is stored as null, so a missing price does not look like a price
        // of 0.
        offers->set("Cena", o.price > 0 ? QVariant(o.price) : QVariant());
        offers->set("Sdacha", o.sdacha);
        offers->set("Novostroy", o.novostroy);
        if (!offers->insert())
            return fail(*offers);
    }
    auto house = table("Nedvigimost_photo.ADT");
    auto flat = table("Nedvigimost_KvartPhoto.ADT");
    if (!house || !flat)
        return false;
    for (const HousePhoto &p : re.housePhotos) {
        house->set("ID", p.id);
        house->set("Name", p.name);
        house->set("Street", p.street);
        house->set("House", p.house);
        house->set("Photo", p.photo);
        house->set("Info", p.info);
        if (!house->insert())
            return fail(*house);
    }
    for (const FlatPhoto &p : re.flatPhotos) {
        flat->set("ID", p.id);
        // Flat photos belong to one offer through Link, whereas the house photos above are stored
        // by street and house number.
        flat->set("Link", p.offer);
        flat->set("Photo", p.photo);
        if (!flat->insert())
            return fail(*flat);
    }
    return true;
}

bool Writer::run()
{
    // Each step runs only if the one before succeeded, so m_error keeps the first failing step's
    // message. The table writers are local to their steps, so none of them is left when the
    // transaction is committed.
    return project() && dictionaries() && firms() && advertising() && mapTables() && transport() && realEstate();
}

} // namespace

// Creates the database under a name that must not exist yet. Nothing here deletes the file after a
// failure, and another call with the same name is refused while it is there.
bool writePublisherDatabase(const QString &fileName, const QString &password, const DatabaseContent &content, QString &error)
{
    if (QFileInfo::exists(fileName)) {
        error = QStringLiteral("файл %1 уже существует").arg(fileName);
        return false;
    }
    // The data module's declarations are the schema; publisher keys are plain integers.
    TDM dm(QFileInfo(fileName).absolutePath());
    // Has to happen before the tables are created: CreateTable and the table writers both work
    // from the declarations held by dm.
    dm.FixPublisherKeyTypes();
    TDatabase db(QStringLiteral("BASE"));
    db.setDatabaseFileName(fileName);
    db.setPassword(password);
    db.setTempFilesDisabled(true);
    db.setAutoIncrementAllowed(false);
    // Merely opening a database is not enough: any status other than Created counts as a failure,
    // so rows are never added to existing data.
    if (db.Open(true) != TOpenStatus::Created) {
        error = QStringLiteral("не удалось создать базу %1: %2").arg(fileName, db.LastError());
        return false;
    }
    // Creating the tables and filling them share one transaction. SQLite would otherwise commit
    // every single INSERT by itself, which is far slower, and could leave part of the city in the
    // file.
    TTransaction transaction(db);
    if (!transaction.active()) {
        error = db.LastError();
        return false;
    }
    for (const TTableDeclaration &t : dm.TableDeclarations()) {
        // The data module also declares tables under other database names; those do not belong in
        // this file.
        if (t.DatabaseName != QLatin1String("BASE"))
            continue;
        if (!db.CreateTable(*t.Table)) {
            error = QStringLiteral("не удалось создать таблицу %1: %2").arg(t.Table->TableName, db.LastError());
            return false;
        }
    }
    Writer writer(db, dm, content);
    if (!writer.run()) {
        error = writer.error();
        return false;
    }
    if (!transaction.commit()) {
        error = QStringLiteral("не удалось сохранить базу %1: %2").arg(fileName, db.LastError());
        return false;
    }
    // Closed before returning success, so the caller can move the finished file into place.
    db.Close();
    return true;
}

} // namespace democity
