#pragma once
// What the note and text instruments do on a left press at a world point (editing allowed): a
// new note or text object there, posted, and the engine's note or text dialog opened for it.

class TKartoid;

void openInstrumentDialog(TKartoid &map, float x, float y);
