/*
 * Turns the bytes of a file into a map stream with a known version, trying a plain stream first,
 * then a raw-deflate blob, then a database record that may hold either. decodeMapBytes works on
 * bytes alone, while readMapFile adds the disk access, the database fallback and the path in the
 * message. Failures come back as false plus a text for the user. loadMapFile is meant for a
 * MapFile whose decoding returned true, because a failed decode leaves the structure empty.
 */
#include "MapFile.h"

#include "ByteReader.h"
#include "MapModel.h"
#include "MapDatabase.h"
#include "MapStreamReader.h"
#include "RawDeflate.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Offset of the version number in every header form, and the bytes needed to read it.
constexpr int kVersionOffset = 41;
constexpr int kVersionEnd = kVersionOffset + 4;

// Callers compare the size with kVersionEnd (41 + 4 = 45 bytes) first. The number is unchecked and
// may be anything until headerSize accepts it.
int rawVersion(const QByteArray &bytes)
{
    return ByteReader::at<int32_t>(bytes.constData(), kVersionOffset);
}

} // namespace

int mapStreamVersion(const QByteArray &bytes)
{
    if (bytes.size() < kVersionEnd)
        return 0;
    const int version = rawVersion(bytes);
    const int headerSize = MapStreamReader::headerSize(version);
    // Zero means "not a stream", which lets decodeMapBytes test the result directly in its if
    // conditions.
    return headerSize > 0 && bytes.size() >= headerSize ? version : 0;
}

bool decodeMapBytes(const QByteArray &bytes, MapFile &out, QString &error)
{
    // A reused object would otherwise keep its old stream or a stale deflated flag.
    out = MapFile();
    if (bytes.isEmpty()) {
        error = QStringLiteral("файл пуст");
        return false;
    }
    if (const int version = mapStreamVersion(bytes)) {
        out.stream = bytes;
        out.version = version;
        return true;
    }
    xem::InflateResult inflated = xem::rawInflate(bytes);
    if (inflated.inflated) {
        if (const int version = mapStreamVersion(inflated.data)) {
            out.stream = std::move(inflated.data);
            out.version = version;
            out.deflated = true;
            return true;
        }
        // The bytes did inflate, so the message is about the inflated data; the number at offset
        // 41 of the compressed file would mean nothing.
        if (inflated.data.size() >= kVersionEnd) {
            const int version = rawVersion(inflated.data);
            if (MapStreamReader::headerSize(version) > 0)
                error = QStringLiteral("сжатые данные распакованы, но обрезаны: заголовок карты версии %1 занимает %2 байт, распаковано %3")
                            .arg(version)
                            .arg(MapStreamReader::headerSize(version))
                            .arg(inflated.data.size());
            else
                error = QStringLiteral("неизвестная версия формата карты %1 в распакованных данных (известны версии 1..14)").arg(version);
            return false;
        }
    }
    // Reached when inflating failed or gave fewer than 45 bytes, so the file's own bytes are
    // judged instead.
    if (bytes.size() >= kVersionEnd) {
        const int version = rawVersion(bytes);
        if (MapStreamReader::headerSize(version) > 0)
            error = QStringLiteral("файл обрезан: заголовок карты версии %1 занимает %2 байт, в файле %3")
                        .arg(version)
                        .arg(MapStreamReader::headerSize(version))
                        .arg(bytes.size());
        else
            error = QStringLiteral("это не карта: неизвестная версия формата %1 по смещению 41 (известны версии 1..14), "
                                   "а распаковать файл как сжатую карту не удалось")
                        .arg(version);
        return false;
    }
    error = QStringLiteral("это не карта: %1 байт — меньше заголовка карты, и это не сжатые данные").arg(bytes.size());
    return false;
}

bool readMapFile(const QString &path, MapFile &out, QString &error)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        error = QStringLiteral("файл не найден: %1").arg(path);
        return false;
    }
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("не удалось открыть файл %1: %2").arg(path, info.isDir() ? QStringLiteral("это папка") : file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got before an error, and without this check a partial read would
    // be reported as a truncated map.
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("не удалось прочитать файл %1: %2").arg(path, file.errorString());
        return false;
    }
    // Kept apart from error so that the path can be put in front of it.
    QString why;
    if (decodeMapBytes(bytes, out, why))
        return true;
    // Neither a stream nor a blob: a publisher's database with the settings file beside it holds
    // the map in its project record.
    if (!settingsFileForDatabase(path).isEmpty()) {
        QByteArray blob;
        if (!readMapBlobFromDatabase(path, blob, error))
            return false;
        // The record goes through the same decoding as a file, so it may be compressed or plain.
        if (!decodeMapBytes(blob, out, why)) {
            error = QStringLiteral("%1, поле DATA: %2").arg(path, why);
            return false;
        }
        return true;
    }
    error = QStringLiteral("%1: %2").arg(path, why);
    return false;
}

void loadMapFile(MapModel &map, const MapFile &file)
{
    map.load(file.stream, 0, TXemTextFaces());
}
