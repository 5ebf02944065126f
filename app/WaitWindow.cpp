/*
 * Builds a frameless window whose whole content is one drawn picture, used both for the label and
 * for the window's fixed size. The caller shows it with showCentred before starting long work.
 */
#include "WaitWindow.h"

#include <QApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

TWaitWindow::TWaitWindow(QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // The window appears without taking the keyboard focus.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto *label = new QLabel(this);
    label->setPixmap(picture());
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    setFixedSize(picture().size());
}

QPixmap TWaitWindow::picture()
{
    QPixmap pixmap(320, 90);
    pixmap.fill(QColor(255, 255, 255));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(70, 111, 230), 3));
    // The 3-pixel pen is centred on the outline, so an inset of 1.5 keeps the border within the
    // 320 x 90 picture.
    p.drawRect(QRectF(1.5, 1.5, 317, 87));
    QFont font(QStringLiteral("Tahoma"), 12, QFont::Bold);
    p.setFont(font);
    p.setPen(QColor(37, 84, 199));
    p.drawText(QRect(0, 14, 320, 30), Qt::AlignCenter, QStringLiteral("Подождите, пожалуйста..."));
    font.setBold(false);
    font.setPointSize(10);
    p.setFont(font);
    p.setPen(QColor(60, 60, 60));
    p.drawText(QRect(0, 46, 320, 30), Qt::AlignCenter, QStringLiteral("Идёт открытие базы данных"));
    return pixmap;
}

void TWaitWindow::showCentred()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    show();
    // Handles pending events now, as the caller's work may keep the event loop waiting.
    QApplication::processEvents();
}
