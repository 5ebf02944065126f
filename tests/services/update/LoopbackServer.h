#pragma once
// A real HTTP server on 127.0.0.1 for the update tests (cpp-httplib), serving the files of a
// folder with faults injected on request: connections cut after some bytes, a stalled transfer,
// error statuses, a content length that lies, and ranges ignored. It runs on its own thread and
// stops with the object.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <atomic>
#include <deque>
#include <httplib.h>
#include <mutex>
#include <thread>

class LoopbackServer
{
public:
    struct Fault {
        qint64 cutAfter = -1; // bytes of the answer sent before the connection is dropped
        int status = 0; // answer with this status instead of the file
        bool stall = false; // send a little, then nothing until the client gives up
        qint64 extraLength = 0; // declared length = real length + this
        bool ignoreRange = false; // answer a range request with the whole file and 200
        bool endless = false; // a body with no length that never ends
        int dripMs = 0; // send one byte, then wait this long, and so on (with cutAfter: drip and drop)
    };

    explicit LoopbackServer(const QString &folder)
        : m_folder(folder)
    {
        // Absolute addresses too: the server then stands in as the client's proxy.
        m_server.Get(R"((?:http://[^/]+)?/(.*))", [this](const httplib::Request &req, httplib::Response &res) { serve(req, res); });
        m_server.Post(R"(/(.*))", [this](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard lock(m_mutex);
            m_posts.push_back(QByteArray::fromStdString(req.body));
            m_postHeaders.push_back(req.headers);
            if (m_postRedirect.first) {
                res.status = m_postRedirect.first;
                res.set_header("Location", m_postRedirect.second);
            }
            res.set_content(m_postAnswer, "text/plain");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Bound and listening already: connections wait in the backlog until the thread accepts.
        // The server's stop() does nothing until its accept loop has begun, so a server stopped
        // right after it was made would run on and the join below would never return: wait
        // (boundedly) until the loop runs.
        for (int i = 0; i < 10000 && !m_server.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer()
    {
        m_stopStall = true;
        m_server.stop();
        m_thread.join();
    }

    QString url(const QString &path = QString()) const
    {
        return QStringLiteral("http://127.0.0.1:%1/").arg(m_port) + path;
    }

    // Faults for the next GET answers, one each, in order.
    void addFault(const Fault &fault)
    {
        std::lock_guard lock(m_mutex);
        m_faults.push_back(fault);
    }
    int getCount() const { return m_gets; }
    // GET requests that came with an absolute address, as through a proxy.
    int proxiedCount() const { return m_proxied; }
    qint64 bytesSent() const { return m_sent; }
    void setPostAnswer(const std::string &answer) { m_postAnswer = answer; }
    // Answers every POST with this redirect status and Location (and the usual answer as body).
    void setPostRedirect(int status, const std::string &location) { m_postRedirect = {status, location}; }
    std::deque<QByteArray> posts() const
    {
        std::lock_guard lock(m_mutex);
        return m_posts;
    }
    std::deque<httplib::Headers> postHeaders() const
    {
        std::lock_guard lock(m_mutex);
        return m_postHeaders;
    }

private:
    void serve(const httplib::Request &req, httplib::Response &res)
    {
        ++m_gets;
        if (req.target.rfind("http://", 0) == 0)
            ++m_proxied;
        Fault fault;
        {
            std::lock_guard lock(m_mutex);
            if (!m_faults.empty()) {
                fault = m_faults.front();
                m_faults.pop_front();
            }
        }
        if (fault.status) {
            // Chunked, so that the server answers a range request with the error as it is.
            res.status = fault.status;
            res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink &sink) {
                if (offset == 0)
                    sink.write("error", 5);
                else
                    sink.done();
                return true;
            });
            return;
        }
        if (fault.endless) {
            res.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink &sink) {
                static const std::string block(64 * 1024, 'x');
                m_sent += qint64(block.size());
                return !m_stopStall && sink.write(block.data(), block.size());
            });
            return;
        }
        const QString path = QDir(m_folder).filePath(QString::fromStdString(req.matches[1]));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            res.status = 404;
            return;
        }
        const auto data = std::make_shared<QByteArray>(file.readAll());
        // The server answers a range request with 206 and the part by itself.
        if (fault.ignoreRange) {
            res.status = 200;
            res.set_chunked_content_provider("application/octet-stream", [data](size_t offset, httplib::DataSink &sink) {
                if (offset < size_t(data->size()))
                    sink.write(data->constData() + offset, size_t(data->size()) - offset);
                else
                    sink.done();
                return true;
            });
            return;
        }
        const qint64 length = data->size() + fault.extraLength;
        res.set_content_provider(size_t(length), "application/octet-stream",
            [this, data, fault, sentHere = qint64(0)](size_t offset, size_t, httplib::DataSink &sink) mutable {
                // Asked again from the next offset until the declared length is written or it
                // returns false (the connection is then dropped).
                if (fault.stall && sentHere > 0) {
                    for (int i = 0; i < 1000 && !m_stopStall; ++i)
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    return false;
                }
                qint64 n = std::min<qint64>(64 * 1024, data->size() - qint64(offset));
                if (fault.cutAfter >= 0)
                    n = std::min(n, fault.cutAfter - sentHere);
                if (fault.stall)
                    n = std::min<qint64>(n, 100);
                if (fault.dripMs > 0 && n > 0) {
                    n = 1;
                    for (int i = 0; i < fault.dripMs && !m_stopStall; ++i)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                if (n <= 0)
                    return false; // cut, or the declared length was a lie
                // Counted before the bytes leave: the client may have them all and look at the
                // count before this thread runs on past the write.
                sentHere += n;
                m_sent += n;
                sink.write(data->constData() + offset, size_t(n));
                return true;
            });
    }

    QString m_folder;
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::deque<Fault> m_faults;
    std::deque<QByteArray> m_posts;
    std::deque<httplib::Headers> m_postHeaders;
    std::string m_postAnswer = "OK";
    std::pair<int, std::string> m_postRedirect {0, {}};
    std::atomic<int> m_gets {0};
    std::atomic<int> m_proxied {0};
    std::atomic<qint64> m_sent {0};
    std::atomic<bool> m_stopStall {false};
};
