// Loading a map into the control: the model reads the stream, the control reports progress, runs
// the object check when asked, and shows the loaded map.

#include "Kartoid.h"

#include "Geometry.h"
#include "RawDeflate.h"

namespace {

// Progress is reported every this many top-level objects.
constexpr int kProgressStep = 100;

} // namespace

void TKartoid::LoadFromStream(const QByteArray &stream, bool check, int limit)
{
    DropUndo();
    const bool wasLocked = m_options.mpLocked();
    m_options.setmpLocked(false);
    if (OnBeforeLoad)
        OnBeforeLoad(this);

    ClearMap();
    m_loadProgress = 0;
    MapModel::LoadHooks hooks;
    hooks.progress = [this](int topLevelRead) {
        m_loadProgress = topLevelRead;
        if (topLevelRead % kProgressStep == 0)
            fireProgress();
    };
    hooks.afterRead = [&](const MapStreamResult &result) {
        m_lastLoad = LoadReport{result.headerRead, result.objectsDamaged, result.truncated};
        if (!result.bodyRead)
            m_loadProgress = 100;
        fireProgress();
        // The trial render of every loaded object: objects that fail to draw are logged to
        // "errors.log" and removed.
        if (check)
            CheckObjects();
    };
    m_doc->load(stream, limit, textFaces(), hooks);
    m_printerSettings.CustomMashtab = m_doc->Header.Mashtab;

    if (m_options.mpAllMapAfterLoad())
        ShowRect(m_doc->Extent.MinX, m_doc->Extent.MinY, m_doc->Extent.MaxX, m_doc->Extent.MaxY);
    else
        setScale(m_doc->Header.Scale);

    RedrawMap();
    PaintSmallView();
    UpdateSmallView();
    if (OnAfterLoad)
        OnAfterLoad(this);
    pushChangeToLinkedMaps();
    m_options.setmpLocked(wasLocked);
}

bool TKartoid::LoadFromBlob(const QByteArray &blob) { return LoadFromInflated(xem::rawInflate(blob)); }

bool TKartoid::LoadFromInflated(const xem::InflateResult &inflated)
{
    if (!inflated.inflated) {
        m_lastLoad = LoadReport();
        return false;
    }
    LoadFromStream(inflated.data, false, 0);
    return m_lastLoad.headerRead;
}

QByteArray TKartoid::SaveToStream() const
{
    return m_doc->save();
}

void TKartoid::fireProgress()
{
    if (!OnProgress)
        return;
    const int count = m_doc->Header.ObjectCount;
    const int percent = count <= 0 ? 100 : roundEven(double(m_loadProgress) / count * 100.0);
    OnProgress(this, percent);
}
