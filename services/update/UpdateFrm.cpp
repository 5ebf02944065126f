#include "UpdateFrm.h"

#include "DataMod.h"
#include "DownloadThread.h"
#include "GuideServices.h"
#include "MessageHook.h"
#include "UpdateChain.h"
#include "UpdateCheck.h"
#include "ProgramInstall.h"
#include "ProgramVersion.h"
#include "UpdateInstall.h"
#include "UpdateMerge.h"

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
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <limits>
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

} // namespace

TUpdateFrm::TUpdateFrm(GuideServices &services, QWidget *parent)
    : QDialog(parent)
    , m_services(services)
{
    setWindowTitle(kCaption);
    setModal(true);
    resize(560, 440);
    m_settings = TUpdateSettings::read(QDir(workingFolder()).filePath(QStringLiteral("gradnik.ini")));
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
        FolderEdit->setText(ini.value(QStringLiteral("Update/Folder"), FolderEdit->text()).toString());
        FolderEdit->setVisible(folder);
    }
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
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(UpdateButton, &QPushButton::clicked, this, [this] { StartUpdate(); });
    connect(StopButton, &QPushButton::clicked, this, [this] {
        m_stop = true;
        if (m_thread)
            m_thread->StopRequested = true;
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
    if (std::exchange(m_confirmed, true))
        return;
    const programinstall::Outcome outcome
        = programinstall::confirmPending(workingFolder(), ProgramVersion, dm() ? dm()->LogUpdate : nullptr);
    m_programNotice = outcome.text;
}

TUpdateFrm::~TUpdateFrm()
{
    delete m_check; // stops and waits
    if (m_thread) {
        m_thread->StopRequested = true;
        m_thread->wait();
    }
}

TDM *TUpdateFrm::dm() const { return m_services.dataModule(); }

QString TUpdateFrm::workingFolder() const { return dm() ? dm()->WorkingFolder() : QDir::currentPath(); }

QDate TUpdateFrm::datePublic() const
{
    if (!dm() || !dm()->ProjectTable || !dm()->ProjectTable->Active())
        return {};
    dm()->ProjectTable->First();
    return dm()->ProjectTable->FieldByName(QStringLiteral("DATE_PUBLIC")).AsDate();
}

std::function<std::pair<QString, QString>()> TUpdateFrm::proxyCredentials() const
{
    if (ProxyCredentials)
        return ProxyCredentials;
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
    m_configLogin = {config.FieldByName(QStringLiteral("User")).AsString().trimmed(),
        config.FieldByName(QStringLiteral("Password")).AsString()};
    ProxyPort = config.FieldByName(QStringLiteral("Port")).AsString().trimmed();
}

void TUpdateFrm::showEvent(QShowEvent *event)
{
    const QDate date = datePublic();
    VersionLabel->setText(QStringLiteral("Настоящая версия базы за ") + date.toString(QStringLiteral("dd.MM.yyyy")));
    ProxyButton->setEnabled(bool(OnProxySettings));
    readProxy();
    QDialog::showEvent(event);
}

void TUpdateFrm::ShowUpdateWindow()
{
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
    Installed = false;
    m_stop = false;
    m_lastFailure.clear();
    confirmProgramUpdate();
    if (!m_programNotice.isEmpty())
        addLog(std::exchange(m_programNotice, QString()));
    UpdateButton->setEnabled(false);
    StopButton->setVisible(true);
    FileBar->setMinimum(0);
    m_list.clear();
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
    QFile::remove(list);
    TDownloadThread *thread = newDownload(m_settings.listUrl(), list, signedlist::kMaxListBytes);
    thread->OnDone = [this] { ListReady = true; };
    thread->OnFail = [this](int, const QString &message) {
        m_lastFailure = QStringLiteral("Не удаётся получить список обновлений: ") + message;
        addLog(m_lastFailure);
        finishRun();
    };
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    m_thread = thread;
    thread->start();
}

int TUpdateFrm::deadlineFor(qint64 maxBytes) const
{
    const qint64 transfer = maxBytes > 0 && SlowestBytesPerSecond > 0 ? maxBytes * 1000 / SlowestBytesPerSecond : 0;
    return int(std::min<qint64>(qint64(DeadlineMs) + transfer, std::numeric_limits<int>::max()));
}

HttpProxy TUpdateFrm::currentProxy()
{
    HttpProxy proxy;
    if (UseProxy) {
        proxy.Server = ProxyServer;
        proxy.Port = ProxyPort;
        // Asked here, on the interface thread: the store and the data module live on it.
        const std::pair<QString, QString> login = proxyCredentials()();
        proxy.Credentials = [login] { return login; };
    }
    return proxy;
}

TDownloadThread *TUpdateFrm::newDownload(const QString &url, const QString &target, qint64 maxBytes)
{
    auto *thread = new TDownloadThread(this);
    thread->Url = url;
    thread->TargetFile = target;
    const HttpProxy proxy = currentProxy();
    thread->UseProxy = UseProxy;
    thread->ProxyServer = proxy.Server;
    thread->ProxyPort = proxy.Port;
    thread->ProxyCredentials = proxy.Credentials;
    thread->StallSeconds = StallSeconds;
    thread->MaxAttempts = MaxAttempts;
    thread->RetryDelayMs = RetryDelayMs;
    thread->MaxBytes = maxBytes;
    thread->DeadlineMs = deadlineFor(maxBytes);
    return thread;
}

HttpResult TUpdateFrm::downloadAndWait(const QString &name, bool showFileProgress, qint64 maxBytes)
{
    TDownloadThread *thread = newDownload(m_settings.archiveUrl(name),
        QDir(updateinstall::updateFolder(workingFolder())).filePath(name), maxBytes);
    if (showFileProgress) {
        thread->OnStart = [this](qint64 total, qint64 done) {
            FileBar->setMaximum(int(std::max<qint64>(total, 0) / 1024));
            FileBar->setValue(int(done / 1024));
        };
        thread->OnProgress = [this](const QString &, double, qint64 done, qint64 total) {
            FileBar->setMaximum(int(std::max<qint64>(total, 0) / 1024));
            FileBar->setValue(int(done / 1024));
            ProgressLabel->setText(updatelist::progressText(done, total));
        };
    }
    thread->OnRetry = [this](int, const QString &message) {
        addLog(QStringLiteral("Связь прервана (%1), продолжаем загрузку...").arg(message));
    };
    QEventLoop loop;
    connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    m_thread = thread;
    thread->start();
    if (!thread->Finished)
        loop.exec();
    QCoreApplication::processEvents(); // the queued callbacks of the run
    const HttpResult result = thread->Result;
    delete thread;
    return result;
}

bool TUpdateFrm::downloadArchive(const TDownloadFiles &entry)
{
    // The signature first (small, fetched anew), then the archive itself.
    const QString folder = updateinstall::updateFolder(workingFolder());
    const QString sigName = entry.FileName + QStringLiteral(".sig");
    QFile::remove(QDir(folder).filePath(sigName));
    HttpResult result = downloadAndWait(sigName, false, signedlist::kMaxSignatureBytes);
    if (!result.Ok) {
        QFile::remove(QDir(folder).filePath(sigName));
        m_lastFailure = result.HttpStatus == 404
            ? QStringLiteral("Архив %1 отклонён: на сервере нет подписи издателя").arg(entry.FileName)
            : QStringLiteral("Ошибка загрузки %1: %2").arg(sigName, result.Message);
        addLog(m_lastFailure);
        return false;
    }
    if (m_stop)
        return false;
    // No more than the signed list announces: a larger answer is not the publisher's archive.
    result = downloadAndWait(entry.FileName, true, m_signedList.size(entry.FileName));
    if (!result.Ok) {
        QFile::remove(QDir(folder).filePath(sigName)); // fetched anew with the next try
        m_lastFailure = QStringLiteral("Ошибка загрузки %1: %2").arg(entry.FileName, result.Message);
        addLog(m_lastFailure);
    }
    return result.Ok;
}

void TUpdateFrm::installProgramUpdate(const TDownloadFiles &entry)
{
    messages::show(messages::Kind::Information, kCaption,
        QStringLiteral("Сейчас будет установлена новая версия программы, после чего она перезагрузится. Для обновления "
                       "базы - повторно нажмите на кнопку \"Обновить\"!"));
    addLog(QStringLiteral("Процесс обновления запущен: ") + entry.FileName);
    if (!downloadArchive(entry)) {
        finishRun();
        return;
    }
    const QString target = updateinstall::programFolder(workingFolder());
    if (!unpackProgramUpdate(entry, target)) {
        finishRun();
        return;
    }
    // Logged by the restarted guide once it runs at the new version, not now: the updater may
    // yet fail.
    programinstall::writePending(workingFolder(), {entry.FileName, programversion::fromName(entry.FileName)});
    const QStringList arguments = {QStringLiteral("--wait"), QString::number(QCoreApplication::applicationPid()),
        QStringLiteral("--from"), target, QStringLiteral("--to"), ProgramFolder, QStringLiteral("--start"),
        ProgramFile, QStringLiteral("--workdir"), workingFolder(), QStringLiteral("--report"),
        programinstall::failureFile(workingFolder())};
    if (!QProcess::startDetached(UpdaterProgram, arguments, workingFolder())) {
        programinstall::clearPending(workingFolder());
        m_lastFailure = QStringLiteral("Не удаётся запустить программу обновления %1").arg(UpdaterProgram);
        addLog(m_lastFailure);
        finishRun();
        return;
    }
    if (EndProgram)
        EndProgram();
}

bool TUpdateFrm::unpackProgramUpdate(const TDownloadFiles &entry, const QString &target)
{
    QDir(target).removeRecursively();
    QString error;
    if (updateinstall::unpackArchive(m_settings, workingFolder(), entry.FileName, target, nullptr, &error)) {
        // The version inside, signed with the bytes, must be the one the name promised.
        const QString versionFile = QDir(target).filePath(programversion::versionFileName());
        QFile file(versionFile);
        const QVersionNumber inside
            = file.open(QIODevice::ReadOnly) ? programversion::fromText(file.read(65)) : QVersionNumber();
        file.close();
        QFile::remove(versionFile);
        const QVersionNumber named = programversion::fromName(entry.FileName);
        if (!inside.isNull() && inside.normalized() == named.normalized())
            return true;
        error = QStringLiteral("Архив %1 отклонён: версия программы в архиве (%2) не совпадает с версией в его имени (%3)")
                    .arg(entry.FileName, inside.isNull() ? QStringLiteral("не указана") : inside.toString(),
                        named.toString());
    }
    QDir(target).removeRecursively();
    m_lastFailure = error;
    addLog(error);
    return false;
}

void TUpdateFrm::RunUpdate()
{
    if (m_running)
        return;
    m_running = true;
    ListReady = false;
    if (!takeSignedList()) {
        m_running = false;
        finishRun();
        return;
    }
    const QStringList lines = m_signedList.Lines;
    const QDate installed = datePublic();
    if (!lines.isEmpty()) {
        TotalBar->setRange(0, 4 * int(lines.size()));
        TotalBar->setValue(0);
    }
    const QStringList log = dm() && dm()->LogUpdate ? updateinstall::loggedNames(*dm()->LogUpdate) : QStringList();
    m_list = programversion::withoutStalePrograms(updatelist::neededUpdates(lines, log, installed), ProgramVersion);
    TotalBar->setValue(int(lines.size()));
    addLog(QStringLiteral("Проверка наличия обновлений... Доступно: %1 обновлений.").arg(m_list.size()));

    const int program = programversion::newestProgramUpdate(m_list, ProgramVersion);
    if (program >= 0) {
        if (programinstall::canReplaceProgram(ProgramFolder, ProgramFile)) {
            TotalBar->setValue(TotalBar->value() + int(m_list.size()) - 1 - program);
            installProgramUpdate(m_list[size_t(program)]);
            m_running = false;
            return;
        }
        addLog(QStringLiteral("Доступна новая версия программы (%1). Программа установлена системой и обновляется "
                              "её менеджером пакетов; сейчас обновляются только данные.")
                   .arg(programversion::fromName(m_list[size_t(program)].FileName).toString()));
    }
    // The rest are data updates (a program update is either installed above or left to the system).
    std::erase_if(m_list, [](const TDownloadFiles &entry) { return updatelist::isProgramUpdate(entry.FileName); });

    const updatechain::TChain chain = updatechain::dataChain(m_list, installed);
    if (!chain.Ok) {
        m_lastFailure = chain.Error;
        addLog(chain.Error);
        m_running = false;
        finishRun();
        return;
    }
    std::vector<TDownloadFiles> unpacked;
    const QString folder = updateinstall::updateFolder(workingFolder());
    for (const TDownloadFiles &entry : chain.Entries) {
        if (m_stop)
            break;
        addLog(QStringLiteral("Процесс обновления запущен: ") + entry.FileName);
        if (!downloadArchive(entry))
            break;
        QString error;
        if (!updateinstall::unpackArchive(m_settings, workingFolder(), entry.FileName, folder, nullptr, &error)) {
            m_lastFailure = error;
            addLog(error);
            break;
        }
        FileBar->setValue(FileBar->maximum());
        TotalBar->setValue(TotalBar->value() + 1);
        unpacked.push_back(entry);
    }

    FileBar->setMaximum(std::max(0, int(unpacked.size()) - 1));
    for (size_t i = 0; i < unpacked.size(); ++i) {
        const QString name = unpacked[i].FileName;
        const QString database = QDir(folder).filePath(updatelist::databaseName(name));
        const TMergeResult merged = dm() ? MergeUpdateDatabase(*dm()->BaseDatabase(), database,
                                               m_settings.ArchivePassword)
                                         : TMergeResult();
        QFile::remove(database);
        if (!merged.Ok) {
            m_lastFailure = QStringLiteral("Не удалось установить %1: %2").arg(name, merged.Error);
            addLog(m_lastFailure);
            for (size_t j = i + 1; j < unpacked.size(); ++j)
                QFile::remove(QDir(folder).filePath(updatelist::databaseName(unpacked[j].FileName)));
            break;
        }
        addLog(QStringLiteral("Установлено: ") + name);
        updateinstall::appendLog(*dm()->LogUpdate, name);
        Installed = true;
        FileBar->setValue(int(i));
        TotalBar->setValue(TotalBar->value() + 1);
    }
    m_running = false;
    finishRun();
}

void TUpdateFrm::finishRun()
{
    FileBar->setValue(FileBar->maximum());
    TotalBar->setValue(TotalBar->maximum());
    UpdateButton->setVisible(false);
    StopButton->setVisible(false);
    CloseButton->setVisible(true);
    m_list.clear();
    m_signedList = {};
    if (Installed)
        afterInstall();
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
    data->SetTablesActive(false);
    data->BaseDatabase()->Close();
    data->UserDatabase()->Close();
    data->OpenDatabases(true);
    m_services.refreshAfterUpdate();
    VersionLabel->setText(QStringLiteral("Настоящая версия базы за ") + datePublic().toString(QStringLiteral("dd.MM.yyyy")));
}

void TUpdateFrm::closeEvent(QCloseEvent *event)
{
    if (m_running || m_thread) {
        m_stop = true;
        if (m_thread)
            m_thread->StopRequested = true;
    }
    QGuiApplication::restoreOverrideCursor();
    QDialog::closeEvent(event);
}

bool TUpdateFrm::takeSignedList()
{
    const QString folder = updateinstall::updateFolder(workingFolder());
    const QString sig = QDir(folder).filePath(signedlist::kSignatureName);
    QFile::remove(sig);
    // A missing signature (404) is an unsigned list, which the check names as such.
    const HttpResult fetched = downloadAndWait(signedlist::kSignatureName, false, signedlist::kMaxSignatureBytes);
    signedlist::TListCheck checked;
    if (!fetched.Ok && fetched.HttpStatus != 404)
        checked.Error = QStringLiteral("Не удаётся получить подпись списка обновлений: ") + fetched.Message;
    else
        checked = signedlist::checkFiles(m_settings.PublicKey, QDir(folder).filePath(QStringLiteral("list.upd")), sig,
            dm() && dm()->LogUpdate ? signedlist::lastRelease(*dm()->LogUpdate) : 0);
    QFile::remove(sig);
    if (!checked.Ok) {
        m_lastFailure = checked.Error;
        addLog(checked.Error);
        return false;
    }
    m_signedList = checked.List;
    if (dm() && dm()->LogUpdate)
        signedlist::rememberRelease(*dm()->LogUpdate, m_signedList.Release);
    return true;
}

void TUpdateFrm::CountAvailableUpdates(std::function<void(int count)> done)
{
    confirmProgramUpdate();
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
    check->Transfer.Proxy = currentProxy();
    check->Transfer.StallSeconds = StallSeconds;
    check->Transfer.MaxAttempts = MaxAttempts;
    check->Transfer.RetryDelayMs = RetryDelayMs;
    check->Transfer.DeadlineMs = deadlineFor(signedlist::kMaxListBytes);
    check->Log = dm() && dm()->LogUpdate ? updateinstall::loggedNames(*dm()->LogUpdate) : QStringList();
    check->DatePublic = datePublic();
    check->LastRelease = dm() && dm()->LogUpdate ? signedlist::lastRelease(*dm()->LogUpdate) : 0;
    check->ProgramVersion = ProgramVersion;
    // A program the system installed is the package manager's business.
    check->ProgramReplaceable = programinstall::canReplaceProgram(ProgramFolder, ProgramFile);
    connect(check, &QThread::finished, this, [this, check, done = std::move(done)] {
        if (check->Count >= 0 && dm() && dm()->LogUpdate)
            signedlist::rememberRelease(*dm()->LogUpdate, check->Release);
        const int count = check->Count;
        m_check.clear();
        check->deleteLater();
        done(count);
    });
    m_check = check;
    check->start();
}
