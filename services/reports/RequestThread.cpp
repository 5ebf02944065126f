#include "RequestThread.h"

#include "Http.h"

#include <QMetaObject>

TRequestThread::TRequestThread(const QString &url, const QByteArray &body, QObject *parent)
    : QThread(parent)
    , m_url(url)
    , m_body(body)
{
}

TRequestThread::~TRequestThread() { wait(); }

void TRequestThread::toInterface(std::function<void()> call)
{
    QMetaObject::invokeMethod(this, [this, call = std::move(call)] {
        if (!m_cancelled)
            call();
    }, Qt::QueuedConnection);
}

void TRequestThread::run()
{
    if (OnRequestStart)
        toInterface([this] { OnRequestStart(); });
    HttpProxy proxy;
    proxy.FromEnvironment = true;
    const HttpResult result = http::postForm(m_url, m_body, QStringLiteral("UrbAgent"), proxy);
    if (result.Code != 0) {
        const int code = result.Code;
        if (OnRequestError)
            toInterface([this, code] { OnRequestError(code); });
    } else if (OnResponse) {
        const QByteArray answer = result.Body;
        toInterface([this, answer] { OnResponse(answer); });
    }
    if (OnRequestEnd)
        toInterface([this] { OnRequestEnd(); });
}
