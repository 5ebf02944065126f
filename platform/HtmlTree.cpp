/*
 * Shows tree nodes whose texts are mini-HTML, keeps siblings in alphabetical order and fits the
 * single column to the widest shown node. Inserting, removing, expanding, collapsing or retexting
 * nodes starts a zero-delay timer, and its timeout sorts first and then fits the column. Sorting
 * and fitting share a map of plain texts, sort keys and measured widths, while the delegate paints
 * marked-up texts from a separate cache of laid-out cells. The pixel offsets used by the delegate
 * and by the column fitting have to agree.
 */
#include "HtmlTree.h"

#include "Fonts.h"
#include "MiniHtml.h"
#include "PictureContainer.h"

#include <QApplication>
#include <QCache>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kNodeHeight = 16;
constexpr int kIndent = 19;
// Laid-out node texts kept for painting; a tree shows a few dozen nodes at a time.
constexpr int kCachedCells = 400;

QImage drawFolder(bool open)
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor edge(150, 110, 20);
    const QColor back(222, 178, 60);
    const QColor front(252, 214, 104);
    QPainterPath tab;
    tab.moveTo(1.5, 3.5);
    tab.lineTo(6.0, 3.5);
    tab.lineTo(7.5, 5.0);
    tab.lineTo(14.5, 5.0);
    tab.lineTo(14.5, 13.5);
    tab.lineTo(1.5, 13.5);
    tab.closeSubpath();
    p.setPen(QPen(edge, 1.0));
    p.setBrush(back);
    p.drawPath(tab);
    if (open) {
        QPainterPath lid;
        lid.moveTo(3.5, 7.5);
        lid.lineTo(15.5, 7.5);
        lid.lineTo(13.0, 13.5);
        lid.lineTo(1.5, 13.5);
        lid.closeSubpath();
        p.setBrush(front);
        p.drawPath(lid);
    } else {
        p.setBrush(front);
        p.drawRect(QRectF(1.5, 6.5, 13.0, 7.0));
    }
    return image;
}

// Sort key of a node's plain text: upper-cased, with Ё ordered right after Е (as a letter
// of its own, before Ж).
QString sortKey(const QString &plain)
{
    QString key = plain.toUpper();
    if (key.contains(QChar(0x0401)))
        key.replace(QChar(0x0401), QStringLiteral(u"\u0415\uFFFF"));
    return key;
}

} // namespace

class HtmlTreeDelegate;

namespace {

// The application's style, except that a selected row is marked across its indentation too.
class WholeRowStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == QStyle::SH_ItemView_ShowDecorationSelected)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

struct HtmlTree::Private {
    HtmlTree *q = nullptr;
    HtmlTreeDelegate *delegate = nullptr;
    const PictureContainer *pictures = nullptr;
    QImage folderClosed;
    QImage folderOpen;
    bool toggleOnPress = true;
    // Set while sortAll moves nodes; the model's own insert and remove signals would otherwise
    // schedule another tidy from inside the sort.
    bool sorting = false;
    QTimer sortTimer; // coalesces reordering and column fitting after changes
    // Laid-out node texts by ("B"/"N" for bold) + HTML; valid for `cacheFont` and `cacheGeneration`.
    mutable QCache<QString, MiniHtmlCell> cells{kCachedCells};
    mutable QFont cacheFont;
    mutable quint64 cacheGeneration = 0;

    MiniHtmlCell *cellFor(const QString &html, const QFont &font) const
    {
        const quint64 generation = pictures ? pictures->generation() : 0;
        if (font != cacheFont || generation != cacheGeneration) {
            cells.clear();
            cacheFont = font;
            cacheGeneration = generation;
        }
        const QString key = (font.bold() ? QLatin1Char('B') : QLatin1Char('N')) + html;
        if (MiniHtmlCell *cell = cells.object(key))
            return cell;
        auto *cell = new MiniHtmlCell;
        MiniHtmlStyle style;
        style.font = font;
        style.margin = 0;
        style.width = -1;
        style.pictures = pictures;
        cell->setContent(html, style);
        // The cache owns the cell from here on and may delete it at a later insert or clear, so
        // callers use the returned pointer at once and don't keep it. Each entry costs 1, which
        // makes the limit 400 cells.
        cells.insert(key, cell);
        return cell;
    }

    const QImage &folder(bool open) const
    {
        static const QImage builtInClosed = drawFolder(false);
        static const QImage builtInOpen = drawFolder(true);
        // Each state falls back by itself: a null closed picture gives the built-in closed folder
        // even when an open one was set.
        if (open)
            return folderOpen.isNull() ? builtInOpen : folderOpen;
        return folderClosed.isNull() ? builtInClosed : folderClosed;
    }

    void scheduleTidy()
    {
        // A loop that adds 1000 nodes starts the timer once, and a single tidy runs when control
        // is back in the event loop.
        if (!sorting && !sortTimer.isActive())
            sortTimer.start();
    }

    // What ordering and column fitting need of a node text, computed once per distinct text.
    struct NodeText {
        QString plain;
        QString sortKey;
        int width[2] = {-1, -1}; // text width in pixels for the regular and the bold font
    };
    // By HTML; the texts of a rebuilt or filtered tree mostly repeat earlier ones. A node-based
    // map, so that references handed out stay valid while further texts are added.
    std::unordered_map<QString, NodeText> texts;
    QFont textsFont; // font the widths in `texts` were measured with

    // Looks the text up, or adds it with its plain text and sort key filled in. Both widths start
    // at -1, meaning not measured; fitColumn fills them only for nodes it has to measure.
    NodeText &nodeText(const QString &html)
    {
        auto it = texts.find(html);
        if (it != texts.end())
            return it->second;
        NodeText text;
        text.plain = minihtml::plainText(html);
        text.sortKey = sortKey(text.plain);
        return texts.emplace(html, std::move(text)).first->second;
    }

    // A bound, not a policy: trees hold a few thousand texts. Called only where no reference
    // into `texts` is held.
    void boundTexts()
    {
        if (texts.size() > 50000)
            texts.clear();
    }

    bool levelInOrder(QTreeWidgetItem *parent)
    {
        for (int i = 1; i < parent->childCount(); ++i) {
            // Only a strictly smaller key counts as out of order, so equal neighbours keep their
            // places.
            if (nodeText(parent->child(i)->text(0)).sortKey < nodeText(parent->child(i - 1)->text(0)).sortKey)
                return false;
        }
        return true;
    }

    bool treeInOrder(QTreeWidgetItem *parent)
    {
        if (!levelInOrder(parent))
            return false;
        for (int i = 0; i < parent->childCount(); ++i) {
            if (!treeInOrder(parent->child(i)))
                return false;
        }
        return true;
    }

    // Reorders the children of `parent` and below by sort key (stable).
    void sortChildren(QTreeWidgetItem *parent)
    {
        const int n = parent->childCount();
        if (n > 1 && !levelInOrder(parent)) {
            // Keys are paired with the old positions: for В, А, Б the sorted pairs carry 1, 2, 0,
            // and the taken children are put back in that order.
            std::vector<std::pair<QString, int>> keys;
            keys.reserve(size_t(n));
            for (int i = 0; i < n; ++i)
                keys.emplace_back(nodeText(parent->child(i)->text(0)).sortKey, i);
            std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
            QList<QTreeWidgetItem *> children = parent->takeChildren();
            QList<QTreeWidgetItem *> ordered;
            ordered.reserve(n);
            for (const auto &k : keys)
                ordered.append(children[k.second]);
            parent->addChildren(ordered);
        }
        for (int i = 0; i < parent->childCount(); ++i)
            sortChildren(parent->child(i));
    }

    static void collectExpanded(QTreeWidgetItem *item, QList<QTreeWidgetItem *> &out)
    {
        // Descends into collapsed nodes too, because a node below one can still be marked
        // expanded.
        for (int i = 0; i < item->childCount(); ++i) {
            QTreeWidgetItem *child = item->child(i);
            if (child->isExpanded())
                out.append(child);
            collectExpanded(child, out);
        }
    }

    struct WidthCandidate {
        int fixed; // indentation, folder picture and padding
        bool bold;
        // Points into `texts`, so that map must not be cleared while candidates are in use;
        // fitColumn trims it before collecting them.
        NodeText *text;
    };

    void collectShown(QTreeWidgetItem *parent, int depth, std::vector<WidthCandidate> &out)
    {
        // Top-level nodes have depth 0 and already sit one step in when the root is decorated: at
        // 19 pixels a step, depth 0 gives 19 and depth 2 gives 57.
        const int indent = q->indentation() * (depth + (q->rootIsDecorated() ? 1 : 0));
        for (int i = 0; i < parent->childCount(); ++i) {
            QTreeWidgetItem *child = parent->child(i);
            if (child->isHidden())
                continue;
            const bool hasChildren = child->childCount() > 0;
            const int folderWidth = hasChildren ? folder(false).width() + 3 : 0;
            NodeText &text = nodeText(child->text(0));
            // Marked-up parts are often bold: such texts are measured bold throughout.
            const bool bold = hasChildren || !minihtml::isPlain(child->text(0));
            // The 2 and the folder width plus 3 repeat the offsets in the delegate's paint and
            // have to change with them; the 6 is spare room. A top-level node with a 16-pixel
            // folder gets 19 + 2 + 19 + 6 = 46.
            out.push_back(WidthCandidate{indent + 2 + folderWidth + 6, bold, &text});
            if (hasChildren && child->isExpanded())
                collectShown(child, depth + 1, out);
        }
    }

    // Makes the one column as wide as the widest shown node. Only nodes that could be the
    // widest by their length are measured (longest first, against a wide-letter bound).
    void fitColumn()
    {
        boundTexts();
        // Only the widths depend on the font; plain texts and sort keys stay usable, so the
        // entries are reset rather than dropped.
        if (q->font() != textsFont) {
            textsFont = q->font();
            for (auto &entry : texts)
                entry.second.width[0] = entry.second.width[1] = -1;
        }
        QFont boldFont = textsFont;
        boldFont.setBold(true);
        const QFontMetrics metrics[2] = {QFontMetrics(textsFont), QFontMetrics(boldFont)};
        int wideLetter[2] = {0, 0};
        for (int b = 0; b < 2; ++b) {
            for (QChar c : QStringLiteral(u"ШЩЖЮМWm@%\u2014"))
                wideLetter[b] = qMax(wideLetter[b], metrics[b].horizontalAdvance(c));
        }
        std::vector<WidthCandidate> shown;
        collectShown(q->invisibleRootItem(), 0, shown);
        // Estimates a node's width from above without measuring its text: a leaf with 27 fixed
        // pixels and 10 letters, at 12 for the widest letter, gives 147. This holds as long as no
        // character is wider than the sampled ones.
        auto bound = [&](const WidthCandidate &c) {
            return c.fixed + int(c.text->plain.size()) * wideLetter[c.bold ? 1 : 0];
        };
        std::sort(shown.begin(), shown.end(), [&](const auto &a, const auto &b) { return bound(a) > bound(b); });
        int widest = 0;
        for (const WidthCandidate &c : shown) {
            // Estimates only fall from here on, so once one is no larger than the widest measured
            // node, no later node can be wider. With 150 measured, an estimate of 147 ends the
            // loop.
            if (bound(c) <= widest)
                break;
            int &width = c.text->width[c.bold ? 1 : 0];
            // The reference writes the width into the shared entry, so a repeated text is not
            // measured again in the same weight until the font changes or the map is cleared.
            if (width < 0)
                width = metrics[c.bold ? 1 : 0].horizontalAdvance(c.text->plain);
            widest = qMax(widest, c.fixed + width);
        }
        if (q->header()->sectionSize(0) != widest)
            q->header()->resizeSection(0, widest);
    }

    void tidy()
    {
        // Sorting comes first because it puts back the expanded state, which decides the nodes
        // that fitColumn counts as shown.
        sortAll();
        fitColumn();
    }

    void sortAll()
    {
        sortTimer.stop();
        boundTexts();
        // Leaves the model untouched when nothing is out of place, so selection, current node and
        // expansion need no repair.
        if (treeInOrder(q->invisibleRootItem()))
            return;
        sorting = true;
        // Taking nodes out of the model forgets their view state; it is put back afterwards.
        QList<QTreeWidgetItem *> expanded;
        collectExpanded(q->invisibleRootItem(), expanded);
        QTreeWidgetItem *current = q->currentItem();
        const QList<QTreeWidgetItem *> selected = q->selectedItems();
        // Hides the temporary loss and return of current node, selection and expansion from the
        // tree's listeners. The old state is remembered so that a block set by the caller outlives
        // this call. Signals of the model are not blocked by this.
        const bool signalsWereBlocked = q->blockSignals(true);
        sortChildren(q->invisibleRootItem());
        for (QTreeWidgetItem *item : std::as_const(expanded))
            item->setExpanded(true);
        // NoUpdate moves the current node without touching the selection, which is restored
        // separately below.
        if (current)
            q->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
        for (QTreeWidgetItem *item : selected)
            item->setSelected(true);
        q->blockSignals(signalsWereBlocked);
        sorting = false;
    }
};

// Paints a node: the selection band, a folder picture for nodes with children, then the HTML
// text (bold for nodes with children), vertically centred in the row.
class HtmlTreeDelegate : public QStyledItemDelegate
{
public:
    HtmlTreeDelegate(HtmlTree::Private *d, QObject *parent)
        : QStyledItemDelegate(parent)
        , d(d)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString html = opt.text;
        // Text and icon are removed so that the style draws the item's background and selection
        // band but no raw markup.
        opt.text.clear();
        opt.icon = QIcon();
        opt.features &= ~QStyleOptionViewItem::HasDisplay;
        const QWidget *widget = opt.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        const bool hasChildren = index.model()->hasChildren(index);
        QRect rect = opt.rect.adjusted(2, 0, 0, 0);
        painter->save();
        painter->setClipRect(opt.rect);
        if (hasChildren) {
            const auto *tree = qobject_cast<const QTreeView *>(widget);
            const QImage &folder = d->folder(tree && tree->isExpanded(index));
            const QPoint at(rect.left(), rect.top() + (rect.height() - folder.height()) / 2);
            painter->drawImage(at, folder);
            rect.setLeft(rect.left() + folder.width() + 3);
        }
        QFont font = opt.font;
        if (hasChildren)
            font.setBold(true);
        const QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        const QColor color = opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                       : QPalette::Text);
        if (minihtml::isPlain(html)) {
            painter->setFont(font);
            painter->setPen(color);
            painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, html);
        } else {
            const MiniHtmlCell *cell = d->cellFor(html, font);
            // Rounding down keeps the text on a whole pixel: a 13-pixel text in a 16-pixel row
            // would start at 1.5 and is drawn at 1.
            const qreal top = rect.top() + (rect.height() - cell->height()) / 2.0;
            cell->paint(painter, QPointF(rect.left(), std::floor(top)), QRectF(), color);
        }
        painter->restore();
    }

    // The height is the same for every node, as the uniform row heights set in the constructor
    // require. The text is measured without its markup, in bold for a node with children just as
    // it is painted.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QFont font = option.font;
        const bool hasChildren = index.model()->hasChildren(index);
        if (hasChildren)
            font.setBold(true);
        const QString text = minihtml::plainText(index.data(Qt::DisplayRole).toString());
        const int folder = hasChildren ? d->folder(false).width() + 3 : 0;
        return QSize(2 + folder + QFontMetrics(font).horizontalAdvance(text) + 4, kNodeHeight);
    }

private:
    HtmlTree::Private *d;
};

HtmlTree::HtmlTree(QWidget *parent)
    : QTreeWidget(parent)
    , d(new Private)
{
    fonts::installSubstitutions();
    d->q = this;
    d->delegate = new HtmlTreeDelegate(d, this);
    setItemDelegate(d->delegate);
    auto *style = new WholeRowStyle;
    // setStyle does not take ownership, so the tree is made the parent that deletes the style.
    style->setParent(this);
    setStyle(style);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setColumnCount(1);
    setHeaderHidden(true);
    // The one column is as wide as its widest shown node (see fitColumn); a horizontal scroll bar
    // appears when that is wider than the tree.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Fixed);
    setIndentation(kIndent);
    setUniformRowHeights(true);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    // With toggling on press, the second click of a double click would otherwise undo what the
    // first one did.
    setExpandsOnDoubleClick(false);
    setMouseTracking(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    // The selected row stays marked when the tree loses the focus.
    QPalette pal = palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        pal.setColor(QPalette::Inactive, role, pal.color(QPalette::Active, role));
    setPalette(pal);

    d->sortTimer.setSingleShot(true);
    d->sortTimer.setInterval(0);
    connect(&d->sortTimer, &QTimer::timeout, this, [this] { d->tidy(); });
    connect(this, &QTreeWidget::itemExpanded, this, [this] { d->scheduleTidy(); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this] { d->scheduleTidy(); });
    connect(model(), &QAbstractItemModel::rowsRemoved, this, [this] { d->scheduleTidy(); });
    connect(model(), &QAbstractItemModel::rowsInserted, this, [this] { d->scheduleTidy(); });
    connect(model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                // An empty role list means anything may have changed. A change to the attached
                // record alone comes with Qt::UserRole and needs no new order or width.
                if (roles.isEmpty() || roles.contains(Qt::DisplayRole) || roles.contains(Qt::EditRole))
                    d->scheduleTidy();
            });
}

HtmlTree::~HtmlTree()
{
    delete d;
}

void HtmlTree::setPictureContainer(const PictureContainer *pictures)
{
    d->pictures = pictures;
    // Cells are checked against the container's generation but not its identity, so a new
    // container with the same number would otherwise leave old pictures on show.
    d->cells.clear();
    viewport()->update();
}

void HtmlTree::setFolderPictures(const QImage &closed, const QImage &open)
{
    d->folderClosed = closed;
    d->folderOpen = open;
    viewport()->update();
}

void HtmlTree::setToggleOnPress(bool on)
{
    d->toggleOnPress = on;
}

void HtmlTree::sortNodes()
{
    d->tidy();
}

QString HtmlTree::nodeHtml(const QTreeWidgetItem *item)
{
    return item ? item->text(0) : QString();
}

void HtmlTree::setNodeHtml(QTreeWidgetItem *item, const QString &html)
{
    // The change reaches the model's dataChanged signal, which schedules a new sort and fit;
    // callers need not ask for one.
    if (item)
        item->setText(0, html);
}

QVariant HtmlTree::nodeData(const QTreeWidgetItem *item)
{
    return item ? item->data(0, Qt::UserRole) : QVariant();
}

void HtmlTree::setNodeData(QTreeWidgetItem *item, const QVariant &data)
{
    if (item)
        item->setData(0, Qt::UserRole, data);
}

QString HtmlTree::nodePlainText(const QTreeWidgetItem *item)
{
    return item ? minihtml::plainText(item->text(0)) : QString();
}

void HtmlTree::mousePressEvent(QMouseEvent *event)
{
    // The base class goes first: it selects the node and handles the expand button. The index is
    // looked up afterwards because slots called from it may have changed the tree.
    QTreeWidget::mousePressEvent(event);
    if (!d->toggleOnPress || event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    // Left of the node's rectangle lies the expand button, which toggles by itself.
    if (!index.isValid() || pos.x() < visualRect(index).left())
        return;
    QTreeWidgetItem *item = itemFromIndex(index);
    if (item && item->childCount() > 0)
        item->setExpanded(!item->isExpanded());
}

void HtmlTree::mouseMoveEvent(QMouseEvent *event)
{
    QTreeWidget::mouseMoveEvent(event);
    emit mouseMoved();
}

void HtmlTree::drawRow(QPainter *painter, const QStyleOptionViewItem &options, const QModelIndex &index) const
{
    // A selected row is marked from the left edge, across the indentation of its ancestors too.
    if (selectionModel() && selectionModel()->isSelected(index)) {
        // Painted before the base class draws the row, so branches and text end up on top of the
        // band. The full viewport width also covers the space beside a narrow column.
        const QPalette::ColorGroup group = isEnabled() ? QPalette::Normal : QPalette::Disabled;
        painter->fillRect(QRect(0, options.rect.y(), viewport()->width(), options.rect.height()),
                          palette().brush(group, QPalette::Highlight));
    }
    QTreeWidget::drawRow(painter, options, index);
}
