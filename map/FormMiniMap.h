#pragma once
// TFormMiniMap: the floating "Миникарта" window: a small tool window, always on top, slightly
// see-through, filled by one overview (SmallPreView1) of the map it is made for. Route lines are
// left out of the overview. Closing it tells its owner (OnClose), which resets its button.

#include <QPointer>
#include <QWidget>

#include <functional>

class TKartoid;
class TSmallPreView;

class TFormMiniMap : public QWidget
{
    Q_OBJECT

public:
    // Map category of route lines, which the overview leaves out.
    static constexpr int RouteLineCategory = 69;
    // Client area in pixels.
    static constexpr int ClientWidth = 210;
    static constexpr int ClientHeight = 169;

    // `leftX` is the global x of the window's left edge (10 pixels right of the main window's
    // left tool strip); the window stands 235 pixels above the bottom of the screen.
    TFormMiniMap(QWidget *owner, TKartoid *map, int leftX);
    ~TFormMiniMap() override;

    TSmallPreView *SmallPreView1 = nullptr;
    std::function<void()> OnClose;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QPointer<TKartoid> m_map;
};
