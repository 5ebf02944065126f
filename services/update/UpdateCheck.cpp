/*
 * Downloads the update list and its signature into temporary files, has them verified, and counts
 * the updates that apply. The work uses values set before start(), and the outcome is left in
 * Count, Error and Release. Count stays at -1 on every failure path.
 */
#include "UpdateCheck.h"

#include "ProgramVersion.h"
#include "SignedList.h"
#include "UpdateList.h"

#include <QDir>
#include <QFile>

// The thread reads this object's fields, so they must outlive it: the flag asks the download to
// end and wait() holds destruction until run() has returned.
TUpdateCheck::~TUpdateCheck()
{
    StopRequested = true;
    wait();
}

void TUpdateCheck::run()
{
    const QString list = QDir(Folder).filePath(QStringLiteral("check.upd"));
    const QString sig = list + QStringLiteral(".sig");
    const auto fetch = [this](const QString &url, const QString &target, qint64 bound) {
        // Removed first so that a failed or 404 download cannot leave an earlier file to be
        // checked in its place.
        QFile::remove(target);
        HttpDownloadRequest request = Transfer;
        request.Url = url;
        request.TargetFile = target;
        request.MaxBytes = bound;
        request.StopRequested = &StopRequested;
        return http::download(request);
    };
    const HttpResult listResult = fetch(ListUrl, list, signedlist::kMaxListBytes);
    // A missing signature (404) is an unsigned list, which the check below names as such.
    const HttpResult sigResult
        = listResult.Ok ? fetch(SignatureUrl, sig, signedlist::kMaxSignatureBytes) : HttpResult();
    if (!listResult.Ok || (!sigResult.Ok && sigResult.HttpStatus != 404)) {
        Error = QStringLiteral("Не удаётся получить список обновлений: ")
            + (listResult.Ok ? sigResult.Message : listResult.Message);
    } else {
        const signedlist::TListCheck checked = signedlist::checkFiles(PublicKey, list, sig, LastRelease);
        if (checked.Ok) {
            Release = checked.List.Release;
            std::vector<TDownloadFiles> needed = programversion::withoutStalePrograms(
                updatelist::neededUpdates(checked.List.Lines, Log, DatePublic), ProgramVersion);
            if (!ProgramReplaceable)
                std::erase_if(needed, [](const TDownloadFiles &entry) { return updatelist::isProgramUpdate(entry.FileName); });
            Count = int(needed.size());
        } else {
            Error = checked.Error;
        }
    }
    QFile::remove(list);
    QFile::remove(sig);
}
