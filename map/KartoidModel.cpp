// The data side of the map control: construction, the edit buffer and the object operations,
// category bitsets, and the link between a main map and the maps that show its objects.

#include "Kartoid.h"


#include "Geometry.h"
#include "MapObjects.h"
#include "platform/Fonts.h"
#include "platform/MessageHook.h"

#include <QDateTime>
#include <QPrinter>

#include <cmath>
#include <cstring>

namespace {

// TDateTime of a moment: days since 1899-12-30 with the time of day as the fraction.
double toDelphiDateTime(const QDateTime &moment)
{
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    // Milliseconds since the epoch divided by the 86400000 in a day, so 1900-01-01 06:00 gives
    // 2.25: two whole days plus a quarter.
    return double(epoch.msecsTo(moment)) / 86400000.0;
}

QString cut(const QString &text, int length)
{
    return text.left(length);
}

} // namespace

TKartoid::TKartoid(QWidget *parent)
    : QWidget(parent)
    , m_ownDoc(std::make_unique<MapModel>())
{
    fonts::installSubstitutions();
    // m_doc is the document in use. setMainKartoid switches it to the main map's document and
    // back, while m_ownDoc stays allocated so there is something to return to.
    m_doc = m_ownDoc.get();
    m_doc->Header.Mashtab = 100;
    m_doc->Header.Scale = 100;
    m_doc->Header.Date = toDelphiDateTime(QDateTime::currentDateTime());
    // Zeroed block pointers mean the buffer owns nothing yet.
    std::memset(&m_buffer, 0, sizeof(m_buffer));
    resize(305, 305);
    m_options.onChanged = [this] { RedrawMap(); };
}

TKartoid::~TKartoid()
{
    // Linked maps fall back to their own documents before ours goes away.
    const std::vector<TKartoid *> linked = m_linkedMaps;
    // Each call erases its map from m_linkedMaps through unlinkFromMain, which is why the loop
    // runs over a copy of the list.
    for (TKartoid *map : linked)
        map->setMainKartoid(nullptr);
    // Has to run while the document still holds the stored record, because sharedWithStored
    // compares block pointers with that record.
    discardBufferPrivateData();
    unlinkFromMain();
    setSmallView(nullptr);
}

void TKartoid::showErrorMessage(const QString &text)
{
    messages::show(messages::Kind::Error, QStringLiteral("Ошибка"), text);
}

TXemMapObjectMem *TKartoid::Object(int index) const
{
    return m_doc->Object(index);
}

// Gives a flat copy: the shape, address and extra pointers in out still belong to the record in
// the list, so the caller must not free them. On a bad index out is left untouched.
bool TKartoid::GetObjectRecord(const TXemMapList &list, int index, TXemMapObjectMem &out)
{
    if (index < 0 || size_t(index) >= list.size())
        return false;
    std::memcpy(&out, list[size_t(index)], sizeof(out));
    return true;
}

void TKartoid::setMashtab(int value)
{
    m_doc->Header.Mashtab = value;
    // The map's scale number is the default custom print scale.
    m_printerSettings.CustomMashtab = value;
}

bool TKartoid::refusedByLock(const TXemMapObjectMem &rec) const
{
    // The lock flag of an object counts only while the mpLocked option is on; true means the
    // change must be refused.
    return rec.Locked && m_options.mpLocked();
}

// ---- Edit buffer ------------------------------------------------------------------------------
//
// The buffer shares its shape data, address and extra block with the stored object it was loaded
// from. Setters that replace one of them leave a shared block alone (the stored object still owns
// it); PostObject then frees what the stored object no longer uses. Blocks that only the buffer
// holds are freed when the buffer is reloaded or emptied.

TXemMapObjectMem *TKartoid::bufferTarget() const
{
    // m_bufferSource is null for an object made by NewObject until PostObject appends it, so such
    // a buffer shares nothing.
    return m_bufferValid ? m_bufferSource : nullptr;
}

bool TKartoid::sharedWithStored(const void *block) const
{
    // A null block never counts as shared. The block is compared with all three pointers of the
    // stored record, so the caller need not say which kind it holds.
    const TXemMapObjectMem *stored = bufferTarget();
    return block && stored && (stored->ShapeData == block || stored->AddressBlock == block || stored->ExtraBlock == block);
}

void TKartoid::releaseBufferShape()
{
    // A shared block is merely dropped, since the stored object goes on using it; a private one is
    // freed here, as nothing else points to it.
    if (sharedWithStored(m_buffer.ShapeData))
        m_buffer.ShapeData = nullptr;
    else
        xem::freeShapeData(m_buffer);
}

void TKartoid::discardBufferPrivateData()
{
    // The sharing tests go through bufferTarget, which needs m_bufferValid still set. For that
    // reason callers change the flag after this call: NewObject and EditObject to true,
    // DeleteObject, ClearMap and setMainKartoid to false.
    if (m_bufferValid) {
        releaseBufferShape();
        if (!sharedWithStored(m_buffer.AddressBlock))
            xem::freeBlock(m_buffer.AddressBlock);
        if (!sharedWithStored(m_buffer.ExtraBlock))
            xem::freeBlock(m_buffer.ExtraBlock);
    }
    std::memset(&m_buffer, 0, sizeof(m_buffer));
    m_bufferSource = nullptr;
}

void TKartoid::NewObject()
{
    discardBufferPrivateData();
    // The ID is only read here. NextId moves on when PostObject appends the object, so a new
    // object that is abandoned uses up no ID.
    m_buffer.ID = m_doc->Header.NextId;
    // One past the last object, the place the new one will take; PostObject sets it again in case
    // the list has changed meanwhile.
    m_bufferIndex = ObjectCount();
    m_bufferAddress = TAdres();
    m_bufferText = m_defaultText;
    m_buffer.Pen = m_defaultPen;
    m_buffer.Brush = m_defaultBrush;
    m_buffer.Alpha = 255;
    // The instrument decides the stored kind. A rectangle is kept as an ordinary polygon, and an
    // instrument without a case of its own starts a polygon too.
    switch (m_instrument) {
    case iPolygon:
    case iRectangle:
        m_buffer.Kind = cPolygon;
        break;
    case iLine:
        m_buffer.Kind = cLine;
        break;
    case iPixel:
        m_buffer.Kind = cPixel;
        break;
    case iBezier:
        m_buffer.Kind = cBezier;
        break;
    case iBezierFill:
        m_buffer.Kind = cBezierFill;
        break;
    case iEllipse:
        m_buffer.Kind = cEllipse;
        break;
    case iText:
        m_buffer.Kind = cText;
        break;
    case iBitmap:
        m_buffer.Kind = cBitmap;
        break;
    case iZametka:
        m_buffer.Kind = cZametka;
        break;
    default:
        m_buffer.Kind = cPolygon;
        break;
    }
    m_bufferValid = true;
    markFullRedraw();
    // Called once the buffer is valid, so the handler can already use the buffer accessors.
    if (OnAfterAppendObject)
        OnAfterAppendObject(this);
}

void TKartoid::EditObject(int index)
{
    TXemMapObjectMem *rec = Object(index);
    if (!rec)
        return;
    // Frees private blocks of the previous buffer; the memcpy below would overwrite the last
    // pointers to them.
    discardBufferPrivateData();
    std::memcpy(&m_buffer, rec, sizeof(m_buffer));
    // Remembering the source record is what makes the copied pointers count as shared, and what
    // lets PostObject write back instead of appending.
    m_bufferSource = rec;
    m_bufferIndex = index;
    m_bufferText = m_buffer.Kind == cText ? xem::decodeText(m_buffer) : TXemMapText();
    decodeAddress(m_buffer, m_bufferAddress);
    m_bufferValid = true;
}

void TKartoid::storeBufferAddress()
{
    TAdres &a = m_bufferAddress;
    // A house number alone does not make an address: without a town or a street the object loses
    // its address block.
    const bool any = !a.Town.trimmed().isEmpty() || !a.Street.trimmed().isEmpty() || !a.Street1.trimmed().isEmpty();
    if (!any) {
        // A shared block is left for PostObject, which frees it when it sees that the stored
        // pointer differs from the buffer's null.
        if (!sharedWithStored(m_buffer.AddressBlock))
            xem::freeBlock(m_buffer.AddressBlock);
        m_buffer.AddressBlock = nullptr;
        m_buffer.HasAddress = 0;
        return;
    }
    // An existing block is reused, even a shared one, so the assignment at the end then writes
    // straight into the stored object's address.
    if (!m_buffer.AddressBlock)
        m_buffer.AddressBlock = static_cast<TXemMapAddress *>(xem::allocBlock(sizeof(TXemMapAddress)));
    // A lone second street is promoted to first: an empty Street with Street1 "B" and House1 "7"
    // becomes Street "B", House "7" and no second street.
    if (a.Street.trimmed().isEmpty() && !a.Street1.trimmed().isEmpty()) {
        a.Street = a.Street1;
        a.House = a.House1;
        a.Street1.clear();
        a.House1.clear();
    }
    m_buffer.HasAddress = 1;
    // Built from zeros in a local record, so nothing of an earlier address survives in fields that
    // are not set below.
    TXemMapAddress address;
    std::memset(&address, 0, sizeof(address));
    address.TownId = TownId(a.Town);
    address.StreetId = StreetId(a.Street);
    // Trimmed before cutting, so that leading spaces do not use up the 12 characters that are
    // kept.
    address.House.setText(cut(a.House.trimmed(), 12));
    if (!a.Street1.trimmed().isEmpty()) {
        address.Street1Id = StreetId(a.Street1);
        address.House1.setText(cut(a.House1.trimmed(), 12));
    } else {
        // -1 marks the absence of a second street; House1 stays zeroed.
        address.Street1Id = -1;
    }
    *m_buffer.AddressBlock = address;
}

// Writes the buffer back over its stored object or appends it as a new one, then brings the
// spatial index, object count, extent and linked maps up to date. The buffer stays valid
// afterwards and shares its blocks with the stored object, so editing can go on.
void TKartoid::PostObject()
{
    if (!m_bufferValid) {
        showErrorMessage(QStringLiteral("Ошибка ! Нет объекта в буфере редактирования !"));
        return;
    }
    // Runs before the buffer is examined, so whatever the handler changes in it is taken into
    // account below.
    if (OnBeforePostObject)
        OnBeforePostObject(this);

    // Pointer and index must agree before a stored record is overwritten, since an index alone
    // could name another object after the list has changed. After NewObject the source is null,
    // which leads to the append branch.
    const bool existing = m_bufferSource && m_bufferIndex >= 0 && m_bufferIndex < ObjectCount()
        && Object(m_bufferIndex) == m_bufferSource;
    const bool emptyText = m_buffer.Kind == cText && xem::decodeText(m_buffer).Text.isEmpty();
    // A buffer without shape data or with an empty text is not stored, but the steps after this
    // block, OnAfterPostObject included, still run.
    if (m_buffer.PointCount != 0 && !emptyText) {
        TXemMapIndex::CellRect oldCells;
        // The cells must be read before the memcpy below replaces the stored record, because
        // UnindexObject has to clear the object's old places, not its new ones.
        if (existing)
            oldCells = m_doc->Index.ObjectCells(m_bufferIndex);
        // Comes before the index and centre steps, which rely on up-to-date corners.
        CalcBounds(m_buffer);
        storeBufferAddress();
        if (existing) {
            m_doc->Index.UnindexObject(oldCells, m_bufferIndex);
            TXemMapObjectMem *stored = m_bufferSource;
            // Free what the stored object owned and the buffer has replaced.
            if (stored->ShapeData != m_buffer.ShapeData)
                xem::freeShapeData(*stored);
            if (stored->AddressBlock != m_buffer.AddressBlock)
                xem::freeBlock(stored->AddressBlock);
            if (stored->ExtraBlock != m_buffer.ExtraBlock)
                xem::freeBlock(stored->ExtraBlock);
            // From here on both records hold the same pointers, so the blocks count as shared
            // again.
            std::memcpy(stored, &m_buffer, sizeof(m_buffer));
            m_doc->Index.IndexObject(m_bufferIndex);
        } else {
            m_bufferIndex = ObjectCount();
            // Texts and notes take their first corner as the centre; other kinds take the middle
            // of the box, so corners at X 10 and 30 give 10 + 20 / 2 = 20.
            if (m_buffer.Kind == cText || m_buffer.Kind == cZametka) {
                m_buffer.CentreX = m_buffer.Corners[0].X;
                m_buffer.CentreY = m_buffer.Corners[0].Y;
            } else {
                const float minX = m_buffer.Corners[0].X, minY = m_buffer.Corners[0].Y;
                const float maxX = m_buffer.Corners[2].X, maxY = m_buffer.Corners[2].Y;
                m_buffer.CentreX = minX + std::fabs(minX - maxX) / 2;
                m_buffer.CentreY = minY + std::fabs(minY - maxY) / 2;
            }
            auto *stored = new TXemMapObjectMem;
            std::memcpy(stored, &m_buffer, sizeof(m_buffer));
            m_doc->ObjectList.push_back(stored);
            // The new record now owns the blocks. Setting the source makes them shared, so that
            // discarding the buffer does not free them, and a second PostObject updates this
            // record rather than appending another.
            m_bufferSource = stored;
            m_doc->Index.IndexObject(m_bufferIndex);
            ++m_doc->Header.NextId;
            // Arming covers one append: the flag is cleared at once, and later objects are not
            // recorded until it is set again. A step is the list index of the appended object.
            if (m_undoArmed) {
                m_undoArmed = false;
                m_undoSteps.push_back(m_bufferIndex);
                const int levels = m_options.UndoLevels();
                // Drops the oldest steps first: with 3 levels and 4 steps the first is erased. The
                // test for an empty list ends the loop even if the level count is negative.
                while (int(m_undoSteps.size()) > levels && !m_undoSteps.empty())
                    m_undoSteps.erase(m_undoSteps.begin());
                if (OnUndoAction)
                    OnUndoAction(!m_undoSteps.empty());
            }
        }
    }
    m_doc->Header.ObjectCount = ObjectCount();
    m_doc->extendExtent(m_buffer);
    // Linked maps get the new count and extent (and our buffer when they edit the same object).
    pushChangeToLinkedMaps();
    markFullRedraw();
    if (OnAfterPostObject)
        OnAfterPostObject(this);
}

void TKartoid::CalcBounds(TXemMapObjectMem &rec)
{
    MapModel::CalcBounds(rec, textFaces());
}

void TKartoid::CalcExtent()
{
    m_doc->CalcExtent();
}

void TKartoid::DeleteObject(int index, bool recalcExtent)
{
    TXemMapObjectMem *rec = Object(index);
    if (!rec || refusedByLock(*rec))
        return;
    TXemMapObjectMem copy;
    // A flat copy, which lets OnAfterDelete still read plain fields such as the ID once the record
    // itself is gone.
    std::memcpy(&copy, rec, sizeof(copy));
    if (OnBeforeDelete)
        OnBeforeDelete(copy);
    // The object leaves the index while its record and number are still valid; after that the
    // higher numbers move down by one to match the erase further below.
    m_doc->Index.UnindexObject(m_doc->Index.ObjectCells(index), index);
    m_doc->Index.ShiftDown(index);
    // Must precede freeObject: if the buffer was loaded from this object, the sharing test reads
    // the record that is about to be freed.
    discardBufferPrivateData();
    xem::freeObject(rec);
    m_doc->ObjectList.erase(m_doc->ObjectList.begin() + index);
    m_doc->Header.ObjectCount = ObjectCount();
    // With recalcExtent false the extent stays as it was, so a caller removing many objects can
    // call CalcExtent once at the end.
    if (recalcExtent)
        CalcExtent();
    // Gives -1 when the last object has been deleted.
    if (m_bufferIndex >= ObjectCount())
        m_bufferIndex = ObjectCount() - 1;
    m_bufferValid = false;
    // Selected indexes would now name other objects.
    ClearSelection();
    markFullRedraw();
    if (OnAfterDelete)
        OnAfterDelete(copy);
    pushChangeToLinkedMaps();
}

void TKartoid::CloneObject(float dx, float dy)
{
    if (!m_bufferValid) {
        showErrorMessage(QStringLiteral("Ошибка! Нет объекта в буфере редактирования !"));
        return;
    }
    // Converts a screen distance to map units: at scale 200, 50 pixels become 50 * 100 / 200 = 25.
    const float wx = float(dx * 100.0 / m_view.scale());
    const float wy = float(dy * 100.0 / m_view.scale());
    // The copy's group members take fresh IDs after the one NewObject hands to the copy itself.
    int32_t counter = m_doc->Header.NextId + 1;
    TXemMapObjectMem copy;
    // The deep copy has to be made before NewObject, which releases the buffer's blocks and zeroes
    // it. The copy gets blocks of its own and shares none with the original.
    xem::deepCopyInto(copy, m_buffer, &counter);
    NewObject();
    const int32_t newId = m_buffer.ID;
    // Replaces the defaults from NewObject but leaves m_bufferSource null, so PostObject appends.
    // The copied ID is the original's, hence newId is put back.
    std::memcpy(&m_buffer, &copy, sizeof(m_buffer));
    m_buffer.ID = newId;
    // For a group of three with NextId 10, the copy gets 10 and its members 11 to 13, leaving
    // counter at 14; 13 is stored here and the append makes it 14.
    m_doc->Header.NextId = counter - 1; // PostObject's append takes it one further
    xem::moveGeometry(m_buffer, wx, wy);
    if (m_buffer.Kind != cGroup) {
        m_buffer.CentreX = m_buffer.CentreX + wx;
        m_buffer.CentreY = m_buffer.CentreY + wy;
    }
    // storeBufferAddress rebuilds the address from m_bufferAddress, which NewObject has emptied;
    // without this line the copy would lose its address when posted.
    decodeAddress(m_buffer, m_bufferAddress);
    PostObject();
    markFullRedraw();
}

// ---- Buffer accessors --------------------------------------------------------------------------

bool TKartoid::GetBufferText(TXemMapText &text) const
{
    if (!m_bufferValid || m_buffer.Kind != cText)
        return false;
    text = xem::decodeText(m_buffer);
    return true;
}

bool TKartoid::SetBufferText(const TXemMapText &text)
{
    if (!m_bufferValid || m_buffer.Kind != cText || refusedByLock(m_buffer))
        return false;
    // If the text data is shared, the stored object keeps its old text until PostObject.
    releaseBufferShape();
    xem::storeText(m_buffer, text);
    m_bufferText = text;
    return true;
}

bool TKartoid::GetBufferNote(TXemMapZametka &note) const
{
    if (!m_bufferValid || m_buffer.Kind != cZametka)
        return false;
    note = xem::decodeNote(m_buffer);
    return true;
}

bool TKartoid::SetBufferNote(const TXemMapZametka &note)
{
    if (!m_bufferValid || m_buffer.Kind != cZametka || refusedByLock(m_buffer))
        return false;
    releaseBufferShape();
    xem::storeNote(m_buffer, note);
    return true;
}

bool TKartoid::GetBufferBitmap(TXemMapBitmap &bitmap) const
{
    const TXemMapBitmap *data = xem::bitmap(m_buffer);
    if (!m_bufferValid || !data)
        return false;
    // The Picture pointer is copied, not the picture: it still belongs to the buffer or the stored
    // object.
    std::memcpy(&bitmap, data, sizeof(bitmap));
    return true;
}

bool TKartoid::SetBufferBitmap(const TXemMapBitmap &bitmap, const QByteArray *picture)
{
    if (!m_bufferValid || m_buffer.Kind != cBitmap || refusedByLock(m_buffer))
        return false;
    // The new block is filled before the old one is released, so both arguments may point into the
    // data being replaced, as they do when they come from GetBufferBitmap.
    auto *data = static_cast<TXemMapBitmap *>(xem::allocBlock(sizeof(TXemMapBitmap)));
    std::memcpy(data, &bitmap, sizeof(TXemMapBitmap));
    data->Picture = picture ? new QByteArray(*picture) : nullptr;
    releaseBufferShape();
    m_buffer.ShapeData = data;
    m_buffer.PointCount = kBitmapDataSize;
    return true;
}

// ---- Points --------------------------------------------------------------------------------------

namespace {
bool pointEditable(const TXemMapObjectMem &rec)
{
    // The excluded kinds do not keep a plain TXemPoint array in ShapeData, so the casts below
    // would misread them; for a bitmap PointCount even holds a data size.
    return rec.Kind != cGroup && rec.Kind != cZametka && rec.Kind != cBitmap && rec.Kind != cText;
}
} // namespace

bool TKartoid::GetPoint(const TXemMapObjectMem &rec, int i, float &x, float &y) const
{
    const TXemPoint *pts = xem::points(rec);
    if (!pts || i < 0 || i >= rec.PointCount)
        return false;
    x = pts[i].X;
    y = pts[i].Y;
    return true;
}

bool TKartoid::SetPoint(TXemMapObjectMem &rec, int i, float x, float y)
{
    if (!pointEditable(rec) || refusedByLock(rec) || i < 0)
        return false;
    const int count = rec.ShapeData ? rec.PointCount : 0;
    // An index at or past the end appends, whatever its value: with 3 points, i = 7 adds the new
    // point at 3. This also creates the first point of an empty object.
    if (count == 0 || i >= count)
        return InsertPoint(rec, count, x, y);
    auto *pts = static_cast<TXemPoint *>(rec.ShapeData);
    pts[i] = TXemPoint{x, y};
    return true;
}

bool TKartoid::InsertPoint(TXemMapObjectMem &rec, int i, float x, float y)
{
    if (!pointEditable(rec) || refusedByLock(rec))
        return false;
    const int count = rec.ShapeData ? rec.PointCount : 0;
    // i equal to count is allowed and appends.
    if (i < 0 || i > count)
        return false;
    auto *grown = static_cast<TXemPoint *>(xem::allocBlock(size_t(count + 1) * sizeof(TXemPoint)));
    const auto *old = static_cast<const TXemPoint *>(rec.ShapeData);
    if (old) {
        // Copies the points around a gap at i: with 3 points and i = 1, one point goes to 0 and
        // two go to 2 and 3.
        std::memcpy(grown, old, size_t(i) * sizeof(TXemPoint));
        std::memcpy(grown + i + 1, old + i, size_t(count - i) * sizeof(TXemPoint));
    }
    grown[i] = TXemPoint{x, y};
    // A block shared with the stored object is kept, as that object still uses it; PostObject
    // frees it when the new one is stored.
    if (!(&rec == &m_buffer && sharedWithStored(rec.ShapeData)))
        xem::freeBlock(rec.ShapeData);
    rec.ShapeData = grown;
    rec.PointCount = count + 1;
    return true;
}

bool TKartoid::DeletePoint(TXemMapObjectMem &rec, int i)
{
    if (!pointEditable(rec) || refusedByLock(rec) || !rec.ShapeData || i < 0 || i >= rec.PointCount)
        return false;
    auto *pts = static_cast<TXemPoint *>(rec.ShapeData);
    // The ranges overlap, hence memmove. With 4 points and i = 1, 4 - 1 - 1 = 2 points move down.
    std::memmove(pts + i, pts + i + 1, size_t(rec.PointCount - i - 1) * sizeof(TXemPoint));
    rec.PointCount = rec.PointCount - 1;
    if (rec.PointCount == 0) {
        if (!(&rec == &m_buffer && sharedWithStored(rec.ShapeData)))
            xem::freeBlock(rec.ShapeData);
        // A null pointer with a count of 0 is the empty state from which InsertPoint can start
        // again.
        rec.ShapeData = nullptr;
    }
    return true;
}

void TKartoid::MoveObject(TXemMapObjectMem &rec, float dx, float dy)
{
    xem::moveGeometry(rec, dx, dy);
}

void TKartoid::RotateObject(TXemMapObjectMem &rec, double angle, float cx, float cy)
{
    xem::rotateGeometry(rec, angle, cx, cy);
}

// ---- Order ---------------------------------------------------------------------------------------

void TKartoid::BringToFront(int index)
{
    TXemMapObjectMem *rec = Object(index);
    // Reordering needs a valid edit buffer, though the object moved need not be the one in it.
    if (!m_bufferValid || !rec || refusedByLock(*rec))
        return;
    TXemMapIndex &grid = m_doc->Index;
    grid.UnindexObject(grid.ObjectCells(index), index);
    // In a list A B C D, index 1 gives A C D B. The index follows suit: B is taken out first, C
    // and D move down by one, and B is entered again at 3.
    m_doc->ObjectList.push_back(rec);
    m_doc->ObjectList.erase(m_doc->ObjectList.begin() + index);
    grid.ShiftDown(index);
    grid.IndexObject(ObjectCount() - 1);
    // The buffer's index follows its object. The upper bound leaves alone the one-past-the-end
    // index that NewObject sets.
    if (m_bufferIndex == index)
        m_bufferIndex = ObjectCount() - 1;
    else if (m_bufferIndex > index && m_bufferIndex < ObjectCount())
        --m_bufferIndex;
    markFullRedraw();
}

void TKartoid::SendToBack(int index)
{
    TXemMapObjectMem *rec = Object(index);
    if (!m_bufferValid || !rec || refusedByLock(*rec))
        return;
    TXemMapIndex &grid = m_doc->Index;
    grid.UnindexObject(grid.ObjectCells(index), index);
    m_doc->ObjectList.insert(m_doc->ObjectList.begin(), rec);
    // The insert has pushed the old entry up by one, hence index + 1. In A B C D, index 2 gives C
    // A B D, so the spatial index must end with A and B one higher, D unchanged and 0 free for C.
    m_doc->ObjectList.erase(m_doc->ObjectList.begin() + index + 1);
    grid.ShiftDown(index + 1);
    grid.ShiftUp(0);
    grid.IndexObject(0);
    // Objects that stood before the moved one go up by one; those behind it keep their number.
    if (m_bufferIndex == index)
        m_bufferIndex = 0;
    else if (m_bufferIndex >= 0 && m_bufferIndex < index)
        ++m_bufferIndex;
    markFullRedraw();
}

// ---- Whole map -------------------------------------------------------------------------------------

void TKartoid::DropUndo()
{
    const bool had = !m_undoSteps.empty();
    m_undoSteps.clear();
    m_undoArmed = false;
    // Reported only if there were steps to drop, so the handler is not called when nothing
    // changes.
    if (had && OnUndoAction)
        OnUndoAction(false);
}

void TKartoid::ClearMap()
{
    StartBlink({}, -1);
    ClearSelection();
    // Must come before the document is cleared, while the stored record can still show which
    // blocks are shared.
    discardBufferPrivateData();
    m_doc->clear();
    // Undo steps are list indexes and mean nothing once the list is empty.
    DropUndo();
    m_bufferAddress = TAdres();
    m_bufferValid = false;
    setScale(100);
    RedrawMap();
    pushChangeToLinkedMaps();
}

// ---- Bitsets ---------------------------------------------------------------------------------------

void TKartoid::setFilter(bool on)
{
    if (m_filter == on)
        return;
    m_filter = on;
    RedrawMap();
}

void TKartoid::SetFilterBit(int category, bool on)
{
    // Changes the set without redrawing, so several bits can be set before one RedrawMap.
    m_filterSet.set(category, on);
}

bool TKartoid::GetFilterBit(int category) const
{
    return m_filterSet.test(category);
}

void TKartoid::SetPickBit(int category, bool on)
{
    m_pickSet.set(category, on);
}

bool TKartoid::GetPickBit(int category) const
{
    return m_pickSet.test(category);
}

// Names paired with category numbers, which run from 0 to 21 and from 100 to 116. Names repeat,
// for example 12 and 111 share one, so identify a category by its number. The list is built on
// first use and lives until the program ends.
const std::vector<std::pair<QString, int>> &TKartoid::CategoryNames()
{
    static const std::vector<std::pair<QString, int>> names = {
        {QStringLiteral("Не определен"), 0},
        {QStringLiteral("Улица"), 1},
        {QStringLiteral("Район"), 2},
        {QStringLiteral("Телекоммуникации"), 3},
        {QStringLiteral("Энергетика"), 4},
        {QStringLiteral("Канализация"), 5},
        {QStringLiteral("Водовод"), 6},
        {QStringLiteral("Транспорт"), 7},
        {QStringLiteral("Коммерция"), 8},
        {QStringLiteral("Предприятия"), 9},
        {QStringLiteral("Парки, сады"), 10},
        {QStringLiteral("Власть"), 11},
        {QStringLiteral("Медицина"), 12},
        {QStringLiteral("Постройки железобетонные"), 13},
        {QStringLiteral("Постройки деревянные"), 14},
        {QStringLiteral("Квартал"), 15},
        {QStringLiteral("Реки, озера, ручьи"), 16},
        {QStringLiteral("Событие"), 17},
        {QStringLiteral("Скалы"), 18},
        {QStringLiteral("Овраги, лощины"), 19},
        {QStringLiteral("Канавы"), 20},
        {QStringLiteral("Холмы"), 21},
        {QStringLiteral("ТВ, видео, аудио"), 100},
        {QStringLiteral("Компьютеры и оргтехника"), 101},
        {QStringLiteral("Автомагазины, автосервис"), 102},
        {QStringLiteral("Бытовые товары и техника"), 103},
        {QStringLiteral("Мебель, интерьер"), 104},
        {QStringLiteral("Аптеки"), 105},
        {QStringLiteral("Продукты"), 106},
        {QStringLiteral("Одежда, обувь"), 107},
        {QStringLiteral("Продукты"), 108},
        {QStringLiteral("Бытовые услуги"), 109},
        {QStringLiteral("Рестораны, кафе, бары"), 110},
        {QStringLiteral("Медицина"), 111},
        {QStringLiteral("Банки, обмен валюты"), 112},
        {QStringLiteral("Ремонт техники"), 113},
        {QStringLiteral("Образование"), 114},
        {QStringLiteral("Парикмахерские"), 115},
        {QStringLiteral("Культура и спорт"), 116},
    };
    return names;
}

int TKartoid::ContrastColor(int color)
{
    // The leading :: selects the free function; without it the method would call itself.
    return ::ContrastColor(color);
}

// ---- Linked maps -----------------------------------------------------------------------------------

void TKartoid::unlinkFromMain()
{
    if (!m_mainKartoid)
        return;
    auto &list = m_mainKartoid->m_linkedMaps;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // m_doc still points to the main map's document here; setMainKartoid resets it right after
    // this call.
    m_mainKartoid = nullptr;
}

void TKartoid::setMainKartoid(TKartoid *main)
{
    if (main == this || main == m_mainKartoid)
        return;
    // The buffer may point into the document we are leaving.
    discardBufferPrivateData();
    m_bufferValid = false;
    unlinkFromMain();
    // Back to the own document first, so the map has a valid one whether or not a new link
    // follows.
    m_doc = m_ownDoc.get();
    // Link to the map that owns the document, never through a chain or to ourselves.
    while (main && main->m_mainKartoid)
        main = main->m_mainKartoid;
    // The walk up the chain can end at this map, when main was itself linked to us; the map then
    // stays on its own document.
    if (main && main != this) {
        m_mainKartoid = main;
        main->m_linkedMaps.push_back(this);
        m_doc = main->m_doc;
    } else {
        CalcExtent();
    }
    RedrawMap();
}

void TKartoid::receiveFromMain(const TKartoid &main)
{
    // Both maps are editing the same stored record, so the main map's buffer, just posted,
    // replaces ours along with its address and index.
    if (m_bufferValid && main.m_bufferValid && m_bufferSource && m_bufferSource == main.m_bufferSource) {
        std::memcpy(&m_buffer, &main.m_buffer, sizeof(m_buffer));
        m_bufferAddress = main.m_bufferAddress;
        m_bufferIndex = main.m_bufferIndex;
    } else if (m_bufferValid && (m_bufferIndex >= ObjectCount() || Object(m_bufferIndex) != m_bufferSource)) {
        // Our object went away in the main map: forget the buffer without touching shared data.
        std::memset(&m_buffer, 0, sizeof(m_buffer));
        m_bufferSource = nullptr;
        m_bufferValid = false;
    }
    if (m_bufferIndex >= ObjectCount())
        m_bufferIndex = ObjectCount() - 1;
    RedrawMap();
}

void TKartoid::pushChangeToLinkedMaps()
{
    // receiveFromMain does not push any further, so a change makes a single pass over the linked
    // maps.
    for (TKartoid *map : m_linkedMaps)
        map->receiveFromMain(*this);
}
