/*
 * Builds the whole stream in a single byte array, strictly front to back. The write method copies
 * the header, sets its version and counts from the containers, then passes one appending helper
 * through the dictionary and object functions. Nothing is patched afterwards, so each count or
 * size has to be settled before the data it describes. Objects that hold others are written by
 * recursion, members directly after their group's own record and blocks.
 */
#include "MapStreamWriter.h"

#include "MapObjects.h"
#include "XemDictionary.h"
#include "platform/Cp1251.h"

#include <cstring>

namespace {

// Sum of the fixed fields writeObject puts before the optional blocks; it serves only the size
// estimate in write.
constexpr int kRecordSize = 56;
constexpr int kDictNameCapacity = 40;

// Appends little-endian values to the stream being built.
class Out
{
public:
    explicit Out(QByteArray &bytes) : m_bytes(bytes) {}

    // Callers name the type explicitly: it fixes the width in the stream, and passing by value
    // copies a packed field instead of binding a reference to it.
    template <typename T>
    void put(T value)
    {
        m_bytes.append(reinterpret_cast<const char *>(&value), sizeof(T));
    }
    void bytes(const void *data, qsizetype size)
    {
        if (size > 0)
            m_bytes.append(static_cast<const char *>(data), size);
    }
    void zeros(qsizetype size) { m_bytes.append(size, '\0'); }

private:
    QByteArray &m_bytes;
};

void writeDictionary(Out &out, const XemDictionary &dict)
{
    for (const XemDictionary::Entry &e : dict.entries()) {
        // One entry takes 43 bytes: a 2-byte id, a length byte and 40 characters. Longer names are
        // cut and shorter ones zero-filled by setBytes.
        TXemShortString<kDictNameCapacity> name;
        name.setBytes(cp1251::encode(e.name));
        out.put<int16_t>(e.id);
        out.bytes(&name, sizeof(name));
    }
}

// Bytes of plain shape data (points, text or note record) that the record can supply.
int plainShapeSize(const TXemMapObjectMem &rec)
{
    // Without data the size is 0 whatever PointCount says, and writeObject then stores a count of
    // 0 to match.
    if (!rec.ShapeData || rec.PointCount <= 0)
        return 0;
    return ObjectDataSize(rec);
}

void writeObject(Out &out, const TXemMapObjectMem &rec)
{
    const int kind = rec.Kind;
    const TXemMapList *list = xem::members(rec);
    const TXemMapBitmap *bmp = xem::bitmap(rec);
    const bool plain = isPointKind(kind) || kind == cText || kind == cZametka;

    // The stored count must agree with what follows. A group takes it from its member list, so a
    // stale PointCount of 5 with three members is written as 3.
    int32_t pointCount = rec.PointCount;
    if (kind == cGroup)
        pointCount = list ? int32_t(list->size()) : 0;
    else if (plain && plainShapeSize(rec) == 0)
        pointCount = 0;

    // The flags come from the pointers, not from HasAddress and HasExtra, so a flag of 1 is always
    // followed by its block.
    const bool hasAddress = rec.AddressBlock != nullptr;
    const bool hasExtra = rec.ExtraBlock != nullptr;

    out.put<int32_t>(rec.ID);
    out.put<int32_t>(rec.Reserved1);
    out.put<uint8_t>(rec.Reserved2);
    out.put<float>(rec.CentreX);
    out.put<float>(rec.CentreY);
    out.put<int32_t>(rec.Ploskost);
    out.put<int32_t>(rec.Category);
    out.put<uint8_t>(rec.Locked);
    out.put<uint8_t>(rec.Kind);
    out.put<int32_t>(pointCount);
    out.put<uint8_t>(rec.Alpha);
    const TXemMapPen pen = rec.Pen;
    out.bytes(&pen, sizeof(pen));
    const TXemMapBrush brush = rec.Brush;
    out.bytes(&brush, sizeof(brush));
    out.put<uint8_t>(hasAddress ? 1 : 0);
    out.put<uint8_t>(hasExtra ? 1 : 0);
    out.put<float>(rec.HeightObject);

    if (hasAddress)
        out.bytes(rec.AddressBlock, sizeof(TXemMapAddress));
    if (hasExtra)
        out.bytes(rec.ExtraBlock, kExtraBlockSize);

    if (kind == cGroup) {
        if (list)
            for (const TXemMapObjectMem *member : *list)
                writeObject(out, *member);
    } else if (kind == cBitmap) {
        // Picture header: corners, Format, Transparent, TransparentColor, PictureSize; then the picture.
        if (bmp) {
            out.bytes(bmp->Corners, sizeof(bmp->Corners));
            out.put<uint8_t>(bmp->Format);
            out.put<uint8_t>(bmp->Transparent);
            out.put<int32_t>(bmp->TransparentColor);
            const QByteArray *picture = bmp->Picture;
            out.put<int32_t>(picture ? int32_t(picture->size()) : 0);
            if (picture)
                out.bytes(picture->constData(), picture->size());
        } else {
            // A picture object without shape data still gets its full header, 32 + 1 + 1 + 4 + 4 =
            // 42 zero bytes, whose PictureSize of 0 means no picture bytes follow.
            out.zeros(kBitmapDataSize);
        }
    } else if (plain) {
        out.bytes(rec.ShapeData, plainShapeSize(rec));
    }
}

} // namespace

QByteArray MapStreamWriter::write(const TKartoidHeader &header, const XemDictionary &streets,
                                  const XemDictionary &towns, const TXemMapList &objects)
{
    QByteArray bytes;
    // Only an estimate to save reallocations: 2 streets, 1 town and 10 objects reserve 615 + 129 +
    // 1200 = 1944 bytes, and the array still grows if needed.
    bytes.reserve(qsizetype(sizeof(TKartoidHeader)) + (streets.count() + towns.count()) * 43
                  + qsizetype(objects.size()) * (kRecordSize + 64));
    Out out(bytes);

    TKartoidHeader h = header;
    h.Version = kVersion;
    h.ObjectCount = int32_t(objects.size());
    h.StreetCount = streets.count();
    h.TownCount = towns.count();
    out.bytes(&h, sizeof(h));
    // An object count of 0 ends the stream after the header.
    if (objects.empty())
        return bytes;

    writeDictionary(out, streets);
    writeDictionary(out, towns);
    for (const TXemMapObjectMem *rec : objects)
        writeObject(out, *rec);
    return bytes;
}
