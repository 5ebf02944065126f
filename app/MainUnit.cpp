// TForm1: the window's parts and their sizes, the hidden menu bar, the timers, the smoothing and
// 3D switches, the cursors, and closing.

#include "MainUnit.h"

#include "BannerPlaces.h"
#include "DataMod.h"
#include "DataModHooks.h"
#include "FormMiniMap.h"
#include "HtmlPopup.h"
#include "Kartoid.h"
#include "MainUnitWidgets.h"
#include "MapPopupGuard.h"
#include "MapPrefetch.h"
#include "MapCursors.h"
#include "Pictures.h"
#include "ServiceRegistry.h"
#include "XemIcon.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// At the starting width the map column gets 1023 - 297 = 726 pixels, and at the minimum width 1010
// - 297 = 713, because the side panel is fixed and the column beside it takes the rest.
constexpr int kClientWidth = 1023;
constexpr int kClientHeight = 734;
constexpr int kMinWidth = 1010;
constexpr int kMinHeight = 600;
constexpr int kToolbarHeight = 48;
constexpr int kSidePanelWidth = 297;
constexpr int kRotatorHeight = 70;
constexpr int kNavigateHeight = 31;
constexpr int kStatusHeight = 24;
constexpr int kStatusFirstPanel = 50;

const char *const kProductName = "Градник";

// The look of the whole window: flat surfaces, hairline borders, one accent colour.
QString windowStyleSheet()
{
    // The # selectors match object names, so each one must stay equal to the setObjectName string
    // given in the constructors and build methods. A renamed widget loses its look without any
    // error.
    return QStringLiteral(R"(
QMainWindow, #Panel1 { background: #F5F7FA; }
#TePanel2 { background: #FFFFFF; border-bottom: 1px solid #DCE2EA; }
#TePanel2 QToolButton { border: none; border-radius: 8px; padding: 4px; color: #3A485C; background: transparent; }
#TePanel2 QToolButton:hover { background: #EAF1FB; color: #1F6FD1; }
#TePanel2 QToolButton:checked { background: #1F6FD1; color: #FFFFFF; }
#TePanel2 QToolButton:disabled { color: #A0AAB8; }
#ToolSeparator { background: #DCE2EA; }
#sPanel1 { background: #FFFFFF; border-left: 1px solid #DCE2EA; }
#TePanel4 { background: #FFFFFF; border-bottom: 1px solid #DCE2EA; }
#TePanel4 QToolButton { border: none; border-radius: 8px; padding: 3px 0px; color: #3A485C;
    background: transparent; }
#TePanel4 QToolButton:hover { background: #EAF1FB; color: #1F6FD1; }
#TePanel4 QToolButton:checked { background: #1F6FD1; color: #FFFFFF; }
#NavigatePanel { background: #F5F7FA; border-bottom: 1px solid #DCE2EA; }
#NavigatePanel QToolButton { border: none; border-radius: 6px; padding: 2px 6px; color: #3A485C; font-size: 11px; }
#NavigatePanel QToolButton:hover { background: #EAF1FB; color: #1F6FD1; }
#NavigatePanel QToolButton:checked { background: #DCE8F8; color: #164F99; }
#AdvPanel5, #AdvPanel6 { background: #FFFFFF; border: none; }
QSplitter::handle { background: #EEF1F5; }
QSplitter::handle:hover { background: #DCE8F8; }
#TePanel1 { background: rgba(255, 255, 255, 235); border: 1px solid #DCE2EA; border-radius: 8px; }
#TePanel1 QCheckBox { color: #3A485C; font-size: 11px; font-weight: bold; spacing: 6px; }
#TePanel5 { background: #FFFFFF; border: 1px solid #DCE2EA; border-radius: 8px; }
#TeStatusBar1 { background: #FFFFFF; border-top: 1px solid #DCE2EA; }
#StatusPanel0 { color: #8A96A8; font-size: 11px; border-right: 1px solid #DCE2EA; }
#ROTATOR { background: #164F99; }
#VIPBANNER { border-radius: 6px; }
#Placeholder { background: #FFFFFF; }
#PlaceholderTitle { color: #3A485C; font-size: 14px; font-weight: bold; }
#PlaceholderText { color: #8A96A8; font-size: 11px; }
QToolTip { background: #FFFFE1; color: #222B38; border: 1px solid #C9CED6; padding: 3px; }
)");
}

// Builds one 36 by 36 toolbar button. It takes no keyboard focus, so a click leaves the focus
// where it was; a checkable one keeps its pressed state, which the style sheet paints in the
// accent colour.
QToolButton *toolButton(QWidget *parent, pictures::Glyph glyph, const QString &hint, bool checkable = false)
{
    auto *button = new QToolButton(parent);
    button->setIcon(pictures::buttonIcon(glyph, 24));
    button->setIconSize(QSize(24, 24));
    button->setFixedSize(36, 36);
    button->setToolTip(hint);
    button->setCheckable(checkable);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QFrame *separator(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QStringLiteral("ToolSeparator"));
    line->setFixedSize(1, 28);
    return line;
}

} // namespace

// ---- Small widgets ----------------------------------------------------------------------------

PlaceholderFrame::PlaceholderFrame(const QString &title, const QString &text, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("Placeholder"));
    auto *layout = new QVBoxLayout(this);
    // Spare height is split 1 to 2 around the two labels, so they sit above the middle: of 300
    // free pixels, 100 go above and 200 below.
    layout->addStretch(1);
    auto *caption = new QLabel(title, this);
    caption->setObjectName(QStringLiteral("PlaceholderTitle"));
    caption->setAlignment(Qt::AlignCenter);
    auto *line = new QLabel(text, this);
    line->setObjectName(QStringLiteral("PlaceholderText"));
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    layout->addWidget(caption);
    layout->addWidget(line);
    layout->addStretch(2);
}

// ---- TForm1 -----------------------------------------------------------------------------------

TForm1::TForm1(const QString &workingFolder, QWidget *parent)
    : QMainWindow(parent)
    , m_workingFolder(workingFolder)
{
    setWindowTitle(QString::fromUtf8(kProductName));
    setWindowIcon(pictures::appIcon());
    setStyleSheet(windowStyleSheet());
    // The order matters: the layout creates Karta and the check boxes, and setupMapOptions then
    // reads CheckBox3D and writes to Karta. The map's input and hooks are connected only once the
    // map and its options exist.
    buildLayout();
    buildMenus();
    buildTimers();
    setupMapOptions();
    connectMapInput();
    connectMapHooks();
    pictures::fillPictureContainer(PictureContainer1);
    HTMLPopup1 = new HtmlPopup(this);
    // The popup takes the address of the container, which is a member of this window, so the
    // window keeps ownership of the pictures.
    HTMLPopup1->setPictureContainer(&PictureContainer1);
    HTMLPopup1->setPopupWidth(200);
    connect(HTMLPopup1, &HtmlPopup::anchorClicked, this, [this](const QString &anchor) { popupAnchorClicked(anchor); });
    // The hover popup goes when the pointer leaves the map, a dialog opens or the window loses the focus.
    new MapPopupGuard(Karta, HTMLPopup1, [this] { hidePopup(); }, this);

    resize(kClientWidth, kClientHeight);
    setMinimumSize(kMinWidth, kMinHeight);
    // There may be no primary screen, and then the window system picks the place. Otherwise the
    // window is centred in the area left free by task bars: with 1920 by 1040 free from 0, 0 its
    // corner lands at 448, 153.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

// Takes the window apart in dependency order: timers, map hooks, frames, data module. Karta itself
// is a child widget, so Qt deletes it only after this body has run, and until then it must hold no
// callback into the window.
TForm1::~TForm1()
{
    ScrollTimer.stop();
    Timer1.stop();
    if (Karta) {
        // The map's hooks reach into this window; nothing may call them while it is torn down.
        Karta->OnAfterLocate = nullptr;
        Karta->OnFilteredObject = nullptr;
        Karta->OnPaintObject = nullptr;
        Karta->OnBlinkObject = nullptr;
        Karta->OnPaintPolyLineEvent = nullptr;
        Karta->OnBeforeChangeScale = nullptr;
        Karta->OnChangeScale = nullptr;
        Karta->OnCursorChange = nullptr;
        Karta->OnMouseMove = nullptr;
        // A blink still in progress is ended here because Timer1, which would have ended it, has
        // already been stopped.
        Karta->StopBlink();
    }
    // The frames go first (the rubricator before the others), while the data module they read
    // still exists; then the data module, which closes every view.
    m_transport = nullptr;
    for (QWidget **frame : { &m_rubrikatorWidget, &m_notesWidget, &m_searshWidget, &m_firmWidget, &m_transportWidget,
             &m_bookmarksWidget, &m_nedvigWidget }) {
        // The loop walks over the addresses of the members, so each one is also set to null after
        // its delete. A frame that does not exist is null, and deleting null does nothing; a
        // deleted frame leaves its Qt parent, so it is not deleted twice.
        delete *frame;
        *frame = nullptr;
    }
    m_frameFirm = nullptr;
    m_rubrikator = nullptr;
    m_searsh = nullptr;
    // The data module is parted from the map while both are still alive, and only then destroyed
    // on the line below.
    if (m_dm)
        attachMainMap(*m_dm, nullptr);
    m_dm.reset();
}

// Builds two columns: Panel1, which stretches and stacks toolbar, map and status bar, and the side
// panel of fixed width. The boxes floating over the map are children of Panel1 but belong to no
// layout; placeFloatingPanels positions them.
void TForm1::buildLayout()
{
    auto *central = new QWidget(this);
    auto *row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    setCentralWidget(central);

    Panel1 = new QWidget(central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *column = new QVBoxLayout(Panel1);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    row->addWidget(Panel1, 1);

    // The toolbar is built before the map and the floating strip exist. Its handlers capture only
    // the window and read Karta and TePanel1 when a button is used, so they must not be changed to
    // capture those pointers by value here.
    buildToolbar();
    column->addWidget(TePanel2);

    Karta = new TKartoid(Panel1);
    Karta->setObjectName(QStringLiteral("Karta"));
    Karta->setMinimumSize(200, 200);
    // The map alone has a stretch factor in this column, so it takes all the height the toolbar
    // and status bar leave: 734 - 48 - 24 = 662 pixels at the starting size.
    column->addWidget(Karta, 1);

    buildStatusBar();
    column->addWidget(TeStatusBar1);

    // Floating boxes over the map, placed on every resize.
    TePanel5 = new QFrame(Panel1);
    TePanel5->setObjectName(QStringLiteral("TePanel5"));
    // The frame is one pixel larger on each side than the 184 by 204 label inside it, which leaves
    // its one-pixel border visible.
    TePanel5->setFixedSize(186, 206);
    NedviBanner = new QLabel(TePanel5);
    NedviBanner->setObjectName(QStringLiteral("NedviBanner"));
    NedviBanner->setGeometry(1, 1, 184, 204);
    NedviBanner->setAlignment(Qt::AlignCenter);
    NedviBanner->setCursor(Qt::PointingHandCursor);
    NedviBanner->setPixmap(QPixmap::fromImage(pictures::brandBanner(
        NedviBanner->size(), QStringLiteral("Недвижимость"), QStringLiteral("Квартиры и дома от агентств города"))));
    TePanel5->hide();

    TePanel1 = new QFrame(Panel1);
    TePanel1->setObjectName(QStringLiteral("TePanel1"));
    auto *boxLayout = new QVBoxLayout(TePanel1);
    boxLayout->setContentsMargins(10, 7, 10, 7);
    boxLayout->setSpacing(4);
    CheckBox3D = new QCheckBox(QStringLiteral("3D ВИД"), TePanel1);
    // Checked before the signal is connected, so nothing reaches the map yet; setupMapOptions
    // passes the state on later.
    CheckBox3D->setChecked(true);
    CheckBox3D->setFocusPolicy(Qt::NoFocus);
    CheckBoxSmooth = new QCheckBox(QStringLiteral("Сглаживание"), TePanel1);
    CheckBoxSmooth->setFocusPolicy(Qt::NoFocus);
    boxLayout->addWidget(CheckBox3D);
    boxLayout->addWidget(CheckBoxSmooth);
    TePanel1->adjustSize();
    connect(CheckBox3D, &QCheckBox::toggled, this, [this](bool on) { Karta->Options().setView3D(on); });
    // A change made through this box is also stored in the configuration, unlike one made through
    // the quality items of the menu.
    connect(CheckBoxSmooth, &QCheckBox::toggled, this, [this](bool on) { setSmoothing(on, true); });

    buildSidePanel();
    row->addWidget(sPanel1);
}

void TForm1::buildToolbar()
{
    using pictures::Glyph;
    TePanel2 = new QFrame(Panel1);
    TePanel2->setObjectName(QStringLiteral("TePanel2"));
    TePanel2->setFixedHeight(kToolbarHeight);
    auto *bar = new QHBoxLayout(TePanel2);
    bar->setContentsMargins(8, 6, 8, 6);
    bar->setSpacing(1);

    PickButton = toolButton(TePanel2, Glyph::Pick, QStringLiteral("Выбрать объект"), true);
    DragButton = toolButton(TePanel2, Glyph::Drag, QStringLiteral("Переместить карту"), true);
    ZoomButton = toolButton(TePanel2, Glyph::Zoom, QStringLiteral("Увеличить/уменьшить карту"), true);
    MeasureButton = toolButton(TePanel2, Glyph::Measure, QStringLiteral("Измерить расстояние"), true);
    MiniMapButton = toolButton(TePanel2, Glyph::MiniMap, QStringLiteral("Миникарта"));
    CentreButton = toolButton(TePanel2, Glyph::Centre, QStringLiteral("Разместить карту по центру"));
    RotateLeftButton = toolButton(TePanel2, Glyph::RotateLeft, QStringLiteral("Поворот карты"));
    RotateRightButton = toolButton(TePanel2, Glyph::RotateRight, QStringLiteral("Поворот карты"));
    // The loops fix the order from left to right: tools that stay pressed, a separator, then the
    // map actions. The stretch after them pushes the second set of buttons to the right edge.
    for (QToolButton *b : { PickButton, DragButton, ZoomButton, MeasureButton })
        bar->addWidget(b);
    bar->addSpacing(4);
    bar->addWidget(separator(TePanel2));
    bar->addSpacing(4);
    for (QToolButton *b : { MiniMapButton, CentreButton, RotateLeftButton, RotateRightButton })
        bar->addWidget(b);
    bar->addStretch(1);

    HelpButton = toolButton(TePanel2, Glyph::Help, QStringLiteral("Справка"));
    SettingsButton = toolButton(TePanel2, Glyph::Settings, QStringLiteral("Настройки"));
    PrintButton = toolButton(TePanel2, Glyph::Print, QStringLiteral("Печать"));
    UpdateButton = toolButton(TePanel2, Glyph::Update, QStringLiteral("Обновление"));
    UpdateButton->setObjectName(QStringLiteral("UpdateButton"));
    UpdateButton->setEnabled(false);
    for (QToolButton *b : { HelpButton, SettingsButton, PrintButton, UpdateButton })
        bar->addWidget(b);

    // The banner is a child of the toolbar but is not added to its layout, so it needs
    // placeFloatingPanels to give it a position on each resize.
    VIPBANNER = new QLabel(TePanel2);
    VIPBANNER->setObjectName(QStringLiteral("VIPBANNER"));
    VIPBANNER->setFixedSize(180, 41);
    VIPBANNER->setAlignment(Qt::AlignCenter);
    VIPBANNER->setCursor(Qt::PointingHandCursor);
    VIPBANNER->setPixmap(QPixmap::fromImage(pictures::brandBanner(
        VIPBANNER->size(), QString::fromUtf8(kProductName), QStringLiteral("справочник города"))));

    // setChecked emits toggled but not clicked, so this shows the button as pressed without
    // running SelectInstrument.
    PickButton->setChecked(true);
    connect(PickButton, &QToolButton::clicked, this, [this] { SelectInstrument(iPick); });
    connect(DragButton, &QToolButton::clicked, this, [this] { SelectInstrument(iDragMap); });
    connect(ZoomButton, &QToolButton::clicked, this, [this] { SelectInstrument(iLinza); });
    connect(MeasureButton, &QToolButton::clicked, this, [this] { SelectInstrument(iMeasure); });
    connect(CentreButton, &QToolButton::clicked, this, [this] { FitWholeMap(); });
    // The button shows the mini-map window while it is down; closing the window lets it up.
    MiniMapButton->setCheckable(true);
    // Listens to toggled rather than clicked so that the setChecked(false) in OnClose takes the
    // same path as a click: the icon changes back and the window is hidden. Unchecking a button
    // that is already up emits nothing, so the two cannot call each other endlessly.
    connect(MiniMapButton, &QToolButton::toggled, this, [this](bool shown) {
        MiniMapButton->setIcon(
            pictures::buttonIcon(shown ? pictures::Glyph::MiniMapOff : pictures::Glyph::MiniMap, 24));
        if (shown) {
            // The window is created on the first press and afterwards only hidden and shown, so
            // its left edge is worked out once, from where the strip stands at that moment.
            if (!FormMiniMap) {
                // 10 pixels right of the floating strip on the map's left.
                const int left = TePanel1->mapToGlobal(QPoint(TePanel1->width(), 0)).x() + 10;
                FormMiniMap = new TFormMiniMap(this, Karta, left);
                FormMiniMap->OnClose = [this] { MiniMapButton->setChecked(false); };
            }
            FormMiniMap->show();
        } else if (FormMiniMap) {
            FormMiniMap->hide();
        }
    });
    connect(RotateLeftButton, &QToolButton::clicked, this, [this] { RotateMap(45); });
    connect(RotateRightButton, &QToolButton::clicked, this, [this] { RotateMap(-45); });
    connect(HelpButton, &QToolButton::clicked, this, [this] { ShowHelp(); });
    connect(PrintButton, &QToolButton::clicked, this, [this] { Karta->PrintMap(); });
    connect(SettingsButton, &QToolButton::clicked, this, [this] {
        // The dialog comes through the service registry, and with no handler registered the button
        // does nothing. The cursors are registered anew after the call has returned.
        if (serviceRegistry().showSettings) {
            serviceRegistry().showSettings(*this);
            LoadCursors();
        }
    });
    // F1 opens the tips from the service registry, while the help button calls ShowHelp; the two
    // are separate paths.
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this, [this] {
        if (serviceRegistry().showTips)
            serviceRegistry().showTips(*this);
    });
}

// Stacks the banner, the section buttons, the notebook row and the splitter with its two panes.
// The buttons only forward to the click methods of the form, which decide what the panes show.
void TForm1::buildSidePanel()
{
    using pictures::Glyph;
    sPanel1 = new QFrame(centralWidget());
    sPanel1->setObjectName(QStringLiteral("sPanel1"));
    sPanel1->setFixedWidth(kSidePanelWidth);
    auto *column = new QVBoxLayout(sPanel1);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    ROTATOR = new QLabel(sPanel1);
    ROTATOR->setObjectName(QStringLiteral("ROTATOR"));
    ROTATOR->setFixedHeight(kRotatorHeight);
    ROTATOR->setAlignment(Qt::AlignCenter);
    ROTATOR->setCursor(Qt::PointingHandCursor);
    // One pixel narrower than the panel, 297 - 1 = 296, to leave room for the left border that the
    // style sheet draws on sPanel1.
    ROTATOR->setPixmap(QPixmap::fromImage(pictures::brandBanner(QSize(kSidePanelWidth - 1, kRotatorHeight),
        QString::fromUtf8(kProductName), QStringLiteral("Организации, адреса, транспорт"))));
    column->addWidget(ROTATOR);

    TePanel4 = new QFrame(sPanel1);
    TePanel4->setObjectName(QStringLiteral("TePanel4"));
    auto *sections = new QHBoxLayout(TePanel4);
    sections->setContentsMargins(3, 5, 3, 5);
    sections->setSpacing(0);
    // Makes one section button with the caption under its icon. The five share a single row, so a
    // longer caption or a larger font here can push the row past the fixed width of the panel.
    auto section = [this](Glyph glyph, const QString &caption) {
        auto *button = new QToolButton(TePanel4);
        button->setIcon(pictures::buttonIcon(glyph, 22));
        button->setIconSize(QSize(22, 22));
        button->setText(caption);
        button->setToolTip(caption);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setFixedHeight(50);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::NoFocus);
        // A narrow face, so that the five captions fit the panel's width side by side.
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setStretch(QFont::Condensed);
        font.setPixelSize(11);
        button->setFont(font);
        // The minimum width is measured from the caption in the font just set, plus 8 pixels, so
        // the layout cannot squeeze a button until its text is cut. With margins of 3 on each
        // side, at most 291 pixels are there for all five.
        button->setMinimumWidth(QFontMetrics(font).horizontalAdvance(caption) + 8);
        return button;
    };
    RubrikatorButton = section(Glyph::Rubrikator, QStringLiteral("Рубрикатор"));
    SearshButton = section(Glyph::Searsh, QStringLiteral("Поиск"));
    TransportButton = section(Glyph::Transport, QStringLiteral("Транспорт"));
    NotebookButton = section(Glyph::Notebook, QStringLiteral("Блокнот"));
    NedvigButton = section(Glyph::Nedvig, QStringLiteral("Недвижимость"));
    for (QToolButton *b : { RubrikatorButton, SearshButton, TransportButton, NotebookButton, NedvigButton })
        sections->addWidget(b);
    column->addWidget(TePanel4);

    NavigatePanel = new QFrame(sPanel1);
    NavigatePanel->setObjectName(QStringLiteral("NavigatePanel"));
    NavigatePanel->setFixedHeight(kNavigateHeight);
    auto *navigate = new QHBoxLayout(NavigatePanel);
    navigate->setContentsMargins(4, 2, 4, 2);
    navigate->setSpacing(2);
    // The notebook buttons differ from the sections: the caption stands beside a smaller icon, and
    // the Expanding policy lets the three share the full width of the row.
    auto notebook = [this](Glyph glyph, const QString &caption) {
        auto *button = new QToolButton(NavigatePanel);
        button->setIcon(pictures::buttonIcon(glyph, 16));
        button->setIconSize(QSize(16, 16));
        button->setText(caption);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    ChosenButton = notebook(Glyph::Chosen, QStringLiteral("Избранное"));
    NotesButton = notebook(Glyph::Notes, QStringLiteral("Заметки"));
    BookmarksButton = notebook(Glyph::Bookmarks, QStringLiteral("Закладки"));
    for (QToolButton *b : { ChosenButton, NotesButton, BookmarksButton })
        navigate->addWidget(b);
    // A hidden widget takes no room in a layout, so while this row is not shown its 31 pixels go
    // to the splitter below.
    NavigatePanel->hide();
    column->addWidget(NavigatePanel);

    Splitter = new QSplitter(Qt::Vertical, sPanel1);
    // Without this the user could drag the handle until one pane vanished.
    Splitter->setChildrenCollapsible(false);
    Splitter->setHandleWidth(5);
    AdvPanel5 = new QFrame(Splitter);
    AdvPanel5->setObjectName(QStringLiteral("AdvPanel5"));
    // Both panes get an empty layout without margins, so a frame added to it fills the pane and
    // follows its size.
    AdvPanel5->setLayout(new QVBoxLayout);
    AdvPanel5->layout()->setContentsMargins(0, 0, 0, 0);
    AdvPanel6 = new QFrame(Splitter);
    AdvPanel6->setObjectName(QStringLiteral("AdvPanel6"));
    AdvPanel6->setLayout(new QVBoxLayout);
    AdvPanel6->layout()->setContentsMargins(0, 0, 0, 0);
    // The order of these two calls makes AdvPanel5 the upper pane, index 0, and AdvPanel6 the
    // lower one, index 1; the stretch factors below rely on those indexes.
    Splitter->addWidget(AdvPanel5);
    Splitter->addWidget(AdvPanel6);
    // With factors 0 and 1 a change in the window's height goes to the lower pane, while the upper
    // one keeps its height as far as it can.
    Splitter->setStretchFactor(0, 0);
    Splitter->setStretchFactor(1, 1);
    column->addWidget(Splitter, 1);

    // All eight buttons use clicked, which setChecked does not emit, so code can set a button's
    // pressed state without running its section's handler.
    connect(RubrikatorButton, &QToolButton::clicked, this, [this] { RubrikatorClick(); });
    connect(SearshButton, &QToolButton::clicked, this, [this] { SearshClick(); });
    connect(TransportButton, &QToolButton::clicked, this, [this] { TransportClick(); });
    connect(NotebookButton, &QToolButton::clicked, this, [this] { NotebookClick(); });
    connect(NedvigButton, &QToolButton::clicked, this, [this] { NedvigClick(); });
    connect(ChosenButton, &QToolButton::clicked, this, [this] { ChosenFirmsClick(); });
    connect(NotesButton, &QToolButton::clicked, this, [this] { NotesClick(); });
    connect(BookmarksButton, &QToolButton::clicked, this, [this] { BookmarksClick(); });
}

void TForm1::buildStatusBar()
{
    TeStatusBar1 = new QFrame(Panel1);
    TeStatusBar1->setObjectName(QStringLiteral("TeStatusBar1"));
    TeStatusBar1->setFixedHeight(kStatusHeight);
    auto *bar = new QHBoxLayout(TeStatusBar1);
    bar->setContentsMargins(0, 1, 0, 0);
    bar->setSpacing(0);
    StatusPanel0 = new QLabel(TeStatusBar1);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel0->setFixedWidth(kStatusFirstPanel);
    StatusPanel0->setAlignment(Qt::AlignCenter);
    bar->addWidget(StatusPanel0);
    // The ticker gets the form besides its Qt parent because it handles no dragging itself: it
    // passes press, move and release on to the form's Ticker methods.
    ImageScroll = new TickerView(this, TeStatusBar1);
    ImageScroll->setObjectName(QStringLiteral("ImageScroll"));
    ImageScroll->setCursor(Qt::PointingHandCursor);
    bar->addWidget(ImageScroll, 1);
}

// The menu bar is built in full and then hidden, so its actions exist and keep their state
// although the bar is not shown. The map's own menu is built last.
void TForm1::buildMenus()
{
    TeMenuBar1 = new QMenuBar(this);
    TeMenuBar1->setObjectName(QStringLiteral("TeMenuBar1"));
    setMenuBar(TeMenuBar1);
    QMenu *file = TeMenuBar1->addMenu(QStringLiteral("Файл"));
    connect(file->addAction(QStringLiteral("Печать")), &QAction::triggered, this, [this] { Karta->PrintMap(); });
    connect(file->addAction(QStringLiteral("Выход")), &QAction::triggered, this, [this] { ExitCommand(); });
    QMenu *view = TeMenuBar1->addMenu(QStringLiteral("Вид"));
    ActionQualityNormal = view->addAction(QStringLiteral("Обычное качество"));
    ActionQualityBest = view->addAction(QStringLiteral("Наилучшее качество"));
    ActionQualityNormal->setCheckable(true);
    ActionQualityBest->setCheckable(true);
    ActionQualityNormal->setChecked(true);
    // A click flips a checkable action by itself, so choosing the item already in force would
    // clear its mark. Setting both marks explicitly keeps exactly one of them on after either
    // choice.
    connect(ActionQualityNormal, &QAction::triggered, this, [this] {
        setSmoothing(false, false);
        ActionQualityNormal->setChecked(true);
        ActionQualityBest->setChecked(false);
    });
    connect(ActionQualityBest, &QAction::triggered, this, [this] {
        setSmoothing(true, false);
        ActionQualityNormal->setChecked(false);
        ActionQualityBest->setChecked(true);
    });
    QMenu *settings = TeMenuBar1->addMenu(QStringLiteral("Настройки"));
    connect(settings->addAction(QStringLiteral("Настройка программы")), &QAction::triggered, this, [this] {
        // The data module is needed as well as the dialog, because the project record is read
        // right after the dialog returns.
        if (!serviceRegistry().showSettings || !m_dm)
            return;
        serviceRegistry().showSettings(*this);
        // Goes to the first project record before reading AutoUpdate, as the flag is taken from
        // whichever record is current. An update check follows if it is set.
        m_dm->ProjectTable->First();
        if (m_dm->ProjectTable->FieldByName(QStringLiteral("AutoUpdate")).AsBoolean())
            CheckForUpdates();
    });
    QMenu *help = TeMenuBar1->addMenu(QStringLiteral("Помощь"));
    help->addAction(QStringLiteral("О программе..."));
    TeMenuBar1->hide();

    buildMapMenu();
}

void TForm1::buildTimers()
{
    Timer1.setInterval(5000);
    // The tick stops its own timer, so it works as a one-shot: each start allows one blink period,
    // after which the blinking ends.
    connect(&Timer1, &QTimer::timeout, this, [this] {
        Karta->StopBlink();
        Timer1.stop();
    });
    Timer1.start();
    // 40 ms gives 25 ticks a second, and with one pixel a tick the text covers about 25 pixels a
    // second.
    ScrollTimer.setInterval(40);
    connect(&ScrollTimer, &QTimer::timeout, this, [this] { ScrollTimerTick(); });
    // The header and rotating banners run from the start; the real-estate banner only while its
    // section is shown (the section buttons start and stop it). Their ticks belong to the banner
    // places.
    TimerVIPBanner.setInterval(30000);
    TimerROTATOR.setInterval(10000);
    NedviBannerTimer.setInterval(6000);
    Timer2.setInterval(1000);
    for (QTimer *timer : { &TimerVIPBanner, &TimerROTATOR, &Timer2 })
        timer->start();
}

// Sets the options the map starts with, before any project settings are applied;
// applyProjectViewSettings later overrides some of them, such as the 3D view and smoothing.
void TForm1::setupMapOptions()
{
    TXemMapOptions &o = Karta->Options();
    o.setmpEdit(false);
    o.setmpDelete(false);
    o.setmpLocked(true);
    o.setUndoLevels(0);
    o.setZoneScroll(20);
    o.setDelayScroll(30);
    o.setCancelAction(xemDblClick);
    o.setMeasureType(xemMeasureHint);
    o.setBorderSelectedObject(false);
    o.setmpLineWidthMin(1.01f);
    o.setmpNumberDom(true);
    // Takes the value from the check box rather than a constant, so the box and the map agree from
    // the start.
    o.setView3D(CheckBox3D->isChecked());
    // Smoothing starts switched off, and nothing is stored, so the start-up default does not
    // overwrite the value kept in the configuration.
    setSmoothing(false, false);
}

// Switches the map's drawing mode and, if store is set, also writes the choice to the
// configuration table. The drawing changes even when the writing is not possible. The check box
// and the menu marks are left alone; callers keep those in step.
void TForm1::setSmoothing(bool on, bool store)
{
    TXemMapOptions &o = Karta->Options();
    if (on) {
        // The two branches run in opposite order: the quality is set before GDI+ is switched on,
        // and reset after it is switched off. A switch either way thus changes the quality only
        // while GDI+ is off.
        o.setAntiAliasing(xemSmoothingModeHighQuality);
        o.setUseGDIPlus(true);
    } else {
        o.setUseGDIPlus(false);
        o.setAntiAliasing(xemSmoothingModeNone);
    }
    // With no data module, no table or a closed table the choice holds for this run only.
    if (!store || !m_dm || !m_dm->ConfigLocale || !m_dm->ConfigLocale->Active())
        return;
    TTableView &config = *m_dm->ConfigLocale;
    config.First();
    // The flag is kept in the first record. An empty table gets a new record through Append, and
    // later changes edit that same one, so repeated toggling adds no rows. If neither can begin,
    // nothing is written.
    if (!(config.IsEmpty() ? config.Append() : config.Edit()))
        return;
    // Despite its name, the Alias field is used here as the boolean for smoothing.
    config.FieldByName(QStringLiteral("Alias")).setAsBoolean(on);
    // A refused Post would leave the table in the middle of an edit, so the pending change is
    // dropped.
    if (!config.Post())
        config.Cancel();
}

// Brings the map, both check boxes and the blink time in line with the settings passed in. It only
// applies values and stores none, so it can run whenever a project's settings have been read.
void TForm1::applyProjectViewSettings(const TProjectViewSettings &s)
{
    Karta->setBackgroundColor(s.ColorBackground);
    TXemMapOptions &o = Karta->Options();
    o.setObjectView(s.ObjectView);
    o.setMinScaleAddress(s.MinScaleAddress);
    o.setMinScale3D(float(s.MinScale3D));
    o.setView3DAngle(s.View3DAngle);
    o.setView3D(s.View3D);
    {
        // The option has already been set above; blocking the signal keeps the box from setting it
        // a second time.
        const QSignalBlocker block(CheckBox3D);
        CheckBox3D->setChecked(s.View3D);
    }
    // The blink time follows the record; none (0 or less) stops the blinking at the next turn of
    // the event loop.
    Timer1.setInterval(std::max(0, s.BlinkIntervalMs));
    {
        // Here the block is essential: the toggled handler calls setSmoothing with store on, so
        // the value just loaded would be written straight back to the table. As the handler does
        // not run, the last line of the method applies the value to the map.
        const QSignalBlocker block(CheckBoxSmooth);
        CheckBoxSmooth->setChecked(s.Smoothing);
    }
    setSmoothing(s.Smoothing, false);
}

// Positions the two boxes over the map and the header banner. It must run after the layouts have
// settled, since it works from the map's current geometry.
void TForm1::placeFloatingPanels()
{
    if (!Karta)
        return;
    // The geometry is relative to Panel1, which is also the parent of both boxes, so it can be
    // used for them without converting coordinates.
    const QRect map = Karta->geometry();
    TePanel1->adjustSize();
    TePanel1->move(map.left() + 10, map.top() + 47);
    // Raised above its siblings, as the map shares the same parent and could otherwise cover the
    // box.
    TePanel1->raise();
    // Anchored to the lower edge: at the starting size the map spans rows 48 to 709, so the top of
    // the box is 709 - 206 - 10 = 493, leaving a gap of 10 pixels below.
    TePanel5->move(map.left() + 10, map.bottom() - TePanel5->height() - 10);
    TePanel5->raise();
    // Starts 32 pixels left of the toolbar's middle and is centred vertically: with a toolbar 726
    // wide, x is 363 - 32 = 331 and y is (48 - 41) / 2 = 3.
    VIPBANNER->move(TePanel2->width() / 2 - 32, (kToolbarHeight - VIPBANNER->height()) / 2);
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Layouts normally settle later, through the event loop. Activating them now, the outer one
    // first because it sets the size of Panel1, gives Karta its new geometry before the boxes are
    // placed; otherwise they would follow the previous size.
    if (QLayout *l = centralWidget()->layout())
        l->activate();
    if (Panel1->layout())
        Panel1->layout()->activate();
    placeFloatingPanels();
}

// Registers the map's cursors by number: four drawn by the pictures module, then the whole range
// from XemLeft to XemLeftDown, both ends included.
void TForm1::LoadCursors()
{
    for (int number : { 900, 901, 1008, 1020 })
        MapCursors::registerCursor(number, pictures::cursor(number));
    for (int number = MapCursors::XemLeft; number <= MapCursors::XemLeftDown; ++number) {
        const QImage picture = MapCursors::picture(number);
        // A number in the range without a picture is skipped, so no empty cursor is registered for
        // it. The hot spot is looked up per number, because the point that counts as the click
        // differs with the shape.
        if (!picture.isNull()) {
            const QPoint hot = MapCursors::hotSpot(number);
            MapCursors::registerCursor(number, QCursor(QPixmap::fromImage(picture), hot.x(), hot.y()));
        }
    }
}

// The first request to close is refused and handed to ExitCommand, so closing the window and
// choosing the exit item take the same path. Once CloseAllowed is set, a further request is
// accepted at once.
void TForm1::closeEvent(QCloseEvent *event)
{
    if (CloseAllowed) {
        event->accept();
        return;
    }
    event->ignore();
    ExitCommand();
}

void TForm1::ExitCommand()
{
    // The exit window comes first, while the main window is still open and everything it uses is
    // alive.
    if (m_banners)
        m_banners->ShowExitWindow();
    // Must be set before close() and quit(): closeEvent would otherwise refuse again and call back
    // into this method, and quit() may itself ask the windows to close.
    CloseAllowed = true;
    emit exitRequested();
    close();
    QCoreApplication::quit();
}
