// TDM: the declarations of every table of both databases, and the views over them with their
// orders, fixed filters, master links, look-up fields and hooks.

#include "DataMod.h"

namespace {

// Each of these builders makes a field definition of one type. A size of 0 means that no length is
// declared; S and FS take one, so S("House", 12) is a String field of size 12.
TFieldDef I(const char *name) { return {QString::fromUtf8(name), TFieldType::Integer, 0}; }
TFieldDef W(const char *name) { return {QString::fromUtf8(name), TFieldType::Word, 0}; }
// Used for the keys of the user's tables, where the database hands out the numbers. The
// publisher's tables declare their ID with I.
TFieldDef A(const char *name) { return {QString::fromUtf8(name), TFieldType::AutoInc, 0}; }
TFieldDef F(const char *name) { return {QString::fromUtf8(name), TFieldType::Float, 0}; }
TFieldDef B(const char *name) { return {QString::fromUtf8(name), TFieldType::Boolean, 0}; }
TFieldDef D(const char *name) { return {QString::fromUtf8(name), TFieldType::Date, 0}; }
TFieldDef T(const char *name) { return {QString::fromUtf8(name), TFieldType::Time, 0}; }
TFieldDef DT(const char *name) { return {QString::fromUtf8(name), TFieldType::DateTime, 0}; }
TFieldDef S(const char *name, int size) { return {QString::fromUtf8(name), TFieldType::String, size}; }
// Not interchangeable with S: Street's FS("NAME", 50) and Town's S("NAME", 50) have the same size
// but different field types.
TFieldDef FS(const char *name, int size) { return {QString::fromUtf8(name), TFieldType::FixedString, size}; }
TFieldDef M(const char *name) { return {QString::fromUtf8(name), TFieldType::Memo, 0}; }
TFieldDef BL(const char *name) { return {QString::fromUtf8(name), TFieldType::Blob, 0}; }

// Index: name, ";"-separated fields, primary.
TIndexDef X(const char *name, const char *fields, bool primary = false)
{
    // "TOWN;STREET;HOUSE" becomes a list of three fields, sorted by town first, then street, then
    // house; "ID" becomes a list of one.
    return {QString::fromUtf8(name), QString::fromUtf8(fields).split(QLatin1Char(';')), primary};
}

// The two row-change markers most publisher tables end with.
void markers(std::vector<TFieldDef> &fields)
{
    // Appends in place, so the position of the call decides where the markers stand among the
    // columns.
    fields.push_back(DT("DateModify"));
    fields.push_back(S("FlagModify", 1));
}

} // namespace

// Fills m_tables, which addView, FixPublisherKeyTypes, UpgradeSchemas and OpenDatabases work from.
// A changed column here makes UpgradeSchemas restructure the stored table at the next normal
// opening, unless the table is declared unchecked.
void TDM::declareTables()
{
    // Adds one declaration. The definition lives on the heap, so the pointers that views hold to
    // it stay valid while m_tables grows. Passing false for checked keeps the table out of
    // UpgradeSchemas; it is still created when missing.
    auto table = [&](const char *database, const char *name, std::vector<TFieldDef> fields,
                     std::vector<TIndexDef> indexes, bool checked = true) {
        auto def = std::make_unique<TTableDef>();
        def->TableName = QString::fromUtf8(name);
        def->Fields = std::move(fields);
        def->Indexes = std::move(indexes);
        m_tables.push_back({QString::fromUtf8(database), checked, std::move(def)});
    };
    // Takes the list by value and returns it with the markers at the end. Tables with columns
    // after the markers call markers() themselves.
    auto withMarkers = [](std::vector<TFieldDef> fields) {
        markers(fields);
        return fields;
    };

    // ---- Publisher's database --------------------------------------------------------------------
    table("BASE", "Data.adt",
        {M("DATA"), S("NAMEPROJECT", 50), D("DATE_PUBLIC"), D("DATE_END"), S("PATHMAP", 128), F("PointX"), F("PointY"),
            F("Scale"), F("MinScaleAddress"), F("MinScale3D"), F("FindScale"), I("View3DAngle"), I("ColorSelect"),
            I("ColorBackground"), I("ColorSearch"), I("TimeBlink"), I("ObjectView"), B("View3D"), F("MinScale"),
            F("MaxScale"), B("Fly"), I("Month"), I("Year"), B("AutoUpdate"), DT("DateModify"), S("FlagModify", 1),
            B("Clues"), BL("Spravka")},
        {});
    // Four of the indexes begin with RAITING, so a view ordered by one of them lists firms by
    // rating first and by name, site or mail address within a rating.
    table("BASE", "Main.ADT",
        withMarkers({I("ID"), S("Name", 128), S("WWW", 64), S("Email", 64), B("Favorit"), I("Raiting"),
            I("ReklamaFlag"), I("FavoritColor"), B("BannerFirstLoad"), I("Chosen")}),
        {X("IDINDEX", "ID", true), X("WWW", "RAITING;WWW"), X("EMAIL", "RAITING;EMAIL"), X("NAMEINDEX", "RAITING;NAME"),
            X("BannerFirstLoad", "RAITING;BannerFirstLoad"), X("ChosenIndex", "Chosen")});
    // Link holds the ID of a Main row. LINKINDEX is not primary, so one firm can have several
    // addresses.
    table("BASE", "Address.ADT",
        withMarkers({I("ID"), I("Link"), I("Town"), I("Street"), S("House", 12), S("Office", 30), S("Phone", 64),
            S("FAX", 20), S("Orientir", 30), T("StartWorkTime"), T("EndWorkTime"), B("1"), B("2"), B("3"), B("4"),
            B("5"), B("6"), B("7"), T("StartPereryv"), T("EndPereryv"), S("OTDEL", 40)}),
        {X("IDINDEX", "ID", true), X("LINKINDEX", "LINK"), X("ADRINDEX", "TOWN;STREET;HOUSE"),
            X("PHONEINDEX", "PHONE")});
    {
        // The categories form a tree: Link holds the ID of the parent row, and is null or 0 at the
        // top level. LINKINDEX adds NAME, so the children of one parent come out in alphabetical
        // order. Synonym follows the markers, which is why the list is built in steps.
        std::vector<TFieldDef> fields
            = {I("ID"), I("Link"), S("NAME", 128), F("MinScale"), F("MaxScale"), B("Visible"), I("Color"), I("Child")};
        markers(fields);
        fields.push_back(S("Synonym", 128));
        table("BASE", "Kateg.ADT", fields,
            {X("IDINDEX", "ID", true), X("LINKINDEX", "LINK;NAME"), X("NAMEINDEX", "NAME")});
    }
    {
        // Joins firms and categories: Link is the Main ID and KATEG the Kateg ID. A firm listed in
        // three categories has three rows here.
        std::vector<TFieldDef> fields = {I("ID"), I("Link"), I("KATEG")};
        markers(fields);
        fields.push_back(B("Child"));
        table("BASE", "Tovar.ADT", fields, {X("IDINDEX", "ID", true), X("LINKINDEX", "Link")});
    }
    table(
        "BASE", "Town.ADT", withMarkers({I("ID"), S("NAME", 50)}), {X("IDINDEX", "ID", true), X("NAMEINDEX", "NAME")});
    {
        // The column Rajon_ID stands after the markers, so withMarkers cannot build this list.
        std::vector<TFieldDef> fields = {I("ID"), FS("NAME", 50), I("Count")};
        markers(fields);
        fields.push_back(I("Rajon_ID"));
        table("BASE", "Street.ADT", fields, {X("IDINDEX", "ID", true), X("NAMEINDEX", "NAME")});
    }
    {
        // Contents and flags come in pairs, such as Banner with fBanner. The banner views and
        // LoadFirmLogos select rows by a flag equal to 1, and most of those flags have an index.
        // The real-estate pair stands after the markers and has none.
        std::vector<TFieldDef> fields
            = {I("ID"), I("Link"), I("TypeReklama"), M("Memo"), M("Znachok"), M("Banner"), S("ScrollString", 200),
                M("VipBanner"), M("BannerZastav"), I("fBanner"), I("fBannerZastav"), I("fVipBanner"),
                M("BannerRotator"), I("fBannerRotator"), M("Statja"), I("fStatja"), M("BannerExit"), I("fBannerExit")};
        markers(fields);
        fields.push_back(BL("BannerNedvi"));
        fields.push_back(I("fBannerNedvi"));
        table("BASE", "Reklama.ADT", fields,
            {X("IDINDEX", "ID", true), X("LINKINDEX", "LINK"), X("BANNERINDEX", "FBANNER"),
                X("VIPBANNERINDEX", "FVIPBANNER"), X("BANNERZASTAVINDEX", "FBANNERZASTAV"),
                X("BANNERROTATORINDEX", "FBANNERROTATOR"), X("BANNEREXITINDEX", "FBANNEREXIT")});
    }
    // FlagModify has size 20 here and not 1, so the markers are written out by hand.
    table("BASE", "MapBanners.ADT",
        {I("ID"), I("Link"), I("Typ"), F("X"), F("Y"), F("X1"), F("Y1"), BL("Picture"), S("NAME", 32), DT("DateModify"),
            S("FlagModify", 20)},
        {X("IDINDEX", "ID", true), X("LINKINDEX", "LINK")});
    // ApplyMapKategVisibility and LoadMapKategRanges read ID, MinScale, MaxScale, Visible and
    // MouseEvent by name; renaming one of these columns means changing those methods too.
    table("BASE", "MapKateg.ADT",
        withMarkers({I("ID"), S("NAME", 30), F("MinScale"), F("MaxScale"), B("Visible"), I("Color"), I("LineColor"),
            I("Layer"), F("PenWidth"), I("PenStyle"), I("BrushStyle"), B("Border"), I("Alpha"), B("MouseEvent")}),
        {X("IDINDEX", "ID", true)});
    table("BASE", "AddonInfo.ADT", withMarkers({I("ID"), I("Level"), I("MailIndex"), S("Name", 128)}),
        {X("IDIndex", "ID", true)});
    // Declared unchecked, so a stored table with another structure is left as it is. LINKINDEX is
    // not primary here, unlike in the user's table of the same name, so several remarks may share
    // a Link.
    table("BASE", "Remarks.ADT", {I("Link"), M("Text")}, {X("LINKINDEX", "LINK")}, false);
    // Has no index and is unchecked; its view is therefore declared without an index name.
    table("BASE", "Raster.ADT", {S("FileName", 128), I("X"), I("Y"), I("X1"), I("Y1")}, {}, false);
    // Typ holds the ID of a TypeTransport row, which the look-up field TypeStr turns into a name.
    table("BASE", "Transport.ADT",
        withMarkers({I("ID"), I("Typ"), S("Name", 60), I("Stop_Start"), I("Stop_End"), I("IdMap")}),
        {X("IDINDEX", "ID", true), X("IdMap", "IDMAP"), X("TYP", "TYP"), X("NAME", "NAME")});
    table("BASE", "Stop.ADT", withMarkers({I("ID"), S("Name", 128)}), {X("IDINDEX", "ID", true), X("NAME", "NAME")});
    // Joins stops and transport routes: LinkStop is a Stop ID and March_ID a Transport ID. A stop
    // served by four routes has four rows.
    table("BASE", "StopMarch.ADT", withMarkers({I("ID"), I("LinkStop"), I("March_ID")}),
        {X("ID", "ID", true), X("LINKSTOP", "LINKSTOP")});
    table("BASE", "TypeTransport.ADT", withMarkers({I("ID"), S("Name", 20)}), {X("IDINDEX", "ID", true)});
    {
        // Many of the integer columns are IDs and not values: Rieltor points to Firm, Rajon and
        // Street to their own tables, and Material and several Type_ columns to the small name
        // tables below. The look-up fields in declareViews turn them into text.
        std::vector<TFieldDef> fields = {I("ID"), I("Type_Nedvig"), I("Rieltor"), I("Rajon"), I("Street"),
            FS("House", 12), I("LevelVsego"), I("Level"), I("Material"), I("Square_Sum"), I("Square_Live"),
            I("Square_Kitchen"), I("Type_Sanuzel"), I("Type_Appartment"), I("Type_Balkon"), I("Type_Plan"),
            I("Type_House"), FS("Phone", 20), FS("Agent", 30), I("Komnat"), I("Cena"), FS("Sdacha", 20)};
        markers(fields);
        fields.push_back(W("Novostroy"));
        table("BASE", "Nedvigimost.ADT", fields,
            {X("IDIndex", "ID", true), X("RieltorIndex", "Rieltor"), X("RajonIndex", "Rajon"),
                X("KomnatIndex", "Komnat"), X("LevelIndex", "Level"), X("CenaIndex", "Cena"),
                X("SquareIndex", "Square_Sum")});
    }
    // The real-estate firms, kept apart from the firms in Main; Rieltor in Nedvigimost refers to
    // an ID of this table.
    table("BASE", "Firm.ADT",
        withMarkers({I("ID"), FS("Name", 80), FS("WWW", 60), FS("EMAIL", 60), I("STREET"), FS("HOUSE", 12),
            FS("OFFICE", 20), S("Phone", 25), M("Statja")}),
        {X("IDIndex", "ID", true)});
    // Link is the ID of a Nedvigimost row, so one offer can have several photos.
    table("BASE", "Nedvigimost_KvartPhoto.ADT", withMarkers({I("ID"), I("Link"), M("Photo")}),
        {X("IDIndex", "ID", true), X("LinkIndex", "Link")});
    // Has no Link column. AdresIndex finds a row by street and house, so a photo here belongs to a
    // building and not to one offer.
    table("BASE", "Nedvigimost_photo.ADT",
        withMarkers({I("ID"), FS("Name", 30), I("Street"), S("House", 12), M("Photo"), M("Info")}),
        {X("IDIndex", "ID", true), X("AdresIndex", "STREET;HOUSE"), X("NameIndex", "NAME")});
    // Seven tables with the same two columns and markers. The last argument is false for
    // Type_Nedvig.ADT alone, so the other six take part in the structure check.
    for (const char *name : {"Nedvig_Material.ADT", "Type_Sanuzel.ADT", "Type_Appartment.ADT", "Type_Balkon.ADT",
             "Type_House.ADT", "Rajon.ADT", "Type_Nedvig.ADT"})
        table("BASE", name, withMarkers({I("ID"), FS("Name", 30)}), {X("IDIndex", "ID", true)},
            QLatin1String(name) != QLatin1String("Type_Nedvig.ADT"));
    // DateModify is a string of 20 here and not a DateTime field, so withMarkers would declare the
    // wrong type.
    table("BASE", "TypeSdanya.ADT", {I("ID"), S("Name", 20), S("DateModify", 20), S("FlagModify", 1)}, {});

    // ---- User's database -------------------------------------------------------------------------
    table("USER", "MainZamet.ADT", {A("ID"), S("NAME", 40)}, {X("IDIndex", "ID", true), X("NAMEINDEX", "NAME")});
    // Link is the ID of a MainZamet row, the group that the note belongs to.
    table("USER", "Zamet.ADT",
        {A("ID"), I("Link"), S("NAME", 40), S("NameLIB", 40), S("NamePic", 30), M("TEXT"), F("X"), F("Y")},
        {X("IDIndex", "ID", true), X("NAMEINDEX", "NAME"), X("LINKINDEX", "LINK")});
    // A bookmark's default name, its date written out, takes up to 37 characters.
    table("USER", "Tabs.ADT", {S("Name", 40), F("X"), F("Y"), F("X1"), F("Y1"), M("Bitmap")},
        {X("NAMEINDEX", "NAME", true)});
    // Link is the primary key, so the user can keep one remark for each firm.
    table("USER", "Remarks.ADT", {I("Link"), M("Text")}, {X("LINKINDEX", "LINK", true)});
    // Has no key; ApplyProjectSettings reads the first row and takes Alias as the smoothing
    // setting.
    table("USER", "config.adt",
        {B("OneClick"), B("Alias"), S("ProxyServer", 60), S("Port", 5), S("User", 20), S("Password", 20),
            I("Interval")},
        {});
    table("USER", "logupdate.adt", {A("ID"), S("FileName", 128)}, {});
}

// Views over the same table share one definition but are separate objects, each with its own
// order, filter and links. m_views owns the view, and the returned pointer is for the named
// members.
TTableView *TDM::addView(const QString &name, const QString &database, const QString &table, const QString &indexName)
{
    // The name must match a declaration, though case does not matter. Q_ASSERT stops a debug build
    // on a misspelt table; release builds do not make this check.
    TTableDef *def = TableDeclaration(database, table);
    Q_ASSERT(def);
    auto view = std::make_unique<TTableView>(name, databaseOf(database), def);
    // Stores the alias that OpenDatabases compares with BASE when it decides which views belong to
    // the publisher's database.
    view->setDatabaseName(database);
    if (!indexName.isEmpty())
        view->setIndexName(indexName);
    m_views.push_back(std::move(view));
    // The local pointer is empty after the move, so the address is taken from the list.
    return m_views.back().get();
}

// All views are created first, because the links and look-up fields further down refer to other
// views. A new view needs a declared table and, if it is ordered, the name of an index declared
// for that table.
void TDM::declareViews()
{
    const QString base = QStringLiteral("BASE");
    const QString user = QStringLiteral("USER");
    ProjectTable = addView("ProjectTable", base, "Data.adt");
    ConfigLocale = addView("ConfigLocale", user, "config.adt");
    // NAMEINDEX starts with the rating, so this list is sorted by rating and then by name.
    MainTable = addView("MainTable", base, "Main.ADT", "NAMEINDEX");
    AddressTable = addView("AddressTable", base, "Address.ADT", "LINKINDEX");
    ReklamaTable = addView("ReklamaTable", base, "Reklama.ADT", "LINKINDEX");
    TovarTable = addView("TovarTable", base, "Tovar.ADT", "LINKINDEX");
    MainSearsh = addView("MainSearsh", base, "Main.ADT");
    AddressSearsh = addView("AddressSearsh", base, "Address.ADT", "LINKINDEX");
    AddressSearsh1 = addView("AddressSearsh1", base, "Address.ADT");
    // MainTable2 and MainTable1 are ordered by ID because they act as details: the links below
    // make them follow the firm of an address or of a category entry.
    MainTable2 = addView("MainTable2", base, "Main.ADT", "IDINDEX");
    TovarTable2 = addView("TovarTable2", base, "Tovar.ADT", "LINKINDEX");
    TovarTable1 = addView("TovarTable1", base, "Tovar.ADT");
    MainTable1 = addView("MainTable1", base, "Main.ADT", "IDINDEX");
    KategTable = addView("KategTable", base, "Kateg.ADT");
    // KategTable1 to KategTable4 stand for four successive levels of the category tree, each
    // linked to the one before.
    KategTable1 = addView("KategTable1", base, "Kateg.ADT", "NAMEINDEX");
    KategTable2 = addView("KategTable2", base, "Kateg.ADT", "LINKINDEX");
    KategTable3 = addView("KategTable3", base, "Kateg.ADT", "LINKINDEX");
    KategTable4 = addView("KategTable4", base, "Kateg.ADT", "LINKINDEX");
    TownTable = addView("TownTable", base, "Town.ADT", "NAMEINDEX");
    StreetTable = addView("StreetTable", base, "Street.ADT", "NAMEINDEX");
    MapKategTable = addView("MapKategTable", base, "MapKateg.ADT", "IDINDEX");
    MapBannersTable = addView("MapBannersTable", base, "MapBanners.ADT", "LINKINDEX");
    AddonTable = addView("AddonTable", base, "AddonInfo.ADT");
    // Gets no fixed filter, unlike the five banner views after it, because LoadFirmLogos sets and
    // clears its own.
    ReklamaTable1 = addView("ReklamaTable1", base, "Reklama.ADT");
    VIPBANNER = addView("VIPBANNER", base, "Reklama.ADT");
    ReklamaRotator = addView("ReklamaRotator", base, "Reklama.ADT");
    ZastavBanner = addView("ZastavBanner", base, "Reklama.ADT");
    EXITBANNER = addView("EXITBANNER", base, "Reklama.ADT");
    BANNERNEDVI = addView("BANNERNEDVI", base, "Reklama.ADT");
    // The user's own remarks. RemarksSearsh on the next line reads the publisher's table of the
    // same name, so the database argument must not be mixed up.
    RemarksTable = addView("RemarksTable", user, "Remarks.ADT", "LINKINDEX");
    RemarksSearsh = addView("RemarksSearsh", base, "Remarks.ADT", "LINKINDEX");
    RasterTable = addView("RasterTable", base, "Raster.ADT");
    MainZametTable = addView("MainZametTable", user, "MainZamet.ADT", "NAMEINDEX");
    MainZametTable1 = addView("MainZametTable1", user, "MainZamet.ADT", "NAMEINDEX");
    ZametTable = addView("ZametTable", user, "Zamet.ADT", "LINKINDEX");
    ZametTable1 = addView("ZametTable1", user, "Zamet.ADT");
    TabTable = addView("TabTable", user, "Tabs.ADT", "NAMEINDEX");
    LogUpdate = addView("LogUpdate", user, "logupdate.adt");
    TransportTable = addView("TransportTable", base, "Transport.ADT");
    StopTable = addView("StopTable", base, "Stop.ADT");
    StopTable1 = addView("StopTable1", base, "Stop.ADT");
    // Ordered by the same column that the master link to StopTable uses.
    StopMarchTable = addView("StopMarchTable", base, "StopMarch.ADT", "LINKSTOP");
    TypeTransportTable = addView("TypeTransportTable", base, "TypeTransport.ADT");
    Nedvigimost = addView("Nedvigimost", base, "Nedvigimost.ADT", "RieltorIndex");
    NedvigimostFirm = addView("NedvigimostFirm", base, "Firm.ADT");
    NedvigimostFirmSearsh = addView("NedvigimostFirmSearsh", base, "Firm.ADT");
    KvartPhoto = addView("KvartPhoto", base, "Nedvigimost_KvartPhoto.ADT", "LinkIndex");
    KvartPhoto1 = addView("KvartPhoto1", base, "Nedvigimost_KvartPhoto.ADT");
    Photo = addView("Photo", base, "Nedvigimost_photo.ADT");
    Nedvig_Material = addView("Nedvig_Material", base, "Nedvig_Material.ADT");
    Nedvig_Sanuzel = addView("Nedvig_Sanuzel", base, "Type_Sanuzel.ADT");
    Nedvig_Appartment = addView("Nedvig_Appartment", base, "Type_Appartment.ADT");
    Nedvig_Balkon = addView("Nedvig_Balkon", base, "Type_Balkon.ADT");
    Nedvig_House = addView("Nedvig_House", base, "Type_House.ADT");
    RajonTable = addView("RajonTable", base, "Rajon.ADT");
    TypeSdanya = addView("TypeSdanya", base, "TypeSdanya.ADT");
    Type_Nedvig = addView("Type_Nedvig", base, "Type_Nedvig.ADT");

    // Master links: the detail shows the rows whose field equals the master's current value.
    const std::vector<std::tuple<TTableView *, const char *, TTableView *, const char *>> links = {
        {AddressTable, "Link", MainTable, "ID"},
        {ReklamaTable, "Link", MainTable, "ID"},
        {TovarTable, "Link", MainTable, "ID"},
        {AddressSearsh, "Link", MainSearsh, "ID"},
        {MainTable2, "ID", AddressSearsh1, "Link"},
        {TovarTable2, "Link", MainTable2, "ID"},
        {MainTable1, "ID", TovarTable1, "Link"},
        {KategTable2, "Link", KategTable1, "ID"},
        {KategTable3, "Link", KategTable2, "ID"},
        {KategTable4, "Link", KategTable3, "ID"},
        {RemarksTable, "Link", MainTable, "ID"},
        {RemarksSearsh, "Link", MainSearsh, "ID"},
        {ZametTable, "Link", MainZametTable, "ID"},
        {StopMarchTable, "LinkStop", StopTable, "ID"},
        {KvartPhoto, "Link", Nedvigimost, "ID"},
    };
    // When MainTable stands on ID 12, AddressTable shows the rows with Link 12. Links can be
    // chained: moving KategTable1 changes KategTable2, and through it KategTable3 and KategTable4.
    for (const auto &[detail, detailField, master, masterField] : links)
        detail->setMasterLink(master, {{QString::fromUtf8(detailField), QString::fromUtf8(masterField)}});

    // Fixed filters.
    KategTable1->setFilter(TFilter::any({TFilter::isNull("LINK"), TFilter::equals("LINK", 0)}));
    // Setting the expression and switching it on are separate steps. Together they leave the top
    // level of the category tree, which KategTable2 then expands.
    KategTable1->setFiltered(true);
    const std::vector<std::pair<TTableView *, const char *>> banners
        = {{VIPBANNER, "FVIPBANNER"}, {ReklamaRotator, "FBANNERROTATOR"}, {ZastavBanner, "FBANNERZASTAV"},
            {EXITBANNER, "FBANNEREXIT"}, {BANNERNEDVI, "fBannerNedvi"}};
    // Five views over Reklama.ADT, each limited to the rows where its own flag is 1. A row with
    // two flags set appears in two of them.
    for (const auto &[view, flag] : banners) {
        view->setFilter(TFilter::equals(QString::fromUtf8(flag), 1));
        view->setFiltered(true);
    }
    // Filtered from the start; their expressions are set by SelectAddon and the rubricator.
    AddonTable->setFiltered(true);
    TovarTable1->setFiltered(true);

    // Look-up fields.
    for (TTableView *view : {AddressTable, AddressSearsh}) {
        // Arguments are the new field, its size, the key in this view, the view searched, the key
        // there and the field returned. An address with Town 3 shows the NAME of the Town row
        // whose ID is 3.
        view->addLookupField("TownStr", 40, "Town", TownTable, "ID", "NAME");
        view->addLookupField("StreetStr", 40, "Street", StreetTable, "ID", "NAME");
    }
    TovarTable->addLookupField("KATEGSTR", 128, "KATEG", KategTable, "ID", "NAME");
    TransportTable->addLookupField("TypeStr", 20, "Typ", TypeTransportTable, "ID", "Name");
    StopMarchTable->addLookupField("MarchSTR", 20, "March_ID", TransportTable, "ID", "Name");
    // Goes through two look-ups: March_ID finds the transport row, whose own TypeStr is itself
    // looked up from Typ. It therefore depends on the field added to TransportTable above.
    StopMarchTable->addLookupField("TypeSTR", 20, "March_ID", TransportTable, "ID", "TypeStr");
    NedvigimostFirm->addLookupField("StreetStr", 45, "STREET", StreetTable, "ID", "NAME");
    NedvigimostFirmSearsh->addLookupField("StreetStr", 45, "STREET", StreetTable, "ID", "NAME");
    Nedvigimost->addLookupField("RajonSTR", 30, "Rajon", RajonTable, "ID", "Name");
    Nedvigimost->addLookupField("StreetStr", 40, "Street", StreetTable, "ID", "NAME");
    Nedvigimost->addLookupField("MaterialStr", 30, "Material", Nedvig_Material, "ID", "Name");
    Nedvigimost->addLookupField("Type_SanuzelStr", 30, "Type_Sanuzel", Nedvig_Sanuzel, "ID", "Name");
    Nedvigimost->addLookupField("Type_AppartmentStr", 30, "Type_Appartment", Nedvig_Appartment, "ID", "Name");
    Nedvigimost->addLookupField("Type_BalkonSTR", 30, "Type_Balkon", Nedvig_Balkon, "ID", "Name");
    Nedvigimost->addLookupField("Type_HouseSTR", 30, "Type_House", Nedvig_House, "ID", "Name");
    Nedvigimost->addLookupField("Type_NedvigSTR", 30, "Type_Nedvig", Type_Nedvig, "ID", "Name");
    // The name comes from the real-estate firms, through NedvigimostFirm, and not from Main.
    Nedvigimost->addLookupField("RijeltorStr", 50, "Rieltor", NedvigimostFirm, "ID", "Name");
    Photo->addLookupField("StreetSTR", 40, "Street", StreetTable, "ID", "NAME");
    // The real-estate section gives this calculated field its meaning; until then it is empty.
    NedvigimostFirm->addCalculatedField("StatjaFlag", TFieldType::String, 10, [](TTableView &) { return QVariant(); });

    // Filter callbacks and hooks.
    m_mainTableId = &MainTable->FieldByName("ID");
    m_mainSearshId = &MainSearsh->FieldByName("ID");
    // Replaces a fixed expression with a test of each row in code. SetupUpdateMode removes this
    // callback and switches the filter off, so a package shows all its firms.
    MainTable->OnFilterRecord = [this](TTableView &view) { return MainTableFilterRecord(view); };
    MainSearsh->OnFilterRecord = [this](TTableView &view) { return MainSearshFilterRecord(view); };
    // These five views are all details of a Main view, and one handler serves both editing and
    // inserting. A new detail view that needs the same check has to be added to this list.
    for (TTableView *view : {AddressTable, ReklamaTable, TovarTable, AddressSearsh, TovarTable2}) {
        view->BeforeEdit = [this](TTableView &v) { return AddressTableBeforeEdit(v); };
        view->BeforeInsert = [this](TTableView &v) { return AddressTableBeforeEdit(v); };
    }
    // The three delete handlers sit on the views named here; deleting through another view of the
    // same table, such as MainTable1, does not pass through them.
    MainTable->BeforeDelete = [this](TTableView &view) { return MainTableBeforeDelete(view); };
    MainZametTable->BeforeDelete = [this](TTableView &view) { return MainZametTableBeforeDelete(view); };
    ZametTable->BeforeDelete = [this](TTableView &view) { return ZametTableBeforeDelete(view); };

    // Kept outside m_views, so View, SetTablesActive and DetachMasters do not reach it. It has no
    // index, filter or master link here, and it must be released before m_base, as the destructor
    // does.
    m_addressScan = std::make_unique<TTableView>("AddressScan", m_base.get(), TableDeclaration(base, "Address.ADT"));
}
