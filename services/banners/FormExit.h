#pragma once
// TFormExit: the exit window. Borderless, centred, 265 x 297, a background picture, the exit
// banner `Image2` (236 x 200) and a progress bar that runs for about five seconds; then the
// window closes by itself. Escape or a click on the label strip at the top closes it earlier, a
// click on the banner opens the advertiser's article.

#include <QDialog>
#include <QTimer>
#include <functional>

class QLabel;
class QProgressBar;

class TFormExit : public QDialog
{
    Q_OBJECT

public:
    explicit TFormExit(QWidget *parent = nullptr);

    QLabel *Image2 = nullptr;
    QLabel *LabelStrip = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QTimer Timer1; // 100 ms
    int Counter = 0;
    bool CloseRequested = false;
    // Firm of the banner (0: none) and what a click on the banner does with it.
    int BannerLink = 0;
    std::function<void(int link)> OnBannerClick;

    // One tick of the timer: the counter grows by 200, the bar shows counter div 100, and the
    // window closes once the user asked for it or the counter passed 10000 (the 51st tick).
    void TimerTick();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
