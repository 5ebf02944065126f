/*
 * Shows a small farewell window with a banner and closes it after about five seconds. Timer1
 * drives the progress bar and the closing: Escape and a click on the strip only raise
 * CloseRequested, and a tick acts on it. A click on the banner goes to the callback and raises no
 * close request.
 */
#include "FormExit.h"

#include "Pictures.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>

namespace {

constexpr int kWidth = 265;
constexpr int kHeight = 297;
// Each tick adds 200 and the bar shows a hundredth of the sum: 2 after the first tick, 100 after
// the 50th. 10000 is not above the limit, so the 51st tick closes, about 5.1 s after the start.
constexpr int kStep = 200;
constexpr int kLimit = 10000;

} // namespace

TFormExit::TFormExit(QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
{
    setObjectName(QStringLiteral("FormExit"));
    setFixedSize(kWidth, kHeight);
    setWindowTitle(QStringLiteral("Градник"));
    setModal(true);

    LabelStrip = new QLabel(QStringLiteral("Градник — до свидания!"), this);
    LabelStrip->setObjectName(QStringLiteral("LabelStrip"));
    LabelStrip->setGeometry(0, 0, kWidth, 34);
    LabelStrip->setAlignment(Qt::AlignCenter);
    LabelStrip->setCursor(Qt::PointingHandCursor);
    LabelStrip->setToolTip(QStringLiteral("Закрыть"));
    LabelStrip->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 13px;"));
    LabelStrip->installEventFilter(this);

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    // (265 - 236) / 2 gives 14, the left margin of the progress bar too.
    Image2->setGeometry((kWidth - 236) / 2, 44, 236, 200);
    Image2->setAlignment(Qt::AlignCenter);
    Image2->setCursor(Qt::PointingHandCursor);
    Image2->installEventFilter(this);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(14, kHeight - 30, kWidth - 28, 8);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setStyleSheet(
        QStringLiteral("QProgressBar { background: rgba(255,255,255,60); border: none; border-radius: 4px; }"
                       "QProgressBar::chunk { background: #F08A24; border-radius: 4px; }"));

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }

    Timer1.setInterval(100);
    connect(&Timer1, &QTimer::timeout, this, &TFormExit::TimerTick);
    Counter = 0;
    Timer1.start();
}

void TFormExit::TimerTick()
{
    Counter += kStep;
    // On the last tick this is 102, which is outside the range, so QProgressBar ignores it.
    ProgressBar1->setValue(Counter / 100);
    // Waiting clicks and keys are handled here, so a close request among them already counts in
    // the check below.
    QCoreApplication::processEvents();
    if (CloseRequested || Counter > kLimit) {
        Timer1.stop();
        accept();
    }
}

void TFormExit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // The event ends here, because QDialog would answer Escape with an immediate reject().
        CloseRequested = true;
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFormExit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == LabelStrip)
            CloseRequested = true;
        else if (watched == Image2 && BannerLink != 0 && OnBannerClick)
            OnBannerClick(BannerLink);
    }
    return QDialog::eventFilter(watched, event);
}

void TFormExit::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, pictures::splashBackground(size()));
}
