// Drawing in bands on several threads gives the picture of one thread, pixel for pixel: a busy
// scene of every object kind (wide and dashed pens, casings, raised buildings, labels with and
// without halo, turned texts, notes) whose objects straddle every band boundary, in both back
// ends, flat and in 3D; and each of the other drawing paths (pixels, pictures and their
// placeholders, closed curves, railways, vertex marks) in a scene of its own, so that a path
// whose rows are measured wrong shows by name.

#include "RenderFixture.h"

#include <QImage>

#include <cstring>
#include <functional>
#include <random>

namespace {

using namespace rendertest;

// One row of the parameter table. The name becomes the suffix of the generated test name, so it
// must be unique and keep to letters, digits and underscores; the three flags go to setUseGDIPlus,
// setView3D and setmpNumberDomBorder.
struct BandCase {
    const char *name;
    bool smooth;
    bool view3d;
    bool halo;
};

// A test fills the map, sets the options of its case and then takes its pictures through renderOn.
// Two pictures can be compared only if nothing but the thread count changed between them.
class BandRender : public RenderFixture, public ::testing::WithParamInterface<BandCase>
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        map->resize(420, 300); // above the size a render is split at
        map->setBackgroundColor(0xE0E8E8);
        map->Options().setmpNumberDom(true);
        map->Options().setMinScaleAddress(50);
        map->Options().setMinScale3D(50);
        map->Options().setView3DAngle(45);
    }

    void buildScene()
    {
        // The fixed seed gives the same scene on every run of one build. The standard fixes the
        // output of mt19937 but not that of the distributions, so another standard library may
        // draw a different scene. That does no harm, because pictures are compared only with
        // others made in the same run. A draw added in the middle changes everything drawn after
        // it.
        std::mt19937 rnd(20261216);
        auto coord = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rnd); };
        // The distribution includes both of its ends, so n - 1 makes pick(n) return 0 to n - 1.
        // The calls pick(8) have to match the eight entries of colours.
        auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rnd); };
        const int32_t colours[] = {0x40A040, 0x4080C0, 0xB0C8E0, 0x707070, 0x2060C0, 0xFF8000, 0x804000, 0x0000C0};
        for (int i = 0; i < 90; ++i) {
            // Positions start at -20 and sizes reach 60 by 50, so some shapes hang over the edge
            // of the picture and many lie across rows, wherever a band happens to be cut.
            const float x = coord(-20, 420), y = coord(-20, 300), w = coord(6, 60), h = coord(6, 50);
            const int32_t pen = colours[pick(8)], fill = colours[pick(8)];
            // One shape in three gets 2 and the rest split evenly between 0 and 1, so the three
            // values are equally likely.
            const int flags = pick(3) == 0 ? 2 : pick(2);
            // With x = y = 100, w = 50 and h = 40 the corners are (100, 100), (150, 108), (140,
            // 140) and (95, 128): no edge is level or upright, so every edge crosses rows at a
            // slant.
            const int house = add(iPolygon, {{x, y}, {x + w, y + h * 0.2f}, {x + w * 0.8f, y + h}, {x - w * 0.1f, y + h * 0.7f}},
                                  pen, float(pick(4)), fill, pick(5) == 0 ? 2 : 0, pick(3) - 1, flags);
            // The height is written to the stored object after add has returned. About half the
            // shapes get one, which mixes raised and flat buildings that overlap.
            if (pick(2) == 0)
                object(house).HeightObject = coord(2, 30);
        }
        for (int i = 0; i < 50; ++i) {
            const float x = coord(-40, 420), y = coord(-40, 320);
            // The points are drawn into an array first because a braced list is evaluated from
            // left to right, while the arguments of the add call below may be evaluated in any
            // order.
            TXemPoint pts[4] = {{x, y}, {x + coord(-80, 80), y + coord(-60, 60)}, {x + coord(-80, 80), y + coord(-60, 60)},
                                {x + coord(-80, 80), y + coord(-60, 60)}};
            const int id = add(pick(4) == 0 ? iBezier : iLine, {pts[0], pts[1], pts[2], pts[3]}, colours[pick(8)],
                               float(pick(9)), kWhite, 1, pick(3) - 1, pick(3) == 0 ? 2 : pick(2));
            if (pick(3) == 0) {
                // About a third of the lines get a style from 1 to 4. They keep the width given to
                // add, 0 to 8, so narrow and wide pens both meet the dash styles.
                TXemMapPen dashed = object(id).Pen;
                dashed.Style = 1 + pick(4);
                object(id).Pen = dashed;
            }
        }
        for (int i = 0; i < 12; ++i) {
            const float x = coord(0, 400), y = coord(0, 280);
            add(iEllipse, {{x, y}, {x + 30, y}, {x + 30, y + 20}, {x, y + 20}}, colours[pick(8)], 2, colours[pick(8)], 0, 1);
        }
        for (int i = 0; i < 30; ++i) {
            const float x = coord(0, 400), y = coord(0, 290), w = coord(20, 40), h = coord(14, 30);
            // These houses go through the edit buffer because they carry an address. The
            // instrument is chosen before NewObject, and corners, brush, height and address are
            // all in the buffer before PostObject stores the house.
            map->setInstrument(iPolygon);
            map->NewObject();
            const TXemPoint pts[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
            for (int p = 0; p < 4; ++p)
                map->SetPoint(p, pts[p].X, pts[p].Y);
            map->BufferObject().Brush = TXemMapBrush{colours[pick(8)], 0};
            // Half of the labelled houses are raised by 3 to 20 and the others stay at 0, so
            // labels occur on both kinds.
            map->BufferObject().HeightObject = pick(2) ? coord(3, 20) : 0;
            map->BufferAddress().Street = QStringLiteral("Ленина");
            map->BufferAddress().House = QString::number(1 + pick(200));
            map->PostObject();
        }
        for (int i = 0; i < 14; ++i) {
            map->setInstrument(iText);
            map->NewObject();
            TXemMapText t;
            t.X = coord(0, 400);
            t.Y = coord(0, 290);
            t.FontSize = coord(8, 24);
            // The angle is held in tenths of a degree: pick(4) = 3 gives 3 * 300 - 300 = 600.
            t.Angle = pick(4) * 300 - 300; // turned -30, 0, 30 and 60 degrees
            t.Text = QStringLiteral("Проспект Мира");
            map->SetBufferText(t);
            map->BufferObject().Pen = TXemMapPen{colours[pick(8)], 0, 0, 0};
            map->PostObject();
        }
        for (int i = 0; i < 10; ++i)
            addNote(coord(0, 420), coord(0, 300), QStringLiteral("Default"), QString::number(pick(3)));
        // Groups whose members lie far apart, some with casings.
        for (int g = 0; g < 6; ++g) {
            map->setInstrument(iPolygon);
            map->NewObject();
            TXemMapObjectMem &group = map->BufferObject();
            // NewObject began a polygon; changing Kind turns the buffer into a group, whose
            // ShapeData is then read as a list of records instead of an array of points.
            group.Kind = cGroup;
            // The list, its records and their point blocks are handed over with the group. Nothing
            // here frees them, and after PostObject this function keeps no pointer to them.
            auto *members = new TXemMapList;
            for (int m = 0; m < 3; ++m) {
                TXemMapObjectMem *rec = xem::allocRecord();
                rec->Kind = cPolygon;
                rec->Alpha = 255;
                rec->Pen = TXemMapPen{colours[pick(8)], 0, float(pick(6)), pick(2) ? 2 : 0};
                rec->Brush = TXemMapBrush{colours[pick(8)], 0};
                // Each member is at most 40 wide but may land anywhere in 400 by 280, so the
                // rectangle around a group can span many bands while a single member touches few.
                const float x = coord(0, 400), y = coord(0, 280), side = coord(10, 40);
                auto *pts = static_cast<TXemPoint *>(xem::allocBlock(4 * sizeof(TXemPoint)));
                pts[0] = {x, y};
                pts[1] = {x + side, y};
                pts[2] = {x + side, y + side};
                pts[3] = {x, y + side};
                rec->ShapeData = pts;
                rec->PointCount = 4;
                members->push_back(rec);
            }
            group.ShapeData = members;
            // For a group PointCount is the number of members, here 3, and it has to agree with
            // the list in ShapeData.
            group.PointCount = int(members->size());
            map->PostObject();
        }
    }

    // Returns a deep copy, because the next render draws into the same back buffer and the
    // reference picture must outlive it. The thread count stays set on the map after the call.
    QImage renderOn(int threads)
    {
        map->setRenderThreads(threads);
        map->RedrawMap();
        return map->BackBuffer().copy();
    }
};

// Counts the pixels whose colours are not exactly equal, with no tolerance. It walks the size of a
// and does not compare sizes, so b must be at least as large.
int differingPixels(const QImage &a, const QImage &b)
{
    int off = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                // Prints the first twelve differences at most, and only when the variable is set.
                // The count is tested first, so a picture that is wrong everywhere does not look
                // up the environment for each pixel.
                if (off < 12 && qEnvironmentVariableIsSet("GRADNIK_BAND_DEBUG"))
                    std::fprintf(stderr, "  differs at %d,%d: %08x vs %08x\n", x, y, a.pixel(x, y), b.pixel(x, y));
                ++off;
            }
    return off;
}

// Both back ends run flat without halo and in 3D with halo. The last two flags change together, so
// a failure in the 3D cases alone does not tell which of them causes it.
INSTANTIATE_TEST_SUITE_P(Scenes, BandRender,
                         ::testing::Values(BandCase{"plain", false, false, false}, BandCase{"smooth", true, false, false},
                                           BandCase{"plain_3d_halo", false, true, true},
                                           BandCase{"smooth_3d_halo", true, true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(BandRender, BandsDrawWhatOneThreadDraws)
{
    const BandCase c = GetParam();
    buildScene();
    map->Options().setUseGDIPlus(c.smooth);
    map->Options().setView3D(c.view3d);
    map->Options().setmpNumberDomBorder(c.halo);
    map->UnlockPaint();
    const QImage one = renderOn(1);
    // An assertion, since without a true one-thread picture the comparisons below would prove
    // nothing.
    ASSERT_EQ(map->LastRenderThreads(), 1);
    for (const int threads : {2, 3, 5}) {
        const QImage many = renderOn(threads);
        // Guards the comparison that follows: a render that quietly fell back to one thread would
        // match the reference without testing any bands.
        EXPECT_EQ(map->LastRenderThreads(), threads);
        EXPECT_EQ(differingPixels(one, many), 0) << threads << " bands";
    }
    // A part of the picture (a clip) is drawn the same way.
    const QRect part(13, 17, 380, 240);
    map->setXWind(map->XWind() + 7);
    // Both partial redraws start from this snapshot. The clip covers columns 13 to 392 and rows 17
    // to 256, so a frame around it stays untouched and is compared as well.
    const QImage before = map->BackBuffer().copy();
    map->setRenderThreads(1);
    map->RedrawRect(part);
    const QImage partOne = map->BackBuffer().copy();
    // Without this the second redraw would start on a picture that is already right, and rows the
    // bands failed to draw would go unnoticed.
    map->BackBuffer() = before;
    map->setRenderThreads(3);
    map->RedrawRect(part);
    EXPECT_EQ(map->LastRenderThreads(), 3);
    EXPECT_EQ(differingPixels(partOne, map->BackBuffer()), 0);

    // Zoomed in (the index answers the collect), with blinking objects and a filter hook that
    // hides every third object.
    map->setUseIndex(true);
    map->setRenderThreads(1);
    map->CentreAt(map->Scale() * 3, 150, 200);
    std::vector<int> blinking;
    for (int i = 0; i < map->ObjectCount(); i += 5)
        blinking.push_back(i);
    map->StartBlink(blinking, 0);
    // Blink colours show only in the on phase, so a tick is given if the map is in the off phase.
    if (!map->BlinkPhase())
        map->BlinkTimer();
    map->SetFilterBit(0, true); // the scene's objects are all of category 0
    map->setFilter(true);
    // The result depends on the ID alone (3, 6 and 9 are hidden, 4 and 5 are shown), so the hook
    // keeps no state and gives the same answer on any thread.
    map->OnFilteredObject = [](const TXemMapObjectMem &object, bool &visible) { visible = object.ID % 3 != 0; };
    // Without this promise the filter hook would hold the render on one thread and the check of
    // LastRenderThreads below would fail.
    map->setConcurrentHooks(true);
    const QImage zoomedOne = renderOn(1);
    // Requires ink on a quarter of the 126000 pixels, 31500, so that two nearly empty pictures
    // cannot pass as equal.
    EXPECT_GT(inkPixels(), 420 * 300 / 4);
    for (const int threads : {2, 3}) {
        const QImage many = renderOn(threads);
        EXPECT_EQ(map->LastRenderThreads(), threads);
        EXPECT_EQ(differingPixels(zoomedOne, many), 0) << threads << " bands, zoomed";
    }
    map->StopBlink();
}

TEST_P(BandRender, EachDrawingPathDrawsInBandsWhatOneThreadDraws)
{
    const BandCase c = GetParam();
    // All builders draw from this one generator, so each scene depends on those built before it;
    // adding or reordering paths changes the later scenes.
    std::mt19937 rnd(20261218);
    auto coord = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rnd); };
    const int32_t colours[] = {0x40A040, 0x4080C0, 0x707070, 0x2060C0, 0xFF8000, 0x0000C0};
    auto colour = [&] { return colours[std::uniform_int_distribution<int>(0, 5)(rnd)]; };
    // Turned pictures, and placeholders of pictures that cannot be decoded whose fourth stored
    // corner lies off the parallelogram of the other three.
    auto pictures = [&] {
        const QByteArray picture = twoColourBmp(16, 8, qRgb(200, 40, 40), qRgb(40, 40, 200));
        // The data opens with the bytes that start a JPEG but holds no picture. The space after
        // \xE0 ends the hex escape, and sizeof - 1 drops the closing zero byte.
        static const char kDamaged[] = "\xFF\xD8\xFF\xE0 not a jpeg";
        const QByteArray damaged(kDamaged, sizeof(kDamaged) - 1);
        for (int i = 0; i < 16; ++i) {
            const float x = coord(0, 400), y = coord(-20, 300), w = coord(20, 70), h = coord(10, 60), lean = coord(-30, 30);
            map->setInstrument(iBitmap);
            map->NewObject();
            TXemMapBitmap b{};
            // With x = 100, y = 50, w = 40, h = 20, lean = 10 and a last draw of 25 the corners
            // are (100, 50), (140, 60), (150, 80) and (100, 95), where the parallelogram would
            // have its fourth at (110, 70).
            const TXemPoint corners[4] = {{x, y}, {x + w, y + lean}, {x + w + lean, y + h + lean}, {x, y + h + coord(0, 40)}};
            std::memcpy(b.Corners, corners, sizeof(corners));
            b.Format = i % 2 ? 1 : 0;
            // Odd turns get the damaged data and format 1, even ones the good bitmap and format 0,
            // eight of each. A failed assertion leaves only this lambda; the test body goes on to
            // render.
            ASSERT_TRUE(map->SetBufferBitmap(b, i % 2 ? &damaged : &picture));
            map->PostObject();
        }
    };
    auto pixels = [&] {
        map->setPointRadius(3);
        for (int i = 0; i < 40; ++i) {
            const float x = coord(0, 400), y = coord(-10, 300);
            add(iPixel, {{x, y}, {x + coord(5, 30), y + coord(-20, 20)}, {x + coord(-10, 10), y + coord(5, 25)}}, colour(),
                float(i % 4));
        }
    };
    auto closedCurves = [&] {
        for (int i = 0; i < 30; ++i) {
            const float x = coord(0, 400), y = coord(-20, 300);
            // The last point repeats the first, so the outline closes. The points reach from 30
            // above y to 70 below it, and the widths cycle through 0 to 4.
            add(iBezierFill,
                {{x, y}, {x + 40, y - 30}, {x + 80, y + 10}, {x + 60, y + 40}, {x + 30, y + 70}, {x - 20, y + 50}, {x, y}},
                colour(), float(i % 5), colour(), 0, 0, i % 3 == 0 ? 2 : 0);
        }
    };
    // Lines a hook draws as railways, with pens up to 12 pixels wide.
    auto railways = [&] {
        for (int i = 0; i < 30; ++i) {
            const float x = coord(-20, 420), y = coord(-20, 320);
            add(iLine, {{x, y}, {x + coord(-90, 90), y + coord(-70, 70)}, {x + coord(-90, 90), y + coord(-70, 70)}}, colour(),
                float(i % 13), colour(), 0, 0, i % 4 == 0 ? 2 : 0);
        }
        // The hook stays installed after the builder returns, because it is needed during the
        // renders; the loop below removes it before the next path. It captures nothing, so several
        // threads may call it.
        map->OnPaintPolyLineEvent = [](const TXemMapObjectMem &, int &style, std::vector<QPoint> &) {
            style = xemLineRailRoad;
        };
    };
    // The squares on the vertices while lines are edited, also where a hook moves the line
    // itself far from its points.
    auto vertexMarks = [&] {
        for (int i = 0; i < 30; ++i) {
            const float x = coord(0, 400), y = coord(0, 300);
            add(i % 2 ? iLine : iPolygon, {{x, y}, {x + coord(10, 60), y + coord(-30, 30)}, {x + coord(-20, 20), y + coord(10, 40)}},
                colour(), 1, colour(), 0);
        }
        map->Options().setShowPointsObject(true);
        map->setInstrument(iLine);
        // The move of 120 rows in a picture 300 high puts the drawn line in rows far from those of
        // its stored points, so rows measured from the stored points alone would miss it.
        map->OnPaintPolyLineEvent = [](const TXemMapObjectMem &, int &, std::vector<QPoint> &points) {
            for (QPoint &p : points)
                p.ry() += 120;
        };
    };
    // Each lambda has a type of its own; std::function lets them share one table with the names
    // used in the trace.
    const struct {
        const char *name;
        std::function<void()> build;
    } paths[] = {{"pictures", pictures}, {"pixels", pixels}, {"closed curves", closedCurves}, {"railways", railways},
                 {"vertex marks", vertexMarks}};
    map->Options().setUseGDIPlus(c.smooth);
    map->Options().setView3D(c.view3d);
    // The railway and vertex mark paths install a hook, which would otherwise keep their renders
    // on one thread.
    map->setConcurrentHooks(true);
    map->UnlockPaint();
    for (const auto &path : paths) {
        SCOPED_TRACE(path.name);
        // Whatever a builder may have changed is put back here before the next one runs: objects,
        // scroll position, line hook, vertex marks and point radius. A builder that sets something
        // new needs its reset added here. The lock keeps the map from painting a half-built scene.
        map->LockPaint();
        map->ClearMap();
        map->setXWind(0);
        map->setYWind(0);
        map->OnPaintPolyLineEvent = nullptr;
        map->Options().setShowPointsObject(false);
        map->setPointRadius(0);
        path.build();
        map->UnlockPaint();
        const QImage one = renderOn(1);
        ASSERT_GT(inkPixels(), 2000);
        for (const int threads : {2, 3, 5}) {
            const QImage many = renderOn(threads);
            EXPECT_EQ(map->LastRenderThreads(), threads);
            EXPECT_EQ(differingPixels(one, many), 0) << threads << " bands";
        }
    }
}

// Takes one scene through four states: no hook, a hook without the promise, the same hook with it,
// and a hook that is handed the painter.
TEST_F(RenderFixture, HooksKeepARenderOnOneThreadUnlessTheyMayRunConcurrently)
{
    map->resize(420, 300);
    // The rectangles run down the diagonal from (0, 0) to (420, 293), so there is something to
    // draw at every height of the picture.
    for (int i = 0; i < 40; ++i)
        addRect(float(i * 10), float(i * 7), float(i * 10 + 30), float(i * 7 + 20), 0x4080C0 + i);
    map->UnlockPaint();
    map->setRenderThreads(2);
    map->RedrawMap();
    EXPECT_EQ(map->LastRenderThreads(), 2);

    map->OnPaintObject = [](const TXemMapObjectMem &, const TXemMapObjectMem &object, uint8_t &, TXemCanvasPen &pen,
                            TXemCanvasBrush &brush, bool) {
        // Changes only objects beyond x = 200, from i = 21 on, so that hooked and unhooked objects
        // appear in the same picture.
        if (object.Corners[0].X > 200) {
            brush.Color = 0x0000FF;
            pen.Width = 5;
        }
    };
    map->RedrawMap();
    EXPECT_EQ(map->LastRenderThreads(), 1);
    const QImage one = map->BackBuffer().copy();

    map->setConcurrentHooks(true);
    map->RedrawMap();
    EXPECT_EQ(map->LastRenderThreads(), 2);
    // Having run on two threads is not enough: the hook's colours and widths must also come out as
    // they did on one.
    EXPECT_EQ(differingPixels(one, map->BackBuffer()), 0);

    // A hook that draws on the canvas itself keeps the render on one thread whatever the promise.
    map->OnBeforeRisovan = [](QPainter &) {};
    map->RedrawMap();
    EXPECT_EQ(map->LastRenderThreads(), 1);
}

} // namespace
