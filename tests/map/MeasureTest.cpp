// The measure instrument: building the polyline with clicks, lengths in metres through Mashtab,
// OnMeasure, cancelling by right button or double click, the key that takes back a point, and
// the drawing of the line and its labels on the overlay.

#include "InputFixture.h"
#include "XemIcon.h"

#include <QFontMetrics>
#include <QPainter>

#include <ostream>

using namespace inputtest;

namespace {

// Letters are white inside a black outline; their smoothed pixels are nearly white. Yellow (the
// last segment) and the measure colour are not.
bool isWhite(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200;
}

// A 500 x 500 control whose view starts at world (-50, -50): pixel = world + 50. Mashtab 1000
// makes one world unit one metre.
class MeasureTest : public InputFixture
{
protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        map->resize(500, 500);
        map->setXWind(-50);
        map->setYWind(-50);
        map->setMashtab(1000);
        map->changeInstrument(iMeasure);
        map->OnMeasure = [this](TKartoid *, QString &text, double segment, double total) {
            ++fired;
            lastText = text;
            lastSegment = segment;
            lastTotal = total;
        };
    }
    static QPoint px(float x, float y) { return QPoint(int(x) + 50, int(y) + 50); }

    // The polyline (0, 0) - (300, 0) - (300, 400): two clicks and the pointer at the third point.
    void measureLShape()
    {
        click(px(0, 0));
        click(px(300, 0));
        move(px(300, 400));
    }

    QImage paintOverlay(QColor background)
    {
        QImage img(500, 500, QImage::Format_RGB32);
        img.fill(background);
        QPainter p(&img);
        map->paintMeasureLine(p);
        return img;
    }

    int fired = 0;
    QString lastText;
    double lastSegment = -1;
    double lastTotal = -1;
};

TEST_F(MeasureTest, LengthsAreInMetresThroughMashtab)
{
    measureLShape();
    ASSERT_EQ(map->MeasurePoints().size(), 3u);
    EXPECT_EQ(lastText, QStringLiteral("L= 400.0 м"));
    EXPECT_DOUBLE_EQ(lastSegment, 400);
    EXPECT_DOUBLE_EQ(lastTotal, 700);

    // Mashtab 100: a world unit is a tenth of a metre.
    map->setMashtab(100);
    move(px(300, 400));
    EXPECT_EQ(lastText, QStringLiteral("L= 40.0 м"));
    EXPECT_DOUBLE_EQ(lastTotal, 70);
}

TEST_F(MeasureTest, WithOneSegmentTheTextIsTheTotal)
{
    click(px(0, 0));
    EXPECT_EQ(map->MeasurePoints().size(), 2u); // start and moving end
    move(px(120, 160));
    EXPECT_EQ(lastText, QStringLiteral("L= 200.0 м"));
    EXPECT_DOUBLE_EQ(lastSegment, 200);
    EXPECT_DOUBLE_EQ(lastTotal, 200);
    const TXemPoint end = map->MeasurePoints().back();
    EXPECT_FLOAT_EQ(end.X, 120);
    EXPECT_FLOAT_EQ(end.Y, 160);
}

TEST_F(MeasureTest, LabelFormats)
{
    struct Case {
        double metres;
        const char *hint;
    };
    for (const Case &c : {Case{0, "0 м"}, Case{300, "300 м"}, Case{700, "700 м"}, Case{999.4, "999 м"},
                          Case{1000, "1.00 км"}, Case{1234.5, "1.23 км"}, Case{25000, "25.00 км"}})
        EXPECT_EQ(TKartoid::measureHintText(c.metres), QString::fromUtf8(c.hint)) << c.metres;
    EXPECT_EQ(TKartoid::measureText(0.04), QStringLiteral("L= 0.0 м"));
    EXPECT_EQ(TKartoid::measureText(1234.56), QStringLiteral("L= 1234.6 м"));
}

struct CancelCase {
    const char *name;
    TXemCancelAction cancel;
    bool byDoubleClick; // else a right click
    bool cleared;
};

class MeasureCancel : public MeasureTest, public ::testing::WithParamInterface<CancelCase>
{
};

TEST_P(MeasureCancel, RightClickOrDoubleClickEndsTheMeasureAsCancelActionSays)
{
    const CancelCase c = GetParam();
    map->Options().setCancelAction(c.cancel);
    measureLShape();
    if (c.byDoubleClick) {
        // The first click of the double click adds a point; the second click never does.
        doubleClick(px(300, 400));
        EXPECT_EQ(map->MeasurePoints().size(), c.cleared ? 0u : 4u) << c.name;
    } else {
        click(px(300, 400), Qt::RightButton);
        EXPECT_EQ(map->MeasurePoints().size(), c.cleared ? 0u : 3u) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, MeasureCancel,
                         ::testing::Values(CancelCase{"right_button_right_click", xemRightButton, false, true},
                                           CancelCase{"dblclick_right_click", xemDblClick, false, false},
                                           CancelCase{"dblclick_double_click", xemDblClick, true, true},
                                           CancelCase{"right_button_double_click", xemRightButton, true, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(MeasureTest, AnyKeyTakesBackTheLastPointWhileMoreThanTwoRemain)
{
    measureLShape();
    click(px(300, 400));
    move(px(0, 400)); // four points
    ASSERT_EQ(map->MeasurePoints().size(), 4u);
    const int before = fired;
    QTest::keyClick(map.get(), Qt::Key_Backspace);
    ASSERT_EQ(map->MeasurePoints().size(), 3u);
    EXPECT_FLOAT_EQ(map->MeasurePoints().back().Y, 400);
    EXPECT_GT(fired, before); // OnMeasure reports the shorter line
    EXPECT_DOUBLE_EQ(lastTotal, 700);
    QTest::keyClick(map.get(), Qt::Key_A);
    EXPECT_EQ(map->MeasurePoints().size(), 2u);
    QTest::keyClick(map.get(), Qt::Key_A);
    EXPECT_EQ(map->MeasurePoints().size(), 2u);

    // A key handler that swallows the key keeps the point.
    click(px(100, 100));
    map->OnKeyDown = [](TKartoid *, int &key, Qt::KeyboardModifiers) { key = 0; };
    QTest::keyClick(map.get(), Qt::Key_A);
    EXPECT_EQ(map->MeasurePoints().size(), 3u);
}

TEST_F(MeasureTest, LeavingTheInstrumentClearsTheLine)
{
    measureLShape();
    map->changeInstrument(iMeasure); // staying is not leaving
    EXPECT_EQ(map->MeasurePoints().size(), 3u);
    map->changeInstrument(iPick);
    EXPECT_TRUE(map->MeasurePoints().empty());
    EXPECT_TRUE(paintOverlay(Qt::white) == [] {
        QImage img(500, 500, QImage::Format_RGB32);
        img.fill(Qt::white);
        return img;
    }());
}

TEST_F(MeasureTest, TheHandlerMayChangeTheText)
{
    map->OnMeasure = [](TKartoid *, QString &text, double, double) { text = QStringLiteral("x"); };
    map->Options().setMeasureType(xemMeasureLastSegment);
    click(px(0, 0));
    move(px(400, 0));
    // The label along the segment is the handler's one-letter text: a small patch of white.
    const QImage img = paintOverlay(QColor(128, 128, 128));
    int white = 0;
    for (int y = 20; y < 80; ++y)
        for (int x = 50; x < 450; ++x)
            white += isWhite(img.pixel(x, y));
    EXPECT_GT(white, 0);
    EXPECT_LT(white, 60);
}

TEST_F(MeasureTest, LineColoursBlackCasingMeasureColourAndYellowLastSegment)
{
    map->Options().setShowMeasure(false);
    map->Options().setMeasureColor(0x0000FF); // red as TColor
    measureLShape();
    const QImage img = paintOverlay(Qt::white);
    EXPECT_EQ(img.pixel(px(150, 0)), qRgb(255, 0, 0));     // first segment
    EXPECT_EQ(img.pixel(px(300, 200)), qRgb(255, 255, 0)); // last segment
    // The black casing shows beside the coloured core.
    int dark = 0;
    for (int dy = -3; dy <= 3; ++dy)
        dark += qGray(img.pixel(px(150, float(dy)))) < 60;
    EXPECT_GE(dark, 2);
    EXPECT_EQ(img.pixel(px(150, 10)), qRgb(255, 255, 255));
}

struct LabelCase {
    TXemMeasureType type;
    bool firstSegmentLabelled;
    bool lastSegmentLabelled;
};

void PrintTo(const LabelCase &c, std::ostream *os)
{
    *os << "MeasureType " << int(c.type);
}

class MeasureLabels : public MeasureTest, public ::testing::WithParamInterface<LabelCase>
{
};

TEST_P(MeasureLabels, TextAlongTheSegmentsAsTheMeasureTypeSays)
{
    const LabelCase c = GetParam();
    map->Options().setMeasureType(c.type);
    measureLShape();
    // White letters with a black outline on a grey background.
    const QImage img = paintOverlay(QColor(128, 128, 128));
    auto whiteAround = [&](QPoint centre, int rx, int ry) {
        int n = 0;
        for (int y = centre.y() - ry; y <= centre.y() + ry; ++y)
            for (int x = centre.x() - rx; x <= centre.x() + rx; ++x)
                n += isWhite(img.pixel(x, y));
        return n;
    };
    EXPECT_EQ(whiteAround(px(150, 0), 60, 12) > 0, c.firstSegmentLabelled);
    EXPECT_EQ(whiteAround(px(300, 200), 12, 60) > 0, c.lastSegmentLabelled);
}

INSTANTIATE_TEST_SUITE_P(Table, MeasureLabels,
                         ::testing::Values(LabelCase{xemMeasureLastSegment, false, true},
                                           LabelCase{xemMeasureAllSegments, true, true}));

TEST_F(MeasureTest, HintModeMarksEveryVertexWithTheRunningLength)
{
    map->Options().setMeasureType(xemMeasureHint);
    map->Options().setMeasureHintColor(0xFFFF00); // cyan as TColor
    measureLShape();
    const QImage img = paintOverlay(QColor(128, 128, 128));
    const QRgb cyan = qRgb(0, 255, 255);
    const QFontMetrics metrics(QFont(QStringLiteral("Arial"), 10));
    const struct {
        TXemPoint vertex;
        const char *label;
    } vertices[] = {{{0, 0}, "0 м"}, {{300, 0}, "300 м"}, {{300, 400}, "700 м"}};
    for (const auto &v : vertices) {
        const QPoint p = px(v.vertex.X, v.vertex.Y);
        // The marker circle (radius 6) is filled with the hint colour.
        EXPECT_EQ(img.pixel(p + QPoint(-3, -3)), cyan) << v.label;
        // The box: text bottom 16 pixels above the vertex, centred; its padding is hint-coloured.
        const int w = metrics.horizontalAdvance(QString::fromUtf8(v.label));
        const int midY = p.y() - 16 - metrics.height() / 2;
        EXPECT_EQ(img.pixel(p.x() - w / 2 - 2, midY), cyan) << v.label;
        EXPECT_EQ(img.pixel(p.x() + w / 2 + 2, midY), cyan) << v.label;
        // Black text inside the box.
        int dark = 0;
        for (int x = p.x() - w / 2; x <= p.x() + w / 2; ++x)
            for (int y = midY - 5; y <= midY + 5; ++y)
                dark += qGray(img.pixel(x, y)) < 80;
        EXPECT_GT(dark, 5) << v.label;
    }
}

} // namespace
