#pragma once
// A small map control for rendering tests: 100 x 100 pixels, Scale 100 (one world unit per
// pixel), view at world (0, 0), white background, and helpers that add objects through the edit
// buffer and read pixels of the back buffer.

#include "Kartoid.h"
#include "MapObjects.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>

namespace rendertest {

// TColor values used by the tests ($00BBGGRR).
constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kBlack = 0x000000;
constexpr int32_t kRed = 0x0000FF;
constexpr int32_t kGreen = 0x00FF00;
constexpr int32_t kBlue = 0xFF0000;

inline QRgb rgbOf(int32_t tcolor)
{
    return qRgb(tcolor & 0xFF, (tcolor >> 8) & 0xFF, (tcolor >> 16) & 0xFF);
}

// A BMP of w x h pixels: the left half `left`, the right half `right`.
inline QByteArray twoColourBmp(int w, int h, QRgb left, QRgb right)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, x < w / 2 ? left : right);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "BMP");
    return bytes;
}

class RenderFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        map = std::make_unique<TKartoid>();
        map->LockPaint();
        map->resize(100, 100);
        map->setBackgroundColor(kWhite);
        map->setScale(100);
        map->setXWind(0);
        map->setYWind(0);
    }

    // Appends an object of `instrument`'s kind with the given points; returns its index.
    int add(TInstrument instrument, std::initializer_list<TXemPoint> pts, int32_t penColor = kBlack, float penWidth = 0,
            int32_t brushColor = kWhite, int brushStyle = 1, int layer = 0, int flags = 0)
    {
        map->setInstrument(instrument);
        map->NewObject();
        int i = 0;
        for (const TXemPoint &p : pts)
            map->SetPoint(i++, p.X, p.Y);
        map->BufferObject().Pen = TXemMapPen{penColor, 0, penWidth, flags};
        map->BufferObject().Brush = TXemMapBrush{brushColor, uint8_t(brushStyle)};
        map->BufferObject().Ploskost = layer;
        map->PostObject();
        return map->ObjectCount() - 1;
    }
    int addRect(float x0, float y0, float x1, float y1, int32_t fill, int layer = 0, int32_t penColor = kBlack)
    {
        return add(iPolygon, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, penColor, 0, fill, 0, layer);
    }
    int addText(float x, float y, float size, const QString &text, int32_t color = kBlack)
    {
        map->setInstrument(iText);
        map->NewObject();
        TXemMapText t;
        t.X = x;
        t.Y = y;
        t.FontSize = size;
        t.Text = text;
        map->SetBufferText(t);
        map->BufferObject().Pen = TXemMapPen{color, 0, 0, 0};
        map->BufferObject().Brush = TXemMapBrush{kWhite, 1};
        map->PostObject();
        return map->ObjectCount() - 1;
    }
    int addNote(float x, float y, const QString &lib, const QString &pic)
    {
        map->setInstrument(iZametka);
        map->NewObject();
        TXemMapZametka note;
        note.X = x;
        note.Y = y;
        note.NameLib = lib;
        note.NamePic = pic;
        note.Text = QStringLiteral("заметка");
        map->SetBufferNote(note);
        map->PostObject();
        return map->ObjectCount() - 1;
    }
    TXemMapObjectMem &object(int index) { return *map->Object(index); }

    // Renders and returns the back buffer.
    const QImage &render()
    {
        if (map->PaintEnabled())
            map->RedrawMap();
        else
            map->UnlockPaint();
        return map->BackBuffer();
    }
    // The label text size the back end gets for a size in points (the device's resolution plus
    // the plain back end's allowance).
    int labelSize(int points) const
    {
        return int(std::lround(points * map->DrawObject().dpi() / 72.0)) + (map->Options().UseGDIPlus() ? 2 : 4);
    }
    QRgb pixel(int x, int y) const { return map->BackBuffer().pixel(x, y); }
    // Pixels of the back buffer that differ from the background.
    int inkPixels() const
    {
        const QImage &img = map->BackBuffer();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixel(x, y) != rgbOf(map->BackgroundColor());
        return n;
    }

    std::unique_ptr<TKartoid> map;
};

} // namespace rendertest
