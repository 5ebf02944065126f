// The rendering pipeline on small hand-made maps: layer order, passes and casings, culling,
// text threshold, alpha, guards, the paint order, per-kind drawing and the events of a render.

#include "RenderFixture.h"

#include "XemIcon.h"

#include <QPainter>

#include <cmath>
#include <random>
#include <vector>

namespace {

using namespace rendertest;

// Every test of this file runs with both back ends where the behaviour is shared.
class RenderTest : public RenderFixture, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        map->Options().setUseGDIPlus(GetParam());
    }
};

INSTANTIATE_TEST_SUITE_P(BackEnds, RenderTest, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Smooth" : "Plain"; });

TEST_P(RenderTest, LowerLayersAreDrawnFirstWhateverTheListOrder)
{
    addRect(20, 20, 60, 60, kRed, 64, kRed);
    addRect(40, 40, 80, 80, kBlue, -64, kBlue);
    addRect(30, 30, 50, 50, kGreen, 0, kGreen);
    render();
    EXPECT_EQ(pixel(70, 70), rgbOf(kBlue));
    EXPECT_EQ(pixel(55, 55), rgbOf(kRed));  // red (64) over blue (-64)
    EXPECT_EQ(pixel(45, 45), rgbOf(kRed));  // red (64) over green (0)
    EXPECT_EQ(pixel(35, 35), rgbOf(kRed));
    EXPECT_EQ(map->DrawLists(0), std::vector<int>{1});
    EXPECT_EQ(map->DrawLists(128), std::vector<int>{0});
}

TEST_P(RenderTest, CrossingTwoPassRoadsShowNoCasingAcrossTheSurface)
{
    // Two white roads of 6 pixels with black casings (brush colour, 6 + 3 pixels) in one layer.
    add(iLine, {{0, 50}, {100, 50}}, kWhite, 6, kBlack, 1, 0, 2);
    add(iLine, {{50, 0}, {50, 100}}, kWhite, 6, kBlack, 1, 0, 2);
    render();
    EXPECT_EQ(pixel(10, 46), rgbOf(kBlack)); // casing beside the road
    EXPECT_EQ(pixel(10, 50), rgbOf(kWhite));
    // Where the roads cross, the second road's casing does not cut the first road's surface.
    for (const QPoint p : {QPoint(50, 50), QPoint(46, 50), QPoint(54, 50), QPoint(50, 46), QPoint(50, 54)})
        EXPECT_EQ(pixel(p.x(), p.y()), rgbOf(kWhite)) << p.x() << "," << p.y();
}

TEST_P(RenderTest, TwoPassPolygonsFillOverAllOutlines)
{
    // Pass 0 draws the outline of every frame polygon of the layer (pen + 2), pass 1 the fills:
    // neighbours' outlines meet under the fills.
    const int a = addRect(10, 10, 50, 50, kRed, 0, kBlack);
    const int b = addRect(50, 10, 90, 50, kBlue, 0, kBlack);
    for (const int i : {a, b}) {
        TXemMapPen pen = object(i).Pen;
        pen.Width = 2;
        pen.Flags = 2;
        object(i).Pen = pen;
    }
    render();
    EXPECT_EQ(pixel(30, 30), rgbOf(kRed));
    EXPECT_EQ(pixel(70, 30), rgbOf(kBlue));
    EXPECT_EQ(pixel(30, 9), rgbOf(kBlack));  // the outline, 4 pixels wide, outside the fill
    // Between the two, the fills cover the inner halves of both outlines.
    EXPECT_EQ(pixel(49, 30), rgbOf(kRed));
    EXPECT_EQ(pixel(51, 30), rgbOf(kBlue));
}

TEST(RenderCulling, ObjectViewAndThinLinesAreDroppedBeforeDrawing)
{
    TKartoid map;
    map.LockPaint();
    map.resize(100, 100);
    map.setInstrument(iPolygon);
    map.NewObject();
    const TXemPoint square[4] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}};
    for (int i = 0; i < 4; ++i)
        map.SetPoint(i, square[i].X, square[i].Y);
    map.PostObject();
    map.setInstrument(iLine);
    map.NewObject();
    map.SetPoint(0, 0, 50);
    map.SetPoint(1, 90, 50);
    map.PostObject();
    const int line = map.ObjectCount() - 1;

    const struct {
        double scale;
        float penWidth, lineMin;
        bool squareKept, lineKept;
    } cases[] = {
        {25, 0.5f, 1.01f, false, false},  // 8 x 8 units = 2 pixels: not drawn; the line 0.125 px
        {50, 0.5f, 1.01f, true, false},   // 4 pixels: drawn
        {100, 0.5f, 1.01f, true, false},  // 0.5 x 1 < 1.01: skipped
        {100, 0.0f, 1.01f, true, true},   // no width: only the size rule, 90 pixels long
        {100, 1.01f, 1.01f, true, true},
        {100, 0.5f, 0.0001f, true, true},
    };
    for (const auto &c : cases) {
        TXemMapPen pen = map.Object(line)->Pen;
        pen.Width = c.penWidth;
        map.Object(line)->Pen = pen;
        map.Options().setmpLineWidthMin(c.lineMin);
        map.setScale(c.scale);
        map.CollectVisibleObjects(0, 0, 100, 100, true);
        const std::vector<int> &kept = map.DrawLists(64);
        EXPECT_EQ(std::count(kept.begin(), kept.end(), 0) == 1, c.squareKept) << "scale " << c.scale;
        EXPECT_EQ(std::count(kept.begin(), kept.end(), line) == 1, c.lineKept) << "scale " << c.scale << " width " << c.penWidth;
    }
}

TEST_P(RenderTest, TextsOfFourPixelsOrLessAreNotDrawn)
{
    const struct {
        float size;
        bool drawn;
    } cases[] = {{4, false}, {4.4f, false}, {5, true}, {12, true}};
    for (const auto &c : cases) {
        map->ClearMap();
        map->setScale(100);
        map->setXWind(0);
        map->setYWind(0);
        addText(10, 10, c.size, QStringLiteral("ШШШШ"));
        render();
        EXPECT_EQ(inkPixels() > 0, c.drawn) << "size " << c.size;
    }
}

TEST_P(RenderTest, FilterBitsAndTheFilterEventHideObjects)
{
    const int a = addRect(10, 10, 40, 40, kRed, 0, kRed);
    const int b = addRect(60, 60, 90, 90, kBlue, 0, kBlue);
    object(a).Category = 5;
    object(b).Category = 6;
    map->SetFilterBit(5, false);
    render();
    EXPECT_EQ(pixel(25, 25), rgbOf(kRed)); // the filter is off: bits do not matter
    map->setFilter(true);
    render();
    EXPECT_EQ(pixel(25, 25), rgbOf(kWhite));
    EXPECT_EQ(pixel(75, 75), rgbOf(kBlue));
    map->OnFilteredObject = [](const TXemMapObjectMem &o, bool &visible) { visible = o.Category != 6; };
    render();
    EXPECT_EQ(pixel(75, 75), rgbOf(kWhite));
}

TEST(RenderAlpha, DrawingAlphaIsTheProductOfBaseAndObjectAlpha)
{
    const struct {
        uint8_t base, object;
        bool smooth;
        int grey; // red, green and blue of a black square over white
    } cases[] = {
        {255, 255, true, 0}, {128, 255, true, 127}, {128, 128, true, 191}, {255, 0, true, 255},
        {128, 128, false, 0}, // the plain back end has no alpha
    };
    for (const auto &c : cases) {
        TKartoid map;
        map.LockPaint();
        map.resize(40, 40);
        map.setBackgroundColor(kWhite);
        map.setXWind(0);
        map.setYWind(0);
        map.Options().setUseGDIPlus(c.smooth);
        map.Options().setAlphaBlending(c.base);
        map.setInstrument(iPolygon);
        map.NewObject();
        map.SetPoint(0, 0, 0);
        map.SetPoint(1, 40, 0);
        map.SetPoint(2, 40, 40);
        map.SetPoint(3, 0, 40);
        map.BufferObject().Brush = TXemMapBrush{kBlack, 0};
        map.BufferObject().Pen = TXemMapPen{kBlack, 5, 0, 0}; // clear pen
        map.BufferObject().Alpha = c.object;
        map.PostObject();
        map.UnlockPaint();
        const QColor got(map.BackBuffer().pixel(20, 20));
        EXPECT_NEAR(got.red(), c.grey, 2) << int(c.base) << " x " << int(c.object);
        EXPECT_EQ(map.DrawObject().alpha(), uint8_t(std::lround(c.base * c.object / 255.0)));
    }
}

TEST_P(RenderTest, PaintObjectEventMayRecolourAndFadeObjects)
{
    const int a = addRect(10, 10, 50, 50, kRed, 0, kRed);
    std::vector<bool> borders;
    map->OnPaintObject = [&](const TXemMapObjectMem &group, const TXemMapObjectMem &o, uint8_t &, TXemCanvasPen &pen,
                             TXemCanvasBrush &brush, bool flagBorder) {
        EXPECT_EQ(group.ID, o.ID); // a top-level object is its own group
        borders.push_back(flagBorder);
        brush.Color = kGreen;
        pen.Color = kGreen;
    };
    render();
    EXPECT_EQ(pixel(30, 30), rgbOf(kGreen));
    EXPECT_EQ(borders, std::vector<bool>{false});
    (void)a;
}

TEST_P(RenderTest, ARenderAskedForDuringARenderIsDropped)
{
    addRect(10, 10, 50, 50, kRed);
    render();
    int renders = 0;
    bool renderingSeen = false;
    map->OnBeforeRisovan = [&](QPainter &) { ++renders; };
    map->OnAfterRisovan = [&](QPainter &) {
        renderingSeen = map->isRendering();
        map->RedrawMap();
        const QRect r(0, 0, 10, 10);
        map->RedrawRegions(&r, 0);
    };
    map->RedrawMap();
    EXPECT_EQ(renders, 1);
    EXPECT_TRUE(renderingSeen);
    EXPECT_FALSE(map->isRendering());
}

TEST_P(RenderTest, PaintComposesOverlayThenScreenOverlays)
{
    addRect(0, 0, 100, 100, kWhite, 0, kWhite);
    render();
    map->Options().setGuideColor(kRed);
    map->Options().setGuideStepX(25);
    map->Options().setGuideStepY(25);
    map->Options().setmpGuideLines(true);
    map->OnBeforePaint = [](QImage &overlay) { overlay.setPixel(60, 60, qRgb(0, 0, 255)); };
    const QImage shown = map->grab().toImage();
    // The hook drew on the overlay, not on the rendered map.
    EXPECT_EQ(shown.pixel(60, 60), qRgb(0, 0, 255));
    EXPECT_EQ(map->BackBuffer().pixel(60, 60), rgbOf(kWhite));
    EXPECT_EQ(map->OverlayBuffer().pixel(60, 60), qRgb(0, 0, 255));
    // Dotted guide lines at x = 0, 25, 50 ... and y = 25, 50 ..., straight on the control.
    int guide = 0;
    for (int y = 30; y < 100; ++y)
        guide += shown.pixel(25, y) == rgbOf(kRed);
    EXPECT_GT(guide, 10);
    EXPECT_LT(guide, 70); // dotted, not solid
    EXPECT_NE(map->BackBuffer().pixel(25, 40), rgbOf(kRed));
    int row = 0;
    for (int x = 30; x < 49; ++x)
        row += shown.pixel(x, 25) == rgbOf(kRed);
    EXPECT_GT(row, 3);
}

TEST(RenderIndex, IndexCandidatesGiveTheSameListsAsAFullScan)
{
    // Objects of all sizes and layers over several grid cells; the index hands them out with
    // duplicates and column by column, the lists must still hold each once and in list order.
    TKartoid map;
    map.LockPaint();
    map.resize(300, 200);
    std::mt19937 rnd(3);
    std::uniform_real_distribution<float> pos(-3000, 3000), size(1, 2500);
    std::uniform_int_distribution<int> layer(-3, 3);
    map.setInstrument(iPolygon);
    for (int i = 0; i < 400; ++i) {
        const float x = pos(rnd), y = pos(rnd), w = size(rnd), h = size(rnd) / 4;
        map.NewObject();
        map.SetPoint(0, x, y);
        map.SetPoint(1, x + w, y);
        map.SetPoint(2, x + w, y + h);
        map.SetPoint(3, x, y + h);
        map.BufferObject().Ploskost = layer(rnd);
        map.PostObject();
    }
    map.setScale(10); // a view of 3000 x 2000 units: a small part of the map, so the index serves
    map.CentreAt(10, 300, -200);
    const float x0 = map.XWind(), y0 = map.YWind(), x1 = x0 + map.ViewWidth(), y1 = y0 + map.ViewHeight();

    map.setUseIndex(false);
    map.CollectVisibleObjects(x0, y0, x1, y1, true);
    std::vector<std::vector<int>> scan;
    for (int list = 0; list < 129; ++list)
        scan.push_back(map.DrawLists(list));
    map.setUseIndex(true);
    map.CollectVisibleObjects(x0, y0, x1, y1, true);
    size_t total = 0;
    for (int list = 0; list < 129; ++list) {
        EXPECT_EQ(map.DrawLists(list), scan[size_t(list)]) << "list " << list;
        total += scan[size_t(list)].size();
    }
    EXPECT_GT(total, 20u);
    EXPECT_LT(total, 400u);
}

TEST_P(RenderTest, RailroadStyleDrawsPenColourUnderDashedBrushColour)
{
    add(iLine, {{0, 50}, {100, 50}}, kBlack, 2, kWhite, 1);
    map->setBackgroundColor(kGreen);
    int calls = 0;
    map->OnPaintPolyLineEvent = [&](const TXemMapObjectMem &, int &style, std::vector<QPoint> &points) {
        ++calls;
        EXPECT_EQ(points.size(), 2u);
        style = xemLineRailRoad;
    };
    render();
    EXPECT_EQ(calls, 1);
    int black = 0, white = 0;
    for (int x = 5; x < 95; ++x) {
        black += pixel(x, 50) == rgbOf(kBlack);
        white += pixel(x, 50) == rgbOf(kWhite);
    }
    EXPECT_GT(black, 10); // gaps of the dashes show the solid pen-coloured line
    EXPECT_GT(white, 10);
    EXPECT_NE(pixel(50, 48), rgbOf(kGreen)); // the outer line is 2 + 3 pixels wide
    EXPECT_EQ(pixel(50, 45), rgbOf(kGreen));
}

TEST_P(RenderTest, PixelLinesRaiseOneEventPerPixelInsteadOfDrawing)
{
    const int i = add(iLine, {{10, 50}, {19, 50}, {19, 52}, {300, 52}}, kBlack, 1);
    TXemMapPen pen = object(i).Pen;
    pen.Flags = -1;
    object(i).Pen = pen;
    std::vector<QPoint> pixels;
    std::vector<int> numbers;
    map->OnPixelLineEvent = [&](const TXemMapObjectMem &, int x, int y, int number, double koef, QPainter &) {
        if (pixels.size() < 13) {
            pixels.emplace_back(x, y);
            numbers.push_back(number);
        }
        EXPECT_DOUBLE_EQ(koef, 1.0);
    };
    render();
    EXPECT_EQ(inkPixels(), 0);
    ASSERT_GE(pixels.size(), 13u);
    EXPECT_EQ(pixels[0], QPoint(10, 50));
    EXPECT_EQ(pixels[9], QPoint(19, 50));
    EXPECT_EQ(pixels[10], QPoint(19, 50)); // the next segment starts where the last one ended
    EXPECT_EQ(pixels[12], QPoint(19, 52));
    for (size_t k = 0; k < numbers.size(); ++k)
        EXPECT_EQ(numbers[k], int(k));
}

TEST_P(RenderTest, PicturesFillTheirParallelogramWithTheTransparentColourSeeThrough)
{
    map->setBackgroundColor(kGreen);
    const struct {
        bool withPicture, transparent;
        QRgb left, right;
    } cases[] = {
        {true, false, qRgb(255, 0, 0), qRgb(255, 255, 255)},
        {true, true, qRgb(255, 0, 0), rgbOf(kGreen)},
    };
    for (const auto &c : cases) {
        map->ClearMap();
        map->setXWind(0);
        map->setYWind(0);
        map->setInstrument(iBitmap);
        map->NewObject();
        TXemMapBitmap bmp{};
        const TXemPoint corners[4] = {{20, 20}, {80, 20}, {80, 60}, {20, 60}};
        std::memcpy(bmp.Corners, corners, sizeof(corners));
        bmp.Format = 0;
        bmp.Transparent = c.transparent;
        bmp.TransparentColor = kWhite;
        const QByteArray data = twoColourBmp(8, 4, qRgb(255, 0, 0), qRgb(255, 255, 255));
        map->SetBufferBitmap(bmp, &data);
        map->PostObject();
        render();
        EXPECT_EQ(pixel(30, 40), c.left);
        EXPECT_EQ(pixel(70, 40), c.right);
        EXPECT_EQ(pixel(10, 40), rgbOf(kGreen));
    }
}

TEST_P(RenderTest, APictureThatCannotBeDecodedDrawsThePlaceholder)
{
    map->setBackgroundColor(kBlack);
    map->setInstrument(iBitmap);
    map->NewObject();
    TXemMapBitmap bmp{};
    const TXemPoint corners[4] = {{10, 10}, {90, 10}, {90, 90}, {10, 90}};
    std::memcpy(bmp.Corners, corners, sizeof(corners));
    bmp.Format = 1;
    static const char kDamaged[] = "\xFF\xD8\xFF\xE0 not really a jpeg";
    const QByteArray damaged(kDamaged, sizeof(kDamaged) - 1);
    map->SetBufferBitmap(bmp, &damaged);
    map->PostObject();
    render();
    // White dash-dot outline and diagonals: some white on the diagonal, none off the lines.
    int diagonal = 0;
    for (int k = 15; k < 85; ++k)
        diagonal += QColor(pixel(k, k)).lightness() > 200;
    EXPECT_GT(diagonal, 20);
    EXPECT_EQ(pixel(30, 60), rgbOf(kBlack));
}

TEST_P(RenderTest, NotesShowTheirIconOrTheErrorPicture)
{
    addNote(25, 25, QStringLiteral("DEFAULT"), QStringLiteral("5"));
    addNote(75, 75, QStringLiteral("DEFAULT"), QStringLiteral("no such icon"));
    render();
    // The built-in library's picture, centred on the note point.
    TXemIcon icons;
    ASSERT_TRUE(loadBuiltinLibrary(icons));
    const QImage *icon = icons.GetPicture(QStringLiteral("Default"), QStringLiteral("5"));
    ASSERT_NE(icon, nullptr);
    const QImage drawn = map->BackBuffer().copy(25 - icon->width() / 2, 25 - icon->height() / 2, icon->width(), icon->height());
    int same = 0, opaque = 0;
    for (int y = 0; y < icon->height(); ++y)
        for (int x = 0; x < icon->width(); ++x)
            if (qAlpha(icon->pixel(x, y)) == 255) {
                ++opaque;
                same += drawn.pixel(x, y) == (icon->pixel(x, y) | 0xFF000000);
            }
    EXPECT_GT(opaque, 100);
    EXPECT_GT(same, opaque * 9 / 10);
    // A missing icon: the red "Error!" picture, 32 x 32 around the point.
    const QImage error = errorIconPicture();
    EXPECT_EQ(pixel(75 - 16 + 4, 75), error.pixel(4, 16) | 0xFF000000);
    EXPECT_EQ(pixel(75 - 16 + 1, 75 - 16 + 1), error.pixel(1, 1) | 0xFF000000);
}

TEST_P(RenderTest, GroupsDrawTheirVisibleChildrenWithTheGroupAsGroupObject)
{
    // A group of two squares: one large, one below ObjectView.
    const int big = addRect(10, 10, 40, 40, kRed, 0, kRed);
    const int tiny = addRect(60, 60, 62, 62, kBlue, 0, kBlue);
    TXemMapObjectMem *group = xem::allocRecord();
    group->Kind = cGroup;
    group->ID = 777;
    auto *members = new TXemMapList{xem::deepCopy(object(big)), xem::deepCopy(object(tiny))};
    group->ShapeData = members;
    group->PointCount = 2;
    map->CalcBounds(*group);
    map->DeleteObject(tiny, true);
    map->DeleteObject(big, true);
    std::vector<int> groups;
    map->OnPaintObject = [&](const TXemMapObjectMem &g, const TXemMapObjectMem &, uint8_t &, TXemCanvasPen &, TXemCanvasBrush &,
                             bool) { groups.push_back(g.ID); };
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter canvas(&image);
    EXPECT_TRUE(map->DrawMapObject(*group, canvas, 0));
    canvas.end();
    EXPECT_EQ(groups, std::vector<int>{777}); // only the large child; the tiny one is below ObjectView
    EXPECT_EQ(image.pixel(25, 25), rgbOf(kRed));
    EXPECT_EQ(image.pixel(61, 61), qRgb(255, 255, 255));
    xem::freeObject(group);
}

TEST(RenderFailure, DrawMapObjectReportsObjectsItCannotDraw)
{
    TKartoid map;
    map.LockPaint();
    map.resize(100, 100);
    QImage image(100, 100, QImage::Format_RGB32);
    QPainter canvas(&image);
    auto record = [](int kind, int count) {
        TXemMapObjectMem rec;
        std::memset(&rec, 0, sizeof(rec));
        rec.Kind = uint8_t(kind);
        rec.PointCount = count;
        rec.Alpha = 255;
        return rec;
    };
    TXemPoint good[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    TXemPoint huge[2] = {{0, 0}, {4.0e9f, 0}};
    struct Case {
        const char *what;
        TXemMapObjectMem rec;
        bool drawable;
    } cases[] = {
        {"polygon", record(cPolygon, 4), true},
        {"polygon without data", record(cPolygon, 4), false},
        {"line beyond pixels", record(cLine, 2), false},
        {"short ellipse", record(cEllipse, 2), false},
        {"text without record", record(cText, 30), false},
        {"picture without data", record(cBitmap, kBitmapDataSize), false},
        {"group without list", record(cGroup, 0), false},
        {"unknown kind", record(42, 0), true},
    };
    cases[0].rec.ShapeData = good;
    cases[2].rec.ShapeData = huge;
    cases[3].rec.ShapeData = good;
    for (auto &c : cases)
        EXPECT_EQ(map.DrawMapObject(c.rec, canvas, 0), c.drawable) << c.what;
}

TEST_P(RenderTest, EllipsesAndBeziersAreDrawn)
{
    add(iEllipse, {{20, 20}, {80, 20}, {80, 60}, {20, 60}}, kBlack, 0, kRed, 0);
    add(iBezier, {{0, 90}, {30, 70}, {70, 70}, {100, 90}}, kBlue, 2);
    render();
    EXPECT_EQ(pixel(50, 40), rgbOf(kRed));  // the middle of the ellipse
    EXPECT_EQ(pixel(22, 22), rgbOf(kWhite)); // a corner of its box lies outside the curve
    EXPECT_NE(pixel(50, 75), rgbOf(kWhite)); // the curve passes near (50, 75)
    EXPECT_EQ(pixel(50, 90), rgbOf(kWhite));
}

} // namespace
