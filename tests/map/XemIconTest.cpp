// Icon libraries: the library stream reader, the picture cache, the component's look-ups and
// clients, the built-in library, the writer and the fallback picture.

#include "IconLibraryWriter.h"
#include "XemIcon.h"
#include "XemIconList.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>

namespace {

// Packs the low 16 bits with the low byte first, so 24 becomes 18 00 in hex. Higher bits are
// dropped.
QByteArray le16(int value)
{
    QByteArray out(2, '\0');
    out[0] = char(value & 0xFF);
    out[1] = char((value >> 8) & 0xFF);
    return out;
}

// The cast to unsigned makes the shifts well defined for negative values, which the damaged-stream
// cases rely on: -5 comes out as FB FF FF FF.
QByteArray le32(int32_t value)
{
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char((quint32(value) >> (8 * i)) & 0xFF);
    return out;
}

// ShortString[capacity]: length byte, characters, zero fill.
QByteArray shortString(const QByteArray &text, int capacity)
{
    // The length byte is taken from the uncut text, so callers must pass text that fits the
    // capacity. "Mine" with capacity 30 gives 04, four characters and 26 zeros, 31 bytes in all.
    QByteArray out(1 + capacity, '\0');
    out[0] = char(text.size());
    // Overwriting exactly text.size() bytes keeps the array at its full width, so the zero fill
    // after the text survives.
    out.replace(1, text.size(), text);
    return out.left(1 + capacity);
}

// Builds the fixed 181-byte library header: 71 bytes of text, the valid byte, 3 reserved, 31 for
// the library name, 71 of filler and a 4-byte icon count. The count is written as given and need
// not match the entries that follow, which lets tests announce too many icons or a negative
// number.
QByteArray libHeader(int valid, const QByteArray &libName, int32_t iconCount)
{
    QByteArray out = shortString("test library", 70);
    out += char(valid);
    out += QByteArray(3, '\x7F'); // reserved bytes are ignored
    out += shortString(libName, 30);
    // Filled with a non-zero pattern, like the reserved bytes, so a reader that took its fields
    // from the wrong offset would pick up visible junk rather than zeros.
    out += QByteArray(71, '\x55');
    out += le32(iconCount);
    return out;
}

// One icon record: a 40-byte head (31 name, 4 colour, 1 flag, 4 picture size) followed by the
// picture bytes. declaredSize overrides only the size field and leaves the bytes alone, so a test
// can claim 1000 bytes and supply 10.
QByteArray iconEntry(const QByteArray &name, int32_t transparentColor, bool transparent, const QByteArray &picture,
                     std::optional<int32_t> declaredSize = std::nullopt)
{
    QByteArray out = shortString(name, 30);
    out += le32(transparentColor);
    out += char(transparent ? 1 : 0);
    out += le32(declaredSize.value_or(int32_t(picture.size())));
    out += picture;
    return out;
}

// Uncompressed 24-bit BMP; `pixels` row by row from the top.
QByteArray bmp24(int width, int height, const std::vector<QRgb> &pixels)
{
    // BMP rows are padded to a multiple of four bytes: one pixel takes 3 bytes and a stride of 4,
    // two take 6 and 8, three take 9 and 12. A one-pixel file is therefore 54 + 4 = 58 bytes.
    const int stride = (width * 3 + 3) & ~3;
    QByteArray out("BM");
    out += le32(54 + stride * height);
    out += le32(0);
    out += le32(54);
    out += le32(40);
    out += le32(width);
    // A positive height marks the rows as stored bottom-up, which is why the loop below runs from
    // the last row to the first.
    out += le32(height);
    out += le16(1);
    out += le16(24);
    out += le32(0);
    out += le32(stride * height);
    out += le32(2835);
    out += le32(2835);
    out += le32(0);
    out += le32(0);
    for (int y = height - 1; y >= 0; --y) {
        QByteArray row(stride, '\0');
        for (int x = 0; x < width; ++x) {
            const QRgb c = pixels[size_t(y * width + x)];
            // BMP stores each pixel as blue, green, red. The padding bytes after the last pixel
            // keep the zero they were created with.
            row[x * 3] = char(qBlue(c));
            row[x * 3 + 1] = char(qGreen(c));
            row[x * 3 + 2] = char(qRed(c));
        }
        out += row;
    }
    return out;
}

QByteArray onePixelBmp(QRgb color)
{
    return bmp24(1, 1, {color});
}

// A library of `count` one-pixel icons named I0, I1, ... in distinct colours.
QByteArray numberedLibrary(int count)
{
    // The library's own name in the header is "Numbered"; tests that add it under another name can
    // tell the two apart.
    QByteArray out = libHeader(1, "Numbered", count);
    for (int i = 0; i < count; ++i)
        out += iconEntry("I" + QByteArray::number(i), 0xFFFF00, true, onePixelBmp(qRgb(i * 5, 100, 200)));
    // The red channel is i * 5, so I1 is (5, 100, 200), and count must stay at 52 or below to keep
    // red within 255. With green at 100, no icon matches the cyan key 0xFFFF00, so the pixels stay
    // opaque.
    return out;
}

// Names inside a library are single-byte CP1251 text, while the test source is UTF-8, so Cyrillic
// names have to be converted before they go into a ShortString.
QByteArray cp(const char *utf8)
{
    return cp1251::encode(QString::fromUtf8(utf8));
}

// Looks into the cache list directly. Asking through GetPictureByIndex instead would load a
// missing icon or raise a use count, and so change the state under test.
bool isCached(const TXemIconList &list, int index)
{
    const auto &cache = list.WorkBitmaps();
    return std::any_of(cache.begin(), cache.end(), [&](const TWorkBitmap &w) { return w.Index == index; });
}

} // namespace

// --- Reading library streams ---------------------------------------------------------------------

TEST(XemIconListLoad, ReadsIconsInFileOrderWithUpperCaseNames)
{
    QByteArray stream = libHeader(1, "Mine", 3);
    stream += iconEntry("abc", 0xFFFF00, true, onePixelBmp(qRgb(1, 2, 3)));
    // The letter ё lies outside the contiguous а-я range of CP1251, so it checks that upper-casing
    // is not done by a plain offset over that range.
    stream += iconEntry(cp("иконка ё"), 0x0000FF, false, onePixelBmp(qRgb(4, 5, 6)));
    stream += iconEntry("Zed", 0, false, onePixelBmp(qRgb(7, 8, 9)));

    TXemIconList list;
    ASSERT_TRUE(list.LoadFromStream(stream));
    EXPECT_TRUE(list.Loaded());
    EXPECT_EQ(list.HeaderName(), QStringLiteral("Mine"));
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Name(0), QStringLiteral("ABC"));
    EXPECT_EQ(list.Name(1), QString::fromUtf8("ИКОНКА Ё"));
    EXPECT_EQ(list.Name(2), QStringLiteral("ZED"));
    EXPECT_EQ(list.Name(3), QString());
    EXPECT_EQ(list.Name(-1), QString());
    // Look-up trims blanks and ignores case, so callers need not know that names are held in upper
    // case.
    EXPECT_EQ(list.IndexOf(QStringLiteral(" abc ")), 0);
    EXPECT_EQ(list.IndexOf(QString::fromUtf8("иконка ё")), 1);
    EXPECT_EQ(list.IndexOf(QStringLiteral("nope")), -1);

    const TXemIconEntry *second = list.Entry(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Head.TransparentColor, 0x0000FF);
    EXPECT_EQ(second->Head.Transparent, 0);
    EXPECT_EQ(second->Picture, onePixelBmp(qRgb(4, 5, 6)));
}

TEST(XemIconListLoad, ValidByteOtherThanOneGivesEmptyLibrary)
{
    // Only 1 counts as valid. The stream is otherwise complete and holds one good icon, so the
    // valid byte alone causes the refusal, and 2 and 255 show that the test is not merely for
    // non-zero.
    for (int valid : {0, 2, 255}) {
        SCOPED_TRACE(valid);
        TXemIconList list;
        QByteArray stream = libHeader(valid, "Broken", 1) + iconEntry("A", 0, false, onePixelBmp(0));
        EXPECT_FALSE(list.LoadFromStream(stream));
        EXPECT_FALSE(list.Loaded());
        EXPECT_EQ(list.Count(), 0);
    }
}

TEST(XemIconListLoad, ZeroIconsWithValidHeaderIsAnEmptyValidLibrary)
{
    TXemIconList list;
    EXPECT_TRUE(list.LoadFromStream(libHeader(1, "Empty", 0)));
    EXPECT_TRUE(list.Loaded());
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.HeaderName(), QStringLiteral("Empty"));
}

// Damaged streams keep the icons read before the damage and never allocate by a claimed size.
struct DamagedCase {
    // Serves both as the text printed on failure, in place of a dump of the stream bytes, and as
    // the source of the test's name, so it must be unique in the list.
    const char *what;
    QByteArray stream;
    // Expected result of LoadFromStream. It is true for the cases damaged after the header, since
    // a complete, valid header is enough for success; the icon count then shows how far reading
    // got.
    bool loaded;
    int icons;
    friend void PrintTo(const DamagedCase &c, std::ostream *os) { *os << c.what; }
};

class XemIconListDamaged : public ::testing::TestWithParam<DamagedCase>
{
};

// Besides the count, asks for the picture of each surviving icon, so a partly read entry that
// slipped into the list would show up as a null picture.
TEST_P(XemIconListDamaged, KeepsWhatWasReadBefore)
{
    const DamagedCase &c = GetParam();
    TXemIconList list;
    EXPECT_EQ(list.LoadFromStream(c.stream), c.loaded);
    EXPECT_EQ(list.Count(), c.icons);
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_NE(list.GetPictureByIndex(i), nullptr);
}

static std::vector<DamagedCase> damagedCases()
{
    const QByteArray good = iconEntry("A", 0, false, onePixelBmp(qRgb(9, 9, 9)));
    // Announces two icons so that the reader goes on from the good first entry to the damaged
    // second one.
    const QByteArray header2 = libHeader(1, "L", 2);
    // The cuts land inside fixed parts: 120 of the header's 181 bytes ends in the filler before
    // the icon count, and 20 of an entry's 40 head bytes ends inside the name field. The INT32_MAX
    // cases check that a claimed size or count is not believed, and a negative count reads as no
    // icons even though an entry follows.
    return {
        {"empty input", QByteArray(), false, 0},
        {"header cut short", libHeader(1, "L", 1).left(120), false, 0},
        {"picture size beyond the input", header2 + good + iconEntry("B", 0, false, QByteArray(10, 'x'), 1000), true, 1},
        {"negative picture size", header2 + good + iconEntry("B", 0, false, QByteArray(), -5), true, 1},
        {"largest picture size", header2 + good + iconEntry("B", 0, false, QByteArray(), INT32_MAX), true, 1},
        {"entry head cut short", header2 + good + iconEntry("B", 0, false, good).left(20), true, 1},
        {"icon count far beyond the input", libHeader(1, "L", INT32_MAX) + good, true, 1},
        {"negative icon count", libHeader(1, "L", -3) + good, true, 0},
    };
}

INSTANTIATE_TEST_SUITE_P(Streams, XemIconListDamaged, ::testing::ValuesIn(damagedCases()),
                         [](const auto &info) {
                             std::string name = info.param.what;
                             // GoogleTest accepts only letters, digits and underscores in
                             // parameter names, so the blanks of the description have to be
                             // replaced.
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST(XemIconListLoad, SeekableDeviceIsLeftAfterTheLibrary)
{
    QByteArray bytes = numberedLibrary(2);
    // Taken before the tail is appended, so it is the size of the library alone: 181 + 2 * (40 +
    // 58) = 377 bytes. The reader must stop there and not consume what follows.
    const qint64 librarySize = bytes.size();
    bytes += "TAIL";
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    TXemIconList list;
    EXPECT_TRUE(list.LoadFromStream(buffer));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(buffer.pos(), librarySize);
    EXPECT_EQ(buffer.readAll(), QByteArray("TAIL"));
}

TEST(XemIconListLoad, ReloadReplacesContentsAndCache)
{
    TXemIconList list;
    ASSERT_TRUE(list.LoadFromStream(numberedLibrary(5)));
    // Puts index 4 into the cache before the reload. If the cache outlived the reload, the last
    // check would be answered with a picture from the old library, although the new one has only
    // two icons.
    ASSERT_NE(list.GetPictureByIndex(4), nullptr);
    ASSERT_TRUE(list.LoadFromStream(numberedLibrary(2)));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_TRUE(list.WorkBitmaps().empty());
    EXPECT_EQ(list.GetPictureByIndex(4), nullptr);
}

TEST(XemIconListEdit, AddIconTrimsUpperCasesAndCutsTheName)
{
    TXemIconList list;
    list.AddIcon(QString::fromUtf8("  мой значок  "), 0, false, onePixelBmp(0));
    // Icon names live in a 30-character field, so the 40 characters are cut to 30 when the icon is
    // added, not later when a library is written.
    list.AddIcon(QString(40, QLatin1Char('x')), 0, false, onePixelBmp(0));
    EXPECT_EQ(list.Name(0), QString::fromUtf8("МОЙ ЗНАЧОК"));
    EXPECT_EQ(list.Name(1), QString(30, QLatin1Char('X')));
    EXPECT_EQ(list.IndexOf(QString::fromUtf8("Мой значок")), 0);
}

TEST(XemIconListEdit, DeleteAndClearEmptyTheCache)
{
    TXemIconList list;
    ASSERT_TRUE(list.LoadFromStream(numberedLibrary(4)));
    // Fills the cache with icons on both sides of the coming shift, so the empty cache after
    // Delete is a real change and not just the starting state.
    ASSERT_NE(list.GetPicture(QStringLiteral("I3")), nullptr);
    ASSERT_NE(list.GetPicture(QStringLiteral("I1")), nullptr);

    list.Delete(0);
    EXPECT_TRUE(list.WorkBitmaps().empty());
    EXPECT_EQ(list.Count(), 3);
    // Index 0 is now I1: a stale cache keyed by index would hand out I0's picture.
    const QImage *first = list.GetPictureByIndex(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->pixel(0, 0), qRgb(5, 100, 200));

    list.Delete(99); // ignored
    EXPECT_EQ(list.Count(), 3);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(list.WorkBitmaps().empty());
}

// --- The picture cache ---------------------------------------------------------------------------

class XemIconCache : public ::testing::Test
{
protected:
    // Forty icons are more than the cache holds, which leaves spare ones to force replacements.
    // The tests use indexes up to 36 for misses and 40 as the first index past the end.
    void SetUp() override { ASSERT_TRUE(list.LoadFromStream(numberedLibrary(40))); }

    // Loads the first kIconCacheSize icons once each, leaving the slots in index order and their
    // use counts at 0. The replacement tests depend on both. An ASSERT that fails here leaves only
    // this helper, not the calling test.
    void fillCache()
    {
        for (int i = 0; i < kIconCacheSize; ++i)
            ASSERT_NE(list.GetPictureByIndex(i), nullptr);
        ASSERT_EQ(int(list.WorkBitmaps().size()), kIconCacheSize);
    }

    TXemIconList list;
};

TEST_F(XemIconCache, HitReturnsTheSamePictureByNameOrIndex)
{
    const QImage *byName = list.GetPicture(QStringLiteral("I7"));
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(list.GetPicture(QStringLiteral(" i7 ")), byName);
    EXPECT_EQ(list.GetPictureByIndex(7), byName);
    ASSERT_EQ(list.WorkBitmaps().size(), 1u);
    // The first request is a miss and stores the icon with a count of 0; the look-up by name and
    // the one by index are hits, giving 2. Both routes share one entry, hence the single slot.
    EXPECT_EQ(list.WorkBitmaps()[0].UseCount, 2);
    EXPECT_EQ(list.WorkBitmaps()[0].Name, QStringLiteral("I7"));
    EXPECT_EQ(list.WorkBitmaps()[0].Index, 7);
}

TEST_F(XemIconCache, ThirtySecondIconReplacesTheLeastUsedNotTheOldest)
{
    fillCache();
    // Every cached icon but I5 is used again; the oldest (I0) most of all.
    for (int i = 0; i < kIconCacheSize; ++i) {
        if (i != 5)
            list.GetPictureByIndex(i);
    }
    // Use counts are now 2 for I0, 0 for I5 and 1 for the others, so the next miss must take I5's
    // slot. Replacement by age would drop I0 instead. I31 is a miss only while kIconCacheSize is
    // 31 or less.
    list.GetPicture(QStringLiteral("I0"));

    ASSERT_NE(list.GetPicture(QStringLiteral("I31")), nullptr);
    EXPECT_EQ(int(list.WorkBitmaps().size()), kIconCacheSize);
    EXPECT_TRUE(isCached(list, 31));
    EXPECT_FALSE(isCached(list, 5));
    EXPECT_TRUE(isCached(list, 0));
}

TEST_F(XemIconCache, TiesReplaceTheFirstEntryAndNewEntriesStartUnused)
{
    fillCache();
    // With the counts all at 0 the first slot loses, so I35 takes the place of I0 and itself
    // starts at 0. That makes it the first of the equals again, and I36 then pushes it out.
    ASSERT_NE(list.GetPictureByIndex(35), nullptr);
    EXPECT_EQ(list.WorkBitmaps()[0].Index, 35);
    EXPECT_EQ(list.WorkBitmaps()[0].UseCount, 0);
    // Every entry is still unused, so the next miss takes the first slot once more.
    ASSERT_NE(list.GetPictureByIndex(36), nullptr);
    EXPECT_EQ(list.WorkBitmaps()[0].Index, 36);
    EXPECT_FALSE(isCached(list, 35));
}

TEST_F(XemIconCache, UnknownIconsGiveNull)
{
    EXPECT_EQ(list.GetPicture(QStringLiteral("missing")), nullptr);
    EXPECT_EQ(list.GetPictureByIndex(40), nullptr);
    EXPECT_EQ(list.GetPictureByIndex(-1), nullptr);
    // A failed look-up must not take up a slot, or repeated requests for unknown names would push
    // out real pictures.
    EXPECT_TRUE(list.WorkBitmaps().empty());
}

// --- Decoding and transparency -------------------------------------------------------------------

struct TransparencyCase {
    const char *what;
    // Colour in TColor order, with red in the low byte and blue in the high one: 0xFFFF00 is blue
    // FF, green FF, red 00, which is cyan. Read as ordinary RGB it would be yellow and match
    // neither pixel.
    int32_t transparentColor;
    bool transparent;
    bool cyanSeeThrough;
    bool redSeeThrough;
    friend void PrintTo(const TransparencyCase &c, std::ostream *os) { *os << c.what; }
};

class XemIconTransparency : public ::testing::TestWithParam<TransparencyCase>
{
};

TEST_P(XemIconTransparency, TransparentColourIsHonoured)
{
    const TransparencyCase &c = GetParam();
    const QRgb cyan = qRgb(0, 255, 255);
    const QRgb red = qRgb(255, 0, 0);
    TXemIconList list;
    // Two pixels side by side, cyan at x = 0 and red at x = 1, so each case shows both that the
    // key colour is cleared and that the other pixel is left alone.
    list.AddIcon(QStringLiteral("two"), c.transparentColor, c.transparent, bmp24(2, 1, {cyan, red}));
    const QImage *picture = list.GetPicture(QStringLiteral("two"));
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->size(), QSize(2, 1));
    EXPECT_EQ(picture->format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(qAlpha(picture->pixel(0, 0)) == 0, c.cyanSeeThrough);
    EXPECT_EQ(qAlpha(picture->pixel(1, 0)) == 0, c.redSeeThrough);
    // Colour is compared only for pixels expected to stay opaque; a see-through pixel is judged by
    // its alpha alone. qRgb sets alpha to 255, so the comparison also demands full opacity.
    if (!c.cyanSeeThrough) {
        EXPECT_EQ(picture->pixel(0, 0), cyan);
    }
    if (!c.redSeeThrough) {
        EXPECT_EQ(picture->pixel(1, 0), red);
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, XemIconTransparency,
                         ::testing::Values(TransparencyCase{"cyan_key", 0xFFFF00, true, true, false},
                                           TransparencyCase{"flag_off", 0xFFFF00, false, false, false},
                                           TransparencyCase{"red_is_low_byte", 0x0000FF, true, false, true},
                                           TransparencyCase{"blue_key_matches_nothing", 0xFF0000, true, false, false}),
                         [](const auto &info) { return std::string(info.param.what); });

TEST(XemIconDecode, UndecodablePicturesGiveNullAndStayOutOfTheCache)
{
    // A BMP header claiming 60000 x 60000 pixels in 60 bytes is refused before decoding.
    QByteArray huge = bmp24(1, 1, {0});
    // Offsets 18 and 22 are the width and height in a BMP, right after the 14-byte file header and
    // the 4-byte size of the info header.
    huge.replace(18, 4, le32(60000));
    huge.replace(22, 4, le32(60000));

    TXemIconList list;
    list.AddIcon(QStringLiteral("garbage"), 0, false, QByteArray("not a bitmap at all"));
    list.AddIcon(QStringLiteral("huge"), 0, false, huge);
    list.AddIcon(QStringLiteral("empty"), 0, false, QByteArray());
    // Thirty bytes end inside the 54-byte headers, so this picture has its dimensions but no pixel
    // data.
    list.AddIcon(QStringLiteral("cut"), 0, false, bmp24(4, 4, std::vector<QRgb>(16, 0)).left(30));
    for (int i = 0; i < list.Count(); ++i) {
        SCOPED_TRACE(list.Name(i).toStdString());
        EXPECT_EQ(list.GetPictureByIndex(i), nullptr);
    }
    // Failed pictures are not remembered as null entries, so they cannot push good ones out of the
    // cache.
    EXPECT_TRUE(list.WorkBitmaps().empty());
}

// --- The component -------------------------------------------------------------------------------

namespace {

// Counts the two notifications a TXemIcon sends. When detachOnChange is set, the client removes
// itself from inside the callback, which alters the component's client list while the component is
// still notifying.
struct CountingClient : TXemIconClient {
    int changed = 0;
    int destroyed = 0;
    TXemIcon *detachOnChange = nullptr;
    void iconLibrariesChanged() override
    {
        ++changed;
        if (detachOnChange)
            detachOnChange->DetachClient(this);
    }
    void iconComponentDestroyed() override { ++destroyed; }
};

} // namespace

class XemIconComponent : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Added first, so this library has index 0 and the built-in one index 1. Its stream
        // carries the header name "Numbered", yet look-ups go by the name given to AddLibrary, as
        // the tests below confirm.
        TXemIconList *mine = icons.AddLibrary(QString::fromUtf8("Знаки"));
        ASSERT_TRUE(mine->LoadFromStream(numberedLibrary(3)));
        ASSERT_TRUE(loadBuiltinLibrary(icons));
    }

    TXemIcon icons;
};

TEST_F(XemIconComponent, LibraryNamesIgnoreCaseAndBlanks)
{
    EXPECT_EQ(icons.LibraryCount(), 2);
    // Blanks here include tabs and line ends. Matching is on the whole trimmed name, so "Defaul"
    // finds nothing, and the stored name keeps its own case, unlike icon names.
    for (const char *name : {"Default", "default", " Default ", "DEFAULT", "\tdefault\n"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(icons.LibraryIndex(QString::fromUtf8(name)), 1);
        EXPECT_EQ(icons.IconCount(QString::fromUtf8(name)), 62);
    }
    EXPECT_EQ(icons.LibraryIndex(QString::fromUtf8(" знаки")), 0);
    EXPECT_EQ(icons.LibraryIndex(QStringLiteral("Defaul")), -1);
    EXPECT_EQ(icons.LibraryName(0), QString::fromUtf8("Знаки"));
    EXPECT_EQ(icons.LibraryName(2), QString());
    EXPECT_EQ(icons.LibraryName(-1), QString());
}

// A missing library and a missing icon give the same answer: 0 for counts, an empty string for
// names, -1 for indexes and null for pictures. Index 3 is the first one past the end of the
// three-icon library.
TEST_F(XemIconComponent, LookUpsOfMissingThingsGiveEmptyAnswers)
{
    const QString mine = QString::fromUtf8("ЗНАКИ");
    EXPECT_EQ(icons.IconCount(QStringLiteral("nope")), 0);
    EXPECT_EQ(icons.IconName(mine, 2), QStringLiteral("I2"));
    EXPECT_EQ(icons.IconName(mine, 3), QString());
    EXPECT_EQ(icons.IconName(QStringLiteral("nope"), 0), QString());
    EXPECT_EQ(icons.IconIndex(mine, QStringLiteral(" i1")), 1);
    EXPECT_EQ(icons.IconIndex(mine, QStringLiteral("I9")), -1);
    EXPECT_EQ(icons.IconIndex(QStringLiteral("nope"), QStringLiteral("I1")), -1);
    EXPECT_EQ(icons.GetPicture(QStringLiteral("nope"), QStringLiteral("I1")), nullptr);
    EXPECT_EQ(icons.GetPicture(mine, QStringLiteral("I9")), nullptr);
    EXPECT_EQ(icons.GetPictureByIndex(mine, 3), nullptr);
    EXPECT_NE(icons.GetPicture(QStringLiteral("default"), QStringLiteral("61")), nullptr);
    EXPECT_NE(icons.GetPictureByIndex(mine, 2), nullptr);
}

TEST_F(XemIconComponent, AddLibraryCutsTheNameAndClearRemovesAll)
{
    icons.AddLibrary(QString(45, QLatin1Char('n')));
    // The name is cut to 30 characters like an icon name but is not upper-cased. Index 2 follows
    // the two libraries added by the fixture.
    EXPECT_EQ(icons.LibraryName(2), QString(30, QLatin1Char('n')));
    icons.Clear();
    EXPECT_EQ(icons.LibraryCount(), 0);
    EXPECT_EQ(icons.IconCount(QStringLiteral("Default")), 0);
}

TEST_F(XemIconComponent, ClientsAreAttachedOnceToldOfChangesAndOfDestruction)
{
    CountingClient a;
    CountingClient b;
    // Held by pointer so the test can destroy the component while both clients are still alive and
    // read their counters afterwards.
    auto component = std::make_unique<TXemIcon>();
    component->AttachClient(&a);
    component->AttachClient(&a);
    component->AttachClient(&b);
    component->AddLibrary(QStringLiteral("x"));
    // Attaching twice registers a client once; a double entry would give 2 here. It also means
    // that a single DetachClient is enough to remove it.
    EXPECT_EQ(a.changed, 1);
    EXPECT_EQ(b.changed, 1);

    component->DetachClient(&b);
    component->Clear();
    // Clear notifies as AddLibrary does. The count of b stays at 1 because it was detached before.
    EXPECT_EQ(a.changed, 2);
    EXPECT_EQ(b.changed, 1);

    // A client may detach itself while being told.
    a.detachOnChange = component.get();
    component->AddLibrary(QStringLiteral("y"));
    EXPECT_EQ(a.changed, 3);
    EXPECT_FALSE(component->HasClient(&a));

    // a removed itself during the last notification and b was detached earlier, so both must be
    // attached again to be told of the destruction.
    component->AttachClient(&a);
    component->AttachClient(&b);
    component.reset();
    EXPECT_EQ(a.destroyed, 1);
    EXPECT_EQ(b.destroyed, 1);
}

TEST(XemIconFile, LoadLibraryFileTakesTheHeaderNameAndRefusesMissingFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Znaki.lib"));
    QByteArray stream = libHeader(1, cp("Знаки"), 1) + iconEntry("one", 0xFFFF00, true, onePixelBmp(0));
    {
        // The inner block closes the file, and so flushes it, before the library is read back by
        // path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(stream);
    }
    TXemIcon icons;
    CountingClient client;
    icons.AttachClient(&client);
    EXPECT_TRUE(icons.LoadLibraryFile(path));
    // Adding the library and filling it from the file reach the client as one change, not two.
    EXPECT_EQ(client.changed, 1);
    // The library is called after the CP1251 name in its header, not after the file name
    // "Znaki.lib".
    EXPECT_EQ(icons.LibraryIndex(QString::fromUtf8("знаки")), 0);
    EXPECT_EQ(icons.IconName(QString::fromUtf8("Знаки"), 0), QStringLiteral("ONE"));

    EXPECT_FALSE(icons.LoadLibraryFile(dir.filePath(QStringLiteral("missing.lib"))));
    // A file that cannot be read leaves no empty library behind.
    EXPECT_EQ(icons.LibraryCount(), 1);
    // client was declared after icons and is destroyed first. Still attached, it would be called
    // by the component's destructor when it no longer exists.
    icons.DetachClient(&client);
}

// --- The built-in library ------------------------------------------------------------------------

TEST(XemIconBuiltin, SixtyTwoDistinctTransparentIconsOf2102Bytes)
{
    TXemIcon icons;
    ASSERT_TRUE(loadBuiltinLibrary(icons));
    TXemIconList *library = icons.FindLibrary(QStringLiteral("default"));
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->LibName(), QStringLiteral("Default"));
    EXPECT_EQ(library->HeaderName(), QStringLiteral("Default"));
    ASSERT_EQ(library->Count(), 62);

    // A set keeps equal byte arrays once, so a final size of 62 proves that no two icons share the
    // same picture data.
    std::set<QByteArray> pictures;
    for (int i = 0; i < 62; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(library->Name(i), QString::number(i));
        const TXemIconEntry *entry = library->Entry(i);
        ASSERT_NE(entry, nullptr);
        // 54 header bytes, 256 palette entries of 4 bytes and 32 * 32 one-byte pixels: 54 + 1024 +
        // 1024 = 2102. Rows of 32 bytes need no padding.
        EXPECT_EQ(entry->Picture.size(), 2102);
        EXPECT_EQ(entry->Head.TransparentColor, 0xFFFF00);
        EXPECT_EQ(entry->Head.Transparent, 1);
        pictures.insert(entry->Picture);

        const QImage raw = QImage::fromData(entry->Picture, "BMP");
        EXPECT_EQ(raw.format(), QImage::Format_Indexed8);
        const QImage *picture = library->GetPictureByIndex(i);
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(picture->size(), QSize(32, 32));
        int clear = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x)
                clear += qAlpha(picture->pixel(x, y)) == 0 ? 1 : 0;
        }
        EXPECT_GT(clear, 0);     // the cyan ground is see-through
        // Fewer than 824 clear pixels out of 1024 means that more than 200 are drawn.
        EXPECT_LT(clear, 1024 - 200); // and there is a pictogram on it
    }
    EXPECT_EQ(pictures.size(), 62u);
}

// --- Writing libraries ---------------------------------------------------------------------------

TEST(XemIconWriter, RoundTripsThroughTheReader)
{
    IconLibraryWriter writer;
    writer.setHeaderText(QStringLiteral("round trip"));
    writer.setLibraryName(QString::fromUtf8("Реклама"));
    const QByteArray first = onePixelBmp(qRgb(10, 20, 30));
    const QByteArray second = bmp24(3, 2, std::vector<QRgb>(6, qRgb(200, 100, 0)));
    writer.addIcon(QStringLiteral("Firm 1"), 0x00FF00, true, first);
    writer.addIcon(QString::fromUtf8("фирма 2"), 0x123456, false, second);
    const QByteArray bytes = writer.toBytes();
    // Header, two 40-byte entry heads and the pictures: 181 + 80 + 58 + 78 = 397. The 3 x 2
    // picture has 12-byte rows, hence 54 + 24 = 78.
    EXPECT_EQ(bytes.size(), 181 + 2 * 40 + first.size() + second.size());

    TXemIconList list;
    ASSERT_TRUE(list.LoadFromStream(bytes));
    // HeaderName returns the library name field, not the free text at the start of the header;
    // that text is checked further down in the raw bytes, as length byte 0A and ten characters.
    EXPECT_EQ(list.HeaderName(), QString::fromUtf8("Реклама"));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Name(0), QStringLiteral("FIRM 1"));
    EXPECT_EQ(list.Name(1), QString::fromUtf8("ФИРМА 2"));
    EXPECT_EQ(list.Entry(0)->Picture, first);
    EXPECT_EQ(list.Entry(0)->Head.TransparentColor, 0x00FF00);
    EXPECT_EQ(list.Entry(0)->Head.Transparent, 1);
    EXPECT_EQ(list.Entry(1)->Picture, second);
    EXPECT_EQ(list.Entry(1)->Head.TransparentColor, 0x123456);
    EXPECT_EQ(list.Entry(1)->Head.Transparent, 0);
    EXPECT_EQ(bytes.mid(0, 11), QByteArray("\x0Around trip", 11));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.lib"));
    ASSERT_TRUE(writer.writeFile(path));
    TXemIconList fromFile;
    EXPECT_TRUE(fromFile.LoadFromFile(path));
    EXPECT_EQ(fromFile.Count(), 2);
    EXPECT_FALSE(fromFile.LoadFromFile(dir.filePath(QStringLiteral("none.lib"))));
    // A failed load empties the list even though it held two icons before, so callers must not
    // count on the old contents after a false result.
    EXPECT_EQ(fromFile.Count(), 0);
}

TEST(XemIconWriter, Bmp8KeepsColoursAndMakesClearPixelsTheKey)
{
    const QRgb key = qRgb(0, 255, 255);
    QImage image(32, 32, QImage::Format_ARGB32);
    // Starts fully clear, so pixels that are not set, such as (0, 0), must come out in the key
    // colour.
    image.fill(Qt::transparent);
    image.setPixel(1, 1, qRgba(200, 10, 10, 255));
    image.setPixel(2, 1, qRgba(0, 255, 255, 255)); // opaque, but the key's own colour
    image.setPixel(3, 1, qRgba(10, 200, 10, 140)); // mostly opaque: kept
    image.setPixel(4, 1, qRgba(10, 10, 200, 100)); // mostly clear: becomes the key

    const QByteArray bmp = imageToBmp8(image, key);
    ASSERT_EQ(bmp.size(), 2102);
    const QImage back = QImage::fromData(bmp, "BMP");
    ASSERT_EQ(back.size(), QSize(32, 32));
    EXPECT_EQ(back.format(), QImage::Format_Indexed8);
    EXPECT_EQ(back.pixel(0, 0), key | 0xFF000000u);
    EXPECT_EQ(back.pixel(1, 1), qRgb(200, 10, 10));
    // An opaque pixel in exactly the key colour has to be stored as a different colour, or it
    // would turn see-through when the icon is loaded with that key.
    EXPECT_NE(back.pixel(2, 1), key | 0xFF000000u);
    // The palette format has no partial alpha, so a pixel is either kept fully opaque in its own
    // colour or replaced by the key. The dividing line lies between alpha 100 and 140.
    EXPECT_EQ(back.pixel(3, 1), qRgb(10, 200, 10));
    EXPECT_EQ(back.pixel(4, 1), key | 0xFF000000u);
}

TEST(XemIconWriter, Bmp8ReducesManyColoursCloselyAndReproducibly)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x)
            image.setPixel(x, y, qRgb(x * 8, y * 8, (x * y) % 256));
    }
    // Red and green encode x and y, so all 1024 pixels have different colours and cannot fit into
    // 256 palette entries. Green reaches only 31 * 8 = 248, so no pixel equals the key.
    const QByteArray bmp = imageToBmp8(image, qRgb(0, 255, 255));
    EXPECT_EQ(bmp.size(), 2102);
    // The same input must give the same bytes, so the choice of palette may not depend on anything
    // that varies between calls.
    EXPECT_EQ(imageToBmp8(image, qRgb(0, 255, 255)), bmp);
    const QImage back = QImage::fromData(bmp, "BMP");
    ASSERT_EQ(back.size(), QSize(32, 32));
    int worst = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb a = image.pixel(x, y);
            const QRgb b = back.pixel(x, y);
            // Keeps the largest error of a single channel over the whole picture, so one badly
            // matched pixel fails the test even if the average is good.
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
        }
    }
    EXPECT_LT(worst, 40);
}

// --- Colours and the fallback picture ------------------------------------------------------------

TEST(XemIconColor, TColorKeepsRedInTheLowByte)
{
    EXPECT_EQ(colorFromTColor(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(colorFromTColor(0x00FF00), QColor(0, 255, 0));
    EXPECT_EQ(colorFromTColor(0xFF0000), QColor(0, 0, 255));
    EXPECT_EQ(colorFromTColor(0xFFFF00), QColor(0, 255, 255));
    // kClBtnFace is expected to give one fixed grey, whatever colours the desktop uses.
    EXPECT_EQ(colorFromTColor(kClBtnFace), QColor(0xF0, 0xF0, 0xF0));
    // The reverse direction puts red 12 in the low byte and blue 56 in the high one, giving
    // 0x563412. Three different channel values would expose any swap.
    EXPECT_EQ(tColorFromColor(QColor(0x12, 0x34, 0x56)), 0x563412);
}

TEST(XemIconFallback, ErrorPictureHasFramesAndYellowText)
{
    const QImage picture = errorIconPicture();
    ASSERT_EQ(picture.size(), QSize(32, 32));
    const QRgb white = qRgb(255, 255, 255);
    const QRgb black = qRgb(0, 0, 0);
    // Checks the outermost ring, which is white including its corners. The next loop covers the
    // black ring inside it, running from 1 to 30, so the red field spans 2 to 29 in both
    // directions.
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(picture.pixel(i, 0), white);
        EXPECT_EQ(picture.pixel(i, 31), white);
        EXPECT_EQ(picture.pixel(0, i), white);
        EXPECT_EQ(picture.pixel(31, i), white);
    }
    for (int i = 1; i < 31; ++i) {
        EXPECT_EQ(picture.pixel(i, 1), black);
        EXPECT_EQ(picture.pixel(1, i), black);
        EXPECT_EQ(picture.pixel(30, i), black);
        EXPECT_EQ(picture.pixel(i, 30), black);
    }
    EXPECT_EQ(picture.pixel(2, 2), qRgb(255, 0, 0));
    EXPECT_EQ(picture.pixel(2, 29), qRgb(255, 0, 0));
    int yellow = 0;
    int yellowAboveText = 0;
    for (int y = 2; y < 30; ++y) {
        for (int x = 2; x < 30; ++x) {
            // Counts only pure yellow, so pixels blended between text and ground do not add to the
            // total.
            if (picture.pixel(x, y) == qRgb(255, 255, 0)) {
                ++yellow;
                // Despite its name the counter also covers the left margin: rows 2 and 3 and
                // column 2 must stay free of text, which puts the first possible text pixel at x =
                // 3, y = 4.
                if (y < 4 || x < 3)
                    ++yellowAboveText;
            }
        }
    }
    EXPECT_GT(yellow, 15);
    EXPECT_EQ(yellowAboveText, 0);
}
