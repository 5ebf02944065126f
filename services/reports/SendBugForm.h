#pragma once
// TSendBugForm: the error-report form for one firm. Six lines (check box and edit box with a
// grey hint while empty and unfocused) and a comment; "Отправить" hands the report to
// TSendDialogForm.

#include "ReportBody.h"
#include "ReportService.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TSendDialogForm;

class TSendBugForm : public QDialog, public ReportService
{
    Q_OBJECT
public:
    // `siteUrl`: the connection check; `reportUrl`: the endpoint the body is POSTed to.
    TSendBugForm(const QString &siteUrl, const QString &reportUrl, QWidget *parent = nullptr);

    void ShowReportForm(const QString &firmName) override;

    QString ReportFirmName;
    std::array<QCheckBox *, 6> Checks {};
    std::array<QLineEdit *, 6> Edits {};
    QPlainTextEdit *Comment = nullptr;
    QPushButton *SendButton = nullptr;
    QPushButton *CancelButton = nullptr;
    TSendDialogForm *Dialog = nullptr;

    // What the form holds now.
    TReportInput input() const;
    // Step 1 of showing: hints in, comment empty, nothing ticked.
    void resetForm();
    // "Отправить".
    void Send();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showHint(int line);
};
