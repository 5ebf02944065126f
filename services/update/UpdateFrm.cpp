/*
 * Runs the update window: it fetches the list, starts the install run, shows its progress and
 * result, and offers a background count of available updates. StartUpdate requests the list on a
 * download thread, whose success sets ListReady; a one-second timer sees that and calls RunUpdate,
 * which drives a TUpdateRun and ends in finishRun. A failed list request goes to finishRun
 * directly. Stopping is cooperative: m_stop, the thread's flag and the run's stop() are set, and
 * the work ends when it notices them. CountAvailableUpdates is a separate path through
 * TUpdateCheck and does not touch the run's state.
 */
#include "UpdateFrm.h"

#include "DataMod.h"
#include "DownloadThread.h"
#include "GuideServices.h"
#include "MessageHook.h"
#include "UpdateCheck.h"
#include "ProgramInstall.h"
#include "ProgramVersion.h"
#include "UpdateInstall.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <utility>

namespace {

const QString kCaption = QStringLiteral("Обновление");

// The link line: red while the mouse is over it.
class LinkLabel : public QLabel
{
public:
    explicit LinkLabel(const QString &text, QWidget *parent)
        : QLabel(text, parent)
    {
        setCursor(Qt::PointingHandCursor);
        setStyleSheet(QStringLiteral("color: #0000C0; text-decoration: underline;"));
    }
    std::function<void()> onClick;

protected:
    void enterEvent(QEnterEvent *) override { setStyleSheet(QStringLiteral("color: red; text-decoration: underline;")); }
    void leaveEvent(QEvent *) override { setStyleSheet(QStringLiteral("color: #0000C0; text-decoration: underline;")); }
    void mouseReleaseEvent(QMouseEvent *) override
    {
        if (onClick)
            onClick();
    }
};

// The install sequence's log and bars on the window.
class WindowProgress : public UpdateProgress
{
public:
    WindowProgress(QPlainTextEdit *memo, QProgressBar *file, QProgressBar *total, QLabel *text)
        : m_memo(memo)
        , m_file(file)
        , m_total(total)
        , m_text(text)
    {
    }
    void log(const QString &line) override { m_memo->appendPlainText(line); }
    // With the minimum at 0, a maximum of 0 makes Qt show the bar as busy, without a known length.
    void fileRange(int maximum) override { m_file->setMaximum(maximum); }
    void fileValue(int value) override { m_file->setValue(value); }
    void fileFull() override { m_file->setValue(m_file->maximum()); }
    void fileText(const QString &text) override { m_text->setText(text); }
    void totalRange(int maximum) override { m_total->setRange(0, maximum); }
    void totalValue(int value) override { m_total->setValue(value); }

private:
    QPlainTextEdit *m_memo;
    QProgressBar *m_file;
    QProgressBar *m_total;
    QLabel *m_text;
};

} // namespace

TUpdateFrm::TUpdateFrm(GuideServices &services, QWidget *parent)
    : QDialog(parent)
    , m_services(services)
{
    setWindowTitle(kCaption);
    setModal(true);
    resize(560, 440);
    m_settings = TUpdateSettings::read(QDir(workingFolder()).filePath(QStringLiteral("gradnik.ini")));
    // These fields are starting values. They are read when a run or a check begins, so whoever
    // creates the window may replace them after construction.
    UpdaterProgram = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("gradnik-updater"));
    ProgramVersion = programversion::running();
    ProgramFolder = QCoreApplication::applicationDirPath();
    ProgramFile = QCoreApplication::applicationFilePath();
    EndProgram = [] { QCoreApplication::exit(0); };

    auto *layout = new QVBoxLayout(this);
    VersionLabel = new QLabel(this);
    layout->addWidget(VersionLabel);

    auto *source = new QGridLayout;
    ServerSource = new QRadioButton(QStringLiteral("Сервер обновлений"), this);
    FolderSource = new QRadioButton(QStringLiteral("Папка обновлений"), this);
    FolderEdit = new QLineEdit(QStringLiteral("\\\\MyServer\\"), this);
    auto *group = new QButtonGroup(this);
    group->addButton(ServerSource);
    group->addButton(FolderSource);
    source->addWidget(ServerSource, 0, 0);
    source->addWidget(FolderSource, 1, 0);
    source->addWidget(FolderEdit, 1, 1);
    layout->addLayout(source);
    {
        QSettings ini(QDir(workingFolder()).filePath(QStringLiteral("gradnik.ini")), QSettings::IniFormat);
        const bool folder = ini.value(QStringLiteral("Update/Source")).toString() == QLatin1String("folder");
        (folder ? FolderSource : ServerSource)->setChecked(true);
        // Without a stored folder the edit keeps the text it was created with. The signals are
        // connected further down, so loading these values does not write them back to the file.
        FolderEdit->setText(ini.value(QStringLiteral("Update/Folder"), FolderEdit->text()).toString());
        FolderEdit->setVisible(folder);
    }
    // The two buttons exclude each other, so this one signal reports a change in either direction.
    connect(FolderSource, &QRadioButton::toggled, this, [this](bool on) {
        FolderEdit->setVisible(on);
        saveSource();
    });
    connect(FolderEdit, &QLineEdit::editingFinished, this, [this] { saveSource(); });

    auto *fileRow = new QHBoxLayout;
    ProgressLabel = new QLabel(this);
    ProgressLabel->setMinimumWidth(170);
    FileBar = new QProgressBar(this);
    FileBar->setTextVisible(false);
    fileRow->addWidget(ProgressLabel);
    fileRow->addWidget(FileBar, 1);
    layout->addLayout(fileRow);
    TotalBar = new QProgressBar(this);
    TotalBar->setTextVisible(false);
    layout->addWidget(TotalBar);
    Memo = new QPlainTextEdit(this);
    Memo->setReadOnly(true);
    layout->addWidget(Memo, 1);
    auto *link = new LinkLabel(
        QStringLiteral("Возникли проблемы с обновлением? Скачайте новую версию с нашего сайта."), this);
    link->onClick = [this] { openSite(); };
    layout->addWidget(link);

    auto *buttons = new QHBoxLayout;
    UpdateButton = new QPushButton(QStringLiteral("Обновить"), this);
    StopButton = new QPushButton(QStringLiteral("Стоп"), this);
    ProxyButton = new QPushButton(QStringLiteral("Настройка"), this);
    SiteButton = new QPushButton(QStringLiteral("На сайт"), this);
    CloseButton = new QPushButton(QStringLiteral("Закрыть"), this);
    for (QPushButton *b : {UpdateButton, StopButton, ProxyButton, SiteButton, CloseButton}) {
        // Otherwise Enter in the folder edit could press one of these buttons, such as the one
        // that starts the update.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(UpdateButton, &QPushButton::clicked, this, [this] { StartUpdate(); });
    connect(StopButton, &QPushButton::clicked, this, [this] {
        // m_stop is kept besides the two flags because the click may fall between the end of the
        // list download and the creation of the run; RunUpdate then passes it on.
        m_stop = true;
        if (m_thread)
            m_thread->StopRequested = true;
        if (m_run)
            m_run->stop();
        addLog(QStringLiteral("Остановлено пользователем."));
    });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
    connect(SiteButton, &QPushButton::clicked, this, [this] { openSite(); });
    connect(ProxyButton, &QPushButton::clicked, this, [this] {
        if (OnProxySettings && OnProxySettings()) {
            readProxy();
        }
    });

    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    // Polling separates the end of the list download from the start of the run, which begins on a
    // later tick, up to about a second after ListReady is set. m_running keeps further ticks from
    // starting a second run.
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (ListReady && !m_running)
            RunUpdate();
    });
    m_timer->start();
    // Once the start-up has run (and the fields above have their final values).
    QTimer::singleShot(0, this, [this] { confirmProgramUpdate(); });
}

void TUpdateFrm::confirmProgramUpdate()
{
    // Called from the start-up timer, StartUpdate and CountAvailableUpdates; whichever comes first
    // does the work and the others return here.
    if (std::exchange(m_confirmed, true))
        return;
    const programinstall::Outcome outcome
        = programinstall::confirmPending(workingFolder(), ProgramVersion, dm() ? dm()->LogUpdate : nullptr);
    // Kept until StartUpdate writes it to the log, since ShowUpdateWindow clears the log on
    // opening.
    m_programNotice = outcome.text;
}

TUpdateFrm::~TUpdateFrm()
{
    delete m_check; // stops and waits
    if (m_run)
        m_run->stop();
    // Both the list download and the archive download of a run in progress may still be going.
    // Each is told to stop before it is waited for, so the wait does not last for the rest of the
    // transfer.
    for (TDownloadThread *thread : {m_thread.data(), m_run ? m_run->currentDownload() : nullptr})
        if (thread) {
            thread->StopRequested = true;
            thread->wait();
        }
}

TDM *TUpdateFrm::dm() const { return m_services.dataModule(); }

QString TUpdateFrm::workingFolder() const { return dm() ? dm()->WorkingFolder() : QDir::currentPath(); }

QDate TUpdateFrm::datePublic() const { return installedDataDate(dm()); }

std::function<std::pair<QString, QString>()> TUpdateFrm::proxyCredentials() const
{
    if (ProxyCredentials)
        return ProxyCredentials;
    // The login is captured by value, so a later readProxy does not change the credentials of a
    // transfer already prepared.
    return [login = m_configLogin] { return login; };
}

void TUpdateFrm::addLog(const QString &line) { Memo->appendPlainText(line); }

void TUpdateFrm::saveSource()
{
    QSettings ini(QDir(workingFolder()).filePath(QStringLiteral("gradnik.ini")), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Update/Source"), FolderSource->isChecked() ? "folder" : "server");
    ini.setValue(QStringLiteral("Update/Folder"), FolderEdit->text());
}

void TUpdateFrm::readProxy()
{
    // Without an open configuration table the proxy fields keep their present values; an empty
    // server name in the table, by contrast, clears them.
    if (!dm() || !dm()->ConfigLocale)
        return;
    TTableView &config = *dm()->ConfigLocale;
    if (!config.Active() && !config.Open())
        return;
    config.First();
    const QString server = config.FieldByName(QStringLiteral("ProxyServer")).AsString().trimmed();
    if (server.isEmpty()) {
        // An emptied server means no proxy from now on.
        UseProxy = false;
        ProxyServer.clear();
        ProxyPort.clear();
        m_configLogin = {};
        return;
    }
    UseProxy = true;
    ProxyServer = server;
    // The user name is trimmed but the password is taken as it is, since blanks may belong to it.
    m_configLogin = {config.FieldByName(QStringLiteral("User")).AsString().trimmed(),
        config.FieldByName(QStringLiteral("Password")).AsString()};
    ProxyPort = config.FieldByName(QStringLiteral("Port")).AsString().trimmed();
}

void TUpdateFrm::showEvent(QShowEvent *event)
{
    const QDate date = datePublic();
    VersionLabel->setText(QStringLiteral("Настоящая версия базы за ") + date.toString(QStringLiteral("dd.MM.yyyy")));
    // The button does nothing without a handler, so it is enabled only when the owner has set one.
    ProxyButton->setEnabled(bool(OnProxySettings));
    readProxy();
    QDialog::showEvent(event);
}

void TUpdateFrm::ShowUpdateWindow()
{
    // Undoes what finishRun left hidden or StartUpdate disabled, so that a window opened again can
    // start another run. exec() returns when the dialog is closed.
    UpdateButton->setVisible(true);
    UpdateButton->setEnabled(true);
    StopButton->setVisible(false);
    CloseButton->setVisible(true);
    Memo->clear();
    exec();
}

void TUpdateFrm::openSite()
{
    if (!m_settings.WebSite.isEmpty())
        QDesktopServices::openUrl(QUrl(m_settings.WebSite));
}

void TUpdateFrm::StartUpdate()
{
    // The results of the previous run are cleared first: finishRun picks its message from
    // Installed and m_lastFailure, and a leftover m_stop would stop the new run at once.
    Installed = false;
    m_stop = false;
    m_lastFailure.clear();
    confirmProgramUpdate();
    if (!m_programNotice.isEmpty())
        addLog(std::exchange(m_programNotice, QString()));
    UpdateButton->setEnabled(false);
    StopButton->setVisible(true);
    FileBar->setMinimum(0);
    FetchUpdateList();
}

void TUpdateFrm::FetchUpdateList()
{
    if (m_settings.Server.isEmpty()) {
        m_lastFailure = QStringLiteral("Адрес сервера обновлений не задан в gradnik.ini (Update/Server).");
        addLog(m_lastFailure);
        finishRun();
        return;
    }
    const QString list = QDir(updateinstall::updateFolder(workingFolder())).filePath(QStringLiteral("list.upd"));
    // A list left by an earlier run must not be there to be taken for the new one.
    QFile::remove(list);
    TDownloadThread *thread = transfer().newDownload(this, m_settings.listUrl(), list, signedlist::kMaxListBytes);
    thread->OnDone = [this] { ListReady = true; };
    thread->OnFail = [this](int, const QString &message) {
        m_lastFailure = QStringLiteral("Не удаётся получить список обновлений: ") + message;
        addLog(m_lastFailure);
        finishRun();
    };
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // Stored before start() so that the Stop button and closeEvent can reach the thread from its
    // first moment.
    m_thread = thread;
    thread->start();
}

// Collects the present proxy and limit fields into one value, so that the list download, the run
// and the background check follow the same settings.
TUpdateTransfer TUpdateFrm::transfer() const
{
    TUpdateTransfer t;
    t.UseProxy = UseProxy;
    t.ProxyServer = ProxyServer;
    t.ProxyPort = ProxyPort;
    t.ProxyCredentials = proxyCredentials();
    t.StallSeconds = StallSeconds;
    t.MaxAttempts = MaxAttempts;
    t.RetryDelayMs = RetryDelayMs;
    t.DeadlineMs = DeadlineMs;
    t.SlowestBytesPerSecond = SlowestBytesPerSecond;
    return t;
}

void TUpdateFrm::RunUpdate()
{
    if (m_running)
        return;
    m_running = true;
    // Uses up the signal; left set, it would make the timer start the run again as soon as
    // m_running is cleared.
    ListReady = false;
    WindowProgress progress(Memo, FileBar, TotalBar, ProgressLabel);
    TUpdateRun run(m_settings, workingFolder(), dm(), this, progress);
    run.Transfer = transfer();
    run.ProgramVersion = ProgramVersion;
    run.ProgramFolder = ProgramFolder;
    run.ProgramFile = ProgramFile;
    run.UpdaterProgram = UpdaterProgram;
    run.EndProgram = EndProgram;
    if (m_stop)
        run.stop();
    // The run lives on this stack frame. The pointer is set just for the call, so Stop, closeEvent
    // and the destructor can reach it, and is cleared before the object goes away.
    m_run = &run;
    const TUpdateRun::End end = run.run();
    m_run = nullptr;
    if (run.Installed)
        Installed = true;
    if (!run.LastFailure.isEmpty())
        m_lastFailure = run.LastFailure;
    m_running = false;
    // Any other end skips finishRun, so no result message appears and the data is not reopened
    // here.
    if (end == TUpdateRun::End::Finished)
        finishRun();
}

void TUpdateFrm::finishRun()
{
    FileBar->setValue(FileBar->maximum());
    TotalBar->setValue(TotalBar->maximum());
    UpdateButton->setVisible(false);
    StopButton->setVisible(false);
    CloseButton->setVisible(true);
    // The data is reopened before OnRunEnded and before the message, so both come when the window
    // already shows the new date.
    if (Installed)
        afterInstall();
    // The callback runs after a run without a failure, including one that found nothing to
    // install.
    if (m_lastFailure.isEmpty() && OnRunEnded)
        OnRunEnded();
    if (Installed)
        messages::show(messages::Kind::Information, kCaption, QStringLiteral("Новые измeнения были установлены!"));
    else if (!m_lastFailure.isEmpty())
        messages::show(messages::Kind::Warning, kCaption, QStringLiteral("Обновление не выполнено.\n") + m_lastFailure);
    else
        messages::show(messages::Kind::Information, kCaption, QStringLiteral("Обновлений не обнаружено!"));
}

void TUpdateFrm::afterInstall()
{
    // The new rows reach every view and the firm index through a fresh opening of the data.
    TDM *data = dm();
    if (!data)
        return;
    // The tables are made inactive before their databases close, and both databases are closed
    // before they are opened again. The date label comes last because it reads the reopened data.
    data->SetTablesActive(false);
    data->BaseDatabase()->Close();
    data->UserDatabase()->Close();
    data->OpenDatabases(true);
    m_services.refreshAfterUpdate();
    VersionLabel->setText(QStringLiteral("Настоящая версия базы за ") + datePublic().toString(QStringLiteral("dd.MM.yyyy")));
}

void TUpdateFrm::closeEvent(QCloseEvent *event)
{
    // Asks the work to stop without waiting, so the window closes at once; the waiting is left to
    // the destructor.
    if (m_running || m_thread) {
        m_stop = true;
        if (m_thread)
            m_thread->StopRequested = true;
        if (m_run)
            m_run->stop();
    }
    QGuiApplication::restoreOverrideCursor();
    QDialog::closeEvent(event);
}

void TUpdateFrm::CountAvailableUpdates(std::function<void(int count)> done)
{
    confirmProgramUpdate();
    // Here the callback is called before this method returns, with -1 for an unknown count. A
    // second request during a running check gets the same answer and does not queue.
    if (m_settings.Server.isEmpty() || m_check) {
        done(-1);
        return;
    }
    // The proxy as the settings hold it now, whether or not this window was ever shown.
    readProxy();
    auto *check = new TUpdateCheck(this);
    check->ListUrl = m_settings.listUrl();
    check->SignatureUrl = m_settings.archiveUrl(signedlist::kSignatureName);
    check->Folder = updateinstall::updateFolder(workingFolder());
    check->PublicKey = m_settings.PublicKey;
    const TUpdateTransfer transfers = transfer();
    check->Transfer.Proxy = transfers.proxy();
    check->Transfer.StallSeconds = StallSeconds;
    check->Transfer.MaxAttempts = MaxAttempts;
    check->Transfer.RetryDelayMs = RetryDelayMs;
    // One request serves both downloads, so the deadline is worked out for the larger bound, the
    // list's 1 MiB rather than the signature's 4096 bytes.
    check->Transfer.DeadlineMs = transfers.deadlineFor(signedlist::kMaxListBytes);
    check->Log = dm() && dm()->LogUpdate ? updateinstall::loggedNames(*dm()->LogUpdate) : QStringList();
    check->DatePublic = datePublic();
    check->LastRelease = dm() && dm()->LogUpdate ? signedlist::lastRelease(*dm()->LogUpdate) : 0;
    check->ProgramVersion = ProgramVersion;
    // A program the system installed is the package manager's business.
    check->ProgramReplaceable = programinstall::canReplaceProgram(ProgramFolder, ProgramFile);
    // With the window as context, the handler runs on the window's thread, where the log may be
    // used, and is dropped if the window is destroyed first.
    connect(check, &QThread::finished, this, [this, check, done = std::move(done)] {
        // A failed check leaves Count at -1 and its release is not noted. Zero is a valid result:
        // the list was accepted and nothing in it is needed.
        if (check->Count >= 0 && dm() && dm()->LogUpdate)
            signedlist::rememberRelease(*dm()->LogUpdate, check->Release);
        const int count = check->Count;
        // Cleared before the callback, so that done() may itself ask for a new count without being
        // turned away as a second request.
        m_check.clear();
        check->deleteLater();
        done(count);
    });
    m_check = check;
    check->start();
}
