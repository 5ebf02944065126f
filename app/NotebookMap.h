#pragma once
// The map side of the user's notebook (Notebook.h holds its tables): the notes' objects on the
// map control and the picture a bookmark keeps of the map.

#include "Notebook.h"

#include <QByteArray>

class TDM;
class TKartoid;

namespace notebook {

// Deletes the note's row, and its note object when the map has one (only once the row is gone
// for good: a failed delete keeps both).
bool deleteNote(TDM &dm, TKartoid *map, int noteId);

// Map object of a note: creates it (or, when one exists, rewrites its icon and point); its index.
int placeNoteObject(TKartoid &map, int noteId, const NoteFields &note);
// Index of the note's object, or -1.
int findNoteObject(TKartoid &map, int noteId);
// Removes every note object, then creates one for each note of every group (PlaceNotesOnMap).
void placeAllNotes(TDM &dm, TKartoid &map);

// The map's current picture shrunk to a fifth of the control's width and height, as BMP bytes.
QByteArray mapThumbnail(TKartoid &map);

} // namespace notebook
