#pragma once
// The user's notebook in user.dat without any window: note groups (MainZamet.ADT), notes
// (Zamet.ADT), bookmarks of map views (Tabs.ADT) and comments on firms (Remarks.ADT), plus the
// HTML rows of the notes list and the default bookmark name. The notes' objects on the map and
// the bookmark pictures are the map side of the notebook (app/NotebookMap.h).
//
// Every operation that changes the user's data is one transaction of the table layer: a killed
// program leaves user.dat with the state before or after it, never a mix (a group without some
// of its notes, a bookmark without its picture). The frames and dialogs of the notebook call
// these operations; they keep no rules of their own about the tables.

#include <QByteArray>
#include <QDateTime>
#include <QRectF>
#include <QString>
#include <functional>
#include <vector>

class TDM;
class TTableView;

namespace notebook {

// Map side of a note: a note object of this category and layer, its ID the note's ID + offset.
constexpr int kNoteCategory = 400001;
constexpr int kNoteIdOffset = 1000000000;
constexpr int kNoteLayer = 32;
// Library and icon names of a note object are cut to this many characters.
constexpr int kIconNameWidth = 30;

// The group the first note of an empty notebook is put into.
QString defaultGroupName();

// One note as the dialogs edit it and the table stores it (world units for X, Y).
struct NoteFields {
    int Link = 0; // group ID
    QString Name;
    QString NameLib;
    QString NamePic;
    QString Text;
    double X = 0;
    double Y = 0;
};

// A note as the notes row of its group lists it.
struct NoteListItem {
    int ID = 0;
    QString Name;
    QString NameLib;
    QString NamePic;
    QString Text;
};

// ---- Groups ------------------------------------------------------------------------------------
// Appends a group; its ID, or -1 when the row could not be written.
int addGroup(TDM &dm, const QString &name);
// The ID of some group; when there is none, the group "Мои заметки" is made first. -1 on failure.
int ensureGroup(TDM &dm);
// Deletes the group with all its notes (and, with a map, their note objects) in one transaction.
bool deleteGroup(TDM &dm, int groupId);
// Notes of a group in the order of the notes list (Zamet.ADT's LINKINDEX).
std::vector<NoteListItem> groupNotes(TDM &dm, int groupId);

// ---- Notes -------------------------------------------------------------------------------------
// Writes a new note; its ID, or -1 (nothing written).
int putNote(TDM &dm, const NoteFields &note);
// Rewrites the name, icon, text and group of a note; its position stays. False when the note
// is gone or the row could not be written.
bool changeNote(TDM &dm, int noteId, const NoteFields &note);
// Reads a note; false when there is none with that ID.
bool readNote(TDM &dm, int noteId, NoteFields &note);
// Deletes the note's row; `rowGone` runs once the row is gone for good (a failed delete keeps
// it), before the notes view is read again.
bool deleteNote(TDM &dm, int noteId, const std::function<void()> &rowGone = {});

// ---- Notes list HTML -----------------------------------------------------------------------------
// Pictures of the expander arrow in front of a group's name: closed (pointing right) and open
// (pointing down), named in the notes list's picture container.
inline constexpr const char *kGroupClosedPicture = "notes-group-closed";
inline constexpr const char *kGroupOpenPicture = "notes-group-open";
// A group's row: its expander arrow and its name.
QString groupRowHtml(const QString &name, bool expanded);
// The row under an open group: a blank, then per note its icon, name link and the links
// "Изменить" and "Удалить", and its text below (HTML in texts is kept as it is).
QString notesRowHtml(const std::vector<NoteListItem> &notes);

// ---- Bookmarks ---------------------------------------------------------------------------------
// "Закладка " + (count + 1) + " <dd month yyyy hh:mm>", the month written out in Russian.
QString defaultBookmarkName(int count, const QDateTime &now);

enum class SaveResult { Saved, NameTaken, Failed };

// Appends a bookmark of the world rectangle with its BMP thumbnail.
SaveResult addBookmark(TDM &dm, const QString &name, const QRectF &world, const QByteArray &bitmap);
// Renames the bookmark that TabTable stands on.
SaveResult renameBookmark(TDM &dm, const QString &name);
// Deletes the bookmark TabTable stands on; false when there is none.
bool deleteCurrentBookmark(TDM &dm);
// The message shown for a name that another bookmark already has.
QString nameTakenText();
// The corners of a bookmark turned by the map's total rotation about its centre, as the map
// objects were turned (rotation 0 leaves them).
QRectF rotatedBookmarkRect(const QRectF &stored, double totalRotation, float centreX, float centreY);

// ---- Comments ----------------------------------------------------------------------------------
// The firm's comment (RemarksTable follows MainTable: the firm must be MainTable's current row).
bool hasComment(TDM &dm);
QString commentText(TDM &dm);
bool saveComment(TDM &dm, const QString &text);
bool deleteComment(TDM &dm);

} // namespace notebook
