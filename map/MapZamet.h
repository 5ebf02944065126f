#pragma once
// TXemZametForm: the map engine's note dialog "Заметка". It edits the note object in the map's
// edit buffer: its text, icon (library and picture from the map's icon component), street,
// house and category. "Запись" posts the object; "Отмена" leaves the stored object as it was.
// Created once per map control (as its child) and reused.

#include "MapTypes.h"

#include <QDialog>

class TKartoid;
class TXemViewIcon;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TXemZametForm : public QDialog
{
    Q_OBJECT

public:
    explicit TXemZametForm(TKartoid *map);

    // The dialog of a map control, made on first use.
    static TXemZametForm *forMap(TKartoid &map);

    // Fills the dialog from the buffer object (a note) without showing it.
    void Load();
    // Load(), then shows the dialog modally.
    int Execute();
    // "Запись" and "Отмена".
    void Save();
    void CancelEdit();

    QPlainTextEdit *Memo1 = nullptr;
    QLineEdit *Edit1 = nullptr; // street
    QLineEdit *Edit2 = nullptr; // house
    QComboBox *ComboBox1 = nullptr; // category
    QComboBox *NameLib = nullptr; // icon library
    TXemViewIcon *Picker = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;

private:
    void attachPicker();
    void detachPicker();

    TKartoid *m_map;
    TXemMapZametka m_shared; // the note as read when the dialog opened
    bool m_loading = false;
};
