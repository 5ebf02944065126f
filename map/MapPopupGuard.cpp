#include "MapPopupGuard.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

MapPopupGuard::MapPopupGuard(QWidget *map, QWidget *popup, std::function<void()> hide, QObject *parent)
    : QObject(parent)
    , m_map(map)
    , m_popup(popup)
    , m_window(map ? map->window() : nullptr)
    , m_hide(std::move(hide))
{
    for (QWidget *w : {m_map.data(), m_popup.data(), m_window.data()})
        if (w)
            w->installEventFilter(this);
    // Windows opening anywhere in the program (dialogs, menus), seen through the application.
    qApp->installEventFilter(this);
    // Another window of the program (or none, another program's) took the focus.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focus) {
        if (m_window && focus != m_window->windowHandle())
            dismiss();
    });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            dismiss();
    });
}

MapPopupGuard::~MapPopupGuard()
{
    qApp->removeEventFilter(this);
    for (QWidget *w : {m_map.data(), m_popup.data(), m_window.data()})
        if (w)
            w->removeEventFilter(this);
}

bool MapPopupGuard::pointerOver(const QWidget *widget) const
{
    return widget && widget->isVisible() && QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()).contains(QCursor::pos());
}

void MapPopupGuard::dismiss()
{
    if (m_popup && m_popup->isVisible() && m_hide)
        m_hide();
}

bool MapPopupGuard::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        // A dialog, another window (a tool window too) or a menu of the program opens; tooltips
        // come and go with the pointer and are left to the pointer's rules.
        if (auto *w = qobject_cast<QWidget *>(watched);
            w && w->isWindow() && w != m_popup && w != m_window && w->windowType() != Qt::ToolTip)
            dismiss();
        break;
    case QEvent::Leave:
        // The hover window opens under the pointer: leaving the map into it keeps it.
        if (watched == m_map && !pointerOver(m_popup))
            dismiss();
        else if (watched == m_popup && !pointerOver(m_map))
            dismiss();
        break;
    case QEvent::WindowBlocked:    // a modal dialog opened over the map's window
    case QEvent::WindowDeactivate: // the window lost the focus
    case QEvent::Hide:
        if (watched == m_window)
            dismiss();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
