#pragma once
// Password-protected ZIP archives over libzip: safe unpacking into one folder, and writing an
// archive whose entries are encrypted with AES-256.

#include <QString>
#include <QtGlobal>
#include <QStringList>
#include <utility>
#include <vector>

namespace ziparchive {

// Bounds of an unpacking: the number of entries and the bytes they unpack to.
struct ExtractLimits {
    qint64 MaxEntries = 10000;
    qint64 MaxTotalBytes = qint64(4) << 30;
};

// Unpacks every entry of the archive into `folder` with the password. The archive is checked
// whole before anything is written: an entry whose name is absolute, has a drive letter, a ".."
// part or a back slash, or is a link, refuses the archive. Files already in the folder with an
// entry's name are replaced. An entry whose Unix permissions have an execute bit is unpacked
// executable. An archive with more entries than the limits allow, or whose entries declare more
// bytes than the limits or the free disk space allow, is refused before anything is written; an
// entry that unpacks to more than it declared is stopped at the limit. `written` receives the
// paths written (relative to the folder).
// False with a Russian text in `error` on any failure.
bool extractAll(const QString &archive, const QString &password, const QString &folder, QStringList *written,
    QString *error, const ExtractLimits &limits = {});

// Whether an entry name is a plain relative path inside the folder it unpacks into.
bool isSafeEntryName(const QString &name);

// Writes a new archive: (entry name, file path) pairs, each entry encrypted with AES-256 under
// the password (none when the password is empty), with Unix permissions 0755 for a file executable
// by its owner and 0644 for any other. Replaces an existing file.
bool create(const QString &archive, const std::vector<std::pair<QString, QString>> &entries, const QString &password,
    QString *error);

} // namespace ziparchive
