// House-number labels: when they are drawn, their text, anchor and defaults, the handler, their
// place on raised buildings; and when notes are drawn.

#include "RenderFixture.h"

#include <vector>

namespace {

using namespace rendertest;

struct LabelCall {
    int x = 0, y = 0;
    int32_t objectColor = 0, fontColor = 0, background = 0, border = 0;
    int fontSize = 0;
    QString text;
};

class LabelsTest : public RenderFixture
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        map->Options().setmpNumberDom(true);
        map->Options().setMinScaleAddress(50);
    }
    int addHouse(std::initializer_list<TXemPoint> pts, const QString &house, const QString &house1 = QString(),
                 int32_t fill = kWhite)
    {
        map->setInstrument(iPolygon);
        map->NewObject();
        int i = 0;
        for (const TXemPoint &p : pts)
            map->SetPoint(i++, p.X, p.Y);
        map->BufferObject().Brush = TXemMapBrush{fill, 0};
        map->BufferAddress().Street = QStringLiteral("Ленина");
        map->BufferAddress().House = house;
        if (!house1.isEmpty()) {
            map->BufferAddress().Street1 = QStringLiteral("Мира");
            map->BufferAddress().House1 = house1;
        }
        map->PostObject();
        return map->ObjectCount() - 1;
    }
    // Records every OnPaintAddress call; `change` may alter the arguments.
    void record(std::function<void(bool &, QString &)> change = {})
    {
        calls.clear();
        map->OnPaintAddress = [this, change](const TXemMapObjectMem &, bool &visible, int &x, int &y, int32_t objectColor,
                                             int32_t &fontColor, int32_t &background, int32_t &border, int &fontSize,
                                             QString &text) {
            calls.push_back({x, y, objectColor, fontColor, background, border, fontSize, text});
            if (change)
                change(visible, text);
        };
    }
    std::vector<LabelCall> calls;
};

TEST_F(LabelsTest, TextIsTheHouseNumberWithTheSecondOneAfterASlash)
{
    const int a = addHouse({{10, 10}, {40, 10}, {40, 40}, {10, 40}}, QStringLiteral("12"), QStringLiteral("3"));
    const int b = addHouse({{60, 60}, {90, 60}, {90, 90}, {60, 90}}, QStringLiteral("12"));
    EXPECT_EQ(TKartoid::addressLabelText(object(a)), QStringLiteral("12/3"));
    EXPECT_EQ(TKartoid::addressLabelText(object(b)), QStringLiteral("12"));
    record();
    render();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].text, QStringLiteral("12/3"));
    EXPECT_EQ(calls[1].text, QStringLiteral("12"));
}

TEST_F(LabelsTest, LabelsNeedAScaleAboveTheThresholdAndTheOption)
{
    addHouse({{10, 10}, {40, 10}, {40, 40}, {10, 40}}, QStringLiteral("7"));
    record();
    const struct {
        double scale;
        bool option;
        size_t calls;
    } cases[] = {{50, true, 0}, {50.01, true, 1}, {100, true, 1}, {100, false, 0}};
    for (const auto &c : cases) {
        map->Options().setmpNumberDom(c.option);
        map->setScale(c.scale);
        calls.clear();
        render();
        EXPECT_EQ(calls.size(), c.calls) << "scale " << c.scale;
    }
}

TEST_F(LabelsTest, DefaultsComeFromTheObjectAndTheOptions)
{
    const struct {
        int32_t fill, font;
    } cases[] = {{kWhite, kBlack}, {0x800000 /* dark blue */, kWhite}, {0x00C8FF, kBlack}};
    for (const auto &c : cases) {
        map->ClearMap();
        map->setXWind(0);
        map->setYWind(0);
        addHouse({{10, 10}, {90, 10}, {90, 90}, {10, 90}}, QStringLiteral("5"), QString(), c.fill);
        record();
        render();
        ASSERT_FALSE(calls.empty());
        const LabelCall &call = calls.back();
        EXPECT_EQ(call.objectColor, c.fill);
        EXPECT_EQ(call.background, c.fill);
        EXPECT_EQ(call.fontColor, c.font);
        EXPECT_EQ(call.border, map->Options().mpNumberDomBorderColor());
        EXPECT_EQ(call.fontSize, 8);
        // Centred on the box middle (50, 50).
        const QSize size = map->DrawObject().textExtent(map->Options().FontSystem(), labelSize(call.fontSize), false,
                                                        QStringLiteral("5"));
        EXPECT_NEAR(call.x + size.width() / 2.0, 50, 1);
        EXPECT_NEAR(call.y + size.height() / 2.0, 50, 1);
    }
}

TEST_F(LabelsTest, NumbersThatWouldCollideWithANameOrAnEarlierNumberAreLeftOut)
{
    // Two neighbours whose numbers overlap (the later one goes), a house under a street name
    // (its number goes) and a house standing alone; in both drawing back ends.
    map->Options().setmpNumberDomSizeFont(12);
    addHouse({{4, 10}, {24, 10}, {24, 30}, {4, 30}}, QStringLiteral("1"), QStringLiteral("7"));
    addHouse({{26, 10}, {46, 10}, {46, 30}, {26, 30}}, QStringLiteral("11"), QStringLiteral("17"));
    addHouse({{10, 60}, {30, 60}, {30, 80}, {10, 80}}, QStringLiteral("5"));
    addText(2, 64, 14, QStringLiteral("Цветочный"));
    addHouse({{72, 60}, {92, 60}, {92, 80}, {72, 80}}, QStringLiteral("9"));
    for (const bool smooth : {false, true}) {
        map->Options().setUseGDIPlus(smooth);
        record();
        render();
        std::vector<QString> drawn;
        for (const LabelCall &call : calls)
            drawn.push_back(call.text);
        EXPECT_EQ(drawn, (std::vector<QString>{QStringLiteral("1/7"), QStringLiteral("9")})) << "smooth " << smooth;
    }
}

TEST_F(LabelsTest, FontSizeNeverGoesBelowSix)
{
    map->Options().setmpNumberDomSizeFont(4);
    EXPECT_EQ(map->Options().mpNumberDomSizeFont(), 6);
    map->Options().setmpNumberDomSizeFont(14);
    EXPECT_EQ(map->Options().mpNumberDomSizeFont(), 14);
}

TEST_F(LabelsTest, AnLShapedBuildingIsLabelledAtTheInsidePointNearestItsMiddle)
{
    // An L: the box is 0..100 x 0..100, its middle (50, 50) lies in the cut-out corner.
    const int i = addHouse({{0, 0}, {35, 0}, {35, 75}, {100, 75}, {100, 100}, {0, 100}}, QStringLiteral("1"));
    float x = 0, y = 0;
    map->labelAnchor(object(i), x, y);
    // Grid columns at 10, 20 ... 100, rows at 0, 10 ... 90; the nearest inside point is (30, 50).
    EXPECT_FLOAT_EQ(x, 30);
    EXPECT_FLOAT_EQ(y, 50);
    // A convex building keeps the middle of its box.
    const int j = addHouse({{200, 200}, {260, 200}, {260, 240}, {200, 240}}, QStringLiteral("2"));
    map->labelAnchor(object(j), x, y);
    EXPECT_FLOAT_EQ(x, 230);
    EXPECT_FLOAT_EQ(y, 220);
}

TEST_F(LabelsTest, TheHandlerCanSuppressALabelWithoutAffectingTheObject)
{
    addHouse({{10, 10}, {90, 10}, {90, 90}, {10, 90}}, QStringLiteral("88"), QString(), kWhite);
    map->Options().setmpNumberDom(false);
    render();
    const QImage withoutLabels = map->BackBuffer().copy();
    map->Options().setmpNumberDom(true);
    render();
    EXPECT_NE(map->BackBuffer(), withoutLabels);
    for (const bool hideByText : {false, true}) {
        record([hideByText](bool &visible, QString &text) {
            if (hideByText)
                text.clear();
            else
                visible = false;
        });
        render();
        EXPECT_EQ(calls.size(), 1u);
        EXPECT_EQ(map->BackBuffer(), withoutLabels) << (hideByText ? "empty text" : "invisible");
    }
}

TEST_F(LabelsTest, RaisedBuildingsCarryTheirLabelOnTheRoof)
{
    addHouse({{20, 40}, {60, 40}, {60, 60}, {20, 60}}, QStringLiteral("9"), QString(), kWhite);
    object(0).HeightObject = 20;
    map->Options().setmpNumberDomBorder(false);
    map->Options().setmpNumberDomFill(false);
    auto inkTop = [this] {
        const QImage &img = map->BackBuffer();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 22; x < 58; ++x)
                if (QColor(img.pixel(x, y)).lightness() < 80)
                    return y;
        return -1;
    };
    render();
    const int flatTop = inkTop();
    map->Options().setView3D(true);
    map->Options().setView3DAngle(90);
    map->Options().setMinScale3D(100);
    render();
    const int raisedTop = inkTop();
    ASSERT_GT(flatTop, 0);
    ASSERT_GT(raisedTop, 0);
    EXPECT_EQ(flatTop - raisedTop, 20); // the roof, and its label, went up by the height
}

TEST_F(LabelsTest, RefreshRectangleCoversTheLabel)
{
    const int i = addHouse({{150, 50}, {152, 50}, {152, 52}, {150, 52}}, QStringLiteral("1"));
    map->resize(400, 300);
    const QRect r = map->objectRefreshRect(i);
    EXPECT_TRUE(r.contains(QPoint(151, 51)));
    EXPECT_GE(r.width(), map->DrawObject().textExtent(map->Options().FontSystem(), labelSize(8), false,
                                                      QStringLiteral("WWWWWWWWWWWWW")).width() - 1);
    const int plain = add(iPolygon, {{200, 200}, {210, 200}, {210, 210}, {200, 210}});
    EXPECT_EQ(map->objectRefreshRect(plain), QRect(QPoint(200 - 12, 200 - 12), QPoint(210 + 12, 210 + 12)));
}

TEST_F(LabelsTest, NotesNeedMinScaleIcon)
{
    addNote(50, 50, QStringLiteral("DEFAULT"), QStringLiteral("1"));
    map->Options().setMinScaleIcon(1);
    const struct {
        double scale;
        bool drawn;
    } cases[] = {{0.5, false}, {1, true}, {100, true}};
    for (const auto &c : cases) {
        map->setScale(c.scale);
        map->CollectVisibleObjects(map->XWind(), map->YWind(), map->XWind() + map->ViewWidth(), map->YWind() + map->ViewHeight(), true);
        EXPECT_EQ(!map->DrawLists(64 + object(0).Ploskost).empty(), c.drawn) << "scale " << c.scale;
    }
}

} // namespace
