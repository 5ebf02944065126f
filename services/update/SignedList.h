#pragma once
// The update list as the publisher signs it. The list file (update/index.php on the server) holds
// one archive name a line (UpdateList.h); lines beginning with "#" are the list's own records,
// which the archive names never are and the reading of names passes over:
//
//   #GRADNIK-LIST <release>   the list's release number; every publication has a higher one
//   #SIZE <name> <bytes>      the size of each listed archive: its download stops there
//
// The list is signed as the archives are (Signature.h), under the name "index.php", the
// signature in update/index.php.sig. A list is taken only whole: signed by the publisher's key,
// its release not older than the last release taken (so an old list played back by someone on
// the path is refused), and every archive's size given. The last release taken is kept in the
// log of installed archives as a line "#GRADNIK-LIST <release>".

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class TTableView;

namespace signedlist {

inline const QString kListName = QStringLiteral("index.php");
inline const QString kSignatureName = QStringLiteral("index.php.sig");
// Bounds of the downloads of the list and of a signature.
constexpr qint64 kMaxListBytes = 1 << 20;
constexpr qint64 kMaxSignatureBytes = 4096;

struct TSignedList {
    qint64 Release = 0;
    QStringList Lines; // the archive names, as listed
    QHash<QString, qint64> Sizes; // by archive name

    // The announced size of a listed archive; -1 for a name the list does not hold.
    qint64 size(const QString &name) const { return Sizes.value(name, -1); }
};

// The text of a list: the release, the sizes and the names (CR LF lines).
QByteArray compose(qint64 release, const std::vector<std::pair<QString, qint64>> &archives);

// The release number a list text declares; 0 when none.
qint64 releaseOf(const QByteArray &text);

struct TListCheck {
    bool Ok = false;
    QString Error; // Russian, for the user
    TSignedList List;
};

// Takes the list text when `signatureText` (Base64, as in the .sig file; empty when the server
// has none) is the publisher's signature of it, its release is not below `lastRelease` and every
// archive it names has a size.
TListCheck check(const QByteArray &publicKey, const QByteArray &text, const QByteArray &signatureText,
    qint64 lastRelease);

// The same over the downloaded files (each read up to its bound; a missing signature file is an
// unsigned list).
TListCheck checkFiles(const QByteArray &publicKey, const QString &listFile, const QString &signatureFile,
    qint64 lastRelease);

// The last release taken, from the log of installed archives; 0 when none.
qint64 lastRelease(TTableView &log);
// Notes a release as taken, when it is above the last one.
bool rememberRelease(TTableView &log, qint64 release);

} // namespace signedlist
