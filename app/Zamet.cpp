// TFrameZamet: the notes list of the notebook, and the group dialog.

#include "Zamet.h"

#include "DataMod.h"
#include "DialogButtons.h"
#include "GuideServices.h"
#include "HtmlGrid.h"
#include "Kartoid.h"
#include "MessageHook.h"
#include "PutZametkaUnit.h"
#include "XemIcon.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

bool question(const QString &text)
{
    return messages::show(messages::Kind::Question, QString(), text);
}

// The expander arrow of a group row: a small dark triangle pointing right (closed) or down (open)
// on the list's colour.
QImage groupArrow(bool open, const QColor &background)
{
    constexpr int kSize = 11;
    QImage image(kSize, kSize, QImage::Format_RGB32);
    // The format has no transparency, so the corners around the triangle must carry the list's own
    // colour.
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x4A, 0x4A, 0x4A));
    const QPolygonF closed { QPointF(3, 1.5), QPointF(8.5, 5.5), QPointF(3, 9.5) };
    const QPolygonF opened { QPointF(1.5, 3), QPointF(9.5, 3), QPointF(5.5, 8.5) };
    painter.drawPolygon(open ? opened : closed);
    return image;
}

} // namespace

// ---- TFormAddGroup ----------------------------------------------------------------------------------

TFormAddGroup::TFormAddGroup(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormAddGroup"));
    setWindowTitle(QStringLiteral("Добавить группу"));
    NameEdit = new QLineEdit(this);
    NameEdit->setMaxLength(40);
    const DialogButtons buttons = makeDialogButtons(this, QStringLiteral("Добавить"), QStringLiteral("Отмена"));
    OkButton = buttons.ok;
    CancelButton = buttons.cancel;
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Название группы"), NameEdit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons.row);
    // The dialog only collects the name; AddGroup reads NameEdit after it is accepted and does the
    // writing.
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// ---- TFrameZamet --------------------------------------------------------------------------------------

TFrameZamet::TFrameZamet(GuideServices *services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
{
    setObjectName(QStringLiteral("TFrameZamet"));
    SpisokZametka = new HtmlGrid(this);
    SpisokZametka->setPictureContainer(&Pictures);
    SpisokZametka->setDefaultRowHeight(21);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(SpisokZametka);

    GroupMenu = new QMenu(this);
    ActionAddGroup = GroupMenu->addAction(QStringLiteral("Добавить группу"));
    ActionDeleteGroup = GroupMenu->addAction(QStringLiteral("Удалить группу"));
    connect(ActionAddGroup, &QAction::triggered, this, [this] { AddGroup(); });
    connect(ActionDeleteGroup, &QAction::triggered, this, [this] { DeleteGroup(); });

    const QColor background = SpisokZametka->palette().color(QPalette::Base);
    // The arrows are registered before RefreshNotes runs at the end of the constructor, because
    // the group rows it makes are drawn with them.
    Pictures.addPicture(QLatin1String(notebook::kGroupClosedPicture), groupArrow(false, background));
    Pictures.addPicture(QLatin1String(notebook::kGroupOpenPicture), groupArrow(true, background));

    connect(SpisokZametka, &HtmlGrid::anchorClicked, this, [this](const QString &anchor) { AnchorClick(anchor); });
    connect(SpisokZametka, &HtmlGrid::rowClicked, this, [this](int row) { ClickRow(row); });
    connect(SpisokZametka, &HtmlGrid::contextMenuRequested, this, [this](const QPoint &pos) { contextMenu(pos); });
    // Mouse events of a scrolling widget go to its viewport, so the filter is set there and not on
    // the grid.
    SpisokZametka->viewport()->installEventFilter(this);

    LoadNoteIcons();
    RefreshNotes();
}

TDM *TFrameZamet::dm() const
{
    return m_services->dataModule();
}

TKartoid *TFrameZamet::map() const
{
    return m_services->map();
}

// Notes whether a press is the second one on the same row, which ClickRow asks about, and handles
// double clicks itself.
bool TFrameZamet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == SpisokZametka->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const int row = SpisokZametka->rowAt(mouse->position().toPoint());
        const quint64 time = mouse->timestamp();
        // Times are unsigned milliseconds, so the order is checked before subtracting. With an
        // interval of 400, presses on one row at 1000 and 1300 count as a pair, while 1000 and
        // 1500 do not.
        m_secondPress = row == m_lastPressRow && time >= m_lastPressTime
            && time - m_lastPressTime < quint64(QApplication::doubleClickInterval());
        m_lastPressRow = row;
        m_lastPressTime = time;
        // The press is only observed; the grid still has to handle it.
        return false;
    }
    if (watched == SpisokZametka->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const int row = SpisokZametka->rowAt(mouse->position().toPoint());
        // Row 0 holds no record, and a double click on a link is left to the grid's own handling.
        if (row >= 1 && SpisokZametka->anchorAt(mouse->position().toPoint()).isEmpty()) {
            // A group row has opened or closed on the first click already.
            if (const auto record = NoteRow(row); !record || !record->IsGroup)
                DoubleClickRow(row);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Copies the icons of each map icon library into Pictures, flattened onto the grid's background
// colour. Without a map or its icons nothing is added.
void TFrameZamet::LoadNoteIcons()
{
    TKartoid *karta = map();
    TXemIcon *icons = karta ? karta->XemMapIcon() : nullptr;
    if (!icons)
        return;
    const QColor background = SpisokZametka->palette().color(QPalette::Base);
    for (int l = 0; l < icons->LibraryCount(); ++l) {
        const QString library = icons->LibraryName(l);
        for (int i = 0; i < icons->IconCount(library); ++i) {
            const QImage *picture = icons->GetPictureByIndex(library, i);
            if (!picture || picture->isNull())
                continue;
            // The icon's top-left pixel colour is transparent; drawn over the grid's colour.
            QImage icon = picture->convertToFormat(QImage::Format_ARGB32);
            // The 32-bit format lets a whole pixel be compared with the key in one step. Matching
            // pixels become 0, fully transparent, wherever they lie in the icon.
            const QRgb key = icon.pixel(0, 0);
            for (int y = 0; y < icon.height(); ++y) {
                QRgb *line = reinterpret_cast<QRgb *>(icon.scanLine(y));
                for (int x = 0; x < icon.width(); ++x)
                    if (line[x] == key)
                        line[x] = 0;
            }
            QImage flat(icon.size(), QImage::Format_RGB888);
            flat.fill(background);
            QPainter painter(&flat);
            painter.drawImage(0, 0, icon);
            // Painting must be finished before the image is handed on.
            painter.end();
            // The picture's name is the library name directly followed by the icon name, so equal
            // icon names in two libraries stay apart.
            Pictures.addPicture(library + icons->IconName(library, i), flat);
        }
    }
}

// Gives the record attached to a grid row, or nothing for row 0 and for rows that carry no
// TNoteRow. The other methods rely on this instead of checking row numbers themselves.
std::optional<TNoteRow> TFrameZamet::NoteRow(int row) const
{
    const QVariant data = SpisokZametka->rowData(row);
    if (row < 1 || !data.canConvert<TNoteRow>() || data.userType() != qMetaTypeId<TNoteRow>())
        return std::nullopt;
    return data.value<TNoteRow>();
}

int TFrameZamet::GroupRow(int groupId) const
{
    for (int row = 1; row < SpisokZametka->rowCount(); ++row) {
        const auto record = NoteRow(row);
        if (record && record->IsGroup && record->GroupID == groupId)
            return row;
    }
    // ExpandGroup accepts this -1, as NoteRow finds no record for it.
    return -1;
}

// Rebuilds the list from the groups table with all groups closed. A caller that wants one open
// must call ExpandGroup afterwards, with a row looked up anew.
void TFrameZamet::RefreshNotes()
{
    HtmlGridUpdate update(SpisokZametka);
    SpisokZametka->clear();
    // Row 0 is an empty row without a record, so groups start at row 1 and a list with no groups
    // still has one row.
    SpisokZametka->appendRow();
    TDM *d = dm();
    if (!d || !d->MainZametTable->Active())
        return;
    TTableView &groups = *d->MainZametTable;
    groups.Refresh();
    for (groups.First(); !groups.Eof(); groups.Next()) {
        TNoteRow record;
        record.GroupID = groups.FieldByName(QStringLiteral("ID")).AsInteger();
        record.IsGroup = true;
        record.Name = groups.FieldByName(QStringLiteral("NAME")).AsString();
        SpisokZametka->appendRow(notebook::groupRowHtml(record.Name, false), QVariant::fromValue(record));
    }
}

// All notes of a group share one detail row directly below the group row. With groups in rows 1, 2
// and 3, opening row 2 puts its notes in row 3 and moves the third group to row 4. Calling it on
// an open group reads the notes again.
void TFrameZamet::ExpandGroup(int row)
{
    auto record = NoteRow(row);
    // A detail row is always directly below its group, so one step up finds the group.
    if (record && !record->IsGroup) {
        --row;
        record = NoteRow(row);
    }
    if (!record || !record->IsGroup || !dm())
        return;
    const std::vector<notebook::NoteListItem> notes = notebook::groupNotes(*dm(), record->GroupID);
    // A group without notes has no detail row; if it was open, it is closed.
    if (notes.empty()) {
        CollapseGroup(row);
        return;
    }
    HtmlGridUpdate update(SpisokZametka);
    TNoteRow detail;
    detail.GroupID = record->GroupID;
    // An open group already has its detail row; inserting again would leave two, of which
    // CollapseGroup expects one.
    if (!record->Expanded)
        SpisokZametka->insertRow(row + 1, QString(), QVariant::fromValue(detail));
    SpisokZametka->setCellHtml(row + 1, notebook::notesRowHtml(notes));
    SpisokZametka->autoSizeRow(row + 1);
    setGroupRowState(row, *record, true);
}

// Works on a copy of the record and writes it back together with the HTML, so the arrow shown and
// the Expanded flag cannot drift apart.
void TFrameZamet::setGroupRowState(int row, TNoteRow record, bool expanded)
{
    record.Expanded = expanded;
    SpisokZametka->setRowData(row, QVariant::fromValue(record));
    SpisokZametka->setCellHtml(row, notebook::groupRowHtml(record.Name, expanded));
}

void TFrameZamet::CollapseGroup(int row)
{
    auto record = NoteRow(row);
    // The Expanded test protects the list: below a closed group stands the next group, and that
    // row would be removed instead.
    if (!record || !record->IsGroup || !record->Expanded)
        return;
    HtmlGridUpdate update(SpisokZametka);
    setGroupRowState(row, *record, false);
    SpisokZametka->removeRows(row + 1);
}

void TFrameZamet::ClickRow(int row)
{
    // Without this the second press of a double click would close the group that the first one
    // opened.
    if (m_secondPress)
        return;
    if (const auto record = NoteRow(row); record && record->IsGroup)
        DoubleClickRow(row);
}

void TFrameZamet::DoubleClickRow(int row)
{
    const auto record = NoteRow(row);
    if (!record)
        return;
    // Anything but an open group goes to ExpandGroup, so a double click on a notes row refreshes
    // its contents.
    if (record->IsGroup && record->Expanded)
        CollapseGroup(row);
    else
        ExpandGroup(row);
}

void TFrameZamet::AnchorClick(const QString &anchor)
{
    bool ok = false;
    // Links have a prefix of three characters and the note's ID: "#E_12" gives 12. Text after the
    // prefix that is no number ends the handling.
    const int noteId = anchor.mid(3).toInt(&ok);
    if (!ok || !map() || !dm())
        return;
    if (anchor.startsWith(QLatin1String("#Z_"))) {
        const int index = notebook::findNoteObject(*map(), noteId);
        // A note without an object on the map has nothing to show.
        if (index >= 0)
            map()->ShowObjects({ index }, 0, m_services->findScale());
    } else if (anchor.startsWith(QLatin1String("#E_"))) {
        EditNote(noteId, true);
    } else if (anchor.startsWith(QLatin1String("#D_"))) {
        DeleteNote(noteId);
    }
}

bool TFrameZamet::runNoteDialog(TFormPutZamet &dialog)
{
    if (OnExecuteNoteDialog)
        return OnExecuteNoteDialog(dialog);
    return dialog.exec() == QDialog::Accepted;
}

// Makes a note at the given map point: a group is ensured first, then the dialog runs, the note is
// saved, its object is placed and the list is rebuilt. Returns the new ID, or -1 when cancelled or
// failed.
int TFrameZamet::PutNote(float x, float y)
{
    TDM *d = dm();
    TKartoid *karta = map();
    if (!d || !karta)
        return -1;
    const int groupId = notebook::ensureGroup(*d);
    if (groupId < 0)
        return -1;
    TFormPutZamet dialog(*d, karta->XemMapIcon(), window());
    dialog.PrepareNew(groupId);
    if (!runNoteDialog(dialog)) {
        RefreshNotes(); // a group made for this note is listed all the same
        return -1;
    }
    notebook::NoteFields note = dialog.Fields();
    // The position comes from the caller, whatever the dialog's fields contain.
    note.X = x;
    note.Y = y;
    // A Link of 0 means no group was chosen; the note then goes to the group ensured above.
    if (note.Link == 0)
        note.Link = groupId;
    const int id = notebook::putNote(*d, note);
    if (id < 0) {
        messages::showError(QStringLiteral("Не удалось сохранить заметку."));
        return -1;
    }
    // Placing the object needs the ID that saving has just given, so the order cannot be swapped.
    const int index = notebook::placeNoteObject(*karta, id, note);
    if (index >= 0)
        karta->RefreshObject(index);
    karta->RedrawMap();
    RefreshNotes();
    // RefreshNotes has closed all groups and renumbered the rows, so the group is searched for
    // again.
    ExpandGroup(GroupRow(note.Link)); // the note is shown in its list
    return id;
}

bool TFrameZamet::EditNote(int noteId, bool fromLink)
{
    TDM *d = dm();
    TKartoid *karta = map();
    notebook::NoteFields stored;
    // The stored note is read first: it fills the dialog and supplies the values that editing must
    // not lose.
    if (!d || !karta || !notebook::readNote(*d, noteId, stored))
        return false;
    TFormPutZamet dialog(*d, karta->XemMapIcon(), window());
    dialog.PrepareEdit(stored);
    if (!runNoteDialog(dialog))
        return false;
    notebook::NoteFields note = dialog.Fields();
    // Editing never moves the note; its stored position is carried over.
    note.X = stored.X;
    note.Y = stored.Y;
    // If no group was chosen, the note stays in its old one.
    if (note.Link == 0)
        note.Link = stored.Link;
    if (!notebook::changeNote(*d, noteId, note)) {
        messages::showError(QStringLiteral("Не удалось сохранить заметку."));
        return false;
    }
    const int index = notebook::placeNoteObject(*karta, noteId, note);
    if (index >= 0)
        karta->RefreshObject(index);
    RefreshNotes();
    ExpandGroup(GroupRow(note.Link)); // the note is shown in its list
    // With `fromLink` false the list and the object are updated but the whole map is not redrawn
    // here.
    if (fromLink)
        karta->RedrawMap();
    return true;
}

bool TFrameZamet::DeleteNote(int noteId)
{
    TDM *d = dm();
    TKartoid *karta = map();
    // Only a note that has an object on the map can be deleted this way; the check comes before
    // the user is asked.
    if (!d || !karta || notebook::findNoteObject(*karta, noteId) < 0)
        return false;
    if (!question(QStringLiteral("Вы действительно хотите удалить заметку?")))
        return false;
    notebook::NoteFields note;
    // Read before the deletion, since the group in Link is needed afterwards to find the row.
    notebook::readNote(*d, noteId, note);
    if (!notebook::deleteNote(*d, karta, noteId)) {
        messages::showError(QStringLiteral("Не удалось удалить заметку."));
        return false;
    }
    const int row = GroupRow(note.Link);
    // Only an open group shows its notes, so only then is it read again; if the last note went,
    // ExpandGroup closes it. The list is not rebuilt, so other open groups stay open.
    if (const auto record = NoteRow(row); record && record->Expanded)
        ExpandGroup(row);
    karta->RedrawMap();
    return true;
}

void TFrameZamet::contextMenu(const QPoint &globalPos)
{
    const int row = SpisokZametka->currentRow();
    const auto record = NoteRow(row);
    const bool onGroup = record && record->IsGroup;
    const bool empty = SpisokZametka->rowCount() <= 1;
    // The menu opens on a group row, or in a list with nothing but row 0, where it is the way to
    // add the first group. On a notes row it does not appear.
    if (!onGroup && !empty)
        return;
    ActionDeleteGroup->setEnabled(onGroup);
    GroupMenu->popup(globalPos);
}

void TFrameZamet::AddGroup()
{
    TDM *d = dm();
    if (!d)
        return;
    TFormAddGroup dialog(window());
    const bool ok = OnExecuteGroupDialog ? OnExecuteGroupDialog(dialog) : dialog.exec() == QDialog::Accepted;
    if (!ok)
        return;
    // A negative result means the group was not added; the list is then left as it is.
    if (notebook::addGroup(*d, dialog.NameEdit->text()) < 0) {
        messages::showError(QStringLiteral("Не удалось добавить группу."));
        return;
    }
    RefreshNotes();
}

void TFrameZamet::DeleteGroup()
{
    TDM *d = dm();
    // The record is taken before the question is asked, so the answer applies to the group that
    // was current at that moment.
    const auto record = NoteRow(SpisokZametka->currentRow());
    if (!d || !record || !record->IsGroup)
        return;
    if (!question(QStringLiteral("Вы действительно желаете удалить всю группу?\rЭто приведет к удалению всего "
                                 "содержимого выбранной группы.")))
        return;
    if (!notebook::deleteGroup(*d, record->GroupID)) {
        // The notes stay; their objects are put back on the map.
        if (map())
            notebook::placeAllNotes(*d, *map());
        messages::showError(QStringLiteral("Не удалось удалить группу."));
    }
    // Runs after success and failure alike, so the list is rebuilt from what the table really
    // holds, and the map is redrawn after it.
    RefreshNotes();
    if (map())
        map()->RedrawMap();
}
