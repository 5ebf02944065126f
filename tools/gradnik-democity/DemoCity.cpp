/*
 * Runs the build of a demo city as one pipeline. The city is laid out, given its transport, turned
 * into a map stream and compressed; the same model then feeds the directory, the real estate, the
 * advertising and the help texts. Compiled articles are put back into their adverts and agencies
 * before everything goes to the folder writer in one bundle. Later stages read what earlier ones
 * filled in, so the order matters.
 */
#include "DemoCity.h"

#include "DatabaseWriter.h"
#include "DemoDirectory.h"
#include "HelpFiles.h"
#include "MapBuilder.h"
#include "RawDeflate.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace democity {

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

    step.start();
    City city;
    layoutCity(city, options.size, options.seed);
    layoutTransport(city);
    // restart() returns the elapsed time and starts counting again, so each stage is timed from
    // the end of the one before.
    r.layoutMs = step.restart();

    MapStats stats;
    const QByteArray stream = buildMapStream(city, &stats);
    const QByteArray blob = xem::rawDeflate(stream);
    r.mapMs = step.restart();

    Directory dir;
    buildDirectory(city, dir);
    // Has to follow buildDirectory, which adds the agencies to dir.realEstate.
    buildRealEstate(city, dir);
    r.directoryMs = step.restart();
    buildAdvertising(city, dir);
    r.picturesMs = step.restart();

    // The city help takes slot 0, which puts article k at k + 1: articles[2] comes back as
    // compiled[3]. The pointers lead into dir, so dir.articles must not grow before the compile.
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
    QString password = folderPassword(outDir);
    const bool newPassword = password.isEmpty();
    if (newPassword)
        password = passwordFromSeed(options.seed);
    DatabaseContent content;
    // The content holds pointers to city and dir, so both must stay alive until writeCityFolder
    // returns.
    content.city = &city;
    content.directory = &dir;
    content.mapBlob = blob;
    content.help = compiled.front();
    if (!writeCityFolder(outDir, password, newPassword, content, error))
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
    r.databaseBytes = QFileInfo(out.filePath(QStringLiteral("base/data.dat"))).size();
    r.totalMs = total.elapsed();
    // Reached only on success; after a failure the caller's report is left as it was.
    if (report)
        *report = r;
    return true;
}

} // namespace democity
