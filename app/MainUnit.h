#pragma once
// TForm1: the guide's main window. It owns the map control `Karta`, the data module, the
// side-panel section frames (created once, shown by re-parenting into one of two hosts), the
// instrument toolbar, the status-bar ticker, the named pictures of the HTML cells and the hover
// popup, and it links the map with the directory (what a pick lists, address display, flights,
// blinking, logos on the map).
//
// One facade implemented across files by concern:
//   MainUnit.cpp      window layout, menus, timers, cursors, closing
//   MainStartup.cpp   the start-up sequence with the splash's progress
//   MainZoom.cpp      keyboard and wheel zoom, scale limits, RotateMap, instrument buttons
//   MainSections.cpp  the section buttons, the notebook buttons and the two hosts
//   MainTicker.cpp    the status-bar ticker
//   MainHelp.cpp      the help and firm articles in the help window
//   MainLinkage.cpp   map hooks, picks, hover popup, address display, flights, logos, map menu
// Rules that need no window live in MainUnitRules.h; the pictures in Pictures.h.
//
// Files are read relative to the working folder given at creation (base/, Default.lib,
// Znaki.lib, gradnik.ini).

#include "GuideServices.h"
#include "PictureContainer.h"
#include "ReportService.h"
#include "SmartSearchIndex.h"
#include "SmartSearchLoader.h"
#include "UpdateService.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

class BannerPlaces;
class TKartoid;
class TDM;
class MapPrefetch;
class TXemIcon;
class TTableView;
class TFormZastav;
class TFrameFirm;
class TFrameRubrikator;
class TFrameSearsh;
class TFrameZamet;
class TFrameZaklad;
class HtmlPopup;
class HelpViewer;
class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QMenuBar;
class QSplitter;
class QToolButton;
class QFrame;
class TickerView;
class TransportSection;

class TForm1 : public QMainWindow, public GuideServices
{
    Q_OBJECT

public:
    explicit TForm1(const QString &workingFolder = QString(), QWidget *parent = nullptr);
    ~TForm1() override;

    // The start-up sequence: data store, icon libraries, map, frames, logos, start-up firms,
    // ticker; the splash (may be null) shows the progress. False when the data store cannot be
    // opened (the user has been told why).
    bool FormCreate(TFormZastav *splash);

    // ---- State that other parts read or write ----------------------------------------------
    int CurrentSection = 0; // 0 rubricator, 1 search, 2 transport, 3 notebook, 4 chosen firms or
                            // real estate, 5 notes, 6 bookmarks
    bool LogosShown = true;
    bool NotesShown = true;
    float MapCentreX = 0; // world units; pivot of RotateMap
    float MapCentreY = 0;
    float TotalRotation = 0; // degrees
    bool FlyEnabled = false;
    int FlySteps = 60;
    int WheelTotal = 0;
    bool ZoomBusy = false;
    bool TempDragToPick = false;
    bool TickerDragging = false;
    bool CloseAllowed = false;
    QString AddressTown, AddressStreet, AddressHouse;
    // The address of the object picked last (-1, -1, "" = none).
    int PickedTown = -1;
    int PickedStreet = -1;
    QString PickedHouse;
    int PopupObjectID = 0;
    bool PopupShown = false;
    bool FlightRunning = false;
    // The map menu opens on a right click (not in the zoom instrument).
    bool MapMenuEnabled = true;

    // ---- Parts of the window -----------------------------------------------------------------
    TKartoid *Karta = nullptr;
    TXemIcon *XemIcon1 = nullptr;
    PictureContainer PictureContainer1;
    HtmlPopup *HTMLPopup1 = nullptr;
    QWidget *Panel1 = nullptr;
    QFrame *TePanel2 = nullptr; // toolbar
    QLabel *VIPBANNER = nullptr;
    QFrame *TePanel5 = nullptr; // real-estate banner box
    QLabel *NedviBanner = nullptr;
    QFrame *TePanel1 = nullptr; // 3D and smoothing box
    QCheckBox *CheckBox3D = nullptr;
    QCheckBox *CheckBoxSmooth = nullptr;
    QFrame *TeStatusBar1 = nullptr;
    QLabel *StatusPanel0 = nullptr;
    TickerView *ImageScroll = nullptr;
    QFrame *sPanel1 = nullptr;
    QLabel *ROTATOR = nullptr;
    QFrame *TePanel4 = nullptr; // section buttons
    QFrame *NavigatePanel = nullptr;
    QSplitter *Splitter = nullptr;
    QFrame *AdvPanel5 = nullptr; // upper host
    QFrame *AdvPanel6 = nullptr; // lower host
    QMenuBar *TeMenuBar1 = nullptr;
    QMenu *MapMenu = nullptr;

    // Instrument buttons, left to right, and the right-hand buttons.
    QToolButton *PickButton = nullptr, *DragButton = nullptr, *ZoomButton = nullptr, *MeasureButton = nullptr;
    QToolButton *MiniMapButton = nullptr, *CentreButton = nullptr, *RotateLeftButton = nullptr,
                *RotateRightButton = nullptr;
    class TFormMiniMap *FormMiniMap = nullptr; // the "Миникарта" window, made on first use
    QToolButton *HelpButton = nullptr, *SettingsButton = nullptr, *PrintButton = nullptr, *UpdateButton = nullptr;
    // Section buttons and the notebook's three buttons.
    QToolButton *RubrikatorButton = nullptr, *SearshButton = nullptr, *TransportButton = nullptr,
                *NotebookButton = nullptr, *NedvigButton = nullptr;
    QToolButton *ChosenButton = nullptr, *NotesButton = nullptr, *BookmarksButton = nullptr;

    QAction *ActionLogos = nullptr; // "Скрыть логотипы на карте" / "Показать логотипы на карте"
    QAction *ActionNotes = nullptr;
    QAction *ActionUnmarkFirms = nullptr; // "Убрать подсветку фирм"
    QAction *ActionQualityNormal = nullptr, *ActionQualityBest = nullptr;

    QTimer Timer1; // blink stop
    QTimer ScrollTimer; // ticker
    QTimer TimerVIPBanner, TimerROTATOR, NedviBannerTimer, Timer2;

    TDM *DM() const { return m_dm.get(); }
    // The advertising banners (null while the banner service is not part of the program).
    BannerPlaces *Banners() const { return m_banners; }
    QString WorkingFolder() const { return m_workingFolder; }

    // ---- Operations ----------------------------------------------------------------------------
    void ZoomAtMouse(double factor);
    void RotateMap(double angle);
    void ZoomOutStep(double factor); // Page Up, numeric minus, wheel
    void ZoomInStep(double factor); // Page Down, numeric plus, wheel
    void ShowAddressOnMap();
    void ShowObjectPopup();
    void PlaceLogosOnMap();
    void SetLogosShown(bool on) override;
    void SetNotesShown(bool on);
    void PlaceNotesOnMap();
    void ShowStartFirms();
    void ShowFirmArticle(TTableView *view) override;
    void ShowBannerFirm(int link);
    // The availability check: started here, its count shown on the update button when it comes
    // back from the worker. False when no check was started.
    bool CheckForUpdates();
    void PaintTicker();
    void LoadCursors();
    void ShowHelp(); // "Справка"
    // Once the main window is up: the tips window, when the project asks for tips at start
    // (Clues, "Показывать при запуске").
    void ShowStartTips();
    void FitWholeMap(); // "Разместить карту по центру"
    void ExitCommand(); // "Выход"
    // Takes the scale limits, FindScale, ColorSelect and ColorSearch from the project record again
    // (at start-up and after the settings window changed them).
    void ReadProjectValues();

    // Section buttons, pressed by the user or from code.
    void RubrikatorClick();
    void SearshClick();
    void TransportClick();
    void NotebookClick();
    void NedvigClick();
    void ChosenFirmsClick();
    void NotesClick();
    void BookmarksClick();

    // Instruments: iPick, iDragMap, iLinza, iMeasure through the four buttons.
    void SelectInstrument(int instrument);

    // Map hooks.
    void KartaAfterLocate(bool found);
    void KartaFilteredObject(const struct TXemMapObjectMem &object, bool &visible) const;

    // Ticker mouse handling (ImageScroll).
    void TickerPress(int x);
    void TickerMove(int x);
    void TickerRelease();
    void ScrollTimerTick();

    // ---- GuideServices ---------------------------------------------------------------------------
    TKartoid *map() override { return Karta; }
    TDM *dataModule() override { return m_dm.get(); }
    const PictureContainer *pictures() const override { return &PictureContainer1; }
    void ShowAddressOnMap(const QString &town, const QString &street, const QString &house) override;
    void clearAddress() override
    {
        AddressTown.clear();
        AddressStreet.clear();
        AddressHouse.clear();
    }
    void FlyToObjects(const std::vector<int> &indexes, double scale) override;
    void ShowCategoryFirms(int category) override;
    bool flyEnabled() const override { return FlyEnabled; }
    void setFlyEnabled(bool on) override { FlyEnabled = on; }
    double findScale() const override;
    void blinkObjects(const std::vector<int> &indexes) override;
    void stopBlinking() override;
    void hidePopup() override;
    int currentSection() const override { return CurrentSection; }
    void setPickedAddress(int town, int street, const QString &house) override;
    TFrameFirm *firmList() override { return m_frameFirm; }
    int currentCategory() const override;
    void setCurrentCategory(int category) override;
    bool categoryBusy() const override;
    void selectEndStop(int stopId) override;
    void showErrorReport(const QString &firmId) override;
    void editFirmComment(int firmId) override;
    void refreshAfterUpdate() override;
    void mapRotation(double &total, float &centreX, float &centreY) const override;
    const SmartSearchIndex *smartSearch() const override { return m_smartSearch ? m_smartSearch->index() : nullptr; }

    // ---- Hooks for tests and the program entry ---------------------------------------------------
    // The window that shows the help and the firms' articles (made at first use).
    HelpViewer *HelpWindow();

signals:
    // The exit command ran; the program ends.
    void exitRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // MainUnit.cpp
    void buildLayout();
    void buildToolbar();
    void buildSidePanel();
    void buildStatusBar();
    void buildMenus();
    void buildTimers();
    void setupMapOptions();
    void placeFloatingPanels();
    void setSmoothing(bool on, bool store);
    void applyProjectViewSettings(const struct TProjectViewSettings &settings);
    // MainStartup.cpp
    void progressStep(TFormZastav *splash);
    void loadIconLibraries();
    void loadMap();
    void lockAllObjects();
    void createFrames();
    void copyLogoPictures();
    // MainZoom.cpp
    void connectMapInput();
    void mapKeyDown(int &key, Qt::KeyboardModifiers shift);
    void mapWheel(int delta, bool &handled);
    void mapMouseDown(Qt::MouseButton button, int x, int y);
    void mapMouseUp(Qt::MouseButton button, int x, int y);
    void mapMouseMove(int x, int y);
    // MainSections.cpp
    void sectionCommon(QToolButton *button);
    void showInUpperHost(QWidget *frame, int height);
    void setUpperHostHeight(int height);
    void showInLowerHost(QWidget *frame);
    void detachFrame(QWidget *frame);
    void notebookCommon();
    void firmListSave();
    void firmListRestore();
    void firmListHistoryButtons();
    void firmListFill(bool withNames);
    void firmListMainMenu();
    void firmListAnchor(const QString &anchor);
    void firmListUnmark();
    bool firmListMarkersShown() const;
    // MainLinkage.cpp
    void connectMapHooks();
    // Deletes the program's own objects of one map category (logos, notes) before they are placed
    // again.
    void removeOwnObjects(int category);
    void buildMapMenu();
    void findFirmsAt(int category, const struct TAdres &address);
    void popupAnchorClicked(const QString &anchor);
    void openMapMenu(const QPoint &globalPos);
    // MainHelp.cpp
    // Shows a compiled help document in the help window; a damaged one is reported.
    bool showHelpDocument(const QByteArray &bytes, const QString &caption);

    QString m_workingFolder;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<MapPrefetch> m_mapPrefetch; // the map read on a worker during start-up
    std::unique_ptr<SmartSearchLoader> m_smartSearch; // made once the data store is open, built after the first frame
    TXemIcon *m_logoIcons = nullptr; // the firm logos LoadFirmLogos makes, copied into PictureContainer1
    QWidget *m_helperWindow = nullptr; // hidden, the rubricator builds its tree inside it
    HelpViewer *m_helpViewer = nullptr;
    int m_progress = 1;

    // Frames (placeholders stand in for the sections that come later).
    TFrameFirm *m_frameFirm = nullptr;
    TFrameRubrikator *m_rubrikator = nullptr;
    TFrameSearsh *m_searsh = nullptr;
    TFrameZamet *m_zamet = nullptr;
    TFrameZaklad *m_zaklad = nullptr;
    QWidget *m_firmWidget = nullptr;
    QWidget *m_rubrikatorWidget = nullptr;
    QWidget *m_searshWidget = nullptr;
    QWidget *m_transportWidget = nullptr;
    QWidget *m_notesWidget = nullptr;
    QWidget *m_bookmarksWidget = nullptr;
    QWidget *m_nedvigWidget = nullptr;
    int m_currentCategory = -1; // until the rubricator exists
    int m_shownRouteId = -1; // the transport frame's ShownRouteId until that frame exists
    TransportSection *m_transport = nullptr; // the transport frame, when the section exists
    // ShownRouteId of the transport frame (or the stand-in above).
    int shownRouteId() const;
    void setShownRouteId(int id);

    // Project values the linkage reads often.
    double m_minScale = 0, m_maxScale = 0, m_findScale = 2;
    int32_t m_colorSelect = 0, m_colorSearch = 0;
    bool m_checkingUpdates = false;
    void showUpdateCount(int count);
    UpdateService *m_updateService = nullptr; // online update window, when the service exists
    ReportService *m_reportService = nullptr; // error-report form, when the service exists
    BannerPlaces *m_banners = nullptr; // a child of the window

    QPoint m_rightPress; // pixels of the last right press on the map
    int m_tickerPressX = 0;
};

// Window-free operations on a map control that the main window composes (tests call them on a
// small map).
namespace mainops {
// ZoomAtMouse: scale x factor, keeping the world point under the last mouse position in place.
void zoomAtMouse(TKartoid &map, double factor);
// RotateMap's object step: rotates every object by `angle` degrees around (cx, cy), keeping text
// labels readable, then turns the view centre the same way. Returns nothing; the caller sums
// the angle.
void rotateMapObjects(TKartoid &map, double angle, float cx, float cy);
// FlyToObjects' geometry: whether some object's centre lies outside the view shrunk by 100
// pixels on every side, and the middle of the extreme centres (world units). False without
// objects.
bool foundObjectsTarget(TKartoid &map, const std::vector<int> &indexes, float &x, float &y, bool &anyOutside);
} // namespace mainops
