#pragma once
// TFrameFirm: the firm list of the side panel. It lists the firms that the data module's
// MainTable lets through as a one-column grid of HTML rows (one collapsed row per firm, expanded
// into the firm's card on a click), follows the card links (address, nearest stop, category,
// article, error report, web and mail), marks the listed addresses on the map, keeps a history of
// earlier lists and one list set aside, prints expanded cards, copies compact cards to the
// clipboard, and manages the user's notebook of chosen firms.
//
// Implemented across files by concern:
//   FrameFirm.cpp         widgets, clicks, keys, menus, anchors, notebook
//   FrameFirmCards.cpp    filling the list, expanding and collapsing cards, printing, copying
//   FrameFirmHistory.cpp  list history, the list set aside, the start-up list
//   FrameFirmMarkers.cpp  firm markers on the map, nearest stop
//   FrameFirmOpenNow.cpp  the "open now" filter, one firm's card, the forgiving search's answers
//
// Grid rows: row 0 is always empty; firm rows start at row 1. Every firm row carries a TFirmRow.

#include "FirmHtml.h"
#include "HtmlGrid.h"
#include "OwnMapObjects.h"

#include <QColor>
#include <QMetaType>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class GuideServices;
class TDM;
class TKartoid;
class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPrinter;
class QToolButton;
class QUrl;

// The record attached to every firm row of the grid.
struct TFirmRow {
    int FirmID = 0; // Main.ADT ID
    bool Tinted = true; // the row's background is Colour
    QColor Colour; // header rows RGB 248 / 234 alternating, detail rows white
    bool Expanded = false; // header rows only: the card is open
    bool Header = false; // the firm's collapsed row (false: a row of its card)

    bool operator==(const TFirmRow &other) const = default;
};
Q_DECLARE_METATYPE(TFirmRow)

// One address of a listed firm, upper-cased, and the marker placed for it on the map.
struct TFirmAddress {
    static constexpr int TownWidth = 30;
    static constexpr int StreetWidth = 40;
    static constexpr int HouseWidth = 15;

    int MarkerIndex = -1; // map object index of its marker, -1 = none
    QString Town; // at most TownWidth characters
    QString Street; // at most StreetWidth
    QString House; // at most HouseWidth
};

class TFrameFirm : public QWidget
{
public:
    // Map category, layer and icon of the firm markers.
    static constexpr int kMarkerCategory = ownobjects::kCategoryMarker;
    static constexpr int kMarkerLayer = ownobjects::kMarkerLayer;
    static constexpr int kStopCategory = 68;

    // `services` must outlive the frame; its map gives FirstOwnObject.
    explicit TFrameFirm(GuideServices *services, QWidget *parent = nullptr);
    ~TFrameFirm() override;

    // ---- The list ------------------------------------------------------------------------------
    void FillFirmList(bool withNames);
    // Empties the grid down to its first (empty) row.
    void ClearFirmGrid();
    void ExpandFirmCard(int row);
    void CollapseFirmCard(int row);
    void ExpandAllCards();
    void CollapseAllCards();
    // The record of a row, if it carries one.
    std::optional<TFirmRow> FirmRow(int row) const;
    // The row of the firm's collapsed header, or -1.
    int HeaderRowOfFirm(int firmId) const;
    // Number of firm header rows.
    int FirmCount() const;

    // ---- History and the list set aside -------------------------------------------------------
    void PushHistory();
    void ClearHistory();
    void UpdateHistoryButtons();
    void ShowPreviousList();
    void ShowNextList();
    void SaveFirmList();
    void RestoreFirmList();

    // ---- Map ------------------------------------------------------------------------------------
    void ShowFirmsOnMap(bool on);
    bool FirmsShownOnMap() const { return MarkersShown; }
    // Deletes every firm marker above FirstOwnObject.
    void RemoveFirmMarkers();
    // Indexes of the firm markers on the map.
    std::vector<int> FirmMarkerIndexes() const;

    // ---- Links, notebook, clipboard, printing ---------------------------------------------------
    // A link of a card, or the address link of the map's hover popup.
    void AnchorClick(const QString &anchor);
    // A click on a row (also Enter on the current row).
    void ClickRow(int row);
    // Chosen := 1 / null on the firm of the selected row; removing refills the list.
    void AddToChosen();
    void RemoveFromChosen();
    void CopyCardsToClipboard();
    void CopyCardToClipboard(int headerRow);
    // Prints the expanded cards after asking; a null printer means the print dialog chooses one.
    // Returns the number of cards printed.
    int PrintFirmCards(QPrinter *printer = nullptr);
    // Captions of the pop-up menus for the selected row.
    void PreparePopupMenu();

    // ---- Open now, answers of the forgiving search ------------------------------------------------
    // The "Открыто сейчас" check box: keeps only firms open now; the list is filled anew.
    void SetOpenNowOnly(bool on);
    bool OpenNowOnly() const;
    // Lists the firms of a category as a category link of a card does.
    void ListCategory(int category);
    // Lists one firm and opens its card.
    void ShowFirmCard(int firmId);
    // Lists the firms and puts `captionHtml` (a caption, links) above them in the first row.
    void ShowSuggestedFirms(const QString &captionHtml, const std::vector<int> &firmIds);

    // ---- Pop-up menus ---------------------------------------------------------------------------
    QMenu *MainPopupMenu() const { return m_mainPopupMenu; }
    QMenu *FavoritPopUp() const { return m_favoritPopUp; }
    // The menu a right click on the grid opens.
    void setPopupMenu(QMenu *menu) { m_popupMenu = menu; }
    QMenu *popupMenu() const { return m_popupMenu; }
    // Caption of the comment dialog's save button for the selected firm: "Добавить" or "Изменить".
    QString CommentButtonCaption;

    // ---- Hooks (tests replace them) -------------------------------------------------------------
    // Asks a yes/no question (text with "\r" line breaks); true = yes.
    std::function<bool(const QString &text)> OnAskQuestion;
    // Opens a web or mail address with the system's handler.
    std::function<void(const QUrl &url)> OnOpenUrl;

    // ---- Frame state ----------------------------------------------------------------------------
    std::vector<TFirmAddress> AddressList;
    std::vector<HtmlGridContent> History;
    int HistoryPos = 0;
    HtmlGridContent SavedList;
    bool SavedListValid = false;
    bool MarkersShown = false;
    // Number of map objects when the frame was created; markers are looked for above it.
    int FirstOwnObject = 0;
    // Compact cards copied so far, each followed by "; ".
    QString ClipboardText;

    // ---- Widgets --------------------------------------------------------------------------------
    HtmlGrid *SpisokFirm = nullptr;
    QLabel *StatusLine = nullptr;
    QToolButton *ButtonShowFirm = nullptr;
    QToolButton *ButtonExpandAll = nullptr;
    QToolButton *ButtonCollapseAll = nullptr;
    QToolButton *ButtonPrint = nullptr;
    QToolButton *ButtonPrevious = nullptr;
    QToolButton *ButtonNext = nullptr;
    QCheckBox *CheckOpenNow = nullptr;

private:
    TDM *dm() const;
    TKartoid *map() const;
    void buildToolBar();
    void buildMenus();
    void connectGrid();
    bool ask(const QString &text);

    // Cards.
    bool locateFirm(int firmId);
    FirmHeaderData readHeader();
    FirmCardData readCard();
    // Writes `html` as the card row after `after`: reuses the row there when it is a row of the
    // same firm's card, else inserts one. Returns the row written.
    int AddCardRow(int after, int firmId, const QString &html, bool reuse);
    void appendAddresses();
    int headerOf(int row) const;
    int cardEnd(int header) const;
    void setRow(int row, const TFirmRow &record);

    // Open now: a test of a firm ID, empty while the filter is off.
    using OpenNowTest = std::function<bool(int firmId)>;
    OpenNowTest openNowTest() const;
    bool m_listWithNames = false; // the last list showed names (not the start-up logos)
    // The firms the last list was filled from, before the "open now" filter.
    std::vector<int> m_listedIds;

    // History.
    void showEntry(const HtmlGridContent &entry);

    // Markers and stops.
    void placeMarkers();
    void bringIntoView(const std::vector<int> &indexes, double scale);
    void showNearestStop(const QString &town, const QString &street, const QString &house);

    GuideServices *m_services = nullptr;
    QMenu *m_mainPopupMenu = nullptr;
    QMenu *m_favoritPopUp = nullptr;
    QMenu *m_popupMenu = nullptr;
    QAction *m_commentAction = nullptr;
    QAction *m_favoritCommentAction = nullptr;
    bool m_markersRunning = false;
};

// The list shown at start-up: the logos of the firms marked BannerFirstLoad (the main window's
// ShowStartFirms; the filter list holds every firm at start).
void ShowStartFirms(TDM &dm, TFrameFirm &firmList);
