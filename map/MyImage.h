#pragma once
// TMyImage: the base of the map's drawing controls (the map control and the overview map). A
// control built on it owns one picture in its own pixels and shows it by drawing it at (0, 0);
// it never erases its background first and it takes every key, arrows and Tab included, so the
// arrow keys reach the map instead of moving the focus.
//
// It is a mix-in beside QWidget (the control class derives from both, QWidget first), so the
// control keeps QWidget as its direct widget base.

#include <QImage>
#include <QSize>

class QPaintEvent;
class QWidget;

class TMyImage
{
public:
    // The control's size right after creation, in pixels.
    static constexpr int InitialWidth = 305;
    static constexpr int InitialHeight = 305;
    // What the control answers when the focus machinery asks which keys it wants: arrows (1),
    // all keys (4) and characters (128).
    static constexpr int DialogCode = 133;

    // The owned picture (control pixels).
    QImage &Picture() { return m_picture; }
    const QImage &Picture() const { return m_picture; }

protected:
    TMyImage() = default;
    ~TMyImage() = default;
    TMyImage(const TMyImage &) = delete;
    TMyImage &operator=(const TMyImage &) = delete;

    // Gives the control its initial size and attributes: opaque painting (no background
    // erase) and a strong keyboard focus.
    static void initControl(QWidget &control);
    // Draws the picture at (0, 0) into the part of the control that `event` asks for.
    void paintPicture(QWidget &control, QPaintEvent *event) const;
    // The answer to a Tab / Backtab focus move: the key is kept by the control.
    static bool keepsFocusKeys() { return (DialogCode & 4) != 0; }

private:
    QImage m_picture;
};
