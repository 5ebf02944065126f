/*
 * Reads a stored map, format versions 1 to 14, from a byte buffer into a header, two name
 * dictionaries and a list of object records in the current in-memory form. read() runs the stages
 * in stream order, because each one starts where the one before stopped: header, streets, towns,
 * objects. The version found by readHeader picks the sizes and branches of the later steps.
 * readObject takes the fixed record, then address, extra block and shape, and reaches itself again
 * through readGroup for members. A failure is either Damaged, which loses one object, or Stop,
 * which ends the reading unless a version 4 group confines it.
 */
#include "MapStreamReader.h"

#include "MapArena.h"
#include "MapObjects.h"
#include "XemDictionary.h"
#include "platform/Cp1251.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Offsets of the stored header, versions 1..9, where they differ from the current form.
constexpr int kOldHeaderCommon = 582; // header text .. NextId are laid out as in the current form
// Four 4-byte fields from 586 end at 602, the whole header of versions 1..8. The two town fields
// below follow at 602 and end at 610, so only a version 9 header holds them.
constexpr int kOldXWind = 586, kOldYWind = 590, kOldStreetCount = 594, kOldNextStreetId = 598;
constexpr int kOldTownCount = 602, kOldNextTownId = 606;
constexpr int kVersionOffset = 41;

// 2 bytes of id, 1 length byte and 40 characters make 43.
constexpr int kDictEntrySize = 43; // SmallInt id, ShortString[40]
constexpr int kDictNameCapacity = 40;

// Old text record of versions 1..7: X, Y, angle, font choice, Integer size, ShortString[70].
constexpr int kOldTextSize = 88;
// The string starts at offset 17, so its length byte and 70 characters end at 88, the record size
// above.
constexpr int kOldTextCapacity = 70;
// Old note records: 330 bytes in versions 5..7 (library and icon names), 272 bytes in 1..4 (icon number).
constexpr int kOldNoteSize5 = 330;
// In both note forms the text closes the record: 74 + 1 + 255 = 330 and 16 + 1 + 255 = 272.
constexpr int kOldNoteSize1 = 272;
constexpr int kNoteTextCapacity = 255;

// Picture header: four corners, Format, [Transparent, TransparentColor,] PictureSize.
constexpr int kPictureHeader12 = 37;
// The two fields that version 12 lacks take 1 + 4 bytes, hence 42 against 37, and they move
// PictureSize from offset 33 to 38.
constexpr int kPictureHeader13 = 42;
constexpr int kPictureCornersSize = 32;

// Font size inside the stored text record (Integer up to version 12, Single from 13).
constexpr int kTextSizeOffset = 13;

// No length is passed, so nothing can be checked here: the caller must already hold a block that
// covers offset + sizeof(T).
template <typename T>
T at(const char *block, size_t offset)
{
    return ByteReader::at<T>(block, offset);
}

// Lets every early return in readObject free a half-filled record together with the blocks already
// hung on it.
struct RecordDeleter {
    void operator()(TXemMapObjectMem *rec) const { xem::freeObject(rec); }
};
using RecordPtr = std::unique_ptr<TXemMapObjectMem, RecordDeleter>;

// A stored ShortString[capacity] at `src`, widened into a ShortString[N].
template <int N>
TXemShortString<N> widenShortString(const char *src, int capacity)
{
    // Clearing the whole string first leaves zeros behind the text instead of stray memory. The
    // length is cut to the smaller of both capacities: a stored length of 9 with capacity 6 copies
    // 6 characters.
    TXemShortString<N> out;
    std::memset(&out, 0, sizeof(out));
    const int len = std::min<int>(uint8_t(src[0]), std::min(capacity, N));
    out.Len = uint8_t(len);
    std::memcpy(out.Chars, src + 1, size_t(len));
    return out;
}

// Characters of a stored ShortString[capacity] at `src` (a length beyond the capacity is cut).
QByteArray shortStringBytes(const char *src, int capacity)
{
    return QByteArray(src + 1, std::min<int>(uint8_t(src[0]), capacity));
}

// Leading and trailing blanks and control characters removed.
QByteArray trimmedBytes(const QByteArray &bytes)
{
    // The casts to uint8_t matter: where char is signed, Cyrillic letters of the code page (0x80
    // and up) would be negative, compare below the blank and be trimmed away.
    qsizetype begin = 0, end = bytes.size();
    while (begin < end && uint8_t(bytes[begin]) <= ' ')
        ++begin;
    while (end > begin && uint8_t(bytes[end - 1]) <= ' ')
        --end;
    return bytes.mid(begin, end - begin);
}

// Degrees to tenths of a degree, wrapping like the 32-bit arithmetic of the format.
int32_t timesTen(int32_t angle)
{
    // The product is formed unsigned because signed overflow is undefined in C++. 90 gives 900,
    // while 429496730 gives 4294967300, which wraps to 4.
    return int32_t(uint32_t(angle) * 10u);
}

} // namespace

MapStreamReader::MapStreamReader(const char *data, size_t size) : m_in(data, size) {}

// Returns 0 for an unknown version, which is how readHeader recognises a stream it must refuse. A
// new version needs an entry here and in recordSize and addressSize.
int MapStreamReader::headerSize(int version)
{
    if (version >= 1 && version <= 8)
        return 602;
    if (version == 9)
        return 610;
    if (version >= 10 && version <= 14)
        return int(sizeof(TKartoidHeader));
    return 0;
}

// Bytes of the fixed part of an object. From version 8 on it is 31 + 13 (pen) + 5 (brush) + 2
// flags = 51; version 11 adds a 4-byte height (55) and version 12 an alpha byte (56). read() and
// readGroup divide by this value, so it must not be 0 for a version that headerSize accepts.
int MapStreamReader::recordSize(int version)
{
    if (version >= 1 && version <= 3)
        return 70;
    if (version >= 4 && version <= 7)
        return 83;
    if (version >= 8 && version <= 10)
        return 51;
    if (version == 11)
        return 55;
    if (version >= 12 && version <= 14)
        return 56;
    return 0;
}

// The sums follow the fields in readAddress: 2 + 1 + 4 = 7, then 2 + 1 + 6 = 9, then two such
// pairs for 18, and a leading 2-byte town id for 20.
int MapStreamReader::addressSize(int version)
{
    if (version >= 1 && version <= 3)
        return 7;
    if (version >= 4 && version <= 6)
        return 9;
    if (version >= 7 && version <= 8)
        return 18;
    if (version >= 9 && version <= 13)
        return 20;
    if (version == 14)
        return int(sizeof(TXemMapAddress));
    return 0;
}

// Appends to the target's lists and reports through the result how far it came; objects read
// before a stop stay in the list. The limit counts top-level objects and applies to version 14
// only.
MapStreamResult MapStreamReader::read(MapStreamTarget &target, int limit, const MapStreamCallbacks &callbacks)
{
    Q_ASSERT(target.header && target.streets && target.towns && target.objects);
    // The records of one map lie together, in list order.
    const xem::BulkAllocation together;
    // Result and position are reset, so a second call on the same reader starts afresh.
    m_result = MapStreamResult();
    m_callbacks = &callbacks;
    m_in.seek(0);

    TKartoidHeader &header = *target.header;
    // readHeader writes to the header only once it has all its bytes, so after a failure the
    // caller finds zeros and a scale of 100.
    std::memset(&header, 0, sizeof(header));
    header.Scale = 100.0;
    if (!readHeader(header))
        return m_result;
    m_result.headerRead = true;

    // The list grows once: room for the declared objects, but never more than the bytes can hold.
    const int declared = header.ObjectCount;
    // The version is known to be supported here, so the divisor is not 0. With 5600 bytes left in
    // version 14 at most 100 records fit, and a header that declares a million objects reserves
    // room for 100 plus the spare 100.
    const size_t room = m_in.remaining() / size_t(recordSize(m_version));
    const size_t expected = declared > 0 ? std::min(size_t(declared), room) : 0;
    target.objects->reserve(target.objects->size() + expected + 100);

    // With no objects declared the dictionaries are not read either and bodyRead stays false. A
    // negative count passes on: versions 1..3 ignore the number, and in the others the object loop
    // runs zero times.
    if (declared == 0)
        return m_result;
    m_result.bodyRead = true;

    // Headers before version 9 have a town count of 0, so the second call then returns without
    // taking bytes.
    readDictionary(header.StreetCount, *target.streets);
    readDictionary(header.TownCount, *target.towns);

    // Tells the loops below whether to go on. After Damaged the next record is tried from the
    // current position; after Stop there is no position to continue from.
    auto readTopLevel = [&]() -> bool {
        TXemMapObjectMem *rec = nullptr;
        switch (readObject(0, rec)) {
        case Status::Stop:
            m_result.truncated = true;
            return false;
        case Status::Damaged:
            ++m_result.objectsDamaged;
            return true;
        case Status::Ok:
            break;
        }
        // The record was released by readObject, so from here the list holds the only pointer to
        // it.
        target.objects->push_back(rec);
        ++m_result.objectsRead;
        if (callbacks.progress)
            callbacks.progress(m_result.objectsRead);
        return true;
    };

    if (m_version <= 3) {
        // These versions have no usable object count: objects follow until the stream ends.
        while (!m_in.atEnd() && readTopLevel()) {
        }
    } else {
        // With 500 declared and a limit of 10 the loop ends after 10 records, damaged ones
        // included. The unread rest does not count as truncated.
        int64_t count = declared;
        if (m_version == 14 && limit >= 1)
            count = std::min<int64_t>(count, limit);
        for (int64_t i = 0; i < count; ++i)
            if (!readTopLevel())
                break;
    }

    // Damaged, cut off or limited objects are not in the list, so the declared number is replaced
    // by the list's size. Older versions keep the number they were stored with.
    if (m_version == 14)
        header.ObjectCount = int(target.objects->size());
    return m_result;
}

// The header's size depends on the version stored inside it, so the version is peeked at first and
// the position set back before the whole block is taken. Fewer than 45 bytes or an unknown version
// fail without the truncated flag; it is set only when a known version's header does not fit.
bool MapStreamReader::readHeader(TKartoidHeader &header)
{
    if (m_in.remaining() < size_t(kVersionOffset + 4))
        return false;
    int32_t version = 0;
    m_in.seek(kVersionOffset);
    m_in.read(version);
    m_in.seek(0);
    const int size = headerSize(version);
    if (size == 0)
        return false;
    m_version = version;
    m_result.version = version;
    const char *p = m_in.take(size_t(size));
    if (!p) {
        m_result.truncated = true;
        return false;
    }
    // These versions store the header exactly as the struct lies in memory, so a change to
    // TKartoidHeader changes what can be read.
    if (version >= 10) {
        std::memcpy(&header, p, sizeof(header));
        return true;
    }
    // Only the first 582 bytes match the current struct. The fields behind them sit elsewhere and
    // are set one by one.
    std::memcpy(&header, p, kOldHeaderCommon);
    header.Reserved2 = 0;
    header.Scale = 100.0;
    header.XWind = at<float>(p, kOldXWind);
    header.YWind = at<float>(p, kOldYWind);
    header.StreetCount = at<int32_t>(p, kOldStreetCount);
    header.NextStreetId = at<int32_t>(p, kOldNextStreetId);
    if (version == 9) {
        header.TownCount = at<int32_t>(p, kOldTownCount);
        header.NextTownId = at<int32_t>(p, kOldNextTownId);
    } else {
        header.TownCount = 0;
        header.NextTownId = 0;
    }
    header.Reserved3 = 0;
    return true;
}

void MapStreamReader::readDictionary(int count, XemDictionary &dict)
{
    if (count <= 0)
        return;
    // Only whole entries are read: a count of 100 with 430 bytes left yields 10 entries and marks
    // the result truncated.
    const size_t available = m_in.remaining() / kDictEntrySize;
    const size_t n = std::min(size_t(count), available);
    if (n < size_t(count))
        m_result.truncated = true;

    std::vector<XemDictionary::Entry> entries;
    entries.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        // Cannot come back null, because n was cut to the entries that fit.
        const char *p = m_in.take(kDictEntrySize);
        // Names are normalized before sorting, so spellings that normalize alike become neighbours
        // and the stable order decides between them.
        const int16_t id = at<int16_t>(p, 0);
        const int len = std::min<int>(uint8_t(p[2]), kDictNameCapacity);
        entries.push_back({XemDictionary::normalize(cp1251::decode(p + 3, len)), id});
    }
    // Sorted insertion keeps the load linear in the dictionary size; the stable order lets the
    // first entry with a given name win, as entry-by-entry insertion would.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const XemDictionary::Entry &a, const XemDictionary::Entry &b) { return a.name < b.name; });
    for (const XemDictionary::Entry &e : entries)
        dict.add(e.name, e.id);
}

// Leaves `out` null unless it returns Ok, when the caller takes ownership of the record. The parts
// must be taken in this order, as nothing in the stream marks where each begins.
MapStreamReader::Status MapStreamReader::readObject(int depth, TXemMapObjectMem *&out)
{
    out = nullptr;
    const char *p = m_in.take(size_t(recordSize(m_version)));
    if (!p)
        return Status::Stop;

    RecordPtr holder(xem::allocRecord());
    TXemMapObjectMem &rec = *holder;
    // The pen width is an Integer up to version 12 and a Single from 13 on.
    const bool penWidthIsInt = m_version <= 12;
    int32_t penWidthInt = 0;

    if (m_version >= 8) {
        rec.ID = at<int32_t>(p, 0);
        rec.Reserved1 = at<int32_t>(p, 4);
        rec.Reserved2 = at<uint8_t>(p, 8);
        rec.CentreX = at<float>(p, 9);
        rec.CentreY = at<float>(p, 13);
        rec.Ploskost = at<int32_t>(p, 17);
        rec.Category = at<int32_t>(p, 21);
        rec.Locked = at<uint8_t>(p, 25);
        rec.Kind = at<uint8_t>(p, 26);
        rec.PointCount = at<int32_t>(p, 27);
        // The optional alpha byte shifts all that follows, hence a running offset. Up to version
        // 11 the pen is at 31, the brush at 44, the flags at 49 and the height (version 11) at 51;
        // from version 12 on each lies one byte later.
        size_t o = 31;
        if (m_version >= 12)
            rec.Alpha = at<uint8_t>(p, o++);
        else
            rec.Alpha = 255;
        rec.Pen.Color = at<int32_t>(p, o);
        rec.Pen.Style = at<uint8_t>(p, o + 4);
        if (penWidthIsInt)
            penWidthInt = at<int32_t>(p, o + 5);
        else
            rec.Pen.Width = at<float>(p, o + 5);
        rec.Pen.Flags = at<int32_t>(p, o + 9);
        o += sizeof(TXemMapPen);
        rec.Brush.Color = at<int32_t>(p, o);
        rec.Brush.Style = at<uint8_t>(p, o + 4);
        o += sizeof(TXemMapBrush);
        rec.HasAddress = at<uint8_t>(p, o);
        rec.HasExtra = at<uint8_t>(p, o + 1);
        o += 2;
        rec.HeightObject = m_version >= 11 ? at<float>(p, o) : 0.0f;
    } else if (m_version >= 4) {
        // The in-memory record's first 83 bytes, in its own order (stored corners included).
        std::memcpy(&rec, p, 83);
        // The copy above put an integer's bits into the float Width, where 1 would read as about
        // 1.4e-45. The number is fetched again as an integer and converted below, after all three
        // layouts.
        penWidthInt = at<int32_t>(p, offsetof(TXemMapObjectMem, Pen) + 5);
        rec.HeightObject = 0.0f;
        rec.Alpha = 255;
    } else {
        rec.ID = at<int32_t>(p, 0);
        std::memcpy(rec.Corners, p + 4, sizeof(rec.Corners));
        rec.Ploskost = at<int32_t>(p, 36);
        rec.Category = at<int32_t>(p, 40);
        rec.Locked = at<uint8_t>(p, 44);
        rec.Kind = at<uint8_t>(p, 45);
        rec.PointCount = at<int32_t>(p, 46);
        rec.Pen.Color = at<int32_t>(p, 50);
        rec.Pen.Style = at<uint8_t>(p, 54);
        penWidthInt = at<int32_t>(p, 55);
        rec.Pen.Flags = at<int32_t>(p, 59);
        rec.Brush.Color = at<int32_t>(p, 63);
        rec.Brush.Style = at<uint8_t>(p, 67);
        rec.HasAddress = at<uint8_t>(p, 68);
        rec.HasExtra = at<uint8_t>(p, 69);
        rec.Reserved1 = -1;
        rec.Reserved2 = 0;
        rec.HeightObject = 0.0f;
        rec.Alpha = 255;
    }
    if (penWidthIsInt)
        rec.Pen.Width = float(penWidthInt);

    // Any non-zero flag means the block follows in the stream; once it is read the flag is stored
    // as 1.
    if (rec.HasAddress) {
        if (!readAddress(rec))
            return Status::Stop;
    }
    if (rec.HasExtra) {
        // Taken before the allocation, so a stream that ends here allocates nothing for it.
        const char *extra = m_in.take(kExtraBlockSize);
        if (!extra)
            return Status::Stop;
        rec.ExtraBlock = static_cast<uint8_t *>(xem::allocBlock(kExtraBlockSize));
        std::memcpy(rec.ExtraBlock, extra, kExtraBlockSize);
        rec.HasExtra = 1;
    }

    // The shape comes last and its size depends on Kind and PointCount from above. Group members
    // are finished inside this call, so calcBounds has seen them before it gets the group.
    const Status shape = readShape(rec, depth);
    if (shape != Status::Ok)
        return shape;

    if (m_version <= 3) {
        // Local centre: a text turns about its anchor corner, everything else about its box middle.
        if (rec.Kind == cText) {
            rec.CentreX = rec.Corners[0].X;
            rec.CentreY = rec.Corners[0].Y;
        } else {
            float minX, minY, maxX, maxY;
            xem::cornerBox(rec, minX, minY, maxX, maxY);
            // Minimum plus half the extent: a box from 10 to 30 has its centre at 20.
            rec.CentreX = minX + std::abs(minX - maxX) / 2;
            rec.CentreY = minY + std::abs(minY - maxY) / 2;
        }
    }
    // Streams before version 8 carry their corners; later ones are measured here.
    if (m_version >= 8 && m_callbacks->calcBounds)
        m_callbacks->calcBounds(rec);

    // Past the last possible failure, so the holder gives up the record and no longer frees it.
    out = holder.release();
    return Status::Ok;
}

// Returns false only when the block does not fit in the remaining bytes; the record then gets no
// address block.
bool MapStreamReader::readAddress(TXemMapObjectMem &rec)
{
    const char *p = m_in.take(size_t(addressSize(m_version)));
    if (!p)
        return false;
    auto *address = static_cast<TXemMapAddress *>(xem::allocBlock(sizeof(TXemMapAddress)));
    if (m_version == 14) {
        std::memcpy(address, p, sizeof(TXemMapAddress));
    } else {
        // Older blocks hold fewer fields and shorter house numbers; what is missing reads as none.
        address->TownId = -1;
        address->Street1Id = -1;
        if (m_version >= 9) {
            address->TownId = at<int16_t>(p, 0);
            address->StreetId = at<int16_t>(p, 2);
            // A house number of capacity 6 takes 7 bytes with its length byte, so the second
            // street follows at 4 + 7 = 11 and its house number at 13, ending at 20.
            address->House = widenShortString<12>(p + 4, 6);
            address->Street1Id = at<int16_t>(p, 11);
            address->House1 = widenShortString<12>(p + 13, 6);
        } else if (m_version >= 7) {
            address->StreetId = at<int16_t>(p, 0);
            address->House = widenShortString<12>(p + 2, 6);
            address->Street1Id = at<int16_t>(p, 9);
            address->House1 = widenShortString<12>(p + 11, 6);
        } else if (m_version >= 4) {
            address->StreetId = at<int16_t>(p, 0);
            address->House = widenShortString<12>(p + 2, 6);
        } else {
            address->StreetId = at<int16_t>(p, 0);
            address->House = widenShortString<12>(p + 2, 4);
        }
    }
    rec.AddressBlock = address;
    rec.HasAddress = 1;
    return true;
}

// Kinds with a layout of their own go to their readers. The rest is copied raw and then, for older
// versions, converted in place to the current form.
MapStreamReader::Status MapStreamReader::readShape(TXemMapObjectMem &rec, int depth)
{
    const int kind = rec.Kind;
    switch (kind) {
    case cGroup:
        return readGroup(rec, depth);
    case cBitmap:
        return readPicture(rec);
    case cText:
        if (m_version <= 7)
            return readOldText(rec);
        break;
    case cZametka:
        if (m_version <= 7)
            return readOldNote(rec);
        break;
    default:
        break;
    }

    // PointCount counts points for the point kinds but bytes for texts and notes; other kinds keep
    // 0 and read nothing. 64 bits are needed, since 300,000,000 points of two floats are
    // 2,400,000,000 bytes.
    int64_t bytes = 0;
    if (isPointKind(kind) || kind == cText || kind == cZametka) {
        if (rec.PointCount < 0)
            return Status::Damaged;
        bytes = isPointKind(kind) ? int64_t(rec.PointCount) * int64_t(sizeof(TXemPoint)) : rec.PointCount;
    }
    const Status status = readRawShape(rec, bytes);
    if (status != Status::Ok)
        return status;

    // Both forms of the size take 4 bytes, so the integer 12 is replaced by 12.0 without moving
    // the text behind it. The length test makes sure the block reaches offset 17.
    if (kind == cText && m_version <= 12 && rec.PointCount >= kTextSizeOffset + 4) {
        const float size = float(at<int32_t>(static_cast<const char *>(rec.ShapeData), kTextSizeOffset));
        std::memcpy(static_cast<char *>(rec.ShapeData) + kTextSizeOffset, &size, sizeof(size));
    }
    if (kind == cEllipse && m_version <= 11 && rec.PointCount == 2) {
        // A two-point ellipse is its box's opposite corners: store all four.
        const TXemPoint *two = static_cast<const TXemPoint *>(rec.ShapeData);
        // The values are copied out because the block that `two` points into is freed below.
        // Points (0,0) and (10,4) become (0,0), (10,0), (10,4), (0,4), in order around the box.
        const float x0 = two[0].X, y0 = two[0].Y, x1 = two[1].X, y1 = two[1].Y;
        auto *four = static_cast<TXemPoint *>(xem::allocBlock(4 * sizeof(TXemPoint)));
        four[0] = {x0, y0};
        four[1] = {x1, y0};
        four[2] = {x1, y1};
        four[3] = {x0, y1};
        xem::freeBlock(rec.ShapeData);
        rec.ShapeData = four;
        rec.PointCount = 4;
    }
    return Status::Ok;
}

MapStreamReader::Status MapStreamReader::readRawShape(TXemMapObjectMem &rec, int64_t bytes)
{
    if (bytes <= 0)
        return Status::Ok;
    // Checked before allocating, so a length the stream cannot hold never becomes a memory
    // request.
    if (uint64_t(bytes) > m_in.remaining())
        return Status::Stop;
    const char *p = m_in.take(size_t(bytes));
    rec.ShapeData = xem::allocBlock(size_t(bytes));
    std::memcpy(rec.ShapeData, p, size_t(bytes));
    return Status::Ok;
}

// The stored PointCount is a byte length up to version 4 and a number of members from version 5
// on. After Ok it is always the number of members in the list.
MapStreamReader::Status MapStreamReader::readGroup(TXemMapObjectMem &rec, int depth)
{
    const int32_t count = rec.PointCount;
    if (count < 0)
        return Status::Damaged;
    if (m_version <= 3) {
        // These versions have no groups; step over the bytes its PointCount claims and drop it.
        return m_in.skip(size_t(count)) ? Status::Damaged : Status::Stop;
    }
    // The depth limit bounds the recursion between readObject and this method. Version 4 can still
    // step over the group, as its byte length is known.
    if (depth >= kMaxGroupDepth) {
        if (m_version == 4)
            return m_in.skip(size_t(count)) ? Status::Damaged : Status::Stop;
        return Status::Stop; // the end of a too-deep group cannot be found without following it
    }

    auto *list = new TXemMapList;
    rec.ShapeData = list; // owned by the record from here on, freed with it on failure

    if (m_version == 4) {
        // PointCount is the byte length of the members.
        size_t outer = 0;
        // Narrows the reader to the group's bytes, so the loop's atEnd() and each member's reads
        // stop at the group's end instead of running into the next object.
        if (!m_in.pushLimit(size_t(count), outer))
            return Status::Stop;
        const size_t groupEnd = m_in.limit();
        bool damaged = false;
        while (!m_in.atEnd()) {
            TXemMapObjectMem *member = nullptr;
            const Status status = readObject(depth + 1, member);
            if (status == Status::Ok) {
                list->push_back(member);
            } else if (status == Status::Damaged) {
                ++m_result.objectsDamaged;
            } else {
                // Unlike in later versions a member's Stop does not end the whole read: the
                // group's end is known, so only this group is dropped, with the members it already
                // had.
                damaged = true; // a member runs past the group's end
                break;
            }
        }
        // The outer limit must be back before the return, or the rest of the map would be cut off
        // at this group. The seek then lands behind the group wherever its members stopped.
        m_in.restoreLimit(outer);
        m_in.seek(groupEnd);
        if (damaged)
            return Status::Damaged;
    } else {
        // Same bound as in read(): the stored count alone must not decide how much is reserved.
        const size_t room = m_in.remaining() / size_t(recordSize(m_version));
        list->reserve(std::min(size_t(count), room));
        for (int32_t i = 0; i < count; ++i) {
            TXemMapObjectMem *member = nullptr;
            const Status status = readObject(depth + 1, member);
            // Without a byte length there is no way to find what follows the group, so Stop passes
            // up through all levels. The list goes with the record.
            if (status == Status::Stop)
                return Status::Stop;
            if (status == Status::Damaged) {
                ++m_result.objectsDamaged;
                continue;
            }
            list->push_back(member);
        }
    }
    // Skipped members are not in the list, and version 4 had a byte length here.
    rec.PointCount = int32_t(list->size());
    return Status::Ok;
}

MapStreamReader::Status MapStreamReader::readPicture(TXemMapObjectMem &rec)
{
    auto *bmp = static_cast<TXemMapBitmap *>(xem::allocBlock(sizeof(TXemMapBitmap)));
    // Set before the record owns the block, so a return before the picture is read leaves null and
    // not a stray pointer.
    bmp->Picture = nullptr;
    rec.ShapeData = bmp; // owned by the record from here on

    if (m_version <= 11) {
        // No picture header in these versions: the 42-byte shape data only; its picture
        // reference has no meaning outside the program that wrote it.
        const char *p = m_in.take(kBitmapDataSize);
        if (!p)
            return Status::Stop;
        std::memcpy(bmp->Corners, p, kPictureCornersSize);
        bmp->Format = at<uint8_t>(p, 32);
        bmp->Transparent = at<uint8_t>(p, 33);
        bmp->TransparentColor = at<int32_t>(p, 34);
        return Status::Ok;
    }

    const char *p = m_in.take(m_version == 12 ? kPictureHeader12 : kPictureHeader13);
    if (!p)
        return Status::Stop;
    std::memcpy(bmp->Corners, p, kPictureCornersSize);
    bmp->Format = at<uint8_t>(p, 32);
    int32_t pictureSize;
    if (m_version == 12) {
        // Version 12 stores neither field: the picture is opaque and the colour is set to white.
        bmp->Transparent = 0;
        bmp->TransparentColor = 0xFFFFFF;
        pictureSize = at<int32_t>(p, 33);
    } else {
        bmp->Transparent = at<uint8_t>(p, 33);
        bmp->TransparentColor = at<int32_t>(p, 34);
        pictureSize = at<int32_t>(p, 38);
    }
    // Tested before the cast, as -1 turned into size_t would be an enormous length.
    if (pictureSize < 0)
        return Status::Damaged;
    const char *picture = m_in.take(size_t(pictureSize));
    if (!picture)
        return Status::Stop;
    // The bytes are copied, so the picture does not depend on the input buffer. A size of 0 gives
    // an empty array, not a null pointer.
    bmp->Picture = new QByteArray(picture, pictureSize);
    return Status::Ok;
}

// Unpacks the fixed 88-byte record and lets storeText write it into the object in the current
// form, so later code meets one text layout only.
MapStreamReader::Status MapStreamReader::readOldText(TXemMapObjectMem &rec)
{
    const char *p = m_in.take(kOldTextSize);
    if (!p)
        return Status::Stop;
    TXemMapText text;
    text.X = at<float>(p, 0);
    text.Y = at<float>(p, 4);
    const int32_t angle = at<int32_t>(p, 8);
    // Angles are whole degrees up to version 5 and tenths of a degree from version 6 on.
    text.Angle = m_version <= 5 ? timesTen(angle) : angle;
    text.FontIndex = at<uint8_t>(p, 12);
    text.FontSize = float(at<int32_t>(p, 13));
    // Trimming works on the stored single bytes, before they are decoded to Unicode.
    text.Text = cp1251::decode(trimmedBytes(shortStringBytes(p + 17, kOldTextCapacity)));
    xem::storeText(rec, text);
    return Status::Ok;
}

MapStreamReader::Status MapStreamReader::readOldNote(TXemMapObjectMem &rec)
{
    TXemMapZametka note;
    if (m_version >= 5) {
        const char *p = m_in.take(kOldNoteSize5);
        if (!p)
            return Status::Stop;
        note.X = at<float>(p, 0);
        note.Y = at<float>(p, 4);
        // Each name takes 31 bytes with its length byte: the first covers 8..38, the second
        // 39..69. The text's length byte is at 74.
        note.NameLib = cp1251::decode(shortStringBytes(p + 8, 30));
        note.NamePic = cp1251::decode(shortStringBytes(p + 39, 30));
        note.Text = cp1251::decode(shortStringBytes(p + 74, kNoteTextCapacity));
    } else {
        const char *p = m_in.take(kOldNoteSize1);
        if (!p)
            return Status::Stop;
        note.X = at<float>(p, 0);
        note.Y = at<float>(p, 4);
        // Versions 1..4 name no library and give the icon as a number, so 7 becomes the picture
        // name "7" in the library "DEFAULT".
        note.NameLib = QStringLiteral("DEFAULT");
        note.NamePic = QString::number(at<int32_t>(p, 8));
        note.Text = cp1251::decode(shortStringBytes(p + 16, kNoteTextCapacity));
    }
    xem::storeNote(rec, note);
    return Status::Ok;
}
