/*
 * Carries one report through a connection check and a request while showing status lines. Each
 * show event queues Start(), which runs the check on a worker thread; the result comes back
 * through the event loop and, if the site answered, leads to SendReport(). The request's callbacks
 * set Delivered, which decides whether the button accepts or rejects. m_attempt ties a check's
 * result to the attempt that began it.
 */
#include "SendDialogForm.h"

#include "Http.h"
#include "ReportBody.h"
#include "RequestThread.h"

#include <QMetaObject>
#include <algorithm>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

TSendDialogForm::TSendDialogForm(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Отправка сообщения"));
    setModal(true);
    resize(360, 220);
    auto *layout = new QVBoxLayout(this);
    Memo = new QPlainTextEdit(this);
    Memo->setReadOnly(true);
    layout->addWidget(Memo, 1);
    Button = new QPushButton(QStringLiteral("Отмена"), this);
    layout->addWidget(Button, 0, Qt::AlignRight);
    connect(Button, &QPushButton::clicked, this, &TSendDialogForm::buttonClicked);
}

// The check's lambda holds this and posts to it, so the dialog must outlive its check threads;
// destruction blocks until they have ended.
TSendDialogForm::~TSendDialogForm()
{
    TerminateRequest();
    for (const QPointer<QThread> &check : std::as_const(m_checks))
        if (check)
            check->wait();
}

// A pointer turns null when its thread object is deleted, so a finished check still counts until
// the event loop has run its deleteLater.
bool TSendDialogForm::CheckPending() const
{
    return std::any_of(m_checks.begin(), m_checks.end(), [](const QPointer<QThread> &check) { return bool(check); });
}

void TSendDialogForm::addLine(const QString &line) { Memo->appendPlainText(line); }

void TSendDialogForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    QTimer::singleShot(0, this, &TSendDialogForm::Start);
}

void TSendDialogForm::Start()
{
    Memo->clear();
    Delivered = false;
    Button->setText(QStringLiteral("Отмена"));
    addLine(QStringLiteral("Проверка соединения с интернет"));
    const QString site = SiteUrl.isEmpty() ? ReportUrl : SiteUrl;
    // Copied into the check to recognise a late result. If attempt 1 is cancelled,
    // TerminateRequest raises the number to 2 or more, so a result still carrying 1 is dropped.
    const quint64 attempt = ++m_attempt;
    // The check may take seconds: it runs beside the interface, which shows the line meanwhile.
    QThread *check = QThread::create([this, site, attempt] {
        const bool connected = http::reachable(site, 10, [] {
            HttpProxy proxy;
            proxy.FromEnvironment = true;
            return proxy;
        }());
        // Queued to the dialog's thread, so m_attempt is compared and the widgets are changed
        // there, not on the check thread.
        QMetaObject::invokeMethod(this, [this, connected, attempt] {
            if (attempt != m_attempt)
                return; // cancelled, or a later attempt runs
            if (!connected) {
                addLine(QStringLiteral("Соединение с интернет отсутствует"));
                return;
            }
            addLine(QStringLiteral("Соединение с интернет присутствует"));
            SendReport();
        }, Qt::QueuedConnection);
    });
    connect(check, &QThread::finished, check, &QObject::deleteLater);
    m_checks.removeIf([](const QPointer<QThread> &check) { return check.isNull(); });
    m_checks.append(check);
    check->start();
}

void TSendDialogForm::SendReport()
{
    auto *thread = new TRequestThread(ReportUrl, Body, this);
    thread->OnRequestStart = [this] {
        Delivered = false;
        addLine(QStringLiteral("Отправляем запрос"));
    };
    thread->OnResponse = [this](const QByteArray &text) {
        Delivered = reportbody::delivered(text);
        if (Delivered)
            setResult(QDialog::Accepted);
    };
    thread->OnRequestError = [this](int code) {
        Delivered = false;
        addLine(QStringLiteral("Ошибка код: %1").arg(code));
    };
    thread->OnRequestEnd = [this] {
        if (Delivered) {
            addLine(QStringLiteral("Запрос доставлен"));
            Button->setText(QStringLiteral("Готово"));
        } else {
            addLine(QStringLiteral("Запрос не доставлен"));
        }
    };
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    m_thread = thread;
    thread->start();
}

void TSendDialogForm::TerminateRequest()
{
    ++m_attempt;
    if (m_thread)
        m_thread->Cancel();
    m_thread = nullptr; // a later attempt starts its own
}

// Escape and closing the window arrive here too, so these ways out also end the attempt before
// exec() returns.
void TSendDialogForm::reject()
{
    TerminateRequest();
    QDialog::reject();
}

void TSendDialogForm::buttonClicked()
{
    if (Delivered) {
        accept();
        return;
    }
    reject();
}
