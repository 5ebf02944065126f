#pragma once
// TFormZastav: the splash window shown while the main window builds itself. Borderless, on top,
// centred, 634 x 450, slightly transparent, fading in; a progress bar the start-up advances, the
// publication date of the data, four banner places and the button that closes the splash and
// shows the main window.

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class TForm1;
class TTableView;

class TFormZastav : public QWidget
{
    Q_OBJECT

public:
    explicit TFormZastav(QWidget *parent = nullptr);

    QProgressBar *sProgressBar1 = nullptr;
    QLabel *lblDate = nullptr;
    QPushButton *BitBtn1 = nullptr;
    // Banner places BAN1 .. BAN4 (264 x 168 each), hidden while they hold no picture.
    QLabel *BAN[4] = {};
    // Firm ID of the banner in each place (0: none).
    int BannerLink[4] = {};
    // The window BitBtn1 shows, maximised.
    QPointer<TForm1> MainForm;

    // Fills the banner places from the splash banner cursor. The banner places of the program
    // provide the pictures; without them the places stay hidden and the splash shows its title.
    void FillBanners(TTableView *cursor);
    // Centres the window on the primary screen and shows it with its fade-in.
    void showCentred();
    // BitBtn1: hides the splash at the left edge and shows the main window maximised.
    void Continue();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool hasBanners() const;
};
