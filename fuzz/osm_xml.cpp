// libFuzzer target: arbitrary bytes read as OSM XML by the importer: areas from the assembler,
// addresses, names, districts, then the city model and its map stream.
#include "FuzzSupport.h"
#include "MapBuilder.h"
#include "OsmCityBuilder.h"
#include "OsmReader.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray xml(reinterpret_cast<const char *>(data), qsizetype(size));
    osmimport::OsmExtract extract;
    QString error;
    if (!osmimport::readOsmXml(xml, std::nullopt, extract, &error))
        return 0;
    democity::City city;
    osmimport::CityBuildStats stats;
    if (osmimport::buildCity(extract, QString(), {}, city, stats, &error))
        democity::buildMapStream(city);
    return 0;
}
