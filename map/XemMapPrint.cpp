/*
 * Builds the print dialog's two tabs and keeps the widgets, the printer settings and a small sheet
 * picture in step. Settings go into the widgets once, at construction, and come back through
 * storeSettings, which the timer, both print buttons and the scale fitting call and which ends by
 * redrawing the sketch. Fonts and the paper texture skip that path and reach the settings the
 * moment they are picked, while the title text stays in its field. The sketch paints the sheet
 * afresh each time but reuses the map picture until a key made of its inputs changes.
 */
#include "XemMapPrint.h"

#include "Kartoid.h"
#include "platform/MessageHook.h"
#include "XemIcon.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The range goes in before callers set a value, because a new QSpinBox stops at 99 and would clip
// a larger number.
QSpinBox *spin(QWidget *parent, int min, int max)
{
    auto *box = new QSpinBox(parent);
    box->setRange(min, max);
    return box;
}

} // namespace

// The tabs, the sketch label and the buttons must exist before loadSettings: checking a radio
// button runs updateVisibility, which touches LayoutButton, and drawSketch measures the label. The
// settings and the printer are held by reference and must outlive the dialog. The map may be null;
// the sketch then shows only the sheet and its decorations, and the sheet row stays hidden.
TXemMapPrint::TXemMapPrint(tXemMapPrinterSettings &settings, QPrinter &printer, QWidget *parent, TKartoid *map)
    : QDialog(parent)
    , m_settings(settings)
    , m_printer(printer)
    , m_map(map)
{
    setObjectName(QStringLiteral("XemMapPrint"));
    setWindowTitle(QStringLiteral("Печать"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    m_tabs = new QTabWidget(this);
    m_tabs->addTab(buildPrintTab(), QStringLiteral("Печать"));
    m_tabs->addTab(buildPageTab(), QStringLiteral("Параметры страницы"));
    top->addWidget(m_tabs, 1);
    auto *sketchBox = new QGroupBox(QStringLiteral("Макет листа"), this);
    auto *sketchLayout = new QVBoxLayout(sketchBox);
    m_sketchLabel = new QLabel(sketchBox);
    // The fixed size holds at once, before any layout pass, so the first drawSketch in this
    // constructor already gets a 150 x 212 image.
    m_sketchLabel->setFixedSize(150, 212);
    sketchLayout->addWidget(m_sketchLabel);
    top->addWidget(sketchBox);
    layout->addLayout(top);

    auto *buttons = new QHBoxLayout;
    PrinterSetupButton = new QPushButton(QStringLiteral("Настройка принтера"), this);
    PrintButton = new QPushButton(QStringLiteral("Печатать"), this);
    LayoutButton = new QPushButton(QStringLiteral("Печать макета"), this);
    CancelButton = new QPushButton(QStringLiteral("Отменить"), this);
    PrintButton->setDefault(true);
    buttons->addWidget(PrinterSetupButton);
    buttons->addStretch(1);
    for (QPushButton *b : {PrintButton, LayoutButton, CancelButton})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    // The result of exec() needs no check: the print dialog writes accepted choices into m_printer
    // itself, and the next drawSketch picks up a new paper size through previewKey.
    connect(PrinterSetupButton, &QPushButton::clicked, this, [this] {
        QPrintDialog dialog(&m_printer, this);
        dialog.exec();
    });
    // The settings can lag the widgets by up to one timer interval, and confirmPrint reads the
    // settings, so they are stored first.
    connect(PrintButton, &QPushButton::clicked, this, [this] {
        storeSettings();
        if (confirmPrint())
            done(Accepted);
    });
    // Unlike PrintButton, this closes without asking about the number of sheets.
    connect(LayoutButton, &QPushButton::clicked, this, [this] {
        storeSettings();
        done(LayoutResult);
    });
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(Rejected); });

    loadSettings();
    drawSketch();
    // Started last, so that the first tick copies back widgets already filled from the settings.
    // The timer also runs while a font, colour or file dialog is open on top, so storeSettings
    // must tolerate being called then.
    m_timer.setInterval(500);
    connect(&m_timer, &QTimer::timeout, this, &TXemMapPrint::storeSettings);
    m_timer.start();
}

// Creates the widgets without reading the settings, apart from fixed ranges and texts;
// loadSettings fills them later. The returned page is handed to the tab widget by the constructor.
QWidget *TXemMapPrint::buildPrintTab()
{
    auto *tab = new QWidget(this);
    auto *layout = new QVBoxLayout(tab);

    auto *region = new QGroupBox(QStringLiteral("Область печати"), tab);
    auto *regionLayout = new QVBoxLayout(region);
    // Radio buttons exclude each other within one parent, so the region pair and the scale trio
    // need separate group boxes as parents.
    RegionScreen = new QRadioButton(QStringLiteral("Текущий экран просмотра"), region);
    RegionAll = new QRadioButton(QStringLiteral("Всю карту"), region);
    regionLayout->addWidget(RegionScreen);
    regionLayout->addWidget(RegionAll);
    layout->addWidget(region);

    auto *scale = new QGroupBox(QStringLiteral("Масштаб печати"), tab);
    auto *scaleLayout = new QGridLayout(scale);
    ScaleX1 = new QRadioButton(QStringLiteral("В масштабе карты"), scale);
    ScaleCurrent = new QRadioButton(QStringLiteral("Как на экране"), scale);
    ScaleCustom = new QRadioButton(QStringLiteral("По выбору"), scale);
    // The value is the denominator alone; the prefix makes 5000 read as "1:5000".
    CustomMashtab = spin(scale, 0, 100000000);
    CustomMashtab->setPrefix(QStringLiteral("1:"));
    scaleLayout->addWidget(ScaleX1, 0, 0);
    scaleLayout->addWidget(ScaleCurrent, 1, 0);
    scaleLayout->addWidget(ScaleCustom, 2, 0);
    scaleLayout->addWidget(CustomMashtab, 2, 1);
    layout->addWidget(scale);

    auto *what = new QGroupBox(QStringLiteral("Что печатать"), tab);
    auto *whatLayout = new QGridLayout(what);
    CheckTitle = new QCheckBox(QStringLiteral("Заголовок карты-схемы"), what);
    CheckBorder = new QCheckBox(QStringLiteral("Рамка листа"), what);
    CheckMashtab = new QCheckBox(QStringLiteral("Масштаб"), what);
    CheckScaleBar = new QCheckBox(QStringLiteral("Масштабная линейка"), what);
    CheckGrid = new QCheckBox(QStringLiteral("Сетка"), what);
    CheckNumberDom = new QCheckBox(QStringLiteral("Номера домов"), what);
    CheckContur = new QCheckBox(QStringLiteral("Печатать только контуры"), what);
    int row = 0;
    for (QCheckBox *box : {CheckTitle, CheckBorder, CheckMashtab, CheckScaleBar, CheckGrid, CheckNumberDom, CheckContur}) {
        // Fills two columns row by row: the fifth box (row = 4) lands at grid row 2, column 0, and
        // the seventh at row 3, column 0.
        whatLayout->addWidget(box, row / 2, row % 2);
        ++row;
    }
    layout->addWidget(what);

    PageSelector = new QWidget(tab);
    auto *pages = new QGridLayout(PageSelector);
    pages->setContentsMargins(0, 0, 0, 0);
    pages->addWidget(new QLabel(QStringLiteral("Номер печатаемого листа"), PageSelector), 0, 0, 1, 5);
    pages->addWidget(new QLabel(QStringLiteral("(только для режима печати всей карты)"), PageSelector), 1, 0, 1, 5);
    PageX = spin(PageSelector, 0, 100000);
    PageY = spin(PageSelector, 0, 100000);
    ClearPages = new QPushButton(QStringLiteral("очистить"), PageSelector);
    pages->addWidget(new QLabel(QStringLiteral("X"), PageSelector), 2, 0);
    pages->addWidget(PageX, 2, 1);
    pages->addWidget(new QLabel(QStringLiteral("Y"), PageSelector), 2, 2);
    pages->addWidget(PageY, 2, 3);
    pages->addWidget(ClearPages, 2, 4);
    layout->addWidget(PageSelector);
    // Resets only the fields; the settings follow at the next storeSettings.
    connect(ClearPages, &QPushButton::clicked, this, [this] {
        PageX->setValue(0);
        PageY->setValue(0);
    });

    SheetsRow = new QWidget(tab);
    auto *sheets = new QHBoxLayout(SheetsRow);
    sheets->setContentsMargins(0, 0, 0, 0);
    SheetsLabel = new QLabel(SheetsRow);
    // The lower bound of 1 keeps fitScale from ever asking for zero sheets.
    FitSheets = spin(SheetsRow, 1, 1000);
    FitSheets->setValue(1);
    FitSheets->setPrefix(QStringLiteral("уместить на "));
    FitSheets->setSuffix(QStringLiteral(" лист."));
    FitButton = new QPushButton(QStringLiteral("Подобрать масштаб"), SheetsRow);
    sheets->addWidget(SheetsLabel, 1);
    sheets->addWidget(FitSheets);
    sheets->addWidget(FitButton);
    layout->addWidget(SheetsRow);
    connect(FitButton, &QPushButton::clicked, this, &TXemMapPrint::fitScale);

    layout->addWidget(new QLabel(QStringLiteral("Заголовок для распечатки"), tab));
    TitleEdit = new QLineEdit(tab);
    layout->addWidget(TitleEdit);
    layout->addStretch(1);

    // Switching an option fires toggled twice, for the button going off and the one coming on.
    // That is harmless because updateVisibility only derives state from what is checked.
    for (QRadioButton *b : {RegionScreen, RegionAll, ScaleX1, ScaleCurrent, ScaleCustom})
        connect(b, &QRadioButton::toggled, this, [this] { updateVisibility(); });
    return tab;
}

// Colour and font buttons open their choosers, and the texture buttons all end in loadTexture. As
// on the other tab, the current values arrive later, from loadSettings.
QWidget *TXemMapPrint::buildPageTab()
{
    auto *tab = new QWidget(this);
    auto *layout = new QVBoxLayout(tab);

    auto *margins = new QGroupBox(QStringLiteral("Поля (мм)"), tab);
    auto *marginLayout = new QGridLayout(margins);
    MarginLeft = spin(margins, 0, 500);
    MarginRight = spin(margins, 0, 500);
    MarginTop = spin(margins, 0, 500);
    MarginBottom = spin(margins, 0, 500);
    marginLayout->addWidget(new QLabel(QStringLiteral("Левое"), margins), 0, 0);
    marginLayout->addWidget(MarginLeft, 0, 1);
    marginLayout->addWidget(new QLabel(QStringLiteral("Правое"), margins), 0, 2);
    marginLayout->addWidget(MarginRight, 0, 3);
    marginLayout->addWidget(new QLabel(QStringLiteral("Верхнее"), margins), 1, 0);
    marginLayout->addWidget(MarginTop, 1, 1);
    marginLayout->addWidget(new QLabel(QStringLiteral("Нижнее"), margins), 1, 2);
    marginLayout->addWidget(MarginBottom, 1, 3);
    layout->addWidget(margins);

    auto *fonts = new QGroupBox(QStringLiteral("Шрифты"), tab);
    auto *fontLayout = new QGridLayout(fonts);
    auto *titleFont = new QPushButton(QStringLiteral("Заголовок"), fonts);
    auto *mashtabFont = new QPushButton(QStringLiteral("Значение масштаба"), fonts);
    TitleFontLabel = new QLabel(fonts);
    MashtabFontLabel = new QLabel(fonts);
    fontLayout->addWidget(titleFont, 0, 0);
    fontLayout->addWidget(TitleFontLabel, 0, 1);
    fontLayout->addWidget(mashtabFont, 1, 0);
    fontLayout->addWidget(MashtabFontLabel, 1, 1);
    layout->addWidget(fonts);
    connect(titleFont, &QPushButton::clicked, this, [this] { chooseFont(true); });
    connect(mashtabFont, &QPushButton::clicked, this, [this] { chooseFont(false); });

    auto *frame = new QGroupBox(QStringLiteral("Рамка"), tab);
    auto *frameLayout = new QHBoxLayout(frame);
    BorderColorButton = new QPushButton(QStringLiteral("Цвет рамки"), frame);
    BorderWidth = new QDoubleSpinBox(frame);
    BorderWidth->setRange(0, 20);
    // Two decimals bound what survives a round trip: a stored width of 1.234 mm is shown as 1.23
    // and goes back as 1.23.
    BorderWidth->setDecimals(2);
    BorderWidth->setSingleStep(0.1);
    BorderWidth->setSuffix(QStringLiteral(" мм"));
    frameLayout->addWidget(BorderColorButton);
    frameLayout->addWidget(BorderWidth);
    layout->addWidget(frame);
    connect(BorderColorButton, &QPushButton::clicked, this, [this] { chooseColour(BorderColorButton); });

    auto *paper = new QGroupBox(QStringLiteral("Бумага"), tab);
    auto *paperLayout = new QGridLayout(paper);
    PaperColorButton = new QPushButton(QStringLiteral("Цвет бумаги"), paper);
    TexturePreview = new QLabel(paper);
    TexturePreview->setFixedSize(48, 48);
    TexturePreview->setFrameShape(QFrame::Box);
    auto *file = new QPushButton(QStringLiteral("Файл"), paper);
    auto *clipboard = new QPushButton(QStringLiteral("Буфер обмена"), paper);
    auto *clear = new QPushButton(QStringLiteral("Очистить"), paper);
    paperLayout->addWidget(PaperColorButton, 0, 0, 1, 3);
    paperLayout->addWidget(TexturePreview, 1, 0, 3, 1);
    paperLayout->addWidget(file, 1, 1);
    paperLayout->addWidget(clipboard, 2, 1);
    paperLayout->addWidget(clear, 3, 1);
    layout->addWidget(paper);
    layout->addStretch(1);
    connect(PaperColorButton, &QPushButton::clicked, this, [this] { chooseColour(PaperColorButton); });
    connect(file, &QPushButton::clicked, this, [this] {
        // The path is empty when the user cancels, and the present texture is then kept.
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Загрузка текстур из файла"), QString(),
                                                          QStringLiteral("Файлы bitmap (*.bmp)"));
        if (!path.isEmpty())
            loadTexture(QImage(path));
    });
    connect(clipboard, &QPushButton::clicked, this, [this] {
        // The mime data belongs to the clipboard and is not deleted here. Without an image in it
        // the user gets a message and the texture stays as it was.
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        if (!data || !data->hasImage()) {
            messages::show(messages::Kind::Information, QStringLiteral("Печать"),
                          QStringLiteral("В буфере обмена нет картинки BITMAP !"));
            return;
        }
        loadTexture(qvariant_cast<QImage>(data->imageData()));
    });
    // A null image is the way to say "no texture".
    connect(clear, &QPushButton::clicked, this, [this] { loadTexture(QImage()); });
    return tab;
}

// Family and point size, for example "Arial  [12]".
QString TXemMapPrint::fontText(const QFont &font)
{
    return QStringLiteral("%1  [%2]").arg(font.family()).arg(font.pointSize());
}

// Reads back what setButtonColour stored; a button that never got a colour yields 0, which is
// black.
int32_t TXemMapPrint::buttonColour(const QPushButton *button)
{
    return int32_t(button->property("xemColour").toInt());
}

// Colours travel as integers with red in the lowest byte. The property is the value storeSettings
// reads; the palette change only shows it to the user.
void TXemMapPrint::setButtonColour(QPushButton *button, int32_t color)
{
    // The chosen colour is held as the button's font colour.
    button->setProperty("xemColour", color);
    // palette() returns a copy, so the change takes effect only once it is set back.
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, colorFromTColor(color));
    button->setPalette(palette);
}

// Copies the settings into the widgets. Spin boxes clamp what they are given, and the next
// storeSettings writes the clamped number back: a LeftMargin of 600 appears as 500 and becomes 500
// in the settings. A scale mode other than S_x1 and S_Current selects the custom one.
void TXemMapPrint::loadSettings()
{
    const tXemMapPrinterSettings &s = m_settings;
    (s.PrintRegion == AllMap ? RegionAll : RegionScreen)->setChecked(true);
    (s.MashtabPrint == S_x1 ? ScaleX1 : s.MashtabPrint == S_Current ? ScaleCurrent : ScaleCustom)->setChecked(true);
    CustomMashtab->setValue(s.CustomMashtab);
    CheckTitle->setChecked(s.Title);
    CheckBorder->setChecked(s.Border);
    CheckMashtab->setChecked(s.Mashtab);
    CheckScaleBar->setChecked(s.ScaleBar);
    CheckGrid->setChecked(s.Grid);
    CheckNumberDom->setChecked(s.NumberDom);
    CheckContur->setChecked(s.ConturOnly);
    PageX->setValue(s.PageX);
    PageY->setValue(s.PageY);
    MarginLeft->setValue(s.LeftMargin);
    MarginRight->setValue(s.RightMargin);
    MarginTop->setValue(s.TopMargin);
    MarginBottom->setValue(s.BottomMargin);
    TitleFontLabel->setText(fontText(s.TitleFont));
    MashtabFontLabel->setText(fontText(s.MashtabFont));
    setButtonColour(BorderColorButton, s.BorderColor);
    setButtonColour(PaperColorButton, s.PaperColor);
    BorderWidth->setValue(double(s.BorderWidth));
    // scaled() without an aspect mode stretches the picture to the full 48 x 48 square.
    TexturePreview->setPixmap(s.PaperTexture.isNull() ? QPixmap() : QPixmap::fromImage(s.PaperTexture.scaled(48, 48)));
    updateVisibility();
}

// Derives the whole state from the radio buttons, so it can be called at any time once all widgets
// exist. The page numbers, the sheet count and the layout print apply only to the whole map, and
// the sheet row needs a map to count with as well.
void TXemMapPrint::updateVisibility()
{
    const bool all = RegionAll->isChecked();
    PageSelector->setVisible(all);
    SheetsRow->setVisible(all && m_map);
    LayoutButton->setEnabled(all);
    CustomMashtab->setVisible(ScaleCustom->isChecked());
}

// The reverse of loadSettings, minus the fonts and the texture, which chooseFont and loadTexture
// have already written. The title text is not stored either. A new widget that edits a setting
// needs a line in both methods, or the timer never saves it.
void TXemMapPrint::storeSettings()
{
    tXemMapPrinterSettings &s = m_settings;
    s.PrintRegion = RegionAll->isChecked() ? AllMap : CurrentEkran;
    s.MashtabPrint = ScaleX1->isChecked() ? S_x1 : ScaleCurrent->isChecked() ? S_Current : S_Custom;
    s.CustomMashtab = CustomMashtab->value();
    s.Title = CheckTitle->isChecked();
    s.Border = CheckBorder->isChecked();
    s.Mashtab = CheckMashtab->isChecked();
    s.ScaleBar = CheckScaleBar->isChecked();
    s.Grid = CheckGrid->isChecked();
    s.NumberDom = CheckNumberDom->isChecked();
    s.ConturOnly = CheckContur->isChecked();
    s.PageX = PageX->value();
    s.PageY = PageY->value();
    s.LeftMargin = MarginLeft->value();
    s.RightMargin = MarginRight->value();
    s.TopMargin = MarginTop->value();
    s.BottomMargin = MarginBottom->value();
    s.BorderColor = buttonColour(BorderColorButton);
    s.PaperColor = buttonColour(PaperColorButton);
    s.BorderWidth = float(BorderWidth->value());
    // Must come last, since the sketch is drawn from the settings and not from the widgets.
    drawSketch();
}

// The title is not part of what loadSettings shows, so the caller supplies it here.
void TXemMapPrint::setTitleText(const QString &text)
{
    TitleEdit->setText(text);
}

// storeSettings leaves the title out, so this is how the caller gets the edited text.
QString TXemMapPrint::titleText() const
{
    return TitleEdit->text();
}

// Writes straight into the settings, so the choice holds without waiting for the timer. On cancel
// neither the font nor its label changes.
void TXemMapPrint::chooseFont(bool title)
{
    // A reference, so the assignment below changes the settings object itself.
    QFont &font = title ? m_settings.TitleFont : m_settings.MashtabFont;
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, this);
    if (!ok)
        return;
    font = chosen;
    (title ? TitleFontLabel : MashtabFontLabel)->setText(fontText(font));
}

// Packs the choice with red lowest: RGB (255, 128, 0) becomes 255 + 128 * 256 = 33023. A cancelled
// dialog returns an invalid colour and the button keeps its own. The settings receive the new
// value at the next storeSettings.
void TXemMapPrint::chooseColour(QPushButton *button)
{
    const QColor chosen = QColorDialog::getColor(colorFromTColor(buttonColour(button)), this);
    if (chosen.isValid())
        setButtonColour(button, int32_t(chosen.red() | chosen.green() << 8 | chosen.blue() << 16));
}

// Stores the full-size image and shows a 48 x 48 copy. A null image removes the texture and
// empties the preview, and it must not reach scaled().
void TXemMapPrint::loadTexture(const QImage &texture)
{
    m_settings.PaperTexture = texture;
    TexturePreview->setPixmap(texture.isNull() ? QPixmap() : QPixmap::fromImage(texture.scaled(48, 48)));
}

// Works from the settings, so storeSettings has to run first. Without a map, or for the current
// screen only, there is nothing to count and printing goes ahead.
bool TXemMapPrint::confirmPrint()
{
    if (!m_map || m_settings.PrintRegion != AllMap)
        return true;
    const int sheets = m_map->SheetCount(m_printer);
    // A negative count means failure, and the reason is taken from the map's print state.
    if (sheets < 0) {
        TKartoid::showErrorMessage(m_map->PrintState().Failure);
        return false;
    }
    // The question comes up only above FewSheets; at or below it the short circuit returns true
    // without asking.
    return sheets <= TKartoid::FewSheets || TKartoid::printQuestions().confirmSheets(this, sheets);
}

// Asks the map for a scale that fits the chosen number of sheets, then enters it as if the user
// had typed it.
void TXemMapPrint::fitScale()
{
    if (!m_map)
        return;
    const int mashtab = m_map->FitMashtab(m_printer, FitSheets->value());
    // No usable scale came back, so the present choice stays untouched.
    if (mashtab <= 0)
        return;
    // Checking the button also makes the CustomMashtab field visible, through updateVisibility.
    ScaleCustom->setChecked(true);
    CustomMashtab->setValue(mashtab);
    // Stores at once, so the sketch and the sheet count follow without waiting for the timer.
    storeSettings();
}

// Joins the inputs of the map picture into one string that drawSketch compares. Title, border
// switch, grid and scale bar are left out because drawSketch paints them itself on each call. Page
// size and resolution are in it so that a change in the printer setup is noticed. A further
// setting that alters the map picture or the sheet count has to be added here, or the old picture
// stays.
QString TXemMapPrint::previewKey() const
{
    const tXemMapPrinterSettings &s = m_settings;
    const QRect page = m_printer.pageLayout().fullRectPoints();
    QStringList parts;
    // Casting to double lets enums, flags and numbers share one list. Twelve digits keep 32-bit
    // integers exact, and the separator keeps 1 and 23 distinct from 12 and 3.
    for (const double v : {double(s.PrintRegion), double(s.MashtabPrint), double(s.CustomMashtab), double(s.LeftMargin),
                           double(s.RightMargin), double(s.TopMargin), double(s.BottomMargin), double(s.BorderWidth),
                           double(s.PageX), double(s.PageY), double(s.NumberDom), double(s.ConturOnly),
                           double(s.PaperColor), double(page.width()), double(page.height()),
                           double(m_printer.resolution())})
        parts << QString::number(v, 'g', 12);
    return parts.join(QLatin1Char('|'));
}

// Paints in layers: grey surround, paper, map picture, then grid, frame and captions over it. It
// runs at each timer tick, so the map is asked to draw only when its picture is out of date.
void TXemMapPrint::drawSketch()
{
    const tXemMapPrinterSettings &s = m_settings;
    QImage sheet(m_sketchLabel->size(), QImage::Format_RGB32);
    sheet.fill(Qt::gray);
    QPainter p(&sheet);
    // The printer's sheet fitted into the sketch (A4 when the printer knows no paper), its margins
    // and decorations.
    QSizeF paperMm = m_printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
    // Written as a negated comparison so that a NaN size also falls back to the default paper.
    if (!(paperMm.width() > 1) || !(paperMm.height() > 1))
        paperMm = QSizeF(210, 297);
    // Pixels per millimetre, the smaller ratio so that the whole sheet fits. For 210 x 297 mm in
    // the 150 x 212 image: min(149 / 210, 211 / 297), about 0.7095, which turns a 20 mm margin
    // into 14 pixels.
    const double k = std::min((sheet.width() - 1) / paperMm.width(), (sheet.height() - 1) / paperMm.height());
    const QRect paper(0, 0, int(paperMm.width() * k), int(paperMm.height() * k));
    p.fillRect(paper, colorFromTColor(s.PaperColor));
    // QRect built from two points includes both corners, and paper.right() is the last pixel
    // column of the paper.
    const QRect area(QPoint(int(s.LeftMargin * k), int(s.TopMargin * k)),
                     QPoint(paper.right() - int(s.RightMargin * k), paper.bottom() - int(s.BottomMargin * k)));
    // Margins can reach 500 mm each, which may leave a tiny or negative area. The map picture is
    // then skipped, and the sheet label keeps its last text.
    if (m_map && area.width() > 2 && area.height() > 2) {
        // The map on the sheet: what the page holds, or the whole map with its page grid.
        const QString key = previewKey();
        // The first call always gets in here, since m_preview is still null and has no size. The
        // size is checked along with the key because the picture is copied without scaling.
        if (key != m_previewKey || m_preview.size() != area.size()) {
            m_previewKey = key;
            // The sheet count is refreshed together with the picture, so the label below can use
            // the kept number. The current screen counts as one sheet.
            m_sheets = s.PrintRegion == AllMap ? m_map->SheetCount(m_printer) : 1;
            m_preview = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
            // Transparent where the map draws nothing, so the paper colour shows through.
            m_preview.fill(Qt::transparent);
            // This painter ends with the block, before the picture is drawn onto the sheet.
            QPainter picture(&m_preview);
            m_map->DrawPrintPreview(picture, QRectF(QPointF(0, 0), QSizeF(area.size())), m_printer);
        }
        p.drawImage(area.topLeft(), m_preview);
        SheetsLabel->setText(m_sheets >= 0 ? QStringLiteral("Листов: %1").arg(m_sheets)
                                           : QStringLiteral("Листов: слишком много"));
    }
    if (s.Grid) {
        // The sketch grid has a fixed step of 20 pixels and only suggests the printed one.
        p.setPen(QPen(colorFromTColor(s.GridColor), 1, Qt::DotLine));
        for (int x = area.left() + 20; x < area.right(); x += 20)
            p.drawLine(x, area.top(), x, area.bottom());
        for (int y = area.top() + 20; y < area.bottom(); y += 20)
            p.drawLine(area.left(), y, area.right(), y);
    }
    // Without a border the outline of the print area is still drawn, in white.
    p.setPen(QPen(s.Border ? colorFromTColor(s.BorderColor) : QColor(Qt::white), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(area);
    QFont font = p.font();
    // A pixel size keeps the captions equally large at any screen resolution.
    font.setPixelSize(9);
    p.setFont(font);
    p.setPen(Qt::black);
    if (s.Title)
        p.drawText(area.left(), area.top() - 2, QStringLiteral("Заголовок"));
    if (s.ScaleBar) {
        for (int i = 0; i < 4; ++i) {
            // Four blocks of 10 x 3 pixels, alternately black and white starting with black, just
            // below the print area and near its right edge.
            const QRect block(area.right() - 40 + i * 10, area.bottom() + 3, 10, 3);
            p.fillRect(block, i % 2 ? Qt::white : Qt::black);
        }
    }
    if (s.Mashtab)
        p.drawText(QRect(0, area.bottom() + 6, paper.width(), 12), Qt::AlignHCenter, QStringLiteral("1:XXXX"));
    // Painting ends before the image is shared with m_sketch and converted for the label.
    p.end();
    m_sketch = sheet;
    m_sketchLabel->setPixmap(QPixmap::fromImage(sheet));
}
