// TFrameFirm: filling the list from MainTable, expanding and collapsing cards, copying compact
// cards to the clipboard and printing expanded cards.

#include "Cp1251.h"
#include "DataMod.h"
#include "FrameFirm.h"
#include "GuideServices.h"
#include "OpeningHours.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrinter>

namespace {

// Keeps the wait cursor while the list is built; the normal cursor returns on every way out.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // A copy's destructor would restore the override cursor a second time, and Qt keeps override
    // cursors on a stack where each set needs exactly one restore.
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// Keeps a NULL field apart from a stored empty string: NULL gives an empty optional, while ""
// gives an optional that holds "".
std::optional<QString> textOrNull(TField &field)
{
    if (field.IsNull())
        return std::nullopt;
    return field.AsString();
}

} // namespace

// Writes a row's record and its background together. Code that changes a record, for example its
// Expanded flag, has to hand it back here for the change to reach the grid. A record without
// Tinted gets an invalid QColor, whatever its Colour says.
void TFrameFirm::setRow(int row, const TFirmRow &record)
{
    SpisokFirm->setRowData(row, QVariant::fromValue(record));
    SpisokFirm->setRowColor(row, record.Tinted ? record.Colour : QColor());
}

// Moves MainTable to the firm, and skips the search when the table already stands on it. readCard
// reads whatever row is current, so the card methods go on only if this returns true.
bool TFrameFirm::locateFirm(int firmId)
{
    TTableView *main = dm()->MainTable;
    if (main->Active() && !main->IsEmpty() && main->FieldByName(QStringLiteral("ID")).AsInteger() == firmId)
        return true;
    return main->Locate(QStringLiteral("ID"), { QVariant(firmId) });
}

// Leaves row 0 in place and nothing else. Firm rows start at 1, which is why the loops over the
// list begin there and why a row count of 1 means an empty list.
void TFrameFirm::ClearFirmGrid()
{
    SpisokFirm->clear();
    SpisokFirm->setRowCount(1);
}

// Reads the firm MainTable stands on. The detail tables are not searched by firm here, so they
// must already be narrowed to the current MainTable row.
FirmHeaderData TFrameFirm::readHeader()
{
    TDM *d = dm();
    FirmHeaderData header;
    header.Name = d->MainTable->FieldByName(QStringLiteral("Name")).AsString();
    TTableView *reklama = d->ReklamaTable;
    // The logo, memo and article flags come from the first advertisement row; further rows of the
    // same firm are not looked at.
    reklama->First();
    if (!reklama->IsEmpty()) {
        if (!reklama->FieldByName(QStringLiteral("Banner")).IsNull())
            header.LogoReklamaID = reklama->FieldByName(QStringLiteral("ID")).AsInteger();
        header.HasMemo = !reklama->FieldByName(QStringLiteral("Memo")).IsNull();
        header.HasArticle = !reklama->FieldByName(QStringLiteral("Statja")).IsNull();
    }
    header.HasComment = !d->RemarksTable->IsEmpty();
    return header;
}

// Collects everything the expanded card and the clipboard card show for MainTable's current firm.
// Call locateFirm first. As in readHeader, the detail tables are taken as they stand, without any
// test of the firm ID.
FirmCardData TFrameFirm::readCard()
{
    TDM *d = dm();
    TTableView *main = d->MainTable;
    FirmCardData card;
    card.ID = main->FieldByName(QStringLiteral("ID")).AsInteger();
    card.Name = main->FieldByName(QStringLiteral("Name")).AsString();
    card.WWW = main->FieldByName(QStringLiteral("WWW")).AsString();
    card.Email = main->FieldByName(QStringLiteral("Email")).AsString();

    TTableView *reklama = d->ReklamaTable;
    reklama->First();
    if (!reklama->IsEmpty()) {
        card.Memo = textOrNull(reklama->FieldByName(QStringLiteral("Memo")));
        card.HasArticle = !reklama->FieldByName(QStringLiteral("Statja")).IsNull();
    }
    TTableView *remarks = d->RemarksTable;
    remarks->First();
    if (!remarks->IsEmpty())
        card.Comment = remarks->FieldByName(QStringLiteral("Text")).AsString();

    TTableView *tovar = d->TovarTable;
    // The loop leaves the table at its end, so every reader has to rewind with First() before it
    // reads, as this one does.
    for (tovar->First(); !tovar->Eof(); tovar->Next())
        card.Categories.push_back({ tovar->FieldByName(QStringLiteral("KATEG")).AsInteger(),
            tovar->FieldByName(QStringLiteral("KATEGSTR")).AsString(),
            tovar->FieldByName(QStringLiteral("Child")).AsBoolean() });

    TTableView *address = d->AddressTable;
    for (address->First(); !address->Eof(); address->Next()) {
        FirmAddressData a;
        a.Otdel = textOrNull(address->FieldByName(QStringLiteral("OTDEL")));
        a.TownStr = address->FieldByName(QStringLiteral("TownStr")).AsString();
        a.StreetStr = address->FieldByName(QStringLiteral("StreetStr")).AsString();
        a.House = address->FieldByName(QStringLiteral("House")).AsString();
        a.Office = address->FieldByName(QStringLiteral("Office")).AsString();
        a.Phone = address->FieldByName(QStringLiteral("Phone")).AsString();
        a.Fax = address->FieldByName(QStringLiteral("FAX")).AsString();
        a.StartWorkTime = textOrNull(address->FieldByName(QStringLiteral("StartWorkTime")));
        a.EndWorkTime = textOrNull(address->FieldByName(QStringLiteral("EndWorkTime")));
        a.StartPereryv = textOrNull(address->FieldByName(QStringLiteral("StartPereryv")));
        a.EndPereryv = textOrNull(address->FieldByName(QStringLiteral("EndPereryv")));
        // The day columns are named "1" to "7" and the array counts from 0: day 0 reads field "1",
        // day 6 reads field "7". A NULL day leaves the array element at its initial value.
        for (int day = 0; day < 7; ++day) {
            TField &field = address->FieldByName(QString::number(day + 1));
            if (!field.IsNull())
                a.WorkDays[size_t(day)] = field.AsBoolean();
        }
        // The line is worked out for the moment of reading, from the hours and days gathered just
        // above, so those must be filled in before it.
        a.OpenNowLine = openinghours::lineHtml(openinghours::stateAt(
            OpeningSchedule::fromFields(a.StartWorkTime, a.EndWorkTime, a.StartPereryv, a.EndPereryv, a.WorkDays),
            openinghours::now()));
        card.Addresses.push_back(std::move(a));
    }
    return card;
}

// Adds the current firm's addresses to AddressList without clearing it, because FillFirmList calls
// this once for each listed firm. Texts are put in upper case and then cut to the fixed widths.
// placeMarkers prepares the map's street and house names the same way, so a change here must be
// made there too, or addresses stop matching.
void TFrameFirm::appendAddresses()
{
    TTableView *address = dm()->AddressTable;
    for (address->First(); !address->Eof(); address->Next()) {
        TFirmAddress entry;
        entry.Town
            = cp1251::upper(address->FieldByName(QStringLiteral("TownStr")).AsString()).left(TFirmAddress::TownWidth);
        entry.Street = cp1251::upper(address->FieldByName(QStringLiteral("StreetStr")).AsString())
                           .left(TFirmAddress::StreetWidth);
        entry.House
            = cp1251::upper(address->FieldByName(QStringLiteral("House")).AsString()).left(TFirmAddress::HouseWidth);
        AddressList.push_back(std::move(entry));
    }
}

// Builds the list from the rows MainTable's filter lets through, so the caller sets the filter
// first. Each firm becomes one collapsed header row, and AddressList is rebuilt alongside for the
// map markers.
void TFrameFirm::FillFirmList(bool withNames)
{
    TDM *d = dm();
    TTableView *main = d->MainTable;
    if (d->ChosenOnly)
        main->setFiltered(true);
    // Without a filter the loop below would list the whole table, so the call ends here and the
    // list on screen stays as it was.
    if (!main->Filtered())
        return;
    m_listWithNames = withNames;
    // Remembers the firms before the "open now" test drops any. SetOpenNowOnly filters by these
    // IDs again, so firms hidden as closed return when the box is cleared.
    m_listedIds = d->FirmFilterIDs.ids();
    if (main->IsEmpty()) {
        main->setFiltered(false);
        AddressList.clear();
        ClearFirmGrid();
        // Row 1 holds the message and gets no TFirmRow, so the loops that ask for a record pass
        // over it. Two rows are also too few for PushHistory to keep.
        SpisokFirm->setRowCount(2);
        SpisokFirm->setCellHtml(1, firmhtml::emptyResultText());
        return;
    }

    WaitCursor wait;
    HtmlGridUpdate update(SpisokFirm);
    AddressList.clear();
    ClearFirmGrid();
    main->setIndexName(QStringLiteral("NAMEINDEX"));
    // Made once before the loop, so all firms are judged by the same minute. An empty function
    // means no test is applied, and every filtered firm is listed.
    const OpenNowTest openNow = openNowTest();
    int n = 0;
    for (main->First(); !main->Eof(); main->Next()) {
        if (openNow && !openNow(main->FieldByName(QStringLiteral("ID")).AsInteger()))
            continue;
        const FirmHeaderData header = readHeader();
        const int row = SpisokFirm->appendRow(firmhtml::headerHtml(header, withNames));
        // The tint follows the count of listed firms, not the table position: if the third firm is
        // skipped as closed, the fourth still gets n = 2.
        const int tint = firmhtml::headerTint(n);
        TFirmRow record;
        record.FirmID = main->FieldByName(QStringLiteral("ID")).AsInteger();
        record.Colour = QColor(tint, tint, tint);
        record.Header = true;
        setRow(row, record);
        appendAddresses();
        ++n;
    }
    if (n == 0) {
        // Every listed firm is closed now.
        main->setFiltered(false);
        SpisokFirm->setRowCount(2);
        SpisokFirm->setCellHtml(1, firmhtml::emptyResultText());
    }
}

// Walks up from any row of a card to its header: with a header at 3 and parts at 4 and 5, row 5
// gives 3. It also stops at row 0 or at a row without a record, so the caller must check that the
// result really is a header.
int TFrameFirm::headerOf(int row) const
{
    while (row > 0) {
        const auto record = FirmRow(row);
        if (!record || record->Header)
            break;
        --row;
    }
    return row;
}

// Returns the row just past the card: with a header at 3, parts at 4 and 5 and the next header at
// 6, the result is 6. A collapsed card, or a row without a record, gives header + 1.
int TFrameFirm::cardEnd(int header) const
{
    const auto head = FirmRow(header);
    int row = header + 1;
    for (; head && row < SpisokFirm->rowCount(); ++row) {
        const auto record = FirmRow(row);
        if (!record || record->Header || record->FirmID != head->FirmID)
            break;
    }
    return row;
}

// Writes one card part below the given row and returns its row number, so that ExpandFirmCard can
// pass it back as the place for the next part. An inserted row pushes the following firms down,
// which makes row numbers held by a caller out of date.
int TFrameFirm::AddCardRow(int after, int firmId, const QString &html, bool reuse)
{
    const int row = after + 1;
    const auto existing = FirmRow(row);
    // A row is only reused when it belongs to this firm's card, so that a card which has grown
    // since it was last written never overwrites the next firm's row.
    if (reuse && existing && !existing->Header && existing->FirmID == firmId)
        SpisokFirm->setCellHtml(row, html);
    else
        SpisokFirm->insertRow(row, html);
    TFirmRow record;
    record.FirmID = firmId;
    record.Colour = Qt::white;
    setRow(row, record);
    return row;
}

// Accepts any row of the card. Called on a card that is already open, it reads the tables again
// and rewrites the parts in place.
void TFrameFirm::ExpandFirmCard(int row)
{
    const int header = headerOf(row);
    auto record = FirmRow(header);
    if (!record || !record->Header || !locateFirm(record->FirmID))
        return;
    HtmlGridUpdate update(SpisokFirm);
    // Taken before the flag is set, since it tells AddCardRow whether rows of an older card may be
    // overwritten.
    const bool wasExpanded = record->Expanded;
    record->Expanded = true;
    setRow(header, *record);

    int last = header;
    for (const QString &part : firmhtml::cardParts(readCard()))
        last = AddCardRow(last, record->FirmID, part, wasExpanded);
    // Rows left over from a longer card written before.
    const int end = cardEnd(header);
    // With the header at 3, old parts at 4 to 7 and three new ones, last is 6 and end is 8, so one
    // row is removed, starting at 7.
    if (end > last + 1)
        SpisokFirm->removeRows(last + 1, end - last - 1);
}

// Unlike ExpandFirmCard, this needs the header row itself and ignores a part row. The parts are
// deleted rather than hidden, so opening the card again reads the tables anew.
void TFrameFirm::CollapseFirmCard(int row)
{
    auto record = FirmRow(row);
    if (!record || !record->Header || !record->Expanded)
        return;
    HtmlGridUpdate update(SpisokFirm);
    record->Expanded = false;
    setRow(row, *record);
    const int end = cardEnd(row);
    if (end > row + 1)
        SpisokFirm->removeRows(row + 1, end - row - 1);
}

void TFrameFirm::ExpandAllCards()
{
    {
        HtmlGridUpdate update(SpisokFirm);
        // The row count is read on every pass because expanding inserts rows. The new part rows
        // are not headers, so the loop steps over them to the next firm.
        for (int row = 1; row < SpisokFirm->rowCount(); ++row) {
            const auto record = FirmRow(row);
            if (record && record->Header && !record->Expanded && locateFirm(record->FirmID))
                ExpandFirmCard(row);
        }
    }
    // The inner block has ended the grid update by now, so waiting events are handled after the
    // update object is gone.
    QApplication::processEvents();
}

void TFrameFirm::CollapseAllCards()
{
    {
        HtmlGridUpdate update(SpisokFirm);
        // Collapsing removes the rows below the header, so the next firm moves up to row + 1,
        // exactly where the loop looks next.
        for (int row = 1; row < SpisokFirm->rowCount(); ++row) {
            const auto record = FirmRow(row);
            if (record && record->Header && record->Expanded && locateFirm(record->FirmID))
                CollapseFirmCard(row);
        }
    }
    QApplication::processEvents();
}

// Takes the collapsed cards. Copying marks a card as expanded, so a second call does not copy it
// again until it has been collapsed.
void TFrameFirm::CopyCardsToClipboard()
{
    HtmlGridUpdate update(SpisokFirm);
    for (int row = 1; row < SpisokFirm->rowCount(); ++row) {
        const auto record = FirmRow(row);
        if (record && record->Header && !record->Expanded && locateFirm(record->FirmID))
            CopyCardToClipboard(row);
    }
}

void TFrameFirm::CopyCardToClipboard(int headerRow)
{
    auto record = FirmRow(headerRow);
    if (!record || !record->Header || !locateFirm(record->FirmID))
        return;
    const QString card = firmhtml::clipboardCard(readCard());
    // ClipboardText gathers the cards across calls, and the clipboard receives the whole collected
    // text each time instead of the latest card alone.
    firmhtml::appendClipboardCard(ClipboardText, card);
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(ClipboardText);
    // The old Expanded value goes in as the reuse flag, so it must be read before the next line
    // changes it: a collapsed card gets a new row, an open one has its first part row rewritten.
    AddCardRow(headerRow, record->FirmID, card, record->Expanded);
    record->Expanded = true;
    setRow(headerRow, *record);
}

// Returns the number of cards sent to the printer, or 0 when there is nothing to print or the user
// declines. A null printer means the user picks one in the dialog.
int TFrameFirm::PrintFirmCards(QPrinter *printer)
{
    if (SpisokFirm->rowCount() <= 1)
        return 0;
    // Two rounds at most: the second one after expanding every card on request.
    for (int round = 0; round < 2; ++round) {
        // A fresh grid in each round, given the list's pictures, font and sizes so that the cards
        // are laid out as on screen.
        HtmlGrid hidden;
        hidden.setPictureContainer(SpisokFirm->pictureContainer());
        hidden.setColumnWidth(SpisokFirm->columnWidth());
        hidden.setDefaultRowHeight(SpisokFirm->defaultRowHeight());
        hidden.setCellFont(SpisokFirm->cellFont());
        int cards = 0;
        for (int row = 1; row < SpisokFirm->rowCount(); ++row) {
            const auto record = FirmRow(row);
            if (!record || !record->Header || !record->Expanded)
                continue;
            hidden.appendRow(SpisokFirm->cellHtml(row));
            // Each card takes two rows in the hidden grid; the second is empty if the header is
            // the last row of the list.
            hidden.appendRow(row + 1 < SpisokFirm->rowCount() ? SpisokFirm->cellHtml(row + 1) : QString());
            ++cards;
        }
        if (cards > 0) {
            if (!ask(firmhtml::printQuestion(cards)))
                return 0;
            if (printer) {
                hidden.print(printer);
                return cards;
            }
            QPrinter chosen;
            QPrintDialog dialog(&chosen, this);
            if (dialog.exec() != QDialog::Accepted)
                return 0;
            hidden.print(&chosen);
            return cards;
        }
        // Reached when no card is open. The first round offers to expand them; if the second round
        // still finds none, the method gives up without asking again.
        if (round > 0 || !ask(firmhtml::expandAndPrintQuestion(SpisokFirm->rowCount() - 1)))
            return 0;
        ExpandAllCards();
    }
    return 0;
}
