#pragma once
// TRequestThread: one error report POSTed on its own thread (HTTP/1.0, user agent "UrbAgent",
// the system's proxy settings). Callbacks are handed to the user-interface thread (the thread
// that created the object). Cancelling stops the delivery of callbacks at once and calls the
// transfer off: a request not yet begun is never sent, one under way is aborted where it stands.
// A redirect is not followed (the body would go on to another host); it counts as an error, as
// does any answer with a status other than 2xx.

#include <QByteArray>
#include <QString>
#include <QThread>
#include <atomic>
#include <functional>

class TRequestThread : public QThread
{
    Q_OBJECT
public:
    TRequestThread(const QString &url, const QByteArray &body, QObject *parent = nullptr);
    ~TRequestThread() override;

    std::function<void()> OnRequestStart;
    std::function<void()> OnRequestEnd;
    // libcurl's code of a failed connection or send.
    std::function<void(int code)> OnRequestError;
    // The whole answer.
    std::function<void(const QByteArray &text)> OnResponse;

    // Termination as the user asks for it: no callback is delivered from now on, and the
    // transfer is called off. User-interface thread only.
    void Cancel()
    {
        m_cancelled = true;
        m_abort = true;
    }

protected:
    void run() override;

private:
    void toInterface(std::function<void()> call);

    QString m_url;
    QByteArray m_body;
    bool m_cancelled = false; // read and written on the user-interface thread only
    std::atomic<bool> m_abort {false}; // read by the transfer
};
