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

// Clears the busy flag and redraws the map on every way out.
class MarkBusyGuard
{
public:
    MarkBusyGuard(bool &busy, TKartoid &map)
        : m_busy(busy)
        , m_map(map)
    {
        m_busy = true;
    }
    ~MarkBusyGuard()
    {
        m_map.RedrawMap();
        m_busy = false;
    }
    MarkBusyGuard(const MarkBusyGuard &) = delete;
    MarkBusyGuard &operator=(const MarkBusyGuard &) = delete;

private:
    bool &m_busy;
    TKartoid &m_map;
};

// The scale (percent) at which the objects just fit into the map's view. It is found by fitting
// them with painting locked; the view is put back afterwards.
double scaleToFit(TKartoid &map, const std::vector<int> &indexes)
{
    const QPointF corner(map.XWind(), map.YWind());
    const double scale = map.Scale();
    map.LockPaint();
    map.ShowObjects(indexes, int(indexes.size()) - 1, -1);
    const double fit = map.Scale();
    map.setScale(scale);
    map.setXWind(float(corner.x()));
    map.setYWind(float(corner.y()));
    map.UnlockPaint();
    return fit;
}

} // namespace

void TFrameSearshNedvig::ShowAddressesOnMap(bool show)
{
    TKartoid *k = map();
    if (MarkBusy || !k)
        return;
    std::vector<nedvig::MarkerEntry> entries;
    std::vector<int> rows;
    for (int row = 1; row < NedvigGrid->rowCount(); ++row) {
        const auto record = NedvigRow(row);
        if (!record || !record->Header)
            continue;
        entries.push_back({ record->MarkerIndex, record->Town, record->Street, record->House });
        rows.push_back(row);
    }
    {
        MarkBusyGuard busy(MarkBusy, *k);
        if (show) {
            if (MarkersShown)
                nedvig::removeMarkers(*k, entries);
            const std::vector<int> created = nedvig::placeMarkers(*k, entries);
            if (!created.empty()) {
                ButtonShow->setToolTip(QStringLiteral("Скрыть адреса на карте"));
                bringIntoView(created, scaleToFit(*k, created) * kMarkerFitFactor);
            }
        } else if (MarkersShown) {
            nedvig::removeMarkers(*k, entries);
            ButtonShow->setToolTip(QStringLiteral("Показать на карте адреса"));
        }
        MarkersShown = show;
    }
    for (size_t n = 0; n < rows.size(); ++n) {
        auto record = NedvigRow(rows[n]);
        record->MarkerIndex = entries[n].MarkerIndex;
        NedvigGrid->setRowData(rows[n], QVariant::fromValue(*record));
    }
    ButtonShow->setChecked(MarkersShown);
}

void TFrameSearshNedvig::bringIntoView(const std::vector<int> &indexes, double scale)
{
    if (m_services->flyEnabled())
        m_services->FlyToObjects(indexes, scale);
    else
        map()->ShowObjects(indexes, int(indexes.size()) - 1, scale);
}
