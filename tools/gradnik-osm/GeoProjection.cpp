/*
 * Converts coordinate arrays between degrees and a metre plane through a PROJ pipeline built
 * around one centre point. create has to succeed first; until then both conversions return without
 * touching their arrays.
 */
#include "GeoProjection.h"

#include <proj.h>

namespace osmimport {

struct GeoProjection::Handles {
    PJ_CONTEXT *context = nullptr;
    PJ *pj = nullptr;
    // The projection object belongs to its context, so it is destroyed before the context is.
    ~Handles()
    {
        if (pj)
            proj_destroy(pj);
        if (context)
            proj_context_destroy(context);
    }
};

GeoProjection::GeoProjection() = default;
GeoProjection::~GeoProjection() = default;

bool GeoProjection::create(double originLon, double originLat, QString *error)
{
    m_h = std::make_unique<Handles>();
    m_h->context = proj_context_create();
    m_definition = QStringLiteral("+proj=tmerc +lat_0=%1 +lon_0=%2 +k=1 +x_0=0 +y_0=0 +ellps=WGS84 +units=m")
                       .arg(originLat, 0, 'f', 7)
                       .arg(originLon, 0, 'f', 7);
    // Degrees in, metres out, without the CRS database.
    const QString pipeline = QStringLiteral("+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad +step %1").arg(m_definition);
    m_h->pj = proj_create(m_h->context, pipeline.toUtf8().constData());
    if (!m_h->pj) {
        if (error)
            *error = QStringLiteral("не удалось создать проекцию: %1")
                         .arg(QString::fromUtf8(proj_context_errno_string(m_h->context, proj_context_errno(m_h->context))));
        // The message above is read from the context before this frees it; with m_h empty, forward
        // and inverse do nothing.
        m_h.reset();
        return false;
    }
    return true;
}

void GeoProjection::forward(double *x, double *y, size_t count) const
{
    if (!m_h || count == 0)
        return;
    proj_trans_generic(m_h->pj, PJ_FWD, x, sizeof(double), count, y, sizeof(double), count, nullptr, 0, 0, nullptr, 0, 0);
    // PROJ returns northing, so the sign turns: a point 250 m north of the centre gets y = -250.
    for (size_t i = 0; i < count; ++i)
        y[i] = -y[i];
}

void GeoProjection::inverse(double *x, double *y, size_t count) const
{
    if (!m_h || count == 0)
        return;
    // The turn back to northing comes before the PROJ call, because the pipeline works on
    // northing.
    for (size_t i = 0; i < count; ++i)
        y[i] = -y[i];
    proj_trans_generic(m_h->pj, PJ_INV, x, sizeof(double), count, y, sizeof(double), count, nullptr, 0, 0, nullptr, 0, 0);
}

} // namespace osmimport
