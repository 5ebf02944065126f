#pragma once
// TSendDialogForm: the progress dialog of an error report. It checks the connection (the
// publisher's web site must answer), sends the report on a TRequestThread and shows the status
// lines; it closes with OK once the server answered exactly "OK".

#include <QByteArray>
#include <QDialog>
#include <QPointer>

class QPlainTextEdit;
class QPushButton;
class TRequestThread;

class TSendDialogForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSendDialogForm(QWidget *parent = nullptr);
    ~TSendDialogForm() override;

    // Set before the dialog is shown.
    QString SiteUrl; // the connection check
    QString ReportUrl; // where the body is POSTed
    QByteArray Body;

    bool Delivered = false;
    QPlainTextEdit *Memo = nullptr;
    QPushButton *Button = nullptr;

    // Runs the check and the request (the dialog calls it when shown).
    void Start();
    void SendReport();
    // Asks a running request to end; its callbacks are no longer delivered.
    void TerminateRequest();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void addLine(const QString &line);
    void buttonClicked();

    QPointer<TRequestThread> m_thread;
    QPointer<QThread> m_check;
};
