// The map model's life: construction, clearing, reading a map stream (or a stored blob) and
// writing one.

#include "MapModel.h"

#include "MapObjects.h"
#include "MapStreamWriter.h"
#include "RawDeflate.h"

#include <cstring>

// Index keeps the address of ObjectList, so ObjectList must stay the same member for the model's
// whole life. Reserving 20000 slots spares reallocations while a map is read and sets no upper
// bound.
MapModel::MapModel()
    : Index(&ObjectList)
{
    std::memset(&Header, 0, sizeof(Header));
    ObjectList.reserve(20000);
}

MapModel::~MapModel()
{
    for (TXemMapObjectMem *rec : ObjectList)
        xem::freeObject(rec);
}

void MapModel::clear()
{
    // The index goes first, while the records it was built from still exist.
    Index.ClearIndex();
    for (TXemMapObjectMem *rec : ObjectList)
        xem::freeObject(rec);
    ObjectList.clear();
    StreetDict.clear();
    TownDict.clear();
    std::memset(&Header, 0, sizeof(Header));
    Extent = TXemMapExtent();
}

MapStreamResult MapModel::load(const QByteArray &stream, int limit, const TXemTextFaces &faces, const LoadHooks &hooks)
{
    // The old map is gone before the first byte is read, so a failed read leaves whatever was read
    // so far, not the previous map.
    clear();
    // Objects are appended unindexed; the index is built once at the end.
    const bool indexWasOn = Index.Enabled();
    Index.setEnabled(false);

    MapStreamTarget target;
    target.header = &Header;
    target.streets = &StreetDict;
    target.towns = &TownDict;
    target.objects = &ObjectList;
    MapStreamCallbacks callbacks;
    callbacks.calcBounds = [&faces](TXemMapObjectMem &rec) { CalcBounds(rec, faces); };
    callbacks.progress = hooks.progress;
    MapStreamReader reader(stream.constData(), size_t(stream.size()));
    const MapStreamResult result = reader.read(target, limit, callbacks);

    if (hooks.afterRead)
        hooks.afterRead(result);
    // The extent waits for afterRead, so changes the hook makes to the objects are counted.
    CalcExtent();
    Index.setEnabled(indexWasOn);
    return result;
}

QByteArray MapModel::save() const
{
    return MapStreamWriter::write(Header, StreetDict, TownDict, ObjectList);
}

bool loadMapBlob(MapModel &model, const QByteArray &blob, const TXemTextFaces &faces)
{
    const xem::InflateResult inflated = xem::rawInflate(blob);
    if (!inflated.inflated)
        return false;
    // A limit of 0 means no cap. Only the header decides the return value, whatever became of the
    // objects after it.
    return model.load(inflated.data, 0, faces).headerRead;
}
