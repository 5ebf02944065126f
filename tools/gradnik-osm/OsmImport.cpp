/*
 * Runs a whole import: it checks the folders, reads the extract, builds the city, and writes the
 * map, database and settings. An earlier import can supply its IDs, plane origin and password, so
 * that the new folder continues it. Everything is written to a temporary folder beside the target
 * and renamed at the end, so a failure before the rename leaves no target folder. The ID file and
 * the origin in gradnik.ini are written here and read back by the next import, so the writing and
 * reading sides have to change together.
 */
#include "OsmImport.h"

#include "CityFolder.h"
#include "Directory.h"
#include "MapBuilder.h"
#include "OsmCityBuilder.h"
#include "RawDeflate.h"
#include "XemDictionary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QStringList>
#include <QTextStream>

#include <cmath>

namespace osmimport {

// importOsm writes all three keys, while readPrevious reads back just the origin pair, from which
// the projection can be built again.
const char *const kProjectionKey = "Geo/Projection";
const char *const kOriginLonKey = "Geo/OriginLongitude";
const char *const kOriginLatKey = "Geo/OriginLatitude";

namespace {

// The IDs given by an import, kept in its folder for the next one: "b<TAB>w123<TAB>45" for a
// building, "s<TAB>NAME<TAB>7" for a street.
const char *const kIdFile = "base/osm-ids.txt";

// Pairs the two building lists by index, relying on buildCity having removed the skipped buildings
// from the extract. Only objects of this import are recorded.
bool writeIds(const QString &folder, const democity::City &city, const OsmExtract &extract, QString *error)
{
    // QFile does not create directories, so the base folder has to exist by now; that is why this
    // runs after writeCityFolder.
    QFile file(QDir(folder).filePath(QString::fromLatin1(kIdFile)));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        if (error)
            *error = QStringLiteral("не удалось записать %1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    QTextStream out(&file);
    for (size_t i = 0; i < city.buildings.size() && i < extract.buildings.size(); ++i)
        out << "b\t" << keyText(extract.buildings[i].key) << '\t' << city.buildings[i].objectId << '\n';
    for (const democity::Street &s : city.streets)
        out << "s\t" << XemDictionary::normalize(s.name) << '\t' << s.id << '\n';
    // The stream buffers its text, so without the flush the check below could miss a failed write.
    out.flush();
    return file.error() == QFileDevice::NoError;
}

// Does not report failure: a missing file or an unusable line just means fewer remembered IDs, and
// those objects are numbered as new.
IdMemory readPrevious(const QString &folder)
{
    IdMemory m;
    QFile file(QDir(folder).filePath(QString::fromLatin1(kIdFile)));
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&file);
        QString line;
        while (in.readLineInto(&line)) {
            const QStringList parts = line.split(QLatin1Char('\t'));
            if (parts.size() != 3)
                continue;
            bool ok = false;
            const int id = parts[2].toInt(&ok);
            if (!ok || id < 0)
                continue;
            // Buildings keep IDs 1 to 1,999,999 and streets 0 to 32766. The upper limits leave
            // room for buildCity to add one to the highest ID without overflow.
            if (parts[0] == QLatin1String("b") && id > 0 && id < kFirstOtherObjectId)
                m.buildings.insert(parts[1], id);
            else if (parts[0] == QLatin1String("s") && id < 32767)
                m.streets.insert(parts[1], int16_t(id));
        }
    }
    QSettings ini(QDir(folder).filePath(QStringLiteral("gradnik.ini")), QSettings::IniFormat);
    bool okLon = false, okLat = false;
    const double lon = ini.value(QString::fromLatin1(kOriginLonKey)).toDouble(&okLon);
    const double lat = ini.value(QString::fromLatin1(kOriginLatKey)).toDouble(&okLat);
    // The origin counts only as a complete pair within range; a missing key fails the number
    // conversion, and buildCity then uses the centre of the extract.
    if (okLon && okLat && std::abs(lon) <= 180 && std::abs(lat) <= 90)
        m.origin = std::make_pair(lon, lat);
    return m;
}

} // namespace

bool importOsm(const ImportOptions &options, ImportSummary *summary, QString *error)
{
    // Returns false so that a check can set the message and leave the function in one statement.
    auto failed = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    const QFileInfo outInfo(options.outDir);
    if (options.outDir.isEmpty())
        return failed(QStringLiteral("не указана папка города"));
    // The final rename needs a free name, so this is checked before the long read starts.
    if (outInfo.exists())
        return failed(QStringLiteral("папка %1 уже существует: укажите новую папку").arg(options.outDir));
    const QString parent = outInfo.absolutePath();
    // The temporary folder is created in this parent, so it has to exist already.
    if (!QFileInfo(parent).isDir())
        return failed(QStringLiteral("папка %1 не существует").arg(parent));
    IdMemory previous;
    QString password;
    if (!options.previous.isEmpty()) {
        if (!QFileInfo(QDir(options.previous).filePath(QStringLiteral("base/data.dat"))).isFile())
            return failed(QStringLiteral("в папке %1 нет прежнего импорта (base/data.dat)").arg(options.previous));
        previous = readPrevious(options.previous);
        password = democity::folderPassword(options.previous);
    }

    OsmExtract extract;
    if (!readOsmFile(options.input, options.box, extract, options.progress, error))
        return false;
    if (options.progress)
        options.progress(QStringLiteral("построение города..."));
    democity::City city;
    CityBuildStats stats;
    if (!buildCity(extract, options.name, previous, city, stats, error))
        return false;
    // Checked on the city rather than the extract, because objects too far from the centre have
    // been dropped by now.
    if (city.roads.empty() && city.buildings.empty() && city.areas.empty() && city.lines.empty() && city.places.empty() &&
        city.districts.empty())
        return failed(QStringLiteral("в выгрузке нет ни улиц, ни зданий, ни других объектов карты"));

    if (options.progress)
        options.progress(QStringLiteral("запись карты и базы..."));
    democity::MapStats mapStats;
    const QByteArray stream = democity::buildMapStream(city, &mapStats);
    democity::Directory directory; // firms, transport and real estate come from their own steps

    // Built in a temporary folder beside OUT_DIR, renamed once complete.
    QTemporaryDir temp(QDir(parent).filePath(outInfo.fileName() + QStringLiteral(".part-XXXXXX")));
    if (!temp.isValid())
        return failed(QStringLiteral("не удалось создать временную папку в %1").arg(parent));
    // Empty when there is no earlier import or when its folder yielded no password; a new one is
    // made in both cases.
    const bool newPassword = password.isEmpty();
    if (newPassword)
        password = democity::freshPassword();
    democity::DatabaseContent content;
    // The content holds pointers to these local objects, so both have to live until
    // writeCityFolder returns.
    content.city = &city;
    content.directory = &directory;
    content.mapBlob = xem::rawDeflate(stream);
    QString why;
    if (!democity::writeCityFolder(temp.path(), password, true, content, &why))
        return failed(why);
    {
        // The block ends the QSettings object before the folder is renamed, so it cannot write to
        // the old path afterwards.
        QSettings ini(QDir(temp.path()).filePath(QStringLiteral("gradnik.ini")), QSettings::IniFormat);
        ini.setValue(QString::fromLatin1(kProjectionKey), city.geo.projection);
        ini.setValue(QString::fromLatin1(kOriginLonKey), city.geo.originLon);
        ini.setValue(QString::fromLatin1(kOriginLatKey), city.geo.originLat);
        // setValue may only change values in memory; sync writes them out, which makes the status
        // check meaningful.
        ini.sync();
        if (ini.status() != QSettings::NoError)
            return failed(QStringLiteral("не удалось записать gradnik.ini"));
    }
    if (!writeIds(temp.path(), city, extract, error))
        return false;
    if (!QDir().rename(temp.path(), options.outDir))
        return failed(QStringLiteral("не удалось переименовать %1 в %2").arg(temp.path(), options.outDir));
    // The folder now lives under its final name, so the destructor must no longer try to remove
    // the temporary one.
    temp.setAutoRemove(false);

    if (summary) {
        ImportSummary &s = *summary;
        s.counts = extract.counts;
        s.roads = int64_t(city.roads.size());
        s.streets = int64_t(city.streets.size());
        s.buildings = int64_t(city.buildings.size());
        // The count is added to the value already in the summary, while the other fields are
        // overwritten, so callers should pass a fresh one.
        for (const democity::Building &b : city.buildings)
            s.addresses += b.house.isEmpty() ? 0 : 1;
        s.areas = int64_t(city.areas.size());
        s.lines = int64_t(city.lines.size());
        s.districts = int64_t(city.districts.size());
        // The city itself is not in city.towns, hence the extra one: two other towns are reported
        // as 3.
        s.towns = int64_t(city.towns.size()) + 1;
        s.places = int64_t(city.places.size());
        s.mapObjects = mapStats.objects;
        s.pois = int64_t(extract.pois.size());
        s.routeRelations = int64_t(extract.routes.size());
        s.transliterated = stats.transliterated;
        s.addressesOffBuildings = stats.addressesOffBuildings;
        s.streetsOverLimit = stats.streetsOverLimit;
        s.outsidePlane = stats.outsidePlane;
    }
    return true;
}

QString summaryText(const ImportSummary &s)
{
    // "what: count" pairs, so the words need no agreement with the numbers.
    const auto line = [](const char *heading, std::initializer_list<std::pair<const char *, qint64>> items) {
        QStringList parts;
        // The first arg call fills %1 and the second fills %2, so a label must not contain a
        // marker like %1 itself.
        for (const auto &[what, count] : items)
            parts << QStringLiteral("%1: %2").arg(QString::fromUtf8(what)).arg(count);
        return QString::fromUtf8(heading) + parts.join(QStringLiteral(", ")) + QLatin1Char('\n');
    };
    // Ways dropped for having too few nodes are also part of the count of ways with missing nodes,
    // so the skipped figures do not add up to a total.
    return line("Прочитано из выгрузки — ", {{"точек", s.counts.nodes}, {"линий", s.counts.ways}, {"отношений", s.counts.relations}})
        + line("Записано на карту — ",
               {{"объектов", s.mapObjects}, {"зданий", s.buildings}, {"из них с адресом", s.addresses}, {"дорог", s.roads},
                {"улиц", s.streets}, {"населённых пунктов", s.towns}, {"районов", s.districts},
                {"площадных объектов", s.areas}, {"рек и железных дорог", s.lines}, {"названий мест", s.places}})
        + line("Для справочника и транспорта собрано — ", {{"мест", s.pois}, {"маршрутов", s.routeRelations}})
        + line("", {{"Названий в транслитерации", s.transliterated}})
        + line("Пропущено — ",
               {{"многоугольников с незамкнутыми контурами", s.counts.brokenAreas},
                {"мультиполигонов с недостающими членами", s.counts.incompleteRelations},
                {"линий без точек в выгрузке", s.counts.droppedWays},
                {"линий с недостающими точками", s.counts.missingNodeWays},
                {"объектов вне рамки", s.counts.outsideBox}, {"повреждённых объектов", s.counts.damaged},
                {"адресных точек вне зданий", s.addressesOffBuildings}, {"улиц сверх 32767", s.streetsOverLimit},
                {"объектов дальше 60 км от центра", s.outsidePlane}});
}

} // namespace osmimport
