#pragma once
// The map's in-memory records. They are packed (no alignment gaps) with the field order and
// widths of the map stream, so a record copied byte for byte keeps its meaning; pointer fields
// are native pointers, which makes the object record 112 bytes on 64-bit builds (nothing stores
// the in-memory record itself). Never bind a reference or pointer to a field of a packed record:
// copy the value out, change it, and write it back.
//
// World coordinates are float (X to the right, Y downwards, like the screen).

#include "platform/Cp1251.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

struct TXemMapObjectMem;

// Pointer list of object records: the top-level object list and a group's member list.
using TXemMapList = std::vector<TXemMapObjectMem *>;

// Object kinds (the `Kind` byte).
enum TXemObjectKind : uint8_t {
    cPolygon = 0,
    cLine = 1,
    cPixel = 2,
    cText = 3,
    cBitmap = 4,
    cBezier = 5,
    cEllipse = 6,
    cZametka = 7,
    cGroup = 8,
    cBezierFill = 9,
};

// Name of a kind as the loader writes it into its log; empty for an unknown code.
QString kindName(int kind);

// Kinds whose shape data is an array of points.
inline bool isPointKind(int kind)
{
    return kind == cPolygon || kind == cLine || kind == cPixel || kind == cBezier || kind == cEllipse
        || kind == cBezierFill;
}

#pragma pack(push, 1)

// ShortString[N]: a length byte and N bytes of CP1251 characters, N + 1 bytes on disk.
template <int N>
struct TXemShortString {
    uint8_t Len;
    char Chars[N];

    // The stored characters; a length byte beyond the capacity is read as the capacity.
    QByteArray bytes() const { return QByteArray(Chars, Len > N ? N : Len); }
    QString text() const;
    // Stores at most N bytes, zero-filling the rest.
    void setBytes(const QByteArray &value);
    void setText(const QString &value);
};

struct TXemPoint {
    float X;
    float Y;
};

// Pen: colour, TPenStyle value, width in world units, flags (bit 0: square caps and mitred
// joins; bit 1: drawn in two passes; -1: a line drawn pixel by pixel by an event handler).
struct TXemMapPen {
    int32_t Color;
    uint8_t Style;
    float Width;
    int32_t Flags;
};

// Brush: colour and TBrushStyle value (1 = bsClear).
struct TXemMapBrush {
    int32_t Color;
    uint8_t Style;
};

// Stored address of an object; ids refer to the street and town dictionaries (-1 = none).
struct TXemMapAddress {
    int16_t TownId;
    int16_t StreetId;
    TXemShortString<12> House;
    int16_t Street1Id;
    TXemShortString<12> House1;
};

// Shape data of a picture object (kind 4): the picture is stretched onto four corners.
struct TXemMapBitmap {
    TXemPoint Corners[4];
    uint8_t Format; // 0 = BMP, 1 = JPEG
    uint8_t Transparent;
    int32_t TransparentColor;
    QByteArray *Picture; // owned encoded picture; nullptr = none
};

// One map object.
struct TXemMapObjectMem {
    int32_t ID;
    int32_t Reserved1;
    uint8_t Reserved2;
    TXemPoint Corners[4]; // 0 = min/min, 1 = max/min, 2 = max/max, 3 = min/max
    float CentreX;
    float CentreY;
    int32_t Ploskost; // drawing layer -64..64
    int32_t Category;
    uint8_t Locked;
    uint8_t Kind;
    int32_t PointCount; // see ObjectDataSize
    TXemMapPen Pen;
    TXemMapBrush Brush;
    uint8_t HasAddress;
    uint8_t HasExtra;
    float HeightObject; // height for the 3D view in world units; 0 = flat
    uint8_t Alpha;
    void *ShapeData;              // owned, by kind: TXemPoint[], text or note record, TXemMapBitmap, TXemMapList
    TXemMapAddress *AddressBlock; // owned; nullptr when HasAddress = 0
    uint8_t *ExtraBlock;          // owned 51 bytes; nullptr when HasExtra = 0
};

// Map header: the in-memory form and the stream form of versions 10..14 (615 bytes).
struct TKartoidHeader {
    TXemShortString<40> HeaderText;
    int32_t Version;
    TXemShortString<255> NameMap;
    TXemShortString<255> CreatedBy;
    int32_t Reserved1;
    uint8_t Reserved2;
    int32_t Mashtab;
    double Date; // TDateTime: days since 1899-12-30
    int32_t ObjectCount;
    int32_t NextId;
    double Scale;
    float XWind;
    float YWind;
    int32_t StreetCount;
    int32_t NextStreetId;
    int32_t TownCount;
    int32_t NextTownId;
    uint8_t Reserved3;
};

#pragma pack(pop)

static_assert(sizeof(TXemMapPen) == 13);
static_assert(sizeof(TXemMapBrush) == 5);
static_assert(sizeof(TXemMapAddress) == 32);
static_assert(sizeof(TKartoidHeader) == 615);
static_assert(offsetof(TKartoidHeader, Version) == 41);
static_assert(offsetof(TKartoidHeader, Mashtab) == 562);
static_assert(offsetof(TKartoidHeader, ObjectCount) == 574);
static_assert(offsetof(TKartoidHeader, Scale) == 582);
static_assert(offsetof(TKartoidHeader, NextTownId) == 610);
static_assert(offsetof(TXemMapObjectMem, CentreX) == 41);
static_assert(offsetof(TXemMapObjectMem, Pen) == 63);
static_assert(offsetof(TXemMapObjectMem, Brush) == 76);
static_assert(offsetof(TXemMapObjectMem, HeightObject) == 83);
static_assert(offsetof(TXemMapObjectMem, ShapeData) == 88);

constexpr int kExtraBlockSize = 51;
constexpr int kBitmapDataSize = 42;     // picture shape data as the stream holds it
constexpr int kTextRecordOverhead = 22; // stored text record: PointCount = length + 22
constexpr int kNoteRecordOverhead = 75; // stored note record: PointCount = length + 75

// Unpacked text record exchanged with callers.
struct TXemMapText {
    float X = 0;
    float Y = 0;
    int32_t Angle = 0; // tenths of a degree
    uint8_t FontIndex = 0; // 1 = FontSystem1, anything else = FontSystem
    float FontSize = 10; // world units
    QString Text;
};

// Unpacked note record exchanged with callers.
struct TXemMapZametka {
    float X = 0;
    float Y = 0;
    QString NameLib;
    QString NamePic;
    QString Text;
};

// The string form of an address.
struct TAdres {
    QString Town;
    QString Street;
    QString House;
    QString Street1;
    QString House1;
};

template <int N>
inline void TXemShortString<N>::setBytes(const QByteArray &value)
{
    const int n = value.size() > N ? N : int(value.size());
    Len = uint8_t(n);
    for (int i = 0; i < N; ++i)
        Chars[i] = i < n ? value[i] : '\0';
}

template <int N>
inline QString TXemShortString<N>::text() const
{
    return cp1251::decode(bytes());
}

template <int N>
inline void TXemShortString<N>::setText(const QString &value)
{
    setBytes(cp1251::encode(value));
}
