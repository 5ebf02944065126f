#pragma once
// The window shown while the databases are being opened: borderless, centred on the screen,
// one picture telling the user to wait.

#include <QWidget>

class TWaitWindow : public QWidget
{
    Q_OBJECT

public:
    explicit TWaitWindow(QWidget *parent = nullptr);

    // Shows the window in the middle of the primary screen and lets it paint.
    void showCentred();

    // The picture the window shows (drawn by the program, 320 x 90).
    static QPixmap picture();
};
