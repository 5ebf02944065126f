#pragma once
// FirstPaintHook: runs a function once, on the turn of the event loop after the widget it watches
// has been painted for the first time; then it deletes itself. Work that is not needed for the
// first picture waits for it this way.

#include <QObject>
#include <functional>

class QWidget;

class FirstPaintHook : public QObject
{
public:
    // The hook belongs to `watched` and goes with it; `then` is not run when the widget is
    // destroyed before it was painted.
    static void install(QWidget *watched, std::function<void()> then);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FirstPaintHook(QWidget *watched, std::function<void()> then);

    std::function<void()> m_then;
    bool m_seen = false;
};
