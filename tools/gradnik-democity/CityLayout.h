#pragma once
// Lays the synthetic demo city out into the city model.

#include "CityModel.h"

#include <QString>

#include <cstdint>

namespace democity {

SizeParams paramsFor(CitySize size);
// "small", "default", "large" and back; false for an unknown word.
bool parseCitySize(const QString &text, CitySize &size);
QString citySizeName(CitySize size);

// Lays out the city: grid, corridors, streets, blocks, districts, buildings with numbers,
// landscape. Deterministic for (size, seed).
void layoutCity(City &city, CitySize size, uint64_t seed);
// Adds stops and routes along the streets.
void layoutTransport(City &city);

} // namespace democity
