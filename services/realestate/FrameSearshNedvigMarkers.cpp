// TFrameSearshNedvig: the addresses of the listed offers marked on the map. Positions are world
// units; scales are percentages (100 = one world unit per pixel).

#include "FrameSearshNedvig.h"
#include "GuideServices.h"
#include "Kartoid.h"

#include <QPointF>
#include <QToolButton>

namespace {

// Markers are fitted into the view a little smaller than the scale that just fits them.
constexpr double kMarkerFitFactor = 0.9;

// Sets the busy flag and suspends the map's painting while markers are placed or removed, so
// that the map is drawn once, at the end, whatever the way out; the painting of a map that was
// suspended already stays so (the map is then only marked for a full redraw).
class MarkBusyGuard
{
public:
    MarkBusyGuard(bool &busy, TKartoid &map)
        : m_busy(busy)
        , m_map(map)
        , m_locks(map.PaintEnabled())
    {
        m_busy = true;
        if (m_locks)
            m_map.LockPaint();
    }
    ~MarkBusyGuard()
    {
        if (m_locks)
            m_map.UnlockPaint();
        else
            m_map.RedrawMap();
        m_busy = false;
    }
    MarkBusyGuard(const MarkBusyGuard &) = delete;
    MarkBusyGuard &operator=(const MarkBusyGuard &) = delete;

private:
    bool &m_busy;
    TKartoid &m_map;
    bool m_locks;
};

// The scale (percent) at which the objects just fit into the map's view, found by fitting them
// (painting is suspended by the caller); the view is put back afterwards.
double scaleToFit(TKartoid &map, const std::vector<int> &indexes)
{
    const QPointF corner(map.XWind(), map.YWind());
    const double scale = map.Scale();
    map.ShowObjects(indexes, int(indexes.size()) - 1, -1);
    const double fit = map.Scale();
    map.setScale(scale);
    map.setXWind(float(corner.x()));
    map.setYWind(float(corner.y()));
    return fit;
}

} // namespace

void TFrameSearshNedvig::ShowAddressesOnMap(bool show)
{
    TKartoid *k = map();
    if (MarkBusy || !k)
        return;
    // Hiding markers that are not shown changes nothing, and the map is not drawn again for it.
    if (!show && !MarkersShown) {
        ButtonShow->setChecked(false);
        return;
    }
    std::vector<nedvig::MarkerEntry> entries;
    std::vector<int> rows;
    for (int row = 1; row < NedvigGrid->rowCount(); ++row) {
        const auto record = NedvigRow(row);
        if (!record || !record->Header)
            continue;
        entries.push_back({ record->MarkerIndex, record->Town, record->Street, record->House });
        rows.push_back(row);
    }
    // A flight runs after the markers are in place and painting is back.
    std::vector<int> flight;
    double flightScale = 0;
    {
        MarkBusyGuard busy(MarkBusy, *k);
        if (show) {
            if (MarkersShown)
                nedvig::removeMarkers(*k, entries);
            const std::vector<int> created = nedvig::placeMarkers(*k, entries);
            if (!created.empty()) {
                ButtonShow->setToolTip(QStringLiteral("Скрыть адреса на карте"));
                const double scale = scaleToFit(*k, created) * kMarkerFitFactor;
                if (m_services->flyEnabled()) {
                    flight = created;
                    flightScale = scale;
                } else {
                    k->ShowObjects(created, int(created.size()) - 1, scale);
                }
            }
        } else if (MarkersShown) {
            nedvig::removeMarkers(*k, entries);
            ButtonShow->setToolTip(QStringLiteral("Показать на карте адреса"));
        }
        MarkersShown = show;
    }
    if (!flight.empty())
        m_services->FlyToObjects(flight, flightScale);
    for (size_t n = 0; n < rows.size(); ++n) {
        auto record = NedvigRow(rows[n]);
        record->MarkerIndex = entries[n].MarkerIndex;
        NedvigGrid->setRowData(rows[n], QVariant::fromValue(*record));
    }
    ButtonShow->setChecked(MarkersShown);
}
