// gradnik-osm: builds a city folder from an OpenStreetMap extract.
//
//   gradnik-osm EXTRACT OUT_DIR [--name "Город"] [--bbox minlon,minlat,maxlon,maxlat] [--previous OLD_DIR]

#include "OsmImport.h"

#include <QGuiApplication>
#include <QStringList>
#include <QTextStream>

namespace {

const char *const kUsage =
    "Использование: gradnik-osm ВЫГРУЗКА ПАПКА [--name \"Город\"] [--bbox запад,юг,восток,север] [--previous ПРЕЖНЯЯ_ПАПКА]\n"
    "  строит папку города из выгрузки OpenStreetMap (.osm.pbf, .osm, .osm.bz2): карту, улицы, адреса, районы\n";

// Prints the complaint and the help text to stderr and returns 2, so that main can return the call
// directly. Exit code 2 means a bad command line, while 1 is kept for an import that failed.
int usage(const QString &message)
{
    QTextStream(stderr) << "gradnik-osm: " << message << "\n" << QString::fromUtf8(kUsage);
    return 2;
}

bool parseBox(const QString &text, osmimport::GeoBox &box)
{
    // Expects exactly four numbers in the order west, south, east, north; spaces around them are
    // trimmed. "37.3, 55.5, 37.9, 55.9" gives a box from 37.3 to 37.9 east and from 55.5 to 55.9
    // north.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return false;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toDouble(&ok);
        if (!ok)
            return false;
    }
    box = {v[0], v[1], v[2], v[3]};
    return v[0] < v[2] && v[1] < v[3] && v[0] >= -180 && v[2] <= 180 && v[1] >= -90 && v[3] <= 90;
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QGuiApplication is constructed, which picks its platform there. "offscreen"
    // lets the tool run without a display; a value already set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments().mid(1);
    osmimport::ImportOptions options;
    QStringList positional;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("--name") || arg == QLatin1String("--bbox") || arg == QLatin1String("--previous")) {
            if (!hasValue)
                return usage(QStringLiteral("ключ %1 требует значения").arg(arg));
            // The increment consumes the value, so the loop does not see it again as an argument.
            // It is taken as it stands, even when it begins with a dash.
            const QString value = args[++i];
            if (arg == QLatin1String("--name")) {
                options.name = value;
            } else if (arg == QLatin1String("--previous")) {
                options.previous = value;
            } else {
                osmimport::GeoBox box;
                if (!parseBox(value, box))
                    return usage(QStringLiteral("ключ --bbox ждёт запад,юг,восток,север в градусах"));
                options.box = box;
            }
        } else if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            QTextStream(stdout) << QString::fromUtf8(kUsage);
            return 0;
        } else if (arg.startsWith(QLatin1Char('-'))) {
            return usage(QStringLiteral("неизвестный ключ \"%1\"").arg(arg));
        } else {
            positional << arg;
        }
    }
    if (positional.size() != 2)
        return usage(QStringLiteral("нужны выгрузка и папка города"));
    options.input = positional[0];
    options.outDir = positional[1];
    QTextStream err(stderr);
    // The lambda holds err by reference, so err has to outlive the import. The flush shows each
    // progress line at once, not when the buffer fills.
    options.progress = [&err](const QString &line) { err << "gradnik-osm: " << line << "\n" << Qt::flush; };

    osmimport::ImportSummary summary;
    QString error;
    if (!osmimport::importOsm(options, &summary, &error)) {
        err << "gradnik-osm: " << error << "\n";
        return 1;
    }
    QTextStream(stdout) << "Город записан в " << options.outDir << "\n" << osmimport::summaryText(summary);
    return 0;
}
