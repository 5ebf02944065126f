#pragma once
// TUpdateCheck: the availability check on a thread of its own, so that a slow or unreachable
// server never holds up the window. It fetches the publisher's list and its signature (through
// the proxy it is given), checks the signature and the release, and counts the needed updates by
// the rules of the list. Everything it needs from the data (the log, DATE_PUBLIC, the last
// release taken) is read on the interface thread before it starts; the result is read there
// once the thread has finished.

#include "Http.h"

#include <QDate>
#include <QStringList>
#include <QThread>
#include <QVersionNumber>
#include <atomic>

class TUpdateCheck : public QThread
{
    Q_OBJECT
public:
    using QThread::QThread;
    ~TUpdateCheck() override;

    QString ListUrl;
    QString SignatureUrl;
    QString Folder; // where the two files are kept while they are read (UPDATE/)
    QByteArray PublicKey;
    // Proxy, limits and deadline of both downloads; address, target and size bound are set here.
    HttpDownloadRequest Transfer;
    QStringList Log;
    QDate DatePublic;
    qint64 LastRelease = 0;
    // Program updates count only when newer than ProgramVersion, and only while the program's
    // own files may be replaced (not in an installation the package manager owns).
    QVersionNumber ProgramVersion;
    bool ProgramReplaceable = true;
    std::atomic<bool> StopRequested {false};

    // The result: the number of needed updates, or -1 with a Russian Error.
    int Count = -1;
    QString Error;
    qint64 Release = 0; // the release of the list taken

protected:
    void run() override;
};
