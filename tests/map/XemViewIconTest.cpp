// The thumbnail picker: selection and clamping, scrolling, keys, mouse clicks, drawing of cells.

#include "XemIcon.h"
#include "XemViewIcon.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// One call of OnClickThumbnail. Column and row count visible cells, while position counts icons
// from the start of the library: with icon 32 shown first, icon 40 is column 0, row 1.
struct Click {
    int column;
    int row;
    QString nameLib;
    QString picName;
    int position;
};

// A picker over the built-in library: 8 columns x 4 rows of the default 30-pixel cells with a
// 1-pixel gap, plus a few spare pixels on the right and bottom.
class XemViewIconTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(loadBuiltinLibrary(icons));
        // A second, much shorter library made from the first three built-in pictures. It gives the
        // tests something to switch to and a different upper limit for the selection.
        TXemIconList *other = icons.AddLibrary(QStringLiteral("Other"));
        for (int i = 0; i < 3; ++i)
            other->AddIcon(QStringLiteral("o%1").arg(i), 0, false, icons.Library(0)->Entry(i)->Picture);
        view = std::make_unique<TXemViewIcon>();
        // A cell with its gap takes 31 pixels, so 268 / 31 gives 8 columns and 134 / 31 gives 4
        // rows. The spare pixels are too few for another cell but can still be clicked.
        view->resize(8 * 31 + 20, 4 * 31 + 10);
        view->setXemIcon(&icons);
        // The leading space and the lower case are deliberate: the name is trimmed and put in
        // upper case before the library is looked up.
        view->setNameLib(QStringLiteral(" default"));
        // Attached last, so that selections made during the setup are not recorded. Some tests
        // count the calls exactly.
        view->OnClickThumbnail = [this](int column, int row, const QString &nameLib, const QString &picName,
                                        int position) { clicks.push_back({column, row, nameLib, picName, position}); };
    }

    void key(int code)
    {
        // sendEvent delivers straight to the widget and returns when it is handled, so no window,
        // focus or event loop is needed.
        QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &event);
    }

    void press(QPoint pos)
    {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(pos), QPointF(view->mapToGlobal(pos)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &event);
    }

    // grab() renders the widget without showing it. RGB32 makes every pixel opaque, so values can
    // be compared directly with qRgb().
    QImage shot() { return view->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // Declared before the view and therefore destroyed after it, since the picker refers to this
    // component without owning it.
    TXemIcon icons;
    std::unique_ptr<TXemViewIcon> view;
    std::vector<Click> clicks;
};

} // namespace

TEST_F(XemViewIconTest, GridAndDefaults)
{
    EXPECT_EQ(view->NameLib(), QStringLiteral("DEFAULT"));
    EXPECT_EQ(view->Columns(), 8);
    EXPECT_EQ(view->Rows(), 4);
    EXPECT_EQ(view->Color(), kClBtnFace);
    const TXemViewOptions &options = view->Options();
    EXPECT_EQ(options.XSizeThumbnail(), 30);
    EXPECT_EQ(options.YSizeThumbnail(), 30);
    EXPECT_EQ(options.StepThumbnail(), 1);
    EXPECT_EQ(options.SizeBorder(), 5);
    // Blue is the high byte here: 0x800000 is drawn as navy, RGB (0, 0, 0x80), as the drawing test
    // checks.
    EXPECT_EQ(options.ColorSelect(), 0x800000);
    EXPECT_EQ(options.StyleBrushSelect(), 0);
    EXPECT_EQ(options.Grid3DStyle(), xemRaised);
}

TEST_F(XemViewIconTest, NomerSelectClampsScrollsAndFires)
{
    // The cases build on one another, because each starts from the scroll position the previous
    // one left. Icon 61 is in row 7, so the top row becomes 4 and the first icon 32. Icon 40, in
    // row 5, is then already visible and nothing scrolls. Icon 10, in row 1, lies above, so that
    // row becomes the top one.
    struct Case {
        int set;
        int selected;
        int firstVisible;
        int column;
        int row;
    };
    // 62 icons, 8 x 4 visible: icon 61 sits in the last row when rows 4..7 are shown.
    const Case cases[] = {
        {-5, 0, 0, 0, 0},
        {1000, 61, 32, 5, 3},
        {40, 40, 32, 0, 1},
        {10, 10, 8, 2, 0},
        {0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.set);
        clicks.clear();
        view->setNomerSelect(c.set);
        EXPECT_EQ(view->NomerSelect(), c.selected);
        EXPECT_EQ(view->NamePic(), QString::number(c.selected));
        EXPECT_EQ(view->FirstVisible(), c.firstVisible);
        // One assignment must report exactly once. The assertion also stops the test before
        // clicks[0] is read from an empty list.
        ASSERT_EQ(clicks.size(), 1u);
        EXPECT_EQ(clicks[0].position, c.selected);
        EXPECT_EQ(clicks[0].picName, QString::number(c.selected));
        EXPECT_EQ(clicks[0].nameLib, QStringLiteral("DEFAULT"));
        EXPECT_EQ(clicks[0].column, c.column);
        EXPECT_EQ(clicks[0].row, c.row);
    }
}

TEST_F(XemViewIconTest, KeysMoveTheSelection)
{
    // Up and Down move by the 8 columns: 1 + 8 = 9 and 61 - 8 = 53. Moves past either end stop at
    // icon 0 or 61, so 61 + 8 stays at 61.
    const std::pair<int, int> steps[] = {
        {Qt::Key_Right, 1}, {Qt::Key_Down, 9},  {Qt::Key_End, 61},  {Qt::Key_Up, 53},
        {Qt::Key_Left, 52}, {Qt::Key_Home, 0},  {Qt::Key_Left, 0},  {Qt::Key_Up, 0},
        {Qt::Key_End, 61},  {Qt::Key_Right, 61}, {Qt::Key_Down, 61},
    };
    for (const auto &[code, expected] : steps) {
        key(code);
        EXPECT_EQ(view->NomerSelect(), expected) << "after key " << std::hex << code;
    }
    EXPECT_EQ(view->NamePic(), QStringLiteral("61"));
    // One call per key, including the keys that left the selection where it was.
    EXPECT_EQ(clicks.size(), std::size(steps));
}

TEST_F(XemViewIconTest, NamePicSelectsExistingIconsOnly)
{
    // Surrounding spaces are ignored in the lookup. An unknown name leaves both the selection and
    // the reported name alone.
    view->setNamePic(QStringLiteral(" 15 "));
    EXPECT_EQ(view->NomerSelect(), 15);
    view->setNamePic(QStringLiteral("no such icon"));
    EXPECT_EQ(view->NomerSelect(), 15);
    EXPECT_EQ(view->NamePic(), QStringLiteral("15"));
}

TEST_F(XemViewIconTest, MouseClickSelectsTheCellUnderThePointer)
{
    press(view->cellRect(2, 1).center());
    // Row 1 of 8 columns plus column 2 gives 1 * 8 + 2 = 10.
    EXPECT_EQ(view->NomerSelect(), 10);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].column, 2);
    EXPECT_EQ(clicks[0].row, 1);
    EXPECT_EQ(clicks[0].nameLib, QStringLiteral("DEFAULT"));
    EXPECT_EQ(clicks[0].picName, QStringLiteral("10"));
    EXPECT_EQ(clicks[0].position, 10);

    // Past the grid's right and bottom edge: clamped to the last column and row.
    press(QPoint(view->width() - 2, view->height() - 2));
    EXPECT_EQ(view->NomerSelect(), 31);
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[1].column, 7);
    EXPECT_EQ(clicks[1].row, 3);
}

TEST_F(XemViewIconTest, ClickOnACellWithoutIconChangesNothing)
{
    view->setNomerSelect(61); // shows icons 32..63: the last two cells are empty
    clicks.clear();
    // This cell would be icon 32 + 31 = 63, and the last one is 61.
    press(view->cellRect(7, 3).center());
    EXPECT_EQ(view->NomerSelect(), 61);
    EXPECT_TRUE(clicks.empty());
    press(view->cellRect(0, 0).center());
    // The top left cell still shows icon 32, so the click on the empty cell did not scroll either.
    EXPECT_EQ(view->NomerSelect(), 32);
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(XemViewIconTest, NewLibraryResetsScrollAndSelection)
{
    view->setNomerSelect(61);
    view->setNameLib(QStringLiteral("default")); // the same library: nothing changes
    EXPECT_EQ(view->NomerSelect(), 61);
    EXPECT_EQ(view->FirstVisible(), 32);

    view->setNameLib(QStringLiteral("other"));
    EXPECT_EQ(view->NameLib(), QStringLiteral("OTHER"));
    EXPECT_EQ(view->FirstVisible(), 0);
    EXPECT_EQ(view->NomerSelect(), 0);
    EXPECT_EQ(view->NamePic(), QStringLiteral("O0"));
    // The limit now comes from the new library, whose three icons end at 2.
    view->setNomerSelect(1000);
    EXPECT_EQ(view->NomerSelect(), 2);
}

TEST_F(XemViewIconTest, OptionChangesRebuildTheGrid)
{
    view->setNomerSelect(61);
    // Options() gives access to the picker's own options, and each change lays the grid out again
    // at once: 268 / 61 = 4 columns and 134 / 61 = 2 rows. The scroll position is worked out anew
    // so that the selected icon stays visible.
    view->Options().setXSizeThumbnail(60);
    view->Options().setYSizeThumbnail(60);
    EXPECT_EQ(view->Columns(), 4);
    EXPECT_EQ(view->Rows(), 2);
    // 61 is in row 15 of 4 columns; with 2 rows visible the grid starts at row 14.
    EXPECT_EQ(view->FirstVisible(), 56);

    // A fresh options object carries the defaults, so assigning it also undoes the 60-pixel cells.
    // With no gap a cell takes 30 pixels.
    TXemViewOptions copy;
    copy.setStepThumbnail(0);
    view->setOptions(copy);
    EXPECT_EQ(view->Options().XSizeThumbnail(), 30);
    EXPECT_EQ(view->Columns(), (8 * 31 + 20) / 30);
}

TEST_F(XemViewIconTest, CellsAreFramedFilledAndShowTheIconWithItsTransparency)
{
    view->setNomerSelect(0);
    QImage image = shot();
    const QRect selected = view->cellRect(0, 0);
    const QRect plain = view->cellRect(1, 0);
    const QRgb navy = qRgb(0, 0, 0x80);
    const QRgb face = qRgb(0xF0, 0xF0, 0xF0);
    const QRgb light = qRgb(0xFF, 0xFF, 0xFF);
    const QRgb shadow = qRgb(0xA0, 0xA0, 0xA0);

    // A raised frame is light on the left and dark on the right and bottom. The samples are taken
    // at the middle of each side, away from the corners where the edges meet.
    EXPECT_EQ(image.pixel(selected.left(), selected.center().y()), light);
    EXPECT_EQ(image.pixel(selected.right(), selected.center().y()), shadow);
    EXPECT_EQ(image.pixel(selected.center().x(), selected.bottom()), shadow);
    // Two pixels in is past the frame but still within the 5-pixel border, so this shows the fill
    // without any icon.
    EXPECT_EQ(image.pixel(selected.left() + 2, selected.top() + 2), navy);
    EXPECT_EQ(image.pixel(plain.left() + 2, plain.top() + 2), face);
    // The pin's see-through corner shows the selected cell's fill.
    EXPECT_EQ(image.pixel(selected.left() + 5, selected.top() + 5), navy);
    // The icon is stretched into the 20 x 20 area inside the 5-pixel border.
    int drawn = 0;
    for (int y = 5; y < 25; ++y) {
        for (int x = 5; x < 25; ++x)
            drawn += image.pixel(plain.left() + x, plain.top() + y) != face ? 1 : 0;
    }
    // The area has 400 pixels. The low threshold proves that an icon was drawn without depending
    // on how exactly it was scaled.
    EXPECT_GT(drawn, 60);

    view->Options().setGrid3DStyle(xemLowered);
    image = shot();
    EXPECT_EQ(image.pixel(selected.left(), selected.center().y()), shadow);
    EXPECT_EQ(image.pixel(selected.right(), selected.center().y()), light);
}

TEST_F(XemViewIconTest, DestroyedComponentDetachesThePicker)
{
    auto own = std::make_unique<TXemIcon>();
    ASSERT_TRUE(loadBuiltinLibrary(*own));
    // Switching components also signs the picker off from the old one, which would otherwise go on
    // notifying it.
    view->setXemIcon(own.get());
    EXPECT_TRUE(own->HasClient(view.get()));
    EXPECT_FALSE(icons.HasClient(view.get()));
    // The dying component tells its clients, and the picker drops its pointer. Painting and key
    // presses must then work with no icons at all, and End has nowhere to go but 0.
    own.reset();
    EXPECT_EQ(view->XemIcon(), nullptr);
    EXPECT_FALSE(shot().isNull());
    key(Qt::Key_End);
    EXPECT_EQ(view->NomerSelect(), 0);
}

TEST_F(XemViewIconTest, LibraryChangesReachThePicker)
{
    view->setNomerSelect(61);
    icons.Clear();
    EXPECT_EQ(view->NomerSelect(), 0);
    EXPECT_EQ(view->NamePic(), QString());
    // Nothing is called on the picker between the reload and the check: the icon name comes from
    // the component's present contents.
    ASSERT_TRUE(loadBuiltinLibrary(icons));
    EXPECT_EQ(view->NamePic(), QStringLiteral("0"));
}
