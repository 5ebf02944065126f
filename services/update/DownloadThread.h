#pragma once
// TDownloadThread: one download on its own thread (http::download). Every callback is handed to
// the user-interface thread (queued to the thread that created the object) and runs there.
// Configure the fields, then start(); Finished is set when the run has ended either way.

#include "Http.h"

#include <QObject>
#include <QString>
#include <QThread>
#include <atomic>
#include <functional>

class TDownloadThread : public QThread
{
    Q_OBJECT
public:
    explicit TDownloadThread(QObject *parent = nullptr);
    ~TDownloadThread() override;

    QString Url;
    QString TargetFile;
    bool UseProxy = false;
    QString ProxyServer;
    QString ProxyPort;
    // Proxy login and password, asked for on the download thread when the transfer starts.
    std::function<std::pair<QString, QString>()> ProxyCredentials;
    // Limits of a stalled or failing transfer.
    int StallSeconds = 30;
    int MaxAttempts = 10;
    int RetryDelayMs = 1000;
    // Bounds of the download (see HttpDownloadRequest): the most the file may hold, the deadline
    // of the whole download, the growth that counts as progress.
    qint64 MaxBytes = -1;
    int DeadlineMs = 0;
    qint64 ProgressBytes = 16 * 1024;
    std::atomic<bool> StopRequested {false};
    std::atomic<bool> Finished {false};

    std::function<void(qint64 total, qint64 done)> OnStart;
    std::function<void(const QString &url, double rate, qint64 done, qint64 total)> OnProgress;
    std::function<void()> OnDone;
    // code: libcurl's code or the HTTP status; message: Russian.
    std::function<void(int code, const QString &message)> OnFail;
    std::function<void(int code, const QString &message)> OnRetry;

    // The result of the finished run.
    HttpResult Result;

protected:
    void run() override;

private:
    // Runs `call` on the thread that owns this object.
    void toInterface(std::function<void()> call);
};
