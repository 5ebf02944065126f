#pragma once
// A map control for input tests: the rendering fixture's 100 x 100 control at Scale 100 (one
// world unit per pixel, view at world (0, 0)), with edge scrolling off unless a test turns it
// on, and helpers that drive the mouse the way the window system does.

#include "RenderFixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <functional>
#include <initializer_list>
#include <vector>

namespace inputtest {

class InputFixture : public rendertest::RenderFixture
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        map->Options().setZoneScroll(0);
        map->Options().setDelayScroll(1);
    }

    // A pointer move with the given buttons held. Moves without a button reach a hidden control
    // only through the tracking path, which QTest does not take, so the event is sent directly.
    void move(QPoint p, Qt::MouseButtons buttons = Qt::NoButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(map->mapToGlobal(p)), Qt::NoButton, buttons, mods);
        QApplication::sendEvent(map.get(), &e);
    }
    void press(QPoint p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mousePress(map.get(), button, mods, p);
    }
    void release(QPoint p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseRelease(map.get(), button, mods, p);
    }
    void click(QPoint p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseClick(map.get(), button, mods, p);
    }
    // The second click of a double click (the window system sends the first as a click).
    void doubleClick(QPoint p, Qt::MouseButton button = Qt::LeftButton)
    {
        click(p, button);
        QTest::mouseDClick(map.get(), button, Qt::NoModifier, p);
        release(p, button);
    }

    // Posts a group of square polygons `side` world units wide with their top-left corners at
    // `corners`; `style`, when given, sets each member's pen and brush. Returns the group's index.
    int addSquareGroup(std::initializer_list<TXemPoint> corners, float side,
        const std::function<void(TXemMapObjectMem &)> &style = {})
    {
        map->setInstrument(iPolygon);
        map->NewObject();
        TXemMapObjectMem &g = map->BufferObject();
        g.Kind = cGroup;
        auto *members = new TXemMapList;
        for (const TXemPoint corner : corners) {
            TXemMapObjectMem *rec = xem::allocRecord();
            rec->Kind = cPolygon;
            rec->Alpha = 255;
            if (style)
                style(*rec);
            auto *pts = static_cast<TXemPoint *>(xem::allocBlock(4 * sizeof(TXemPoint)));
            pts[0] = {corner.X, corner.Y};
            pts[1] = {corner.X + side, corner.Y};
            pts[2] = {corner.X + side, corner.Y + side};
            pts[3] = {corner.X, corner.Y + side};
            rec->ShapeData = pts;
            rec->PointCount = 4;
            members->push_back(rec);
        }
        g.ShapeData = members;
        g.PointCount = int(corners.size());
        map->PostObject();
        return map->ObjectCount() - 1;
    }

    // World point at the centre of the view.
    TXemPoint centre()
    {
        TXemPoint c{0, 0};
        map->GetCenter(c.X, c.Y);
        return c;
    }
};

} // namespace inputtest
