#pragma once
// TFrameSearshNedvig: the real-estate section of the side panel. The user sets the search (kind
// of offer, district and street, rooms, price and area ranges, new buildings only), gets the
// offers as a one-column grid of HTML rows, unfolds an offer into its card, sorts the list, moves
// through earlier lists, marks the listed addresses on the map, prints the unfolded cards and
// opens the photos of a house or a flat (TFormPhoto). It only reads the publisher's database.
//
// Implemented across files by concern:
//   FrameSearshNedvig.cpp         widgets, Init, the search panel and the search
//   FrameSearshNedvigList.cpp     the list, cards, links, history and printing
//   FrameSearshNedvigMarkers.cpp  markers of the listed addresses on the map
//
// Grid rows: row 0 is always empty (height 0); every other row carries a TNedvigRow.

#include "HtmlGrid.h"
#include "NedvigAddressSearch.h"
#include "NedvigHtml.h"
#include "NedvigMarkers.h"
#include "TableFilter.h"

#include <QColor>
#include <QHash>
#include <QMetaType>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class GuideServices;
class TDM;
class TKartoid;
class TTableView;
class QCheckBox;
class QComboBox;
class QLabel;
class QPrinter;
class QSpinBox;
class QToolButton;
class QUrl;

// The record attached to every grid row but row 0.
struct TNedvigRow {
    int ID = 0; // the offer's ID
    bool Tinted = false; // the row's background is Colour (offer rows)
    QColor Colour;
    bool Expanded = false; // offer rows: the card row below is shown
    bool Header = false; // an offer row (false: a card row)
    int MarkerIndex = -1;
    QString Town; // at most 30 characters
    QString Street; // the offer's StreetStr, at most 40
    QString House; // at most 15

    bool operator==(const TNedvigRow &other) const = default;
};
Q_DECLARE_METATYPE(TNedvigRow)

class TFrameSearshNedvig : public QWidget, public NedvigAddressSearch
{
public:
    static constexpr int kMarkersLimit = 500; // rows of the grid, row 0 included
    static constexpr int kPanelHeight = 95;
    static constexpr int kPanelHeightExtended = 195;

    // `services` must outlive the frame.
    explicit TFrameSearshNedvig(GuideServices *services, QWidget *parent = nullptr);
    ~TFrameSearshNedvig() override;

    // Fills the choice lists; once, after the data module is open.
    void Init();

    // ---- Search panel ---------------------------------------------------------------------------
    // Refills the streets for the chosen district ("Все": every street).
    void RajonChange();
    // The search of the panel; selects the first kind when none is, and the street the typed
    // text names.
    TFilter BuildNedvigFilter();
    // The search button: filter, list, markers.
    void Search();
    // Toggles the street and price/area rows (after resetting district, street, rooms, prices).
    void ToggleExtended();
    // Every control back to its first item, 0 or unticked.
    void ResetSearch();

    // ---- The list -------------------------------------------------------------------------------
    // Lists the offers Nedvigimost lets through, in the order of Sorted.
    void BuildNedvigList();
    void SearchByAgency(int agencyId);
    void SearchByAddress(const QString &streetName, const QString &house) override;
    void ExpandCard(int row);
    void CollapseCard(int row);
    // A click on a row outside its links.
    void ClickRow(int row);
    void ExpandAllCards();
    void CollapseAllCards();
    std::optional<TNedvigRow> NedvigRow(int row) const;
    int OfferCount() const;
    void AnchorClick(const QString &anchor);

    // ---- History --------------------------------------------------------------------------------
    void PushHistory();
    void ShowPreviousList();
    void ShowNextList();
    void UpdateHistoryButtons();

    // ---- Map and printing -----------------------------------------------------------------------
    void ShowAddressesOnMap(bool show);
    // Prints the unfolded cards after asking; a null printer means the print dialog chooses one.
    // Returns the number of cards printed.
    int PrintCards(QPrinter *printer = nullptr);

    // ---- Hooks (tests replace them) -------------------------------------------------------------
    // Asks an OK / Cancel question (text with "\r" line breaks); true = OK.
    std::function<bool(const QString &text)> OnAskQuestion;
    std::function<void(const QUrl &url)> OnOpenUrl;
    // Opens the photo window over the view's rows.
    std::function<void(TTableView *source, const QString &caption)> OnShowPhotos;

    // ---- Frame state ----------------------------------------------------------------------------
    // Lists of more rows than this (row 0 included) get no markers.
    int MarkersLimit = kMarkersLimit;
    TFilter NedvigFilter;
    std::vector<HtmlGridContent> History;
    int HistoryPos = 0;
    bool MarkersShown = false;
    bool MarkBusy = false;

    // ---- Widgets --------------------------------------------------------------------------------
    QWidget *SearchPanel = nullptr;
    QWidget *StreetRow = nullptr;
    QWidget *TypeRow = nullptr;
    QWidget *PriceRows = nullptr;
    QComboBox *TeComboBox2 = nullptr; // kind
    QComboBox *RAJON = nullptr;
    QComboBox *Street = nullptr;
    QComboBox *KomnatMin = nullptr;
    QComboBox *TeComboBox3 = nullptr; // building type (hidden)
    QSpinBox *cena1 = nullptr;
    QSpinBox *cena2 = nullptr;
    QSpinBox *Smin = nullptr;
    QSpinBox *Smax = nullptr;
    QCheckBox *NovostroyCheck = nullptr;
    QToolButton *tefxSpeedButton6 = nullptr; // search
    QToolButton *tefxSpeedButton5 = nullptr; // extended parameters
    QToolButton *tefxSpeedButton4 = nullptr; // reset
    QToolButton *TeButton1 = nullptr; // show or hide the search panel
    QComboBox *Sorted = nullptr;
    QToolButton *ButtonShow = nullptr;
    QToolButton *sSpeedButton1 = nullptr; // expand all
    QToolButton *sSpeedButton2 = nullptr; // collapse all
    QToolButton *sSpeedButton3 = nullptr; // print
    QToolButton *sSpeedButton4 = nullptr; // previous list
    QToolButton *sSpeedButton5 = nullptr; // next list
    HtmlGrid *NedvigGrid = nullptr;
    QLabel *HTMLStatusBar1 = nullptr;

private:
    TDM *dm() const;
    TKartoid *map() const;
    void buildSearchPanel();
    void buildToolRow();
    void connectGrid();
    bool ask(const QString &text);
    void fillIdList(QComboBox *box, TTableView *view, const QString &nameField, bool withAll);
    // "Все" and the streets the filter lets through, by name.
    void fillStreets(const TFilter &filter);

    // List and cards.
    void loadPhotoIndex();
    nedvig::OfferData readOffer();
    nedvig::OfferPhotos photosOf(int offerId, int streetId, const QString &house) const;
    std::optional<nedvig::AgencyData> readAgency(int agencyId);
    bool locateOffer(int offerId);
    void setRow(int row, const TNedvigRow &record);
    // The grid as the history keeps it: its rows without marker indexes.
    HtmlGridContent historyEntry() const;
    void showHistoryEntry(const HtmlGridContent &entry);
    // Offer rows whose card is unfolded, top to bottom.
    std::vector<int> unfoldedRows() const;
    void showHousePhotos(int photoId);
    void showFlatPhotos(int photoId);
    void showPhotos(TTableView *source, const QString &caption);

    GuideServices *m_services = nullptr;
    // House photos by street ID and house (the first in table order), flat photos by offer (the
    // first by LinkIndex); read when a list is built.
    QHash<QString, int> m_housePhotos;
    QHash<int, int> m_flatPhotos;
    // The flat photos of one offer for the photo window (a view of its own, so that the offer
    // need not be among the listed ones).
    std::unique_ptr<TTableView> m_flatView;
};
