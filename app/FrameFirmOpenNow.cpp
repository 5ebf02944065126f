// TFrameFirm: the "open now" filter of the list, one firm's card on its own, a category listed as
// its link does, and the forgiving search's answers shown in the list.

#include "DataMod.h"
#include "FrameFirm.h"
#include "GuideServices.h"
#include "OpeningHours.h"
#include "SmartSearchIndex.h"

#include <QCheckBox>

TFrameFirm::OpenNowTest TFrameFirm::openNowTest() const
{
    // The index is asked for only when the filter is on: it may still be building.
    if (!CheckOpenNow || !CheckOpenNow->isChecked())
        return {};
    const SmartSearchIndex *index = m_services->smartSearch();
    if (!index)
        return {};
    const QDateTime moment = openinghours::now();
    const int weekday = moment.date().dayOfWeek() - 1;
    const int minute = moment.time().hour() * 60 + moment.time().minute();
    const OpeningHoursIndex *hours = &index->Hours;
    return [hours, weekday, minute](int firmId) { return hours->isOpen(firmId, weekday, minute); };
}

bool TFrameFirm::OpenNowOnly() const
{
    return CheckOpenNow->isChecked();
}

void TFrameFirm::SetOpenNowOnly(bool on)
{
    if (CheckOpenNow->isChecked() != on) {
        CheckOpenNow->setChecked(on); // comes back here through the toggled signal
        return;
    }
    // The start-up list of logos stays as it is; a list of firms is filled anew from the
    // firms the last search or category gave.
    TDM *d = dm();
    if (!d || !m_listWithNames || m_listedIds.empty())
        return;
    // A caption row of forgiving answers stays above the list.
    QString caption = SpisokFirm->rowCount() > 1 && !FirmRow(1) ? SpisokFirm->cellHtml(1) : QString();
    if (caption == firmhtml::emptyResultText())
        caption.clear();
    d->FilterFirms(m_listedIds);
    FillFirmList(true);
    if (!caption.isEmpty() && FirmRow(1))
        SpisokFirm->insertRow(1, caption);
}

void TFrameFirm::ListCategory(int category)
{
    if (m_services->categoryBusy())
        return;
    PushHistory();
    m_services->setCurrentCategory(category);
    m_services->ShowCategoryFirms(category);
    m_services->SetLogosShown(true);
    const bool fly = m_services->flyEnabled();
    m_services->setFlyEnabled(false);
    ShowFirmsOnMap(false);
    ShowFirmsOnMap(true);
    m_services->setFlyEnabled(fly);
}

void TFrameFirm::ShowFirmCard(int firmId)
{
    TDM *d = dm();
    if (!d)
        return;
    m_services->setCurrentCategory(-1);
    PushHistory();
    d->FilterFirms({ firmId });
    FillFirmList(true);
    const int row = HeaderRowOfFirm(firmId);
    if (row >= 1) {
        ExpandFirmCard(row);
        SpisokFirm->scrollToRow(row);
    }
}

void TFrameFirm::ShowSuggestedFirms(const QString &captionHtml, const std::vector<int> &firmIds)
{
    TDM *d = dm();
    if (!d)
        return;
    if (firmIds.empty()) {
        ClearFirmGrid();
        AddressList.clear();
        SpisokFirm->setRowCount(2);
        SpisokFirm->setCellHtml(1, captionHtml);
        return;
    }
    d->FilterFirms(firmIds);
    FillFirmList(true);
    if (FirmRow(1))
        SpisokFirm->insertRow(1, captionHtml);
}
