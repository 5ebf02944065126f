#include "FormMiniMap.h"

#include "Kartoid.h"
#include "SmallPreView.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace {

QRect screenArea(const QWidget *widget)
{
    const QScreen *screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

} // namespace

TFormMiniMap::TFormMiniMap(QWidget *owner, TKartoid *map, int leftX)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint)
    , m_map(map)
{
    setObjectName(QStringLiteral("FormMiniMap"));
    setWindowTitle(QStringLiteral("Миникарта"));
    setWindowOpacity(240 / 255.0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    SmallPreView1 = new TSmallPreView(this);
    SmallPreView1->setObjectName(QStringLiteral("SmallPreView1"));
    SmallPreView1->setColor(0xFFFFFF);
    SmallPreView1->setObjectView(0);
    SmallPreView1->OnFilteredObject = [](const TXemMapObjectMem &object, bool &visible) {
        if (object.Category == RouteLineCategory)
            visible = false;
    };
    layout->addWidget(SmallPreView1);
    setFixedSize(ClientWidth, ClientHeight);
    const QRect screen = screenArea(this);
    move(leftX, screen.bottom() + 1 - height() - 235);
    if (m_map)
        m_map->setSmallView(SmallPreView1);
}

TFormMiniMap::~TFormMiniMap()
{
    if (m_map && m_map->SmallView() == SmallPreView1)
        m_map->setSmallView(nullptr);
}

void TFormMiniMap::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    const QRect screen = screenArea(this);
    if (frameGeometry().bottom() > screen.bottom())
        move(x(), screen.bottom() + 1 - height() - 40);
    if (m_map) {
        m_map->PaintSmallView();
        m_map->UpdateSmallView();
    }
}

void TFormMiniMap::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (OnClose)
        OnClose();
}
