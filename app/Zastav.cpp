// TFormZastav: the splash window.

#include "Zastav.h"

#include "Kartoid.h"
#include "MainUnit.h"
#include "Pictures.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>

namespace {

constexpr int kWidth = 634;
constexpr int kHeight = 450;
// About 0.9, the opacity at which the fade-in of showCentred ends.
constexpr qreal kOpacity = 230.0 / 255.0;
constexpr int kBannerWidth = 264;
constexpr int kBannerHeight = 168;

} // namespace

TFormZastav::TFormZastav(QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::SplashScreen)
{
    setObjectName(QStringLiteral("FormZastav"));
    setFixedSize(kWidth, kHeight);
    setWindowTitle(QStringLiteral("Градник"));

    const int bannerTop = 24;
    for (int i = 0; i < 4; ++i) {
        BAN[i] = new QLabel(this);
        BAN[i]->setObjectName(QStringLiteral("BAN%1").arg(i + 1));
        // A 2 x 2 grid centred across the window: i % 2 picks the column, i / 2 the row. The left
        // margin is (634 - 528 - 16) / 2 = 45, so the columns start at x = 45 and 325 and the rows
        // at y = 24 and 204. The lower row ends at y = 372, just above the progress bar at 380.
        BAN[i]->setGeometry((kWidth - 2 * kBannerWidth - 16) / 2 + (i % 2) * (kBannerWidth + 16),
            bannerTop + (i / 2) * (kBannerHeight + 12), kBannerWidth, kBannerHeight);
        BAN[i]->setScaledContents(true);
        BAN[i]->setCursor(Qt::PointingHandCursor);
        // Hidden explicitly, so that showing the window does not show the empty places with it.
        BAN[i]->hide();
    }

    sProgressBar1 = new QProgressBar(this);
    sProgressBar1->setObjectName(QStringLiteral("sProgressBar1"));
    sProgressBar1->setGeometry(40, kHeight - 70, kWidth - 80, 6);
    sProgressBar1->setTextVisible(false);
    sProgressBar1->setRange(0, 12);
    sProgressBar1->setStyleSheet(
        QStringLiteral("QProgressBar { background: rgba(255,255,255,60); border: none; border-radius: 3px; }"
                       "QProgressBar::chunk { background: #F08A24; border-radius: 3px; }"));

    lblDate = new QLabel(this);
    lblDate->setObjectName(QStringLiteral("lblDate"));
    lblDate->setGeometry(40, kHeight - 52, 300, 30);
    lblDate->setStyleSheet(QStringLiteral("color: rgba(255,255,255,200); font-size: 12px;"));

    BitBtn1 = new QPushButton(QStringLiteral("Начать работу"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // Ends at x = 594 like the progress bar, and shares its vertical centre, y = 413, with
    // lblDate.
    BitBtn1->setGeometry(kWidth - 40 - 150, kHeight - 54, 150, 34);
    BitBtn1->setCursor(Qt::PointingHandCursor);
    BitBtn1->setStyleSheet(QStringLiteral(
        "QPushButton { background: #FFFFFF; color: #164F99; border: none; border-radius: 6px; font-weight: bold; "
        "font-size: 13px; }"
        "QPushButton:hover { background: #FFF3E6; color: #C25F00; }"
        "QPushButton:disabled { background: rgba(255,255,255,70); color: rgba(255,255,255,150); }"));
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormZastav::Continue);
}

// A place is shown or hidden by the pixmap its label already holds, so pictures must be set before
// this call. Every link goes back to 0.
void TFormZastav::FillBanners(TTableView *cursor)
{
    Q_UNUSED(cursor);
    for (int i = 0; i < 4; ++i) {
        BannerLink[i] = 0;
        BAN[i]->setVisible(!BAN[i]->pixmap().isNull());
    }
    // paintEvent draws the title only when no banner shows, so a change here needs a repaint.
    update();
}

// isVisible also requires the window itself to be shown: before that the answer is false even when
// places hold pictures.
bool TFormZastav::hasBanners() const
{
    for (const QLabel *slot : BAN)
        if (slot->isVisible())
            return true;
    return false;
}

void TFormZastav::showCentred()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // Set before show, otherwise the window would flash at full opacity before the fade starts.
    setWindowOpacity(0);
    show();
    raise();
    auto *fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(300);
    fade->setStartValue(0.0);
    fade->setEndValue(kOpacity);
    // The animation deletes itself when it ends, or goes with the splash, its parent, if that is
    // destroyed first. It advances only while events are processed.
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void TFormZastav::Continue()
{
    hide();
    move(0, y());
    // MainForm is a QPointer: null when it was never set or the window is already destroyed. The
    // splash is hidden by then in either case.
    if (!MainForm)
        return;
    // Without a window manager a maximise request is not honoured: the available area is set first.
    if (const QScreen *screen = MainForm->screen())
        MainForm->setGeometry(screen->availableGeometry());
    MainForm->showMaximized();
    MainForm->raise();
    MainForm->activateWindow();
    // Handles the queued show and resize events before the map is fitted, so that the fit does not
    // work from the window's earlier size.
    QCoreApplication::processEvents();
    MainForm->FitWholeMap();
    MainForm->ShowStartTips();
}

void TFormZastav::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.drawImage(0, 0, pictures::splashBackground(size()));
    if (hasBanners())
        return;
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(54);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(116, 44, kWidth - 140, 70), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Градник"));
    QFont subtitle(QStringLiteral("DejaVu Sans"));
    subtitle.setPixelSize(17);
    p.setFont(subtitle);
    p.setPen(QColor(255, 255, 255, 215));
    p.drawText(QRect(118, 112, kWidth - 140, 28), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("Справочник организаций и карта города"));
    QFont lines(QStringLiteral("DejaVu Sans"));
    lines.setPixelSize(13);
    p.setFont(lines);
    p.setPen(QColor(255, 255, 255, 180));
    const QStringList features { QStringLiteral("Организации по рубрикам и поиск по названию, адресу, телефону"),
        QStringLiteral("Объёмная карта города с номерами домов"), QStringLiteral("Маршруты транспорта и остановки"),
        QStringLiteral("Заметки и закладки на карте") };
    // Rows 28 apart, at y = 178, 206, 234 and 262. The dot's centre, y + 9, is the middle of the
    // 18-high text row.
    int y = 178;
    for (const QString &line : features) {
        p.setBrush(QColor(0xF0, 0x8A, 0x24));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(124, y + 9), 3, 3);
        // The dot was drawn without a pen; text is drawn with the pen, so it must be set again for
        // each line.
        p.setPen(QColor(255, 255, 255, 200));
        p.drawText(QRect(136, y, kWidth - 170, 18), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += 28;
    }
}
