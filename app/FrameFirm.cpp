// TFrameFirm: widgets, clicks and keys, pop-up menus, card links and the notebook.

#include "FrameFirm.h"

#include "DataMod.h"
#include "GuideServices.h"
#include "Kartoid.h"
#include "MessageHook.h"
#include "SafeLinks.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Each value needs its own branch in glyphIcon; one without a branch would give a fully
// transparent icon.
enum class Glyph { Pin, Expand, Collapse, Printer, Back, Forward };

// Toolbar pictures, drawn at 20 x 20 pixels in the list's blue.
QIcon glyphIcon(Glyph glyph)
{
    QPixmap pixmap(20, 20);
    // A new QPixmap has undefined contents, so it must be cleared before anything is painted on
    // it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x25, 0x54, 0xC7);
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (glyph) {
    case Glyph::Pin: {
        QPainterPath path;
        path.moveTo(10, 18);
        path.cubicTo(4, 11, 4, 9, 4, 8);
        // The arc starts at the left end of the circle, (4, 8), and the negative sweep takes it
        // clockwise over the top to (16, 8), where the second curve runs back down to the tip at
        // (10, 18).
        path.arcTo(4, 2, 12, 12, 180, -180);
        path.cubicTo(16, 9, 16, 11, 10, 18);
        p.setBrush(QColor(0xC2, 0x5A, 0x7C));
        p.drawPath(path);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(10, 8), 2.2, 2.2);
        break;
    }
    // Both pictures share the box and the horizontal stroke, which alone reads as a minus; Expand
    // adds the vertical stroke that makes it a plus.
    case Glyph::Expand:
    case Glyph::Collapse:
        p.setBrush(QColor(248, 248, 248));
        p.drawRect(QRectF(3, 3, 14, 14));
        p.drawLine(QPointF(6, 10), QPointF(14, 10));
        if (glyph == Glyph::Expand)
            p.drawLine(QPointF(10, 6), QPointF(10, 14));
        break;
    case Glyph::Printer:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6, 2.5, 8, 5));
        p.setBrush(QColor(0xD0, 0xD8, 0xF0));
        p.drawRoundedRect(QRectF(2.5, 7.5, 15, 7), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6, 12, 8, 5.5));
        break;
    case Glyph::Back:
    case Glyph::Forward: {
        const bool back = glyph == Glyph::Back;
        QPolygonF arrow;
        // The forward arrow is the back arrow mirrored in the 20-pixel width, each x becoming 20 -
        // x: the tip moves from 4 to 16 and the head's base from 11 to 9.
        arrow << QPointF(back ? 4 : 16, 10) << QPointF(back ? 11 : 9, 4) << QPointF(back ? 11 : 9, 8)
              << QPointF(back ? 16 : 4, 8) << QPointF(back ? 16 : 4, 12) << QPointF(back ? 11 : 9, 12)
              << QPointF(back ? 11 : 9, 16);
        p.setBrush(QColor(0x3B, 0xB9, 0xFF));
        p.drawPolygon(arrow);
        break;
    }
    }
    return QIcon(pixmap);
}

QToolButton *toolButton(QWidget *parent, Glyph glyph, const QString &hint)
{
    auto *button = new QToolButton(parent);
    button->setIcon(glyphIcon(glyph));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    return button;
}

} // namespace

TFrameFirm::TFrameFirm(GuideServices *services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
{
    Q_ASSERT(services);
    // Has to be read before this frame puts any marker on the map, or its own markers would fall
    // below the mark. Without a map it stays 0.
    if (TKartoid *k = map())
        FirstOwnObject = k->ObjectCount();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Comes after the layout is installed, because it appends to that layout, and before the grid
    // is added, which places the bar above the list.
    buildToolBar();

    SpisokFirm = new HtmlGrid(this);
    SpisokFirm->setPictureContainer(m_services->pictures());
    SpisokFirm->setColumnWidth(270);
    SpisokFirm->setDefaultRowHeight(21);
    SpisokFirm->setCellFont(QFont(QStringLiteral("Tahoma"), 8));
    SpisokFirm->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    SpisokFirm->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SpisokFirm->setRowCount(1);
    layout->addWidget(SpisokFirm, 1);

    StatusLine = new QLabel(this);
    StatusLine->hide();
    layout->addWidget(StatusLine);

    buildMenus();
    connectGrid();

    // Message texts mark line breaks with a lone "\r", which is turned into "\n" for display; a
    // "\r\n" pair would come out as two breaks.
    OnAskQuestion = [this](const QString &text) {
        QString shown = text;
        shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        return messages::show(messages::Kind::YesNo, QString(), shown);
    };
    OnOpenUrl = [](const QUrl &url) { safelinks::openDataLink(url.toString()); };
    ClearHistory();
}

// The widgets, menus and actions are children of the frame and go with it through Qt's parent
// ownership; the services object is not owned and is left alone.
TFrameFirm::~TFrameFirm() = default;

TDM *TFrameFirm::dm() const
{
    return m_services->dataModule();
}

// May return null, as the constructor's check allows for; test the result before using it.
TKartoid *TFrameFirm::map() const
{
    return m_services->map();
}

// With no hook set the answer counts as "no", so whatever depends on a confirmation does not go
// ahead.
bool TFrameFirm::ask(const QString &text)
{
    return OnAskQuestion && OnAskQuestion(text);
}

void TFrameFirm::buildToolBar()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(1);

    ButtonShowFirm = toolButton(bar, Glyph::Pin, QStringLiteral("Показать на карте адреса"));
    ButtonShowFirm->setCheckable(true);
    ButtonExpandAll = toolButton(bar, Glyph::Expand, QStringLiteral("Развернуть все карточки"));
    ButtonCollapseAll = toolButton(bar, Glyph::Collapse, QStringLiteral("Свернуть все карточки"));
    ButtonPrint = toolButton(bar, Glyph::Printer, QStringLiteral("Печать карточек"));
    ButtonPrevious = toolButton(bar, Glyph::Back, QStringLiteral("Предыдущий список фирм"));
    ButtonNext = toolButton(bar, Glyph::Forward, QStringLiteral("Следующий список фирм"));
    for (QToolButton *b : { ButtonShowFirm, ButtonExpandAll, ButtonCollapseAll, ButtonPrint })
        row->addWidget(b);
    CheckOpenNow = new QCheckBox(QStringLiteral("Открыто сейчас"), bar);
    CheckOpenNow->setToolTip(QStringLiteral("Только организации, открытые сейчас"));
    CheckOpenNow->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The toolbar is as narrow as the list: the caption takes the list's small font.
    QFont small = CheckOpenNow->font();
    // A font whose size was set in pixels reports a point size of -1, so the limit is then applied
    // to its pixel size. The minimum only ever shrinks the text: 9 points become 8, while 7 points
    // stay 7.
    if (small.pointSizeF() > 0)
        small.setPointSizeF(std::min(small.pointSizeF(), 8.0));
    else
        small.setPixelSize(std::min(small.pixelSize(), 11));
    CheckOpenNow->setFont(small);
    CheckOpenNow->setStyleSheet(QStringLiteral("QCheckBox { spacing: 2px; }"));
    row->addWidget(CheckOpenNow);
    row->addStretch(1);
    row->addWidget(ButtonPrevious);
    row->addWidget(ButtonNext);
    // The cast relies on the constructor having installed a QVBoxLayout as the frame's layout.
    static_cast<QVBoxLayout *>(layout())->addWidget(bar);

    // The button is checkable, so Qt has already flipped it when this runs. It is set again from
    // MarkersShown to keep it in step with the map if ShowFirmsOnMap leaves the markers as they
    // were; setChecked does not emit clicked, so there is no loop.
    connect(ButtonShowFirm, &QToolButton::clicked, this, [this] {
        ShowFirmsOnMap(!MarkersShown);
        ButtonShowFirm->setChecked(MarkersShown);
    });
    // Unlike clicked, toggled is also emitted when code changes the check mark, so setting the box
    // from code runs the filter too.
    connect(CheckOpenNow, &QCheckBox::toggled, this, [this](bool on) { SetOpenNowOnly(on); });
    connect(ButtonExpandAll, &QToolButton::clicked, this, [this] { ExpandAllCards(); });
    connect(ButtonCollapseAll, &QToolButton::clicked, this, [this] { CollapseAllCards(); });
    connect(ButtonPrint, &QToolButton::clicked, this, [this] { PrintFirmCards(); });
    connect(ButtonPrevious, &QToolButton::clicked, this, [this] { ShowPreviousList(); });
    connect(ButtonNext, &QToolButton::clicked, this, [this] { ShowNextList(); });
}

void TFrameFirm::buildMenus()
{
    // Falls back to the first firm row when nothing or just the empty row 0 is selected. In an
    // empty list row 1 does not exist, FirmRow returns no record and nothing happens.
    auto editComment = [this] {
        const int row = SpisokFirm->currentRow() >= 1 ? SpisokFirm->currentRow() : 1;
        if (const auto record = FirmRow(row))
            m_services->editFirmComment(record->FirmID);
    };

    // The connection keeps its own copy of `run`, so the callbacks outlive this function. The
    // returned action matters for the comment entries, whose captions change later.
    auto item = [this](QMenu *menu, const QString &caption, const std::function<void()> &run) {
        QAction *action = menu->addAction(caption);
        connect(action, &QAction::triggered, this, [run] { run(); });
        return action;
    };
    m_mainPopupMenu = new QMenu(this);
    m_commentAction = item(m_mainPopupMenu, QStringLiteral("Добавить коментарий"), editComment);
    item(m_mainPopupMenu, QStringLiteral("Добавить в избранное"), [this] { AddToChosen(); });
    m_mainPopupMenu->addSeparator();
    item(m_mainPopupMenu, QStringLiteral("Развернуть все карточки"), [this] { ExpandAllCards(); });
    item(m_mainPopupMenu, QStringLiteral("Свернуть все карточки"), [this] { CollapseAllCards(); });
    m_mainPopupMenu->addSeparator();
    item(m_mainPopupMenu, QStringLiteral("Копировать карточки в буфер"), [this] { CopyCardsToClipboard(); });

    m_favoritPopUp = new QMenu(this);
    m_favoritCommentAction = item(m_favoritPopUp, QStringLiteral("Добавить коментарий"), editComment);
    item(m_favoritPopUp, QStringLiteral("Удалить из избранного"), [this] { RemoveFromChosen(); });

    // Both menus refresh on aboutToShow, so the captions fit the selected row however the menu is
    // opened.
    for (QMenu *menu : { m_mainPopupMenu, m_favoritPopUp })
        connect(menu, &QMenu::aboutToShow, this, [this] { PreparePopupMenu(); });
    m_popupMenu = m_mainPopupMenu;
    CommentButtonCaption = QStringLiteral("Добавить");
}

void TFrameFirm::connectGrid()
{
    connect(SpisokFirm, &HtmlGrid::anchorClicked, this, [this](const QString &anchor) { AnchorClick(anchor); });
    connect(SpisokFirm, &HtmlGrid::rowClicked, this, [this](int row) { ClickRow(row); });
    connect(SpisokFirm, &HtmlGrid::rowActivated, this, [this](int row) { ClickRow(row); });
    connect(SpisokFirm, &HtmlGrid::keyPressed, this, [this](int key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Delete && m_services->currentSection() == 4)
            RemoveFromChosen();
    });
    // Moving the mouse over the list gives it the keyboard focus, so that keys such as Delete
    // reach it without a click first.
    connect(SpisokFirm, &HtmlGrid::mouseMoved, this, [this](const QPoint &) {
        SpisokFirm->setFocus();
        m_services->hidePopup();
    });
    connect(SpisokFirm, &HtmlGrid::contextMenuRequested, this, [this](const QPoint &globalPos) {
        if (m_popupMenu)
            m_popupMenu->popup(globalPos);
    });
}

// Any row number may be passed, including the -1 of an empty selection. The type is compared
// before the value is taken, since converting foreign or empty data would yield a default record
// with FirmID 0 that looks like a real one.
std::optional<TFirmRow> TFrameFirm::FirmRow(int row) const
{
    if (row < 0 || row >= SpisokFirm->rowCount())
        return std::nullopt;
    const QVariant data = SpisokFirm->rowData(row);
    if (data.metaType() != QMetaType::fromType<TFirmRow>())
        return std::nullopt;
    return data.value<TFirmRow>();
}

// The rows of an open card carry the same FirmID as their header, hence the test of Header.
int TFrameFirm::HeaderRowOfFirm(int firmId) const
{
    for (int row = 1; row < SpisokFirm->rowCount(); ++row) {
        const auto record = FirmRow(row);
        if (record && record->Header && record->FirmID == firmId)
            return row;
    }
    return -1;
}

// Rows of open cards are left out: three firms, one of them open with two card rows, fill six grid
// rows counting row 0, and the result is 3.
int TFrameFirm::FirmCount() const
{
    int count = 0;
    for (int row = 1; row < SpisokFirm->rowCount(); ++row) {
        const auto record = FirmRow(row);
        count += record && record->Header ? 1 : 0;
    }
    return count;
}

void TFrameFirm::ClickRow(int row)
{
    const auto record = FirmRow(row);
    if (!record || SpisokFirm->rowCount() <= 1)
        return;
    // Closing needs no database record, so it is done before locateFirm. Card rows have Expanded
    // false and therefore go on to the expansion below, as closed headers do.
    if (record->Header && record->Expanded) {
        CollapseFirmCard(row);
        return;
    }
    if (!locateFirm(record->FirmID))
        return;
    ExpandFirmCard(row);
    m_services->ShowFirmArticle(dm()->ReklamaTable);
}

void TFrameFirm::PreparePopupMenu()
{
    if (SpisokFirm->rowCount() <= 1)
        return;
    const int selected = SpisokFirm->currentRow();
    // Without a selected firm row the entry is hidden in the main menu, yet the captions are still
    // worked out from row 1, the same row editComment falls back to.
    m_commentAction->setVisible(selected >= 1);
    const auto record = FirmRow(selected >= 1 ? selected : 1);
    if (!record || !locateFirm(record->FirmID))
        return;
    // Read after locateFirm, so that the answer concerns this firm. If the firm was not found, the
    // captions keep their previous wording.
    const bool hasComment = !dm()->RemarksTable->IsEmpty();
    const QString caption = hasComment ? QStringLiteral("Изменить коментарий") : QStringLiteral("Добавить коментарий");
    CommentButtonCaption = hasComment ? QStringLiteral("Изменить") : QStringLiteral("Добавить");
    m_commentAction->setText(caption);
    m_favoritCommentAction->setText(caption);
}

void TFrameFirm::AddToChosen()
{
    const auto record = FirmRow(SpisokFirm->currentRow());
    if (!record || !locateFirm(record->FirmID))
        return;
    TTableView *main = dm()->MainTable;
    // Edit works on the record MainTable stands on, which is why locateFirm must have succeeded.
    // Post runs only if both steps did; otherwise Cancel drops the half-made edit. The value 1
    // meets the "Chosen above 0" filter of TDM::SetChosenOnly.
    if (main->Edit() && main->FieldByName(QStringLiteral("Chosen")).setAsInteger(1))
        main->Post();
    else
        main->Cancel();
}

void TFrameFirm::RemoveFromChosen()
{
    const auto record = FirmRow(SpisokFirm->currentRow());
    if (!record || !locateFirm(record->FirmID))
        return;
    TTableView *main = dm()->MainTable;
    if (main->Edit() && main->FieldByName(QStringLiteral("Chosen")).Clear())
        main->Post();
    else
        main->Cancel();
    // The refill also follows a cancelled edit, so the list is rebuilt from the table in either
    // case.
    FillFirmList(true);
}

// A card link is a three-character prefix and an argument: "#K_12" lists category 12. Anchors
// without "#" are taken as web or mail addresses, and an unknown "#" prefix starts no action of
// its own.
void TFrameFirm::AnchorClick(const QString &anchor)
{
    if (SpisokFirm->rowCount() <= 1)
        return;
    const QString prefix = anchor.left(3);
    const QString argument = anchor.mid(3);
    // Every link except an address link drops the address set earlier; an address link goes on to
    // show its own.
    if (prefix != QLatin1String("#A_"))
        m_services->clearAddress();
    // town:street:house, split at the first and the second ":" (the house keeps any further one).
    auto splitAddress = [&argument](QString &town, QString &street, QString &house) {
        // "A:B:5:2" gives town "A", street "B" and house "5:2". With "A:B" there is no second
        // colon, and the length -1 makes mid take the rest as the street, leaving the house empty;
        // "A" alone is just a town.
        const qsizetype first = argument.indexOf(QLatin1Char(':'));
        const qsizetype second = first < 0 ? -1 : argument.indexOf(QLatin1Char(':'), first + 1);
        town = first < 0 ? argument : argument.left(first);
        street = first < 0 ? QString() : argument.mid(first + 1, second < 0 ? -1 : second - first - 1);
        house = second < 0 ? QString() : argument.mid(second + 1);
    };

    if (prefix == QLatin1String("#A_")) {
        QString town, street, house;
        splitAddress(town, street, house);
        m_services->ShowAddressOnMap(town, street, house);
    } else if (prefix == QLatin1String("#N_")) {
        QString town, street, house;
        splitAddress(town, street, house);
        showNearestStop(town, street, house);
    } else if (prefix == QLatin1String("#K_")) {
        // toInt returns 0 for text that is no number, so `ok` is needed to keep a malformed link
        // from listing category 0.
        bool ok = false;
        const int category = argument.toInt(&ok);
        if (ok)
            ListCategory(category);
    } else if (prefix == QLatin1String("#S_")) {
        bool ok = false;
        const int firmId = argument.toInt(&ok);
        if (ok)
            locateFirm(firmId);
        m_services->ShowFirmArticle(dm()->ReklamaTable);
    } else if (prefix == QLatin1String("#E_")) {
        m_services->showErrorReport(argument);
    } else if (!anchor.startsWith(QLatin1Char('#')) && OnOpenUrl) {
        // Only web and mail addresses from the data reach the desktop.
        if (const QUrl url = safelinks::dataLinkTarget(anchor); url.isValid())
            OnOpenUrl(url);
    }
}
