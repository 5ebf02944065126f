/*
 * Copies the configured fields into a download request, runs it on the worker thread and posts
 * each event back to the owner's thread. The fields must be set before the start, since run reads
 * them without a lock.
 */
#include "DownloadThread.h"

#include <QMetaObject>

TDownloadThread::TDownloadThread(QObject *parent)
    : QThread(parent)
{
}

TDownloadThread::~TDownloadThread()
{
    // The request holds a pointer to this flag and its callbacks use this object, so the
    // destructor asks for a stop and waits for run to end before the members go.
    StopRequested = true;
    wait();
}

void TDownloadThread::toInterface(std::function<void()> call)
{
    // A QThread object belongs to the thread that created it, not to the one it runs, so a queued
    // call with it as context lands in the creator's event loop.
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void TDownloadThread::run()
{
    HttpDownloadRequest request;
    request.Url = Url;
    request.TargetFile = TargetFile;
    if (UseProxy) {
        request.Proxy.Server = ProxyServer;
        request.Proxy.Port = ProxyPort;
        request.Proxy.Credentials = ProxyCredentials;
    }
    request.StallSeconds = StallSeconds;
    request.MaxAttempts = MaxAttempts;
    request.RetryDelayMs = RetryDelayMs;
    request.MaxBytes = MaxBytes;
    request.DeadlineMs = DeadlineMs;
    request.ProgressBytes = ProgressBytes;
    request.StopRequested = &StopRequested;
    if (OnStart)
        request.OnStart = [this](qint64 total, qint64 done) { toInterface([this, total, done] { OnStart(total, done); }); };
    if (OnProgress)
        request.OnProgress = [this](double rate, qint64 done, qint64 total) {
            toInterface([this, rate, done, total] { OnProgress(Url, rate, done, total); });
        };
    if (OnRetry)
        request.OnRetry = [this](int code, const QString &message) {
            toInterface([this, code, message] { OnRetry(code, message); });
        };
    Result = http::download(request);
    if (Result.Ok) {
        if (OnDone)
            toInterface([this] { OnDone(); });
    } else if (OnFail) {
        // An HTTP error status takes precedence: 404 is reported as 404, while a transfer that
        // broke off under status 200 reports Result.Code.
        const int code = Result.HttpStatus >= 400 ? Result.HttpStatus : Result.Code;
        const QString message = Result.Message;
        toInterface([this, code, message] { OnFail(code, message); });
    }
    // Set after the last callback was queued, which may therefore still be waiting to run when
    // this reads true.
    Finished = true;
}
