// Resumable downloads against a real server on loopback with faults injected.

#include "Http.h"
#include "LoopbackServer.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The same seed gives the same bytes, so the served content is identical on every run. Random
// bytes also make a skipped, doubled or misplaced piece show up when the whole file is compared.
QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

// A missing file and an empty one both give an empty array, so this alone cannot tell whether the
// target exists.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets its own fixture object, hence its own folders, server and fault queue. The served
// file and the download target share a name but lie in different temporary folders.
class HttpDownload : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 1 << 20 is 1048576 bytes, sixteen of the 64 KiB blocks the server sends at most per
        // write.
        content = randomBytes(1 << 20, 7);
        QFile file(served.filePath(QStringLiteral("archive.zip")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closed here so that buffered bytes are on disk before the server reads the file.
        file.close();
        server = std::make_unique<LoopbackServer>(served.path());
        target = local.filePath(QStringLiteral("archive.zip"));
    }

    // The address holds the port of the current server, so call this after startAfresh, not
    // before: a request made earlier would still point at the old server.
    HttpDownloadRequest request() const
    {
        HttpDownloadRequest r;
        r.Url = server->url(QStringLiteral("archive.zip"));
        r.TargetFile = target;
        r.RetryDelayMs = 0;
        r.StallSeconds = 2;
        return r;
    }

    // No local file, and a new server that answers with these faults.
    void startAfresh(const std::vector<LoopbackServer::Fault> &faults)
    {
        QFile::remove(target);
        server = std::make_unique<LoopbackServer>(served.path());
        for (const auto &fault : faults)
            server->addFault(fault);
    }

    // Members are destroyed in reverse order, so the server stops before the folder it serves is
    // removed.
    QTemporaryDir served, local;
    QByteArray content;
    std::unique_ptr<LoopbackServer> server;
    QString target;
};

} // namespace

TEST_F(HttpDownload, CutConnectionsResumeToAByteIdenticalFile)
{
    // A new seed each run varies the cuts; the failure messages print it so that a failing run can
    // be repeated.
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    // The upper bound is exclusive, so twenty cuts pass at most 20 * 39999 = 799980 bytes, less
    // than the file. Every fault is therefore used up, and the 21st answer, without a fault,
    // completes the download. The lower bound of 1 lets each attempt gain something.
    for (int i = 0; i < 20; ++i)
        server->addFault({.cutAfter = random.bounded(1, 40000)});
    int retries = 0;
    HttpDownloadRequest r = request();
    r.OnRetry = [&](int, const QString &) { ++retries; };
    const HttpResult result = http::download(r);
    ASSERT_TRUE(result.Ok) << "seed " << seed << ": " << result.Message.toStdString();
    // More retries than the ten attempts that end a download in other tests: cuts that still bring
    // a fair amount of data must not use up that limit.
    EXPECT_EQ(retries, 20);
    EXPECT_EQ(readFile(target), content) << "seed " << seed;
    // Every byte crossed the wire once: each retry resumed where the cut left off.
    EXPECT_EQ(server->bytesSent(), content.size());
}

TEST_F(HttpDownload, PartialFileIsResumedFromItsLength)
{
    QFile partial(target);
    ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
    partial.write(content.left(300000));
    partial.close();
    // -1 is a value no real start reports, so a callback that never ran fails the checks below.
    qint64 startDone = -1, startTotal = -1;
    HttpDownloadRequest r = request();
    r.OnStart = [&](qint64 total, qint64 done) {
        startTotal = total;
        startDone = done;
    };
    ASSERT_TRUE(http::download(r).Ok);
    EXPECT_EQ(startDone, 300000);
    // The total is the whole file, 1048576, not the 748576 bytes still to come.
    EXPECT_EQ(startTotal, content.size());
    EXPECT_EQ(server->bytesSent(), content.size() - 300000);
    EXPECT_EQ(readFile(target), content);
}

TEST_F(HttpDownload, ServerIgnoringTheRangeReplacesThePartialFile)
{
    QFile partial(target);
    ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
    // The client asks for the part after these 33 bytes, but gets status 200 and the file from its
    // beginning. Appending that answer would leave the garbage in front, so the partial file has
    // to be overwritten.
    partial.write("garbage that is not the beginning");
    partial.close();
    server->addFault({.ignoreRange = true});
    ASSERT_TRUE(http::download(request()).Ok);
    EXPECT_EQ(readFile(target), content);
}

TEST_F(HttpDownload, FailuresEndWithARussianMessage)
{
    struct Case {
        const char *name;
        std::vector<LoopbackServer::Fault> faults;
        bool retried;
        const char *message;
    };
    // A single fault covers only the first request, so a wrongly retried 404 or stall would get a
    // good answer and succeed. The retried cases queue at least ten faults, one for each attempt.
    // The lying length declares 1053576 bytes and drops the connection after the real 1048576.
    const std::vector<Case> cases = {
        {"not found", {{.status = 404}}, false, "Сервер ответил ошибкой 404"},
        {"server errors", std::vector<LoopbackServer::Fault>(10, {.status = 503}), true, "после 10 попыток"},
        {"length that lies", std::vector<LoopbackServer::Fault>(12, {.extraLength = 5000}), true, "после 10 попыток"},
        {"stalled", {{.stall = true}}, false, "не передаёт данные"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh(c.faults);
        int retries = 0;
        HttpDownloadRequest r = request();
        // The stalled answer stays silent for up to ten seconds, so a limit of one second ends it
        // well before the server does.
        r.StallSeconds = 1;
        r.OnRetry = [&](int, const QString &) { ++retries; };
        const HttpResult result = http::download(r);
        EXPECT_FALSE(result.Ok);
        EXPECT_TRUE(result.Message.contains(QString::fromUtf8(c.message))) << result.Message.toStdString();
        EXPECT_EQ(retries > 0, c.retried);
    }
}

TEST_F(HttpDownload, StopEndsTheDownloadAndKeepsThePartialFile)
{
    std::atomic<bool> stop {false};
    HttpDownloadRequest r = request();
    r.StopRequested = &stop;
    // Stops only once data has arrived. The stalled answer sends 100 bytes and then holds the
    // connection, so the download cannot finish before the flag is seen.
    r.OnProgress = [&](double, qint64 done, qint64) {
        if (done > 0)
            stop = true;
    };
    server->addFault({.stall = true});
    const HttpResult result = http::download(r);
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Message, QStringLiteral("Загрузка остановлена"));
    // The kept length is not fixed, so the file is compared with as many bytes from the beginning
    // of the content.
    EXPECT_EQ(readFile(target), content.left(int(QFileInfo(target).size())));
}

TEST(HttpAddress, OnlyHttpAndHttpsAreTaken)
{
    EXPECT_TRUE(http::isSupportedUrl(QStringLiteral("http://127.0.0.1:8080/update/index.php")));
    EXPECT_TRUE(http::isSupportedUrl(QStringLiteral("https://example.org/update/")));
    EXPECT_FALSE(http::isSupportedUrl(QStringLiteral("file:///etc/passwd")));
    EXPECT_FALSE(http::isSupportedUrl(QStringLiteral("ftp://127.0.0.1/a")));
    EXPECT_FALSE(http::isSupportedUrl(QStringLiteral("update/index.php")));
}

TEST_F(HttpDownload, ErrorStatusesWhileResumingKeepThePartialFile)
{
    QFile partial(target);
    ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
    partial.write(content.left(3000));
    partial.close();
    // The error answers carry the body "error", which must not be appended to the partial file.
    for (int i = 0; i < 10; ++i)
        server->addFault({.status = 503});
    QStringList retries;
    HttpDownloadRequest r = request();
    r.OnRetry = [&](int, const QString &message) { retries << message; };
    const HttpResult result = http::download(r);
    EXPECT_FALSE(result.Ok);
    // Ten attempts are one first try and nine retries.
    EXPECT_EQ(retries.size(), 9) << retries.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(readFile(target), content.left(3000));
}

// Every misbehaving server ends the download by itself, boundedly, with a Russian message: no
// answer is written beyond the bound, and no server keeps a download going for ever.
TEST_F(HttpDownload, BoundsEndEveryMisbehavingServer)
{
    using Fault = LoopbackServer::Fault;
    // A maxBytes of -1 sets no size bound and a deadlineMs of 0 no time limit, so each case meets
    // just the bound it is about.
    struct Case {
        const char *name;
        std::vector<Fault> faults;
        qint64 maxBytes;
        int deadlineMs;
        const char *message;
        bool fileKept; // the partial file stays for a resume
    };
    // At 5 ms a byte the drip would need over 87 minutes, yet it never pauses long enough to count
    // as a stall, so only the deadline ends it. The 20000 cuts of 100 bytes could carry 2000000
    // bytes, more than the file, so the faults cannot run out before the download gives up. 1 <<
    // 60 bytes is an exbibyte, more than the test disk has free.
    const std::vector<Case> cases = {
        {"endless body", {{.endless = true}}, 200 * 1024, 0, "больше допустимого размера", false},
        {"declared body larger than the bound", {}, 1000, 0, "больше допустимого размера", false},
        {"undeclared body larger than the bound", {{.ignoreRange = true}}, 1000, 0, "больше допустимого размера", false},
        {"drip", {{.dripMs = 5}}, -1, 1500, "не уложилась в отведённые", true},
        {"drip and drop", std::vector<Fault>(50, {.cutAfter = 3, .dripMs = 1}), -1, 0, "после 10 попыток", true},
        {"cut and resumed for ever", std::vector<Fault>(20000, {.cutAfter = 100}), -1, 0, "после 10 попыток", true},
        {"bound beyond the free space", {}, qint64(1) << 60, 0, "Недостаточно места на диске", false},
        {"declared length beyond the free space", {{.extraLength = qint64(1) << 60}}, -1, 0,
            "Недостаточно места на диске", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh(c.faults);
        HttpDownloadRequest r = request();
        r.MaxBytes = c.maxBytes;
        r.DeadlineMs = c.deadlineMs;
        const HttpResult result = http::download(r);
        EXPECT_FALSE(result.Ok);
        EXPECT_TRUE(result.Message.contains(QString::fromUtf8(c.message))) << result.Message.toStdString();
        if (c.maxBytes >= 0) {
            EXPECT_LE(QFileInfo(target).size(), c.maxBytes);
        }
        // QFileInfo gives size 0 for a missing file, so a removed target and an empty one both
        // count as not kept.
        EXPECT_EQ(QFileInfo(target).size() > 0, c.fileKept);
        EXPECT_EQ(readFile(target), content.left(int(QFileInfo(target).size()))); // what is kept is the file's beginning
        server.reset(); // ends an endless answer
    }
}
