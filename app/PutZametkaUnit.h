#pragma once
// TFormPutZamet: the dialog "Заметки на схеме" that creates and changes the user's notes: a
// preview of the chosen icon, the note's name, its group, and two tabs, "Текст" (the note's text)
// and "Значки" (a picker over the main window's icon libraries).

#include "Notebook.h"

#include <QDialog>

class TDM;
class TXemIcon;
class TXemViewIcon;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

class TFormPutZamet : public QDialog
{
public:
    TFormPutZamet(TDM &dm, TXemIcon *icons, QWidget *parent = nullptr);

    // For a new note: the library "DEFAULT" with its first icon, the current group.
    void PrepareNew(int groupId);
    // For a change: the note's icon, name, text and group; the save button reads "Сохранить".
    void PrepareEdit(const notebook::NoteFields &note);
    // What the dialog holds now (position fields are left at 0).
    notebook::NoteFields Fields() const;

    QLabel *Preview = nullptr;
    QLineEdit *Edit1 = nullptr;
    QComboBox *GroupList = nullptr; // key ID, shown NAME, from MainZametTable1
    QTabWidget *Tabs = nullptr;
    QPlainTextEdit *Memo = nullptr;
    TXemViewIcon *Picker = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;

private:
    void fillGroups(int groupId);
    void showPreview();

    TDM &m_dm;
    TXemIcon *m_icons;
};
