#pragma once
// TRequestThread: one error report POSTed on its own thread (HTTP/1.0, user agent "UrbAgent",
// the system's proxy settings). Callbacks are handed to the user-interface thread (the thread
// that created the object). Asking it to terminate does not interrupt a running request: its
// callbacks are simply no longer delivered once the object is gone.

#include <QByteArray>
#include <QString>
#include <QThread>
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

    // Termination as the user asks for it: the request runs on, but no callback is delivered
    // from now on. User-interface thread only.
    void Cancel() { m_cancelled = true; }

protected:
    void run() override;

private:
    void toInterface(std::function<void()> call);

    QString m_url;
    QByteArray m_body;
    bool m_cancelled = false; // read and written on the user-interface thread only
};
