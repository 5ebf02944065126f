// TFrameSearshNedvig: widgets, Init, the search panel and the search.

#include "FrameSearshNedvig.h"

#include "DataMod.h"
#include "FormPhoto.h"
#include "GuideServices.h"
#include "MessageHook.h"
#include "NedvigFilter.h"
#include "Pictures.h"
#include "SafeLinks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Upper bound of the price and area fields (thousands of roubles, square metres).
constexpr int kSpinMaximum = 100000000;

QToolButton *toolButton(QWidget *parent, const QIcon &icon, const QString &hint)
{
    auto *button = new QToolButton(parent);
    button->setIcon(icon);
    button->setIconSize(QSize(20, 20));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    return button;
}

// A null parent is allowed, as panelRow adopts the box later. The lower bound 0 is also the value
// to which ResetSearch returns the fields.
QSpinBox *spinBox(QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setRange(0, kSpinMaximum);
    box->setMinimumWidth(56);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return box;
}

// A label and its controls on one line of the search panel.
QWidget *panelRow(QWidget *parent, const QString &label, std::initializer_list<QWidget *> controls)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *caption = new QLabel(label, row);
    caption->setMinimumWidth(70);
    caption->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    layout->addWidget(caption);
    for (QWidget *control : controls) {
        // From here on the row owns the control, which buildSearchPanel creates without a parent.
        control->setParent(row);
        // A combo box takes the spare width of the row; spin boxes and labels keep their natural
        // size.
        layout->addWidget(control, qobject_cast<QComboBox *>(control) ? 1 : 0);
    }
    // The first control decides, so the list must not be empty. Without a leading combo box the
    // stretch takes the spare width and holds the controls together on the left.
    if (!qobject_cast<QComboBox *>(*controls.begin()))
        layout->addStretch(1);
    return row;
}

// The order is that of the box, so a position found in this list can be passed straight to
// setCurrentIndex.
QStringList itemTexts(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

} // namespace

TFrameSearshNedvig::TFrameSearshNedvig(GuideServices *services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
{
    Q_ASSERT(services);
    // The layout must exist before the two build methods run, because they add their widgets
    // through layout(). The order of the calls is the order on screen: search panel, tool row,
    // grid, status line.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildSearchPanel();
    buildToolRow();

    NedvigGrid = new HtmlGrid(this);
    NedvigGrid->setPictureContainer(m_services->pictures());
    NedvigGrid->setColumnWidth(281);
    // Row 0 stays empty and all but invisible; every other row is fitted to its text.
    NedvigGrid->setDefaultRowHeight(1);
    NedvigGrid->setCellFont(QFont(QStringLiteral("Tahoma"), 8));
    // Until a list is built, the grid has only its empty row 0.
    NedvigGrid->setRowCount(1);
    layout->addWidget(NedvigGrid, 1);

    HTMLStatusBar1 = new QLabel(this);
    HTMLStatusBar1->setMinimumWidth(250);
    HTMLStatusBar1->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(HTMLStatusBar1);
    connectGrid();

    OnAskQuestion = [this](const QString &text) {
        QString shown = text;
        // Each carriage return becomes one line feed, so a text such as "a\rb" is shown on two
        // lines.
        shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        return messages::show(messages::Kind::Question, QString(), shown);
    };
    OnOpenUrl = [](const QUrl &url) { safelinks::openDataLink(url.toString()); };
    OnShowPhotos = [this](TTableView *source, const QString &caption) {
        // The window can live on the stack because ShowPhotos returns only after it has been
        // closed.
        TFormPhoto window(this);
        window.ShowPhotos(source, caption);
    };
    UpdateHistoryButtons();
}

TFrameSearshNedvig::~TFrameSearshNedvig() = default;

TDM *TFrameSearshNedvig::dm() const
{
    return m_services->dataModule();
}

TKartoid *TFrameSearshNedvig::map() const
{
    return m_services->map();
}

// Without a handler the answer is no, so a caller goes ahead only on an explicit yes.
bool TFrameSearshNedvig::ask(const QString &text)
{
    return OnAskQuestion && OnAskQuestion(text);
}

void TFrameSearshNedvig::buildSearchPanel()
{
    SearchPanel = new QWidget(this);
    auto *panel = new QVBoxLayout(SearchPanel);
    panel->setContentsMargins(4, 4, 4, 4);
    panel->setSpacing(3);

    TeComboBox2 = new QComboBox;
    RAJON = new QComboBox;
    Street = new QComboBox;
    Street->setEditable(true);
    // Without NoInsert, Enter would add the typed text to the list as a street that has no ID
    // behind it.
    Street->setInsertPolicy(QComboBox::NoInsert);
    KomnatMin = new QComboBox;
    // BuildNedvigFilter passes on the text of the chosen item, not its index, so the wording of
    // these items matters to the filter.
    KomnatMin->addItems(nedvig::roomItems());
    TeComboBox3 = new QComboBox;
    cena1 = spinBox(nullptr);
    cena2 = spinBox(nullptr);
    Smin = spinBox(nullptr);
    Smax = spinBox(nullptr);
    NovostroyCheck = new QCheckBox(QStringLiteral("Искать только новостройки"));

    panel->addWidget(panelRow(SearchPanel, QStringLiteral("Тип:"), { TeComboBox2 }));
    panel->addWidget(panelRow(SearchPanel, QStringLiteral("Район:"), { RAJON }));
    // This row and PriceRows are kept in members because Init, Search and ToggleExtended hide or
    // show them as a whole.
    StreetRow = panelRow(SearchPanel, QStringLiteral("Улица:"), { Street });
    panel->addWidget(StreetRow);
    panel->addWidget(panelRow(SearchPanel, QStringLiteral("Количество комнат:"), { KomnatMin }));
    TypeRow = panelRow(SearchPanel, QStringLiteral("Тип здания:"), { TeComboBox3 });
    panel->addWidget(TypeRow);

    // Price and area share one container, so a single call shows or hides both.
    PriceRows = new QWidget(SearchPanel);
    auto *prices = new QVBoxLayout(PriceRows);
    prices->setContentsMargins(0, 0, 0, 0);
    prices->setSpacing(3);
    auto *to1 = new QLabel(QStringLiteral("до"));
    auto *unit1 = new QLabel(QStringLiteral("т.р."));
    auto *to2 = new QLabel(QStringLiteral("до"));
    auto *unit2 = new QLabel(QStringLiteral("М<sup>2</sup>"));
    prices->addWidget(panelRow(PriceRows, QStringLiteral("Цена       от:"), { cena1, to1, cena2, unit1 }));
    prices->addWidget(panelRow(PriceRows, QStringLiteral("Площадь от:"), { Smin, to2, Smax, unit2 }));
    panel->addWidget(PriceRows);
    NovostroyCheck->setParent(SearchPanel);
    panel->addWidget(NovostroyCheck);

    auto *buttons = new QHBoxLayout;
    tefxSpeedButton6 = new QToolButton(SearchPanel);
    tefxSpeedButton6->setText(QStringLiteral("Искать"));
    tefxSpeedButton6->setIcon(pictures::buttonIcon(pictures::Glyph::Searsh, 18));
    tefxSpeedButton6->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tefxSpeedButton5 = new QToolButton(SearchPanel);
    tefxSpeedButton5->setText(QStringLiteral("Расширенный"));
    tefxSpeedButton5->setToolTip(QStringLiteral("Расширенный поиск: улица, цена и площадь"));
    tefxSpeedButton5->setCheckable(true);
    tefxSpeedButton4 = new QToolButton(SearchPanel);
    tefxSpeedButton4->setText(QStringLiteral("Сбросить"));
    buttons->addWidget(tefxSpeedButton6);
    buttons->addWidget(tefxSpeedButton5);
    buttons->addStretch(1);
    buttons->addWidget(tefxSpeedButton4);
    panel->addLayout(buttons);

    // A child of the frame and not of SearchPanel, so it stays on screen when it folds the panel
    // away and can bring it back.
    TeButton1 = new QToolButton(this);
    TeButton1->setText(QStringLiteral("Параметры поиска"));
    TeButton1->setCheckable(true);
    TeButton1->setChecked(true);
    TeButton1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    TeButton1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    static_cast<QVBoxLayout *>(layout())->addWidget(TeButton1);
    static_cast<QVBoxLayout *>(layout())->addWidget(SearchPanel);

    // The activated signal comes only from a choice by the user. Setting the index in code, as
    // ToggleExtended does, does not run RajonChange, which is why that method refills the streets
    // itself.
    connect(RAJON, &QComboBox::activated, this, [this] { RajonChange(); });
    connect(tefxSpeedButton6, &QToolButton::clicked, this, [this] { Search(); });
    connect(tefxSpeedButton5, &QToolButton::clicked, this, [this] { ToggleExtended(); });
    connect(tefxSpeedButton4, &QToolButton::clicked, this, [this] { ResetSearch(); });
    connect(TeButton1, &QToolButton::clicked, this, [this](bool on) { SearchPanel->setVisible(on); });
    // Enter in the street field searches, as the button does.
    connect(Street->lineEdit(), &QLineEdit::returnPressed, this, [this] { Search(); });
}

void TFrameSearshNedvig::buildToolRow()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(1);
    row->addWidget(new QLabel(QStringLiteral("A>Z:"), bar));
    Sorted = new QComboBox(bar);
    Sorted->addItems(nedvig::sortItems());
    row->addWidget(Sorted);

    QStyle *s = style();
    ButtonShow = toolButton(bar, pictures::buttonIcon(pictures::Glyph::Centre, 20),
        QStringLiteral("Показать на карте адреса"));
    ButtonShow->setCheckable(true);
    sSpeedButton1 = toolButton(bar, s->standardIcon(QStyle::SP_ToolBarVerticalExtensionButton),
        QStringLiteral("Развернуть все карточки"));
    sSpeedButton2 = toolButton(bar, s->standardIcon(QStyle::SP_TitleBarShadeButton),
        QStringLiteral("Свернуть все карточки"));
    sSpeedButton3 = toolButton(bar, pictures::buttonIcon(pictures::Glyph::Print, 20), QStringLiteral("Печать карточек"));
    sSpeedButton4 = toolButton(bar, s->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Предыдущий список"));
    sSpeedButton5 = toolButton(bar, s->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("Следующий список"));
    for (QToolButton *b : { ButtonShow, sSpeedButton1, sSpeedButton2, sSpeedButton3 })
        row->addWidget(b);
    row->addStretch(1);
    row->addWidget(sSpeedButton4);
    row->addWidget(sSpeedButton5);
    static_cast<QVBoxLayout *>(layout())->addWidget(bar);

    // Sorting goes to BuildNedvigList and not to Search, which would also fold the extended rows
    // and take over values from the panel that the user has not yet searched for.
    connect(Sorted, &QComboBox::activated, this, [this] { BuildNedvigList(); });
    connect(ButtonShow, &QToolButton::clicked, this, [this] {
        // The click has already flipped the checkable button, so its state is set again from
        // MarkersShown to match what the map really shows.
        ShowAddressesOnMap(!MarkersShown);
        ButtonShow->setChecked(MarkersShown);
    });
    connect(sSpeedButton1, &QToolButton::clicked, this, [this] { ExpandAllCards(); });
    connect(sSpeedButton2, &QToolButton::clicked, this, [this] { CollapseAllCards(); });
    connect(sSpeedButton3, &QToolButton::clicked, this, [this] { PrintCards(); });
    connect(sSpeedButton4, &QToolButton::clicked, this, [this] { ShowPreviousList(); });
    connect(sSpeedButton5, &QToolButton::clicked, this, [this] { ShowNextList(); });
}

// Needs NedvigGrid, so the constructor calls it after creating the grid. A click on a row and its
// activation lead to the same ClickRow.
void TFrameSearshNedvig::connectGrid()
{
    connect(NedvigGrid, &HtmlGrid::anchorClicked, this, [this](const QString &anchor) { AnchorClick(anchor); });
    connect(NedvigGrid, &HtmlGrid::rowClicked, this, [this](int row) { ClickRow(row); });
    connect(NedvigGrid, &HtmlGrid::rowActivated, this, [this](int row) { ClickRow(row); });
    connect(NedvigGrid, &HtmlGrid::mouseMoved, this, [this] {
        // Focus follows the mouse, so that keys reach the grid without a click first.
        NedvigGrid->setFocus();
        m_services->hidePopup();
    });
}

// Each item carries the ID of its record as data, and the optional "Все" carries 0 at index 0. A
// null or closed view leaves the box with "Все" alone or with nothing. The loop moves the view's
// cursor and leaves it at the end.
void TFrameSearshNedvig::fillIdList(QComboBox *box, TTableView *view, const QString &nameField, bool withAll)
{
    box->clear();
    if (withAll)
        box->addItem(QStringLiteral("Все"), 0);
    if (!view || !view->Active())
        return;
    for (view->First(); !view->Eof(); view->Next())
        box->addItem(view->FieldByName(nameField).AsString(), view->FieldByName(QStringLiteral("ID")).AsInteger());
}

// Brings the panel into its short form and fills the lists. Without a data module only the panel
// is set up and the lists stay empty.
void TFrameSearshNedvig::Init()
{
    TDM *d = dm();
    StreetRow->hide();
    TypeRow->hide();
    PriceRows->hide();
    // Hidden rows do not count in the size hint, so the height is measured after hiding them. The
    // same step is repeated wherever rows are shown or hidden, as the height is fixed.
    SearchPanel->setFixedHeight(SearchPanel->sizeHint().height());
    if (!d)
        return;
    fillIdList(RAJON, d->RajonTable, QStringLiteral("Name"), true);
    fillStreets(TFilter());
    // The type lists get no "Все", so their index 0 is a real type, unlike in the district and
    // street lists.
    fillIdList(TeComboBox2, d->Type_Nedvig, QStringLiteral("Name"), false);
    fillIdList(TeComboBox3, d->TypeSdanya, QStringLiteral("Name"), false);
}

// Uses dm() unchecked, so a caller must make sure that there is a data module, as Init,
// RajonChange and ToggleExtended do.
void TFrameSearshNedvig::fillStreets(const TFilter &filter)
{
    // The street view is shared: its order, filter and filtering are put back afterwards.
    TTableView *streets = dm()->StreetTable;
    const QString index = streets->IndexName();
    const TFilter before = streets->Filter();
    const bool wasFiltered = streets->Filtered();
    streets->setIndexName(QStringLiteral("NAMEINDEX"));
    streets->setFilter(filter);
    // An empty filter switches filtering off, and every street is listed.
    streets->setFiltered(!filter.isEmpty());
    fillIdList(Street, streets, QStringLiteral("NAME"), true);
    // Put back only after the list is filled. The restore covers order, filter and filtering, but
    // not the current row.
    streets->setFiltered(wasFiltered);
    streets->setFilter(before);
    streets->setIndexName(index);
}

void TFrameSearshNedvig::RajonChange()
{
    if (!dm())
        return;
    // "Все" (carrying 0) is every district: every street is listed, as Init lists them.
    const int rajon = RAJON->currentIndex() > 0 ? RAJON->currentData().toInt() : 0;
    // A district with the ID 7 lists the streets whose Rajon_ID is 7; index 0 gives an empty
    // filter.
    fillStreets(rajon != 0 ? TFilter::equals(QStringLiteral("Rajon_ID"), rajon) : TFilter());
    Street->setCurrentIndex(0);
    Street->setEditText(QStringLiteral("Все"));
}

// Reads the panel into search parameters, and also changes it: it may select the first type and
// the street that the typed text names.
TFilter TFrameSearshNedvig::BuildNedvigFilter()
{
    // With no types loaded the box stays without a selection, and the kind becomes 0.
    if (TeComboBox2->currentIndex() < 0 && TeComboBox2->count() > 0)
        TeComboBox2->setCurrentIndex(0);
    nedvig::SearchParams params;
    params.kind = TeComboBox2->currentData().toInt();
    // The test leaves out both -1, no selection, and 0, the item "Все".
    params.rajon = RAJON->currentIndex() > 0 ? RAJON->currentData().toInt() : 0;
    // The street the typed text names (the selection stays when no item contains it).
    const QString typed = Street->currentText();
    // An empty text or "Все" skips the lookup and leaves the selection to decide. After
    // ToggleExtended that is index 0, so no street is passed on.
    if (!typed.isEmpty() && typed != QLatin1String("Все")) {
        const int at = nedvig::itemContaining(itemTexts(Street), typed);
        if (at >= 0)
            Street->setCurrentIndex(at);
    }
    // Must follow the lookup, which may just have moved the selection.
    params.street = Street->currentIndex() > 0 ? Street->currentData().toInt() : 0;
    params.rooms = KomnatMin->currentText();
    params.cenaFrom = cena1->value();
    params.cenaTo = cena2->value();
    params.squareFrom = Smin->value();
    params.squareTo = Smax->value();
    params.novostroy = NovostroyCheck->isChecked();
    return nedvig::searchFilter(params);
}

// Folds the extended rows, filters the shared property view, rebuilds the list and then decides
// about the markers. The order matters, because the marker limit is checked against the rows of
// the new list.
void TFrameSearshNedvig::Search()
{
    TDM *d = dm();
    if (!d)
        return;
    // isVisibleTo tells whether the row itself is hidden, even while the whole panel is folded
    // away. Hiding does not clear the fields, so the filter built below still uses their values.
    if (StreetRow->isVisibleTo(SearchPanel)) {
        StreetRow->hide();
        PriceRows->hide();
        tefxSpeedButton5->setChecked(false);
        SearchPanel->setFixedHeight(SearchPanel->sizeHint().height());
    }
    NedvigFilter = BuildNedvigFilter();
    d->Nedvigimost->setFilter(NedvigFilter);
    d->Nedvigimost->setFiltered(true);
    BuildNedvigList();
    // The row count includes the empty row 0, so the list reaches the limit one filled row
    // earlier.
    if (NedvigGrid->rowCount() > MarkersLimit) {
        ShowAddressesOnMap(false);
    } else {
        // Markers of the previous result are switched off before those of the new list are
        // switched on.
        if (MarkersShown)
            ShowAddressesOnMap(false);
        ShowAddressesOnMap(true);
    }
    // No click was involved here, so the button has to be brought into line with the markers by
    // hand.
    ButtonShow->setChecked(MarkersShown);
}

void TFrameSearshNedvig::ToggleExtended()
{
    // District and street back to their first items with an empty street text; the street list
    // holds every street again.
    RAJON->setCurrentIndex(0);
    if (dm())
        fillStreets(TFilter());
    Street->setCurrentIndex(0);
    // Comes after setCurrentIndex, which writes the text of item 0, "Все", into the edit line.
    Street->setEditText(QString());
    KomnatMin->setCurrentIndex(0);
    cena1->setValue(0);
    cena2->setValue(0);
    // Read before anything is shown or hidden; the rows and the button below all follow this one
    // value, so they cannot drift apart.
    const bool show = !StreetRow->isVisibleTo(SearchPanel);
    StreetRow->setVisible(show);
    PriceRows->setVisible(show);
    tefxSpeedButton5->setChecked(show);
    SearchPanel->setFixedHeight(SearchPanel->sizeHint().height());
}

// Resets only the controls. The list, its filter and the markers stay as they are until the next
// Search, and an open extended panel stays open.
void TFrameSearshNedvig::ResetSearch()
{
    for (QComboBox *box : { TeComboBox2, RAJON, Street, KomnatMin, TeComboBox3 }) {
        // An empty box gets -1, since it has no item 0 to select.
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
        // Applies to Street: typed text is replaced by that of the selected item, so nothing left
        // in the edit line can steer the next search.
        if (box->isEditable())
            box->setEditText(box->currentText());
    }
    for (QSpinBox *box : { cena1, cena2, Smin, Smax })
        box->setValue(0);
    NovostroyCheck->setChecked(false);
}
