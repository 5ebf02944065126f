/*
 * Object records own up to three separate allocations: shape data, an address block and an extra
 * block, and the code here creates, copies, reads, moves and frees them. What ShapeData points to
 * depends on Kind: a list of member records for a group, a picture structure for a bitmap, a
 * packed byte record for texts and notes, and an array of points for the other drawn kinds. Kind
 * and ShapeData must therefore change together. Memory comes from the arena when it has room,
 * otherwise from the heap, and the freeing functions ask the arena first to find out which. Groups
 * are handled by recursion.
 */
#include "MapObjects.h"

#include "Geometry.h"
#include "MapArena.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// The table is indexed by Kind, so its order must follow the kind numbers: 4 gives cBitmap. A
// number outside 0 to 9 gives a null string.
QString kindName(int kind)
{
    static const char *const names[] = {"cPolygon", "cLine", "cPixel", "cText", "cBitmap",
                                        "cBezier", "cEllipse", "cZametka", "cGroup", "cBezierFill"};
    return kind >= 0 && kind <= 9 ? QString::fromLatin1(names[kind]) : QString();
}

// PointCount has two meanings. For kinds made of points it counts points of two floats, so a
// polygon of 4 points takes 32 bytes. For texts and notes it already is a byte count. An unknown
// kind gives 0, which makes deepCopyInto copy no shape data.
int ObjectDataSize(const TXemMapObjectMem &rec)
{
    switch (rec.Kind) {
    case cPolygon:
    case cLine:
    case cPixel:
    case cBezier:
    case cEllipse:
    case cBezierFill:
        // Eight bytes are the X and Y floats of one TXemPoint.
        return rec.PointCount * 8;
    case cText:
    case cZametka:
    case cGroup:
        return rec.PointCount;
    case cBitmap:
        return kBitmapDataSize;
    default:
        return 0;
    }
}

namespace xem {

namespace {

// Offsets inside the stored text and note records.
constexpr int kTextAngle = 8, kTextFont = 12, kTextSize = 13, kTextLength = 17, kTextChars = 21;
// The fields are packed without padding: the library name starts at 8 and takes 31 bytes (a length
// byte and 30 characters), the picture name follows at 39, the text length at 70 and the
// characters at 74.
constexpr int kNoteLib = 8, kNotePic = 39, kNoteLength = 70, kNoteChars = 74;

// Copying bytes instead of casting the pointer matters because packed fields may be unaligned: the
// font size of a text is a float at offset 13.
template <typename T>
T readAt(const void *base, int offset)
{
    T value;
    std::memcpy(&value, static_cast<const char *>(base) + offset, sizeof(T));
    return value;
}

template <typename T>
void writeAt(void *base, int offset, T value)
{
    std::memcpy(static_cast<char *>(base) + offset, &value, sizeof(T));
}

// Text of `length` bytes at `offset`, clipped to the record's `size`.
QByteArray clippedBytes(const void *base, int size, int offset, int length)
{
    // A zero or negative stored length gives an empty result. A length that is too large is cut to
    // what the record holds: with size 30, offset 21 and length 50, 9 bytes are returned.
    if (length <= 0 || offset >= size)
        return {};
    if (length > size - offset)
        length = size - offset;
    return QByteArray(static_cast<const char *>(base) + offset, length);
}

} // namespace

// The arena is tried first and the heap is the fallback. A size of 0 asks the heap for one byte,
// so that the result does not depend on how calloc treats zero.
void *allocBlock(size_t size)
{
    if (void *block = arena::take(size))
        return block;
    return std::calloc(size ? size : 1, 1);
}

// arena::give answers false for a block that is not its own, and only then does the block go to
// free. The heap branch of allocBlock uses calloc, so delete would be the wrong partner here.
void freeBlock(void *block)
{
    if (!arena::give(block))
        std::free(block);
}

// The heap branch uses new, not calloc, because freeObject ends with delete for records the arena
// does not take back.
TXemMapObjectMem *allocRecord()
{
    if (void *block = arena::take(sizeof(TXemMapObjectMem)))
        return static_cast<TXemMapObjectMem *>(block); // zeroed
    auto *rec = new TXemMapObjectMem;
    std::memset(rec, 0, sizeof(*rec));
    return rec;
}

// Kind selects how the data is freed, so it must still be the kind the data was stored under.
// Change Kind only after this call. PointCount keeps its old value.
void freeShapeData(TXemMapObjectMem &rec)
{
    void *data = rec.ShapeData;
    rec.ShapeData = nullptr;
    if (!data)
        return;
    if (rec.Kind == cGroup) {
        auto *list = static_cast<TXemMapList *>(data);
        // Each member is a full record with data of its own, so it is freed through freeObject,
        // which comes back here for nested groups. The list itself was made with new and goes
        // last.
        for (TXemMapObjectMem *member : *list)
            freeObject(member);
        delete list;
    } else if (rec.Kind == cBitmap) {
        auto *bmp = static_cast<TXemMapBitmap *>(data);
        // The picture bytes are a separate heap object. Freeing the raw block runs no destructor,
        // so they have to be deleted before it.
        delete bmp->Picture;
        freeBlock(bmp);
    } else {
        freeBlock(data);
    }
}

void freeOwnedData(TXemMapObjectMem &rec)
{
    freeShapeData(rec);
    freeBlock(rec.AddressBlock);
    rec.AddressBlock = nullptr;
    freeBlock(rec.ExtraBlock);
    rec.ExtraBlock = nullptr;
}

// Owned data is released while the record is still readable, since its Kind and pointers are
// needed for that. Null is accepted and does nothing.
void freeObject(TXemMapObjectMem *rec)
{
    if (!rec)
        return;
    freeOwnedData(*rec);
    if (!arena::give(rec))
        delete rec;
}

// dst must be a different record from src, because its pointers are nulled before those of src are
// read. The copied record itself keeps the ID of src even when nextId is given; a caller that
// needs a new ID sets it afterwards.
void deepCopyInto(TXemMapObjectMem &dst, const TXemMapObjectMem &src, int32_t *nextId)
{
    std::memcpy(&dst, &src, sizeof(dst));
    // After the byte copy both records point to the same blocks. Nulling the pointers at once ends
    // the sharing, so a block missing in src stays null in dst and nothing is freed twice.
    dst.ShapeData = nullptr;
    dst.AddressBlock = nullptr;
    dst.ExtraBlock = nullptr;
    if (src.AddressBlock) {
        dst.AddressBlock = static_cast<TXemMapAddress *>(allocBlock(sizeof(TXemMapAddress)));
        std::memcpy(dst.AddressBlock, src.AddressBlock, sizeof(TXemMapAddress));
    }
    if (src.ExtraBlock) {
        dst.ExtraBlock = static_cast<uint8_t *>(allocBlock(kExtraBlockSize));
        std::memcpy(dst.ExtraBlock, src.ExtraBlock, kExtraBlockSize);
    }
    if (!src.ShapeData)
        return;
    if (src.Kind == cGroup) {
        const auto *from = static_cast<const TXemMapList *>(src.ShapeData);
        auto *to = new TXemMapList;
        to->reserve(from->size());
        for (const TXemMapObjectMem *member : *from) {
            TXemMapObjectMem *copy = deepCopy(*member, nextId);
            // The ID is taken after the recursion, so inner members are numbered before the group
            // that holds them. With the counter at 100, a nested group with one member gives that
            // member 100 and the nested group 101, and leaves the counter at 102.
            if (nextId)
                copy->ID = (*nextId)++;
            to->push_back(copy);
        }
        dst.ShapeData = to;
    } else if (src.Kind == cBitmap) {
        const auto *from = static_cast<const TXemMapBitmap *>(src.ShapeData);
        auto *to = static_cast<TXemMapBitmap *>(allocBlock(sizeof(TXemMapBitmap)));
        std::memcpy(to, from, sizeof(TXemMapBitmap));
        // The structure was copied byte by byte, so Picture still points to the source's array
        // until it gets a QByteArray of its own here.
        to->Picture = from->Picture ? new QByteArray(*from->Picture) : nullptr;
        dst.ShapeData = to;
    } else {
        const int size = ObjectDataSize(src);
        if (size > 0) {
            dst.ShapeData = allocBlock(size_t(size));
            std::memcpy(dst.ShapeData, src.ShapeData, size_t(size));
        }
    }
}

// The record comes uninitialized from new, which is fine because deepCopyInto overwrites every
// byte. It does not belong to the arena; freeObject notices that and deletes it. The caller owns
// the result.
TXemMapObjectMem *deepCopy(const TXemMapObjectMem &src, int32_t *nextId)
{
    auto *rec = new TXemMapObjectMem;
    deepCopyInto(*rec, src, nextId);
    return rec;
}

TXemPoint *points(const TXemMapObjectMem &rec)
{
    return isPointKind(rec.Kind) && rec.PointCount > 0 ? static_cast<TXemPoint *>(rec.ShapeData) : nullptr;
}

TXemMapList *members(const TXemMapObjectMem &rec)
{
    return rec.Kind == cGroup ? static_cast<TXemMapList *>(rec.ShapeData) : nullptr;
}

TXemMapBitmap *bitmap(const TXemMapObjectMem &rec)
{
    return rec.Kind == cBitmap ? static_cast<TXemMapBitmap *>(rec.ShapeData) : nullptr;
}

TXemMapText decodeText(const TXemMapObjectMem &rec)
{
    TXemMapText text;
    const int size = rec.PointCount;
    // Anything shorter than the 21 fixed bytes, or of another kind, gives a default TXemMapText
    // instead of a partly filled one.
    if (rec.Kind != cText || !rec.ShapeData || size < kTextChars)
        return text;
    const void *data = rec.ShapeData;
    text.X = readAt<float>(data, 0);
    text.Y = readAt<float>(data, 4);
    text.Angle = readAt<int32_t>(data, kTextAngle);
    text.FontIndex = readAt<uint8_t>(data, kTextFont);
    text.FontSize = readAt<float>(data, kTextSize);
    text.Text = cp1251::decode(clippedBytes(data, size, kTextChars, readAt<int32_t>(data, kTextLength)));
    return text;
}

// Needs just the first 8 bytes, so it can still give a position for a record that decodeText finds
// too short, such as one of 10 bytes.
bool textAnchor(const TXemMapObjectMem &rec, float &x, float &y)
{
    if (rec.Kind != cText || !rec.ShapeData || rec.PointCount < 8)
        return false;
    x = readAt<float>(rec.ShapeData, 0);
    y = readAt<float>(rec.ShapeData, 4);
    return true;
}

// Kind is not set here: it must already be cText, or decodeText will ignore the result. The length
// is counted in encoded bytes, not in QString characters.
void storeText(TXemMapObjectMem &rec, const TXemMapText &text)
{
    const QByteArray chars = cp1251::encode(text.Text);
    const int size = int(chars.size()) + kTextRecordOverhead;
    void *data = allocBlock(size_t(size));
    writeAt<float>(data, 0, text.X);
    writeAt<float>(data, 4, text.Y);
    writeAt<int32_t>(data, kTextAngle, text.Angle);
    writeAt<uint8_t>(data, kTextFont, text.FontIndex);
    writeAt<float>(data, kTextSize, text.FontSize);
    writeAt<int32_t>(data, kTextLength, int32_t(chars.size()));
    std::memcpy(static_cast<char *>(data) + kTextChars, chars.constData(), size_t(chars.size()));
    // The old data is released only once the new block is complete. PointCount must change along
    // with the pointer, because readers take it as the byte size of the block.
    freeShapeData(rec);
    rec.ShapeData = data;
    rec.PointCount = size;
}

TXemMapZametka decodeNote(const TXemMapObjectMem &rec)
{
    TXemMapZametka note;
    const int size = rec.PointCount;
    if (rec.Kind != cZametka || !rec.ShapeData || size < kNoteChars)
        return note;
    const void *data = rec.ShapeData;
    note.X = readAt<float>(data, 0);
    note.Y = readAt<float>(data, 4);
    // The names are stored as fixed short strings, so each is copied out whole, and its own length
    // byte says how much of it is text.
    TXemShortString<30> name;
    std::memcpy(&name, static_cast<const char *>(data) + kNoteLib, sizeof(name));
    note.NameLib = name.text();
    std::memcpy(&name, static_cast<const char *>(data) + kNotePic, sizeof(name));
    note.NamePic = name.text();
    note.Text = cp1251::decode(clippedBytes(data, size, kNoteChars, readAt<int32_t>(data, kNoteLength)));
    return note;
}

bool noteAnchor(const TXemMapObjectMem &rec, float &x, float &y)
{
    if (rec.Kind != cZametka || !rec.ShapeData || rec.PointCount < 8)
        return false;
    x = readAt<float>(rec.ShapeData, 0);
    y = readAt<float>(rec.ShapeData, 4);
    return true;
}

// Works like storeText: Kind must already be cZametka, and the old block is freed after the new
// one is filled.
void storeNote(TXemMapObjectMem &rec, const TXemMapZametka &note)
{
    const QByteArray chars = cp1251::encode(note.Text);
    const int size = int(chars.size()) + kNoteRecordOverhead;
    void *data = allocBlock(size_t(size));
    writeAt<float>(data, 0, note.X);
    writeAt<float>(data, 4, note.Y);
    TXemShortString<30> name;
    name.setText(note.NameLib);
    std::memcpy(static_cast<char *>(data) + kNoteLib, &name, sizeof(name));
    name.setText(note.NamePic);
    std::memcpy(static_cast<char *>(data) + kNotePic, &name, sizeof(name));
    writeAt<int32_t>(data, kNoteLength, int32_t(chars.size()));
    std::memcpy(static_cast<char *>(data) + kNoteChars, chars.constData(), size_t(chars.size()));
    freeShapeData(rec);
    rec.ShapeData = data;
    rec.PointCount = size;
}

namespace {

void moveAnchor(void *data, float dx, float dy)
{
    writeAt<float>(data, 0, readAt<float>(data, 0) + dx);
    writeAt<float>(data, 4, readAt<float>(data, 4) + dy);
}

void rotateAnchor(void *data, double angle, float cx, float cy)
{
    float x = readAt<float>(data, 0), y = readAt<float>(data, 4);
    RotatePoint(x, y, cx, cy, angle);
    writeAt<float>(data, 0, x);
    writeAt<float>(data, 4, y);
}

} // namespace

// Corners are not updated for any kind, so bounds must be computed again afterwards. The null
// check at the top is what allows the bitmap and group cases to dereference their data.
void moveGeometry(TXemMapObjectMem &rec, float dx, float dy)
{
    if (!rec.ShapeData)
        return;
    switch (rec.Kind) {
    case cText:
    case cZametka:
        if (rec.PointCount >= 8)
            moveAnchor(rec.ShapeData, dx, dy);
        break;
    case cBitmap: {
        TXemMapBitmap *bmp = bitmap(rec);
        for (TXemPoint &p : bmp->Corners) {
            p.X += dx;
            p.Y += dy;
        }
        break;
    }
    case cGroup:
        for (TXemMapObjectMem *member : *members(rec))
            moveGeometry(*member, dx, dy);
        break;
    default:
        if (TXemPoint *pts = points(rec))
            for (int i = 0; i < rec.PointCount; ++i) {
                pts[i].X += dx;
                pts[i].Y += dy;
            }
        break;
    }
}

// Corners of the record stay as they were. A text takes its direction from corner 1, so its bounds
// must be current before the call and computed again before the next rotation.
void rotateGeometry(TXemMapObjectMem &rec, double angle, float cx, float cy)
{
    if (!rec.ShapeData)
        return;
    switch (rec.Kind) {
    case cText: {
        // A tiny turn leaves a text wholly unchanged, its centre included (see the condition at
        // the end), so the anchor and the centre stay together.
        if (std::fabs(angle) < 0.1 || rec.PointCount < kTextChars)
            break;
        float ax = readAt<float>(rec.ShapeData, 0), ay = readAt<float>(rec.ShapeData, 4);
        float bx = rec.Corners[1].X, by = rec.Corners[1].Y;
        // The anchor and corner 1 are the two ends of the baseline. Both are turned, and the new
        // angle is measured between them rather than added to the stored one, so rounding errors
        // do not build up in it.
        RotatePoint(ax, ay, cx, cy, angle);
        RotatePoint(bx, by, cx, cy, angle);
        writeAt<float>(rec.ShapeData, 0, ax);
        writeAt<float>(rec.ShapeData, 4, ay);
        // Direction of the text's baseline, counter-clockwise on the screen, in tenths of a degree.
        double degrees = std::atan2(-(double(by) - ay), double(bx) - ax) * 180.0 / M_PI;
        if (degrees < 0)
            degrees += 360.0;
        int tenths = roundEven(degrees * 10);
        // Rounding can reach a full circle: 359.97 degrees becomes 3600 tenths and is stored as 0,
        // which keeps the stored angle within 0 to 3599.
        if (tenths >= 3600)
            tenths -= 3600;
        writeAt<int32_t>(rec.ShapeData, kTextAngle, tenths);
        break;
    }
    case cZametka:
        if (rec.PointCount >= 8)
            rotateAnchor(rec.ShapeData, angle, cx, cy);
        break;
    case cBitmap:
        for (TXemPoint &p : bitmap(rec)->Corners) {
            float x = p.X, y = p.Y;
            RotatePoint(x, y, cx, cy, angle);
            p.X = x;
            p.Y = y;
        }
        break;
    case cGroup:
        for (TXemMapObjectMem *member : *members(rec))
            rotateGeometry(*member, angle, cx, cy);
        break;
    default:
        if (TXemPoint *pts = points(rec))
            for (int i = 0; i < rec.PointCount; ++i) {
                float x = pts[i].X, y = pts[i].Y;
                RotatePoint(x, y, cx, cy, angle);
                pts[i].X = x;
                pts[i].Y = y;
            }
        break;
    }
    // The local centre turns with the object: turning the whole map keeps every object's centre
    // on the object (markers and flights use it).
    if (rec.Kind != cText || std::fabs(angle) >= 0.1) {
        float x = rec.CentreX, y = rec.CentreY;
        RotatePoint(x, y, cx, cy, angle);
        rec.CentreX = x;
        rec.CentreY = y;
    }
}

// All four corners are compared because after a rotation corners 0 and 2 need not be the extremes.
void cornerBox(const TXemMapObjectMem &rec, float &minX, float &minY, float &maxX, float &maxY)
{
    minX = maxX = rec.Corners[0].X;
    minY = maxY = rec.Corners[0].Y;
    for (int i = 1; i < 4; ++i) {
        const float x = rec.Corners[i].X, y = rec.Corners[i].Y;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
}

// Counts the polygon edges crossed by a ray from the point towards larger x; an odd count means
// inside. For the square (0,0), (10,0), (10,10), (0,10) and the point (5,5), only the edge at x =
// 10 lies to the right, so the flag flips once and the result is true. The last point is joined to
// the first without being repeated.
bool insidePolygon(const TXemPoint *pts, int count, double x, double y)
{
    if (!pts || count < 3)
        return false;
    bool inside = false;
    for (int i = 0, j = count - 1; i < count; j = i++) {
        const double xi = pts[i].X, yi = pts[i].Y, xj = pts[j].X, yj = pts[j].Y;
        // An edge counts only when its ends lie on different sides of y, so yj - yi is never zero
        // in the division. An end exactly at y counts as not above, so a vertex on the ray is not
        // counted twice where the outline passes through it.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

} // namespace xem
