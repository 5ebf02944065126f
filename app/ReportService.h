#pragma once
// ReportService: the error-report form of services/reports, shown for a firm from its card.

#include <QString>

class ReportService
{
public:
    virtual ~ReportService() = default;
    // Sets ReportFirmName to the text after the card link's "#E_" and shows the form modally.
    virtual void ShowReportForm(const QString &firmName) = 0;
};
