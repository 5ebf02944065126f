// TFrameSearshNedvig: the list of offers, their cards and links, the history of lists and
// printing the unfolded cards.

#include "DataMod.h"
#include "FrameSearshNedvig.h"
#include "GuideServices.h"
#include "NedvigFilter.h"
#include "SafeLinks.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolButton>
#include <QUrl>

namespace {

// Puts the filtering of the offers back as it was once an offer outside the filter was read.
class OfferFilterKeeper
{
public:
    // Remembers just the on/off flag, not the filter itself: locateOffer switches the flag alone,
    // so putting the flag back is enough. Create the keeper before calling locateOffer.
    explicit OfferFilterKeeper(TTableView *offers)
        : m_offers(offers)
        , m_filtered(offers->Filtered())
    {
    }
    ~OfferFilterKeeper()
    {
        // The view is touched only when the flag really changed, so the usual case, an offer found
        // inside the filter, costs nothing here.
        if (m_offers->Filtered() != m_filtered)
            m_offers->setFiltered(m_filtered);
    }
    // A copy would have a destructor of its own and restore the flag a second time, perhaps too
    // early.
    OfferFilterKeeper(const OfferFilterKeeper &) = delete;
    OfferFilterKeeper &operator=(const OfferFilterKeeper &) = delete;

private:
    TTableView *m_offers;
    bool m_filtered;
};

// The key is the street ID, a NUL character and the house. Without the separator street 1 with
// house "23" and street 12 with house "3" would both give "123" and share a photo.
QString houseKey(int streetId, const QString &house)
{
    return QString::number(streetId) + QChar(0) + house;
}

// A view of its own over a table of the publisher's database, opened; nullptr when it cannot be.
std::unique_ptr<TTableView> ownView(TDM &dm, const char *name, const char *table)
{
    // Either the table declaration or the database may be missing; callers treat nullptr as having
    // no photos of that kind.
    TTableDef *def = dm.TableDeclaration(QStringLiteral("BASE"), QString::fromLatin1(table));
    if (!def || !dm.BaseDatabase())
        return nullptr;
    auto view = std::make_unique<TTableView>(QString::fromLatin1(name), dm.BaseDatabase(), def);
    if (!view->Open())
        return nullptr;
    return view;
}

} // namespace

// ---- Reading offers -----------------------------------------------------------------------------

void TFrameSearshNedvig::loadPhotoIndex()
{
    // Both indexes are rebuilt from nothing, so an entry whose photo has gone from the table does
    // not survive into the next list.
    m_housePhotos.clear();
    m_flatPhotos.clear();
    TDM *d = dm();
    if (auto house = ownView(*d, "NedvigHousePhotoIndex", "Nedvigimost_photo.ADT")) {
        house->Prefetch({ QStringLiteral("ID"), QStringLiteral("Street"), QStringLiteral("House") });
        // The field references are taken once before the loop and read anew for each record, as
        // the view moves under them.
        TField &id = house->FieldByName(QStringLiteral("ID"));
        TField &street = house->FieldByName(QStringLiteral("Street"));
        TField &number = house->FieldByName(QStringLiteral("House"));
        // The first photo of a house in table order.
        for (house->First(); !house->Eof(); house->Next()) {
            const QString key = houseKey(street.AsInteger(), number.AsString());
            // QHash::insert replaces an existing value, so without this test the last photo of the
            // house would win instead of the first.
            if (!m_housePhotos.contains(key))
                m_housePhotos.insert(key, id.AsInteger());
        }
    }
    // Opened once and kept by the frame, because showFlatPhotos later hands this same view to the
    // photo window.
    if (!m_flatView)
        m_flatView = ownView(*d, "NedvigFlatPhotos", "Nedvigimost_KvartPhoto.ADT");
    if (m_flatView) {
        TTableView *flat = m_flatView.get();
        // The index must cover every offer, so a filter on a single offer must not be in force
        // during the pass.
        flat->setFiltered(false);
        // The order decides which photo counts as the first of an offer, so it is set before the
        // pass begins.
        flat->setIndexName(QStringLiteral("LinkIndex"));
        flat->Prefetch({ QStringLiteral("ID"), QStringLiteral("Link") });
        TField &id = flat->FieldByName(QStringLiteral("ID"));
        TField &link = flat->FieldByName(QStringLiteral("Link"));
        for (flat->First(); !flat->Eof(); flat->Next())
            if (!m_flatPhotos.contains(link.AsInteger()))
                m_flatPhotos.insert(link.AsInteger(), id.AsInteger());
    }
}

// Looks in the indexes filled by loadPhotoIndex and does not touch the database. A photo that is
// not found leaves its ID at the default of OfferPhotos.
nedvig::OfferPhotos TFrameSearshNedvig::photosOf(int offerId, int streetId, const QString &house) const
{
    nedvig::OfferPhotos photos;
    const auto housePhoto = m_housePhotos.constFind(houseKey(streetId, house));
    if (housePhoto != m_housePhotos.constEnd())
        photos.HousePhotoID = *housePhoto;
    const auto flatPhoto = m_flatPhotos.constFind(offerId);
    if (flatPhoto != m_flatPhotos.constEnd())
        photos.FlatPhotoID = *flatPhoto;
    return photos;
}

// Reads whatever record Nedvigimost stands on; the caller has to place it first, as ExpandCard
// does through locateOffer.
nedvig::OfferData TFrameSearshNedvig::readOffer()
{
    TTableView *t = dm()->Nedvigimost;
    auto text = [t](const char *field) { return t->FieldByName(QString::fromLatin1(field)).AsString(); };
    nedvig::OfferData o;
    o.ID = t->FieldByName(QStringLiteral("ID")).AsInteger();
    o.StreetStr = text("StreetStr");
    o.House = text("House");
    o.Level = text("Level");
    o.LevelVsego = text("LevelVsego");
    o.Komnat = t->FieldByName(QStringLiteral("Komnat")).AsInteger();
    // A null price leaves Cena at its default, so that a missing price is not read as a number.
    TField &cena = t->FieldByName(QStringLiteral("Cena"));
    if (!cena.IsNull())
        o.Cena = cena.AsInteger();
    o.Square_Sum = text("Square_Sum");
    o.Square_Live = text("Square_Live");
    o.Square_Kitchen = text("Square_Kitchen");
    o.Type_HouseStr = text("Type_HouseSTR");
    o.MaterialStr = text("MaterialStr");
    o.Type_SanuzelSTR = text("Type_SanuzelStr");
    o.Type_BalkonSTR = text("Type_BalkonSTR");
    o.Type_AppartmentSTR = text("Type_AppartmentStr");
    o.Rieltor = t->FieldByName(QStringLiteral("Rieltor")).AsInteger();
    o.RijeltorSTR = text("RijeltorStr");
    o.Agent = text("Agent");
    o.Phone = text("Phone");
    return o;
}

// Moves NedvigimostFirm to the agency. An unknown agency gives nullopt, and cardHtml is called
// with that in place of the agency's data.
std::optional<nedvig::AgencyData> TFrameSearshNedvig::readAgency(int agencyId)
{
    TTableView *firm = dm()->NedvigimostFirm;
    if (!firm->Locate(QStringLiteral("ID"), { QVariant(agencyId) }))
        return std::nullopt;
    nedvig::AgencyData a;
    a.StreetStr = firm->FieldByName(QStringLiteral("StreetStr")).AsString();
    a.House = firm->FieldByName(QStringLiteral("HOUSE")).AsString();
    a.PHONE = firm->FieldByName(QStringLiteral("PHONE")).AsString();
    a.WWW = firm->FieldByName(QStringLiteral("WWW")).AsString();
    a.EMAIL = firm->FieldByName(QStringLiteral("EMAIL")).AsString();
    // Just the presence of an article is noted here; its text is not read for the card.
    a.HasStatja = !firm->FieldByName(QStringLiteral("Statja")).IsNull();
    return a;
}

// Places Nedvigimost on the offer in up to three steps: the current record, a search within the
// filter, then a search with filtering off. After the third step filtering stays off even when the
// offer is not found, which is why callers hold an OfferFilterKeeper.
bool TFrameSearshNedvig::locateOffer(int offerId)
{
    TTableView *t = dm()->Nedvigimost;
    // An inactive or empty view has no current record to compare, so both are tested before the ID
    // is read.
    if (t->Active() && !t->IsEmpty() && t->FieldByName(QStringLiteral("ID")).AsInteger() == offerId)
        return true;
    if (t->Locate(QStringLiteral("ID"), { QVariant(offerId) }))
        return true;
    // The offer of a list from the history may lie outside the filter set now; the caller keeps
    // the filtering it had (OfferFilterKeeper).
    if (!t->Filtered())
        return false;
    t->setFiltered(false);
    return t->Locate(QStringLiteral("ID"), { QVariant(offerId) });
}

// ---- The list -----------------------------------------------------------------------------------

void TFrameSearshNedvig::setRow(int row, const TNedvigRow &record)
{
    // The record and the background are set together so that they agree. An invalid QColor stands
    // for no colour of its own, as on card rows.
    NedvigGrid->setRowData(row, QVariant::fromValue(record));
    NedvigGrid->setRowColor(row, record.Tinted ? record.Colour : QColor());
}

// The type must match exactly. Row 0 and rows out of use give nullopt, whereas converting blindly
// would produce a default record with ID 0 that looks like a card row.
std::optional<TNedvigRow> TFrameSearshNedvig::NedvigRow(int row) const
{
    const QVariant data = NedvigGrid->rowData(row);
    if (data.typeId() != qMetaTypeId<TNedvigRow>())
        return std::nullopt;
    return data.value<TNedvigRow>();
}

// Card rows are not counted: with three offers, one of them unfolded, the grid has five rows
// including row 0 and the result is 3.
int TFrameSearshNedvig::OfferCount() const
{
    int n = 0;
    for (int row = 1; row < NedvigGrid->rowCount(); ++row)
        if (const auto record = NedvigRow(row); record && record->Header)
            ++n;
    return n;
}

// Works with the filter the caller has already set on Nedvigimost. The photo index is read before
// the rows because each row's HTML asks photosOf for its photos.
void TFrameSearshNedvig::BuildNedvigList()
{
    TDM *d = dm();
    if (!d)
        return;
    // Must come before the grid is cleared, since the history entry is taken from the rows still
    // in it.
    PushHistory();
    TTableView *t = d->Nedvigimost;
    loadPhotoIndex();
    {
        HtmlGridUpdate update(NedvigGrid);
        t->setIndexName(nedvig::sortIndex(Sorted->currentText()));
        NedvigGrid->clear();
        // Recreates the empty row 0, so that offers start at row 1, where the loops over the grid
        // begin.
        NedvigGrid->setRowCount(1);
        t->Prefetch({ QStringLiteral("ID"), QStringLiteral("Street"), QStringLiteral("House"), QStringLiteral("Level"),
            QStringLiteral("Komnat"), QStringLiteral("Cena") });
        TField &id = t->FieldByName(QStringLiteral("ID"));
        TField &street = t->FieldByName(QStringLiteral("Street"));
        TField &streetStr = t->FieldByName(QStringLiteral("StreetStr"));
        TField &house = t->FieldByName(QStringLiteral("House"));
        TField &level = t->FieldByName(QStringLiteral("Level"));
        TField &komnat = t->FieldByName(QStringLiteral("Komnat"));
        TField &cena = t->FieldByName(QStringLiteral("Cena"));
        int n = 0;
        for (t->First(); !t->Eof(); t->Next(), ++n) {
            nedvig::OfferData offer;
            offer.ID = id.AsInteger();
            offer.StreetStr = streetStr.AsString();
            offer.House = house.AsString();
            offer.Level = level.AsString();
            offer.Komnat = komnat.AsInteger();
            if (!cena.IsNull())
                offer.Cena = cena.AsInteger();
            const int row = NedvigGrid->appendRow(
                nedvig::offerRowHtml(offer, photosOf(offer.ID, street.AsInteger(), offer.House)));
            // The tint depends on the offer's position in the list, not on its grid row, and is
            // kept in the record; unfolding cards therefore does not shift the colours.
            const int tint = nedvig::rowTint(n);
            TNedvigRow record;
            record.ID = offer.ID;
            record.Tinted = true;
            record.Colour = QColor(tint, tint, tint);
            record.Header = true;
            // Street and house are cut to the widths of a marker entry, because ShowAddressesOnMap
            // copies them into one. The row's HTML was built from the full texts.
            record.Street = offer.StreetStr.left(nedvig::MarkerEntry::StreetWidth);
            record.House = offer.House.left(nedvig::MarkerEntry::HouseWidth);
            setRow(row, record);
        }
    }
    // No card is unfolded yet, so every row after row 0 is an offer and the row count can be used
    // directly.
    HTMLStatusBar1->setText(nedvig::foundText(NedvigGrid->rowCount() - 1));
}

void TFrameSearshNedvig::SearchByAgency(int agencyId)
{
    TTableView *t = dm()->Nedvigimost;
    t->setFilter(nedvig::agencyFilter(agencyId));
    t->setFiltered(true);
    BuildNedvigList();
    // The rows are already in the grid, and cards find their offers by ID, so the list does not
    // need the filter any longer.
    t->setFiltered(false);
}

void TFrameSearshNedvig::SearchByAddress(const QString &streetName, const QString &house)
{
    TDM *d = dm();
    // An unknown street leaves the filter and the current list as they were. The name is trimmed
    // and compared without regard to case.
    if (!d || !d->StreetTable->Locate(QStringLiteral("NAME"), { QVariant(streetName.trimmed()) }, loCaseInsensitive))
        return;
    const int streetId = d->StreetTable->FieldByName(QStringLiteral("ID")).AsInteger();
    d->Nedvigimost->setFilter(nedvig::addressFilter(streetId, house));
    d->Nedvigimost->setFiltered(true);
    BuildNedvigList();
}

// ---- Cards --------------------------------------------------------------------------------------

void TFrameSearshNedvig::ExpandCard(int row)
{
    // Accepts an offer row or its card row. With an offer in row 3 and its card in row 4, a call
    // for row 4 steps back to row 3, sees that it is expanded and rewrites row 4 instead of
    // inserting a second card.
    auto record = NedvigRow(row);
    if (!record)
        return;
    if (!record->Header) {
        --row;
        record = NedvigRow(row);
        if (!record || !record->Header)
            return;
    }
    // Lives to the end of the method, so filtering is restored after the offer's fields have been
    // read, on the early return as well.
    OfferFilterKeeper keep(dm()->Nedvigimost);
    if (!locateOffer(record->ID))
        return;
    // The index normally comes from BuildNedvigList; it is read here only when both parts are
    // empty.
    if (m_housePhotos.isEmpty() && m_flatPhotos.isEmpty())
        loadPhotoIndex();
    const nedvig::OfferData offer = readOffer();
    const int streetId = dm()->Nedvigimost->FieldByName(QStringLiteral("Street")).AsInteger();
    const QString html = nedvig::cardHtml(offer, photosOf(offer.ID, streetId, offer.House), readAgency(offer.Rieltor));

    HtmlGridUpdate update(NedvigGrid);
    const int cardRow = row + 1;
    if (record->Expanded)
        NedvigGrid->setCellHtml(cardRow, html);
    else
        NedvigGrid->insertRow(cardRow, html);
    // The card row carries the offer's ID with Header false. That marks it as a card for
    // OfferCount and the loops, and lets ExpandCard step up to the offer.
    TNedvigRow card;
    card.ID = record->ID;
    setRow(cardRow, card);
    NedvigGrid->autoSizeRow(cardRow);
    // Set together with the card row: Expanded means that the next row is this offer's card.
    // CollapseCard deletes that row and PrintCards prints it without checking again.
    record->Expanded = true;
    setRow(row, *record);
}

// Does nothing for card rows and folded offers; otherwise the row below, which would be another
// offer, would be removed.
void TFrameSearshNedvig::CollapseCard(int row)
{
    auto record = NedvigRow(row);
    if (!record || !record->Header || !record->Expanded)
        return;
    HtmlGridUpdate update(NedvigGrid);
    record->Expanded = false;
    setRow(row, *record);
    NedvigGrid->removeRows(row + 1);
}

// An offer row toggles its card. A click on a card row goes to ExpandCard, which reads the offer
// again and refreshes the card instead of folding it.
void TFrameSearshNedvig::ClickRow(int row)
{
    const auto record = NedvigRow(row);
    if (!record)
        return;
    if (record->Header && record->Expanded)
        CollapseCard(row);
    else
        ExpandCard(row);
}

// With offers in rows 1 and 2, unfolding row 1 puts its card in row 2 and moves the second offer
// to row 3. The loop skips row 2 as a card and unfolds row 3, because the row count is read anew
// at each step.
void TFrameSearshNedvig::ExpandAllCards()
{
    {
        HtmlGridUpdate update(NedvigGrid);
        // The row count grows while cards are inserted; the card rows are passed over.
        for (int row = 1; row < NedvigGrid->rowCount(); ++row)
            if (const auto record = NedvigRow(row); record && record->Header && !record->Expanded)
                ExpandCard(row);
    }
    // Runs after the update object has been destroyed. Handlers may run here, so row numbers taken
    // before the call should not be relied on after it.
    QApplication::processEvents();
}

void TFrameSearshNedvig::CollapseAllCards()
{
    {
        HtmlGridUpdate update(NedvigGrid);
        // Going forward is correct although rows disappear: once the card in row 2 is removed, the
        // next offer moves from row 3 to row 2, which is the row visited next.
        for (int row = 1; row < NedvigGrid->rowCount(); ++row)
            if (const auto record = NedvigRow(row); record && record->Header && record->Expanded)
                CollapseCard(row);
    }
    QApplication::processEvents();
}

// ---- Links --------------------------------------------------------------------------------------

void TFrameSearshNedvig::AnchorClick(const QString &anchor)
{
    const nedvig::Link link = nedvig::parseLink(anchor);
    // These anchors end here, before the address is cleared; other ignored links still go through
    // the clearsAddress step.
    if (link.kind == nedvig::Link::Ignored && anchor.contains(QLatin1String("#O")))
        return;
    // Comes before the switch, so that an address shown by the link is not cleared again straight
    // afterwards.
    if (link.clearsAddress)
        m_services->clearAddress();
    switch (link.kind) {
    case nedvig::Link::Address:
        m_services->ShowAddressOnMap(link.town, link.street, link.house);
        break;
    case nedvig::Link::HousePhoto:
        showHousePhotos(link.id);
        break;
    case nedvig::Link::FlatPhoto:
        showFlatPhotos(link.id);
        break;
    case nedvig::Link::Agency:
        // Replaces the list being shown; BuildNedvigList saves it to the history first.
        SearchByAgency(link.id);
        break;
    case nedvig::Link::Article:
        // The view has to stand on the agency before it is handed over; an agency that is not
        // found opens nothing.
        if (dm()->NedvigimostFirm->Locate(QStringLiteral("ID"), { QVariant(link.id) }))
            m_services->ShowFirmArticle(dm()->NedvigimostFirm);
        break;
    case nedvig::Link::Url:
        // Only web and mail addresses from the data reach the desktop.
        if (const QUrl url = safelinks::dataLinkTarget(link.url); url.isValid() && OnOpenUrl)
            OnOpenUrl(url);
        break;
    case nedvig::Link::Ignored:
        break;
    }
}

void TFrameSearshNedvig::showPhotos(TTableView *source, const QString &caption)
{
    // Calling an empty std::function throws, so without a hook the request is dropped.
    if (OnShowPhotos)
        OnShowPhotos(source, caption);
}

// One photo ID leads to all photos of the house: the record gives street and house, and these
// become the filter for the photo window.
void TFrameSearshNedvig::showHousePhotos(int photoId)
{
    TTableView *photo = dm()->Photo;
    // Left filtered to the photo shown last: another house's photo is looked for among all.
    photo->setFiltered(false);
    if (!photo->Locate(QStringLiteral("ID"), { QVariant(photoId) }))
        return;
    // Street and house are copied out before the filter changes, because the current record may
    // change with it.
    const int streetId = photo->FieldByName(QStringLiteral("Street")).AsInteger();
    const QString house = photo->FieldByName(QStringLiteral("House")).AsString();
    const QString caption = nedvig::housePhotoCaption(photo->FieldByName(QStringLiteral("StreetSTR")).AsString(), house);
    photo->setFilter(TFilter::all(
        { TFilter::equals(QStringLiteral("Street"), streetId), TFilter::equals(QStringLiteral("House"), house) }));
    photo->setFiltered(true);
    showPhotos(photo, caption);
    // Once the hook returns, the view is narrowed to the photo that was clicked; the next call
    // lifts this filter before searching.
    photo->setFilter(TFilter::equals(QStringLiteral("ID"), photoId));
    photo->setFiltered(true);
}

void TFrameSearshNedvig::showFlatPhotos(int photoId)
{
    TDM *d = dm();
    TTableView *one = d->KvartPhoto1;
    // m_flatView is opened by loadPhotoIndex and may be null when its table could not be opened.
    // KvartPhoto1 serves only to find which offer the photo belongs to.
    if (!m_flatView || !one->Locate(QStringLiteral("ID"), { QVariant(photoId) }))
        return;
    const int offerId = one->FieldByName(QStringLiteral("Link")).AsInteger();
    // The offer is needed just for the address in the caption, so the filtering of the list is put
    // back afterwards.
    OfferFilterKeeper keep(d->Nedvigimost);
    if (!locateOffer(offerId))
        return;
    const QString caption = nedvig::flatPhotoCaption(d->Nedvigimost->FieldByName(QStringLiteral("StreetStr")).AsString(),
        d->Nedvigimost->FieldByName(QStringLiteral("House")).AsString());
    m_flatView->setFilter(TFilter::equals(QStringLiteral("Link"), offerId));
    m_flatView->setFiltered(true);
    // The hook gets a plain pointer; the frame keeps ownership of the view.
    showPhotos(m_flatView.get(), caption);
    m_flatView->setFiltered(false);
}

// ---- History ------------------------------------------------------------------------------------

HtmlGridContent TFrameSearshNedvig::historyEntry() const
{
    // Marker indexes belong to the markers on the map now; a list shown again from the history
    // has none until its own markers are placed.
    HtmlGridContent entry = NedvigGrid->saveContent();
    // Changes the saved copy alone. The grid keeps its indexes, which ShowAddressesOnMap passes on
    // when it removes the markers.
    for (HtmlGridRow &row : entry) {
        if (!row.data.canConvert<TNedvigRow>() || row.data.userType() != qMetaTypeId<TNedvigRow>())
            continue;
        auto record = row.data.value<TNedvigRow>();
        record.MarkerIndex = -1;
        row.data = QVariant::fromValue(record);
    }
    return entry;
}

// HistoryPos equal to the size of History means the grid holds a list not saved yet; a smaller
// value is the entry being shown. When a search starts from entry 0 of two, nothing is added, no
// later entry is dropped, and HistoryPos becomes 2 for the new list.
void TFrameSearshNedvig::PushHistory()
{
    if (NedvigGrid->rowCount() <= 1)
        return;
    // A list shown from the history is saved already; a new one is saved before it is replaced.
    if (HistoryPos >= int(History.size()))
        History.push_back(historyEntry());
    HistoryPos = int(History.size());
    UpdateHistoryButtons();
}

void TFrameSearshNedvig::ShowPreviousList()
{
    if (HistoryPos <= 0 || History.empty())
        return;
    // The newest list joins the history, so that "Следующий список" leads back to it.
    if (HistoryPos >= int(History.size())) {
        // With A saved and B in the grid, HistoryPos is 1. B is added as entry 1, then the step
        // back shows entry 0, and ShowNextList can return to B.
        History.push_back(historyEntry());
        HistoryPos = int(History.size()) - 1;
    }
    --HistoryPos;
    showHistoryEntry(History[size_t(HistoryPos)]);
    UpdateHistoryButtons();
}

void TFrameSearshNedvig::ShowNextList()
{
    // Also stops when the grid holds an unsaved list, since HistoryPos then equals the size.
    if (HistoryPos + 1 >= int(History.size()))
        return;
    ++HistoryPos;
    showHistoryEntry(History[size_t(HistoryPos)]);
    UpdateHistoryButtons();
}

void TFrameSearshNedvig::UpdateHistoryButtons()
{
    // A new unsaved list after one saved list has HistoryPos 1 and size 1: back is enabled and
    // forward is not.
    sSpeedButton4->setEnabled(!History.empty() && HistoryPos > 0);
    sSpeedButton5->setEnabled(!History.empty() && HistoryPos + 1 < int(History.size()));
}

void TFrameSearshNedvig::showHistoryEntry(const HtmlGridContent &entry)
{
    NedvigGrid->restoreContent(entry);
    // A saved list may contain unfolded cards, so offers are counted by their records; the row
    // count would include the cards.
    HTMLStatusBar1->setText(nedvig::foundText(OfferCount()));
}

// ---- Printing -----------------------------------------------------------------------------------

std::vector<int> TFrameSearshNedvig::unfoldedRows() const
{
    // The row numbers hold until a row is inserted or removed; collect them again after that.
    std::vector<int> rows;
    for (int row = 1; row < NedvigGrid->rowCount(); ++row)
        if (const auto record = NedvigRow(row); record && record->Header && record->Expanded)
            rows.push_back(row);
    return rows;
}

int TFrameSearshNedvig::PrintCards(QPrinter *printer)
{
    if (NedvigGrid->rowCount() <= 1)
        return 0;
    std::vector<int> unfolded = unfoldedRows();
    if (unfolded.empty()) {
        // Nothing is unfolded on this path, so the row count without row 0 is the number of
        // offers.
        if (!ask(nedvig::expandAndPrintQuestion(NedvigGrid->rowCount() - 1)))
            return 0;
        ExpandAllCards();
        // Inserting the cards has moved the offers down, so the rows are collected afresh.
        unfolded = unfoldedRows();
    }
    const int cards = int(unfolded.size());
    // Can still be zero if no offer could be found and unfolded. The number asked about is the one
    // returned after printing.
    if (cards == 0 || !ask(nedvig::printQuestion(cards)))
        return 0;
    // Declared outside the branch because printer may point to it until the sheet has been
    // printed.
    QPrinter chosen;
    if (!printer) {
        QPrintDialog dialog(&chosen, this);
        if (dialog.exec() != QDialog::Accepted)
            return 0;
        printer = &chosen;
    }
    // Each unfolded offer with its card, laid out as the list shows them.
    HtmlGrid sheet;
    // Pictures, column width, row height and font are taken from the list before the rows are
    // added, so that the sheet is laid out like it.
    sheet.setPictureContainer(NedvigGrid->pictureContainer());
    sheet.setColumnWidth(NedvigGrid->columnWidth());
    sheet.setDefaultRowHeight(NedvigGrid->defaultRowHeight());
    sheet.setCellFont(NedvigGrid->cellFont());
    for (int row : unfolded) {
        sheet.appendRow(NedvigGrid->cellHtml(row));
        // The row below an expanded offer is its card, so each offer adds two rows to the sheet.
        sheet.appendRow(NedvigGrid->cellHtml(row + 1));
    }
    sheet.print(printer);
    return cards;
}
