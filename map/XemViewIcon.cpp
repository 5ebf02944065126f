/*
 * Lays a library's icons out as a scrollable grid of cells and keeps one of them selected. The
 * state is the first visible index plus the selected index and its name, which change together.
 * Painting walks the visible cells from the first index on, and the mouse handler maps a pixel
 * back to an index with the same cell pitch. Keys and the index and name setters go through
 * setNomerSelect, which clamps, scrolls, repaints and then reports a click. Changed options,
 * resizes and library changes end in rebuild, which realigns the scroll position to the current
 * column count.
 */
#include "XemViewIcon.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace {

Qt::BrushStyle qtBrushStyle(int style)
{
    switch (style) {
    case 1: return Qt::NoBrush;
    case 2: return Qt::HorPattern;
    case 3: return Qt::VerPattern;
    case 4: return Qt::FDiagPattern;
    case 5: return Qt::BDiagPattern;
    case 6: return Qt::CrossPattern;
    case 7: return Qt::DiagCrossPattern;
    default: return Qt::SolidPattern;
    }
}

// Frame3D: one-pixel bevel on the rectangle's edge.
void drawFrame3D(QPainter &painter, const QRect &r, const QColor &topLeft, const QColor &bottomRight)
{
    painter.setPen(QPen(topLeft, 0));
    painter.drawLine(r.left(), r.bottom(), r.left(), r.top());
    painter.drawLine(r.left(), r.top(), r.right(), r.top());
    painter.setPen(QPen(bottomRight, 0));
    painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
    painter.drawLine(r.right(), r.bottom(), r.left(), r.bottom());
}

} // namespace

// Takes over the values only: m_changed stays that of this object's picker, and set calls it if
// anything differs.
TXemViewOptions &TXemViewOptions::operator=(const TXemViewOptions &other)
{
    set(other.m_values);
    return *this;
}

void TXemViewOptions::set(const Values &values)
{
    if (values == m_values)
        return;
    // Stored before the call, because the picker's rebuild reads the new cell sizes back from
    // here.
    m_values = values;
    if (m_changed)
        m_changed();
}

void TXemViewOptions::setXSizeThumbnail(int value)
{
    Values v = m_values;
    // A floor of 1, with the step at 0 or more, keeps the divisor in Columns() from reaching zero.
    v.xSize = std::max(1, value);
    set(v);
}

void TXemViewOptions::setYSizeThumbnail(int value)
{
    Values v = m_values;
    v.ySize = std::max(1, value);
    set(v);
}

void TXemViewOptions::setStepThumbnail(int value)
{
    Values v = m_values;
    v.step = std::max(0, value);
    set(v);
}

void TXemViewOptions::setSizeBorder(int value)
{
    Values v = m_values;
    v.border = std::max(0, value);
    set(v);
}

void TXemViewOptions::setColorSelect(int32_t value)
{
    Values v = m_values;
    v.colorSelect = value;
    set(v);
}

void TXemViewOptions::setStyleBrushSelect(int value)
{
    Values v = m_values;
    v.brushStyle = value;
    set(v);
}

void TXemViewOptions::setGrid3DStyle(TXem3DStyle value)
{
    Values v = m_values;
    v.style3D = value;
    set(v);
}

TXemViewIcon::TXemViewIcon(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    m_options.m_changed = [this] { rebuild(); };
}

TXemViewIcon::~TXemViewIcon()
{
    if (m_xemIcon)
        m_xemIcon->DetachClient(this);
}

void TXemViewIcon::setXemIcon(TXemIcon *icons)
{
    if (icons == m_xemIcon)
        return;
    if (m_xemIcon)
        m_xemIcon->DetachClient(this);
    m_xemIcon = icons;
    if (m_xemIcon)
        m_xemIcon->AttachClient(this);
    // The library name and the selected index survive the change of component; this clamps the
    // index and reads the icon name anew.
    iconLibrariesChanged();
}

void TXemViewIcon::setNameLib(const QString &name)
{
    const QString upper = cp1251::upper(name.trimmed());
    if (upper == m_nameLib)
        return;
    // Kept even without a component, so that setXemIcon can show this library later.
    m_nameLib = upper;
    if (!m_xemIcon)
        return;
    m_firstVisible = 0;
    m_nomerSelect = 0;
    m_namePic = m_xemIcon->IconName(m_nameLib, 0);
    rebuild();
}

void TXemViewIcon::setNamePic(const QString &name)
{
    if (!m_xemIcon)
        return;
    const int index = m_xemIcon->IconIndex(m_nameLib, name);
    if (index >= 0)
        setNomerSelect(index);
}

void TXemViewIcon::setNomerSelect(int index)
{
    const int count = iconCount();
    // The inner max keeps the upper bound at 0 for an empty library, as clamp needs its bounds in
    // order.
    m_nomerSelect = std::clamp(index, 0, std::max(0, count - 1));
    if (count == 0) {
        m_namePic.clear();
        update();
        return;
    }
    // Scrolling comes before fireClick, which works out the cell from the first visible index.
    scrollTo(m_nomerSelect);
    m_namePic = m_xemIcon->IconName(m_nameLib, m_nomerSelect);
    update();
    fireClick(m_nomerSelect);
}

void TXemViewIcon::setColor(int32_t color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

int TXemViewIcon::Columns() const
{
    // Whole cells only, each counted with its gap: 100 pixels at 30 + 1 give 3 columns. A widget
    // narrower than one cell gives 0, so callers must check before dividing.
    return width() / (m_options.XSizeThumbnail() + m_options.StepThumbnail());
}

int TXemViewIcon::Rows() const
{
    return height() / (m_options.YSizeThumbnail() + m_options.StepThumbnail());
}

QRect TXemViewIcon::cellRect(int column, int row) const
{
    return QRect(column * (m_options.XSizeThumbnail() + m_options.StepThumbnail()),
                 row * (m_options.YSizeThumbnail() + m_options.StepThumbnail()), m_options.XSizeThumbnail(),
                 m_options.YSizeThumbnail());
}

QSize TXemViewIcon::sizeHint() const
{
    return QSize(8 * (m_options.XSizeThumbnail() + m_options.StepThumbnail()),
                 4 * (m_options.YSizeThumbnail() + m_options.StepThumbnail()));
}

int TXemViewIcon::iconCount() const
{
    return m_xemIcon ? m_xemIcon->IconCount(m_nameLib) : 0;
}

void TXemViewIcon::rebuild()
{
    const int columns = Columns();
    // The column count may have changed: first index 10 with 4 columns goes back to 8, the start
    // of its row.
    if (columns > 0)
        m_firstVisible -= m_firstVisible % columns;
    scrollTo(m_nomerSelect);
    update();
}

// Moves by whole rows and only as far as needed. With 4 columns, 3 rows and first index 0, icon 14
// lies past the 12 visible ones, so the first index becomes (3 - 3 + 1) * 4 = 4 and the icon lands
// in the bottom row.
void TXemViewIcon::scrollTo(int index)
{
    const int columns = Columns();
    const int rows = Rows();
    if (columns <= 0 || rows <= 0)
        return;
    if (index < m_firstVisible)
        m_firstVisible = index - index % columns;
    else if (index >= m_firstVisible + columns * rows)
        m_firstVisible = (index / columns - rows + 1) * columns;
}

void TXemViewIcon::fireClick(int index)
{
    if (!OnClickThumbnail)
        return;
    const int columns = Columns();
    int column = 0;
    int row = 0;
    if (columns > 0) {
        column = (index - m_firstVisible) % columns;
        row = (index - m_firstVisible) / columns;
    }
    OnClickThumbnail(column, row, m_nameLib, m_namePic, index);
}

void TXemViewIcon::iconLibrariesChanged()
{
    const int count = iconCount();
    // The selection keeps its index, not its name: index 9 in a library cut to 5 icons becomes 4.
    m_nomerSelect = std::clamp(m_nomerSelect, 0, std::max(0, count - 1));
    m_namePic = count > 0 ? m_xemIcon->IconName(m_nameLib, m_nomerSelect) : QString();
    if (m_firstVisible >= count)
        m_firstVisible = 0;
    rebuild();
}

void TXemViewIcon::iconComponentDestroyed()
{
    // Cleared without a detach, since the component is already going; the destructor then skips
    // its own detach too.
    m_xemIcon = nullptr;
    m_firstVisible = 0;
    m_nomerSelect = 0;
    m_namePic.clear();
    update();
}

void TXemViewIcon::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    rebuild();
}

void TXemViewIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colorFromTColor(m_color));
    const int columns = Columns();
    const int rows = Rows();
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            drawCell(painter, column, row, m_firstVisible + row * columns + column);
    }
}

void TXemViewIcon::drawCell(QPainter &painter, int column, int row, int index)
{
    const QRect cell = cellRect(column, row);
    const QColor light = colorFromTColor(kClBtnHighlight);
    const QColor shadow = colorFromTColor(kClBtnShadow);
    if (m_options.Grid3DStyle() == xemRaised)
        drawFrame3D(painter, cell, light, shadow);
    else
        drawFrame3D(painter, cell, shadow, light);

    const QRect inner = cell.adjusted(1, 1, -1, -1);
    const int count = iconCount();
    // Cells past the last icon keep just their frame. Without a component the count is 0, so this
    // also guards the m_xemIcon call below.
    if (index >= count)
        return;
    if (index == m_nomerSelect) {
        const Qt::BrushStyle style = qtBrushStyle(m_options.StyleBrushSelect());
        if (style != Qt::NoBrush)
            painter.fillRect(inner, QBrush(colorFromTColor(m_options.ColorSelect()), style));
    }

    const QImage *picture = m_xemIcon->GetPictureByIndex(m_nameLib, index);
    if (!picture || picture->isNull())
        return;
    const int border = m_options.SizeBorder();
    const QRect area = cell.adjusted(border, border, -border, -border);
    if (area.width() <= 0 || area.height() <= 0)
        return;
    // Stretch into the area keeping the aspect, centred.
    const double scale = std::min(double(area.width()) / picture->width(), double(area.height()) / picture->height());
    const QSizeF size(picture->width() * scale, picture->height() * scale);
    // With the default cell of 30 and border of 5 the area is 20 x 20. A 40 x 20 picture gets
    // scale 0.5, becomes 20 x 10 and starts 5 pixels below the area's top.
    const QRectF target(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2,
                        size.width(), size.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(target, *picture);
}

void TXemViewIcon::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    const int columns = Columns();
    const int rows = Rows();
    if (columns <= 0 || rows <= 0)
        return;
    const QPoint pos = event->position().toPoint();
    // A press in a gap counts for the cell before it. The clamp gives the strip beyond the last
    // whole column to that column: with 3 columns at pitch 31, x = 95 yields 3 and becomes 2.
    const int column = std::clamp(pos.x() / (m_options.XSizeThumbnail() + m_options.StepThumbnail()), 0, columns - 1);
    const int row = std::clamp(pos.y() / (m_options.YSizeThumbnail() + m_options.StepThumbnail()), 0, rows - 1);
    const int index = m_firstVisible + row * columns + column;
    if (index >= iconCount())
        return;
    m_nomerSelect = index;
    m_namePic = m_xemIcon->IconName(m_nameLib, index);
    update();
    fireClick(index);
}

void TXemViewIcon::keyPressEvent(QKeyEvent *event)
{
    // At least 1, so Up and Down still move in a widget too narrow for a column. Targets out of
    // range are left to the clamp in setNomerSelect.
    const int columns = std::max(1, Columns());
    switch (event->key()) {
    case Qt::Key_Home: setNomerSelect(0); break;
    case Qt::Key_End: setNomerSelect(iconCount() - 1); break;
    case Qt::Key_Left: setNomerSelect(m_nomerSelect - 1); break;
    case Qt::Key_Right: setNomerSelect(m_nomerSelect + 1); break;
    case Qt::Key_Up: setNomerSelect(m_nomerSelect - columns); break;
    case Qt::Key_Down: setNomerSelect(m_nomerSelect + columns); break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void TXemViewIcon::wheelEvent(QWheelEvent *event)
{
    const int columns = Columns();
    const int rows = Rows();
    if (columns <= 0 || rows <= 0 || event->angleDelta().y() == 0) {
        QWidget::wheelEvent(event);
        return;
    }
    // One row per notch; the last row of icons may rise to the top, no further.
    const int lastRowStart = std::max(0, (iconCount() - 1) / columns * columns);
    const int step = event->angleDelta().y() > 0 ? -columns : columns;
    // The first index moves and the selection stays, so it may leave the view until the next
    // rebuild or key press. With 10 icons in 4 columns the limit is 9 / 4 * 4 = 8.
    m_firstVisible = std::clamp(m_firstVisible + step, 0, lastRowStart);
    update();
    event->accept();
}
