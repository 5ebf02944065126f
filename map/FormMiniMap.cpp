/*
 * A frameless tool window with a small map preview that follows its owner window. The constructor
 * builds the caption strip and the preview, places the window and hands the preview to the map;
 * the destructor takes it back. After that `m_offset` links the two directions of movement: the
 * owner's move and resize events reach eventFilter() and make keepBesideOwner() reposition the
 * window from it, while a drag on the caption ends in moveEvent(), which records a new one.
 * `m_placing` keeps the two apart.
 */
#include "FormMiniMap.h"

#include "Kartoid.h"
#include "SmallPreView.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QRect screenArea(const QWidget *widget)
{
    // A widget without a screen uses the primary one, and with no screen at all a fixed size
    // stands in, so callers still get a rectangle to clamp against.
    const QScreen *screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

// The caption strip: presses and drags on it move the window.
class CaptionStrip : public QWidget
{
public:
    explicit CaptionStrip(QWidget *window)
        : QWidget(window)
        , m_window(window)
    {
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Window);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton) {
            // Global coordinates are used because local ones shift with the window. With the
            // window at (100, 200), a press at (130, 205) gives a grab of (30, 5); moving the
            // cursor to (140, 205) then puts the window at (110, 200).
            m_grab = event->globalPosition().toPoint() - m_window->pos();
            m_dragging = true;
        }
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (m_dragging && (event->buttons() & Qt::LeftButton))
            m_window->move(event->globalPosition().toPoint() - m_grab);
    }
    void mouseReleaseEvent(QMouseEvent *) override { m_dragging = false; }

private:
    QWidget *m_window;
    QPoint m_grab;
    bool m_dragging = false;
};

} // namespace

TFormMiniMap::TFormMiniMap(QWidget *owner, TKartoid *map, int leftX)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint)
    , m_map(map)
    , m_owner(owner ? owner->window() : nullptr)
{
    setObjectName(QStringLiteral("FormMiniMap"));
    setWindowTitle(QStringLiteral("Миникарта"));
    setWindowOpacity(240 / 255.0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);

    auto *strip = new CaptionStrip(this);
    auto *stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(4, 1, 1, 1);
    stripLayout->setSpacing(2);
    Caption = new QLabel(QStringLiteral("Миникарта"), strip);
    QFont bold = Caption->font();
    bold.setBold(true);
    Caption->setFont(bold);
    CloseButton = new QToolButton(strip);
    CloseButton->setText(QStringLiteral("×"));
    CloseButton->setToolTip(QStringLiteral("Закрыть"));
    CloseButton->setAutoRaise(true);
    CloseButton->setFocusPolicy(Qt::NoFocus);
    stripLayout->addWidget(Caption, 1);
    stripLayout->addWidget(CloseButton);
    layout->addWidget(strip);
    connect(CloseButton, &QToolButton::clicked, this, &QWidget::close);

    SmallPreView1 = new TSmallPreView(this);
    SmallPreView1->setObjectName(QStringLiteral("SmallPreView1"));
    SmallPreView1->setColor(0xFFFFFF);
    SmallPreView1->setObjectView(0);
    SmallPreView1->OnFilteredObject = [](const TXemMapObjectMem &object, bool &visible) {
        if (object.Category == RouteLineCategory)
            visible = false;
    };
    SmallPreView1->setFixedSize(ClientWidth, ClientHeight);
    layout->addWidget(SmallPreView1);
    // A thin frame around the window in the palette's dark colour.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Dark);
    // The size must be final before the move below, which subtracts height(): on a screen 1080
    // high, a window 190 high gets y = 1080 - 190 - 235 = 655.
    setFixedSize(layout->sizeHint());

    const QRect screen = screenArea(this);
    move(leftX, screen.bottom() + 1 - height() - 235);
    if (m_owner) {
        const QRect frame = m_owner->frameGeometry();
        // Set by hand, since moveEvent() ignores moves of a window that is not yet visible.
        m_offset = pos() - QPoint(frame.left(), frame.bottom());
        m_owner->installEventFilter(this);
    }
    if (m_map)
        m_map->setSmallView(SmallPreView1);
}

TFormMiniMap::~TFormMiniMap()
{
    // The map may have been destroyed first, which clears the QPointer, or been given another
    // preview, which must stay in place.
    if (m_map && m_map->SmallView() == SmallPreView1)
        m_map->setSmallView(nullptr);
}

void TFormMiniMap::keepBesideOwner()
{
    if (!m_owner)
        return;
    const QRect frame = m_owner->frameGeometry();
    QPoint at = QPoint(frame.left(), frame.bottom()) + m_offset;
    // Inside the owner's frame where it can be, and on the screen.
    at.setX(std::clamp(at.x(), frame.left(), std::max(frame.left(), frame.right() + 1 - width())));
    // std::clamp needs an upper limit not below the lower one. For a window taller than the owner
    // the limit would fall above frame.top(), so std::max raises it and the window lines up with
    // the top edge.
    at.setY(std::clamp(at.y(), frame.top(), std::max(frame.top(), frame.bottom() + 1 - height())));
    const QRect screen = screenArea(this);
    // The screen limits come last and so win over the owner's.
    at.setX(std::clamp(at.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - width())));
    at.setY(std::clamp(at.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - height())));
    // Without the flag, moveEvent() would take this clamped position for the user's choice and
    // overwrite the wanted offset.
    m_placing = true;
    move(at);
    m_placing = false;
}

bool TFormMiniMap::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_owner && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        keepBesideOwner();
    // The base returns false, so the owner still handles its event.
    return QWidget::eventFilter(watched, event);
}

void TFormMiniMap::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // Moved by the user (its caption): the new place is kept relative to the owner.
    if (!m_placing && m_owner && isVisible()) {
        const QRect frame = m_owner->frameGeometry();
        m_offset = pos() - QPoint(frame.left(), frame.bottom());
    }
}

void TFormMiniMap::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    const QRect screen = screenArea(this);
    if (frameGeometry().bottom() > screen.bottom())
        move(x(), screen.bottom() + 1 - height() - 40);
    keepBesideOwner();
    if (m_map) {
        m_map->PaintSmallView();
        m_map->UpdateSmallView();
    }
}

void TFormMiniMap::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // An empty std::function throws when called, hence the test.
    if (OnClose)
        OnClose();
}
