#pragma once
// Small widgets of the main window: the status-bar ticker area and the placeholder shown in a
// side-panel host for a section whose frame is not part of this build.

#include <QFrame>
#include <QImage>
#include <QWidget>

class TForm1;

// ImageScroll: the ticker's paint box. It draws the ticker picture at the data module's TickerX
// on white and hands mouse presses, moves and releases to the main window (dragging).
class TickerView : public QWidget
{
public:
    TickerView(TForm1 *form, QWidget *parent);

    // The ticker text drawn once: white, bold, RGB 70, 111, 230, `width` x height of the view.
    void buildPicture(const QString &text, int width);
    const QImage &picture() const { return m_picture; }
    void setTickerX(int x);
    int tickerX() const { return m_x; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TForm1 *m_form;
    QImage m_picture;
    int m_x = 0;
};

// A host filler for a section that is not built yet: its name and a short line, centred.
class PlaceholderFrame : public QFrame
{
public:
    PlaceholderFrame(const QString &title, const QString &text, QWidget *parent = nullptr);
};
