#pragma once
// One icon library: named Windows bitmaps read from a library stream (a .lib file or the
// built-in resource), with a small cache of pictures prepared for drawing.
//
// Library stream, little-endian: a 181-byte header (TXemIconLibHeader), then IconCount entries,
// each a 40-byte head (TXemIconHead) followed by PictureSize bytes holding a complete Windows
// BMP file. Texts are CP1251 ShortStrings.

#include "MapTypes.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class QIODevice;

#pragma pack(push, 1)

// Header of a library stream.
struct TXemIconLibHeader {
    TXemShortString<70> HeaderText; // free text of the tool that wrote the file; not checked
    uint8_t Valid;                  // 1 = a library; anything else leaves the library empty
    uint8_t Reserved1[3];
    TXemShortString<30> LibName;
    uint8_t Reserved2[71];
    int32_t IconCount;
};

// Head of one icon entry; the picture bytes follow it in the stream.
struct TXemIconHead {
    TXemShortString<30> Name;
    int32_t TransparentColor; // TColor, $00BBGGRR
    uint8_t Transparent;      // Boolean: pixels of TransparentColor are see-through
    int32_t PictureSize;      // bytes of the BMP file that follows
};

#pragma pack(pop)

static_assert(sizeof(TXemIconLibHeader) == 181);
static_assert(offsetof(TXemIconLibHeader, Valid) == 71);
static_assert(offsetof(TXemIconLibHeader, LibName) == 75);
static_assert(offsetof(TXemIconLibHeader, IconCount) == 177);
static_assert(sizeof(TXemIconHead) == 40);
static_assert(offsetof(TXemIconHead, TransparentColor) == 31);
static_assert(offsetof(TXemIconHead, PictureSize) == 36);

// Most prepared pictures one library keeps.
constexpr int kIconCacheSize = 31;
// Longest library or icon name (ShortString[30]).
constexpr int kIconNameLength = 30;

// One icon of a library: its head (name already normalised) and its BMP file bytes.
struct TXemIconEntry {
    TXemIconHead Head;
    QByteArray Picture;
};

// One prepared picture of the cache (a TWorkBitmap of the library).
struct TWorkBitmap {
    int Index = -1;  // icon index in the library
    QString Name;    // upper-case icon name
    std::unique_ptr<QImage> Bitmap; // held by pointer so handed-out pictures stay put while the cache grows
    int UseCount = 0; // hits since the picture was prepared; the least used one is replaced
};

// One icon library: icons in file order with upper-case names, its look-up name and the cache
// of prepared pictures.
class TXemIconList
{
public:
    TXemIconList() = default;
    explicit TXemIconList(const QString &libName);
    TXemIconList(const TXemIconList &) = delete;
    TXemIconList &operator=(const TXemIconList &) = delete;

    // Name the library is looked up by (at most 30 characters).
    QString LibName() const { return m_libName; }
    void SetLibName(const QString &name);
    // Library name field of the last header read (empty when no full header was read).
    QString HeaderName() const { return m_headerName; }
    // True after a stream with a valid header was read.
    bool Loaded() const { return m_loaded; }

    int Count() const { return int(m_entries.size()); }
    // Upper-case name of icon `index`; empty outside 0..Count-1.
    QString Name(int index) const;
    // Icon `index`, or nullptr outside 0..Count-1.
    const TXemIconEntry *Entry(int index) const;
    // Index of the icon with that name (trimmed, case ignored) or -1.
    int IndexOf(const QString &name) const;

    // Appends an icon; the name is trimmed, upper-cased and cut to 30 characters.
    void AddIcon(const TXemIconHead &head, QByteArray picture);
    void AddIcon(const QString &name, int32_t transparentColor, bool transparent, QByteArray picture);
    // Removes icon `index` (ignored outside the list) and empties the cache.
    void Delete(int index);
    // Removes every icon and empties the cache.
    void Clear();

    // Replaces the contents with the library stream read from the device's current position.
    // Reading stops at the first entry the input cannot hold; the icons before it are kept.
    // A seekable device is left just after the last byte used. Returns Loaded().
    bool LoadFromStream(QIODevice &device);
    // The same over bytes in memory; `consumed` receives the number of bytes used.
    bool LoadFromStream(const char *data, qint64 size, qint64 *consumed = nullptr);
    bool LoadFromStream(const QByteArray &bytes) { return LoadFromStream(bytes.constData(), bytes.size()); }
    // Opens the file read-only and loads it; false when it cannot be opened or is no library.
    bool LoadFromFile(const QString &fileName);

    // Prepared picture of the named icon (see prepare()), or nullptr when the icon is missing or
    // its bytes are no decodable BMP. The cache owns the picture: it stays valid until the cache
    // replaces it or the list changes.
    const QImage *GetPicture(const QString &name);
    const QImage *GetPictureByIndex(int index);

    // The cache, for inspection.
    const std::vector<TWorkBitmap> &WorkBitmaps() const { return m_cache; }

private:
    const QImage *prepare(int index);
    void clearCache() { m_cache.clear(); }

    QString m_libName;
    QString m_headerName;
    bool m_loaded = false;
    std::vector<TXemIconEntry> m_entries;
    std::vector<TWorkBitmap> m_cache;
    QImage m_scratch; // decoded picture; kept as a member to reuse its allocation
};

// Decodes a Windows BMP file; a null image when the bytes are not one or claim more pixels
// than such a file can justify.
QImage decodeIconBmp(const QByteArray &bmp);

// Normalised form of an icon or library name for comparisons: trimmed, upper case (CP1251 rules).
QString iconKey(const QString &name);
