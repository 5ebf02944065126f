#pragma once
// Password-protected ZIP archives over libzip: safe unpacking into one folder, and writing an
// archive whose entries are encrypted with AES-256.

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace ziparchive {

// Unpacks every entry of the archive into `folder` with the password. The archive is checked
// whole before anything is written: an entry whose name is absolute, has a drive letter, a ".."
// part or a back slash, or is a link, refuses the archive. Files already in the folder with an
// entry's name are replaced. An entry whose Unix permissions have an execute bit is unpacked
// executable. `written` receives the paths written (relative to the folder).
// False with a Russian text in `error` on any failure.
bool extractAll(const QString &archive, const QString &password, const QString &folder, QStringList *written,
    QString *error);

// Whether an entry name is a plain relative path inside the folder it unpacks into.
bool isSafeEntryName(const QString &name);

// Writes a new archive: (entry name, file path) pairs, each entry encrypted with AES-256 under
// the password (none when the password is empty), with Unix permissions 0755 for a file executable
// by its owner and 0644 for any other. Replaces an existing file.
bool create(const QString &archive, const std::vector<std::pair<QString, QString>> &entries, const QString &password,
    QString *error);

} // namespace ziparchive
