#pragma once
// TSmallPreView: the overview of the whole map. It only shows the picture its linked map control
// renders for it (TKartoid::PaintSmallView, UpdateSmallView) with the main view's frame, and
// turns presses and drags of the left button into moves of the main view (OverviewGoto).
// Pixels here are overview pixels (MapViewport.h).

#include "MapTypes.h"
#include "MyImage.h"

#include <QWidget>

#include <functional>

class TKartoid;

class TSmallPreView : public QWidget, public TMyImage
{
    Q_OBJECT

public:
    explicit TSmallPreView(QWidget *parent = nullptr);
    ~TSmallPreView() override;

    // The map control that renders for this overview (set through TKartoid::setSmallView).
    TKartoid *Kartoid() const { return m_kartoid; }

    // Colour of the frame and the cross (TColor, white by default); setting it redraws the frame.
    int32_t Color() const { return m_color; }
    void setColor(int32_t color);
    // A positive value replaces the map's ObjectView while the overview is rendered (pixels);
    // values below 0 are ignored; setting it renders the overview again.
    int ObjectView() const { return m_objectView; }
    void setObjectView(int pixels);
    // Decides which objects the overview shows (the map's own filter is off for it).
    std::function<void(const TXemMapObjectMem &object, bool &visible)> OnFilteredObject;

    bool Dragging() const { return m_dragging; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    friend class TKartoid;
    void moveMainView(QPoint pixel);

    TKartoid *m_kartoid = nullptr;
    int32_t m_color = 0xFFFFFF;
    int m_objectView = 0;
    bool m_dragging = false;
};
