#pragma once
// TXemTextForm: the map engine's text dialog "Текстовая метка" for the text object in the map's
// edit buffer. Every change of the text, font, angle or size is posted to the map at once; the
// OK button only closes the dialog. A tool window that stays on top, made once per map control
// (as its child) and reused.

#include <QDialog>

class TKartoid;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;

class TXemTextForm : public QDialog
{
    Q_OBJECT

public:
    explicit TXemTextForm(TKartoid *map);

    // The dialog of a map control, made on first use.
    static TXemTextForm *forMap(TKartoid &map);

    // Fills the controls from the buffer object (a text) without applying anything.
    void Load();
    // Load(), then shows the dialog centred on the screen (not modal).
    void Execute();

    QComboBox *VybFont = nullptr;
    QSlider *Ugol = nullptr; // tenths of a degree, 0..3599
    QSpinBox *SizeFont = nullptr; // 1..10 000
    QLineEdit *Edit1 = nullptr;
    QPushButton *BitBtn1 = nullptr;

private:
    void apply();

    TKartoid *m_map;
    bool m_loading = false;
};
