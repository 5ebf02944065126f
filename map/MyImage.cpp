/*
 * Prepares a widget for showing a ready picture and, on each paint event, draws just the part of
 * it that needs repainting.
 */
#include "MyImage.h"

#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

void TMyImage::initControl(QWidget &control)
{
    control.resize(InitialWidth, InitialHeight);
    control.setAttribute(Qt::WA_OpaquePaintEvent);
    control.setAttribute(Qt::WA_NoSystemBackground);
    control.setAutoFillBackground(false);
    control.setFocusPolicy(Qt::StrongFocus);
}

void TMyImage::paintPicture(QWidget &control, QPaintEvent *event) const
{
    if (m_picture.isNull())
        return;
    QPainter painter(&control);
    const QRect rect = event ? event->rect() : control.rect();
    // One rectangle serves as source and target position, keeping the picture's origin at the
    // control's corner.
    painter.drawImage(rect.topLeft(), m_picture, rect);
}
