#pragma once
// TFrameZamet: the notebook's notes sub-section. A one-column grid of HTML rows: an empty first
// row, one row per note group and, under an open group, one row with all its notes (icon, name
// link, "Изменить", "Удалить", text). It puts new notes on the map (PutNote), changes them
// (EditNote, from the list or from a pick on the map), deletes notes and whole groups with their
// map objects, and adds groups (TFormAddGroup).

#include "NotebookMap.h"
#include "PictureContainer.h"

#include <QDialog>
#include <QMetaType>
#include <QWidget>
#include <functional>
#include <optional>

class GuideServices;
class HtmlGrid;
class TDM;
class TKartoid;
class TFormPutZamet;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;

// The record of a notes grid row (every row from the second).
struct TNoteRow {
    int GroupID = 0;
    bool Expanded = false; // group rows: its notes row is shown below it
    bool IsGroup = false;
    QString Name; // group rows: the group's name, written again when the row opens or closes

    bool operator==(const TNoteRow &other) const = default;
};
Q_DECLARE_METATYPE(TNoteRow)

// "Добавить группу": the name of a new note group.
class TFormAddGroup : public QDialog
{
public:
    explicit TFormAddGroup(QWidget *parent = nullptr);
    QLineEdit *NameEdit = nullptr; // "Название группы"
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;
};

class TFrameZamet : public QWidget
{
public:
    // `services` must outlive the frame.
    explicit TFrameZamet(GuideServices *services, QWidget *parent = nullptr);

    // Rebuilds the group rows (all groups closed).
    void RefreshNotes();
    void ExpandGroup(int row);
    void CollapseGroup(int row);
    // A double click on a row: an open group closes, anything else opens (or rewrites) its group.
    void DoubleClickRow(int row);
    // A click on a row outside its links: a group row opens or closes, as in a tree.
    void ClickRow(int row);
    void AnchorClick(const QString &anchor);
    // One picture per icon of every library of the map's icon component, named library + icon.
    void LoadNoteIcons();

    // "Поставить заметку" at a world point; the note's ID, or -1 (cancelled or not written).
    int PutNote(float x, float y);
    // Changes a note through the dialog; `fromLink` also refreshes the list and redraws the map.
    bool EditNote(int noteId, bool fromLink);
    // "#D_": asks, then deletes the note with its map object.
    bool DeleteNote(int noteId);
    // The group menu's items.
    void AddGroup();
    void DeleteGroup();

    std::optional<TNoteRow> NoteRow(int row) const;
    // The row of a group, or -1.
    int GroupRow(int groupId) const;

    HtmlGrid *SpisokZametka = nullptr;
    QMenu *GroupMenu = nullptr;
    QAction *ActionAddGroup = nullptr;
    QAction *ActionDeleteGroup = nullptr;
    PictureContainer Pictures;

    // ---- Hooks (tests replace them) -------------------------------------------------------------
    // Shows the note dialog modally; true = OK.
    std::function<bool(TFormPutZamet &dialog)> OnExecuteNoteDialog;
    // Shows the group dialog modally; true = OK.
    std::function<bool(TFormAddGroup &dialog)> OnExecuteGroupDialog;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TDM *dm() const;
    TKartoid *map() const;
    bool runNoteDialog(TFormPutZamet &dialog);
    // Marks a group row open or closed, with its arrow.
    void setGroupRowState(int row, TNoteRow record, bool expanded);
    void contextMenu(const QPoint &globalPos);

    GuideServices *m_services;
    // The last left press on the list (its row and event time, ms): the second press of a double
    // click does not undo what the first did.
    int m_lastPressRow = -1;
    quint64 m_lastPressTime = 0;
    bool m_secondPress = false;
};
