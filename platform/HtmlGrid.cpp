#include "HtmlGrid.h"

#include "Fonts.h"
#include "MiniHtml.h"
#include "PictureContainer.h"

#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <algorithm>
#include <iterator>

namespace {

// Rows laid out for painting and hit-testing are kept for at most this many rows at a time; the
// heights of all rows are kept always.
constexpr int kMaxCachedCells = 240;
// One slice of background fitting, in milliseconds: short enough not to disturb scrolling.
constexpr int kFitSliceMs = 8;
// Pixels per wheel notch.
constexpr int kWheelStep = 60;
constexpr qreal kCellMargin = 2;

} // namespace

struct HtmlGrid::Private {
    // One row. Its fitted height is valid while `fitEpoch` equals the grid's epoch; the laid-out
    // cell while `cellEpoch` does. The epoch changes with anything that affects layout (column
    // width, font, pictures), so stale rows are re-fitted lazily instead of all at once.
    struct Row {
        QString html;
        QVariant data;
        QColor background;
        int height = -1; // last fitted height, a good estimate even when stale
        quint32 fitEpoch = 0;
        std::unique_ptr<MiniHtmlCell> cell;
        quint32 cellEpoch = 0;
        quint64 lastUse = 0;
    };

    explicit Private(HtmlGrid *grid)
        : q(grid)
    {
    }

    HtmlGrid *q;
    std::vector<Row> rows;
    const PictureContainer *pictures = nullptr;
    quint64 seenGeneration = 0;
    int columnWidthSetting = 0; // 0 = the viewport's width
    int defaultRowHeight = 21;
    QFont font;
    quint32 epoch = 1;
    // tops[i] = content y of row i in pixels (estimated heights for rows not fitted yet);
    // tops[rows.size()] = total height.
    std::vector<int> tops;
    bool topsDirty = true;
    int updateDepth = 0;
    int currentRow = -1;
    int cachedCells = 0;
    quint64 useCounter = 0;
    int fitCursor = 0; // rows before it were fitted at the current epoch by the background fitter
    bool overAnchor = false;
    bool scrollToTopPending = false; // a clear() inside an update: scroll back once it ends
    MiniHtmlCell scratch; // measures rows that are not on screen; kept to reuse its document
    QTimer fitTimer;
    QVariantAnimation scrollAnimation;

    int width() const
    {
        return columnWidthSetting > 0 ? columnWidthSetting : qMax(1, q->viewport()->width());
    }

    MiniHtmlStyle style() const
    {
        MiniHtmlStyle s;
        s.font = font;
        s.textColor = Qt::black;
        s.margin = kCellMargin;
        s.width = width();
        s.pictures = pictures;
        return s;
    }

    void invalidateLayout()
    {
        ++epoch;
        topsDirty = true;
        fitCursor = 0;
    }

    void checkPictures()
    {
        const quint64 generation = pictures ? pictures->generation() : 0;
        if (generation != seenGeneration) {
            seenGeneration = generation;
            invalidateLayout();
        }
    }

    void invalidateRow(int row)
    {
        Row &r = rows[size_t(row)];
        r.fitEpoch = 0;
        r.cellEpoch = 0;
        topsDirty = true;
        fitCursor = qMin(fitCursor, row);
    }

    bool fitted(int row) const { return rows[size_t(row)].fitEpoch == epoch; }

    int estimatedHeight(int row) const
    {
        const Row &r = rows[size_t(row)];
        if (r.fitEpoch == epoch || r.height > 0)
            return qMax(r.height, 1);
        return defaultRowHeight;
    }

    void ensureTops()
    {
        if (!topsDirty && tops.size() == rows.size() + 1)
            return;
        tops.resize(rows.size() + 1);
        int y = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            tops[i] = y;
            y += estimatedHeight(int(i));
        }
        tops[rows.size()] = y;
        topsDirty = false;
    }

    int totalHeight()
    {
        ensureTops();
        return tops.back();
    }

    // The row whose content band holds content y, or -1.
    int rowAtContentY(int y)
    {
        ensureTops();
        if (rows.empty() || y < 0 || y >= tops.back())
            return -1;
        const auto it = std::upper_bound(tops.begin(), tops.end(), y);
        return int(it - tops.begin()) - 1;
    }

    void evictCells()
    {
        if (cachedCells <= kMaxCachedCells)
            return;
        std::vector<std::pair<quint64, int>> used;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].cell)
                used.emplace_back(rows[i].lastUse, int(i));
        }
        const size_t drop = used.size() - kMaxCachedCells / 2;
        std::nth_element(used.begin(), used.begin() + qsizetype(drop), used.end());
        for (size_t i = 0; i < drop; ++i) {
            rows[size_t(used[i].second)].cell.reset();
            --cachedCells;
        }
    }

    // The row laid out for painting and hit-testing at the current epoch; fits the row as well.
    MiniHtmlCell *cellFor(int row)
    {
        Row &r = rows[size_t(row)];
        r.lastUse = ++useCounter;
        if (!r.cell) {
            r.cell = std::make_unique<MiniHtmlCell>();
            ++cachedCells;
            r.cellEpoch = 0;
        }
        if (r.cellEpoch != epoch) {
            r.cell->setContent(r.html, style());
            r.cellEpoch = epoch;
        }
        setFittedHeight(row, r.html.isEmpty() ? 0 : int(r.cell->height()));
        MiniHtmlCell *cell = r.cell.get();
        evictCells();
        return cell;
    }

    void setFittedHeight(int row, int contentHeight)
    {
        Row &r = rows[size_t(row)];
        const int h = qMax(defaultRowHeight, contentHeight);
        if (h != estimatedHeight(row))
            topsDirty = true;
        r.height = h;
        r.fitEpoch = epoch;
    }

    void fitRow(int row)
    {
        if (fitted(row))
            return;
        Row &r = rows[size_t(row)];
        if (r.html.isEmpty()) {
            setFittedHeight(row, 0);
        } else if (r.cell && r.cellEpoch == epoch) {
            setFittedHeight(row, int(r.cell->height()));
        } else {
            scratch.setContent(r.html, style());
            setFittedHeight(row, int(scratch.height()));
        }
    }

    // Fits the rows that show in the viewport, so that what is painted and hit-tested is exact.
    void fitVisible()
    {
        checkPictures();
        if (rows.empty())
            return;
        ensureTops();
        const int top = q->verticalScrollBar()->value();
        const int bottom = top + q->viewport()->height();
        int row = rowAtContentY(top);
        if (row < 0)
            row = top < 0 ? 0 : int(rows.size()) - 1;
        int y = tops[size_t(row)];
        for (; row < int(rows.size()) && y < bottom; ++row) {
            fitRow(row);
            y += rows[size_t(row)].height;
        }
        ensureTops();
    }

    void updateScrollBars()
    {
        QScrollBar *bar = q->verticalScrollBar();
        const int page = q->viewport()->height();
        bar->setRange(0, qMax(0, totalHeight() - page));
        bar->setPageStep(qMax(1, page));
        bar->setSingleStep(kWheelStep / 3);
    }

    // Called after every change of content or layout: repaints unless an update is open.
    void changed()
    {
        if (updateDepth > 0)
            return;
        fitCursor = 0;
        updateScrollBars();
        if (scrollToTopPending) {
            scrollToTopPending = false;
            scrollTo(0);
        }
        q->viewport()->update();
        if (!fitTimer.isActive())
            fitTimer.start();
    }

    // One slice of background fitting. The first row in view keeps its place on screen while
    // rows above it change height.
    void fitSlice()
    {
        // Restarted by painting, by the end of an update and by the end of a glide.
        if (!q->isVisible() || updateDepth > 0 || scrollAnimation.state() == QAbstractAnimation::Running) {
            fitTimer.stop();
            return;
        }
        checkPictures();
        QScrollBar *bar = q->verticalScrollBar();
        const int anchorRow = rowAtContentY(bar->value());
        const int anchorOffset = anchorRow >= 0 ? bar->value() - tops[size_t(anchorRow)] : 0;
        QElapsedTimer clock;
        clock.start();
        bool any = false;
        const int n = int(rows.size());
        while (fitCursor < n && clock.elapsed() < kFitSliceMs) {
            if (!fitted(fitCursor)) {
                fitRow(fitCursor);
                any = true;
            }
            ++fitCursor;
        }
        if (fitCursor >= n)
            fitTimer.stop();
        if (!any)
            return;
        // Rows in view were fitted when painted, so the view changes only if the anchor moves
        // (the scroll bar then scrolls and repaints it).
        ensureTops();
        updateScrollBars();
        if (anchorRow >= 0 && anchorRow < n)
            bar->setValue(tops[size_t(anchorRow)] + anchorOffset);
    }

    void scrollTo(int value)
    {
        scrollAnimation.stop();
        q->verticalScrollBar()->setValue(value);
    }

    void insertRows(int at, int count)
    {
        fitCursor = qMin(fitCursor, at);
        std::vector<Row> fresh(static_cast<size_t>(count));
        rows.insert(rows.begin() + at, std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
        if (currentRow >= at)
            currentRow += count;
        topsDirty = true;
    }
};

HtmlGrid::HtmlGrid(QWidget *parent)
    : QAbstractScrollArea(parent)
    , d(std::make_unique<Private>(this))
{
    fonts::installSubstitutions();
    d->font = QFont(QStringLiteral("Tahoma"), 8);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setBackgroundRole(QPalette::Base);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Base, Qt::white);
    viewport()->setPalette(pal);

    d->fitTimer.setInterval(0);
    connect(&d->fitTimer, &QTimer::timeout, this, [this] { d->fitSlice(); });
    d->scrollAnimation.setDuration(160);
    d->scrollAnimation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&d->scrollAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { verticalScrollBar()->setValue(value.toInt()); });
    connect(&d->scrollAnimation, &QVariantAnimation::finished, this, [this] {
        if (d->fitCursor < rowCount())
            d->fitTimer.start();
    });
    d->updateScrollBars();
}

HtmlGrid::~HtmlGrid() = default;

void HtmlGrid::setPictureContainer(const PictureContainer *pictures)
{
    if (d->pictures == pictures)
        return;
    d->pictures = pictures;
    d->seenGeneration = pictures ? pictures->generation() : 0;
    d->invalidateLayout();
    d->changed();
}

const PictureContainer *HtmlGrid::pictureContainer() const
{
    return d->pictures;
}

void HtmlGrid::setColumnWidth(int width)
{
    width = qMax(0, width);
    if (width == d->columnWidthSetting)
        return;
    const int before = d->width();
    d->columnWidthSetting = width;
    if (d->width() != before)
        d->invalidateLayout();
    d->changed();
}

int HtmlGrid::columnWidth() const
{
    return d->width();
}

void HtmlGrid::setDefaultRowHeight(int height)
{
    height = qMax(1, height);
    if (height == d->defaultRowHeight)
        return;
    d->defaultRowHeight = height;
    d->invalidateLayout();
    d->changed();
}

int HtmlGrid::defaultRowHeight() const
{
    return d->defaultRowHeight;
}

void HtmlGrid::setCellFont(const QFont &font)
{
    if (font == d->font)
        return;
    d->font = font;
    d->invalidateLayout();
    d->changed();
}

QFont HtmlGrid::cellFont() const
{
    return d->font;
}

int HtmlGrid::rowCount() const
{
    return int(d->rows.size());
}

void HtmlGrid::setRowCount(int count)
{
    count = qMax(0, count);
    const int n = rowCount();
    if (count > n) {
        d->insertRows(n, count - n);
    } else if (count < n) {
        removeRows(count, n - count);
        return;
    }
    d->changed();
}

void HtmlGrid::clear()
{
    d->rows.clear();
    d->cachedCells = 0;
    d->currentRow = -1;
    d->topsDirty = true;
    d->scrollAnimation.stop();
    d->scrollToTopPending = true;
    d->changed();
}

int HtmlGrid::appendRow(const QString &html, const QVariant &data)
{
    const int row = rowCount();
    insertRow(row, html, data);
    return row;
}

void HtmlGrid::insertRow(int row, const QString &html, const QVariant &data)
{
    row = qBound(0, row, rowCount());
    d->insertRows(row, 1);
    Private::Row &r = d->rows[size_t(row)];
    r.html = html;
    r.data = data;
    d->changed();
}

void HtmlGrid::removeRows(int row, int count)
{
    const int n = rowCount();
    if (row < 0 || row >= n || count <= 0)
        return;
    count = qMin(count, n - row);
    for (int i = row; i < row + count; ++i) {
        if (d->rows[size_t(i)].cell)
            --d->cachedCells;
    }
    d->rows.erase(d->rows.begin() + row, d->rows.begin() + row + count);
    if (d->currentRow >= row + count)
        d->currentRow -= count;
    else if (d->currentRow >= row)
        d->currentRow = -1;
    d->topsDirty = true;
    d->changed();
}

QString HtmlGrid::cellHtml(int row) const
{
    return row >= 0 && row < rowCount() ? d->rows[size_t(row)].html : QString();
}

void HtmlGrid::setCellHtml(int row, const QString &html)
{
    if (row < 0 || row >= rowCount() || d->rows[size_t(row)].html == html)
        return;
    d->rows[size_t(row)].html = html;
    d->invalidateRow(row);
    d->changed();
}

QString HtmlGrid::cellPlainText(int row) const
{
    return row >= 0 && row < rowCount() ? minihtml::plainText(d->rows[size_t(row)].html) : QString();
}

QVariant HtmlGrid::rowData(int row) const
{
    return row >= 0 && row < rowCount() ? d->rows[size_t(row)].data : QVariant();
}

void HtmlGrid::setRowData(int row, const QVariant &data)
{
    if (row >= 0 && row < rowCount())
        d->rows[size_t(row)].data = data;
}

QColor HtmlGrid::rowColor(int row) const
{
    return row >= 0 && row < rowCount() ? d->rows[size_t(row)].background : QColor();
}

void HtmlGrid::setRowColor(int row, const QColor &background)
{
    if (row < 0 || row >= rowCount() || d->rows[size_t(row)].background == background)
        return;
    d->rows[size_t(row)].background = background;
    if (d->updateDepth == 0)
        viewport()->update();
}

int HtmlGrid::rowHeight(int row) const
{
    if (row < 0 || row >= rowCount())
        return 0;
    d->checkPictures();
    d->fitRow(row);
    return d->rows[size_t(row)].height;
}

void HtmlGrid::autoSizeRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    d->invalidateRow(row);
    d->fitRow(row);
    d->changed();
}

void HtmlGrid::beginUpdate()
{
    ++d->updateDepth;
}

void HtmlGrid::endUpdate()
{
    Q_ASSERT(d->updateDepth > 0);
    if (d->updateDepth > 0 && --d->updateDepth == 0)
        d->changed();
}

bool HtmlGrid::updating() const
{
    return d->updateDepth > 0;
}

int HtmlGrid::currentRow() const
{
    return d->currentRow;
}

void HtmlGrid::setCurrentRow(int row)
{
    d->currentRow = row >= 0 && row < rowCount() ? row : -1;
}

int HtmlGrid::rowAt(const QPoint &viewportPos) const
{
    return d->rowAtContentY(viewportPos.y() + verticalScrollBar()->value());
}

QString HtmlGrid::anchorAt(const QPoint &viewportPos) const
{
    d->fitVisible();
    const int row = rowAt(viewportPos);
    if (row < 0 || viewportPos.x() < 0 || viewportPos.x() >= d->width())
        return QString();
    const int top = d->tops[size_t(row)] - verticalScrollBar()->value();
    MiniHtmlCell *cell = d->cellFor(row);
    return cell->anchorAt(QPointF(viewportPos.x(), viewportPos.y() - top));
}

void HtmlGrid::scrollToRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    // The target and the rows that will share the viewport above it get their real heights
    // first, so that the target lands where it is meant to.
    const int page = viewport()->height();
    d->checkPictures();
    d->fitRow(row);
    for (int above = row - 1, filled = 0; above >= 0 && filled < page; --above) {
        d->fitRow(above);
        filled += d->rows[size_t(above)].height;
    }
    d->ensureTops();
    d->updateScrollBars();
    const int top = d->tops[size_t(row)];
    const int bottom = top + d->rows[size_t(row)].height;
    const int value = verticalScrollBar()->value();
    if (top < value || bottom - top > page)
        d->scrollTo(top);
    else if (bottom > value + page)
        d->scrollTo(bottom - page);
}

HtmlGridContent HtmlGrid::saveContent() const
{
    HtmlGridContent content;
    content.reserve(d->rows.size());
    for (const Private::Row &r : d->rows)
        content.push_back(HtmlGridRow{r.html, r.data, r.background});
    return content;
}

void HtmlGrid::restoreContent(const HtmlGridContent &content)
{
    beginUpdate();
    clear();
    d->insertRows(0, int(content.size()));
    for (size_t i = 0; i < content.size(); ++i) {
        Private::Row &r = d->rows[i];
        r.html = content[i].html;
        r.data = content[i].data;
        r.background = content[i].background;
    }
    endUpdate();
}

void HtmlGrid::print(QPrinter *printer) const
{
    if (!printer)
        return;
    QPainter painter;
    if (!painter.begin(printer))
        return;
    // Cells are laid out for the printer (its dpi), at the screen column width scaled to dpi; the
    // painter then maps that width onto the page width.
    const qreal pageWidth = painter.device()->width();
    const qreal pageHeight = painter.device()->height();
    const qreal dpiScale = printer->logicalDpiY() / 96.0;
    MiniHtmlStyle style = d->style();
    const qreal layoutWidth = style.width * dpiScale;
    const qreal toPage = pageWidth / layoutWidth;
    MiniHtmlCell cell;
    qreal y = 0;
    for (const Private::Row &r : d->rows) {
        cell.setContent(r.html, style, printer);
        const qreal height = qMax(cell.height(), d->defaultRowHeight * dpiScale) * toPage;
        if (y > 0 && y + height > pageHeight) {
            printer->newPage();
            y = 0;
        }
        // A row taller than a page goes on in slices, one page each.
        qreal done = 0;
        while (done < height) {
            const qreal slice = qMin(height - done, pageHeight - y);
            painter.save();
            painter.setClipRect(QRectF(0, y, pageWidth, slice));
            painter.translate(0, y - done);
            painter.scale(toPage, toPage);
            if (r.background.isValid())
                painter.fillRect(QRectF(0, 0, layoutWidth, height / toPage), r.background);
            cell.paint(&painter, QPointF(0, 0), QRectF(0, done / toPage, layoutWidth, slice / toPage));
            painter.restore();
            done += slice;
            y += slice;
            if (done < height) {
                printer->newPage();
                y = 0;
            }
        }
    }
    painter.end();
}

void HtmlGrid::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QRect area = event->rect();
    painter.fillRect(area, Qt::white);
    if (d->rows.empty())
        return;
    d->fitVisible();
    d->updateScrollBars();
    if (d->fitCursor < rowCount() && !d->fitTimer.isActive())
        d->fitTimer.start();
    const int scroll = verticalScrollBar()->value();
    const int width = d->width();
    int row = d->rowAtContentY(scroll + area.top());
    if (row < 0)
        return;
    for (; row < rowCount(); ++row) {
        const int top = d->tops[size_t(row)] - scroll;
        if (top > area.bottom())
            break;
        const int height = d->rows[size_t(row)].height;
        const QRect rowRect(0, top, width, height);
        if (d->rows[size_t(row)].background.isValid())
            painter.fillRect(rowRect, d->rows[size_t(row)].background);
        MiniHtmlCell *cell = d->cellFor(row);
        const QRect visible = rowRect.intersected(area);
        if (!visible.isEmpty())
            cell->paint(&painter, rowRect.topLeft(), QRectF(visible.translated(-rowRect.topLeft())));
    }
}

void HtmlGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (d->columnWidthSetting == 0)
        d->invalidateLayout();
    d->changed();
}

void HtmlGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    const int row = rowAt(pos);
    if (row >= 0)
        setCurrentRow(row);
    const QString anchor = anchorAt(pos);
    // The handlers may rebuild the grid; nothing here touches the rows afterwards.
    if (!anchor.isEmpty())
        emit anchorClicked(anchor);
    else if (row >= 0)
        emit rowClicked(row);
}

void HtmlGrid::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const bool onAnchor = !anchorAt(pos).isEmpty();
    if (onAnchor != d->overAnchor) {
        d->overAnchor = onAnchor;
        if (onAnchor)
            viewport()->setCursor(Qt::PointingHandCursor);
        else
            viewport()->unsetCursor();
    }
    emit mouseMoved(pos);
}

void HtmlGrid::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept(); // presses did all the work
}

void HtmlGrid::keyPressEvent(QKeyEvent *event)
{
    const int n = rowCount();
    int row = d->currentRow;
    int target = -2;
    switch (event->key()) {
    case Qt::Key_Up:
        target = row < 0 ? 0 : qMax(0, row - 1);
        break;
    case Qt::Key_Down:
        target = row < 0 ? 0 : qMin(n - 1, row + 1);
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = n - 1;
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const int page = viewport()->height();
        const int sign = event->key() == Qt::Key_PageUp ? -1 : 1;
        d->ensureTops();
        const int from = row >= 0 ? d->tops[size_t(row)] : verticalScrollBar()->value();
        target = d->rowAtContentY(qBound(0, from + sign * page, qMax(0, d->totalHeight() - 1)));
        if (target < 0)
            target = sign < 0 ? 0 : n - 1;
        break;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (row >= 0)
            emit rowActivated(row);
        return;
    default:
        emit keyPressed(event->key(), event->modifiers());
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    if (n > 0 && target >= 0) {
        setCurrentRow(target);
        scrollToRow(target);
    }
}

void HtmlGrid::contextMenuEvent(QContextMenuEvent *event)
{
    QPoint global = event->globalPos();
    if (event->reason() == QContextMenuEvent::Mouse) {
        const int row = rowAt(event->pos());
        if (row >= 0)
            setCurrentRow(row);
    } else if (d->currentRow >= 0) {
        d->ensureTops();
        const int top = d->tops[size_t(d->currentRow)] - verticalScrollBar()->value();
        global = viewport()->mapToGlobal(QPoint(4, qBound(0, top + 4, viewport()->height())));
    }
    emit contextMenuRequested(global);
}

void HtmlGrid::wheelEvent(QWheelEvent *event)
{
    QScrollBar *bar = verticalScrollBar();
    int delta = 0;
    if (!event->pixelDelta().isNull())
        delta = -event->pixelDelta().y();
    else
        delta = -event->angleDelta().y() * kWheelStep / 120;
    if (delta == 0) {
        event->ignore();
        return;
    }
    event->accept();
    if (!event->pixelDelta().isNull()) {
        d->scrollTo(bar->value() + delta);
        return;
    }
    // Notches glide: each one extends the running animation's goal.
    const int from = bar->value();
    const int goalBefore = d->scrollAnimation.state() == QAbstractAnimation::Running
        ? d->scrollAnimation.endValue().toInt()
        : from;
    const int goal = qBound(bar->minimum(), goalBefore + delta, bar->maximum());
    d->scrollAnimation.stop();
    if (goal == from)
        return;
    d->scrollAnimation.setStartValue(from);
    d->scrollAnimation.setEndValue(goal);
    d->scrollAnimation.start();
}
