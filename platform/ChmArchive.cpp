/*
 * Unpacks a compiled help document held in a byte array and answers lookups by name. libmspack
 * runs over the file operations of MemorySystem, so it reads the input array and writes each
 * extracted file into a second one. open() clears the old state, extracts the files one after
 * another under the size limits and then lets readSystemFile pick the contents file, start page
 * and title. Names are stored and looked up through key(), which makes case and a missing leading
 * slash irrelevant.
 */
#include "ChmArchive.h"

#include "Cp1251.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <mspack.h>

namespace {

// The two GUIDs of the document header: {7C01FD10-7BAA-11D0-9E0C-00A0C922E6EC} and the same with
// FD11, at these offsets.
constexpr qsizetype kFirstGuidAt = 0x18;
constexpr qsizetype kSecondGuidAt = 0x28;
constexpr qsizetype kGuidSize = 16;
constexpr qsizetype kHeaderGuidsEnd = kSecondGuidAt + kGuidSize;
// The GUID's first field is stored low byte first, so FD10 begins with 0x10 and FD11 with 0x11.
constexpr uchar kFirstGuidByte = 0x10;

// libmspack reads and writes through a table of file operations; ours serve one read-only
// document in memory and collect each extracted file into a byte array.
struct MemorySystem
{
    mspack_system sys; // first, so the library's pointer is ours
    const QByteArray *input = nullptr;
    // Set only around one extract call; while it is null, memOpen refuses to open for writing.
    QByteArray *output = nullptr;
    qint64 outputLimit = 0;
};

struct MemoryFile
{
    MemorySystem *owner = nullptr;
    bool writing = false;
    qint64 position = 0;
};

// The name is ignored: the mode alone picks the input or the output array.
mspack_file *memOpen(mspack_system *self, const char *, int mode)
{
    auto *system = reinterpret_cast<MemorySystem *>(self);
    if (mode == MSPACK_SYS_OPEN_READ && system->input)
        return reinterpret_cast<mspack_file *>(new MemoryFile{system, false, 0});
    if (mode == MSPACK_SYS_OPEN_WRITE && system->output)
        return reinterpret_cast<mspack_file *>(new MemoryFile{system, true, 0});
    return nullptr;
}

void memClose(mspack_file *file) { delete reinterpret_cast<MemoryFile *>(file); }

int memRead(mspack_file *file, void *buffer, int bytes)
{
    auto *f = reinterpret_cast<MemoryFile *>(file);
    if (f->writing || bytes < 0)
        return -1;
    const qint64 size = f->owner->input->size();
    // Short at the end of the input: 32 bytes asked for at position 90 of 100 give 10, and at the
    // very end 0.
    const qint64 count = std::min<qint64>(bytes, std::max<qint64>(0, size - f->position));
    if (count > 0)
        std::memcpy(buffer, f->owner->input->constData() + f->position, size_t(count));
    f->position += count;
    return int(count);
}

int memWrite(mspack_file *file, void *buffer, int bytes)
{
    auto *f = reinterpret_cast<MemoryFile *>(file);
    QByteArray *out = f->owner->output;
    // The limit is the length the document declares for the file, so a stream that unpacks to more
    // fails instead of growing the array.
    if (!f->writing || bytes < 0 || out->size() + qint64(bytes) > f->owner->outputLimit)
        return -1;
    out->append(static_cast<const char *>(buffer), bytes);
    return bytes;
}

int memSeek(mspack_file *file, off_t offset, int mode)
{
    auto *f = reinterpret_cast<MemoryFile *>(file);
    const qint64 size = f->writing ? f->owner->output->size() : f->owner->input->size();
    qint64 target = offset;
    if (mode == MSPACK_SYS_SEEK_CUR)
        target = f->position + offset;
    else if (mode == MSPACK_SYS_SEEK_END)
        target = size + offset;
    else if (mode != MSPACK_SYS_SEEK_START)
        return -1;
    // The position just past the last byte is allowed; a rejected seek leaves the old position.
    if (target < 0 || target > size)
        return -1;
    f->position = target;
    return 0;
}

off_t memTell(mspack_file *file) { return off_t(reinterpret_cast<MemoryFile *>(file)->position); }

void memMessage(mspack_file *, const char *, ...) {}

void *memAlloc(mspack_system *, size_t bytes) { return std::malloc(bytes); }

void memFree(void *pointer) { std::free(pointer); }

// The library passes the source first, the reverse of memmove.
void memCopy(void *source, void *destination, size_t bytes) { std::memmove(destination, source, bytes); }

QString key(const QString &name)
{
    QString k = name.toLower();
    if (!k.startsWith(QLatin1Char('/')))
        k.prepend(QLatin1Char('/'));
    return k;
}

// Names inside the document are stored as UTF-8.
QString nameOf(const char *name) { return QString::fromUtf8(name); }

quint16 readU16(const QByteArray &data, qsizetype at)
{
    // Low byte first: 0x34 0x12 gives 0x1234. The caller must make sure that both bytes exist.
    const auto *p = reinterpret_cast<const uchar *>(data.constData() + at);
    return quint16(p[0] | p[1] << 8);
}

// A NUL-terminated string of the system file, CP1251 like every text of the document.
QString systemString(const QByteArray &data, qsizetype at, qsizetype length)
{
    QByteArray bytes = data.mid(at, length);
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return cp1251::decode(bytes);
}

} // namespace

bool ChmArchive::open(const QByteArray &bytes)
{
    // Cleared before anything can fail, so after a false result the archive is empty.
    m_names.clear();
    m_files.clear();
    m_defaultTopic.clear();
    m_contentsFile.clear();
    m_title.clear();

    // Some help compilers write the header's first GUID where the second belongs; viewers accept
    // that, the decompressor does not, so the second GUID is mended in a copy of the header.
    QByteArray mended;
    const QByteArray *input = &bytes;
    if (bytes.size() >= kHeaderGuidsEnd && bytes.startsWith("ITSF")
        && bytes.mid(kFirstGuidAt, kGuidSize) == bytes.mid(kSecondGuidAt, kGuidSize)
        && uchar(bytes.at(kSecondGuidAt)) == kFirstGuidByte) {
        // The write below detaches this copy, so the caller's bytes stay as they were.
        mended = bytes;
        mended[kSecondGuidAt] = char(kFirstGuidByte + 1);
        input = &mended;
    }

    MemorySystem system;
    system.sys = mspack_system{memOpen, memClose, memRead, memWrite, memSeek, memTell, memMessage, memAlloc, memFree,
        memCopy, nullptr};
    system.input = input;
    mschm_decompressor *decompressor = mspack_create_chm_decompressor(&system.sys);
    if (!decompressor)
        return false;
    mschmd_header *header = decompressor->open(decompressor, "document.chm");
    if (!header) {
        mspack_destroy_chm_decompressor(decompressor);
        return false;
    }
    qint64 total = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (mschmd_file *f = pass == 0 ? header->files : header->sysfiles; f && m_names.size() < kMaxFiles;
             f = f->next) {
            // Skipped, not fatal: with 250 MiB unpacked, a file of 10 MiB is passed over, while a
            // later one of 5 MiB still fits under 256.
            if (!f->filename || f->length < 0 || f->length > kMaxFileSize || total + f->length > kMaxTotalSize)
                continue;
            QByteArray content;
            system.output = &content;
            system.outputLimit = f->length;
            const int result = decompressor->extract(decompressor, f, "file");
            // content ends with this iteration, so the pointer must not outlive it.
            system.output = nullptr;
            if (result != MSPACK_ERR_OK || content.size() != f->length)
                continue; // a damaged file is left out; the others still serve
            const QString name = nameOf(f->filename);
            total += content.size();
            // Names that differ only in case are listed once, in the first spelling, while the
            // insert below lets the later content win.
            if (!m_files.contains(key(name)))
                m_names << (name.startsWith(QLatin1Char('/')) ? name : QLatin1Char('/') + name);
            m_files.insert(key(name), content);
        }
    }
    // The header owns the file list walked above and is released first, while its decompressor
    // still exists.
    decompressor->close(decompressor, header);
    mspack_destroy_chm_decompressor(decompressor);
    if (m_files.isEmpty())
        return false;
    readSystemFile();
    return true;
}

bool ChmArchive::contains(const QString &name) const { return m_files.contains(key(name)); }

QByteArray ChmArchive::file(const QString &name) const { return m_files.value(key(name)); }

// The system file: a version word, then records of a 16-bit code, a 16-bit length and the data.
// Code 0 names the table of contents, 2 the default topic, 3 the title.
void ChmArchive::readSystemFile()
{
    const QByteArray system = file(QStringLiteral("/#SYSTEM"));
    // An empty name stays empty, so that the fallbacks below still see it as not given.
    auto asName = [](QString name) {
        name = name.trimmed();
        return name.isEmpty() || name.startsWith(QLatin1Char('/')) ? name : QLatin1Char('/') + name;
    };
    for (qsizetype at = 4; at + 4 <= system.size();) {
        const quint16 code = readU16(system, at);
        const qsizetype length = readU16(system, at + 2);
        at += 4;
        // A record that runs past the end stops the scan; what was read before it is kept. A
        // record at 4 with length 10 has its data at 8 and the next record at 18.
        if (at + length > system.size())
            break;
        if (code == 0)
            m_contentsFile = asName(systemString(system, at, length));
        else if (code == 2)
            m_defaultTopic = asName(systemString(system, at, length));
        else if (code == 3)
            m_title = systemString(system, at, length).trimmed();
        at += length;
    }
    if (m_contentsFile.isEmpty())
        for (const QString &name : m_names)
            if (name.endsWith(QLatin1String(".hhc"), Qt::CaseInsensitive)) {
                m_contentsFile = name;
                break;
            }
    // A start page that the archive lacks is replaced by the first page in document order; with no
    // page at all it stays empty.
    if (m_defaultTopic.isEmpty() || !contains(m_defaultTopic)) {
        m_defaultTopic.clear();
        for (const QString &name : m_names)
            if (name.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive)
                || name.endsWith(QLatin1String(".html"), Qt::CaseInsensitive)) {
                m_defaultTopic = name;
                break;
            }
    }
}
