/*
 * Runs blocking libcurl transfers: a download that resumes and retries, a single form POST and a
 * probe for an answering server. Each of the three starts libcurl once per process, checks the
 * address, gets its own handle and passes it through commonOptions before setting options of its
 * own. A download repeats whole transfers in a loop. A DownloadContext links each round to the
 * write callback, which checks the answer, writes the file and leaves flags that the loop reads to
 * choose between success, failure and another round. What carries over from round to round is the
 * file's length and a few counters, so a retry continues from what is on disk.
 */
#include "Http.h"

#include <QElapsedTimer>
#include <algorithm>
#include <limits>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QThread>
#include <QUrl>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace {

void globalInit()
{
    static std::once_flag once;
    // Threads may make their first transfers at the same moment; call_once makes the others wait
    // until the set-up is finished. It has to come before curl_easy_init.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Lets unique_ptr release the handle on each of the early returns in the transfer functions.
struct CurlDeleter {
    void operator()(CURL *curl) const { curl_easy_cleanup(curl); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

struct SlistDeleter {
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, SlistDeleter>;

// Settings every transfer shares: protocols, redirects, signals, proxy.
void commonOptions(CURL *curl, const QByteArray &url, const QByteArray &agent, const HttpProxy &proxy,
    QByteArray &proxyUser, QByteArray &proxyPassword, QByteArray &proxyAddress)
{
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.constData());
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    if (proxy.isSet()) {
        // Both parts are trimmed just as isSet() tests them: " host " and "8080 " give
        // "host:8080".
        proxyAddress = (proxy.Server.trimmed() + QLatin1Char(':') + proxy.Port.trimmed()).toUtf8();
        curl_easy_setopt(curl, CURLOPT_PROXY, proxyAddress.constData());
        if (proxy.Credentials) {
            // Asked for on each call of this function, so a download that retries asks again for
            // each round.
            const auto [user, password] = proxy.Credentials();
            if (!user.isEmpty()) {
                proxyUser = user.toUtf8();
                proxyPassword = password.toUtf8();
                // Login and password go in as separate options because in a joined
                // "login:password" a colon inside the login would split it in the wrong place.
                curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxyUser.constData());
                curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxyPassword.constData());
            }
        }
    } else if (!proxy.FromEnvironment) {
        // No proxy from the environment either: the program takes its settings only from its own.
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
    }
}

// Progress callback of a transfer that may be called off: a non-zero answer aborts it.
int abortWhenStopped(void *stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const std::atomic<bool> *>(stop)->load() ? 1 : 0;
}

QString curlText(CURLcode code, const char *detail)
{
    // The error buffer holds the details of this one failure; when libcurl left it empty, the
    // general text for the code is used.
    const QString text = QString::fromUtf8(detail && *detail ? detail : curl_easy_strerror(code));
    return QStringLiteral("%1 (код %2)").arg(text).arg(int(code));
}

// State of one transfer, shared by download() and its callbacks. It is made anew for each retry,
// so the flags, the clock and the received count start afresh while offset is taken from the file.
struct DownloadContext {
    const HttpDownloadRequest *request = nullptr;
    CURL *curl = nullptr;
    QFile *file = nullptr;
    qint64 offset = 0; // bytes in the file
    qint64 total = -1;
    qint64 received = 0; // bytes this transfer
    bool started = false;
    bool writeFailed = false;
    bool tooLarge = false; // the answer would make the file larger than MaxBytes
    // Stays -1 while no shortage was found, so download() tests it with >= 0.
    qint64 lackingSpace = -1; // bytes needed that the disk has not got
    long refusedStatus = 0; // an error status whose body reached the write callback
    QElapsedTimer clock;
    // A negative value makes the first chunk report progress without waiting for the interval.
    qint64 lastReportMs = -1;
};

// Bytes free on the disk of the file's folder; unknown counts as plenty.
qint64 freeSpace(const QString &file)
{
    // Asks about the folder because the file itself may not exist yet.
    const QStorageInfo storage(QFileInfo(file).absolutePath());
    return storage.isValid() && storage.bytesAvailable() >= 0 ? storage.bytesAvailable()
                                                              : std::numeric_limits<qint64>::max();
}

QString spaceText(const QString &file, qint64 need)
{
    // The need is rounded up and the free space down, so a shortage is not hidden by rounding:
    // 1500 bytes needed show as 2 KB, 1500 bytes free as 1 KB.
    return QStringLiteral("Недостаточно места на диске для %1: нужно %2 КБ, свободно %3 КБ")
        .arg(QFileInfo(file).fileName())
        .arg((need + 1023) / 1024)
        .arg(freeSpace(file) / 1024);
}

// Receives the body piece by piece. The first piece also decides whether the answer is acceptable,
// since the status and headers are known by then. Returning fewer bytes than were given makes
// libcurl end with CURLE_WRITE_ERROR, so each refusal first sets a field that tells download() the
// real reason.
size_t writeDownload(char *data, size_t size, size_t count, void *user)
{
    auto *ctx = static_cast<DownloadContext *>(user);
    const size_t bytes = size * count;
    if (!ctx->started) {
        ctx->started = true;
        long status = 0;
        curl_easy_getinfo(ctx->curl, CURLINFO_RESPONSE_CODE, &status);
        if (status >= 300) {
            // An error page is never written into the file (a resumed request can let one through).
            ctx->refusedStatus = status;
            return 0;
        }
        // Only 206 means that the body continues at offset; appending any other answer would put
        // the file's beginning after its own first part.
        if (ctx->offset > 0 && status != 206) {
            // The server sends the whole file instead of the rest: start the file again.
            if (!ctx->file->resize(0) || !ctx->file->seek(0)) {
                ctx->writeFailed = true;
                return 0;
            }
            ctx->offset = 0;
        }
        curl_off_t length = -1;
        curl_easy_getinfo(ctx->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        // The declared length of a 206 covers just the remainder: with 400 bytes on disk and 600
        // declared, the total is 1000. After a restart offset is 0 and the length is the total
        // itself.
        ctx->total = length >= 0 ? ctx->offset + length : -1;
        const qint64 limit = ctx->request->MaxBytes;
        if (limit >= 0 && ctx->total > limit) {
            ctx->tooLarge = true;
            return 0;
        }
        // With no declared length the bound stands in for the size. With neither, the result is
        // negative and the space check is skipped.
        const qint64 need = (ctx->total >= 0 ? ctx->total : limit) - ctx->offset;
        if (need > 0 && need > freeSpace(ctx->request->TargetFile)) {
            ctx->lackingSpace = need;
            return 0;
        }
        if (ctx->request->OnStart)
            ctx->request->OnStart(ctx->total, ctx->offset);
    }
    // Checked for each piece, as a server may declare no length. With a bound of 1000, 900 bytes
    // present and a piece of 200, nothing of that piece is written.
    if (ctx->request->MaxBytes >= 0 && ctx->offset + qint64(bytes) > ctx->request->MaxBytes) {
        ctx->tooLarge = true;
        return 0;
    }
    if (ctx->file->write(data, qint64(bytes)) != qint64(bytes)) {
        ctx->writeFailed = true;
        return 0;
    }
    ctx->offset += qint64(bytes);
    ctx->received += qint64(bytes);
    const qint64 now = ctx->clock.elapsed();
    // At most one report per 100 ms; download() sends a last one after the transfer, so the final
    // figures are not lost.
    if (ctx->request->OnProgress && (ctx->lastReportMs < 0 || now - ctx->lastReportMs >= 100)) {
        ctx->lastReportMs = now;
        const double seconds = std::max<qint64>(now, 1) / 1000.0;
        // The rate is the average of this transfer without the resumed bytes: 50000 bytes in 250
        // ms give 200000 per second. Counting at least 1 ms avoids a division by zero.
        ctx->request->OnProgress(double(ctx->received) / seconds, ctx->offset, ctx->total);
    }
    return bytes;
}

int progressDownload(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // libcurl calls this also while no data arrives, so a stop takes effect on a silent connection
    // too. A non-zero answer ends the transfer with CURLE_ABORTED_BY_CALLBACK.
    auto *ctx = static_cast<DownloadContext *>(user);
    return ctx->request->StopRequested && ctx->request->StopRequested->load() ? 1 : 0;
}

bool stopRequested(const HttpDownloadRequest &request)
{
    return request.StopRequested && request.StopRequested->load();
}

// Milliseconds left of the download's deadline; -1 without one.
qint64 timeLeft(const HttpDownloadRequest &request, const QElapsedTimer &since)
{
    // Zero means expired and -1 means no deadline, so callers compare with 0 exactly. With a
    // deadline of 5000 and 5200 ms elapsed the difference of -200 is raised to 0 and cannot be
    // taken for "none".
    return request.DeadlineMs > 0 ? std::max<qint64>(0, request.DeadlineMs - since.elapsed()) : -1;
}

// Waits before a retry, waking early for a stop and ending with the deadline.
void pause(const HttpDownloadRequest &request, const QElapsedTimer &since)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < request.RetryDelayMs && !stopRequested(request) && timeLeft(request, since) != 0)
        QThread::msleep(20);
}

HttpResult failure(int code, int status, const QString &message)
{
    HttpResult result;
    result.Code = code;
    result.HttpStatus = status;
    result.Message = message;
    return result;
}

} // namespace

namespace http {

bool isSupportedUrl(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !parsed.host().isEmpty();
}

HttpResult download(const HttpDownloadRequest &request)
{
    globalInit();
    if (!isSupportedUrl(request.Url))
        return failure(CURLE_URL_MALFORMAT, 0, QStringLiteral("Неверный адрес загрузки: %1").arg(request.Url));
    const QByteArray url = request.Url.toUtf8();
    const QByteArray agent = request.UserAgent.toUtf8();
    const QString deadlineText = QStringLiteral("Загрузка %1 прервана: она не уложилась в отведённые %2 с")
                                     .arg(QFileInfo(request.TargetFile).fileName())
                                     .arg((request.DeadlineMs + 999) / 1000);
    // Runs across all rounds and pauses, for the deadline; the clock in DownloadContext measures a
    // single transfer, for the rate.
    QElapsedTimer since;
    since.start();
    // A missing file counts as size 0, so a fresh download and a resumed one take the same path.
    qint64 present = QFileInfo(request.TargetFile).size();
    if (request.MaxBytes >= 0 && present > request.MaxBytes) {
        // Left over from a larger file of the same name: nothing of it can be kept.
        QFile::resize(request.TargetFile, 0);
        present = 0;
    }
    // Before connecting, the real size is unknown, so the disk must have room for the most that
    // may still come: a bound of 1000 with 300 present needs 700 free.
    if (request.MaxBytes >= 0 && request.MaxBytes - present > freeSpace(request.TargetFile))
        return failure(CURLE_WRITE_ERROR, 0, spaceText(request.TargetFile, request.MaxBytes - present));
    int failures = 0;
    qint64 longest = present; // the longest the file has been
    qint64 progressMark = present; // `longest` when the count of failures last started anew
    for (;;) {
        const qint64 left = timeLeft(request, since);
        if (left == 0)
            return failure(CURLE_OPERATION_TIMEDOUT, 0, deadlineText);
        QFile file(request.TargetFile);
        // ReadWrite creates a missing file but keeps the content of an existing one, which
        // WriteOnly alone would truncate. Writing then continues at the end.
        if (!file.open(QIODevice::ReadWrite) || !file.seek(file.size()))
            return failure(CURLE_WRITE_ERROR, 0,
                QStringLiteral("Не удаётся записать файл %1: %2").arg(request.TargetFile, file.errorString()));
        DownloadContext ctx;
        ctx.request = &request;
        ctx.file = &file;
        ctx.offset = file.size();
        ctx.clock.start();

        CurlHandle curl(curl_easy_init());
        if (!curl)
            return failure(CURLE_FAILED_INIT, 0, QStringLiteral("Не удаётся начать загрузку"));
        ctx.curl = curl.get();
        QByteArray proxyUser, proxyPassword, proxyAddress;
        commonOptions(curl.get(), url, agent, request.Proxy, proxyUser, proxyPassword, proxyAddress);
        char errorText[CURL_ERROR_SIZE] = {};
        curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, errorText);
        // Makes libcurl fail on statuses from 400 up instead of passing the error page to
        // writeDownload.
        curl_easy_setopt(curl.get(), CURLOPT_FAILONERROR, 1L);
        curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, writeDownload);
        curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &ctx);
        // Progress calls are off by default; without this line progressDownload would not run and
        // a stop would go unnoticed during the transfer.
        curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, progressDownload);
        curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, &ctx);
        // Less than 1 byte per second over StallSeconds ends the transfer as a timeout, while a
        // slow but living one goes on. The connecting phase gets the same limit below.
        curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME, long(request.StallSeconds));
        curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, long(request.StallSeconds));
        curl_easy_setopt(curl.get(), CURLOPT_BUFFERSIZE, 256L * 1024L);
        // Each round gets only what remains of the deadline. Without one, left is -1 and no limit
        // is set.
        if (left > 0)
            curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, long(left));
        if (ctx.offset > 0)
            curl_easy_setopt(curl.get(), CURLOPT_RESUME_FROM_LARGE, curl_off_t(ctx.offset));

        CURLcode code = curl_easy_perform(curl.get());
        long status = 0;
        curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
        // A refusal in writeDownload looks like a write error to libcurl; the HTTP error and its
        // status are put back here so that the choice below works on them.
        if (ctx.refusedStatus) {
            code = CURLE_HTTP_RETURNED_ERROR;
            status = ctx.refusedStatus;
        } else if (code == CURLE_OK && status >= 400) {
            // libcurl takes 416 to a resumed request for "already complete"; nothing proves that.
            code = CURLE_HTTP_RETURNED_ERROR;
        }
        // Flushes what is buffered and releases the file before it is resized or removed by name
        // below.
        file.close();
        if (request.OnProgress && ctx.received > 0) {
            const double seconds = std::max<qint64>(ctx.clock.elapsed(), 1) / 1000.0;
            request.OnProgress(double(ctx.received) / seconds, ctx.offset, ctx.total);
        }

        QString message;
        // These three cases come before any look at code, because libcurl reports them all as the
        // same write error.
        if (ctx.tooLarge) {
            QFile::remove(request.TargetFile);
            return failure(CURLE_FILESIZE_EXCEEDED, int(status),
                QStringLiteral("Файл %1 больше допустимого размера (%2 байт)")
                    .arg(QFileInfo(request.TargetFile).fileName())
                    .arg(request.MaxBytes));
        }
        if (ctx.lackingSpace >= 0)
            return failure(CURLE_WRITE_ERROR, int(status), spaceText(request.TargetFile, ctx.lackingSpace));
        if (ctx.writeFailed)
            return failure(CURLE_WRITE_ERROR, int(status),
                QStringLiteral("Не удаётся записать файл %1").arg(request.TargetFile));
        // A stop raised just as the transfer completes also counts, and Code can then be 0;
        // success is told by Ok, not by Code.
        if (code == CURLE_ABORTED_BY_CALLBACK || stopRequested(request))
            return failure(code, int(status), QStringLiteral("Загрузка остановлена"));
        // The deadline and a stall give the same libcurl code; only the time left tells them
        // apart.
        if (code == CURLE_OPERATION_TIMEDOUT && timeLeft(request, since) == 0)
            return failure(code, int(status), deadlineText);
        if (code == CURLE_OPERATION_TIMEDOUT)
            return failure(code, int(status),
                QStringLiteral("Загрузка прервана: сервер не передаёт данные %1 с").arg(request.StallSeconds));
        if (code == CURLE_OK) {
            if (!ctx.started && ctx.offset > 0 && status != 206) {
                // An empty answer to a resume: nothing to keep from the partial file.
                QFile::resize(request.TargetFile, 0);
            }
            // Without a declared length, libcurl's success is the only sign of completeness. With
            // one, the file must match it exactly: 900 of 1000 bytes is treated as a cut and
            // retried.
            if (ctx.total < 0 || ctx.offset == ctx.total) {
                if (!ctx.started && request.OnStart)
                    request.OnStart(ctx.offset, ctx.offset);
                HttpResult ok;
                ok.Ok = true;
                ok.HttpStatus = int(status);
                return ok;
            }
            message = QStringLiteral("получено %1 байт из %2").arg(ctx.offset).arg(ctx.total);
        } else if (code == CURLE_RANGE_ERROR && status >= 200 && status < 300) {
            // The server sends whole files only: fetch it whole.
            QFile::resize(request.TargetFile, 0);
            // With the file emptied, the next round starts at offset 0 and sends no range request.
            message = QStringLiteral("сервер не поддерживает докачку");
        } else if (code == CURLE_RANGE_ERROR && status >= 400 && status < 500) {
            return failure(code, int(status), QStringLiteral("Сервер ответил ошибкой %1").arg(status));
        } else if (code == CURLE_RANGE_ERROR) {
            message = QStringLiteral("сервер ответил ошибкой %1").arg(status);
        } else if (code == CURLE_HTTP_RETURNED_ERROR && status == 416) {
            // The partial file is not a beginning of this file: fetch it whole.
            QFile::resize(request.TargetFile, 0);
            message = QStringLiteral("сервер отказал в докачке");
        } else if (code == CURLE_HTTP_RETURNED_ERROR && status >= 400 && status < 500) {
            return failure(code, int(status), QStringLiteral("Сервер ответил ошибкой %1").arg(status));
        } else if (code == CURLE_HTTP_RETURNED_ERROR) {
            // Statuses outside 4xx, such as 503, may pass, so they go on to the retry count below.
            message = QStringLiteral("сервер ответил ошибкой %1").arg(status);
        } else {
            message = curlText(code, errorText);
        }
        // A cut after real progress is not a failure of the connection as a whole; a few bytes
        // before each cut are no progress.
        longest = std::max(longest, ctx.offset);
        // longest does not drop when the file is emptied, so fetching the same bytes again is no
        // progress. Starting with 50000 bytes and ProgressBytes at 16384, the count starts anew at
        // 66384. It restarts at 1, not 0, because the cut just seen counts; with MaxAttempts of 1
        // there is no retry even after progress.
        if (longest - progressMark >= request.ProgressBytes) {
            progressMark = longest;
            failures = 1;
        } else {
            ++failures;
        }
        if (failures >= request.MaxAttempts)
            return failure(code, int(status),
                QStringLiteral("Загрузка не удалась после %1 попыток: %2").arg(request.MaxAttempts).arg(message));
        if (request.OnRetry)
            request.OnRetry(int(code), message);
        // A stop cuts the wait short and is answered right below; an expired deadline is answered
        // at the top of the loop.
        pause(request, since);
        if (stopRequested(request))
            return failure(CURLE_ABORTED_BY_CALLBACK, int(status), QStringLiteral("Загрузка остановлена"));
    }
}

namespace {

struct AnswerContext {
    QByteArray body;
    qint64 limit = 0;
};

size_t writeAnswer(char *data, size_t size, size_t count, void *user)
{
    auto *ctx = static_cast<AnswerContext *>(user);
    const size_t bytes = size * count;
    const qint64 room = ctx->limit - ctx->body.size();
    // Takes only what still fits: with a limit of 10 and 8 bytes held, a piece of 5 adds 2. All
    // bytes are still reported as taken, since a smaller number would make libcurl fail the
    // request; the surplus is dropped silently.
    ctx->body.append(data, qsizetype(std::min<qint64>(room, qint64(bytes))));
    return bytes;
}

} // namespace

// Makes one attempt without retries, as sending a form twice could make the server act twice.
HttpResult postForm(const QString &url, const QByteArray &body, const QString &userAgent, const HttpProxy &proxy,
    int timeoutSeconds, qint64 maxAnswer, const std::atomic<bool> *stop)
{
    globalInit();
    if (!isSupportedUrl(url))
        return failure(CURLE_URL_MALFORMAT, 0, QStringLiteral("Неверный адрес: %1").arg(url));
    CurlHandle curl(curl_easy_init());
    if (!curl)
        return failure(CURLE_FAILED_INIT, 0, QStringLiteral("Не удаётся начать запрос"));
    QByteArray proxyUser, proxyPassword, proxyAddress;
    commonOptions(curl.get(), url.toUtf8(), userAgent.toUtf8(), proxy, proxyUser, proxyPassword, proxyAddress);
    // A redirect would send the body again, to whatever host the answer names: never followed.
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 0L);
    // The callback reads through the pointer, so it is installed only when there is one.
    if (stop) {
        curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, abortWhenStopped);
        curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, stop);
        curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
    }
    HeaderList headers;
    curl_slist *list = curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
    list = curl_slist_append(list, "Accept: */*");
    // A header with no value tells libcurl to leave it out, so the body is not held back waiting
    // for a "100 Continue".
    list = curl_slist_append(list, "Expect:");
    // libcurl does not copy the list, so it must stay alive until the transfer has ended; headers
    // owns it until the function returns.
    headers.reset(list);
    char errorText[CURL_ERROR_SIZE] = {};
    AnswerContext answer;
    answer.limit = maxAnswer;
    curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl.get(), CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl.get(), CURLOPT_POST, 1L);
    // The size has to be set before CURLOPT_COPYPOSTFIELDS, which copies that many bytes;
    // otherwise the body would be measured up to its first zero byte.
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    curl_easy_setopt(curl.get(), CURLOPT_COPYPOSTFIELDS, body.constData());
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, writeAnswer);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, long(timeoutSeconds));
    const CURLcode code = curl_easy_perform(curl.get());
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    if (code != CURLE_OK)
        return failure(int(code), int(status), curlText(code, errorText));
    HttpResult result;
    result.HttpStatus = int(status);
    result.Body = answer.body;
    // Error statuses are not libcurl failures here, so a refused request still returns the
    // server's text in Body, with Code left at 0 and the status in HttpStatus.
    result.Ok = status >= 200 && status < 300;
    if (!result.Ok)
        result.Message = QStringLiteral("Сервер ответил ошибкой %1").arg(status);
    return result;
}

bool reachable(const QString &url, int timeoutSeconds, const HttpProxy &proxy)
{
    globalInit();
    if (!isSupportedUrl(url))
        return false;
    CurlHandle curl(curl_easy_init());
    if (!curl)
        return false;
    QByteArray proxyUser, proxyPassword, proxyAddress;
    commonOptions(curl.get(), url.toUtf8(), QByteArrayLiteral("UrbAgent"), proxy, proxyUser, proxyPassword,
        proxyAddress);
    // Sends a HEAD request, so no body is fetched. Without CURLOPT_FAILONERROR a 404 or 500 also
    // ends in CURLE_OK and counts as an answer.
    curl_easy_setopt(curl.get(), CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, long(timeoutSeconds));
    return curl_easy_perform(curl.get()) == CURLE_OK;
}

} // namespace http
