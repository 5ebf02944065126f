// TForm1: the status-bar ticker. The text runs leftwards one pixel every 40 ms and restarts at
// the right edge once its right end passes x 500; the user can drag it.

#include "DataMod.h"
#include "HtmlPopup.h"
#include "MainUnit.h"
#include "MainUnitRules.h"
#include "MainUnitWidgets.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

const QColor kTickerColor(70, 111, 230);

} // namespace

TickerView::TickerView(TForm1 *form, QWidget *parent)
    : QWidget(parent)
    , m_form(form)
{
    // With this attribute Qt no longer clears the background, so paintEvent has to fill the whole
    // rectangle before drawing the picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

// Draws the text into an image once, so each tick only moves a ready picture. The size is held to
// at least 1 by 22, since a zero-sized image would be null.
void TickerView::buildPicture(const QString &text, int width)
{
    m_picture = QImage(std::max(width, 1), std::max(height(), 22), QImage::Format_RGB32);
    m_picture.fill(Qt::white);
    QPainter p(&m_picture);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(kTickerColor);
    p.drawText(QRect(0, 0, m_picture.width(), m_picture.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    update();
}

void TickerView::setTickerX(int x)
{
    m_x = x;
    update();
}

void TickerView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!m_picture.isNull())
        p.drawImage(m_x, 1, m_picture);
}

void TickerView::mousePressEvent(QMouseEvent *event)
{
    m_form->TickerPress(int(event->position().x()));
}

void TickerView::mouseMoveEvent(QMouseEvent *event)
{
    m_form->TickerMove(int(event->position().x()));
}

void TickerView::mouseReleaseEvent(QMouseEvent *)
{
    m_form->TickerRelease();
}

void TForm1::ScrollTimerTick()
{
    if (!m_dm)
        return;
    // The position lives in the data module and is shared by the timer and dragging, so after a
    // release the text runs on from where it was dropped.
    m_dm->TickerX = mainrules::tickerStep(m_dm->TickerX, m_dm->TickerWidth, ImageScroll->width());
    PaintTicker();
}

void TForm1::PaintTicker()
{
    if (!m_dm || m_dm->TickerText.trimmed().isEmpty())
        return;
    ImageScroll->setTickerX(m_dm->TickerX);
}

void TForm1::TickerPress(int x)
{
    ScrollTimer.stop();
    TickerDragging = true;
    m_tickerPressX = x;
}

void TForm1::TickerMove(int x)
{
    // Mouse tracking delivers moves with no button held, so the popup goes even when nothing is
    // dragged.
    hidePopup();
    if (!TickerDragging || !m_dm)
        return;
    // Adds just the movement since the last event: pressed at 100, then moved to 104 and 107, the
    // text shifts by 4 and 3, 7 in all.
    m_dm->TickerX += x - m_tickerPressX;
    m_tickerPressX = x;
    PaintTicker();
}

void TForm1::TickerRelease()
{
    TickerDragging = false;
    ScrollTimer.start();
}
