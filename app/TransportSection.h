#pragma once
// TransportSection: what the main window asks of the transport section's frame beyond showing
// it. The frame (services/transport/) implements it; the main window finds it on the frame the
// service registry made and does without when the section is missing.

class TransportSection
{
public:
    virtual ~TransportSection() = default;

    // Map object ID of the route line the map shows (objects of map category 69 are drawn only
    // when their ID equals it); -1 = none.
    virtual int ShownRouteId() const = 0;
    virtual void setShownRouteId(int id) = 0;

    // Start-up, in this order; the two lists again after the data changed.
    virtual void ShowTransportHelp() = 0;
    virtual void FillRouteList() = 0;
    virtual void FillStopLists() = 0;

    // A stop object was picked on the map (its ID is the data module's CurrentAddonID): the stop's
    // card, and the stop selected in the first or last stop list, as the frame's toggle says.
    virtual void StopPicked(int stopId) = 0;
    // Selects the stop in the last-stop list (nothing selected when the list lacks it).
    virtual void SelectEndStop(int stopId) = 0;
};
