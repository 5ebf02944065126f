// The map side of the user's notebook: note objects on the map control, bookmark pictures.

#include "NotebookMap.h"

#include "DataMod.h"
#include "Kartoid.h"

#include <QBuffer>
#include <QImage>

namespace notebook {

bool deleteNote(TDM &dm, TKartoid *map, int noteId)
{
    // This calls the overload that takes a callback. A null map means that only the row is
    // deleted, and a note without an object on the map gives index -1 and leaves the map alone.
    return deleteNote(dm, noteId, [&] {
        if (!map)
            return;
        const int index = findNoteObject(*map, noteId);
        if (index >= 0)
            map->DeleteObject(index, false);
    });
}

int findNoteObject(TKartoid &map, int noteId)
{
    // Note ids are shifted by kNoteIdOffset on the map. The category is checked as well, so an
    // object of another kind with the same id is not taken for a note.
    const int index = map.FindById(noteId + kNoteIdOffset, false);
    const TXemMapObjectMem *object = index >= 0 ? map.Object(index) : nullptr;
    return object && object->Category == kNoteCategory ? index : -1;
}

int placeNoteObject(TKartoid &map, int noteId, const NoteFields &note)
{
    TXemMapZametka record;
    record.X = float(note.X);
    record.Y = float(note.Y);
    record.NameLib = note.NameLib.left(kIconNameWidth);
    record.NamePic = note.NamePic.left(kIconNameWidth);
    const int existing = findNoteObject(map, noteId);
    if (existing >= 0) {
        // An existing object is edited in place and keeps its index and kind; a new one needs its
        // kind set before SetBufferNote fills it.
        map.EditObject(existing);
    } else {
        map.NewObject();
        map.BufferObject().Kind = cZametka;
    }
    map.BufferObject().Locked = 0;
    // On failure nothing is posted, so the map's stored objects stay as they were.
    if (!map.SetBufferNote(record))
        return -1;
    TXemMapObjectMem &buffer = map.BufferObject();
    // The id and category written here are what findNoteObject looks for; without them the next
    // call would add a second object.
    buffer.ID = noteId + kNoteIdOffset;
    buffer.Category = kNoteCategory;
    buffer.Ploskost = kNoteLayer;
    map.PostObject();
    return map.BufferIndex();
}

void placeAllNotes(TDM &dm, TKartoid &map)
{
    // Runs from the end so that a deletion cannot shift objects not yet visited.
    for (int i = map.ObjectCount() - 1; i >= 0; --i) {
        TXemMapObjectMem *object = map.Object(i);
        if (object && object->Category == kNoteCategory) {
            object->Locked = 0;
            map.DeleteObject(i, false);
        }
    }
    TTableView &groups = *dm.MainZametTable;
    TTableView &notes = *dm.ZametTable;
    // The old objects are already gone here, so with a closed table the map is left without notes.
    if (!groups.Active() || !notes.Active())
        return;
    for (groups.First(); !groups.Eof(); groups.Next()) {
        for (notes.First(); !notes.Eof(); notes.Next()) {
            NoteFields note;
            note.NameLib = notes.FieldByName(QStringLiteral("NameLIB")).AsString();
            note.NamePic = notes.FieldByName(QStringLiteral("NamePic")).AsString();
            note.X = notes.FieldByName(QStringLiteral("X")).AsFloat();
            note.Y = notes.FieldByName(QStringLiteral("Y")).AsFloat();
            placeNoteObject(map, notes.FieldByName(QStringLiteral("ID")).AsInteger(), note);
        }
    }
}

QByteArray mapThumbnail(TKartoid &map)
{
    const QImage &picture = map.BackBuffer();
    // A control 1000 x 700 gives 200 x 140. The lower limit of 1 matters below 5 pixels, where the
    // division gives 0 and the image would be null.
    const int w = std::max(1, map.width() / 5);
    const int h = std::max(1, map.height() / 5);
    QImage thumbnail = picture.isNull() ? QImage(w, h, QImage::Format_RGB32) : picture.scaled(w, h);
    if (picture.isNull())
        thumbnail.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Dropping to 24 bits per pixel leaves no alpha channel in the stored bitmap.
    thumbnail.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
    return bytes;
}

} // namespace notebook
