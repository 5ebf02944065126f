// TFrameTransport: widgets, lists, search, cards and links (see FrameTransport.h).

#include "FrameTransport.h"

#include "DataMod.h"
#include "GuideServices.h"
#include "HtmlGrid.h"
#include "Kartoid.h"
#include "PictureContainer.h"
#include "Pictures.h"
#include "TransportMap.h"
#include "UnitAdres.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCollator>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

// Both texts are placed in the edit line of a list with no current item, so selectedId takes them
// as no choice. The event filter compares against them to clear the line on focus.
const QString TFrameTransport::kFirstStopText = QStringLiteral("Начальная остановка");
const QString TFrameTransport::kEndStopText = QStringLiteral("Конечная остановка");

namespace {

constexpr int kIconSize = 20;

// Makes an editable list that suggests items containing the typed text anywhere, in either case.
// NoInsert matters: otherwise Enter would add the typed text as an item without an ID.
QComboBox *itemList(QWidget *parent, const QString &name)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(name);
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    list->setMaxVisibleItems(20);
    // The width follows the minimum length set below and not the longest item, so long stop names
    // do not stretch the panel.
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMinimumContentsLength(8);
    // The completer exists because setEditable(true) has created it, so that call has to come
    // first.
    list->completer()->setCompletionMode(QCompleter::PopupCompletion);
    list->completer()->setFilterMode(Qt::MatchContains);
    list->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    return list;
}

QToolButton *pictureButton(QWidget *parent, const QString &name, const QIcon &icon, const QString &hint = QString())
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(icon);
    button->setIconSize(QSize(kIconSize, kIconSize));
    button->setAutoRaise(true);
    button->setToolTip(hint);
    return button;
}

// Wraps a widget in a thin frame and makes the frame its parent. Callers may therefore create the
// content without a parent.
QFrame *panel(QWidget *parent, QWidget *content)
{
    auto *frame = new QFrame(parent);
    frame->setFrameShape(QFrame::Panel);
    frame->setLineWidth(1);
    auto *layout = new QHBoxLayout(frame);
    layout->setContentsMargins(1, 1, 1, 1);
    content->setParent(frame);
    layout->addWidget(content);
    return frame;
}

// Items (text, carried ID) in alphabetical order into one model that the lists share; each list
// keeps its own selection. The model replaces the lists' earlier one, which goes with it.
void fillSorted(QObject *owner, const std::vector<QComboBox *> &lists, std::vector<std::pair<QString, int>> items)
{
    QCollator collator(QLocale(QLocale::Russian, QLocale::Russia));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true); // "№ 2" before "№ 10"
    // A stable sort keeps items that compare equal in the order in which they were given.
    std::stable_sort(items.begin(), items.end(),
        [&collator](const auto &a, const auto &b) { return collator.compare(a.first, b.first) < 0; });
    QList<QStandardItem *> column;
    column.reserve(qsizetype(items.size()));
    int widest = 0;
    // The list vector must not be empty: the first list supplies the font for measuring and,
    // further down, the model to be replaced.
    const QFontMetrics metrics(lists.front()->view()->font());
    for (const auto &[text, id] : items) {
        auto *item = new QStandardItem(text);
        item->setData(id, Qt::UserRole);
        item->setEditable(false);
        column.append(item);
        widest = std::max(widest, metrics.horizontalAdvance(text));
    }
    auto *model = new QStandardItemModel(owner);
    model->appendColumn(column);
    // A list's own first model goes with setModel; a model made here is deleted here.
    QAbstractItemModel *old = lists.front()->model();
    // Ownership tells the models apart: the model a combo box starts with is not a child of owner,
    // one from an earlier fill is. Only the latter may be deleted below.
    if (old && old->parent() != owner)
        old = nullptr;
    for (QComboBox *list : lists) {
        list->setModel(model);
        // QComboBox selects the first item by itself when it gets a filled model, so the choice is
        // reset to none.
        list->setCurrentIndex(-1);
        // The drop-down shows whole names even where the list itself is narrow.
        list->view()->setMinimumWidth(widest + 2 * list->view()->frameWidth() + 24);
    }
    // Deleted once, and only after the lists have moved to the new model: lists filled together
    // share the old one and would otherwise still refer to it.
    delete old;
}

// Sets the text shown while nothing is chosen, from its beginning.
void setInitialText(QComboBox *list, const QString &text)
{
    list->setEditText(text);
    list->lineEdit()->setCursorPosition(0);
}

} // namespace

// Builds the widgets but loads no data; the lists get their items from FillRouteList and
// FillStopLists. The services pointer is used during construction already and must not be null.
TFrameTransport::TFrameTransport(GuideServices *services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
{
    setObjectName(QStringLiteral("FrameTransport"));
    buildWidgets();
    // Asking for an address is kept behind a function that returns street and house, or nothing
    // when the dialog is cancelled. NearestStopToAddress thus does not depend on the dialog class.
    m_addressDialog = [this]() -> std::optional<std::pair<QString, QString>> {
        TFormAdres dialog(m_services->map(), this);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return std::make_pair(dialog.STREET->currentText(), dialog.HOUSE->currentText());
    };
}

TFrameTransport::~TFrameTransport() = default;

void TFrameTransport::buildWidgets()
{
    using pictures::Glyph;
    const QIcon showIcon(pictures::glyph(Glyph::Zoom, kIconSize, pictures::palette::Primary));
    const QIcon routeIcon(pictures::glyph(Glyph::Transport, kIconSize, pictures::palette::Ink));
    const QIcon houseIcon(pictures::glyph(Glyph::Nedvig, kIconSize, pictures::palette::Primary));
    QIcon stopIcon(pictures::glyph(Glyph::Pick, kIconSize, pictures::palette::Ink));
    // The container's own stop picture takes precedence over the drawn glyph. Both a null
    // container and a missing picture leave the glyph in place.
    if (const PictureContainer *container = m_services->pictures(); container && container->contains(QStringLiteral("Ostanovka")))
        stopIcon = QIcon(QPixmap::fromImage(container->picture(QStringLiteral("Ostanovka"))));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(4);

    // The route list.
    auto *routeGroup = new QGroupBox(QStringLiteral("Маршруты"), this);
    auto *routeRow = new QHBoxLayout(routeGroup);
    routeRow->setContentsMargins(4, 2, 4, 4);
    Image1 = pictureButton(routeGroup, QStringLiteral("Image1"), routeIcon);
    Marshrut = itemList(routeGroup, QStringLiteral("Marshrut"));
    TeEffectSpeedButton1 = pictureButton(routeGroup, QStringLiteral("TeEffectSpeedButton1"), showIcon,
        QStringLiteral("Показать"));
    routeRow->addWidget(Image1);
    routeRow->addWidget(Marshrut, 1);
    routeRow->addWidget(TeEffectSpeedButton1);
    outer->addWidget(routeGroup);

    // The journey search.
    SearchGroup = new QGroupBox(QStringLiteral("Поиск проезда"), this);
    SearchGroup->setObjectName(QStringLiteral("SearchGroup"));
    // Without mouse tracking, move events would arrive only while a button is held, and the filter
    // could not hide the popup as the mouse passes over.
    SearchGroup->setMouseTracking(true);
    SearchGroup->installEventFilter(this);
    auto *grid = new QVBoxLayout(SearchGroup);
    grid->setContentsMargins(4, 2, 4, 4);
    grid->setSpacing(3);

    // These two toggles stay hidden and serve as state: the checked one says which list receives a
    // stop picked on the map. The user switches them through the numbered buttons Image5 and
    // Image6.
    StartOstan = new QToolButton(SearchGroup);
    StartOstan->setObjectName(QStringLiteral("StartOstan"));
    EndOstan = new QToolButton(SearchGroup);
    EndOstan->setObjectName(QStringLiteral("EndOstan"));
    AddressMenu = new QMenu(this);
    QAction *enterAddress = AddressMenu->addAction(QStringLiteral("Введите адрес"));
    connect(enterAddress, &QAction::triggered, this, [this] { NearestStopToAddress(); });
    auto *toggles = new QButtonGroup(this);
    // Being exclusive, the group unchecks one toggle when the other is checked, so the two choose
    // methods need to set just one.
    toggles->setExclusive(true);
    for (QToolButton *toggle : { StartOstan, EndOstan }) {
        toggle->setCheckable(true);
        toggle->setMenu(AddressMenu);
        toggle->setPopupMode(QToolButton::MenuButtonPopup);
        toggle->hide();
        toggles->addButton(toggle);
    }
    StartOstan->setChecked(true);

    // Builds one stop row and stores its widgets in the members passed by reference, so the start
    // and end rows are laid out alike. The number and house buttons are created without a parent
    // because panel() adopts them.
    auto stopRow = [&](QToolButton *&number, QFrame *&numberPanel, const QString &numberText, QToolButton *&house,
                       QFrame *&housePanel, QToolButton *&opener, QComboBox *&list, const QString &listName,
                       QToolButton *&show) {
        auto *row = new QHBoxLayout;
        row->setSpacing(2);
        number = new QToolButton;
        number->setText(numberText);
        number->setAutoRaise(true);
        number->setFixedSize(22, 22);
        numberPanel = panel(SearchGroup, number);
        house = pictureButton(nullptr, QString(), houseIcon);
        housePanel = panel(SearchGroup, house);
        // The house button's frame is invisible at rest; the pressed and released handlers further
        // down switch it to sunken and back.
        housePanel->setFrameShadow(QFrame::Plain);
        housePanel->setLineWidth(0);
        opener = pictureButton(SearchGroup, QString(), stopIcon);
        list = itemList(SearchGroup, listName);
        list->lineEdit()->installEventFilter(this);
        show = pictureButton(SearchGroup, QString(), showIcon, QStringLiteral("Показать"));
        row->addWidget(numberPanel);
        row->addWidget(housePanel);
        row->addWidget(opener);
        row->addWidget(list, 1);
        row->addWidget(show);
        grid->addLayout(row);
    };
    stopRow(Image5, Panel5, QStringLiteral("1"), Image4, Panel4, Image2, FirstStop, QStringLiteral("FirstStop"),
        TeEffectSpeedButton2);
    stopRow(Image6, Panel6, QStringLiteral("2"), Image7, Panel7, Image3, EndStop, QStringLiteral("EndStop"),
        TeEffectSpeedButton3);
    Image5->setObjectName(QStringLiteral("Image5"));
    Image6->setObjectName(QStringLiteral("Image6"));
    Image4->setObjectName(QStringLiteral("Image4"));
    Image7->setObjectName(QStringLiteral("Image7"));
    Image2->setObjectName(QStringLiteral("Image2"));
    Image3->setObjectName(QStringLiteral("Image3"));
    TeEffectSpeedButton2->setObjectName(QStringLiteral("TeEffectSpeedButton2"));
    TeEffectSpeedButton3->setObjectName(QStringLiteral("TeEffectSpeedButton3"));
    Image5->setToolTip(QStringLiteral("Остановка, выбранная на карте, станет начальной"));
    Image6->setToolTip(QStringLiteral("Остановка, выбранная на карте, станет конечной"));
    Image4->setToolTip(QStringLiteral("Ближайшая к адресу начальная остановка"));
    Image7->setToolTip(QStringLiteral("Ближайшая к адресу конечная остановка"));

    SearchButton = new QPushButton(QStringLiteral("Найти проезд"), SearchGroup);
    SearchButton->setObjectName(QStringLiteral("SearchButton"));
    // Stays disabled until both lists hold a real choice, see updateSearchButton.
    SearchButton->setEnabled(false);
    grid->addWidget(SearchButton);
    outer->addWidget(SearchGroup);

    TransportGrid = new HtmlGrid(this);
    TransportGrid->setObjectName(QStringLiteral("TransportGrid"));
    TransportGrid->setPictureContainer(m_services->pictures());
    TransportGrid->setDefaultRowHeight(kDefaultRowHeight);
    outer->addWidget(TransportGrid, 1);
    // Draws the first number as pressed, in step with StartOstan having been checked above.
    markToggle(true);

    // Lists: Enter shows, Escape empties the typed text, the initial text goes on focus.
    Marshrut->lineEdit()->installEventFilter(this);
    // After a choice the cursor goes to the start of the line, so a name longer than the box shows
    // its beginning and not its end.
    for (QComboBox *list : { Marshrut, FirstStop, EndStop })
        connect(list, &QComboBox::currentIndexChanged, list, [list] { list->lineEdit()->setCursorPosition(0); });
    for (QComboBox *list : { FirstStop, EndStop }) {
        // Both signals are needed: typing can invalidate a choice without changing the index, and
        // selectedId looks at the index and the text together.
        connect(list, &QComboBox::currentIndexChanged, this, [this] { updateSearchButton(); });
        connect(list, &QComboBox::editTextChanged, this, [this] { updateSearchButton(); });
    }

    connect(TeEffectSpeedButton1, &QToolButton::clicked, this, [this] { ShowRouteClick(); });
    connect(TeEffectSpeedButton2, &QToolButton::clicked, this, [this] { ShowFirstStopClick(); });
    connect(TeEffectSpeedButton3, &QToolButton::clicked, this, [this] { ShowEndStopClick(); });
    connect(SearchButton, &QPushButton::clicked, this, [this] { SearchClick(); });
    connect(Image1, &QToolButton::clicked, Marshrut, &QComboBox::showPopup);
    connect(Image2, &QToolButton::clicked, FirstStop, &QComboBox::showPopup);
    connect(Image3, &QToolButton::clicked, EndStop, &QComboBox::showPopup);
    connect(Image5, &QToolButton::clicked, this, [this] { ChooseFirstStopClick(); });
    connect(Image6, &QToolButton::clicked, this, [this] { ChooseEndStopClick(); });
    connect(Image4, &QToolButton::clicked, this, [this] {
        // The target must be set before the call, since SelectNearestStop reads it to decide which
        // list to fill. 1 means the start stop, 2 the end stop.
        AddressTarget = 1;
        NearestStopToAddress();
    });
    connect(Image7, &QToolButton::clicked, this, [this] {
        AddressTarget = 2;
        NearestStopToAddress();
    });
    // The house pictures' panels sink while the mouse button is held on them.
    for (auto [button, frame] : { std::pair { Image4, Panel4 }, std::pair { Image7, Panel7 } }) {
        connect(button, &QToolButton::pressed, frame, [frame] {
            frame->setFrameShadow(QFrame::Sunken);
            frame->setLineWidth(1);
        });
        connect(button, &QToolButton::released, frame, [frame] {
            frame->setFrameShadow(QFrame::Plain);
            frame->setLineWidth(0);
        });
    }
    connect(TransportGrid, &HtmlGrid::anchorClicked, this, [this](const QString &anchor) { AnchorClick(anchor); });
    connect(TransportGrid, &HtmlGrid::mouseMoved, this, [this] { m_services->hidePopup(); });
}

// Serves two kinds of watched objects: the search group, where mouse movement hides the popup, and
// the edit lines of the three lists, where focus, Escape and Enter get their own handling. Other
// objects go to the base class.
bool TFrameTransport::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == SearchGroup) {
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter)
            m_services->hidePopup();
        // The event is only observed here and goes on to the group itself.
        return false;
    }
    QComboBox *list = nullptr;
    // The null check covers construction: the start list's edit line is already being watched
    // while the end list has yet to be made.
    for (QComboBox *candidate : { Marshrut, FirstStop, EndStop })
        if (candidate && watched == candidate->lineEdit())
            list = candidate;
    if (!list)
        return QWidget::eventFilter(watched, event);

    if (event->type() == QEvent::FocusIn) {
        // The route list has no initial text, so nothing is cleared when it gets the focus.
        const QString initial = list == FirstStop ? kFirstStopText : list == EndStop ? kEndStopText : QString();
        // Only the initial text is removed. A chosen stop or a half-typed name survives when the
        // focus returns.
        if (!initial.isEmpty() && list->currentText().compare(initial, Qt::CaseInsensitive) == 0)
            list->setEditText(QString());
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape) {
            list->setEditText(QString());
            // Returning true consumes Escape, so the edit line does not process it as well.
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // A typed text naming an item chooses it first.
            if (!selectedId(list)) {
                // MatchFixedString compares whole texts without regard to case, so a name typed in
                // small letters still finds its item. If several items have the same text, the
                // first one is taken.
                const int found = list->findText(list->currentText(), Qt::MatchFixedString);
                if (found >= 0)
                    list->setCurrentIndex(found);
            }
            if (list == Marshrut)
                ShowRouteClick();
            else if (list == FirstStop)
                ShowFirstStopClick();
            else
                ShowEndStopClick();
            // Enter is consumed even when the text names no item; the Show method called above
            // then finds no selection and does nothing.
            return true;
        }
    }
    return false;
}

// ---- Lists --------------------------------------------------------------------------------------

void TFrameTransport::FillRouteList()
{
    // Without a data module the network keeps the routes it already has, and the list is rebuilt
    // from those.
    TDM *dm = m_services->dataModule();
    if (dm)
        m_network.loadRoutes(*dm);
    // Each item shows type and name, separated by a space, and carries IdMap, the number
    // ShowRouteOnMap expects. Search result links carry another number, which AnchorClick
    // translates.
    std::vector<std::pair<QString, int>> items;
    items.reserve(m_network.routes().size());
    for (const TransportRoute &route : m_network.routes())
        items.emplace_back(route.TypeStr + QLatin1Char(' ') + route.Name, route.IdMap);
    fillSorted(this, { Marshrut }, std::move(items));
    Marshrut->setEditText(QString());
}

void TFrameTransport::FillStopLists()
{
    // As with the routes, a missing data module leaves the stops loaded earlier in use.
    TDM *dm = m_services->dataModule();
    if (dm)
        m_network.loadStops(*dm);
    // Stops that share a name are told apart by the next stop in the direction of travel.
    TKartoid *map = m_services->map();
    // Both stop lists are filled in one call and share a model, yet each has its own current item.
    // Without a map the travel order is empty, and the item names are made without it.
    fillSorted(this, { FirstStop, EndStop },
        transportnames::stopListItems(
            m_network, map ? transportmap::travelOrder(*map, m_network) : transportnames::TravelOrder()));
    // The initial texts come after the fill, because resetting the model and the index also
    // changes the edit line.
    setInitialText(FirstStop, kFirstStopText);
    setInitialText(EndStop, kEndStopText);
    updateSearchButton();
}

std::optional<int> TFrameTransport::selectedId(const QComboBox *list)
{
    // A choice counts only while the edit line still shows the chosen item's text. After choosing
    // a stop and typing one more letter the index may still point to that stop, but the texts
    // differ and the result is empty. This keeps searches from using a stop the user no longer
    // sees.
    const int index = list->currentIndex();
    if (index < 0 || list->currentText() != list->itemText(index))
        return std::nullopt;
    return list->itemData(index).toInt();
}

// Gives the item's text under the same condition as selectedId; a typed or initial text yields an
// empty string.
QString TFrameTransport::selectedText(const QComboBox *list) const
{
    return selectedId(list) ? list->itemText(list->currentIndex()) : QString();
}

void TFrameTransport::SelectStop(QComboBox *list, int stopId)
{
    // findData looks for the stop ID stored with the item. A stop that is not in the list gives
    // -1, which drops the previous choice and leaves the line empty.
    const int index = list->findData(stopId);
    list->setCurrentIndex(index);
    if (index < 0)
        list->setEditText(QString());
    updateSearchButton();
}

void TFrameTransport::updateSearchButton()
{
    // The test is whether each list yields an ID, not what the ID is: a chosen item with ID 0
    // counts as a choice too.
    SearchButton->setEnabled(selectedId(FirstStop) && selectedId(EndStop));
}

// Changes just the look of the two number frames. The checked toggle is what decides, so callers
// must set both together, as the two choose methods do.
void TFrameTransport::markToggle(bool first)
{
    Panel5->setFrameShadow(first ? QFrame::Sunken : QFrame::Raised);
    Panel5->setLineWidth(first ? 2 : 0);
    Panel6->setFrameShadow(first ? QFrame::Raised : QFrame::Sunken);
    Panel6->setLineWidth(first ? 0 : 2);
}

void TFrameTransport::ChooseFirstStopClick()
{
    StartOstan->setChecked(true);
    markToggle(true);
}

void TFrameTransport::ChooseEndStopClick()
{
    EndOstan->setChecked(true);
    markToggle(false);
}

// ---- The grid ---------------------------------------------------------------------------------------

void TFrameTransport::ClearTransportGrid()
{
    TransportGrid->clear();
    // One empty row must remain, because the methods that fill the grid write into the last row
    // before appending another.
    TransportGrid->setRowCount(1);
}

void TFrameTransport::ShowTransportHelp()
{
    TransportGrid->setColumnWidth(kColumnWidth);
    // The clearing and the filling are bracketed by beginUpdate and endUpdate so that they count
    // as one change of the grid.
    TransportGrid->beginUpdate();
    ClearTransportGrid();
    for (const QString &row : { transporthtml::titleRow(), transporthtml::helpRow() }) {
        // Writes into the last row, then appends the next one. Starting from one row, the title
        // goes to row 0 and the help to row 1, and an empty row 2 is left at the end.
        TransportGrid->setCellHtml(TransportGrid->rowCount() - 1, row);
        TransportGrid->appendRow();
    }
    TransportGrid->endUpdate();
}

// Keeps both stop IDs and the result in members, from which RenderSearchResult draws the grid
// without searching again.
void TFrameTransport::SearchRoutes(int fromStopId, int toStopId)
{
    m_fromId = fromStopId;
    m_toId = toStopId;
    m_result = m_network.search(fromStopId, toStopId);
    RenderSearchResult();
}

void TFrameTransport::RenderSearchResult()
{
    // The stop names are read from the lists at the moment of drawing, while the IDs come from the
    // last search. If a list no longer holds a valid choice, its name is passed as an empty
    // string.
    const QStringList rows = transporthtml::searchResultRows(
        m_network, m_result, m_fromId, selectedText(FirstStop), m_toId, selectedText(EndStop));
    TransportGrid->beginUpdate();
    ClearTransportGrid();
    for (const QString &row : rows) {
        TransportGrid->setCellHtml(TransportGrid->rowCount() - 1, row);
        TransportGrid->appendRow();
    }
    TransportGrid->endUpdate();
}

// Takes the stop from the data module's CurrentAddonID, which must be set before the call. If the
// stop table is closed or does not hold that ID, the grid is left with one empty row.
void TFrameTransport::ShowStopCard()
{
    TransportGrid->beginUpdate();
    ClearTransportGrid();
    TDM *dm = m_services->dataModule();
    TTableView *stops = dm ? dm->StopTable : nullptr;
    // Locate does more than check: it moves StopTable to the stop, and both the name and the links
    // below are read with the table in that position.
    if (stops && stops->Active() && stops->Locate(QStringLiteral("ID"), { QVariant(dm->CurrentAddonID) })) {
        std::vector<transporthtml::StopCardRoute> routes;
        TTableView &links = *dm->StopMarchTable;
        // No stop is compared in this loop; it takes each row StopMarchTable gives while StopTable
        // stands on the located stop.
        for (links.First(); !links.Eof(); links.Next())
            routes.push_back({ links.FieldByName(QStringLiteral("March_ID")).AsInteger(),
                links.FieldByName(QStringLiteral("TypeSTR")).AsString(),
                links.FieldByName(QStringLiteral("MarchSTR")).AsString() });
        TransportGrid->setCellHtml(
            0, transporthtml::stopCardHtml(stops->FieldByName(QStringLiteral("NAME")).AsString(), routes));
    }
    TransportGrid->endUpdate();
}

// Shows the card of the picked stop, then enters the stop into the list whose toggle is checked.
// The card does not use stopId but CurrentAddonID, so both must refer to the same stop when this
// is called.
void TFrameTransport::StopPicked(int stopId)
{
    ShowStopCard();
    if (StartOstan->isChecked())
        SelectStop(FirstStop, stopId);
    else if (EndOstan->isChecked())
        SelectStop(EndStop, stopId);
}

void TFrameTransport::AnchorClick(const QString &anchor)
{
    const transporthtml::TransportAnchor target = transporthtml::parseAnchor(anchor);
    switch (target.kind) {
    case transporthtml::AnchorKind::Route:
        // A route link carries the number under which the network knows the route, and the map
        // needs IdMap, hence the lookup. A number the network does not know is ignored.
        if (const TransportRoute *route = m_network.route(target.id)) {
            m_shownRouteId = route->IdMap;
            ShowRouteOnMap(route->IdMap);
        }
        break;
    case transporthtml::AnchorKind::Stop:
        // A stop's number is passed on unchanged: the stop lists, the search and the map use the
        // same one.
        ShowStopOnMap(target.id);
        break;
    case transporthtml::AnchorKind::None:
        break;
    }
}

// ---- Buttons and the map ------------------------------------------------------------------------------

double TFrameTransport::findScale() const
{
    TDM *dm = m_services->dataModule();
    // Returns 0 when there is no open project table; the value goes to the map functions as it is.
    if (!dm || !dm->ProjectTable || !dm->ProjectTable->Active())
        return 0;
    // The settings are in the first record, so the shared table is moved there before reading.
    dm->ProjectTable->First();
    return dm->ProjectTable->FieldByName(QStringLiteral("FindScale")).AsFloat();
}

// Does not touch m_shownRouteId; ShowRouteClick and AnchorClick record the route themselves before
// they call this.
void TFrameTransport::ShowRouteOnMap(int mapId)
{
    transportmap::showRoute(*m_services, mapId, findScale());
}

void TFrameTransport::ShowStopOnMap(int mapId)
{
    transportmap::showStop(*m_services, mapId, findScale());
}

void TFrameTransport::ShowRouteClick()
{
    // Does nothing while the route list has no valid choice, for instance when it holds a typed
    // text that names no route.
    if (const std::optional<int> idMap = selectedId(Marshrut)) {
        m_shownRouteId = *idMap;
        ShowRouteOnMap(*idMap);
    }
}

void TFrameTransport::ShowFirstStopClick()
{
    // The initial text is not a choice, so pressing the button before a stop is chosen leaves the
    // map as it is.
    if (const std::optional<int> id = selectedId(FirstStop))
        ShowStopOnMap(*id);
}

void TFrameTransport::ShowEndStopClick()
{
    if (const std::optional<int> id = selectedId(EndStop))
        ShowStopOnMap(*id);
}

void TFrameTransport::SearchClick()
{
    // Both choices are read afresh, so the search uses what the lists hold now and does not depend
    // on the button having been disabled in time.
    const std::optional<int> from = selectedId(FirstStop);
    const std::optional<int> to = selectedId(EndStop);
    if (from && to)
        SearchRoutes(*from, *to);
}

void TFrameTransport::NearestStopToAddress()
{
    // Calling an empty std::function would throw, so a missing address function ends the request
    // here.
    if (!m_addressDialog)
        return;
    // A cancelled dialog returns nothing, and both lists keep their contents.
    if (const auto address = m_addressDialog())
        SelectNearestStop(address->first, address->second);
}

// Goes from the address to a map object, from the centre of its box to the nearest stop, and from
// there to the list entry. It returns false, with the lists unchanged, when there is no map, the
// address is not found or no stop is found.
bool TFrameTransport::SelectNearestStop(const QString &street, const QString &house)
{
    TKartoid *map = m_services->map();
    if (!map)
        return false;
    // The house is passed before the street, the reverse of this method's own parameters. Both are
    // trimmed, so stray spaces from the dialog do not affect the search.
    const int place = map->FindByAddressByWords(-1, QString(), house.trimmed(), street.trimmed());
    if (place < 0)
        return false;
    const transportmap::Point p = transportmap::boxCentre(*map, place);
    const int stop = transportmap::nearestStop(*map, m_network, p.x, p.y);
    if (stop < 0)
        return false;
    // nearestStop returns the object's index on the map, whereas the lists are searched by ID, so
    // the index is translated first. A target other than 1 fills the end list.
    SelectStop(AddressTarget == 1 ? FirstStop : EndStop, map->Object(stop)->ID);
    return true;
}
