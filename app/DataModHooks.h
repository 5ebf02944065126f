#pragma once
// The window side of the data module's hooks (DataMod.h): what the data module does to the main
// map control, and the wait window of its opening sequence (the first one and the fresh opening
// after an update). The main window wires them at its start.

class TDM;
class TKartoid;

// The category filter and pick bits, redraws, the scale and the note objects of deleted notes
// go to `map`; nullptr unwires them (the data module then works without a map).
void attachMainMap(TDM &dm, TKartoid *map);
// The opening sequence shows TWaitWindow while it runs.
void attachWaitWindow(TDM &dm);
