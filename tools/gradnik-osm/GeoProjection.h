#pragma once
// The city's plane: a transverse Mercator projection centred on the city (metres, true
// distances near the centre), through PROJ. The plane's X runs east and its Y south, as the map's
// world units do; the projection's northing is turned.

#include <QString>

#include <memory>

namespace osmimport {

class GeoProjection
{
public:
    GeoProjection();
    ~GeoProjection();
    GeoProjection(const GeoProjection &) = delete;
    GeoProjection &operator=(const GeoProjection &) = delete;

    // Sets up the projection centred on (lon, lat) in degrees. False with a message.
    bool create(double originLon, double originLat, QString *error);
    // The PROJ definition of the projection (the geographic reference kept in the city).
    QString definition() const { return m_definition; }

    // Degrees -> the plane (metres, X east, Y south), in place for `count` pairs (x = lon, y = lat).
    void forward(double *x, double *y, size_t count) const;
    // The plane -> degrees, in place.
    void inverse(double *x, double *y, size_t count) const;

private:
    struct Handles;
    std::unique_ptr<Handles> m_h;
    QString m_definition;
};

} // namespace osmimport
