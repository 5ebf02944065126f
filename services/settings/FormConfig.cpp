/*
 * Builds the settings window, fills it from the project record and the main map, and carries the
 * edits back. The constructor creates both pages, then buildPreview copies the main map's options
 * into Kartoid1, and loadValues fills the widgets under m_loading so that filling does not write
 * to the record. Edits then take two routes: the bound edits and CheckFly write the record at
 * once, while the sliders, colours and other check boxes wait in their widgets or in the preview.
 * Apply moves those to the main map first, then stores them, and finally lets the main window read
 * the record again.
 */
#include "FormConfig.h"

#include "DataMod.h"
#include "FormProxy.h"
#include "Kartoid.h"
#include "MainUnit.h"
#include "SettingsRules.h"
#include "SettingsService.h"
#include "XemIcon.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Objects of these two categories are kept out of the preview by the filter that buildPreview
// installs.
constexpr int kCategoryRoute = 69;
constexpr int kCategoryLogo = 400002;
constexpr int kPreviewWidth = 233;
constexpr int kPreviewHeight = 201;
// The detail slider's range: ObjectView in pixels, finest at the left.
constexpr int kMaxObjectView = 20;

// Holds the one replacement for the colour dialog, shared by all settings windows and created on
// first use. While it is empty, chooseColor opens QColorDialog.
TFormConfig::ColorChooser &colorChooser()
{
    static TFormConfig::ColorChooser chooser;
    return chooser;
}

// color.name() gives the #rrggbb form that style sheets accept, so pure red yields "background:
// #ff0000".
QString squareStyle(const QColor &color)
{
    return QStringLiteral("QPushButton { background: %1; border: 1px solid #8A96A8; border-radius: 4px; }"
                          "QPushButton:hover { border: 2px solid #1F6FD1; }")
        .arg(color.name());
}

QLabel *smallLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: #8A96A8; font-size: 10px;"));
    return label;
}

} // namespace

// The main window must outlive this dialog, which keeps a reference to it. m_project stays null
// when there is no data module, so code that uses the record has to test it first.
TFormConfig::TFormConfig(TForm1 &form)
    : QDialog(&form)
    , m_form(form)
    , m_project(form.DM() ? form.DM()->ProjectTable : nullptr)
{
    setObjectName(QStringLiteral("FormConfig"));
    setWindowTitle(QStringLiteral("Настройки программы"));
    setModal(true);

    PageDetailButton = new QToolButton(this);
    PageLookButton = new QToolButton(this);
    const struct {
        QToolButton *button;
        const char *caption;
        QStyle::StandardPixmap icon;
    } switches[] = { { PageDetailButton, "Детализация", QStyle::SP_FileDialogContentsView },
        { PageLookButton, "Оформление", QStyle::SP_DesktopIcon } };
    auto *top = new QHBoxLayout;
    for (const auto &s : switches) {
        s.button->setText(QString::fromUtf8(s.caption));
        s.button->setIcon(style()->standardIcon(s.icon));
        s.button->setIconSize(QSize(24, 24));
        s.button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        s.button->setCheckable(true);
        s.button->setAutoRaise(true);
        s.button->setMinimumHeight(36);
        top->addWidget(s.button);
    }
    top->addStretch(1);

    // The preview stands beside both pages, so that every change shows in it at once.
    Kartoid1 = new TKartoid(this);
    Kartoid1->setObjectName(QStringLiteral("Kartoid1"));
    Kartoid1->setFixedSize(kPreviewWidth, kPreviewHeight);
    Pages = new QStackedWidget(this);
    Pages->addWidget(buildDetailPage());
    Pages->addWidget(buildLookPage());

    ApplyButton = new QPushButton(QStringLiteral("Применить"), this);
    CloseButton = new QPushButton(QStringLiteral("Закрыть"), this);
    ApplyButton->setDefault(true);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(ApplyButton);
    bottom->addWidget(CloseButton);

    auto *column = new QVBoxLayout(this);
    column->addLayout(top);
    auto *middle = new QHBoxLayout;
    auto *previewColumn = new QVBoxLayout;
    previewColumn->addWidget(Kartoid1);
    previewColumn->addStretch(1);
    middle->addLayout(previewColumn);
    middle->addSpacing(10);
    middle->addWidget(Pages, 1);
    column->addLayout(middle, 1);
    column->addLayout(bottom);

    connect(PageDetailButton, &QToolButton::clicked, this, [this] { showPage(0); });
    connect(PageLookButton, &QToolButton::clicked, this, [this] { showPage(1); });
    connect(ApplyButton, &QPushButton::clicked, this, &TFormConfig::Apply);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    showPage(0);

    // The order matters: loadValues takes the background square's colour from the preview, which
    // has the main map's colour only after buildPreview. Both need the widgets of the two pages to
    // exist.
    buildPreview();
    loadValues();
}

TFormConfig::~TFormConfig()
{
    // The preview leaves the main map's objects before it goes.
    if (Kartoid1) {
        // The preview is a child widget that Qt deletes only after this body, so it is still valid
        // here and can be detached from the main map.
        Kartoid1->OnFilteredObject = nullptr;
        Kartoid1->setMainKartoid(nullptr);
    }
}

QWidget *TFormConfig::buildDetailPage()
{
    auto *page = new QWidget(this);
    Detalize = new QSlider(Qt::Horizontal, page);
    Detalize->setObjectName(QStringLiteral("Detalize"));
    Detalize->setRange(0, kMaxObjectView);
    Detalize->setPageStep(2);
    auto *detailLabels = new QHBoxLayout;
    detailLabels->addWidget(smallLabel(QStringLiteral("MAX"), page));
    detailLabels->addStretch(1);
    detailLabels->addWidget(smallLabel(QStringLiteral("MIN"), page));

    EditFindScale = new QLineEdit(page);
    EditMinScale3D = new QLineEdit(page);
    EditView3DAngle = new QLineEdit(page);
    EditMinScaleAddress = new QLineEdit(page);
    for (QLineEdit *edit : { EditFindScale, EditMinScale3D, EditView3DAngle, EditMinScaleAddress })
        edit->setMaximumWidth(90);
    CheckView3D = new QCheckBox(QStringLiteral("Показывать 3D объекты"), page);
    // Apply stores View3D from the main map's options, not from this box.
    CheckView3D->hide();
    CheckFly = new QCheckBox(QStringLiteral("Перелет между объектами"), page);
    FlySpeed = new QSlider(Qt::Horizontal, page);
    FlySpeed->setObjectName(QStringLiteral("FlySpeed"));
    FlySpeed->setRange(0, 2);
    FlySpeed->setPageStep(1);
    FlySpeed->setTickPosition(QSlider::TicksBelow);
    auto *speedLabels = new QHBoxLayout;
    speedLabels->addWidget(smallLabel(QStringLiteral("Быстро"), page));
    speedLabels->addStretch(1);
    speedLabels->addWidget(smallLabel(QStringLiteral("Норма"), page));
    speedLabels->addStretch(1);
    speedLabels->addWidget(smallLabel(QStringLiteral("Медленно"), page));

    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Уровень детализации"), page));
    right->addWidget(Detalize);
    right->addLayout(detailLabels);
    auto *edits = new QFormLayout;
    edits->addRow(QStringLiteral("Масштаб поиска"), EditFindScale);
    edits->addRow(QStringLiteral("Масштаб показа 3D"), EditMinScale3D);
    edits->addRow(QStringLiteral("Угол 3D проекции"), EditView3DAngle);
    edits->addRow(QStringLiteral("Масштаб показа адреса"), EditMinScaleAddress);
    right->addLayout(edits);
    right->addWidget(CheckView3D);
    right->addWidget(CheckFly);
    right->addWidget(new QLabel(QStringLiteral("Скорость перелета"), page));
    right->addWidget(FlySpeed);
    right->addLayout(speedLabels);
    right->addStretch(1);

    page->setLayout(right);

    // Changes the preview's option and nothing in the record; the main map gets the value in
    // Apply. That is why no m_loading test is needed here.
    connect(Detalize, &QSlider::valueChanged, this, [this](int value) { Kartoid1->Options().setObjectView(value); });
    const struct {
        QLineEdit *edit;
        const char *field;
    } bound[] = { { EditFindScale, "FindScale" }, { EditMinScale3D, "MinScale3D" }, { EditView3DAngle, "View3DAngle" },
        { EditMinScaleAddress, "MinScaleAddress" } };
    for (const auto &b : bound) {
        // The lambda outlives this function, so it captures copies of the pointer and the field
        // name rather than a reference into the local table.
        QLineEdit *edit = b.edit;
        const QString field = QString::fromLatin1(b.field);
        connect(edit, &QLineEdit::textChanged, this, [this, edit, field] { boundEditChanged(edit, field); });
    }
    // Written at once, not in Apply. Without the m_loading test, loadValues would write the value
    // it had just read back to the record.
    connect(CheckFly, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_loading && m_project)
            settings::writeSingleRecord(
                *m_project, [on](TTableView &t) { t.FieldByName(QStringLiteral("Fly")).setAsBoolean(on); });
    });
    return page;
}

QWidget *TFormConfig::buildLookPage()
{
    auto *page = new QWidget(this);
    ColorBackground = new QPushButton(page);
    ColorSelect = new QPushButton(page);
    ColorSearch = new QPushButton(page);
    auto *colours = new QFormLayout;
    const struct {
        QPushButton *square;
        const char *caption;
    } squares[] = { { ColorBackground, "Цвет фона схемы" }, { ColorSelect, "Цвет фона выделенного объекта" },
        { ColorSearch, "Цвет поиска" } };
    for (const auto &s : squares) {
        s.square->setFixedSize(44, 22);
        s.square->setCursor(Qt::PointingHandCursor);
        colours->addRow(QString::fromUtf8(s.caption), s.square);
        QPushButton *square = s.square;
        connect(square, &QPushButton::clicked, this, [this, square] { chooseColor(square); });
    }

    BlinkTime = new QSlider(Qt::Horizontal, page);
    BlinkTime->setObjectName(QStringLiteral("BlinkTime"));
    BlinkTime->setRange(1, 5);
    BlinkTime->setPageStep(1);
    BlinkTime->setTickPosition(QSlider::TicksBelow);
    BlinkCaption = new QLabel(page);
    connect(BlinkTime, &QSlider::valueChanged, this,
        [this](int seconds) { BlinkCaption->setText(settings::blinkCaption(seconds)); });
    auto *blink = new QHBoxLayout;
    blink->addWidget(BlinkTime, 1);
    blink->addWidget(BlinkCaption);

    CheckClues = new QCheckBox(QStringLiteral("Показывать советы при запуске"), page);
    CheckAutoUpdate = new QCheckBox(QStringLiteral("Автоматическая проверка обновлений"), page);
    CluesButton = new QPushButton(QStringLiteral("Советы"), page);
    UpdateButton = new QPushButton(QStringLiteral("Обновление"), page);
    UpdateButton->hide();
    ProxyButton = new QPushButton(QStringLiteral("Настройка proxy-сервера"), page);

    auto *column = new QVBoxLayout(page);
    column->addLayout(colours);
    column->addSpacing(8);
    column->addWidget(new QLabel(QStringLiteral("Время мигания объекта"), page));
    column->addLayout(blink);
    column->addSpacing(8);
    column->addWidget(CheckClues);
    column->addWidget(CheckAutoUpdate);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(CluesButton);
    buttons->addWidget(ProxyButton);
    buttons->addWidget(UpdateButton);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);

    connect(CluesButton, &QPushButton::clicked, this, [this] { showCluesWindow(m_form); });
    connect(UpdateButton, &QPushButton::clicked, this, [this] { m_form.CheckForUpdates(); });
    connect(ProxyButton, &QPushButton::clicked, this, [this] {
        if (m_form.DM())
            showProxyDialog(*m_form.DM(), this);
    });
    return page;
}

// Makes the preview a reduced view of the main map: same options and background, but with the
// overrides below and without route and logo objects. The start position comes from the project
// record, if one is open.
void TFormConfig::buildPreview()
{
    TKartoid &main = *m_form.Karta;
    Kartoid1->setXemMapIcon(m_form.XemIcon1);
    // Has to come before the setters below, since copying all options afterwards would undo them.
    settings::copyAllOptions(main.Options(), Kartoid1->Options());
    TXemMapOptions &o = Kartoid1->Options();
    o.setmpEdit(false);
    o.setmpDelete(false);
    o.setmpNumberDom(false);
    o.setmpNoScroll(true);
    o.setView3D(true);
    Kartoid1->setBackgroundColor(main.BackgroundColor());
    Kartoid1->setFilter(true);
    // Only ever hides: other objects keep the visibility the caller passed in.
    Kartoid1->OnFilteredObject = [](const TXemMapObjectMem &object, bool &visible) {
        if (object.Category == kCategoryRoute || object.Category == kCategoryLogo)
            visible = false;
    };
    Kartoid1->setMainKartoid(&main);
    // The clamp keeps the value within the slider's range. An ObjectView of 35 becomes 20, and the
    // slider's valueChanged then sets the preview's option to 20 as well, so preview and slider
    // agree.
    Detalize->setValue(std::clamp(o.ObjectView(), 0, kMaxObjectView));
    if (m_project && m_project->Active()) {
        m_project->First();
        // A scale of zero or less leaves the preview where it is. Note that CentreAt is given Y
        // before X.
        const double scale = m_project->FieldByName(QStringLiteral("Scale")).AsFloat();
        const float x = float(m_project->FieldByName(QStringLiteral("PointX")).AsFloat());
        const float y = float(m_project->FieldByName(QStringLiteral("PointY")).AsFloat());
        if (scale > 0)
            Kartoid1->CentreAt(scale, y, x);
    }
}

// Setting the edits and CheckFly fires the same signals as user input, so m_loading must stay true
// until the last widget is filled. CheckClues and CheckAutoUpdate are left to showEvent.
void TFormConfig::loadValues()
{
    m_loading = true;
    setSquareColor(ColorBackground, Kartoid1->BackgroundColor());
    // These values remain when there is no open project record: colour value 0 for both squares
    // and 5 seconds for blinking.
    int32_t select = 0, search = 0, blink = 5;
    if (m_project && m_project->Active()) {
        TTableView &p = *m_project;
        p.First();
        select = p.FieldByName(QStringLiteral("ColorSelect")).AsInteger();
        search = p.FieldByName(QStringLiteral("ColorSearch")).AsInteger();
        blink = p.FieldByName(QStringLiteral("TimeBlink")).AsInteger();
        EditFindScale->setText(p.FieldByName(QStringLiteral("FindScale")).AsString());
        EditMinScale3D->setText(p.FieldByName(QStringLiteral("MinScale3D")).AsString());
        EditView3DAngle->setText(p.FieldByName(QStringLiteral("View3DAngle")).AsString());
        EditMinScaleAddress->setText(p.FieldByName(QStringLiteral("MinScaleAddress")).AsString());
        CheckView3D->setChecked(p.FieldByName(QStringLiteral("View3D")).AsBoolean());
        CheckFly->setChecked(p.FieldByName(QStringLiteral("Fly")).AsBoolean());
    }
    setSquareColor(ColorSelect, select);
    setSquareColor(ColorSearch, search);
    // The caption follows valueChanged, which is silent when the value stays the same. The slider
    // starts at its minimum 1, so a stored 1 set directly would leave the caption empty. Going
    // through 5 first avoids that: a stored 1 then counts as a change, and a stored 9 is limited
    // to 5, where the caption already fits.
    BlinkTime->setValue(5);
    BlinkCaption->setText(settings::blinkCaption(5));
    BlinkTime->setValue(blink);
    FlySpeed->setValue(settings::flySpeedPosition(m_form.FlySteps, FlySpeed->value()));
    m_loading = false;
}

// These two boxes have no handler that writes the record, so they can be set without m_loading.
// Reading them here picks up the record's state at the moment of showing.
void TFormConfig::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_project && m_project->Active()) {
        m_project->First();
        CheckClues->setChecked(m_project->FieldByName(QStringLiteral("Clues")).AsBoolean());
        CheckAutoUpdate->setChecked(m_project->FieldByName(QStringLiteral("AutoUpdate")).AsBoolean());
    }
}

// Page numbers follow the order of the addWidget calls in the constructor. Both buttons are set
// each time because a click toggles a checkable button: clicking the current page's button would
// otherwise leave it unchecked.
void TFormConfig::showPage(int page)
{
    Pages->setCurrentIndex(page);
    PageDetailButton->setChecked(page == 0);
    PageLookButton->setChecked(page == 1);
}

// Runs on each change of the text, so the record follows the typing. Text that does not parse is
// skipped, and the record keeps the last number that did.
void TFormConfig::boundEditChanged(QLineEdit *edit, const QString &field)
{
    if (m_loading || !m_project)
        return;
    double value = 0;
    if (!settings::parseNumber(edit->text(), value))
        return;
    // The angle is stored whole and cut towards zero: 45.9 becomes 45 and -45.9 becomes -45.
    const bool integer = field == QLatin1String("View3DAngle");
    if (integer)
        value = std::trunc(value);
    settings::writeSingleRecord(*m_project, [&](TTableView &t) { t.FieldByName(field).setAsFloat(value); });
    // The preview takes the stored value, read as an integer.
    m_project->First();
    const int stored = m_project->FieldByName(field).AsInteger();
    TXemMapOptions &o = Kartoid1->Options();
    // FindScale matches none of these branches: it is stored in the record but sets no option of
    // the preview.
    if (field == QLatin1String("MinScale3D"))
        o.setMinScale3D(float(stored));
    else if (field == QLatin1String("View3DAngle"))
        o.setView3DAngle(stored);
    else if (field == QLatin1String("MinScaleAddress"))
        o.setMinScaleAddress(stored);
}

// The property is the real store of the colour, the style sheet only its display. A square that
// was never set reads as 0, which is what toInt() gives for a missing property.
int32_t TFormConfig::squareColor(QPushButton *square) const
{
    return square->property("tcolor").toInt();
}

// Property and style must change together, or Apply would store a colour other than the one shown.
void TFormConfig::setSquareColor(QPushButton *square, int32_t color)
{
    square->setProperty("tcolor", color);
    square->setStyleSheet(squareStyle(colorFromTColor(color)));
}

// An invalid colour means the choice was cancelled, and the square keeps its old one. The
// background shows in the preview at once; the select and search colours are just held by their
// squares until Apply.
void TFormConfig::chooseColor(QPushButton *square)
{
    const QColor current = colorFromTColor(squareColor(square));
    const QColor chosen = colorChooser() ? colorChooser()(current) : QColorDialog::getColor(current, this);
    if (!chosen.isValid())
        return;
    setSquareColor(square, tColorFromColor(chosen));
    if (square == ColorBackground) {
        Kartoid1->setBackgroundColor(squareColor(square));
        Kartoid1->RedrawMap();
    }
}

// Goes from the widgets and the preview to the main map, from there to the record, and then back
// from the record to the main window. Without a project the record steps are skipped, but the main
// map still takes the options and background.
void TFormConfig::Apply()
{
    TKartoid &main = *m_form.Karta;
    // 1 - 2.
    m_form.FlySteps = settings::flyStepsFor(FlySpeed->value());
    // Must run before the view settings are collected below, because those are read from the main
    // map and would otherwise store its old values.
    settings::copyEditedOptions(Kartoid1->Options(), main.Options());
    main.setBackgroundColor(squareColor(ColorBackground));
    if (m_project && m_project->Active()) {
        m_project->First();
        // Taken from the record rather than from CheckFly, which has already written its state
        // there.
        m_form.FlyEnabled = m_project->FieldByName(QStringLiteral("Fly")).AsBoolean();
    }
    if (TDM *dm = m_form.DM(); dm && m_project) {
        // 3. The view settings from the main map.
        TProjectViewSettings view;
        view.ColorBackground = main.BackgroundColor();
        view.ObjectView = main.Options().ObjectView();
        view.MinScaleAddress = main.Options().MinScaleAddress();
        view.MinScale3D = main.Options().MinScale3D();
        view.View3DAngle = main.Options().View3DAngle();
        view.View3D = main.Options().View3D();
        dm->SaveProjectSettings(view);
        // 4 - 5.
        const int32_t background = squareColor(ColorBackground), select = squareColor(ColorSelect),
                      search = squareColor(ColorSearch);
        const int blink = BlinkTime->value();
        const bool clues = CheckClues->isChecked(), autoUpdate = CheckAutoUpdate->isChecked();
        settings::writeSingleRecord(*m_project, [&](TTableView &t) {
            t.FieldByName(QStringLiteral("ColorBackground")).setAsInteger(background);
            t.FieldByName(QStringLiteral("ColorSelect")).setAsInteger(select);
            t.FieldByName(QStringLiteral("ColorSearch")).setAsInteger(search);
            t.FieldByName(QStringLiteral("TimeBlink")).setAsInteger(blink);
        });
        // The slider counts seconds and the timer milliseconds, so 3 gives 3000.
        m_form.Timer1.setInterval(blink * 1000);
        settings::writeSingleRecord(*m_project, [&](TTableView &t) {
            t.FieldByName(QStringLiteral("Clues")).setAsBoolean(clues);
            t.FieldByName(QStringLiteral("AutoUpdate")).setAsBoolean(autoUpdate);
        });
        // Passes on the same value that was just stored, so the main window's tips setting agrees
        // with the record.
        setCluesCheckBox(m_form, clues);
    }
    // Comes after the writes above, so that the main window reads the new values; the redraw
    // follows for the same reason.
    m_form.ReadProjectValues();
    main.RedrawMap();
    accept();
}

// Stays in force for later windows as well; passing an empty function brings QColorDialog back.
void TFormConfig::setColorChooser(ColorChooser chooser)
{
    colorChooser() = std::move(chooser);
}
