#include "DemoCity.h"

#include "DatabaseWriter.h"
#include "Directory.h"
#include "HelpFiles.h"
#include "IconLibraryWriter.h"
#include "MapBuilder.h"
#include "Pictures.h"
#include "RawDeflate.h"
#include "XemIcon.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace democity {

const char *const kPasswordKey = "Database/Password";

namespace {

// The database password of a new data set: ten letters and digits chosen by the seed.
QString passwordFor(uint64_t seed)
{
    static const QString symbols = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789");
    Random rnd(seed ^ 0x5A17C0DEull);
    QString password;
    for (int i = 0; i < 10; ++i)
        password += symbols.at(rnd.between(0, int(symbols.size()) - 1));
    return password;
}

bool writeBytes(const QString &path, const QByteArray &bytes, QString *error)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush())
        return true;
    if (error)
        *error = QStringLiteral("не удалось записать %1: %2").arg(path, file.errorString());
    return false;
}

void removeDatabase(const QString &path)
{
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// The "ZNAK" library: "0" visited marker, "1" firm marker, "2" real-estate marker.
QByteArray znakLibrary()
{
    IconLibraryWriter writer;
    writer.setHeaderText(QStringLiteral("Gradnik markers"));
    writer.setLibraryName(QStringLiteral("ZNAK"));
    constexpr int32_t cyanTColor = 0xFFFF00; // $00BBGGRR of cyan, the see-through colour
    for (int k = 0; k < 3; ++k)
        writer.addIcon(QString::number(k), cyanTColor, true, imageToBmp8(znakIcon(k), qRgb(0, 255, 255)));
    return writer.toBytes();
}

} // namespace

QByteArray demoCityMapBlob(const DemoCityOptions &options)
{
    City city;
    layoutCity(city, options.size, options.seed);
    layoutTransport(city);
    return xem::rawDeflate(buildMapStream(city));
}

bool buildDemoCity(const QString &outDir, const DemoCityOptions &options, DemoCityReport *report, QString *error)
{
    QElapsedTimer total, step;
    total.start();
    DemoCityReport r;
    QString why;
    auto failed = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    const QDir out(outDir);
    if (!QDir().mkpath(out.filePath(QStringLiteral("base"))))
        return failed(QStringLiteral("не удалось создать папку %1").arg(out.filePath(QStringLiteral("base"))));

    step.start();
    City city;
    layoutCity(city, options.size, options.seed);
    layoutTransport(city);
    r.layoutMs = step.restart();

    MapStats stats;
    const QByteArray stream = buildMapStream(city, &stats);
    const QByteArray blob = xem::rawDeflate(stream);
    r.mapMs = step.restart();

    Directory dir;
    buildDirectory(city, dir);
    buildRealEstate(city, dir);
    r.directoryMs = step.restart();
    buildAdvertising(city, dir);
    r.picturesMs = step.restart();

    std::vector<const HelpDocument *> documents{&dir.help};
    for (const HelpDocument &d : dir.articles)
        documents.push_back(&d);
    std::vector<QByteArray> compiled;
    if (!compileHelpDocuments(documents, compiled, why))
        return failed(why);
    for (size_t k = 0; k < dir.articles.size(); ++k) {
        if (dir.articleAdverts[k] >= 0)
            dir.adverts[size_t(dir.articleAdverts[k])].statja = compiled[k + 1];
        else if (dir.articleAgencies[k] >= 0)
            dir.realEstate.agencies[size_t(dir.articleAgencies[k])].statja = compiled[k + 1];
    }
    r.helpMs = step.restart();

    // The password: kept from an earlier data set, so that the user's own database stays readable.
    const QString iniPath = out.filePath(QStringLiteral("gradnik.ini"));
    QString password;
    {
        QSettings ini(iniPath, QSettings::IniFormat);
        password = ini.value(QString::fromLatin1(kPasswordKey)).toString();
    }
    const bool newPassword = password.isEmpty();
    if (newPassword)
        password = passwordFor(options.seed);

    // Written beside the old file and put in its place once complete.
    const QString dataPath = out.filePath(QStringLiteral("base/data.dat"));
    const QString fresh = dataPath + QStringLiteral(".new");
    removeDatabase(fresh);
    DatabaseContent content;
    content.city = &city;
    content.directory = &dir;
    content.mapBlob = blob;
    content.help = compiled.front();
    if (!writePublisherDatabase(fresh, password, content, why)) {
        removeDatabase(fresh);
        return failed(why);
    }
    removeDatabase(dataPath);
    if (!QFile::rename(fresh, dataPath))
        return failed(QStringLiteral("не удалось переименовать %1 в %2").arg(fresh, dataPath));
    if (newPassword) {
        // A user database keyed with a password that is gone can never be opened again.
        removeDatabase(out.filePath(QStringLiteral("base/user.dat")));
        QSettings ini(iniPath, QSettings::IniFormat);
        ini.setValue(QString::fromLatin1(kPasswordKey), password);
        ini.sync();
        if (ini.status() != QSettings::NoError)
            return failed(QStringLiteral("не удалось записать пароль в %1").arg(iniPath));
    }
    const QByteArray defaultLibrary = builtinLibraryData();
    if (defaultLibrary.isEmpty())
        return failed(QStringLiteral("встроенная библиотека значков Default недоступна"));
    if (!writeBytes(out.filePath(QStringLiteral("Default.lib")), defaultLibrary, error) ||
        !writeBytes(out.filePath(QStringLiteral("Znaki.lib")), znakLibrary(), error))
        return false;
    r.databaseMs = step.restart();

    r.mapObjects = stats.objects;
    r.mapRecords = stats.records;
    r.buildings = int(city.buildings.size());
    r.streets = int(city.streets.size());
    r.districts = int(city.districts.size());
    r.firms = int(dir.firms.size());
    for (const Firm &f : dir.firms)
        r.addresses += int(f.addresses.size());
    r.categories = int(dir.categories.size());
    r.adverts = int(dir.adverts.size());
    r.logos = int(dir.logos.size());
    r.articles = int(dir.articles.size());
    r.stops = int(city.stops.size());
    r.routes = int(city.routes.size());
    r.offers = int(dir.realEstate.offers.size());
    r.photos = int(dir.realEstate.housePhotos.size() + dir.realEstate.flatPhotos.size());
    r.mapStreamBytes = stream.size();
    r.mapBlobBytes = blob.size();
    r.databaseBytes = QFileInfo(dataPath).size();
    r.totalMs = total.elapsed();
    if (report)
        *report = r;
    return true;
}

} // namespace democity
