// SearchSuggest: the answers list, its placing under the field, keys and mouse.

#include "SearchSuggest.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>

namespace {

// Item data roles through which refresh() hands the delegate a row's address and kind caption.
constexpr int kDetailRole = Qt::UserRole + 1;
constexpr int kKindRole = Qt::UserRole + 2;

QString kindCaption(SmartMatcher::Kind kind)
{
    switch (kind) {
    case SmartMatcher::Kind::Category:
        return QStringLiteral("рубрика");
    case SmartMatcher::Kind::Street:
        return QStringLiteral("улица");
    case SmartMatcher::Kind::Firm:
        break;
    }
    // Firms get no caption, and paint() then reserves no width for one.
    return QString();
}

// One answer: the name in the list's colour, a kind caption on the right ("рубрика", "улица"),
// a firm's first address in grey after the name.
class AnswerDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Lays the row out from both ends: the caption takes its width on the right, the bold name is
    // cut to what remains, and the address gets the rest. In a 320-pixel row r is 308 wide; a
    // firm's name 100 wide makes used 108 and leaves 200 for the address.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        // With the text removed the style draws just the background and the selection; otherwise
        // the name would appear twice.
        base.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, base.widget);
        const bool selected = option.state & QStyle::State_Selected;
        const QRect r = option.rect.adjusted(6, 0, -6, 0);
        const QString kind = index.data(kKindRole).toString();
        const QString detail = index.data(kDetailRole).toString();
        const QColor ink = selected ? option.palette.highlightedText().color() : QColor(0x25, 0x41, 0x17);
        const QColor grey = selected ? option.palette.highlightedText().color() : QColor(0x80, 0x80, 0x80);
        painter->save();
        QFont kindFont = option.font;
        kindFont.setItalic(true);
        const int kindWidth = kind.isEmpty() ? 0 : QFontMetrics(kindFont).horizontalAdvance(kind) + 8;
        QFont nameFont = option.font;
        nameFont.setBold(true);
        const QFontMetrics nameMetrics(nameFont);
        const QString name
            = nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, r.width() - kindWidth);
        painter->setFont(nameFont);
        painter->setPen(ink);
        painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, name);
        const int used = nameMetrics.horizontalAdvance(name) + 8;
        // A name that fills the row leaves no room, and the address is then left out.
        if (!detail.isEmpty() && used < r.width() - kindWidth) {
            painter->setFont(option.font);
            painter->setPen(grey);
            const QRect rest(r.left() + used, r.top(), r.width() - kindWidth - used, r.height());
            painter->drawText(rest, Qt::AlignVCenter | Qt::AlignLeft,
                QFontMetrics(option.font).elidedText(detail, Qt::ElideRight, rest.width()));
        }
        if (!kind.isEmpty()) {
            painter->setFont(kindFont);
            painter->setPen(selected ? ink : QColor(0x25, 0x54, 0xC7));
            painter->drawText(r, Qt::AlignVCenter | Qt::AlignRight, kind);
        }
        // The view paints its rows with one painter, so the font and pen must not leak into the
        // next row.
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height(), QFontMetrics(option.font).height() + 6));
        return size;
    }
};

} // namespace

// Ties a popup list to the field. Typing runs refresh(), which fills and places the list; a click
// or Enter goes through choose(), which emits the answer. The matcher is requested anew at each
// refresh, so it may be null at first and appear later.
SearchSuggest::SearchSuggest(QLineEdit *edit, std::function<const SmartMatcher *()> matcher, QObject *parent)
    : QObject(parent)
    , m_edit(edit)
    , m_matcher(std::move(matcher))
{
    Q_ASSERT(edit);
    // Created without a parent, so it is a window of its own and the destructor has to delete it.
    m_list = new QListWidget;
    m_list->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    // The list must not take activation or focus: the field would get FocusOut, and eventFilter
    // would hide the list.
    m_list->setAttribute(Qt::WA_ShowWithoutActivating);
    m_list->setFocusPolicy(Qt::NoFocus);
    // itemEntered is emitted only with mouse tracking on.
    m_list->setMouseTracking(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setItemDelegate(new AnswerDelegate(m_list));
    m_list->setStyleSheet(QStringLiteral("QListWidget { border: 1px solid #7F9DB9; background: white; }"));
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { choose(m_list->row(item)); });
    // Hovering moves the same current row as the arrow keys, so Enter takes the row last pointed
    // at.
    connect(m_list, &QListWidget::itemEntered, this, [this](QListWidgetItem *item) { m_list->setCurrentItem(item); });
    // textEdited, unlike textChanged, is not emitted by setText, so text set from code opens no
    // list.
    connect(m_edit, &QLineEdit::textEdited, this, [this] { refresh(); });
    m_edit->installEventFilter(this);
}

SearchSuggest::~SearchSuggest()
{
    delete m_list;
}

bool SearchSuggest::isShown() const
{
    return m_list->isVisible();
}

void SearchSuggest::hide()
{
    m_list->hide();
}

// Rebuilds the answers from the field's text. Row i of the list must match m_shown[i], because
// choose() looks the entry up by row; hence both are cleared and filled together.
void SearchSuggest::refresh()
{
    const SmartMatcher *matcher = m_matcher ? m_matcher() : nullptr;
    const QString text = m_edit->text();
    m_shown.clear();
    m_list->clear();
    if (!matcher || text.trimmed().isEmpty()) {
        hide();
        return;
    }
    for (const SmartMatcher::Hit &hit : matcher->suggest(text, kShown)) {
        const SmartMatcher::Entry &entry = matcher->entry(hit);
        m_shown.push_back(entry);
        auto *item = new QListWidgetItem(entry.text, m_list);
        item->setData(kKindRole, kindCaption(entry.kind));
        // Only a firm's detail is painted in the row; for other kinds it appears just in the
        // tooltip.
        item->setData(kDetailRole, entry.kind == SmartMatcher::Kind::Firm ? entry.detail : QString());
        item->setToolTip(entry.detail.isEmpty() ? entry.text : entry.text + QStringLiteral(" — ") + entry.detail);
    }
    if (m_shown.empty()) {
        hide();
        return;
    }
    place();
}

void SearchSuggest::place()
{
    // Scroll bars are off, so the window must hold all rows: with a frame of 1 and five rows of 22
    // the height is 2 + 2 + 110 = 114.
    int height = 2 * m_list->frameWidth() + 2;
    for (int row = 0; row < m_list->count(); ++row)
        height += m_list->sizeHintForRow(row);
    const int width = std::max(m_edit->width(), 320);
    m_list->resize(width, height);
    QPoint at = m_edit->mapToGlobal(QPoint(0, m_edit->height()));
    if (const QScreen *screen = m_edit->screen()) {
        const QRect area = screen->availableGeometry();
        // Shifts the list left to keep it on the screen: with an area from 0 to 1919 and a width
        // of 320, x = 1700 becomes 1599. If the area is narrower than the list, the left edge
        // wins.
        at.setX(std::max(area.left(), std::min(at.x(), area.right() - width)));
    }
    m_list->move(at);
    m_list->show();
    m_list->raise();
}

void SearchSuggest::choose(int row)
{
    if (row < 0 || row >= int(m_shown.size()))
        return;
    // Copied on purpose: a slot of chosen() may cause a refresh, which clears m_shown and would
    // leave a reference dangling.
    const SmartMatcher::Entry entry = m_shown[size_t(row)];
    hide();
    emit chosen(entry);
}

// Returning true swallows the event; false lets the field handle it. Keys are taken only while the
// list is shown, so otherwise the field behaves as usual.
bool SearchSuggest::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_edit)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide) {
        hide();
        return false;
    }
    if (event->type() != QEvent::KeyPress || !isShown())
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    const int count = m_list->count();
    switch (key) {
    case Qt::Key_Down:
        // With no current row, -1 + 1 selects the first; after the last of five rows, 5 % 5
        // returns to 0. The count is not zero here, since refresh() hides an empty list.
        m_list->setCurrentRow((m_list->currentRow() + 1) % count);
        return true;
    case Qt::Key_Up:
        // Both no row (-1) and the first row (0) wrap to the last.
        m_list->setCurrentRow(m_list->currentRow() <= 0 ? count - 1 : m_list->currentRow() - 1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_list->currentRow() < 0) {
            hide(); // Enter without a chosen answer is the ordinary search
            return false;
        }
        choose(m_list->currentRow());
        return true;
    case Qt::Key_Escape:
        // Swallowed, so the Escape that closes the list does not also reach the field or a dialog
        // around it.
        hide();
        return true;
    default:
        return false;
    }
}
