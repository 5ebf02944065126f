// The note and text instruments: a new object at the pressed point and its dialog.

#include "InstrumentDialogs.h"

#include "Kartoid.h"
#include "MapZamet.h"
#include "VvodText.h"
#include "XemIcon.h"

void openInstrumentDialog(TKartoid &map, float x, float y)
{
    const TInstrument instrument = map.Instrument();
    if (instrument != iZametka && instrument != iText)
        return;
    map.NewObject(); // the kind follows the instrument
    if (instrument == iZametka) {
        TXemMapZametka note;
        note.X = x;
        note.Y = y;
        note.NameLib = QStringLiteral("DEFAULT");
        note.NamePic = QStringLiteral("0");
        if (!map.SetBufferNote(note))
            return;
    } else {
        TXemMapText text;
        map.GetBufferText(text);
        text.X = x;
        text.Y = y;
        text.Text = QStringLiteral("Текст");
        if (!map.SetBufferText(text))
            return;
    }
    map.ArmUndoAppend();
    map.PostObject();
    map.RedrawMap();
    if (instrument == iZametka)
        TXemZametForm::forMap(map)->Execute();
    else
        TXemTextForm::forMap(map)->Execute();
}
