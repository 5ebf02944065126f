/*
 * Appends the parts of a stream to one growing byte array; the writing methods return the builder,
 * so calls chain in stream order and bytes() hands over the result. The version given at
 * construction picks the layout, while the field structs carry default values that a test
 * overrides where it matters. Fixed-size parts take the length before their first byte and check
 * the growth after the last one. The caller keeps the parts in order and makes counts and flags
 * agree with what follows; pointObject does this for one whole object.
 */
#pragma once
// Builds map streams of any version byte by byte in their stored layouts, for the loader tests.
// It knows the layouts on its own (field by field, never by copying the engine's records), and
// reports a test failure when a part it writes has not the size the format gives for the version.

#include "platform/Cp1251.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace streamtest {

struct Pt {
    float x, y;
};

// objectCount, streetCount and townCount are written as given, so a test must set them to match
// the entries and objects it appends afterwards.
struct HeaderFields {
    QByteArray text = "GRADNIK MAP";
    QString name = QStringLiteral("Город");
    QString author = QStringLiteral("Автор");
    int32_t reserved1 = 7;
    uint8_t reserved2 = 9;
    int32_t mashtab = 2000;
    double date = 45000.25;
    int32_t objectCount = 0;
    int32_t nextId = 1;
    double scale = 250.0; // stored from version 10 on
    float xWind = 10.5f;
    float yWind = -20.25f;
    int32_t streetCount = 0;
    int32_t nextStreetId = 0;
    int32_t townCount = 0; // stored from version 9 on
    int32_t nextTownId = 0;
    std::optional<int32_t> version; // the builder's version unless given
};

// Fields of one object record; each version writes the fields it has.
struct RecordFields {
    // Also the seed of the extra block that pointObject writes, which gives objects with different
    // ids different extra bytes.
    int32_t id = 1;
    // This field, reserved2 and the centre are stored from version 4 on.
    int32_t reserved1 = 5;
    uint8_t reserved2 = 6;
    Pt corners[4] = {{1, 2}, {3, 2}, {3, 4}, {1, 4}}; // stored up to version 7
    float centreX = 0.5f;
    float centreY = 0.75f;
    int32_t ploskost = 3;
    int32_t category = 17;
    uint8_t locked = 1;
    uint8_t kind = 0;
    // record() writes this as given; pointObject replaces it with the real number of points.
    int32_t pointCount = 0;
    uint8_t alpha = 200; // from version 12
    int32_t penColor = 0x123456;
    uint8_t penStyle = 2;
    float penWidth = 3; // Integer up to version 12
    int32_t penFlags = 1;
    int32_t brushColor = 0x654321;
    uint8_t brushStyle = 0;
    // record() stores the two flags but not the blocks they announce. After a direct record() call
    // the caller appends address() and then extra() itself.
    uint8_t hasAddress = 0;
    uint8_t hasExtra = 0;
    float height = 4.5f; // from version 11
};

// The default house strings fit the smallest capacity, the 4 characters of versions up to 3, so
// they are stored whole in every layout.
struct AddressFields {
    int16_t town = 3;    // from version 9
    int16_t street = 12;
    QByteArray house = "12A";
    int16_t street1 = 14; // from version 7
    QByteArray house1 = "3";
};

class StreamBuilder
{
public:
    explicit StreamBuilder(int version) : m_version(version) {}

    int version() const { return m_version; }
    const QByteArray &bytes() const { return m_data; }
    qsizetype size() const { return m_data.size(); }

    // ---- primitives (little-endian) ----
    StreamBuilder &u8(int v)
    {
        // Keeps the low eight bits: 300 is stored as 44.
        m_data.append(char(uint8_t(v)));
        return *this;
    }
    StreamBuilder &i16(int v) { return le(uint16_t(int16_t(v)), 2); }
    // Takes 64 bits so that container sizes can be passed without a cast; the low 32 bits are
    // stored.
    StreamBuilder &i32(int64_t v) { return le(uint32_t(int32_t(v)), 4); }
    StreamBuilder &f32(float v)
    {
        uint32_t bits;
        // Copies the bit pattern instead of converting the value: 1.0f is 0x3F800000 and is stored
        // as 00 00 80 3F.
        std::memcpy(&bits, &v, 4);
        return le(bits, 4);
    }
    StreamBuilder &f64(double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        return le(bits, 8);
    }
    StreamBuilder &raw(const QByteArray &b)
    {
        m_data.append(b);
        return *this;
    }
    StreamBuilder &zeros(int n)
    {
        m_data.append(n, '\0');
        return *this;
    }
    // ShortString[capacity]: length byte (as given, even beyond the capacity) and capacity bytes.
    StreamBuilder &shortString(const QByteArray &chars, int capacity, int lengthByte = -1)
    {
        // The default -1 means the real length, taken before the cut to the capacity. Eight
        // characters in a capacity of 6 therefore give length byte 8 followed by six characters,
        // and an explicit lengthByte can contradict the content on purpose.
        u8(lengthByte >= 0 ? lengthByte : int(chars.size()));
        QByteArray body = chars.left(capacity);
        // Zero padding keeps the part at capacity + 1 bytes: "12A" with capacity 6 becomes 3, the
        // three characters and three zeros. The cut above keeps the count from going negative.
        body.append(capacity - body.size(), '\0');
        return raw(body);
    }
    StreamBuilder &shortText(const QString &text, int capacity) { return shortString(cp1251::encode(text), capacity); }

    // ---- header ----
    StreamBuilder &header(const HeaderFields &h)
    {
        const qsizetype start = size();
        shortString(h.text, 40);
        // An explicit version changes this stored number alone; the layout below still follows
        // m_version, so the two can be made to disagree.
        i32(h.version.value_or(m_version));
        shortText(h.name, 255);
        shortText(h.author, 255);
        i32(h.reserved1);
        u8(h.reserved2);
        i32(h.mashtab);
        f64(h.date);
        i32(h.objectCount);
        i32(h.nextId);
        if (m_version >= 10)
            f64(h.scale);
        else
            i32(0x5A5A5A5A); // four reserved bytes
        f32(h.xWind);
        f32(h.yWind);
        i32(h.streetCount);
        i32(h.nextStreetId);
        if (m_version >= 9) {
            i32(h.townCount);
            i32(h.nextTownId);
        }
        if (m_version >= 10)
            u8(0x33);
        // Version 9 adds the two town fields, 602 + 8 = 610. Version 10 widens the four reserved
        // bytes to an eight-byte scale and adds a closing byte, 610 + 4 + 1 = 615.
        expectSize(start, m_version <= 8 ? 602 : m_version == 9 ? 610 : 615, "header");
        return *this;
    }

    // Takes 43 bytes in every version: a two-byte id, a length byte and 40 characters.
    StreamBuilder &entry(int id, const QString &name)
    {
        i16(id);
        return shortText(name, 40);
    }

    // ---- object record ----
    StreamBuilder &record(const RecordFields &r)
    {
        const qsizetype start = size();
        const bool intWidth = m_version <= 12;
        // The pen takes 13 bytes in all versions, because an Integer width and a float width are
        // both four bytes long. The size check therefore cannot notice a wrong width type. The
        // Integer form drops the fraction: 2.7 is stored as 2.
        auto pen = [&] {
            i32(r.penColor);
            u8(r.penStyle);
            if (intWidth)
                i32(int32_t(r.penWidth));
            else
                f32(r.penWidth);
            i32(r.penFlags);
        };
        auto corners = [&] {
            for (const Pt &p : r.corners)
                f32(p.x).f32(p.y);
        };
        if (m_version <= 3) {
            i32(r.id);
            corners();
            i32(r.ploskost).i32(r.category).u8(r.locked).u8(r.kind).i32(r.pointCount);
            pen();
            i32(r.brushColor).u8(r.brushStyle).u8(r.hasAddress).u8(r.hasExtra);
            expectSize(start, 70, "record");
        } else if (m_version <= 7) {
            i32(r.id).i32(r.reserved1).u8(r.reserved2);
            corners();
            f32(r.centreX).f32(r.centreY).i32(r.ploskost).i32(r.category).u8(r.locked).u8(r.kind).i32(r.pointCount);
            pen();
            i32(r.brushColor).u8(r.brushStyle).u8(r.hasAddress).u8(r.hasExtra);
            expectSize(start, 83, "record");
        } else {
            i32(r.id).i32(r.reserved1).u8(r.reserved2).f32(r.centreX).f32(r.centreY);
            i32(r.ploskost).i32(r.category).u8(r.locked).u8(r.kind).i32(r.pointCount);
            // Alpha sits between the point count and the pen, so from version 12 on the pen and
            // all that follows move by one byte.
            if (m_version >= 12)
                u8(r.alpha);
            pen();
            i32(r.brushColor).u8(r.brushStyle).u8(r.hasAddress).u8(r.hasExtra);
            if (m_version >= 11)
                f32(r.height);
            // The common part is 17 bytes up to the centre, 14 up to the point count, 13 for the
            // pen and 7 for brush and flags, 51 in all. The height adds 4 and alpha 1.
            expectSize(start, m_version <= 10 ? 51 : m_version == 11 ? 55 : 56, "record");
        }
        return *this;
    }

    // Address block in the version's layout (house strings as stored, length bytes optional).
    StreamBuilder &address(const AddressFields &a, int houseLengthByte = -1)
    {
        const qsizetype start = size();
        // Version 14 differs from 9 to 13 in the house capacity, 12 instead of 6, which adds six
        // bytes to each of the two strings: 20 + 12 = 32.
        if (m_version == 14) {
            i16(a.town).i16(a.street).shortString(a.house, 12, houseLengthByte).i16(a.street1).shortString(a.house1, 12);
            expectSize(start, 32, "address");
        } else if (m_version >= 9) {
            i16(a.town).i16(a.street).shortString(a.house, 6, houseLengthByte).i16(a.street1).shortString(a.house1, 6);
            expectSize(start, 20, "address");
        } else if (m_version >= 7) {
            i16(a.street).shortString(a.house, 6, houseLengthByte).i16(a.street1).shortString(a.house1, 6);
            expectSize(start, 18, "address");
        } else if (m_version >= 4) {
            i16(a.street).shortString(a.house, 6, houseLengthByte);
            expectSize(start, 9, "address");
        } else {
            i16(a.street).shortString(a.house, 4, houseLengthByte);
            expectSize(start, 7, "address");
        }
        return *this;
    }

    // Gives 51 consecutive byte values starting at the seed, wrapping after 255, so a shifted or
    // shortened read shows up. It is static so that a test can build the expected block without a
    // builder.
    static QByteArray extraBlock(int seed)
    {
        QByteArray b;
        for (int i = 0; i < 51; ++i)
            b.append(char(seed + i));
        return b;
    }
    StreamBuilder &extra(int seed) { return raw(extraBlock(seed)); }

    // The explicit vector selects the other overload; passing pts on directly would call this one
    // again without end.
    StreamBuilder &points(std::initializer_list<Pt> pts) { return points(std::vector<Pt>(pts)); }
    StreamBuilder &points(const std::vector<Pt> &pts)
    {
        for (const Pt &p : pts)
            f32(p.x).f32(p.y);
        return *this;
    }

    // Text record of versions 1..7 (88 bytes): X, Y, angle, font choice, Integer size, ShortString[70].
    StreamBuilder &oldText(float x, float y, int32_t angle, int font, int32_t size, const QString &text)
    {
        const qsizetype start = size_();
        f32(x).f32(y).i32(angle).u8(font).i32(size).shortText(text, 70);
        expectSize(start, 88, "old text record");
        return *this;
    }
    // Stored text record of versions 8..14; the size is an Integer up to version 12.
    static int storedTextSize(const QString &text) { return int(cp1251::encode(text).size()) + 22; }
    StreamBuilder &storedText(float x, float y, int32_t angle, int font, float size, const QString &text)
    {
        const QByteArray chars = cp1251::encode(text);
        f32(x).f32(y).i32(angle).u8(font);
        if (m_version <= 12)
            i32(int32_t(size));
        else
            f32(size);
        // The stored length leaves out the closing zero byte.
        return i32(chars.size()).raw(chars).zeros(1);
    }

    // Note record of versions 5..7 (330 bytes).
    StreamBuilder &oldNote330(float x, float y, const QString &lib, const QString &pic, const QString &text)
    {
        const qsizetype start = size_();
        f32(x).f32(y).shortText(lib, 30).shortText(pic, 30).i32(0).shortText(text, 255);
        expectSize(start, 330, "330-byte note record");
        return *this;
    }
    // Note record of versions 1..4 (272 bytes).
    StreamBuilder &oldNote272(float x, float y, int32_t icon, const QString &text)
    {
        const qsizetype start = size_();
        f32(x).f32(y).i32(icon).i32(0).shortText(text, 255);
        expectSize(start, 272, "272-byte note record");
        return *this;
    }
    // 74 bytes precede the characters: the position 8, two 31-byte names and the length 4. The
    // closing zero makes 75.
    static int storedNoteSize(const QString &text) { return int(cp1251::encode(text).size()) + 75; }
    StreamBuilder &storedNote(float x, float y, const QString &lib, const QString &pic, const QString &text)
    {
        const QByteArray chars = cp1251::encode(text);
        return f32(x).f32(y).shortText(lib, 30).shortText(pic, 30).i32(chars.size()).raw(chars).zeros(1);
    }

    // Picture data after the record: version 13+ 42-byte header, version 12 37-byte header (each
    // followed by the picture), versions up to 11 the 42-byte shape data with no picture at all.
    StreamBuilder &picture(const std::vector<Pt> &corners, int format, int transparent, int32_t color,
                           const QByteArray &picture, std::optional<int32_t> declaredSize = std::nullopt)
    {
        const qsizetype start = size_();
        // The size checks below hold for exactly four corners, 32 bytes.
        points(corners);
        u8(format);
        // A declared size replaces the number in the header while the picture bytes stay as
        // passed, which lets a test announce more or less data than follows.
        const int32_t pictureSize = declaredSize.value_or(int32_t(picture.size()));
        if (m_version >= 13) {
            u8(transparent).i32(color).i32(pictureSize);
            expectSize(start, 42, "picture header");
            raw(picture);
        } else if (m_version == 12) {
            i32(pictureSize);
            expectSize(start, 37, "picture header");
            raw(picture);
        } else {
            u8(transparent).i32(color).i32(0x0BADF00D); // a pointer value from the writing program
            expectSize(start, 42, "picture shape data");
        }
        return *this;
    }

    // A complete point object (record, optional address and extra block, points).
    StreamBuilder &pointObject(RecordFields r, const std::vector<Pt> &pts)
    {
        // r is a copy, so the caller's fields keep their own point count.
        r.pointCount = int32_t(pts.size());
        record(r);
        if (r.hasAddress)
            address(AddressFields());
        if (r.hasExtra)
            extra(r.id);
        return points(pts);
    }

private:
    // Needed where a parameter named size hides size(), as in oldText.
    qsizetype size_() const { return m_data.size(); }

    StreamBuilder &le(uint64_t v, int n)
    {
        // Shifting out the lowest byte first gives the same stream on any host: 0x12345678 becomes
        // 78 56 34 12.
        for (int i = 0; i < n; ++i)
            m_data.append(char((v >> (8 * i)) & 0xFF));
        return *this;
    }

    // A mismatch fails the test but does not stop it, so the remaining parts are still written.
    void expectSize(qsizetype start, int expected, const char *what) const
    {
        EXPECT_EQ(size_() - start, expected) << what << " of version " << m_version;
    }

    int m_version;
    QByteArray m_data;
};

} // namespace streamtest
