/*
 * Fills the data module's callback members with lambdas that act on a map control and a wait
 * window. The map lambdas hold the bare pointer, so the map has to be unwired with nullptr before
 * it is destroyed.
 */
#include "DataModHooks.h"

#include "DataMod.h"
#include "Kartoid.h"
#include "WaitWindow.h"

#include <memory>

void attachMainMap(TDM &dm, TKartoid *map)
{
    if (!map) {
        dm.OnMapFilterBit = nullptr;
        dm.OnMapPickBit = nullptr;
        dm.OnRedrawMap = nullptr;
        dm.OnMapScale = nullptr;
        dm.OnDeleteMapObject = nullptr;
        return;
    }
    dm.OnMapFilterBit = [map](int category, bool on) { map->SetFilterBit(category, on); };
    dm.OnMapPickBit = [map](int category, bool on) { map->SetPickBit(category, on); };
    dm.OnRedrawMap = [map] { map->RedrawMap(); };
    dm.OnMapScale = [map] { return map->Scale(); };
    dm.OnDeleteMapObject = [map](int objectId) {
        const int index = map->FindById(objectId, false);
        // A negative index means that no object with this ID was found, so there is nothing to
        // delete.
        if (index >= 0)
            map->DeleteObject(index, false);
    };
}

void attachWaitWindow(TDM &dm)
{
    // Shared by the copies of the hook; the window lives from "shown" to "hidden".
    auto window = std::make_shared<std::unique_ptr<TWaitWindow>>();
    dm.OnWaitWindow = [window](bool shown) {
        if (!shown) {
            window->reset();
            return;
        }
        *window = std::make_unique<TWaitWindow>();
        (*window)->showCentred();
    };
}
