// FirstPaintHook: the first paint event of the watched widget, then a queued call.

#include "FirstPaintHook.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

void FirstPaintHook::install(QWidget *watched, std::function<void()> then)
{
    watched->installEventFilter(new FirstPaintHook(watched, std::move(then)));
}

FirstPaintHook::FirstPaintHook(QWidget *watched, std::function<void()> then)
    : QObject(watched)
    , m_then(std::move(then))
{
}

bool FirstPaintHook::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && !m_seen) {
        m_seen = true;
        // After the paint handler has run and the picture is out; the hook's own timer dies with
        // it, so nothing runs once the widget is gone.
        QTimer::singleShot(0, this, [this] {
            const std::function<void()> then = std::move(m_then);
            deleteLater();
            then();
        });
    }
    return QObject::eventFilter(watched, event);
}
