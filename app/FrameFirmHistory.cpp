// TFrameFirm: the history of earlier lists, the list set aside while another section uses the
// lower host, and the list shown at start-up.

#include "DataMod.h"
#include "FrameFirm.h"

#include <QLabel>
#include <QToolButton>

// Stores the list on screen before another replaces it; lists with fewer than two rows below row 0
// are not kept. HistoryPos equal to the history's size means the user is past the newest entry,
// and it moves along with the push: size 2 and position 2 become 3 and 3. While an older entry is
// shown, the position stays put.
void TFrameFirm::PushHistory()
{
    if (SpisokFirm->rowCount() < 3 || !dm() || dm()->ChosenOnly)
        return;
    if (HistoryPos == int(History.size()))
        ++HistoryPos;
    History.push_back(SpisokFirm->saveContent());
    UpdateHistoryButtons();
}

void TFrameFirm::ClearHistory()
{
    History.clear();
    HistoryPos = 0;
    UpdateHistoryButtons();
}

void TFrameFirm::UpdateHistoryButtons()
{
    const bool on = !History.empty() && dm() && !dm()->ChosenOnly;
    ButtonPrevious->setEnabled(on && HistoryPos != 0);
    ButtonNext->setEnabled(on && HistoryPos <= int(History.size()) - 1);
}

void TFrameFirm::ShowPreviousList()
{
    if (HistoryPos > 0 && !History.empty()) {
        // From position 3 of 3 entries this gives 2, the newest entry, and the next call gives 1.
        HistoryPos = std::min(HistoryPos - 1, int(History.size()) - 1);
        showEntry(History[size_t(HistoryPos)]);
    }
    UpdateHistoryButtons();
}

void TFrameFirm::ShowNextList()
{
    if (HistoryPos < int(History.size()) - 1) {
        ++HistoryPos;
        showEntry(History[size_t(HistoryPos)]);
    }
    UpdateHistoryButtons();
}

void TFrameFirm::SaveFirmList()
{
    SavedList = SpisokFirm->saveContent();
    SavedListValid = true;
}

// The saved content is kept, so it can be restored more than once.
void TFrameFirm::RestoreFirmList()
{
    if (SavedListValid)
        showEntry(SavedList);
}

// Puts the stored rows back, then filters by the firm IDs found in them. Part rows carry their
// firm's ID too, so an open card adds it several times.
void TFrameFirm::showEntry(const HtmlGridContent &entry)
{
    SpisokFirm->restoreContent(entry);
    std::vector<int> ids;
    for (int row = 1; row < SpisokFirm->rowCount(); ++row)
        if (const auto record = FirmRow(row))
            ids.push_back(record->FirmID);
    TDM *d = dm();
    d->FilterFirms(std::move(ids));
    StatusLine->setText(firmhtml::countText(SpisokFirm->rowCount()));
    d->MainTable->setFiltered(false);
}

void ShowStartFirms(TDM &dm, TFrameFirm &firmList)
{
    dm.MainTable->setFilter(TFilter::equals(QStringLiteral("BannerFirstLoad"), true));
    // FillFirmList returns at once on an unfiltered table, so this must come first.
    dm.MainTable->setFiltered(true);
    firmList.FillFirmList(false);
    dm.MainTable->clearFilter();
    dm.MainTable->setFiltered(false);
}
