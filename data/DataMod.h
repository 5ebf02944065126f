#pragma once
// TDM: the data module. It owns both database connections (the publisher's "BASE" and the
// user's "USER"), the declarations of every table, one table view per purpose with its order,
// fixed filter, master link, look-up fields and hooks, the firm filter lists, the in-memory firm
// index and the per-category scale ranges, and the start-up steps that run once the tables are
// open.
//
// The class is one facade implemented across files by concern:
//   DataModSchema.cpp  table declarations, views, links, look-ups and hooks
//   DataModOpen.cpp    creation, OpenDatabases, the password setting, structure check, activation
//   DataModMap.cpp     map categories, firm logos, project settings
//   DataModFirms.cpp   firm index, filter lists and callbacks, cascading deletes, ticker
//   DataModAddress.cpp, DataModSearch.cpp  firms at an address, the firm search, category lists
//
// The module knows no window: what it does to the map control and the screen goes through the
// hooks below, which the main window wires (app/DataModHooks.h); unset, the module works alone
// (the tools and tests).
//
// Files live relative to the working folder: base/data.dat, base/user.dat, the settings file
// gradnik.ini (the database password) and UPDATE/ for update packages.

#include "TableEngine.h"
#include "TableView.h"

#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class CategorySet;
class TXemIcon;

// A list of IDs that keeps insertion order and duplicates, with a set beside it so that a
// filter callback can test membership without scanning the list.
class IdList
{
public:
    void clear();
    void append(int id);
    void assign(std::vector<int> ids);
    bool contains(int id) const;
    int size() const { return int(m_ids.size()); }
    bool isEmpty() const { return m_ids.empty(); }
    int at(int i) const { return m_ids[size_t(i)]; }
    const std::vector<int> &ids() const { return m_ids; }

private:
    std::vector<int> m_ids;
    mutable QSet<int> m_set;
    mutable bool m_setValid = true;
};

// Display settings of one map category (one MapKateg.ADT row).
struct TMapKategRange {
    int ID = 0;
    double MinScale = 0;
    double MaxScale = 0;
    bool Visible = false;
};

// In-memory image of one firm for the firm search: texts upper-cased (CP1251 rules) and cut to
// their widths; Phones holds the firm's phone and fax numbers without dashes.
struct TypeMainTable {
    int ID = 0;
    QString Name; // at most 128 characters
    QString WWW; // at most 64
    QString EMAIL; // at most 64
    QString Phones; // at most 255
};

// The view settings of the project record and the local smoothing switch, as the main window
// applies them to the map control and its blink-stop timer.
struct TProjectViewSettings {
    int ColorBackground = 0;
    int ObjectView = 0;
    double MinScaleAddress = 0;
    double MinScale3D = 0;
    int View3DAngle = 0;
    bool View3D = false;
    bool Smoothing = false; // config.adt Alias
    int BlinkIntervalMs = 0; // TimeBlink x 1000
};

// One declared table and the database it belongs to.
struct TTableDeclaration {
    QString DatabaseName; // "BASE" or "USER"
    bool Checked = true; // covered by the structure check
    std::unique_ptr<TTableDef> Table;
};

class TDM
{
public:
    // DataModuleCreate. `workingFolder` is where base/, UPDATE/ and gradnik.ini are (default:
    // the current folder).
    explicit TDM(const QString &workingFolder = QString());
    // DataModuleDestroy: closes every view.
    ~TDM();
    TDM(const TDM &) = delete;
    TDM &operator=(const TDM &) = delete;

    // ---- Databases ----------------------------------------------------------------------------
    // The first database object: the publisher's data (alias BASE, or UPDATE in an update
    // instance) and the user's data (USER).
    TDatabase *BaseDatabase() const { return m_base.get(); }
    TDatabase *UserDatabase() const { return m_user.get(); }
    QString WorkingFolder() const { return m_workingFolder; }
    QString SettingsFileName() const;
    const std::vector<TTableDeclaration> &TableDeclarations() const { return m_tables; }
    // The declaration of a table of a database ("BASE" or "USER"), or nullptr.
    TTableDef *TableDeclaration(const QString &databaseName, const QString &tableName) const;
    // Every view, in the order the module declares them.
    const std::vector<std::unique_ptr<TTableView>> &Views() const { return m_views; }
    TTableView *View(const QString &name) const;

    // ---- Views --------------------------------------------------------------------------------
    TTableView *ProjectTable = nullptr;
    TTableView *ConfigLocale = nullptr;
    TTableView *MainTable = nullptr;
    TTableView *AddressTable = nullptr;
    TTableView *ReklamaTable = nullptr;
    TTableView *TovarTable = nullptr;
    TTableView *MainSearsh = nullptr;
    TTableView *AddressSearsh = nullptr;
    TTableView *AddressSearsh1 = nullptr;
    TTableView *MainTable2 = nullptr;
    TTableView *TovarTable2 = nullptr;
    TTableView *TovarTable1 = nullptr;
    TTableView *MainTable1 = nullptr;
    TTableView *KategTable = nullptr;
    TTableView *KategTable1 = nullptr;
    TTableView *KategTable2 = nullptr;
    TTableView *KategTable3 = nullptr;
    TTableView *KategTable4 = nullptr;
    TTableView *TownTable = nullptr;
    TTableView *StreetTable = nullptr;
    TTableView *MapKategTable = nullptr;
    TTableView *MapBannersTable = nullptr;
    TTableView *AddonTable = nullptr;
    TTableView *ReklamaTable1 = nullptr;
    TTableView *VIPBANNER = nullptr;
    TTableView *ReklamaRotator = nullptr;
    TTableView *ZastavBanner = nullptr;
    TTableView *EXITBANNER = nullptr;
    TTableView *BANNERNEDVI = nullptr;
    TTableView *RemarksTable = nullptr;
    TTableView *RemarksSearsh = nullptr;
    TTableView *RasterTable = nullptr;
    TTableView *MainZametTable = nullptr;
    TTableView *MainZametTable1 = nullptr;
    TTableView *ZametTable = nullptr;
    TTableView *ZametTable1 = nullptr;
    TTableView *TabTable = nullptr;
    TTableView *LogUpdate = nullptr;
    TTableView *TransportTable = nullptr;
    TTableView *StopTable = nullptr;
    TTableView *StopTable1 = nullptr;
    TTableView *StopMarchTable = nullptr;
    TTableView *TypeTransportTable = nullptr;
    TTableView *Nedvigimost = nullptr;
    TTableView *NedvigimostFirm = nullptr;
    TTableView *NedvigimostFirmSearsh = nullptr;
    TTableView *KvartPhoto = nullptr;
    TTableView *KvartPhoto1 = nullptr;
    TTableView *Photo = nullptr;
    TTableView *Nedvig_Material = nullptr;
    TTableView *Nedvig_Sanuzel = nullptr;
    TTableView *Nedvig_Appartment = nullptr;
    TTableView *Nedvig_Balkon = nullptr;
    TTableView *Nedvig_House = nullptr;
    TTableView *RajonTable = nullptr;
    TTableView *TypeSdanya = nullptr;
    TTableView *Type_Nedvig = nullptr;

    // ---- State --------------------------------------------------------------------------------
    IdList FirmFilterIDs; // firm IDs MainTable's filter accepts
    IdList SearshFilterIDs; // firm IDs MainSearsh's filter accepts
    bool ChosenOnly = false;
    int CurrentAddonID = 0;
    std::vector<TMapKategRange> MapKategRanges;
    std::vector<TypeMainTable> FirmIndex;
    QString TickerText;
    int TickerX = 0;
    int TickerWidth = 0;
    bool UpdateMode = false;
    // The guide needs the publisher's data: when set, a missing base/data.dat stops the opening
    // with a message naming the folder looked in, before any file (gradnik.ini, user.dat) is made.
    // Unset, a missing installation is created (the tools and tests build databases that way).
    bool PublisherDatabaseRequired = false;

    // ---- Hooks wired by the main window ---------------------------------------------------------
    // The main map's category filter bit (drawn or not) and pick bit (reacts to the mouse).
    std::function<void(int category, bool on)> OnMapFilterBit;
    std::function<void(int category, bool on)> OnMapPickBit;
    // Redraws the main map once its filter bits have changed.
    std::function<void()> OnRedrawMap;
    // The main map's scale now (ApplyMapKategScale()).
    std::function<double()> OnMapScale;
    // A note row is being deleted through ZametTable: the note's object on the main map (this ID:
    // note ID + ownobjects::kNoteIdOffset) goes with it.
    std::function<void(int objectId)> OnDeleteMapObject;
    // The opening sequence runs between OnWaitWindow(true) and OnWaitWindow(false) when it is
    // asked to show its wait window.
    std::function<void(bool shown)> OnWaitWindow;
    // Where LoadFirmLogos puts the firm logos (library kLogoLibrary, icons named "#" + row ID).
    TXemIcon *PictureContainer = nullptr;
    static constexpr const char *kLogoLibrary = "Logos";
    // Applies the project's view settings to the map control, the blink-stop timer and the
    // smoothing check box (ApplyProjectSettings); reads them back for SaveProjectSettings.
    std::function<void(const TProjectViewSettings &)> OnApplyProjectSettings;
    // Called by OpenDatabases once both databases are open with their structure up to date,
    // before the firm logos and the firm index are read (work that needs only the open file can
    // start on another connection then).
    std::function<void()> OnDatabasesOpen;
    std::function<TProjectViewSettings()> OnReadProjectSettings;

    // ---- Operations ---------------------------------------------------------------------------
    // Opens both databases and every view (the opening sequence). False when the program must
    // stop: a database file that exists but cannot be opened (left untouched), a missing
    // password for existing files, a missing publisher's database (PublisherDatabaseRequired), or
    // a table that cannot be created or restructured; the user
    // has then been told why (messages::show) and OpenError() holds the text.
    bool OpenDatabases(bool showWaitWindow = true);
    QString OpenError() const { return m_openError; }
    void FixPublisherKeyTypes();
    bool UpgradeSchemas();
    static bool SchemaMatches(const TTableDef &declared, const TTableDef &stored);
    void SetTablesActive(bool active);
    void DetachMasters();
    // Prepares this instance to open an update package UPDATE/<packageFileName>: publisher keys
    // fixed, UpdateMode, the first database renamed "UPDATE" and pointed at the package, master
    // links detached, MainTable's filter and filter handler off.
    void SetupUpdateMode(const QString &packageFileName);

    void ApplyMapKategVisibility();
    void LoadMapKategRanges();
    void ApplyMapKategScale();
    void ApplyMapKategScale(double scale);
    // The same scale ranges into a filter of the map's categories (a printed page's own scale).
    void MapKategFilter(double scale, CategorySet &filter) const;
    void LoadFirmLogos();
    void BuildFirmIndex();
    void ClearFirmIndex();
    static QString StripDashes(const QString &text);
    void ResetFirmFilter();
    void SetChosenOnly(bool on);
    // The firm list's filter: FirmFilterIDs := ids, and MainTable filtered by them (a structured
    // filter such as "chosen only" stays in force beside it).
    void FilterFirms(std::vector<int> ids);
    void SelectAddon(int objectID);
    // Reads the settings, hands them to OnApplyProjectSettings and returns them.
    TProjectViewSettings ApplyProjectSettings();
    // Writes the settings from OnReadProjectSettings (or the given ones) into the project record.
    bool SaveProjectSettings();
    bool SaveProjectSettings(const TProjectViewSettings &settings);
    // `scrollWidth`: width of the status-bar ticker area in pixels.
    void InitTicker(int scrollWidth);

    // Firms with an address at (street, house) or at (street2, house2) into FirmFilterIDs, in
    // address order (a firm with two such addresses twice); with category >= 0 only firms linked
    // to that category. Street names compare without regard to case; an empty house means any
    // house of the street; an empty street2 adds nothing. MainTable is left filtered by the list.
    bool FindFirmsAtAddress(int category, const QString &street, const QString &house,
        const QString &street2 = QString(), const QString &house2 = QString());
    // ID of the Street.ADT row with that name (case ignored), or 10000000 when there is none.
    int StreetIdByName(const QString &street);
    // Addresses on the street, and at the house when it is not empty (compared without case).
    static TFilter AddressCondition(int streetId, const QString &house);

    // The firm search: the firms matching every given criterion into FirmFilterIDs (name words,
    // phone, web and mail text through FirmIndex; street and house, comment words, having a web
    // site or a mail address through the firm's rows); a street without any text criterion lists
    // the firms at that address. With `all` false only the first match is kept and MainTable is
    // positioned on it. Leaves MainTable filtered. True if a firm matched.
    bool SearshFirms(const QString &street, const QString &house, bool all, const QString &name,
        const QString &phone, const QString &comment, const QString &web, const QString &email, bool needSite,
        bool needEmail);
    // The data part of listing a category: FirmFilterIDs := the firms linked to the category
    // through TovarTable1 (filtered "KATEG=" category), in link order; MainTable filtered.
    // Returns the number of IDs listed.
    int CategoryFirmIDs(int category);

    bool MainTableFilterRecord(TTableView &view);
    bool MainSearshFilterRecord(TTableView &view);
    bool AddressTableBeforeEdit(TTableView &view);
    bool MainTableBeforeDelete(TTableView &view);
    bool MainZametTableBeforeDelete(TTableView &view);
    bool ZametTableBeforeDelete(TTableView &view);

private:
    void declareTables();
    void declareViews();
    TTableView *addView(
        const QString &name, const QString &database, const QString &table, const QString &indexName = QString());
    TDatabase *databaseOf(const QString &alias) const;
    bool obtainPassword(QString &password);
    bool openDatabase(TDatabase &database);
    bool failOpen(const QString &text);

    QString m_workingFolder;
    std::unique_ptr<TDatabase> m_base;
    std::unique_ptr<TDatabase> m_user;
    std::vector<TTableDeclaration> m_tables;
    std::vector<std::unique_ptr<TTableView>> m_views;
    std::unique_ptr<TTableView> m_addressScan; // Address.ADT in table order, for BuildFirmIndex
    TField *m_mainTableId = nullptr;
    TField *m_mainSearshId = nullptr;
    QString m_openError;
};
