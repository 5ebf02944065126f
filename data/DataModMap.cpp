// TDM: what the data module tells the map control through its hooks (category visibility, scale
// ranges and pick bits), the firm logos for the HTML cells, and the project record's view settings.

#include "DataMod.h"
#include "CategorySet.h"
#include "PictureDecoder.h"
#include "XemIcon.h"
#include "OwnMapObjects.h"


namespace {

// Category numbers of the program's own map objects that always react to picking: firm
// markers, real-estate markers and notes.
constexpr int kPickedOwnCategories[]
    = {ownobjects::kCategoryMarker, ownobjects::kCategoryEstate, ownobjects::kCategoryNote};

// Upper bound of a category whose MaxScale is below 0.0001 ("no upper limit").
constexpr double kUnlimitedScale = 1000000;

// Both ends of the range are inclusive, and a category switched off is hidden at every scale. With
// MinScale 100 and MaxScale 0 the range runs from 100 to 1000000, so 500 shows and 99 does not.
bool shownAt(const TMapKategRange &range, double scale)
{
    const double upper = range.MaxScale < 0.0001 ? kUnlimitedScale : range.MaxScale;
    return range.Visible && range.MinScale <= scale && scale <= upper;
}

} // namespace

// Sends the stored Visible flags as they are, without looking at the scale. ApplyMapKategScale
// later sets the same bits from flag and scale together. The walk moves the table's cursor and
// leaves it at the end.
void TDM::ApplyMapKategVisibility()
{
    if (!MapKategTable->Active())
        return;
    for (MapKategTable->First(); !MapKategTable->Eof(); MapKategTable->Next())
        if (OnMapFilterBit)
            OnMapFilterBit(
                MapKategTable->FieldByName("ID").AsInteger(), MapKategTable->FieldByName("Visible").AsBoolean());
    if (OnRedrawMap)
        OnRedrawMap();
}

// Copies the rows into MapKategRanges, so that a scale change needs no walk through the table.
// Edits to the table reach the scale checks after the next call.
void TDM::LoadMapKategRanges()
{
    // Cleared before the Active test, so a closed table leaves an empty cache and not the ranges
    // of an earlier load.
    MapKategRanges.clear();
    if (MapKategTable->Active()) {
        MapKategRanges.reserve(size_t(MapKategTable->RecordCount()));
        for (MapKategTable->First(); !MapKategTable->Eof(); MapKategTable->Next()) {
            TMapKategRange range;
            range.ID = MapKategTable->FieldByName("ID").AsInteger();
            range.MinScale = MapKategTable->FieldByName("MinScale").AsFloat();
            range.MaxScale = MapKategTable->FieldByName("MaxScale").AsFloat();
            range.Visible = MapKategTable->FieldByName("Visible").AsBoolean();
            MapKategRanges.push_back(range);
            if (OnMapPickBit)
                OnMapPickBit(range.ID, MapKategTable->FieldByName("MouseEvent").AsBoolean());
        }
    }
    // Runs after the rows, so these categories stay pickable even if a row with the same number
    // has MouseEvent off, and also when the table is closed.
    if (OnMapPickBit)
        for (int category : kPickedOwnCategories)
            OnMapPickBit(category, true);
}

void TDM::ApplyMapKategScale()
{
    if (OnMapScale)
        ApplyMapKategScale(OnMapScale());
}

// Works from the cache, so LoadMapKategRanges has to run first. It asks for no redraw, unlike
// ApplyMapKategVisibility.
void TDM::ApplyMapKategScale(double scale)
{
    if (!OnMapFilterBit)
        return;
    for (const TMapKategRange &range : MapKategRanges)
        OnMapFilterBit(range.ID, shownAt(range, scale));
}

// Applies the same rule to the caller's set and calls no hook. Categories without a cached range
// keep the bit they had.
void TDM::MapKategFilter(double scale, CategorySet &filter) const
{
    for (const TMapKategRange &range : MapKategRanges)
        filter.set(range.ID, shownAt(range, scale));
}

// Rebuilds the logo library from the rows whose fBanner is 1. An icon is named after the row's own
// ID, not its Link: row 57 becomes "#57".
void TDM::LoadFirmLogos()
{
    if (!ReklamaTable1->Active())
        return;
    TXemIconList *library = nullptr;
    if (PictureContainer) {
        library = PictureContainer->FindLibrary(QString::fromLatin1(kLogoLibrary));
        if (!library)
            library = PictureContainer->AddLibrary(QString::fromLatin1(kLogoLibrary));
        library->Clear();
    }
    ReklamaTable1->setFilter(TFilter::equals("fBanner", 1));
    ReklamaTable1->setFiltered(true);
    // Both references are taken once before the loop and give the values of whichever row the
    // cursor is on.
    TField &id = ReklamaTable1->FieldByName("ID");
    TField &banner = ReklamaTable1->FieldByName("Banner");
    for (ReklamaTable1->First(); !ReklamaTable1->Eof(); ReklamaTable1->Next()) {
        if (banner.IsNull() || !library)
            continue;
        // Icon libraries hold bitmaps; see-through parts of a GIF logo show white in the cards.
        const QByteArray bitmap = pictures::asWindowsBitmap(banner.AsBytes(), qRgb(255, 255, 255));
        if (!bitmap.isEmpty())
            library->AddIcon(QLatin1Char('#') + id.AsString(), 0, false, bitmap);
    }
    // The filter was needed for this walk alone; without this step, later users of the view would
    // still see just the logo rows.
    ReklamaTable1->setFiltered(false);
    ReklamaTable1->clearFilter();
    if (PictureContainer)
        PictureContainer->NotifyClients();
}

// Settings whose table is closed keep the defaults of TProjectViewSettings. The hook is called
// either way and gets the same values as the caller.
TProjectViewSettings TDM::ApplyProjectSettings()
{
    TProjectViewSettings s;
    if (ProjectTable->Active()) {
        ProjectTable->First();
        s.ColorBackground = ProjectTable->FieldByName("ColorBackground").AsInteger();
        s.ObjectView = ProjectTable->FieldByName("ObjectView").AsInteger();
        s.MinScaleAddress = ProjectTable->FieldByName("MinScaleAddress").AsFloat();
        s.MinScale3D = ProjectTable->FieldByName("MinScale3D").AsFloat();
        s.View3DAngle = ProjectTable->FieldByName("View3DAngle").AsInteger();
        s.View3D = ProjectTable->FieldByName("View3D").AsBoolean();
        // The table holds seconds: a TimeBlink of 2 becomes 2000.
        s.BlinkIntervalMs = ProjectTable->FieldByName("TimeBlink").AsInteger() * 1000;
    }
    if (ConfigLocale->Active()) {
        ConfigLocale->First();
        s.Smoothing = ConfigLocale->FieldByName("Alias").AsBoolean();
    }
    if (OnApplyProjectSettings)
        OnApplyProjectSettings(s);
    return s;
}

bool TDM::SaveProjectSettings() { return OnReadProjectSettings ? SaveProjectSettings(OnReadProjectSettings()) : false; }

// Keeps a single project record: the first row is edited, or one is appended to an empty table.
// The blink interval and smoothing are not written here.
bool TDM::SaveProjectSettings(const TProjectViewSettings &settings)
{
    if (!ProjectTable->Active())
        return false;
    ProjectTable->First();
    if (!(ProjectTable->IsEmpty() ? ProjectTable->Append() : ProjectTable->Edit()))
        return false;
    ProjectTable->FieldByName("ColorBackground").setAsInteger(settings.ColorBackground);
    ProjectTable->FieldByName("ObjectView").setAsInteger(settings.ObjectView);
    ProjectTable->FieldByName("MinScaleAddress").setAsFloat(settings.MinScaleAddress);
    ProjectTable->FieldByName("MinScale3D").setAsFloat(settings.MinScale3D);
    ProjectTable->FieldByName("View3DAngle").setAsInteger(settings.View3DAngle);
    ProjectTable->FieldByName("View3D").setAsBoolean(settings.View3D);
    if (ProjectTable->Post())
        return true;
    // Leaves the edit state after a failed Post, so the rejected values do not stay pending in the
    // view.
    ProjectTable->Cancel();
    return false;
}
