#pragma once
// TFormMiniMap: the floating "Миникарта" window: a small tool window, always on top, slightly
// see-through, filled by one overview (SmallPreView1) of the map it is made for. Route lines are
// left out of the overview. Closing it tells its owner (OnClose), which resets its button.
//
// The window carries its own narrow caption ("Миникарта" and a close button) instead of the
// window manager's, whose title would not fit its width; the caption drags the window. It stays
// beside its owner: when the owner moves or changes size, the window keeps its place relative to
// the owner's bottom-left corner, inside the owner's frame.

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;
class TKartoid;
class TSmallPreView;

class TFormMiniMap : public QWidget
{
    Q_OBJECT

public:
    // Map category of route lines, which the overview leaves out.
    static constexpr int RouteLineCategory = 69;
    // Size of the overview in pixels.
    static constexpr int ClientWidth = 210;
    static constexpr int ClientHeight = 169;

    // `leftX` is the global x of the window's left edge (10 pixels right of the main window's
    // left tool strip); the window stands 235 pixels above the bottom of the screen.
    TFormMiniMap(QWidget *owner, TKartoid *map, int leftX);
    ~TFormMiniMap() override;

    TSmallPreView *SmallPreView1 = nullptr;
    QLabel *Caption = nullptr;          // "Миникарта"
    QToolButton *CloseButton = nullptr;
    std::function<void()> OnClose;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Moves the window to its place beside the owner.
    void keepBesideOwner();

    QPointer<TKartoid> m_map;
    QPointer<QWidget> m_owner;
    // The window's top-left corner relative to the owner's bottom-left corner.
    QPoint m_offset;
    bool m_placing = false; // the window is being moved by keepBesideOwner
};
