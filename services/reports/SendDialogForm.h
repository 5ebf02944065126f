#pragma once
// TSendDialogForm: the progress dialog of an error report. It checks the connection (the
// publisher's web site must answer), sends the report on a TRequestThread and shows the status
// lines; it closes with OK once the server answered exactly "OK".
//
// Each showing is one attempt. "Отмена" (or closing the dialog) ends the attempt: a connection
// check still running is then forgotten, so no report follows it, and a request under way is
// called off. A check of an earlier attempt that ends while a later one runs is ignored, so one
// attempt sends at most one report.

#include <QByteArray>
#include <QDialog>
#include <QList>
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
    // Ends the attempt: a pending connection check sends nothing, a running request is called
    // off and its callbacks are no longer delivered.
    void TerminateRequest();

    void reject() override;
    // A connection check is still running (for tests).
    bool CheckPending() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void addLine(const QString &line);
    void buttonClicked();

    QPointer<TRequestThread> m_thread;
    // Connection checks not yet ended (of earlier attempts too): waited for on destruction.
    QList<QPointer<QThread>> m_checks;
    // Number of the current attempt; a connection check reports back with the number it began
    // under and is ignored unless that is still the current one.
    quint64 m_attempt = 0;
};
