#pragma once
// One run of the online update without widgets, once the publisher's list is in UPDATE/list.upd:
// the list's signature is checked, then either the newest program update is handed to
// gradnik-updater (and the program ends) or the chain of data updates is downloaded with its
// signatures, unpacked and merged into the live data, each archive logged. The update window
// (UpdateFrm.h) starts a run, may stop it, and shows what it reports through UpdateProgress.

#include "Http.h"
#include "SignedList.h"
#include "UpdateList.h"
#include "UpdateSettings.h"

#include <QDate>
#include <QPointer>
#include <QString>
#include <QVersionNumber>
#include <atomic>
#include <functional>
#include <utility>
#include <vector>

class QObject;
class TDM;
class TDownloadThread;

// What a run reports, on the interface thread: log lines and two bars, which follow
// QProgressBar's rules (a value outside the range is ignored).
class UpdateProgress
{
public:
    virtual ~UpdateProgress() = default;
    virtual void log(const QString &line) = 0;
    // The bar of the archive being fetched (kilobytes) or of the merges (one step each).
    virtual void fileRange(int maximum) = 0;
    virtual void fileValue(int value) = 0;
    // The bar at its maximum: the archive is in hand.
    virtual void fileFull() = 0;
    virtual void fileText(const QString &text) = 0;
    // The bar of the whole run: four steps per line of the list.
    virtual void totalRange(int maximum) = 0;
    virtual void totalValue(int value) = 0;
};

// How the update downloads: the proxy, the limits of a stalled or failing transfer and the
// deadlines (the list and a signature get DeadlineMs; an archive gets DeadlineMs and the time its
// announced size takes at SlowestBytesPerSecond).
struct TUpdateTransfer {
    bool UseProxy = false;
    QString ProxyServer;
    QString ProxyPort;
    // The proxy login and password, asked on the interface thread when a download is made.
    std::function<std::pair<QString, QString>()> ProxyCredentials;
    int StallSeconds = 30;
    int MaxAttempts = 10;
    int RetryDelayMs = 1000;
    int DeadlineMs = 120000;
    int SlowestBytesPerSecond = 4096;

    int deadlineFor(qint64 maxBytes) const;
    // The proxy settings as a transfer takes them, the login asked for now.
    HttpProxy proxy() const;
    // A download thread (not started) with these settings, owned by `parent`.
    TDownloadThread *newDownload(QObject *parent, const QString &url, const QString &target, qint64 maxBytes) const;
};

// DATE_PUBLIC of the installed data (the project record), or a null date.
QDate installedDataDate(TDM *dm);

class TUpdateRun
{
public:
    // `owner` owns the download threads (the update window); `dm` may be null (nothing merged).
    TUpdateRun(const TUpdateSettings &settings, const QString &workingFolder, TDM *dm, QObject *owner,
        UpdateProgress &progress);
    TUpdateRun(const TUpdateRun &) = delete;
    TUpdateRun &operator=(const TUpdateRun &) = delete;

    TUpdateTransfer Transfer;
    // The running program (see UpdateFrm.h) and the updater that replaces it.
    QVersionNumber ProgramVersion;
    QString ProgramFolder;
    QString ProgramFile;
    QString UpdaterProgram;
    // Ends the program once the updater is started.
    std::function<void()> EndProgram;

    enum class End {
        Finished, // the run is over: Installed and LastFailure tell how
        ProgramHandedOver, // the updater has the program update; EndProgram has been called
    };
    // Runs the sequence, processing messages while it waits for downloads.
    End run();
    // Stops the run at the next step; a download under way is stopped.
    void stop();
    // The download under way, if any.
    TDownloadThread *currentDownload() const;

    bool Installed = false;
    QString LastFailure;

private:
    void fail(const QString &text);
    HttpResult downloadAndWait(const QString &name, bool showFileProgress, qint64 maxBytes);
    bool takeSignedList();
    bool downloadArchive(const TDownloadFiles &entry);
    // False when the program update could not be handed over (the failure logged).
    bool installProgramUpdate(const TDownloadFiles &entry);
    bool unpackProgramUpdate(const TDownloadFiles &entry, const QString &target);
    void installData(std::vector<TDownloadFiles> list, const QDate &installed);

    TUpdateSettings m_settings;
    QString m_workingFolder;
    TDM *m_dm;
    QObject *m_owner;
    UpdateProgress &m_progress;
    signedlist::TSignedList m_signedList; // the list of this run, as taken
    QPointer<TDownloadThread> m_thread;
    std::atomic<bool> m_stop {false};
    int m_total = 0; // the value of the whole run's bar
};
