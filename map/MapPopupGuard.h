#pragma once
// MapPopupGuard: takes a hover window shown over the map (the hint of the object under the
// pointer) away when it no longer belongs there: when the pointer leaves the map other than into
// the hover window itself, when it leaves the hover window other than back onto the map, when a
// dialog, another window or a menu of the program opens, and when the map's window loses the
// focus. The guard only
// watches; `hide` does the hiding (the owner also forgets what it showed).

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

class MapPopupGuard : public QObject
{
    Q_OBJECT

public:
    MapPopupGuard(QWidget *map, QWidget *popup, std::function<void()> hide, QObject *parent = nullptr);
    ~MapPopupGuard() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Calls `hide` while the hover window is shown.
    void dismiss();
    bool pointerOver(const QWidget *widget) const;

    QPointer<QWidget> m_map;
    QPointer<QWidget> m_popup;
    QPointer<QWidget> m_window; // the map's top-level window
    std::function<void()> m_hide;
};
