// The hover window over the map goes when the pointer leaves the map (but not into the hover
// window itself), when it leaves the hover window (but not back onto the map), when a dialog
// opens over the map's window and when that window loses the focus.

#include "MapPopupGuard.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QEvent>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

class MapPopupGuardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.setGeometry(100, 100, 600, 400);
        auto *layout = new QVBoxLayout(&window);
        map = new QWidget(&window);
        layout->addWidget(map);
        window.show();
        popup = std::make_unique<QWidget>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        popup->resize(200, 60);
        guard = std::make_unique<MapPopupGuard>(map, popup.get(), [this] {
            ++hides;
            popup->hide();
        });
        QApplication::processEvents();
    }
    // Shows the hover window with its corner 15 pixels left of and above the pointer, over the map.
    void showPopup()
    {
        const QPoint pointer = map->mapToGlobal(QPoint(200, 150));
        QCursor::setPos(pointer);
        popup->move(pointer - QPoint(15, 15));
        popup->show();
    }
    void leave(QWidget *widget, const QPoint &pointer)
    {
        QCursor::setPos(pointer);
        QEvent leaveEvent(QEvent::Leave);
        QApplication::sendEvent(widget, &leaveEvent);
    }

    QWidget window;
    QWidget *map = nullptr;
    std::unique_ptr<QWidget> popup;
    std::unique_ptr<MapPopupGuard> guard;
    int hides = 0;
};

TEST_F(MapPopupGuardTest, LeavingTheMapHidesItUnlessThePointerIsOverIt)
{
    showPopup();
    const QPoint inside = popup->mapToGlobal(QPoint(20, 20));
    const QPoint onMap = map->mapToGlobal(QPoint(50, 50));
    const QPoint outside = window.mapToGlobal(QPoint(-50, -50));
    struct Step {
        QWidget *left;
        QPoint pointer;
        bool shown;
    };
    const Step steps[] = {
        {map, inside, true},         // the hover window opened under the pointer
        {popup.get(), onMap, true},  // back onto the map: the map decides
        {popup.get(), outside, false},
    };
    for (const Step &step : steps) {
        leave(step.left, step.pointer);
        EXPECT_EQ(popup->isVisible(), step.shown) << step.pointer.x() << "," << step.pointer.y();
    }
    showPopup();
    leave(map, outside);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(hides, 2);
}

TEST_F(MapPopupGuardTest, ADialogOrLostFocusHidesIt)
{
    showPopup();
    QDialog dialog(&window);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    QApplication::processEvents();
    EXPECT_FALSE(popup->isVisible());
    dialog.hide();
    QApplication::processEvents();

    // A window that neither blocks the map's window nor takes the focus (a tips window).
    showPopup();
    QDialog tips(&window, Qt::Tool | Qt::WindowStaysOnTopHint);
    tips.setAttribute(Qt::WA_ShowWithoutActivating);
    tips.show();
    EXPECT_FALSE(popup->isVisible());
    tips.hide();

    for (const QEvent::Type type : {QEvent::WindowDeactivate, QEvent::WindowBlocked}) {
        showPopup();
        QEvent event(type);
        QApplication::sendEvent(&window, &event);
        EXPECT_FALSE(popup->isVisible()) << type;
    }
    // A hidden hover window is left alone.
    const int before = hides;
    QEvent again(QEvent::WindowDeactivate);
    QApplication::sendEvent(&window, &again);
    EXPECT_EQ(hides, before);
}

} // namespace
