/*
 * Builds the update list's text, decides whether a received list may be taken, and keeps the last
 * release taken in the log of installed archives. checkFiles reads the two files and hands their
 * bytes to check, which verifies the signature before it parses any line, then gathers sizes and
 * names and tests them against each other. Neither of them touches the log: the caller gets the
 * earlier release from lastRelease, passes it in, and calls rememberRelease once the list is
 * accepted.
 */
#include "SignedList.h"

#include "Signature.h"
#include "TableView.h"
#include "UpdateList.h"

#include <QFile>

namespace {

const QByteArray kReleaseTag = QByteArrayLiteral("#GRADNIK-LIST ");
const QByteArray kSizeTag = QByteArrayLiteral("#SIZE ");
const QString kLogTag = QStringLiteral("#GRADNIK-LIST ");

signedlist::TListCheck refused(const QString &why)
{
    signedlist::TListCheck result;
    result.Error = QStringLiteral("Список обновлений отклонён: ") + why;
    return result;
}

// A decimal number of at most 18 digits; -1 otherwise.
qint64 number(const QByteArray &digits)
{
    // Eighteen digits are at most 999999999999999999, which fits in qint64, so the conversion
    // below cannot overflow. A sign, a blank or an empty text gives -1.
    if (digits.isEmpty() || digits.size() > 18)
        return -1;
    for (char c : digits)
        if (c < '0' || c > '9')
            return -1;
    return digits.toLongLong();
}

QByteArray readBounded(const QString &path, qint64 bound, bool *present)
{
    QFile file(path);
    *present = file.open(QIODevice::ReadOnly);
    // One byte above the bound is read on purpose: an oversized file then arrives longer than the
    // limit and check refuses it, where a cut at the bound would pass for a complete text. For a
    // bound of 4096 up to 4097 bytes come back.
    return *present ? file.read(bound + 1) : QByteArray();
}

} // namespace

namespace signedlist {

// Writes the size records first and then the names in the same order. Release 7 with a.zip of 500
// bytes gives the lines "#GRADNIK-LIST 7", "#SIZE a.zip 500" and "a.zip". Names go out as Latin-1
// because check reads them back as Latin-1.
QByteArray compose(qint64 release, const std::vector<std::pair<QString, qint64>> &archives)
{
    QByteArray text = kReleaseTag + QByteArray::number(release) + "\r\n";
    for (const auto &[name, size] : archives)
        text += kSizeTag + name.toLatin1() + ' ' + QByteArray::number(size) + "\r\n";
    for (const auto &archive : archives)
        text += archive.first.toLatin1() + "\r\n";
    return text;
}

qint64 releaseOf(const QByteArray &text)
{
    for (const QByteArray &raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        // The first release line decides. number() gives -1 for a malformed value and max turns
        // that into 0, so "#GRADNIK-LIST x" counts as no release.
        if (line.startsWith(kReleaseTag))
            return std::max<qint64>(0, number(line.mid(kReleaseTag.size()).trimmed()));
    }
    return 0;
}

TListCheck check(const QByteArray &publicKey, const QByteArray &text, const QByteArray &signatureText,
    qint64 lastRelease)
{
    if (publicKey.isEmpty())
        return refused(QStringLiteral("в gradnik.ini не задан ключ издателя (Update/PublicKey)"));
    if (signatureText.trimmed().isEmpty())
        return refused(QStringLiteral("на сервере нет подписи издателя"));
    // The size tests come first, so an oversized text is refused without being verified. The
    // signature is checked over the bytes as received; trimming or splitting them beforehand would
    // break it.
    if (text.size() > kMaxListBytes || signatureText.size() > kMaxSignatureBytes
        || !signature::verifyData(publicKey, kListName, text,
            signature::fromText(QString::fromLatin1(signatureText))))
        return refused(QStringLiteral("подпись издателя неверна"));

    TListCheck result;
    qint64 release = -1;
    for (const QByteArray &raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith(kReleaseTag)) {
            release = number(line.mid(kReleaseTag.size()).trimmed());
        } else if (line.startsWith(kSizeTag)) {
            // simplified() folds runs of blanks, so a valid record splits into exactly a name and
            // a number. A missing size, or a name with a blank in it, gives another count and
            // refuses the whole list.
            const QList<QByteArray> parts = line.mid(kSizeTag.size()).simplified().split(' ');
            const qint64 size = parts.size() == 2 ? number(parts[1]) : -1;
            if (size < 0)
                return refused(QStringLiteral("неверная строка размера «%1»").arg(QString::fromLatin1(line)));
            result.List.Sizes.insert(QString::fromLatin1(parts[0]), size);
        }
    }
    result.List.Lines = updatelist::splitList(text);
    result.List.Lines.removeIf([](const QString &line) { return line.startsWith(QLatin1Char('#')); });
    // Covers a missing line (still -1), a malformed number (-1) and a plain 0.
    if (release <= 0)
        return refused(QStringLiteral("в нём нет номера выпуска"));
    // An equal release passes, so the current list can be fetched again: after release 7, 7 is
    // accepted and 6 refused.
    if (release < lastRelease)
        return refused(QStringLiteral("его выпуск %1 старше уже полученного выпуска %2 (старый список подставлен "
                                      "вместо нового)")
                           .arg(release)
                           .arg(lastRelease));
    for (const QString &name : std::as_const(result.List.Lines))
        if (!result.List.Sizes.contains(name))
            return refused(QStringLiteral("для архива %1 не указан размер").arg(name));
    result.List.Release = release;
    result.Ok = true;
    return result;
}

TListCheck checkFiles(const QByteArray &publicKey, const QString &listFile, const QString &signatureFile,
    qint64 lastRelease)
{
    bool present = false;
    const QByteArray text = readBounded(listFile, kMaxListBytes, &present);
    if (!present)
        return refused(QStringLiteral("файл списка не получен"));
    const QByteArray sig = readBounded(signatureFile, kMaxSignatureBytes, &present);
    return check(publicKey, text, sig, lastRelease);
}

qint64 lastRelease(TTableView &log)
{
    qint64 last = 0;
    if (!log.Active() && !log.Open())
        return last;
    // Takes the highest number wherever it stands in the log; a malformed one gives -1 and cannot
    // lower the result. The scan leaves the table at its end.
    for (log.First(); !log.Eof(); log.Next()) {
        const QString name = log.FieldByName(QStringLiteral("FileName")).AsString();
        if (name.startsWith(kLogTag))
            last = std::max(last, number(name.mid(kLogTag.size()).trimmed().toLatin1()));
    }
    return last;
}

bool rememberRelease(TTableView &log, qint64 release)
{
    if (release <= lastRelease(log))
        return true;
    // Appends a new line and leaves older release lines in place, which is why lastRelease looks
    // for the maximum. Post is reached only when the name was set.
    return log.Append() && log.FieldByName(QStringLiteral("FileName")).setAsString(kLogTag + QString::number(release))
        && log.Post();
}

} // namespace signedlist
