/*
 * Lays out one mini-HTML text and shows it in a frameless tip window. showText does the main work:
 * it fills a MiniHtmlCell, fits the window height to it, keeps the window on the screen and shows
 * it. Painting and mouse handling then use that same cell with the same margin shift, so anchor
 * hits match the picture. A new width or picture container is only stored and counts from the next
 * showText on.
 */
#include "HtmlPopup.h"

#include "Fonts.h"
#include "MiniHtml.h"
#include "PictureContainer.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace {
constexpr int kMargin = 4;
}

struct HtmlPopup::Private {
    const PictureContainer *pictures = nullptr;
    int width = 200;
    QString html;
    MiniHtmlCell cell;
    bool overAnchor = false;
};

HtmlPopup::HtmlPopup(QWidget *parent)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint)
    , d(new Private)
{
    fonts::installSubstitutions();
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    setAutoFillBackground(true);
    resize(d->width, 2 * kMargin + 2);
}

HtmlPopup::~HtmlPopup()
{
    delete d;
}

void HtmlPopup::setPictureContainer(const PictureContainer *pictures)
{
    d->pictures = pictures;
}

void HtmlPopup::setPopupWidth(int width)
{
    // The lower limit of 16 pixels leaves 8 for the text once both margins are taken off.
    d->width = qMax(2 * kMargin + 8, width);
}

void HtmlPopup::showText(const QPoint &globalPos, const QString &html)
{
    // Text made of spaces alone counts as empty. The stored text and cell stay as they were, so
    // html() still gives the last text shown.
    if (html.trimmed().isEmpty()) {
        hidePopup();
        return;
    }
    d->html = html;
    MiniHtmlStyle style;
    style.font = font();
    style.textColor = palette().color(QPalette::ToolTipText);
    style.margin = 0;
    style.width = d->width - 2 * kMargin;
    style.pictures = d->pictures;
    d->cell.setContent(html, style);
    const QSize size(d->width, int(d->cell.height()) + 2 * kMargin);
    // Kept on the screen that holds the requested corner.
    QPoint at = globalPos;
    if (const QScreen *screen = QGuiApplication::screenAt(globalPos)) {
        const QRect area = screen->availableGeometry();
        // With an area from 0 to 1919 and a 200-pixel popup the largest x is 1720. The inner qMax
        // keeps the upper limit from falling below the lower one when the popup is larger than the
        // screen.
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() - size.width() + 1)));
        at.setY(qBound(area.top(), at.y(), qMax(area.top(), area.bottom() - size.height() + 1)));
    }
    resize(size);
    move(at);
    show();
    raise();
    update();
}

void HtmlPopup::hidePopup()
{
    hide();
}

bool HtmlPopup::isShown() const
{
    return isVisible();
}

QString HtmlPopup::html() const
{
    return d->html;
}

void HtmlPopup::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const int inset = kMargin;
    d->cell.paint(&painter, QPointF(inset, inset));
}

void HtmlPopup::mousePressEvent(QMouseEvent *event)
{
    const int inset = kMargin;
    const QString anchor = d->cell.anchorAt(event->position() - QPointF(inset, inset));
    if (event->button() == Qt::LeftButton && !anchor.isEmpty())
        emit anchorClicked(anchor);
}

void HtmlPopup::mouseMoveEvent(QMouseEvent *event)
{
    const int inset = kMargin;
    const bool onAnchor = !d->cell.anchorAt(event->position() - QPointF(inset, inset)).isEmpty();
    if (onAnchor != d->overAnchor) {
        d->overAnchor = onAnchor;
        if (onAnchor)
            setCursor(Qt::PointingHandCursor);
        else
            unsetCursor();
    }
}
