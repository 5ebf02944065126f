#pragma once
// TUpdateFrm: the update window. It fetches the publisher's list, then runs the install sequence
// (TUpdateRun, UpdateRun.h) and shows its log and bars: the needed archives downloaded
// (TDownloadThread, resumable, with the proxy of config.adt), their signatures checked, unpacked
// into UPDATE/ and each update database merged into the live data, or a program update newer than
// the running program handed to gradnik-updater and the program ended (not in an installation
// the package manager owns; see ProgramInstall.h, ProgramVersion.h). The log of installed
// archives is the user database's LogUpdate; a program update enters it once the restarted guide
// runs at its version.

#include "UpdateRun.h"
#include "UpdateService.h"
#include "UpdateSettings.h"

#include <QDialog>
#include <QPointer>
#include <QVersionNumber>
#include <functional>

class GuideServices;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;
class TDM;
class TDownloadThread;
class TUpdateCheck;

class TUpdateFrm : public QDialog, public UpdateService
{
    Q_OBJECT
public:
    TUpdateFrm(GuideServices &services, QWidget *parent = nullptr);
    ~TUpdateFrm() override;

    // UpdateService
    void ShowUpdateWindow() override;
    void CountAvailableUpdates(std::function<void(int count)> done) override;

    // Proxy login and password for the downloads, asked on the interface thread when a download
    // starts; by default the login of config.adt and a password still kept there from earlier
    // versions. The program connects the user's credential store here.
    std::function<std::pair<QString, QString>()> ProxyCredentials;
    // The proxy dialog ("Настройка"); the button is disabled while it is not set. True when the
    // user saved new settings.
    std::function<bool()> OnProxySettings;
    // Limits of a stalled or failing transfer (tests shorten them).
    int StallSeconds = 30;
    int MaxAttempts = 10;
    int RetryDelayMs = 1000;
    // Deadlines (TUpdateTransfer): the list and a signature get DeadlineMs; an archive gets
    // DeadlineMs and the time its announced size takes at SlowestBytesPerSecond.
    int DeadlineMs = 120000;
    int SlowestBytesPerSecond = 4096;
    // Where gradnik-updater is (default: beside the program).
    QString UpdaterProgram;
    // The running program: its version, its folder and file (the updater's target; an
    // installation whose files the user cannot write is not updated by the guide).
    QVersionNumber ProgramVersion;
    QString ProgramFolder;
    QString ProgramFile;
    // Ends the program once the updater is started (default: the application's exit; tests
    // replace it).
    std::function<void()> EndProgram;

    // "Обновить": FetchUpdateList; the timer then runs RunUpdate.
    void StartUpdate();
    void FetchUpdateList();
    void RunUpdate();
    bool ListReady = false;
    bool Installed = false;
    bool UseProxy = false;
    QString ProxyServer;
    QString ProxyPort;

    QPushButton *UpdateButton = nullptr; // "Обновить"
    QPushButton *StopButton = nullptr; // "Стоп"
    QPushButton *CloseButton = nullptr; // "Закрыть"
    QPushButton *ProxyButton = nullptr; // "Настройка"
    QPushButton *SiteButton = nullptr; // "На сайт"
    QPlainTextEdit *Memo = nullptr;
    QProgressBar *FileBar = nullptr;
    QProgressBar *TotalBar = nullptr;
    QLabel *ProgressLabel = nullptr;
    QLabel *VersionLabel = nullptr;
    QRadioButton *ServerSource = nullptr;
    QRadioButton *FolderSource = nullptr;
    QLineEdit *FolderEdit = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    TDM *dm() const;
    QString workingFolder() const;
    QDate datePublic() const;
    void addLog(const QString &line);
    void readProxy();
    void saveSource();
    // The window's proxy and limits, as the downloads take them.
    TUpdateTransfer transfer() const;
    // Once, soon after start and before any list is read: a program update handed to the updater
    // by the last run is logged if it took.
    void confirmProgramUpdate();
    void finishRun();
    std::function<std::pair<QString, QString>()> proxyCredentials() const;
    void afterInstall();
    void openSite();

    GuideServices &m_services;
    TUpdateSettings m_settings;
    TUpdateRun *m_run = nullptr; // the install sequence under way (RunUpdate)
    QPointer<TUpdateCheck> m_check; // the availability check under way
    QTimer *m_timer = nullptr;
    QPointer<TDownloadThread> m_thread;
    bool m_running = false;
    bool m_stop = false;
    QString m_lastFailure;
    std::pair<QString, QString> m_configLogin; // config.adt User and a leftover Password
    QString m_programNotice; // what became of the last program update, for the next log
    bool m_confirmed = false;
};
