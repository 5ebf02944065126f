#pragma once
// TFrameTransport: the public-transport section of the side panel. It lists the routes and
// shows a chosen route on the map, lists the stops twice (first and last stop), fills them from
// the lists, from a stop picked on the map or from the stop nearest to an address, finds the
// routes joining the two stops directly or with one change and shows them as HTML rows whose
// links show a route or a stop on the map, and shows the card of a stop picked on the map.
//
// The network and its indexes (TransportNetwork) are read when the lists are filled, at start and
// again after the data changed; a search only looks them up.

#include "TransportHtml.h"
#include "TransportNetwork.h"
#include "TransportSection.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class GuideServices;
class HtmlGrid;
class QComboBox;
class QFrame;
class QGroupBox;
class QMenu;
class QPushButton;
class QToolButton;

class TFrameTransport : public QWidget, public TransportSection
{
    Q_OBJECT
public:
    // Initial texts of the stop lists.
    static const QString kFirstStopText; // "Начальная остановка"
    static const QString kEndStopText; // "Конечная остановка"
    static constexpr int kColumnWidth = 280;
    static constexpr int kDefaultRowHeight = 21;

    // `services` must outlive the frame.
    explicit TFrameTransport(GuideServices *services, QWidget *parent = nullptr);
    ~TFrameTransport() override;

    // ---- TransportSection ---------------------------------------------------------------------
    int ShownRouteId() const override { return m_shownRouteId; }
    void setShownRouteId(int id) override { m_shownRouteId = id; }
    void ShowTransportHelp() override;
    void FillRouteList() override;
    void FillStopLists() override;
    void StopPicked(int stopId) override;
    void SelectEndStop(int stopId) override { SelectStop(EndStop, stopId); }

    // ---- Operations ----------------------------------------------------------------------------
    void ShowStopCard();
    // Finds the journeys between two stop IDs and shows them.
    void SearchRoutes(int fromStopId, int toStopId);
    void RenderSearchResult();
    void ClearTransportGrid();
    // The first item of the list carrying the stop ID becomes the selection, else none.
    void SelectStop(QComboBox *list, int stopId);
    // The route or stop line with that map object ID into view.
    void ShowRouteOnMap(int mapId);
    void ShowStopOnMap(int mapId);
    // Asks for an address and selects the stop nearest to it in the list AddressTarget names.
    void NearestStopToAddress();
    // The part after the dialog: street and house as typed. False when the map knows neither the
    // address nor a stop.
    bool SelectNearestStop(const QString &street, const QString &house);
    void AnchorClick(const QString &anchor);

    // Button and key actions.
    void ShowRouteClick(); // TeEffectSpeedButton1
    void ShowFirstStopClick(); // TeEffectSpeedButton2
    void ShowEndStopClick(); // TeEffectSpeedButton3
    void SearchClick(); // SearchButton
    void ChooseFirstStopClick(); // Image5 ("1")
    void ChooseEndStopClick(); // Image6 ("2")

    // The ID an item list's selection carries, if it has one (an item chosen, its text unchanged).
    static std::optional<int> selectedId(const QComboBox *list);

    // The address dialog; returns street and house, or nothing when cancelled. Tests replace it.
    using AddressDialog = std::function<std::optional<std::pair<QString, QString>>()>;
    void setAddressDialog(AddressDialog dialog) { m_addressDialog = std::move(dialog); }

    const TransportNetwork &network() const { return m_network; }
    const TransportSearchResult &lastResult() const { return m_result; }

    // ---- State -----------------------------------------------------------------------------------
    // 1: the address dialog fills the first stop; 2: the last stop.
    int AddressTarget = 1;

    // ---- Widgets ---------------------------------------------------------------------------------
    QComboBox *Marshrut = nullptr;
    QComboBox *FirstStop = nullptr;
    QComboBox *EndStop = nullptr;
    QToolButton *TeEffectSpeedButton1 = nullptr;
    QToolButton *TeEffectSpeedButton2 = nullptr;
    QToolButton *TeEffectSpeedButton3 = nullptr;
    QPushButton *SearchButton = nullptr;
    QToolButton *StartOstan = nullptr; // hidden toggles: which list a stop picked on the map fills
    QToolButton *EndOstan = nullptr;
    QMenu *AddressMenu = nullptr; // "Введите адрес"
    QToolButton *Image1 = nullptr, *Image2 = nullptr, *Image3 = nullptr; // open the lists
    QToolButton *Image4 = nullptr, *Image7 = nullptr; // address to nearest stop
    QToolButton *Image5 = nullptr, *Image6 = nullptr; // "1", "2"
    QFrame *Panel5 = nullptr, *Panel6 = nullptr, *Panel4 = nullptr, *Panel7 = nullptr;
    QGroupBox *SearchGroup = nullptr;
    HtmlGrid *TransportGrid = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWidgets();
    void updateSearchButton();
    void markToggle(bool first);
    double findScale() const;
    QString selectedText(const QComboBox *list) const;

    GuideServices *m_services;
    TransportNetwork m_network;
    TransportSearchResult m_result;
    int m_fromId = 0, m_toId = 0; // the stops of m_result
    int m_shownRouteId = 0;
    AddressDialog m_addressDialog;
};
