/*
 * Runs one update from the signed list to merged data or a started updater. run() checks the list,
 * works out what is needed and either hands a program update over and returns or passes the data
 * archives to installData. Every transfer goes through downloadAndWait, which runs a worker thread
 * but waits in a local event loop, so the interface stays alive and stop() can be called
 * meanwhile. The list file must already be in UPDATE/, because run() fetches only its signature.
 * Failures go through fail(), which keeps the text in LastFailure and logs it.
 */
#include "UpdateRun.h"

#include "DataMod.h"
#include "DownloadThread.h"
#include "MessageHook.h"
#include "ProgramInstall.h"
#include "ProgramVersion.h"
#include "UpdateChain.h"
#include "UpdateInstall.h"
#include "UpdateMerge.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <limits>

int TUpdateTransfer::deadlineFor(qint64 maxBytes) const
{
    // With DeadlineMs 120000 and 4096 bytes per second, 4096000 bytes add 1000000 ms, giving
    // 1120000. A size or speed of zero or less adds nothing.
    const qint64 transfer = maxBytes > 0 && SlowestBytesPerSecond > 0 ? maxBytes * 1000 / SlowestBytesPerSecond : 0;
    // Summed in 64 bits and capped, since a large announced size could exceed an int.
    return int(std::min<qint64>(qint64(DeadlineMs) + transfer, std::numeric_limits<int>::max()));
}

HttpProxy TUpdateTransfer::proxy() const
{
    HttpProxy proxy;
    if (UseProxy) {
        proxy.Server = ProxyServer;
        proxy.Port = ProxyPort;
        // Asked here, on the interface thread: the store and the data module live on it.
        const std::pair<QString, QString> login = ProxyCredentials ? ProxyCredentials() : std::pair<QString, QString>();
        // The lambda holds a copy of the login, so whichever thread calls it does not reach into
        // the store.
        proxy.Credentials = [login] { return login; };
    }
    return proxy;
}

TDownloadThread *TUpdateTransfer::newDownload(
    QObject *parent, const QString &url, const QString &target, qint64 maxBytes) const
{
    // Returned without being started, so the caller can still attach its callbacks.
    auto *thread = new TDownloadThread(parent);
    thread->Url = url;
    thread->TargetFile = target;
    // Asks for the credentials anew for each download when the proxy is on, so this must be called
    // on the interface thread.
    const HttpProxy settings = proxy();
    thread->UseProxy = UseProxy;
    thread->ProxyServer = settings.Server;
    thread->ProxyPort = settings.Port;
    thread->ProxyCredentials = settings.Credentials;
    thread->StallSeconds = StallSeconds;
    thread->MaxAttempts = MaxAttempts;
    thread->RetryDelayMs = RetryDelayMs;
    thread->MaxBytes = maxBytes;
    thread->DeadlineMs = deadlineFor(maxBytes);
    return thread;
}

QDate installedDataDate(TDM *dm)
{
    // The invalid date returned here makes neededUpdates apply no date limit.
    if (!dm || !dm->ProjectTable || !dm->ProjectTable->Active())
        return {};
    // Moves the table's current row to the first record.
    dm->ProjectTable->First();
    return dm->ProjectTable->FieldByName(QStringLiteral("DATE_PUBLIC")).AsDate();
}

TUpdateRun::TUpdateRun(const TUpdateSettings &settings, const QString &workingFolder, TDM *dm, QObject *owner,
    UpdateProgress &progress)
    : m_settings(settings)
    , m_workingFolder(workingFolder)
    , m_dm(dm)
    , m_owner(owner)
    , m_progress(progress)
{
}

TDownloadThread *TUpdateRun::currentDownload() const { return m_thread.data(); }

void TUpdateRun::stop()
{
    // Stays set after the current transfer, so no further archive is started. Archives already
    // unpacked are still merged.
    m_stop = true;
    if (m_thread)
        m_thread->StopRequested = true;
}

void TUpdateRun::fail(const QString &text)
{
    LastFailure = text;
    m_progress.log(text);
}

HttpResult TUpdateRun::downloadAndWait(const QString &name, bool showFileProgress, qint64 maxBytes)
{
    TDownloadThread *thread = Transfer.newDownload(m_owner, m_settings.archiveUrl(name),
        QDir(updateinstall::updateFolder(m_workingFolder)).filePath(name), maxBytes);
    if (showFileProgress) {
        thread->OnStart = [this](qint64 total, qint64 done) {
            // A negative total becomes an empty range. The bars count in KiB, which keeps large
            // byte counts within an int.
            m_progress.fileRange(int(std::max<qint64>(total, 0) / 1024));
            m_progress.fileValue(int(done / 1024));
        };
        thread->OnProgress = [this](const QString &, double, qint64 done, qint64 total) {
            m_progress.fileRange(int(std::max<qint64>(total, 0) / 1024));
            m_progress.fileValue(int(done / 1024));
            m_progress.fileText(updatelist::progressText(done, total));
        };
    }
    thread->OnRetry = [this](int, const QString &message) {
        m_progress.log(QStringLiteral("Связь прервана (%1), продолжаем загрузку...").arg(message));
    };
    // finished arrives through this loop. Waiting on the thread directly would block the interface
    // and hold back its queued callbacks.
    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    m_thread = thread;
    thread->start();
    if (!thread->Finished)
        loop.exec();
    QCoreApplication::processEvents(); // the queued callbacks of the run
    // Copied first, because the thread object that holds it is deleted on the next line.
    const HttpResult result = thread->Result;
    delete thread;
    return result;
}

bool TUpdateRun::takeSignedList()
{
    const QString folder = updateinstall::updateFolder(m_workingFolder);
    const QString sig = QDir(folder).filePath(signedlist::kSignatureName);
    // A signature left by an earlier run must not be checked in place of one that could not be
    // fetched.
    QFile::remove(sig);
    // A missing signature (404) is an unsigned list, which the check names as such.
    const HttpResult fetched = downloadAndWait(signedlist::kSignatureName, false, signedlist::kMaxSignatureBytes);
    signedlist::TListCheck checked;
    // Any failure other than 404 is reported as a download error and the list is not checked at
    // all.
    if (!fetched.Ok && fetched.HttpStatus != 404)
        checked.Error = QStringLiteral("Не удаётся получить подпись списка обновлений: ") + fetched.Message;
    else
        checked = signedlist::checkFiles(m_settings.PublicKey, QDir(folder).filePath(QStringLiteral("list.upd")), sig,
            m_dm && m_dm->LogUpdate ? signedlist::lastRelease(*m_dm->LogUpdate) : 0);
    QFile::remove(sig);
    if (!checked.Ok) {
        fail(checked.Error);
        return false;
    }
    m_signedList = checked.List;
    // Remembered only after the check has passed, so a rejected list does not change the release
    // that later lists are compared with.
    if (m_dm && m_dm->LogUpdate)
        signedlist::rememberRelease(*m_dm->LogUpdate, m_signedList.Release);
    return true;
}

bool TUpdateRun::downloadArchive(const TDownloadFiles &entry)
{
    // The signature first (small, fetched anew), then the archive itself.
    const QString folder = updateinstall::updateFolder(m_workingFolder);
    const QString sigName = entry.FileName + QStringLiteral(".sig");
    // Removes an older copy, so the signature checked later comes from this download.
    QFile::remove(QDir(folder).filePath(sigName));
    HttpResult result = downloadAndWait(sigName, false, signedlist::kMaxSignatureBytes);
    if (!result.Ok) {
        QFile::remove(QDir(folder).filePath(sigName));
        fail(result.HttpStatus == 404
                ? QStringLiteral("Архив %1 отклонён: на сервере нет подписи издателя").arg(entry.FileName)
                : QStringLiteral("Ошибка загрузки %1: %2").arg(sigName, result.Message));
        return false;
    }
    // Stop may have been pressed during the signature download; without this test the archive
    // would still be started.
    if (m_stop)
        return false;
    // No more than the signed list announces: a larger answer is not the publisher's archive.
    result = downloadAndWait(entry.FileName, true, m_signedList.size(entry.FileName));
    if (!result.Ok) {
        QFile::remove(QDir(folder).filePath(sigName)); // fetched anew with the next try
        fail(QStringLiteral("Ошибка загрузки %1: %2").arg(entry.FileName, result.Message));
    }
    return result.Ok;
}

TUpdateRun::End TUpdateRun::run()
{
    // Nothing is selected or downloaded from a list that fails its check.
    if (!takeSignedList())
        return End::Finished;
    const QStringList lines = m_signedList.Lines;
    const QDate installed = installedDataDate(m_dm);
    if (!lines.isEmpty()) {
        // Ten lines give a range of 40 and a starting value of 10; each data archive then adds one
        // step when unpacked and one when merged.
        m_progress.totalRange(4 * int(lines.size()));
        m_progress.totalValue(0);
    }
    const QStringList log
        = m_dm && m_dm->LogUpdate ? updateinstall::loggedNames(*m_dm->LogUpdate) : QStringList();
    std::vector<TDownloadFiles> list
        = programversion::withoutStalePrograms(updatelist::neededUpdates(lines, log, installed), ProgramVersion);
    m_total = int(lines.size());
    m_progress.totalValue(m_total);
    m_progress.log(QStringLiteral("Проверка наличия обновлений... Доступно: %1 обновлений.").arg(list.size()));

    const int program = programversion::newestProgramUpdate(list, ProgramVersion);
    if (program >= 0) {
        if (programinstall::canReplaceProgram(ProgramFolder, ProgramFile)) {
            // Adds the entries behind the program update: with 5 entries and the program at index
            // 2 that is 5 - 1 - 2 = 2.
            m_total += int(list.size()) - 1 - program;
            m_progress.totalValue(m_total);
            // The data updates of this list are not installed in the same run; the user presses
            // the button again in the restarted program.
            return installProgramUpdate(list[size_t(program)]) ? End::ProgramHandedOver : End::Finished;
        }
        m_progress.log(
            QStringLiteral("Доступна новая версия программы (%1). Программа установлена системой и обновляется "
                           "её менеджером пакетов; сейчас обновляются только данные.")
                .arg(programversion::fromName(list[size_t(program)].FileName).toString()));
    }
    // The rest are data updates (a program update is either installed above or left to the system).
    std::erase_if(list, [](const TDownloadFiles &entry) { return updatelist::isProgramUpdate(entry.FileName); });
    installData(std::move(list), installed);
    return End::Finished;
}

void TUpdateRun::installData(std::vector<TDownloadFiles> list, const QDate &installed)
{
    // The chain is worked out before the first download, so a list that cannot form one costs no
    // transfer and changes no data.
    const updatechain::TChain chain = updatechain::dataChain(list, installed);
    if (!chain.Ok) {
        fail(chain.Error);
        return;
    }
    // The loop leaves at the first stop or failure, so this holds an unbroken beginning of the
    // chain. Merging it below skips no update in between.
    std::vector<TDownloadFiles> unpacked;
    const QString folder = updateinstall::updateFolder(m_workingFolder);
    for (const TDownloadFiles &entry : chain.Entries) {
        if (m_stop)
            break;
        m_progress.log(QStringLiteral("Процесс обновления запущен: ") + entry.FileName);
        if (!downloadArchive(entry))
            break;
        QString error;
        if (!updateinstall::unpackArchive(m_settings, m_workingFolder, entry.FileName, folder, nullptr, &error)) {
            fail(error);
            break;
        }
        m_progress.fileFull();
        m_progress.totalValue(++m_total);
        unpacked.push_back(entry);
    }

    // Three databases give a range of 2 and the values 0, 1 and 2; the max covers the case that
    // none was unpacked.
    m_progress.fileRange(std::max(0, int(unpacked.size()) - 1));
    for (size_t i = 0; i < unpacked.size(); ++i) {
        const QString name = unpacked[i].FileName;
        const QString database = QDir(folder).filePath(updatelist::databaseName(name));
        // Without a data module the default result has Ok false, so the failure branch is taken
        // before m_dm is used for logging.
        const TMergeResult merged
            = m_dm ? MergeUpdateDatabase(*m_dm->BaseDatabase(), database, m_settings.ArchivePassword) : TMergeResult();
        // The unpacked database is deleted whether or not it was merged; a new try unpacks it
        // again.
        QFile::remove(database);
        if (!merged.Ok) {
            fail(QStringLiteral("Не удалось установить %1: %2").arg(name, merged.Error));
            // The later databases are not merged past a gap in the chain, and their files are
            // removed as well.
            for (size_t j = i + 1; j < unpacked.size(); ++j)
                QFile::remove(QDir(folder).filePath(updatelist::databaseName(unpacked[j].FileName)));
            break;
        }
        m_progress.log(QStringLiteral("Установлено: ") + name);
        // Comes after the merge has committed, so an update that failed to merge is not logged as
        // installed.
        updateinstall::appendLog(*m_dm->LogUpdate, name);
        Installed = true;
        m_progress.fileValue(int(i));
        m_progress.totalValue(++m_total);
    }
}

bool TUpdateRun::installProgramUpdate(const TDownloadFiles &entry)
{
    messages::show(messages::Kind::Information, QStringLiteral("Обновление"),
        QStringLiteral("Сейчас будет установлена новая версия программы, после чего она перезагрузится. Для обновления "
                       "базы - повторно нажмите на кнопку \"Обновить\"!"));
    m_progress.log(QStringLiteral("Процесс обновления запущен: ") + entry.FileName);
    if (!downloadArchive(entry))
        return false;
    const QString target = updateinstall::programFolder(m_workingFolder);
    if (!unpackProgramUpdate(entry, target))
        return false;
    // Logged by the restarted guide once it runs at the new version, not now: the updater may
    // yet fail.
    programinstall::writePending(m_workingFolder, {entry.FileName, programversion::fromName(entry.FileName)});
    // The updater gets this program's process ID, the unpacked files, the folder to replace and
    // the file to start again, with the working folder and the file for its failure report.
    const QStringList arguments = {QStringLiteral("--wait"), QString::number(QCoreApplication::applicationPid()),
        QStringLiteral("--from"), target, QStringLiteral("--to"), ProgramFolder, QStringLiteral("--start"),
        ProgramFile, QStringLiteral("--workdir"), m_workingFolder, QStringLiteral("--report"),
        programinstall::failureFile(m_workingFolder)};
    // Started detached because it has to outlive this process.
    if (!QProcess::startDetached(UpdaterProgram, arguments, m_workingFolder)) {
        // No updater runs, so the note written above must not stay for the next start to find.
        programinstall::clearPending(m_workingFolder);
        fail(QStringLiteral("Не удаётся запустить программу обновления %1").arg(UpdaterProgram));
        return false;
    }
    // Reached only with the updater started; on each failure above the program keeps running.
    if (EndProgram)
        EndProgram();
    return true;
}

bool TUpdateRun::unpackProgramUpdate(const TDownloadFiles &entry, const QString &target)
{
    // Files left from an earlier attempt would otherwise be handed to the updater together with
    // the new ones.
    QDir(target).removeRecursively();
    QString error;
    if (updateinstall::unpackArchive(m_settings, m_workingFolder, entry.FileName, target, nullptr, &error)) {
        // The version inside, signed with the bytes, must be the one the name promised.
        const QString versionFile = QDir(target).filePath(programversion::versionFileName());
        QFile file(versionFile);
        // Reads at most 65 bytes; a missing or unreadable version file gives a null version, which
        // is rejected below.
        const QVersionNumber inside
            = file.open(QIODevice::ReadOnly) ? programversion::fromText(file.read(65)) : QVersionNumber();
        file.close();
        // Deleted once read, so it is not among the files passed to the updater.
        QFile::remove(versionFile);
        const QVersionNumber named = programversion::fromName(entry.FileName);
        // normalized() drops trailing zeros, so 2.1 in the name matches 2.1.0 inside. A null
        // version is refused first, as it could otherwise equal a name without a version.
        if (!inside.isNull() && inside.normalized() == named.normalized())
            return true;
        error = QStringLiteral("Архив %1 отклонён: версия программы в архиве (%2) не совпадает с версией в его имени (%3)")
                    .arg(entry.FileName, inside.isNull() ? QStringLiteral("не указана") : inside.toString(),
                        named.toString());
    }
    // Reached by a failed check, a failed extraction and a version mismatch alike, so no partly
    // unpacked program stays behind.
    QDir(target).removeRecursively();
    fail(error);
    return false;
}
