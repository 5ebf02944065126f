#pragma once
// TXemMapPrint: the print dialog of the map control. It edits the control's printer settings
// object itself: a 500 ms timer copies every control into it and redraws the sheet sketch, and
// "Печатать" and "Печать макета" copy once more before closing, so changes stay even when the
// dialog is cancelled. The dialog's result is Accepted ("Печатать"), LayoutResult
// ("Печать макета") or Rejected ("Отменить").
//
// With the map it prints, the dialog also shows on its sheet sketch the part of the map a page
// holds (for the whole map: the map with its page grid), says how many sheets the whole map
// takes, offers the scale that fits it on a chosen number of sheets, and asks before printing
// more than a few sheets.

#include "XemMapPrinterSettings.h"

#include <QDialog>
#include <QTimer>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QWidget;
class TKartoid;

class TXemMapPrint : public QDialog
{
    Q_OBJECT

public:
    // The dialog result of "Печать макета" (distinct from Accepted and Rejected).
    static constexpr int LayoutResult = 2;

    TXemMapPrint(tXemMapPrinterSettings &settings, QPrinter &printer, QWidget *parent = nullptr, TKartoid *map = nullptr);

    // The title field ("Заголовок для распечатки").
    void setTitleText(const QString &text);
    QString titleText() const;

    // Copies every control into the settings and redraws the sketch (what the timer does).
    void storeSettings();
    // The sheet sketch as last drawn.
    QImage sketch() const { return m_sketch; }

    // ---- Tab "Печать" ----
    QRadioButton *RegionScreen = nullptr; // "Текущий экран просмотра"
    QRadioButton *RegionAll = nullptr;    // "Всю карту"
    QRadioButton *ScaleX1 = nullptr;      // "В масштабе карты"
    QRadioButton *ScaleCurrent = nullptr; // "Как на экране"
    QRadioButton *ScaleCustom = nullptr;  // "По выбору"
    QSpinBox *CustomMashtab = nullptr;
    QCheckBox *CheckTitle = nullptr, *CheckBorder = nullptr, *CheckMashtab = nullptr, *CheckScaleBar = nullptr,
              *CheckGrid = nullptr, *CheckNumberDom = nullptr, *CheckContur = nullptr;
    QWidget *PageSelector = nullptr;
    QSpinBox *PageX = nullptr, *PageY = nullptr;
    QPushButton *ClearPages = nullptr; // "очистить"
    QWidget *SheetsRow = nullptr;      // with the map, for the whole map only
    QLabel *SheetsLabel = nullptr;     // "Листов: N"
    QSpinBox *FitSheets = nullptr;     // "Уместить на N лист."
    QPushButton *FitButton = nullptr;  // "Подобрать масштаб"
    QLineEdit *TitleEdit = nullptr;
    // ---- Tab "Параметры страницы" ----
    QSpinBox *MarginLeft = nullptr, *MarginRight = nullptr, *MarginTop = nullptr, *MarginBottom = nullptr;
    QLabel *TitleFontLabel = nullptr, *MashtabFontLabel = nullptr;
    QPushButton *BorderColorButton = nullptr, *PaperColorButton = nullptr;
    QDoubleSpinBox *BorderWidth = nullptr;
    QLabel *TexturePreview = nullptr;
    // ---- Buttons ----
    QPushButton *PrinterSetupButton = nullptr, *PrintButton = nullptr, *LayoutButton = nullptr, *CancelButton = nullptr;

private:
    QWidget *buildPrintTab();
    QWidget *buildPageTab();
    void loadSettings();
    void updateVisibility();
    void drawSketch();
    void chooseFont(bool title);
    void chooseColour(QPushButton *button);
    void loadTexture(const QImage &texture);
    // "Печатать": false (the dialog stays) when the whole map cannot be printed or the user does
    // not want as many sheets.
    bool confirmPrint();
    void fitScale();
    // What the map picture and the sheet count depend on; they are made again when it changes.
    QString previewKey() const;
    static QString fontText(const QFont &font);
    static int32_t buttonColour(const QPushButton *button);
    static void setButtonColour(QPushButton *button, int32_t color);

    tXemMapPrinterSettings &m_settings;
    QPrinter &m_printer;
    TKartoid *m_map = nullptr;
    QString m_previewKey;
    QImage m_preview; // the map part of the sketch, kept while previewKey() stays
    int m_sheets = 0;
    QTabWidget *m_tabs = nullptr;
    QLabel *m_sketchLabel = nullptr;
    QImage m_sketch;
    QTimer m_timer;
};
