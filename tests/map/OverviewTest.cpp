// The overview: its picture shows the whole map with the main view's frame, a press or a drag on
// it centres the main view on the world point under the pointer at the same scale, and the
// mini-map window leaves the route lines out.

#include "RenderFixture.h"

#include "FormMiniMap.h"
#include "SmallPreView.h"
#include "platform/MessageHook.h"

#include <QApplication>
#include <QLabel>
#include <QToolButton>
#include <QMouseEvent>
#include <QTest>

namespace {

using namespace rendertest;

// A 1000 x 500 map under a 200 x 100 main view at Scale 100, and a 200 x 100 overview: the
// overview shows 5 world units per pixel with its origin at world (0, 0).
class OverviewTest : public RenderFixture
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        map->resize(200, 100);
        map->setBackgroundColor(kBlue);
        addRect(0, 0, 1000, 500, kGreen);
        map->UnlockPaint();
        map->CentreAt(100, 250, 500);
        overview.setObjectName(QStringLiteral("SmallPreView1"));
        overview.resize(200, 100);
        map->setSmallView(&overview);
    }
    void TearDown() override { messages::setHook({}); }

    void centre(float &x, float &y) { map->GetCenter(x, y); }

    TSmallPreView overview;
};

TEST_F(OverviewTest, DragCentresTheMainViewUnderThePointerAtTheSameScale)
{
    struct Step {
        QPoint pixel;
        float worldX, worldY;
    };
    QTest::mousePress(&overview, Qt::LeftButton, Qt::NoModifier, QPoint(150, 50));
    float x = 0, y = 0;
    centre(x, y);
    EXPECT_NEAR(x, 750, 0.5);
    EXPECT_NEAR(y, 250, 0.5);
    // Moves while the button is held drag the view along, near (a scroll) and far (a jump).
    for (const Step &s : {Step{{140, 45}, 700, 225}, Step{{20, 10}, 100, 50}}) {
        QMouseEvent move(QEvent::MouseMove, QPointF(s.pixel), overview.mapToGlobal(QPointF(s.pixel)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&overview, &move);
        centre(x, y);
        EXPECT_NEAR(x, s.worldX, 0.5) << s.pixel.x();
        EXPECT_NEAR(y, s.worldY, 0.5) << s.pixel.x();
        EXPECT_DOUBLE_EQ(map->Scale(), 100);
    }
    QTest::mouseRelease(&overview, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    EXPECT_FALSE(overview.Dragging());
    // Without a held button a move does nothing, and other buttons are ignored.
    QMouseEvent hover(QEvent::MouseMove, QPointF(100, 50), overview.mapToGlobal(QPointF(100, 50)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&overview, &hover);
    QTest::mousePress(&overview, Qt::RightButton, Qt::NoModifier, QPoint(100, 50));
    centre(x, y);
    EXPECT_NEAR(x, 100, 0.5);
    EXPECT_NEAR(y, 50, 0.5);
}

TEST_F(OverviewTest, PictureShowsTheMapAndTheFrameOfTheMainView)
{
    // The main view (centre 500, 250; 200 x 100 world units) covers overview pixels 80..120 x 40..60.
    const QImage &picture = overview.Picture();
    ASSERT_EQ(picture.size(), QSize(200, 100));
    EXPECT_EQ(picture.pixel(10, 90), rgbOf(kGreen));        // the map
    EXPECT_EQ(picture.pixel(80, 45), rgbOf(kWhite));        // the frame in the overview's colour
    EXPECT_EQ(picture.pixel(100, 40), rgbOf(kWhite));
    EXPECT_EQ(picture.pixel(82, 45), rgbOf(kBlack));        // its black edge inside
    map->CentreAt(100, 250, 900);                           // the frame follows the view
    EXPECT_EQ(overview.Picture().pixel(160, 45), rgbOf(kWhite));
    EXPECT_NE(overview.Picture().pixel(80, 45), rgbOf(kWhite));
}

TEST_F(OverviewTest, AnOverviewLinkedToAnotherMapStaysWithIt)
{
    QStringList messages;
    messages::setHook([&](messages::Kind, const QString &, const QString &text) { messages << text; return true; });
    TKartoid other;
    other.setSmallView(&overview);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Ошибка! С компонентом SmallPreView1 уже связан другой компонент Kartoid")});
    EXPECT_EQ(other.SmallView(), nullptr);
    EXPECT_EQ(overview.Kartoid(), map.get());
}

TEST_F(OverviewTest, MiniMapWindowLeavesRouteLinesOut)
{
    map->setSmallView(nullptr);
    map->setInstrument(iLine);
    map->NewObject();
    map->SetPoint(0, 0, 250);
    map->SetPoint(1, 1000, 250);
    map->BufferObject().Pen = TXemMapPen{kRed, 0, 20, 0};
    map->BufferObject().Category = TFormMiniMap::RouteLineCategory;
    map->PostObject();
    auto redPixels = [](const QImage &img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixel(x, y) == rgbOf(kRed);
        return n;
    };
    TSmallPreView plain;
    plain.resize(210, 169);
    map->setSmallView(&plain);
    EXPECT_GT(redPixels(map->SmallViewPicture()), 100); // a plain overview shows the route
    map->setSmallView(nullptr);

    TFormMiniMap form(nullptr, map.get(), 0);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Миникарта"));
    EXPECT_EQ(form.SmallPreView1->size(), QSize(210, 169));
    EXPECT_EQ(map->SmallView(), form.SmallPreView1);
    EXPECT_EQ(redPixels(map->SmallViewPicture()), 0);
    EXPECT_GT(map->SmallViewPicture().size().width(), 0);
}

TEST_F(OverviewTest, NoteIconsAreLeftOutOfTheOverview)
{
    // A note's icon keeps its pixel size at any scale: on the overview it would hide the city.
    const QImage without = map->SmallViewPicture().copy();
    addNote(500, 250, QStringLiteral("Default"), QStringLiteral("1"));
    map->PaintSmallView();
    EXPECT_EQ(map->SmallViewPicture(), without);
    // The main view still shows the note.
    map->RedrawMap();
    const QImage &screen = map->BackBuffer();
    int icon = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            icon += screen.pixel(x, y) != rgbOf(kGreen);
    EXPECT_GT(icon, 50);
}

TEST_F(OverviewTest, MiniMapWindowShowsItsWholeCaptionAndStaysBesideItsOwner)
{
    map->setSmallView(nullptr);
    QWidget owner;
    owner.setGeometry(100, 100, 900, 700);
    owner.show();
    TFormMiniMap form(&owner, map.get(), 120);
    form.show();
    QApplication::processEvents();
    EXPECT_GE(form.Caption->width(), form.Caption->sizeHint().width()); // "Миникарта" is not cut
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    const QPoint before = form.pos();
    const QRect ownerBefore = owner.frameGeometry();
    EXPECT_TRUE(ownerBefore.contains(form.frameGeometry())) << form.pos().x() << "," << form.pos().y();

    // The owner moves: the window moves with it.
    owner.move(owner.pos() + QPoint(60, 40));
    for (int i = 0; i < 10 && form.pos() == before; ++i)
        QApplication::processEvents();
    EXPECT_EQ(form.pos() - before, owner.frameGeometry().topLeft() - ownerBefore.topLeft());
    // The owner shrinks: the window keeps inside it.
    owner.resize(400, 300);
    for (int i = 0; i < 10 && !owner.frameGeometry().contains(form.frameGeometry()); ++i)
        QApplication::processEvents();
    EXPECT_TRUE(owner.frameGeometry().contains(form.frameGeometry()));
    // Closing it by its caption's button tells the owner.
    bool closed = false;
    form.OnClose = [&] { closed = true; };
    form.CloseButton->click();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(form.isVisible());
}

} // namespace
