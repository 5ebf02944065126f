// Instruments and mouse/key input of the map control.

#include "Kartoid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

void TKartoid::mousePressEvent(QMouseEvent *event) { QWidget::mousePressEvent(event); }
void TKartoid::mouseMoveEvent(QMouseEvent *event) { QWidget::mouseMoveEvent(event); }
void TKartoid::mouseReleaseEvent(QMouseEvent *event) { QWidget::mouseReleaseEvent(event); }
void TKartoid::mouseDoubleClickEvent(QMouseEvent *event) { QWidget::mouseDoubleClickEvent(event); }
void TKartoid::keyPressEvent(QKeyEvent *event) { QWidget::keyPressEvent(event); }
void TKartoid::enterEvent(QEnterEvent *event) { QWidget::enterEvent(event); }
void TKartoid::leaveEvent(QEvent *event) { QWidget::leaveEvent(event); }
void TKartoid::wheelEvent(QWheelEvent *event) { QWidget::wheelEvent(event); }

void TKartoid::paintMeasureLine(QPainter &) {}
void TKartoid::paintHints(QPainter &) {}
void TKartoid::paintControlOverlays(QPainter &) {}
