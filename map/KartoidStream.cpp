// Loading and saving of the map control's model: a map stream replaces the whole model (objects,
// dictionaries, header, extent, index, undo steps and edit buffer); a stored blob is a raw-deflate
// compressed map stream.

#include "Kartoid.h"

#include "Geometry.h"
#include "MapStreamReader.h"
#include "MapStreamWriter.h"
#include "RawDeflate.h"

namespace {

// Progress is reported every this many top-level objects.
constexpr int kProgressStep = 100;

// The trial render of every loaded object: objects that fail to draw are logged to "errors.log"
// and removed.
void checkObjectsAfterLoad(TKartoid &map)
{
    map.CheckObjects();
}

} // namespace

void TKartoid::LoadFromStream(const QByteArray &stream, bool check, int limit)
{
    DropUndo();
    const bool wasLocked = m_options.mpLocked();
    m_options.setmpLocked(false);
    if (OnBeforeLoad)
        OnBeforeLoad(this);

    ClearMap();
    MapDocument &doc = *m_doc;
    // Objects are appended unindexed; the index is built once at the end.
    const bool indexWasOn = doc.Index.Enabled();
    doc.Index.setEnabled(false);
    doc.StreetDict.clear();
    doc.TownDict.clear();
    m_extent = TXemMapExtent();
    m_loadProgress = 0;

    MapStreamTarget target;
    target.header = &doc.Header;
    target.streets = &doc.StreetDict;
    target.towns = &doc.TownDict;
    target.objects = &doc.ObjectList;
    MapStreamCallbacks callbacks;
    callbacks.calcBounds = [this](TXemMapObjectMem &rec) { CalcBounds(rec); };
    callbacks.progress = [this](int topLevelRead) {
        m_loadProgress = topLevelRead;
        if (topLevelRead % kProgressStep == 0)
            fireProgress();
    };
    MapStreamReader reader(stream.constData(), size_t(stream.size()));
    const MapStreamResult result = reader.read(target, limit, callbacks);
    m_lastLoad = LoadReport{result.headerRead, result.objectsDamaged, result.truncated};
    if (!result.bodyRead)
        m_loadProgress = 100;
    fireProgress();

    if (check)
        checkObjectsAfterLoad(*this);

    CalcExtent();
    doc.Index.setEnabled(indexWasOn);

    if (m_options.mpAllMapAfterLoad())
        ShowRect(m_extent.MinX, m_extent.MinY, m_extent.MaxX, m_extent.MaxY);
    else
        setScale(doc.Header.Scale);

    RedrawMap();
    if (OnAfterLoad)
        OnAfterLoad(this);
    pushChangeToLinkedMaps();
    m_options.setmpLocked(wasLocked);
}

bool TKartoid::LoadFromBlob(const QByteArray &blob)
{
    const xem::InflateResult inflated = xem::rawInflate(blob);
    if (!inflated.inflated) {
        m_lastLoad = LoadReport();
        return false;
    }
    LoadFromStream(inflated.data, false, 0);
    return m_lastLoad.headerRead;
}

QByteArray TKartoid::SaveToStream() const
{
    return MapStreamWriter::write(m_doc->Header, m_doc->StreetDict, m_doc->TownDict, m_doc->ObjectList);
}

void TKartoid::fireProgress()
{
    if (!OnProgress)
        return;
    const int count = m_doc->Header.ObjectCount;
    const int percent = count <= 0 ? 100 : roundEven(double(m_loadProgress) / count * 100.0);
    OnProgress(this, percent);
}
