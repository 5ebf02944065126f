/*
 * Sends one form from run() on the worker thread and passes each outcome through toInterface to
 * the thread the object lives in. The start comes first, then either the error or the answer, then
 * the end.
 */
#include "RequestThread.h"

#include "Http.h"

#include <QMetaObject>

TRequestThread::TRequestThread(const QString &url, const QByteArray &body, QObject *parent)
    : QThread(parent)
    , m_url(url)
    , m_body(body)
{
}

// run() uses the members, so they must outlive it; without a Cancel this blocks until the transfer
// ends.
TRequestThread::~TRequestThread() { wait(); }

void TRequestThread::toInterface(std::function<void()> call)
{
    // m_cancelled is tested on delivery, which also drops calls queued before Cancel.
    QMetaObject::invokeMethod(this, [this, call = std::move(call)] {
        if (!m_cancelled)
            call();
    }, Qt::QueuedConnection);
}

void TRequestThread::run()
{
    if (m_abort)
        return; // cancelled before it began: nothing is sent
    if (OnRequestStart)
        toInterface([this] { OnRequestStart(); });
    HttpProxy proxy;
    proxy.FromEnvironment = true;
    const HttpResult result = http::postForm(m_url, m_body, QStringLiteral("UrbAgent"), proxy, 60, 1 << 20, &m_abort);
    // With Code 0 and status 404 the callback receives 404.
    if (result.Code != 0 || !result.Ok) {
        // A transfer error, or an answer that is no acceptance (a redirect among them).
        const int code = result.Code != 0 ? result.Code : result.HttpStatus;
        if (OnRequestError)
            toInterface([this, code] { OnRequestError(code); });
    } else if (OnResponse) {
        const QByteArray answer = result.Body;
        toInterface([this, answer] { OnResponse(answer); });
    }
    if (OnRequestEnd)
        toInterface([this] { OnRequestEnd(); });
}
