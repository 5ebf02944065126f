// gradnik-democity: builds the demo city data set.
//
//   gradnik-democity OUT_DIR [--size small|default|large] [--seed N]
//   gradnik-democity --osm FILE.osm.pbf [--size small|default|large] [--seed N]

#include "DemoCity.h"
#include "DemoCityOsm.h"

#include <QGuiApplication>
#include <QStringList>
#include <QTextStream>

namespace {

// Held as UTF-8 bytes; both places that print it decode it with fromUtf8.
const char *const kUsage = "Использование: gradnik-democity ПАПКА [--size small|default|large] [--seed N]\n"
                           "  строит демонстрационный город: ПАПКА/base/data.dat, ПАПКА/gradnik.ini, ПАПКА/Default.lib, ПАПКА/Znaki.lib\n"
                           "       gradnik-democity --osm ФАЙЛ.osm.pbf [--size small|default|large] [--seed N]\n"
                           "  записывает демонстрационный город как выгрузку OpenStreetMap\n";

// Returns the exit code so that main can write "return usage(...)". Code 2 means a wrong command
// line, 1 a failed build or write, 0 success or help.
int usage(const QString &message)
{
    QTextStream err(stderr);
    err << "gradnik-democity: " << message << "\n" << QString::fromUtf8(kUsage);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    // Must happen before QGuiApplication is constructed, because Qt picks its platform plugin
    // there. Offscreen lets the tool run without a display; a value already set in the environment
    // is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments().mid(1);
    democity::DemoCityOptions options;
    QString outDir, osmFile;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        // Guards each read of args[i + 1] below.
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("--size")) {
            // The test of hasValue comes first, so a trailing --size does not read past the list.
            // The parsed size goes straight into the options.
            if (!hasValue || !democity::parseCitySize(args[i + 1], options.size))
                return usage(QStringLiteral("ключ --size требует small, default или large"));
            ++i;
        } else if (arg == QLatin1String("--seed")) {
            bool ok = false;
            // Without a value ok stays false, so a missing seed and a malformed one such as "-5"
            // or "abc" end in the same message.
            options.seed = hasValue ? args[i + 1].toULongLong(&ok) : 0;
            if (!ok)
                return usage(QStringLiteral("ключ --seed требует неотрицательного целого числа"));
            ++i;
        } else if (arg == QLatin1String("--osm")) {
            if (!hasValue)
                return usage(QStringLiteral("ключ --osm требует имени файла"));
            // Steps over the value as it reads it, so the name is not taken for a folder on the
            // next turn. A name that begins with a dash is accepted here.
            osmFile = args[++i];
        } else if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            // Help was asked for, so it goes to stdout with code 0, and the arguments after it are
            // not looked at.
            QTextStream(stdout) << QString::fromUtf8(kUsage);
            return 0;
        } else if (arg.startsWith(QLatin1Char('-'))) {
            // Stands after the known keys and before the folder name; otherwise a mistyped key
            // would become the output folder.
            return usage(QStringLiteral("неизвестный ключ \"%1\"").arg(arg));
        } else if (outDir.isEmpty()) {
            outDir = arg;
        } else {
            return usage(QStringLiteral("лишний аргумент \"%1\"").arg(arg));
        }
    }
    // The OSM branch lays out the city in memory and writes one file. It returns by itself, so the
    // folder build below is not reached.
    if (!osmFile.isEmpty()) {
        if (!outDir.isEmpty())
            return usage(QStringLiteral("с ключом --osm папка не нужна"));
        democity::City city;
        // The layout comes before the transport, which is added to the same city object, and the
        // writer then takes the result of both.
        democity::layoutCity(city, options.size, options.seed);
        democity::layoutTransport(city);
        democity::OsmWriteReport report;
        QString error;
        if (!democity::writeCityOsm(city, osmFile, &report, &error)) {
            QTextStream(stderr) << "gradnik-democity: " << error << "\n";
            return 1;
        }
        QTextStream(stdout) << "Город " << democity::citySizeName(options.size) << " (seed " << options.seed << ") в " << osmFile << ": "
                            << report.nodes << " точек, " << report.ways << " линий, " << report.relations << " отношений\n";
        return 0;
    }
    // Checked after the whole command line is read, since the folder is needed only without --osm.
    if (outDir.isEmpty())
        return usage(QStringLiteral("не указана папка"));

    democity::DemoCityReport r;
    QString error;
    // On failure the report is not printed; only the error text goes out, on stderr.
    if (!democity::buildDemoCity(outDir, options, &r, &error)) {
        QTextStream(stderr) << "gradnik-democity: " << error << "\n";
        return 1;
    }
    // The summary goes to stdout, apart from the error messages.
    QTextStream o(stdout);
    o << "Город " << democity::citySizeName(options.size) << " (seed " << options.seed << ") в " << outDir << ":\n"
      << "  карта: " << r.mapObjects << " объектов (" << r.mapRecords << " записей с членами групп), " << r.buildings
      << " зданий, " << r.streets << " улиц, " << r.districts << " районов; поток " << r.mapStreamBytes << " байт, сжато "
      << r.mapBlobBytes << "\n"
      << "  справочник: " << r.firms << " фирм, " << r.addresses << " адресов, " << r.categories << " рубрик, " << r.adverts
      << " рекламных записей, " << r.logos << " логотипов на карте, " << r.articles << " статей\n"
      << "  транспорт: " << r.routes << " маршрутов, " << r.stops << " остановок; недвижимость: " << r.offers
      << " предложений, " << r.photos << " фотографий\n"
      << "  data.dat: " << r.databaseBytes << " байт\n"
      << "  время, мс: планировка " << r.layoutMs << ", карта " << r.mapMs << ", справочник " << r.directoryMs << ", картинки "
      << r.picturesMs << ", справка " << r.helpMs << ", база " << r.databaseMs << ", всего " << r.totalMs << "\n";
    return 0;
}
