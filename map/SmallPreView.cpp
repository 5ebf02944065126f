/*
 * Shows a picture that the linked map control renders and sends pointer positions back to it as
 * moves of the main view. A change of size or object view asks for PaintSmallView and then
 * UpdateSmallView, a new colour or a move for UpdateSmallView alone. Without a linked control the
 * setters only store their value.
 */
#include "SmallPreView.h"

#include "Kartoid.h"

#include <QMouseEvent>

TSmallPreView::TSmallPreView(QWidget *parent)
    : QWidget(parent)
{
    initControl(*this);
    // Must follow initControl(), which sets a strong focus policy; a click here then leaves the
    // keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

TSmallPreView::~TSmallPreView()
{
    if (m_kartoid)
        m_kartoid->setSmallView(nullptr);
}

void TSmallPreView::setColor(int32_t color)
{
    if (m_color == color)
        return;
    m_color = color;
    if (m_kartoid)
        m_kartoid->UpdateSmallView();
}

void TSmallPreView::setObjectView(int pixels)
{
    if (pixels < 0 || pixels == m_objectView)
        return;
    m_objectView = pixels;
    if (m_kartoid) {
        m_kartoid->PaintSmallView();
        m_kartoid->UpdateSmallView();
    }
}

void TSmallPreView::paintEvent(QPaintEvent *event)
{
    paintPicture(*this, event);
}

void TSmallPreView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_kartoid) {
        m_kartoid->PaintSmallView();
        m_kartoid->UpdateSmallView();
    }
}

void TSmallPreView::moveMainView(QPoint pixel)
{
    if (!m_kartoid)
        return;
    // OverviewGoto takes the vertical coordinate first.
    m_kartoid->OverviewGoto(pixel.y(), pixel.x());
    m_kartoid->UpdateSmallView();
}

void TSmallPreView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    moveMainView(event->position().toPoint());
}

void TSmallPreView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    moveMainView(event->position().toPoint());
    // Draws at once instead of queueing a paint, so the frame keeps up with the drag.
    repaint();
}

void TSmallPreView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
}
