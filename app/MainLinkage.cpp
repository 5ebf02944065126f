// TForm1: the link between the map and the directory: what a pick on the map lists, the hover
// popup, showing an address on the map, moving to found objects, blinking, the drawing hooks,
// firm logos and notes on the map, and the map's context menu.

#include "Cp1251.h"
#include "DataMod.h"
#include "FrameFirm.h"
#include "HtmlPopup.h"
#include "Kartoid.h"
#include "MainUnit.h"
#include "MainUnitRules.h"
#include "MessageHook.h"
#include "NedvigAddressSearch.h"
#include "TransportSection.h"
#include "PictureDecoder.h"
#include "NotebookMap.h"
#include "UnitKoment.h"
#include "Zamet.h"
#include "XemIcon.h"
#include "OwnMapObjects.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QToolButton>

namespace {

using namespace ownobjects;

// A picked house number is cut to this many characters in KartaAfterLocate before it is stored in
// PickedHouse.
constexpr int kHouseWidth = 12;
// All-red, all-blue, no green, so the value reads the same in RGB and BGR order. It must stay
// equal to the qRgb(255, 0, 255) given to the picture decoder in PlaceLogosOnMap, or the
// see-through parts of a logo would be drawn.
constexpr int32_t kMagenta = 0xFF00FF;

// The icons are filed under this name and each logo note refers to it through NameLib, so both
// sides must use this constant.
const char *const kLogoLibrary = "REKLAMA";

QString missingAddressText()
{
    return QStringLiteral("Приносим извинения! Адрес отсутствует на схеме.");
}

} // namespace

// The hooks capture this window, so the map must not call them after the window is gone.
void TForm1::connectMapHooks()
{
    Karta->setFilter(true);
    Karta->OnAfterLocate = [this](TKartoid *, bool found) { KartaAfterLocate(found); };
    Karta->OnFilteredObject
        = [this](const TXemMapObjectMem &object, bool &visible) { KartaFilteredObject(object, visible); };
    Karta->OnPaintObject = [this](const TXemMapObjectMem &group, const TXemMapObjectMem &object, uint8_t &,
                               TXemCanvasPen &pen, TXemCanvasBrush &brush, bool) {
        // The state is gathered afresh at each call, so a new pick, colour or route shows at the
        // next redraw without setting the hook again.
        mainrules::PaintState state;
        state.pickedTown = PickedTown;
        state.pickedStreet = PickedStreet;
        state.pickedHouse = PickedHouse;
        state.selected = Karta->SelectedObject();
        state.colorSelect = m_colorSelect;
        state.shownRouteId = shownRouteId();
        mainrules::paintObject(group, object, state, pen, brush);
    };
    Karta->OnBlinkObject = [this](const TXemMapObjectMem &, TXemMapPen &pen, TXemMapBrush &brush) {
        pen.Color = m_colorSearch;
        brush.Color = m_colorSearch;
    };
    // Only the style is replaced; the point list the map offers is left as it is.
    Karta->OnPaintPolyLineEvent = [](const TXemMapObjectMem &object, int &style, std::vector<QPoint> &) {
        style = mainrules::polylineStyle(object, style);
    };
    // The drawing hooks above only read the window's pick and route state, which does not change
    // while a render runs: the map may call them from all of its drawing threads.
    Karta->setConcurrentHooks(true);
}

// Decides from the window's flags whether an object is drawn. Changing a flag alone shows nothing:
// the code that changes it must also redraw the map, as SetLogosShown and SetNotesShown do.
void TForm1::KartaFilteredObject(const TXemMapObjectMem &object, bool &visible) const
{
    mainrules::FilterState state;
    state.flightRunning = FlightRunning;
    state.logosShown = LogosShown;
    state.notesShown = NotesShown;
    state.shownRouteId = shownRouteId();
    visible = mainrules::objectDrawn(object, state);
}

// ---- Picks --------------------------------------------------------------------------------------

void TForm1::KartaAfterLocate(bool found)
{
    if (!m_dm)
        return;
    // A miss forgets the picked address but leaves the firm list and the section as they were.
    if (!found) {
        setPickedAddress(-1, -1, QString());
        return;
    }
    // These values are copied before anything else runs, because ShowObjectPopup further down
    // loads another object into the same map buffer, while the steps after it still need the
    // category and ID of the picked one.
    const TXemMapObjectMem object = Karta->BufferObject();
    const TAdres address = Karta->BufferAddress();
    const int category = object.Category;
    const int objectId = object.ID;
    const int index = Karta->BufferIndex();

    // 1. The picked address.
    if (!object.HasAddress || !object.AddressBlock || category == kCategoryStop) {
        // Two -1 values and an empty house mean that no address is picked, the same state
        // FormCreate starts with. A stop ends here even when it carries an address.
        setPickedAddress(-1, -1, QString());
    } else {
        const TXemMapAddress block = *object.AddressBlock;
        setPickedAddress(block.TownId, block.StreetId, block.House.text().left(kHouseWidth));
        // Sections 0 and 1 already show the firm list, so the pick can be listed there; from
        // another section the search section is opened. Real estate is left out because its own
        // case below opens a different section.
        if (CurrentSection != 0 && CurrentSection != 1 && category != kCategoryEstate)
            SearshClick();
    }
    // 2.
    m_dm->SelectAddon(objectId);
    // Has to follow setPickedAddress, since OnPaintObject compares objects with the Picked fields
    // while the map is drawn.
    Karta->RedrawMap();
    // 3. A note opens in the note dialog (after the press that picked it has been handled).
    if (category == kCategoryNote && m_zamet)
        QMetaObject::invokeMethod(
            this, [this, objectId] { m_zamet->EditNote(objectId - kNoteIdOffset, false); }, Qt::QueuedConnection);

    // 4. What is listed.
    switch (category) {
    case kCategoryLogo:
        if (CurrentSection != 0 && CurrentSection != 1)
            SearshClick();
        m_dm->MainTable->clearFilter();
        // PlaceLogosOnMap stores a logo's ID as the banner's link plus kLogoIdOffset, so
        // subtracting the offset gives the firm's key back.
        m_dm->FilterFirms({ objectId - kLogoIdOffset });
        firmListFill(true);
        break;
    case kCategoryEstate:
        if (CurrentSection != 4)
            NedvigClick();
        // The widget may be the placeholder frame made when no real estate frame is registered.
        // The cast then gives null, and the pick only opens the section.
        if (auto *estate = dynamic_cast<NedvigAddressSearch *>(m_nedvigWidget))
            estate->SearchByAddress(address.Street, address.House);
        break;
    case kCategoryMarker: {
        // An object can carry two street and house pairs. A marker needs at least one complete
        // pair: a street without a house in the first and nothing in the second lists no firms and
        // leaves the marker unchanged.
        const bool first = !address.Street.isEmpty() && !address.House.isEmpty();
        const bool second = !address.Street1.isEmpty() && !address.House1.isEmpty();
        if (!first && !second)
            break;
        Karta->EditObject(index);
        TXemMapZametka note;
        if (Karta->GetBufferNote(note)) {
            note.NamePic = QStringLiteral("0");
            const uint8_t locked = Karta->BufferObject().Locked;
            // The lock is lifted only for writing the note and is put back before PostObject, so a
            // marker that was locked is stored locked again.
            Karta->BufferObject().Locked = 0;
            Karta->SetBufferNote(note);
            Karta->BufferObject().Locked = locked;
            Karta->PostObject();
            Karta->RefreshObject(index);
        }
        // A marker lists firms of the current category only, while the default case passes -1 in
        // place of a category.
        m_dm->FindFirmsAtAddress(currentCategory(), address.Street, address.House, address.Street1, address.House1);
        firmListFill(true);
        break;
    }
    // A stop lists no firms; it is handled after the popup, in step 6.
    case kCategoryStop:
        break;
    default:
        // One street is enough here, with or without a house, unlike the marker case, which wants
        // a full pair.
        if (!address.Street.isEmpty() || !address.Street1.isEmpty()) {
            m_dm->FindFirmsAtAddress(-1, address.Street, address.House, address.Street1, address.House1);
            firmListFill(true);
        }
        break;
    }
    // 5.
    ShowObjectPopup();
    // 6. A stop opens the transport section (its stop card belongs to the transport frame).
    if (category == kCategoryStop) {
        // The transport frame hears of the stop before its section is opened. With a placeholder
        // in its place m_transport is null and the section still opens.
        if (m_transport)
            m_transport->StopPicked(objectId);
        TransportClick();
    }
    // 7.
    if (m_dm->ZametTable && m_dm->ZametTable->Active())
        m_dm->ZametTable->Refresh();
}

// Only stores the values. A caller that wants the change seen must redraw the map itself.
void TForm1::setPickedAddress(int town, int street, const QString &house)
{
    PickedTown = town;
    PickedStreet = street;
    PickedHouse = house;
}

// ---- Hover popup ----------------------------------------------------------------------------------

void TForm1::ShowObjectPopup()
{
    if (!m_dm || Karta->Instrument() != iPick)
        return;
    if (!Karta->FindObjectsAt(Karta->MouseMapX(), Karta->MouseMapY()) || Karta->FoundList().empty())
        return;
    // Of several objects under the pointer the last one found is described. Loading it replaces
    // whatever the map buffer held, so callers must not rely on the buffer after this method.
    Karta->EditObject(Karta->FoundList().back());
    const TXemMapObjectMem object = Karta->BufferObject();
    if (object.Category == kCategoryLogo)
        return;
    PopupObjectID = object.ID;
    PopupShown = true;
    // Picks the object's rows in AddonTable, which are read below; without this call the popup
    // would describe the object selected before.
    m_dm->SelectAddon(object.ID);

    mainrules::PopupFacts facts;
    if (object.HasAddress && object.AddressBlock) {
        const TAdres address = Karta->BufferAddress();
        facts.street = address.Street;
        facts.house = address.House;
        facts.street2 = address.Street1;
        facts.house2 = address.House1;
    }
    TTableView &addon = *m_dm->AddonTable;
    // A closed or empty table leaves name, mail index and level at their defaults, and the popup
    // is built from the address and category alone.
    if (addon.Active()) {
        addon.First();
        if (!addon.IsEmpty()) {
            facts.name = addon.FieldByName(QStringLiteral("Name")).AsString();
            facts.mailIndex = addon.FieldByName(QStringLiteral("MailIndex")).AsInteger();
            facts.level = addon.FieldByName(QStringLiteral("Level")).AsInteger();
        }
    }
    TTableView &kateg = *m_dm->MapKategTable;
    // The category is turned into a plain int so that the key is compared as a number. Without a
    // matching row the category name stays empty.
    if (kateg.Active() && kateg.Locate(QStringLiteral("ID"), { QVariant(int(object.Category)) }))
        facts.categoryName = kateg.FieldByName(QStringLiteral("NAME")).AsString();

    const QString html = mainrules::popupHtml(facts);
    // The flag was set before the text was known, so it is taken back when there is nothing to
    // show.
    if (html.isEmpty()) {
        PopupShown = false;
        return;
    }
    // The popup's corner is placed 15 pixels left of and above the pointer, so the pointer starts
    // inside it and can reach its links: a pointer at (400, 300) gives a popup at (385, 285).
    HTMLPopup1->showText(QCursor::pos() - QPoint(15, 15), html);
}

void TForm1::hidePopup()
{
    PopupShown = false;
    if (HTMLPopup1)
        HTMLPopup1->hidePopup();
}

// With a firm list present, its frame handles the link. Without one only address links are
// understood, and other links just close the popup.
void TForm1::popupAnchorClicked(const QString &anchor)
{
    if (m_frameFirm) {
        firmListAnchor(anchor);
    } else if (anchor.startsWith(QLatin1String("#A_"))) {
        // "#A_Town:Street:12" loses its first three characters and splits into town, street and
        // house. With fewer than three parts nothing is shown, and parts after the third are
        // ignored.
        const QStringList parts = anchor.mid(3).split(QLatin1Char(':'));
        if (parts.size() >= 3)
            ShowAddressOnMap(parts[0], parts[1], parts[2]);
    }
    hidePopup();
}

// ---- Address display, flights, blinking ------------------------------------------------------------

double TForm1::findScale() const
{
    return mainrules::effectiveFindScale(m_findScale);
}

// Keeps the address in the window's fields and lets the overload without arguments do the search,
// so the fields hold the last address asked for even when it is not found.
void TForm1::ShowAddressOnMap(const QString &town, const QString &street, const QString &house)
{
    AddressTown = town;
    AddressStreet = street;
    AddressHouse = house;
    ShowAddressOnMap();
}

void TForm1::ShowAddressOnMap()
{
    // Comes before the checks, so that a failed search does not leave the objects of the previous
    // one blinking.
    stopBlinking();
    // The search is refused only when street and house are both blank; a street alone is still
    // looked up.
    if (AddressStreet.trimmed().isEmpty() && AddressHouse.trimmed().isEmpty()) {
        messages::show(messages::Kind::Information, windowTitle(), missingAddressText());
        return;
    }
    Karta->FindByAddressByWords(-1, QString(), AddressHouse, AddressStreet);
    // A copy is kept because the map has a single found list, which the hover popup's own search
    // also uses.
    const std::vector<int> found = Karta->FoundList();
    if (found.empty()) {
        messages::show(messages::Kind::Information, windowTitle(), missingAddressText());
        return;
    }
    const double scale = findScale();
    if (FlyEnabled)
        FlyToObjects(found, scale);
    else
        Karta->ShowObjects(found, int(found.size()) - 1, scale);
    // The first object found becomes the selected one, while the blinking below covers the whole
    // list.
    Karta->EditObject(found.front());
    Karta->setSelectedObject(true);
    blinkObjects(found);
}

void TForm1::stopBlinking()
{
    Timer1.stop();
    Karta->StopBlink();
}

// Ends any earlier blinking first, so one set of objects blinks at a time. The second argument is
// the last index of the list: 2 for three objects, -1 for an empty list.
void TForm1::blinkObjects(const std::vector<int> &indexes)
{
    stopBlinking();
    Karta->StartBlink(indexes, int(indexes.size()) - 1);
    Timer1.start();
}

// Moves the map to the given objects by flying or by a direct jump, as flightDecision chooses.
// When no target is found or no move is needed, the view stays and the map is only redrawn.
void TForm1::FlyToObjects(const std::vector<int> &indexes, double scale)
{
    float x = 0, y = 0;
    bool anyOutside = false;
    if (mainops::foundObjectsTarget(*Karta, indexes, x, y, anyOutside)) {
        const mainrules::FlightDecision decision
            = mainrules::flightDecision(Karta->Scale(), findScale(), FlyEnabled, anyOutside, scale);
        if (decision.kind != mainrules::FlightKind::None) {
            // KartaFilteredObject hands this flag to the drawing rule, so it must be set before
            // the map starts to move.
            FlightRunning = true;
            // Both map calls take y before x, the reverse of the order in foundObjectsTarget.
            if (decision.kind == mainrules::FlightKind::Fly)
                Karta->FlyTo(FlySteps, decision.scale, y, x);
            else
                Karta->CentreAt(decision.scale, y, x);
        }
    }
    // Cleared before the last redraw on every path, so that the map at rest is drawn by the normal
    // rule and not by the one for flights.
    FlightRunning = false;
    Karta->RedrawMap();
}

// ---- Logos and notes on the map ---------------------------------------------------------------------

void TForm1::removeOwnObjects(int category)
{
    // Runs from the end, so that deleting an object cannot shift one that is still to be visited.
    for (int i = Karta->ObjectCount() - 1; i >= 0; --i) {
        TXemMapObjectMem *object = Karta->Object(i);
        if (object && object->Category == category) {
            // Own objects such as logos are posted locked, so the lock is lifted before the
            // deletion.
            object->Locked = 0;
            Karta->DeleteObject(i, false);
        }
    }
}

void TForm1::PlaceLogosOnMap()
{
    if (!m_dm || !XemIcon1)
        return;
    // Placed again after an update: the logos of the earlier data go first.
    removeOwnObjects(kCategoryLogo);
    Karta->SetPickBit(kCategoryLogo, true);
    TXemIconList *library = XemIcon1->FindLibrary(QString::fromLatin1(kLogoLibrary));
    if (!library)
        library = XemIcon1->AddLibrary(QString::fromLatin1(kLogoLibrary));
    // Emptied before the table is checked, so icons of earlier banners do not stay behind when the
    // banner table is closed.
    library->Clear();
    TTableView &banners = *m_dm->MapBannersTable;
    if (!banners.Active())
        return;
    for (banners.First(); !banners.Eof(); banners.Next()) {
        const int typ = banners.FieldByName(QStringLiteral("Typ")).AsInteger();
        // Type 1 becomes a note with an icon, type 2 a bitmap stretched over its four corners;
        // other rows are not placed.
        if (typ != 1 && typ != 2)
            continue;
        const QString rowId = banners.FieldByName(QStringLiteral("ID")).AsString();
        const int link = banners.FieldByName(QStringLiteral("Link")).AsInteger();
        const float x = float(banners.FieldByName(QStringLiteral("X")).AsFloat());
        const float y = float(banners.FieldByName(QStringLiteral("Y")).AsFloat());
        const float x1 = float(banners.FieldByName(QStringLiteral("X1")).AsFloat());
        const float y1 = float(banners.FieldByName(QStringLiteral("Y1")).AsFloat());
        const QByteArray picture = banners.FieldByName(QStringLiteral("Picture")).AsBytes();
        Karta->NewObject();
        TXemMapObjectMem &buffer = Karta->BufferObject();
        buffer.Locked = 0;
        if (typ == 1) {
            // Icon libraries hold bitmaps: a GIF or JPEG logo is decoded and kept as one, its
            // see-through parts in the library's see-through magenta.
            library->AddIcon(rowId, kMagenta, true, pictures::asWindowsBitmap(picture, qRgb(255, 0, 255)));
            buffer.Kind = cZametka;
            TXemMapZametka note;
            // Half the width is added to X: 10 and 30 give 10 + 20 / 2 = 20. The result is the
            // middle only when X and Y hold the smaller coordinates.
            note.X = x + std::abs(x - x1) / 2;
            note.Y = y + std::abs(y - y1) / 2;
            note.NameLib = QString::fromLatin1(kLogoLibrary);
            // Must equal the name given to AddIcon above, as this is how the note finds its
            // picture.
            note.NamePic = rowId;
            Karta->SetBufferNote(note);
        } else {
            buffer.Kind = cBitmap;
            TXemMapBitmap bitmap {};
            // The corners run round the rectangle from (x, y), so neighbours in the array share a
            // side.
            bitmap.Corners[0] = TXemPoint { x, y };
            bitmap.Corners[1] = TXemPoint { x1, y };
            bitmap.Corners[2] = TXemPoint { x1, y1 };
            bitmap.Corners[3] = TXemPoint { x, y1 };
            // The bytes FF D8 FF begin a JPEG file; such a picture gets format 1, any other 0.
            bitmap.Format = picture.startsWith("\xFF\xD8\xFF") ? 1 : 0;
            Karta->SetBufferBitmap(bitmap, &picture);
        }
        TXemMapObjectMem &posted = Karta->BufferObject();
        // KartaAfterLocate subtracts the same offset to get from a picked logo to its firm.
        posted.ID = link + kLogoIdOffset;
        posted.Category = kCategoryLogo;
        posted.Ploskost = kOwnLayer;
        // At start-up lockAllObjects has already run when the logos are placed, so each logo has
        // to be locked here.
        posted.Locked = 1;
        Karta->PostObject();
    }
    XemIcon1->NotifyClients();
    Karta->RedrawMap();
}

void TForm1::PlaceNotesOnMap()
{
    if (!m_dm)
        return;
    notebook::placeAllNotes(*m_dm, *Karta);
    Karta->RedrawMap();
}

void TForm1::SetLogosShown(bool on)
{
    // An unchanged value returns early and saves a full redraw.
    if (on == LogosShown)
        return;
    LogosShown = on;
    // The menu item names what the next click will do, so it reads "hide" while the logos are
    // shown.
    ActionLogos->setText(
        on ? QStringLiteral("Скрыть логотипы на карте") : QStringLiteral("Показать логотипы на карте"));
    Karta->RedrawMap();
}

void TForm1::SetNotesShown(bool on)
{
    if (on == NotesShown)
        return;
    NotesShown = on;
    ActionNotes->setText(on ? QStringLiteral("Скрыть заметки на карте") : QStringLiteral("Показать заметки на карте"));
    Karta->RedrawMap();
}

// ---- The map menu --------------------------------------------------------------------------------------

void TForm1::buildMapMenu()
{
    MapMenu = new QMenu(this);
    MapMenu->setObjectName(QStringLiteral("MapMenu"));
    QAction *putNote = MapMenu->addAction(QStringLiteral("Поставить заметку"));
    // openMapMenu finds the action by this name, so the two must be changed together.
    putNote->setObjectName(QStringLiteral("PutNote"));
    connect(putNote, &QAction::triggered, this, [this, putNote] {
        // The world point under the click that opened the menu.
        const QPointF at = putNote->data().toPointF();
        if (m_zamet)
            m_zamet->PutNote(float(at.x()), float(at.y()));
    });
    connect(MapMenu->addAction(QStringLiteral("Снять выделение")), &QAction::triggered, this, [this] {
        Karta->setSelectedObject(false);
        Karta->RedrawMap();
    });
    // The first caption says "hide" because FormCreate starts with logos and notes shown.
    ActionLogos = MapMenu->addAction(QStringLiteral("Скрыть логотипы на карте"));
    connect(ActionLogos, &QAction::triggered, this, [this] { SetLogosShown(!LogosShown); });
    ActionUnmarkFirms = MapMenu->addAction(QStringLiteral("Убрать подсветку фирм"));
    connect(ActionUnmarkFirms, &QAction::triggered, this, [this] { firmListUnmark(); });
    ActionNotes = MapMenu->addAction(QStringLiteral("Скрыть заметки на карте"));
    connect(ActionNotes, &QAction::triggered, this, [this] { SetNotesShown(!NotesShown); });
    MapMenu->addSeparator();
    connect(MapMenu->addAction(QStringLiteral("Печать фрагмента карты")), &QAction::triggered, this,
            [this] { Karta->PrintMap(); });
}

void TForm1::openMapMenu(const QPoint &globalPos)
{
    if (!MapMenuEnabled)
        return;
    hidePopup();
    ActionUnmarkFirms->setEnabled(firmListMarkersShown());
    // The map point is stored when the menu opens, because the pointer moves on to the menu before
    // an item is clicked.
    if (QAction *putNote = MapMenu->findChild<QAction *>(QStringLiteral("PutNote")))
        putNote->setData(QPointF(Karta->MouseMapX(), Karta->MouseMapY()));
    MapMenu->popup(globalPos);
}

// ---- Services of sections that come later ------------------------------------------------------------

void TForm1::selectEndStop(int stopId)
{
    // The firm card's nearest stop: the last stop filled, the transport section open.
    if (!m_transport)
        return;
    m_transport->SelectEndStop(stopId);
    TransportClick();
}

// The transport section's own value wins; the field serves only while there is no such section.
int TForm1::shownRouteId() const
{
    return m_transport ? m_transport->ShownRouteId() : m_shownRouteId;
}

void TForm1::setShownRouteId(int id)
{
    m_shownRouteId = id;
    if (m_transport)
        m_transport->setShownRouteId(id);
}

void TForm1::showErrorReport(const QString &firmId)
{
    if (m_reportService)
        m_reportService->ShowReportForm(firmId);
}

void TForm1::editFirmComment(int firmId)
{
    // The dialog receives the data module but no firm number, so MainTable must stand on the firm
    // before it opens.
    if (!m_dm || !m_dm->MainTable->Locate(QStringLiteral("ID"), { QVariant(firmId) }))
        return;
    TFormKoment dialog(this);
    if (dialog.Execute(*m_dm) == TFormKoment::Cancelled || !m_frameFirm)
        return;
    // The firm's card is written again with the comment.
    const int row = m_frameFirm->HeaderRowOfFirm(firmId);
    // A negative row means the firm is not in the list at present, and there is no card to write
    // again.
    if (row >= 0)
        m_frameFirm->ExpandFirmCard(row);
}

void TForm1::mapRotation(double &total, float &centreX, float &centreY) const
{
    total = TotalRotation;
    centreX = MapCentreX;
    centreY = MapCentreY;
}

void TForm1::ShowBannerFirm(int link)
{
    if (!m_dm)
        return;
    // Must come before the list is filled: SearshClick restores the saved firm list and would
    // otherwise replace the banner's firm.
    SearshClick();
    m_dm->MainTable->setFilter(TFilter::equals(QStringLiteral("ID"), link));
    m_dm->FilterFirms({ link });
    firmListFill(true);
    ShowFirmArticle(m_dm->ReklamaTable);
    // The filter served only this call; it is dropped at the end so that later users of MainTable
    // see all rows.
    m_dm->MainTable->setFiltered(false);
    m_dm->MainTable->clearFilter();
}

// Returns true only when a count was started. The number itself arrives later through
// showUpdateCount; false means a count is already running or that checking is not possible or not
// wanted.
bool TForm1::CheckForUpdates()
{
    if (m_checkingUpdates)
        return false;
    if (!m_updateService || !m_dm || !m_dm->ProjectTable->Active()
        || !m_dm->ProjectTable->FieldByName(QStringLiteral("AutoUpdate")).AsBoolean()) {
        showUpdateCount(0);
        return false;
    }
    // The list is fetched on a worker: the window goes on while the server is slow or away.
    m_checkingUpdates = true;
    // The busy flag is set before this call and cleared in the callback, so it ends up clear even
    // if the callback runs at once. Until then further checks are refused.
    m_updateService->CountAvailableUpdates([this](int count) {
        m_checkingUpdates = false;
        showUpdateCount(count);
    });
    return true;
}

void TForm1::showUpdateCount(int count)
{
    if (count > 0) {
        UpdateButton->setEnabled(true);
        UpdateButton->show();
        UpdateButton->setToolTip(QStringLiteral("Доступны обновления (%1)").arg(count));
        return;
    }
    UpdateButton->setToolTip(QStringLiteral("Обновления недоступны"));
    UpdateButton->hide();
}

// Puts the new data on the screen in the order of start-up: logos, notes, then the first firm
// list.
void TForm1::refreshAfterUpdate()
{
    if (m_dm)
        m_dm->ApplyMapKategScale(Karta->Scale());
    PlaceLogosOnMap();
    PlaceNotesOnMap();
    ShowStartFirms();
    // The transport section read its routes, stops and journey index at start-up: read them again.
    if (m_transport) {
        m_transport->ShowTransportHelp();
        m_transport->FillRouteList();
        m_transport->FillStopLists();
    }
}
