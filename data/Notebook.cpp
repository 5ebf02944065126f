// The user's notebook in user.dat: groups, notes, bookmarks, comments.

#include "Notebook.h"

#include "DataMod.h"
#include "Geometry.h"

namespace notebook {

namespace {

    const QString kId = QStringLiteral("ID");
    const QString kLink = QStringLiteral("Link");

    // Runs `write` inside one transaction of the user's database; rolled back unless it succeeds.
    template <typename Write> bool inTransaction(TDM &dm, Write write)
    {
        // A missing or closed database fails here before `write` runs, so callers get the same
        // false as for a refused write.
        TDatabase *db = dm.UserDatabase();
        if (!db || !db->Connected())
            return false;
        TTransaction transaction(*db);
        // `write` runs only once the transaction is active. Leaving here skips the commit, so
        // whatever `write` had already posted goes back with the rollback.
        if (!transaction.active() || !write())
            return false;
        // A failed commit counts as failure too, although `write` succeeded. Callers must
        // therefore go by this result and not by values `write` set on the way.
        return transaction.commit();
    }

    // Writes the fields of a note into the row being edited or appended.
    bool writeNoteFields(TTableView &view, const NoteFields &note, bool withPosition)
    {
        // The chain stops at the first refused field and leaves the row partly filled, so the
        // result has to go through postOrCancel, which drops such a row.
        bool ok = view.FieldByName(kLink).setAsInteger(note.Link)
            && view.FieldByName(QStringLiteral("NAME")).setAsString(note.Name)
            && view.FieldByName(QStringLiteral("NameLIB")).setAsString(note.NameLib)
            && view.FieldByName(QStringLiteral("NamePic")).setAsString(note.NamePic)
            && view.FieldByName(QStringLiteral("TEXT")).setAsString(note.Text);
        // changeNote passes false here: the X and Y of its NoteFields are ignored and the stored
        // position survives the edit.
        if (ok && withPosition)
            ok = view.FieldByName(QStringLiteral("X")).setAsFloat(note.X)
                && view.FieldByName(QStringLiteral("Y")).setAsFloat(note.Y);
        return ok;
    }

    // Posts the row being edited; a refused post leaves nothing half-edited behind.
    bool postOrCancel(TTableView &view, bool ok)
    {
        // With `ok` false, Post is not even tried and the row goes straight to Cancel.
        if (ok && view.Post())
            return true;
        view.Cancel();
        return false;
    }

    // Moves the cursor of ZametTable1 onto the note. Callers depend on that side effect, because
    // Edit, Delete and FieldByName work on the current row.
    bool locateNote(TDM &dm, int noteId)
    {
        TTableView &notes = *dm.ZametTable1;
        return notes.Active() && notes.Locate(kId, { QVariant(noteId) });
    }

    // Genitive forms, as they stand after a day number. Indexed by month - 1 and decoded as UTF-8.
    const char *const kMonths[12] = { "января", "февраля", "марта", "апреля", "мая", "июня", "июля", "августа",
        "сентября", "октября", "ноября", "декабря" };

} // namespace

QString defaultGroupName()
{
    return QStringLiteral("Мои заметки");
}

// ---- Groups ---------------------------------------------------------------------------------------

int addGroup(TDM &dm, const QString &name)
{
    TTableView &groups = *dm.MainZametTable;
    int id = -1;
    const bool ok = inTransaction(dm, [&] {
        if (!groups.Append() || !postOrCancel(groups, groups.FieldByName(QStringLiteral("NAME")).setAsString(name)))
            return false;
        // Read after the post, while the view stands on the new row. The commit is still to come,
        // so the ID counts only if `ok` is true as well.
        id = groups.FieldByName(kId).AsInteger();
        return true;
    });
    if (!ok)
        groups.Refresh(); // the rolled-back row must not stay in the list
    return ok ? id : -1;
}

// Takes the first row in the view's order, not the current one, and leaves the cursor there. An
// inactive table gives -1 without trying to append a group.
int ensureGroup(TDM &dm)
{
    TTableView &groups = *dm.MainZametTable;
    if (!groups.Active())
        return -1;
    groups.First();
    if (!groups.IsEmpty())
        return groups.FieldByName(kId).AsInteger();
    return addGroup(dm, defaultGroupName());
}

bool deleteGroup(TDM &dm, int groupId)
{
    TTableView &groups = *dm.MainZametTable;
    if (!groups.Active() || !groups.Locate(kId, { QVariant(groupId) }))
        return false;
    // The view's delete hook deletes the group's notes (and their map objects) inside the same
    // transaction as the group's row.
    const bool ok = inTransaction(dm, [&] { return groups.Delete(); });
    // The delete hook may have removed notes before the failure, so after the rollback both the
    // group view and the notes view are read again.
    if (!ok) {
        groups.Refresh();
        dm.ZametTable->Refresh();
    }
    return ok;
}

// The notes loop has no group filter of its own: placing MainZametTable on the group selects what
// ZametTable lists. The cursor stays on that group afterwards. An unknown group and a group
// without notes both give an empty list.
std::vector<NoteListItem> groupNotes(TDM &dm, int groupId)
{
    std::vector<NoteListItem> out;
    TTableView &groups = *dm.MainZametTable;
    TTableView &notes = *dm.ZametTable;
    if (!groups.Active() || !notes.Active() || !groups.Locate(kId, { QVariant(groupId) }))
        return out;
    // Must come after the Locate above, so that the rows read belong to the group just selected.
    notes.Refresh();
    for (notes.First(); !notes.Eof(); notes.Next()) {
        NoteListItem item;
        item.ID = notes.FieldByName(kId).AsInteger();
        item.Name = notes.FieldByName(QStringLiteral("NAME")).AsString();
        item.NameLib = notes.FieldByName(QStringLiteral("NameLIB")).AsString();
        item.NamePic = notes.FieldByName(QStringLiteral("NamePic")).AsString();
        item.Text = notes.FieldByName(QStringLiteral("TEXT")).AsString();
        out.push_back(item);
    }
    return out;
}

// ---- Notes ------------------------------------------------------------------------------------------

int putNote(TDM &dm, const NoteFields &note)
{
    TTableView &notes = *dm.ZametTable1;
    if (!notes.Active())
        return -1;
    int id = -1;
    // The row is written through ZametTable1, whereas the list reads ZametTable; that is why the
    // latter is refreshed below whatever the outcome.
    const bool ok = inTransaction(dm, [&] {
        if (!notes.Append() || !postOrCancel(notes, writeNoteFields(notes, note, true)))
            return false;
        id = notes.FieldByName(kId).AsInteger();
        return true;
    });
    if (!ok)
        notes.Refresh();
    dm.ZametTable->Refresh();
    return ok ? id : -1;
}

// The group link is among the rewritten fields, so a different `note.Link` moves the note to that
// group.
bool changeNote(TDM &dm, int noteId, const NoteFields &note)
{
    TTableView &notes = *dm.ZametTable1;
    if (!locateNote(dm, noteId))
        return false;
    const bool ok
        = inTransaction(dm, [&] { return notes.Edit() && postOrCancel(notes, writeNoteFields(notes, note, false)); });
    if (!ok)
        notes.Refresh();
    dm.ZametTable->Refresh();
    return ok;
}

bool readNote(TDM &dm, int noteId, NoteFields &note)
{
    // On failure `note` is left exactly as the caller passed it.
    if (!locateNote(dm, noteId))
        return false;
    TTableView &notes = *dm.ZametTable1;
    note.Link = notes.FieldByName(kLink).AsInteger();
    note.Name = notes.FieldByName(QStringLiteral("NAME")).AsString();
    note.NameLib = notes.FieldByName(QStringLiteral("NameLIB")).AsString();
    note.NamePic = notes.FieldByName(QStringLiteral("NamePic")).AsString();
    note.Text = notes.FieldByName(QStringLiteral("TEXT")).AsString();
    note.X = notes.FieldByName(QStringLiteral("X")).AsFloat();
    note.Y = notes.FieldByName(QStringLiteral("Y")).AsFloat();
    return true;
}

bool deleteNote(TDM &dm, int noteId, const std::function<void()> &rowGone)
{
    TTableView &notes = *dm.ZametTable1;
    if (!locateNote(dm, noteId))
        return false;
    const bool ok = inTransaction(dm, [&] { return notes.Delete(); });
    if (!ok) {
        notes.Refresh();
        return false;
    }
    // Runs after the commit, so work the callback does outside the database is never done for a
    // delete that was rolled back. The test is needed because the default is an empty
    // std::function, and calling one throws.
    if (rowGone)
        rowGone();
    dm.ZametTable->Refresh();
    return true;
}

// ---- Notes list HTML -------------------------------------------------------------------------------

QString groupRowHtml(const QString &name, bool expanded)
{
    // Both values go in with a single arg call, so a "%1" or "%2" inside a group's name stays as
    // text.
    return QStringLiteral("<p><IMG src=\"%1\">&nbsp;<b>%2</b></p>")
        .arg(QLatin1String(expanded ? kGroupOpenPicture : kGroupClosedPicture), name);
}

QString notesRowHtml(const std::vector<NoteListItem> &notes)
{
    // With no notes the result is this single blank, not an empty string.
    QString html = QStringLiteral(" ");
    for (const NoteListItem &note : notes) {
        const QString id = QString::number(note.ID);
        // Joined with + so that percent signs in names and texts stay untouched. The link prefix
        // tells the action and the rest is the note's ID: note 12 gives "#Z_12" on its name,
        // "#E_12" to change it and "#D_12" to delete it. Library and picture name are joined with
        // nothing between them.
        html += QStringLiteral("<p><IMG src=\"") + note.NameLib + note.NamePic + QStringLiteral("\"><A href=\"#Z_") + id
            + QStringLiteral("\"> <b>") + note.Name + QStringLiteral("</b></A> <A href=\"#E_") + id
            + QStringLiteral("\"> <B><FONT color=\"#00FF80\">Изменить</FONT></B></A> <A href=\"#D_") + id
            + QStringLiteral("\"> <B><FONT color=\"#FF0080\">Удалить</FONT></B></A></p><p>") + note.Text
            + QStringLiteral("</p>");
    }
    return html;
}

// ---- Bookmarks ------------------------------------------------------------------------------------

QString defaultBookmarkName(int count, const QDateTime &now)
{
    // `now` must be valid: an invalid date has month 0, which is outside kMonths.
    const QDate date = now.date();
    const QString day = QStringLiteral("%1 %2 %3")
                            .arg(date.day(), 2, 10, QLatin1Char('0'))
                            .arg(QString::fromUtf8(kMonths[date.month() - 1]))
                            .arg(date.year(), 4, 10, QLatin1Char('0'));
    // The first arg fills %1, the second fills %2 and %3 together. A count of 4 on 7 March 2024 at
    // 09:05 gives "Закладка 5 <07 марта 2024 09:05>".
    return QStringLiteral("Закладка %1 <%2 %3>").arg(count + 1).arg(day, now.time().toString(QStringLiteral("hh:mm")));
}

QString nameTakenText()
{
    return QStringLiteral("Закладка с таким названием уже есть. Введите другое название.");
}

namespace {

    // Expects the row to be already in edit or append mode, with `ok` telling whether its fields
    // were accepted; only the post happens inside the transaction.
    SaveResult postBookmark(TDM &dm, TTableView &tabs, bool ok)
    {
        TViewError error = TViewError::None;
        const bool saved = inTransaction(dm, [&] {
            if (postOrCancel(tabs, ok))
                return true;
            // Kept before the rollback and the Refresh below. If the transaction cannot start or
            // the commit fails, `error` stays None and the result is Failed.
            error = tabs.LastErrorKind();
            return false;
        });
        if (saved)
            return SaveResult::Saved;
        tabs.Refresh();
        return error == TViewError::KeyViolation ? SaveResult::NameTaken : SaveResult::Failed;
    }

} // namespace

SaveResult addBookmark(TDM &dm, const QString &name, const QRectF &world, const QByteArray &bitmap)
{
    TTableView &tabs = *dm.TabTable;
    if (!tabs.Active() || !tabs.Append())
        return SaveResult::Failed;
    // Stores two opposite corners, not a corner and a size; rotatedBookmarkRect expects the same
    // layout.
    const bool ok = tabs.FieldByName(QStringLiteral("Name")).setAsString(name)
        && tabs.FieldByName(QStringLiteral("X")).setAsFloat(world.left())
        && tabs.FieldByName(QStringLiteral("Y")).setAsFloat(world.top())
        && tabs.FieldByName(QStringLiteral("X1")).setAsFloat(world.right())
        && tabs.FieldByName(QStringLiteral("Y1")).setAsFloat(world.bottom())
        && tabs.FieldByName(QStringLiteral("Bitmap")).setAsBytes(bitmap);
    return postBookmark(dm, tabs, ok);
}

SaveResult renameBookmark(TDM &dm, const QString &name)
{
    TTableView &tabs = *dm.TabTable;
    if (!tabs.Active() || tabs.IsEmpty() || !tabs.Edit())
        return SaveResult::Failed;
    return postBookmark(dm, tabs, tabs.FieldByName(QStringLiteral("Name")).setAsString(name));
}

bool deleteCurrentBookmark(TDM &dm)
{
    TTableView &tabs = *dm.TabTable;
    if (!tabs.Active() || tabs.IsEmpty())
        return false;
    const bool ok = inTransaction(dm, [&] { return tabs.Delete(); });
    if (!ok)
        tabs.Refresh();
    return ok;
}

// Turns only the two stored corners and does not normalize the result, so width and height can be
// negative. A half turn about (5, 2) takes (0, 0)-(10, 4) to (10, 4)-(0, 0), a width of -10 and a
// height of -4.
QRectF rotatedBookmarkRect(const QRectF &stored, double totalRotation, float centreX, float centreY)
{
    float x = float(stored.left()), y = float(stored.top());
    float x1 = float(stored.right()), y1 = float(stored.bottom());
    if (totalRotation != 0) {
        RotatePoint(x, y, centreX, centreY, totalRotation);
        RotatePoint(x1, y1, centreX, centreY, totalRotation);
    }
    return QRectF(QPointF(x, y), QPointF(x1, y1));
}

// ---- Comments -------------------------------------------------------------------------------------

bool hasComment(TDM &dm)
{
    TTableView &remarks = *dm.RemarksTable;
    if (!remarks.Active())
        return false;
    // Besides answering, this puts the cursor on the comment's row, which commentText, saveComment
    // and deleteComment then read, edit or delete.
    remarks.First();
    return !remarks.IsEmpty();
}

// A null string means no comment row; a row with an empty text still counts for hasComment.
QString commentText(TDM &dm)
{
    return hasComment(dm) ? dm.RemarksTable->FieldByName(QStringLiteral("Text")).AsString() : QString();
}

bool saveComment(TDM &dm, const QString &text)
{
    TTableView &remarks = *dm.RemarksTable;
    if (!remarks.Active())
        return false;
    // Decides between changing the existing row and appending a new one. An empty `text` is stored
    // like any other and does not remove the row.
    const bool editing = hasComment(dm);
    const bool ok = inTransaction(dm, [&] {
        if (!(editing ? remarks.Edit() : remarks.Append()))
            return false;
        return postOrCancel(remarks, remarks.FieldByName(QStringLiteral("Text")).setAsString(text));
    });
    if (!ok)
        remarks.Refresh();
    return ok;
}

bool deleteComment(TDM &dm)
{
    TTableView &remarks = *dm.RemarksTable;
    if (!hasComment(dm))
        return false;
    const bool ok = inTransaction(dm, [&] { return remarks.Delete(); });
    if (!ok)
        remarks.Refresh();
    return ok;
}

} // namespace notebook
