#pragma once
// HTTP transfers over libcurl: a resumable download into a file and a form POST with the whole
// answer read. Both accept http:// and https:// addresses only, and take an optional proxy
// whose login and password are asked for when the transfer starts (they come from the user's
// credential store and are never kept here).
//
// Every call blocks its thread; callbacks run on that thread. Error texts are Russian, for the
// user's log.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <utility>

// A proxy for a transfer: "server:port", used when both parts are set.
struct HttpProxy {
    QString Server;
    QString Port;
    // Login and password, asked for once per transfer; empty login = none.
    std::function<std::pair<QString, QString>()> Credentials;
    // Without a server: take the system's proxy settings (the environment) instead of none.
    bool FromEnvironment = false;
    bool isSet() const { return !Server.trimmed().isEmpty() && !Port.trimmed().isEmpty(); }
};

struct HttpDownloadRequest {
    QString Url;
    QString TargetFile;
    QString UserAgent = QStringLiteral("DORV");
    HttpProxy Proxy;
    // A transfer that receives nothing for this long ends the download.
    int StallSeconds = 30;
    // Transfers tried one after another without progress (the first one and the retries after a
    // cut). The count starts anew only once the file has grown by ProgressBytes beyond the
    // longest it has been, so a server that drips a few bytes and drops the connection runs out
    // of attempts instead of keeping the download going for ever.
    int MaxAttempts = 10;
    qint64 ProgressBytes = 16 * 1024;
    // The most the file may hold (-1: no bound). A larger answer, declared or sent, ends the
    // download at once and deletes the file; so does a bound larger than the free disk space.
    qint64 MaxBytes = -1;
    // The whole download, retries included, ends after this many milliseconds (0: no deadline).
    int DeadlineMs = 0;
    // Pause before a retry.
    int RetryDelayMs = 1000;
    // Set from another thread to stop; checked while the transfer runs.
    const std::atomic<bool> *StopRequested = nullptr;

    // total: the whole size in bytes, -1 when unknown; done: bytes in the file.
    std::function<void(qint64 total, qint64 done)> OnStart;
    // rate in bytes per second.
    std::function<void(double rate, qint64 done, qint64 total)> OnProgress;
    // A transfer was cut; the next one resumes from the file's length.
    std::function<void(int code, const QString &message)> OnRetry;
};

struct HttpResult {
    bool Ok = false;
    // libcurl's result code, or the HTTP status of a refused request.
    int Code = 0;
    int HttpStatus = 0;
    QString Message; // Russian, empty on success
    QByteArray Body; // the answer of a POST
};

namespace http {

// Downloads Url into TargetFile. A TargetFile that exists and is not empty is resumed from its
// length with a range request; a server that ignores the range sends the whole file again and
// the partial one is replaced. Cuts are retried from the current length; error statuses 4xx end
// the download at once, 5xx are retried. A stop, a stall or the deadline ends it with the
// partial file kept. The free disk space is checked before the first byte is written, against
// MaxBytes or the size the server declares.
HttpResult download(const HttpDownloadRequest &request);

// POSTs `body` as "application/x-www-form-urlencoded" with HTTP/1.0, "Accept: */*" and the user
// agent; the answer is read to its end (at most `maxAnswer` bytes). Ok when the server answered
// with status 2xx. A redirect is not followed (it would send the body on to another host): it
// ends the request with its 3xx status. `stop`, set from another thread, aborts the transfer.
HttpResult postForm(const QString &url, const QByteArray &body, const QString &userAgent, const HttpProxy &proxy = {},
    int timeoutSeconds = 60, qint64 maxAnswer = 1 << 20, const std::atomic<bool> *stop = nullptr);

// True when a server answers at `url` (any HTTP status) within the time.
bool reachable(const QString &url, int timeoutSeconds = 10, const HttpProxy &proxy = {});

// Whether the address is one we transfer from: http:// or https:// with a host.
bool isSupportedUrl(const QString &url);

} // namespace http
