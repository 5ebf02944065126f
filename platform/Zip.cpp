/*
 * Unpacks and writes ZIP archives through libzip. Unpacking walks the entry list twice: the first
 * pass checks names, links and declared sizes, the second streams the contents out and counts the
 * real bytes. The first pass and the writer share one name check. Owning pointers let go of the
 * libzip handles on an early return, and both operations report failure through one helper that
 * fills the error text and yields false. A new archive is put on disk only by the close at the end
 * of writing.
 */
#include "Zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <algorithm>
#include <memory>
#include <sys/stat.h>
#include <zip.h>

namespace {

struct ArchiveCloser {
    // Discarding closes the handle without saving pending changes, so an early return while
    // writing does not leave a half-filled archive behind.
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser {
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

// Returns false so that a caller can set the text and leave in one statement; a null `error` just
// drops the text.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

QString zipText(zip_t *archive) { return QString::fromUtf8(zip_strerror(archive)); }

bool isLink(zip_t *archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return false;
    if (system != ZIP_OPSYS_UNIX)
        return false;
    // For Unix entries the upper 16 bits of the attributes hold the file mode, so the shift brings
    // the type bits to where S_ISLNK expects them.
    return S_ISLNK(attributes >> 16);
}

// Whether the entry carries Unix permissions with an execute bit.
bool isExecutable(zip_t *archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    return zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX
        && ((attributes >> 16) & 0111) != 0;
}

} // namespace

namespace ziparchive {

bool isSafeEntryName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QChar(0)))
        return false;
    // Refuses drive forms such as "C:x", which have no slash and would pass the test above.
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        return false;
    // "a/b/" splits into "a", "b" and "", and only that last part may be empty.
    const QStringList parts = name.split(QLatin1Char('/'));
    for (int i = 0; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        if (part == QLatin1String("..") || part == QLatin1String("."))
            return false;
        if (part.isEmpty() && i != parts.size() - 1) // "a//b"; a trailing slash marks a folder
            return false;
    }
    return true;
}

bool extractAll(const QString &archivePath, const QString &password, const QString &folder, QStringList *written,
    QString *error, const ExtractLimits &limits)
{
    int openError = 0;
    Archive archive(zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &openError));
    if (!archive) {
        zip_error_t e;
        // With no archive handle there is nothing to ask for an error text, so it is built from
        // the code that zip_open left behind.
        zip_error_init_with_code(&e, openError);
        const QString text = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        return fail(error, QStringLiteral("Архив %1 не открывается: %2").arg(QFileInfo(archivePath).fileName(), text));
    }
    // Set once on the archive, the password then serves each zip_fopen_index call below.
    if (!password.isEmpty())
        zip_set_default_password(archive.get(), password.toUtf8().constData());
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    const QString archiveName = QFileInfo(archivePath).fileName();
    if (count > limits.MaxEntries)
        return fail(error, QStringLiteral("Архив %1 отклонён: в нём %2 файлов, допустимо не больше %3")
                               .arg(archiveName)
                               .arg(count)
                               .arg(limits.MaxEntries));
    // The whole list is checked first, so a refused archive writes nothing.
    qint64 declared = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) {
            // Capping each size at one above the limit keeps the cast and the sum from
            // overflowing, whatever the entry declares. With a limit of 100, a declared 5000
            // counts as 101, which is still enough to refuse the archive. Entries without a known
            // size add nothing here and are caught by the count of unpacked bytes.
            declared += qint64(std::min<zip_uint64_t>(stat.size, zip_uint64_t(limits.MaxTotalBytes) + 1));
            if (declared > limits.MaxTotalBytes)
                return fail(error, QStringLiteral("Архив %1 отклонён: он распаковывается больше чем в %2 байт")
                                       .arg(archiveName)
                                       .arg(limits.MaxTotalBytes));
        }
        const char *raw = zip_get_name(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        // A missing name becomes an empty string, which the name check refuses.
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        if (!isSafeEntryName(name) || isLink(archive.get(), zip_uint64_t(i)))
            return fail(error, QStringLiteral("Архив %1 отклонён: недопустимое имя файла «%2»")
                                   .arg(QFileInfo(archivePath).fileName(), name));
    }
    const QDir root(folder);
    if (!root.exists() && !QDir().mkpath(folder))
        return fail(error, QStringLiteral("Не удаётся создать папку %1").arg(folder));
    // Asked only after the folder has been made, since the volume is looked up from an existing
    // path.
    const QStorageInfo storage(folder);
    if (storage.isValid() && storage.bytesAvailable() >= 0 && declared > storage.bytesAvailable())
        return fail(error, QStringLiteral("Недостаточно места на диске, чтобы распаковать %1: нужно %2 КБ, свободно %3 КБ")
                               .arg(archiveName)
                               .arg((declared + 1023) / 1024)
                               .arg(storage.bytesAvailable() / 1024));
    qint64 unpacked = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(zip_get_name(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS));
        const QString target = root.filePath(name);
        if (name.endsWith(QLatin1Char('/'))) {
            if (!QDir().mkpath(target))
                return fail(error, QStringLiteral("Не удаётся создать папку %1").arg(target));
            continue;
        }
        // An archive need not list its folders: "a/b/c.txt" may come without an entry for "a/b/",
        // so the parents are made here.
        if (!QDir().mkpath(QFileInfo(target).absolutePath()))
            return fail(error, QStringLiteral("Не удаётся создать папку для %1").arg(name));
        Entry entry(zip_fopen_index(archive.get(), zip_uint64_t(i), 0));
        if (!entry)
            return fail(error, QStringLiteral("Файл %1 архива не читается: %2").arg(name, zipText(archive.get())));
        // QSaveFile writes to a temporary file and puts it in place on commit, so any return
        // before that leaves an existing target as it was. Files committed for earlier entries
        // stay.
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly))
            return fail(error, QStringLiteral("Не удаётся записать %1: %2").arg(target, out.errorString()));
        QByteArray buffer(256 * 1024, Qt::Uninitialized);
        for (;;) {
            const zip_int64_t n = zip_fread(entry.get(), buffer.data(), zip_uint64_t(buffer.size()));
            if (n < 0)
                return fail(error, QStringLiteral("Файл %1 архива повреждён или пароль не подходит: %2")
                                       .arg(name, QString::fromUtf8(zip_file_strerror(entry.get()))));
            if (n == 0)
                break;
            // Counts the bytes really unpacked over all entries, before they are written, so a
            // block that crosses the limit does not get to the disk.
            unpacked += n;
            if (unpacked > limits.MaxTotalBytes)
                return fail(error, QStringLiteral("Архив %1 отклонён: он распаковывается больше чем в %2 байт")
                                       .arg(archiveName)
                                       .arg(limits.MaxTotalBytes));
            if (out.write(buffer.constData(), n) != n)
                return fail(error, QStringLiteral("Не удаётся записать %1: %2").arg(target, out.errorString()));
        }
        if (!out.commit())
            return fail(error, QStringLiteral("Не удаётся записать %1: %2").arg(target, out.errorString()));
        // Done after the commit, when the file exists under its final name. The execute bits are
        // added to the permissions it already has.
        if (isExecutable(archive.get(), zip_uint64_t(i))
            && !QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ExeOwner | QFileDevice::ExeUser
                    | QFileDevice::ExeGroup | QFileDevice::ExeOther))
            return fail(error, QStringLiteral("Не удаётся сделать исполняемым %1").arg(target));
        // Reached only by files that are complete; folder entries skip it. After a failure the
        // list therefore names the files finished before it.
        if (written)
            written->append(name);
    }
    return true;
}

bool create(const QString &archivePath, const std::vector<std::pair<QString, QString>> &entries,
    const QString &password, QString *error)
{
    QFile::remove(archivePath);
    int openError = 0;
    zip_t *raw = zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &openError);
    if (!raw)
        return fail(error, QStringLiteral("Не удаётся создать архив %1").arg(archivePath));
    Archive archive(raw);
    const QByteArray secret = password.toUtf8();
    for (const auto &[name, path] : entries) {
        if (!isSafeEntryName(name))
            return fail(error, QStringLiteral("Недопустимое имя файла в архиве: %1").arg(name));
        // The file is read when the archive is closed, not here, so it has to stay in place until
        // then. The two zeros mean from the start to the end of the file.
        zip_source_t *source = zip_source_file(archive.get(), QFile::encodeName(path).constData(), 0, 0);
        if (!source)
            return fail(error, QStringLiteral("Не удаётся прочитать %1: %2").arg(path, zipText(archive.get())));
        // A name that occurs twice in `entries` replaces the earlier entry instead of failing.
        const zip_int64_t index = zip_file_add(archive.get(), name.toUtf8().constData(), source,
            ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // The archive takes over the source only when adding succeeds; after a failure it is
            // still ours to free.
            zip_source_free(source);
            return fail(error, QStringLiteral("Не удаётся добавить %1: %2").arg(name, zipText(archive.get())));
        }
        // Unix permissions: a program file stays executable when unpacked.
        const bool executable = QFileInfo(path).permissions() & QFileDevice::ExeOwner;
        // The mode goes into the upper 16 bits, where isLink and isExecutable look for it. For
        // 0755, masking with 0111 gives 0111, so the file is unpacked executable; 0644 gives 0.
        // S_IFREG marks a regular file, not a link.
        const zip_uint32_t mode = S_IFREG | (executable ? 0755u : 0644u);
        if (zip_file_set_external_attributes(archive.get(), zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, mode << 16) != 0)
            return fail(error, QStringLiteral("Не удаётся записать права %1: %2").arg(name, zipText(archive.get())));
        if (!secret.isEmpty()
            && zip_file_set_encryption(archive.get(), zip_uint64_t(index), ZIP_EM_AES_256, secret.constData()) != 0)
            return fail(error, QStringLiteral("Не удаётся зашифровать %1: %2").arg(name, zipText(archive.get())));
    }
    // Here the sources are read, compressed, encrypted and written. If this fails the handle stays
    // valid, so its error text can be read and the closer discards it.
    if (zip_close(archive.get()) != 0)
        return fail(error, QStringLiteral("Не удаётся записать архив %1: %2").arg(archivePath, zipText(archive.get())));
    // A successful close has already freed the handle; without the release the closer would free
    // it a second time.
    archive.release();
    return true;
}

} // namespace ziparchive
