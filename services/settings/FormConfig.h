#pragma once
// TFormConfig: the settings window ("Настройки программы"), shown modally and made anew each
// time. Two pages, "Детализация" and "Оформление", switched by two picture buttons at the top.
// The preview map `Kartoid1` shows the main map's objects with the settings being edited. The
// scale and angle edits and "Перелет между объектами" write the project record at once (so they
// stay even after "Закрыть"); "Применить" carries everything else to the main window and stores it.

#include <QDialog>
#include <QColor>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QStackedWidget;
class QToolButton;
class TForm1;
class TKartoid;
class TTableView;

class TFormConfig : public QDialog
{
    Q_OBJECT

public:
    explicit TFormConfig(TForm1 &form);
    ~TFormConfig() override;

    // ---- Page switch -------------------------------------------------------------------------
    QToolButton *PageDetailButton = nullptr; // "Детализация"
    QToolButton *PageLookButton = nullptr; // "Оформление"
    QStackedWidget *Pages = nullptr;

    // ---- "Детализация" -------------------------------------------------------------------------
    TKartoid *Kartoid1 = nullptr; // the preview, 233 x 201
    QSlider *Detalize = nullptr; // ObjectView; "MAX" at the left, "MIN" at the right
    QLineEdit *EditFindScale = nullptr; // "Масштаб поиска"
    QLineEdit *EditMinScale3D = nullptr; // "Масштаб показа 3D"
    QLineEdit *EditView3DAngle = nullptr; // "Угол 3D проекции"
    QLineEdit *EditMinScaleAddress = nullptr; // "Масштаб показа адреса"
    QCheckBox *CheckView3D = nullptr; // "Показывать 3D объекты", hidden
    QCheckBox *CheckFly = nullptr; // "Перелет между объектами"
    QSlider *FlySpeed = nullptr; // "Скорость перелета": 0 "Быстро", 1 "Норма", 2 "Медленно"

    // ---- "Оформление" ----------------------------------------------------------------------------
    QPushButton *ColorBackground = nullptr; // "Цвет фона схемы"
    QPushButton *ColorSelect = nullptr; // "Цвет фона выделенного объекта"
    QPushButton *ColorSearch = nullptr; // "Цвет поиска"
    QSlider *BlinkTime = nullptr; // "Время мигания объекта", 1..5
    QLabel *BlinkCaption = nullptr; // value + " сек."
    QCheckBox *CheckClues = nullptr; // "Показывать советы при запуске"
    QCheckBox *CheckAutoUpdate = nullptr; // "Автоматическая проверка обновлений"
    QPushButton *CluesButton = nullptr; // "Советы"
    QPushButton *UpdateButton = nullptr; // "Обновление", hidden
    QPushButton *ProxyButton = nullptr; // the proxy dialog

    QPushButton *ApplyButton = nullptr; // "Применить"
    QPushButton *CloseButton = nullptr; // "Закрыть"

    // The colour of a square (TColor).
    int32_t squareColor(QPushButton *square) const;
    void setSquareColor(QPushButton *square, int32_t color);
    // A click on a colour square: the colour dialog; a chosen background colour also goes to the
    // preview.
    void chooseColor(QPushButton *square);
    // "Применить": everything to the main window and the project record; closes with OK.
    void Apply();

    // Replaces the colour dialog (tests): gets the current colour, returns the chosen one or an
    // invalid colour for "cancelled".
    using ColorChooser = std::function<QColor(const QColor &current)>;
    static void setColorChooser(ColorChooser chooser);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildDetailPage();
    QWidget *buildLookPage();
    void buildPreview();
    void loadValues();
    void showPage(int page);
    // A bound edit changed: the field written and posted; for the view options also applied to
    // the preview.
    void boundEditChanged(QLineEdit *edit, const QString &field);

    TForm1 &m_form;
    TTableView *m_project;
    bool m_loading = false;
};
