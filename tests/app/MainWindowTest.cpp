// The main window on small maps and an empty installation: scale limits through keys, wheel and
// direct changes, RotateMap, moving to found objects, help copies in the temporary folder, the
// ticker, section switching, and the address dialog.

#include "DataMod.h"
#include "HelpViewer.h"
#include "Kartoid.h"
#include "MainUnit.h"
#include "MainUnitRules.h"
#include "MainUnitWidgets.h"
#include "MessageHook.h"
#include "RawDeflate.h"
#include "Pictures.h"
#include "UnitAdres.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QSplitter>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Adds one polygon through the map's edit buffer. The instrument is set before NewObject, the
// points are numbered from 0 in list order, and the index is read after PostObject. Tests pass
// that index to Object() or FlyToObjects().
int addPolygon(TKartoid &map, std::initializer_list<TXemPoint> points, int category = 0)
{
    map.setInstrument(iPolygon);
    map.NewObject();
    map.BufferObject().Category = category;
    int i = 0;
    for (const TXemPoint &p : points)
        map.SetPoint(i++, p.X, p.Y);
    map.PostObject();
    return map.BufferIndex();
}

// The same buffer sequence as addPolygon, with the line instrument and no category.
int addLine(TKartoid &map, std::initializer_list<TXemPoint> points)
{
    map.setInstrument(iLine);
    map.NewObject();
    int i = 0;
    for (const TXemPoint &p : points)
        map.SetPoint(i++, p.X, p.Y);
    map.PostObject();
    return map.BufferIndex();
}

// The angle is in tenths of a degree, so 450 means 45 degrees. The text goes into the buffer as
// one record through SetBufferText instead of point by point.
int addText(TKartoid &map, float x, float y, int angle)
{
    map.setInstrument(iText);
    map.NewObject();
    TXemMapText t;
    t.X = x;
    t.Y = y;
    t.FontSize = 12;
    t.Angle = angle;
    t.Text = QStringLiteral("ул. Ленина");
    map.SetBufferText(t);
    map.PostObject();
    return map.BufferIndex();
}

// Reads a label's angle by loading the object into the edit buffer. Nothing is posted, so the
// buffer is left holding this object and the label is not written back.
int textAngle(TKartoid &map, int index)
{
    map.EditObject(index);
    TXemMapText t;
    map.GetBufferText(t);
    return t.Angle;
}

// Each test gets a form over its own temporary folder, and program messages are collected in
// m_messages instead of being shown. SetUp does not call FormCreate, so tests that need databases
// call startUp(), while the others work on the bare form and its empty map.
class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Installed before the form is built, so messages from its construction are recorded too.
        // The lambda captures this, so it must not outlive the fixture.
        messages::setHook([this](messages::Kind, const QString &, const QString &text) {
            m_messages << text;
            return true;
        });
        form = std::make_unique<TForm1>(m_dir.path());
        // The fixed size gives the pixel checks known geometry: the middle of the map is at (200,
        // 150).
        form->Karta->resize(400, 300);
    }
    void TearDown() override
    {
        // The form goes first, while the hook still records whatever its destruction reports. The
        // hook is cleared afterwards because it points into this fixture.
        form.reset();
        messages::setHook({});
    }

    // A new installation: the data module makes both databases (empty) and the password.
    void install()
    {
        // A local data module, destroyed on return, so it is gone before the form opens the same
        // folder.
        TDM installer(m_dir.path());
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(installer.OpenDatabases(false)) << installer.OpenError().toStdString();
    }

    // Builds the standard data folder (empty databases) and runs the start-up.
    void startUp()
    {
        install();
        ASSERT_TRUE(form->FormCreate(nullptr));
        // Sets the size again, so tests start from 400 by 300 whatever the start-up did to the
        // layout.
        form->Karta->resize(400, 300);
    }

    // Members are destroyed in reverse order, so the folder declared first outlives the form that
    // works in it.
    QTemporaryDir m_dir;
    QStringList m_messages;
    std::unique_ptr<TForm1> form;
};

// A wheel step, in or out, and a turn of the map draw the new view once.
TEST_F(MainWindowTest, WheelStepsAndTurnsDrawTheMapOnce)
{
    TKartoid &map = *form->Karta;
    map.setScale(100);
    int draws = 0;
    // Counts draws through the callback. It is set after setScale(100), so the draw for that
    // change is not counted.
    map.OnBeforeRisovan = [&draws](QPainter &) { ++draws; };
    form->ZoomInStep(mainrules::kWheelZoomIn);
    EXPECT_EQ(draws, 1);
    draws = 0;
    form->ZoomOutStep(mainrules::kWheelZoomOut);
    EXPECT_EQ(draws, 1);
    draws = 0;
    form->RotateMap(45);
    EXPECT_EQ(draws, 1);
    // The callback refers to the local counter, and the form lives on until TearDown, so it is
    // removed before the counter goes out of scope.
    map.OnBeforeRisovan = nullptr;
}

// FormCreate has not run, so the limits in force are the defaults 1 and 5000. Direct changes, zoom
// steps and keys must all stop at them.
TEST_F(MainWindowTest, UnsetScaleLimitsHoldForEveryScaleChange)
{
    TKartoid &map = *form->Karta;
    map.setScale(0.01);
    EXPECT_DOUBLE_EQ(map.Scale(), 1.0);
    map.setScale(1e7);
    EXPECT_DOUBLE_EQ(map.Scale(), 5000.0);
    // Page Up below the lower limit lands on the limit exactly.
    map.setScale(1.3);
    // 1.3 x 0.7 = 0.91 would fall under the limit, so the result is 1. The second step starts on
    // the limit and must stay there.
    form->ZoomOutStep(0.7);
    EXPECT_DOUBLE_EQ(map.Scale(), 1.0);
    form->ZoomOutStep(0.7);
    EXPECT_DOUBLE_EQ(map.Scale(), 1.0);
    map.setScale(4000);
    // 4000 x 1.3 = 5200, which is cut to 5000.
    form->ZoomInStep(1.3);
    EXPECT_DOUBLE_EQ(map.Scale(), 5000.0);
    // The same through the keys the map receives: Page Up / numeric minus out, Page Down in.
    auto key = [&](int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // sendEvent delivers the key before it returns, so the scale can be checked on the next
        // line.
        QKeyEvent event(QEvent::KeyPress, code, modifiers);
        QCoreApplication::sendEvent(&map, &event);
    };
    map.setScale(1.2);
    key(Qt::Key_PageUp);
    EXPECT_DOUBLE_EQ(map.Scale(), 1.0);
    map.setScale(100);
    key(Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_NEAR(map.Scale(), 70.0, 1e-9);
    key(Qt::Key_Minus); // the main keyboard's minus is not a zoom key
    EXPECT_NEAR(map.Scale(), 70.0, 1e-9);
    map.setScale(4500);
    key(Qt::Key_PageDown);
    EXPECT_DOUBLE_EQ(map.Scale(), 5000.0);
    // Arrow keys scroll by StepScroll pixels.
    const float left = map.XWind();
    key(Qt::Key_Right);
    // At scale 100 one pixel is one map unit. Here the scale is 5000, so a pixel is 100 / 5000 =
    // 0.02 units and the scroll step shrinks accordingly.
    EXPECT_NEAR(map.XWind() - left, map.Options().StepScroll() * 100.0 / map.Scale(), 0.01);
    // The house-number font follows the scale.
    map.setScale(150);
    EXPECT_EQ(map.Options().mpNumberDomSizeFont(), 15);
}

// Wheel movement adds up in WheelTotal. The first notch of 120 only raises the total, and the
// second completes a step and sets it back to 0.
TEST_F(MainWindowTest, WheelNeedsTwoNotchesForOneStep)
{
    TKartoid &map = *form->Karta;
    map.setScale(100);
    auto wheel = [&](int delta) {
        QWheelEvent event(QPointF(200, 150), map.mapToGlobal(QPointF(200, 150)), QPoint(), QPoint(0, delta),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&map, &event);
    };
    wheel(120);
    EXPECT_DOUBLE_EQ(map.Scale(), 100.0);
    EXPECT_EQ(form->WheelTotal, 120);
    wheel(120);
    EXPECT_NEAR(map.Scale(), 140.0, 1e-9);
    EXPECT_EQ(form->WheelTotal, 0);
    wheel(-120);
    wheel(-120);
    // The steps are not inverse to each other: 100 x 1.4 = 140 going in, then 140 x 0.6 = 84
    // coming out, not 100.
    EXPECT_NEAR(map.Scale(), 84.0, 1e-9);
    // Zooming keeps the world point under the mouse in place.
    QMouseEvent move(QEvent::MouseMove, QPointF(120, 90), map.mapToGlobal(QPointF(120, 90)), Qt::NoButton, Qt::NoButton,
        Qt::NoModifier);
    // ZoomAtMouse takes no position, so the map must first learn the mouse position from a move
    // event. The ASSERT below makes sure it did.
    QCoreApplication::sendEvent(&map, &move);
    ASSERT_EQ(map.MousePos(), QPoint(120, 90));
    float x = 120, y = 90;
    map.ScreenToMap(x, y);
    form->ZoomAtMouse(2);
    float x2 = 120, y2 = 90;
    // The same pixel is converted again at the new scale. If the zoom kept the point in place,
    // both conversions give the same map coordinates.
    map.ScreenToMap(x2, y2);
    EXPECT_NEAR(x2, x, 0.01);
    EXPECT_NEAR(y2, y, 0.01);
}

// Eight turns of 45 degrees make a full circle, so the shapes and the view centre must return to
// where they began, while the labels may be flipped on the way.
TEST_F(MainWindowTest, EightRotationsBringObjectsBackAndKeepLabelsReadable)
{
    TKartoid &map = *form->Karta;
    const int polygon = addPolygon(map, { { 100, 100 }, { 300, 120 }, { 250, 400 } });
    const int line = addLine(map, { { -50, 20 }, { 500, 700 }, { 800, 10 } });
    std::vector<int> texts;
    // The starting angles are 0 and the middle of each quadrant: 45, 135, 225 and 315 degrees. Two
    // of them begin upside down.
    for (int angle : { 0, 450, 1350, 2250, 3150 })
        texts.push_back(addText(map, 200, 200, angle));
    map.CalcExtent();
    const TXemMapExtent extent = map.MapExtent();
    // The centre is set by hand to the middle of the extent before the turns. The polygon and line
    // points span -50 to 800 in X and 10 to 700 in Y, which gives (375, 355).
    form->MapCentreX = extent.MinX + (extent.MaxX - extent.MinX) / 2;
    form->MapCentreY = extent.MinY + (extent.MaxY - extent.MinY) / 2;
    // Start-up locks every object; the label fix must still be written.
    for (int i = 0; i < map.ObjectCount(); ++i)
        map.Object(i)->Locked = 1;
    // Copies the coordinates into a flat list X, Y, X, Y, so the values from before the turns are
    // kept apart from the object that changes.
    auto corners = [&](int index) {
        std::vector<float> out;
        for (const TXemPoint &p : map.Object(index)->Corners) {
            out.push_back(p.X);
            out.push_back(p.Y);
        }
        return out;
    };
    const std::vector<float> polygonBefore = corners(polygon), lineBefore = corners(line);
    map.setScale(100);
    float cx = 0, cy = 0;
    map.GetCenter(cx, cy);

    for (int step = 0; step < 8; ++step) {
        form->RotateMap(45);
        for (int text : texts) {
            const int angle = textAngle(map, text);
            // Upside-down labels are turned back; exactly 180 degrees is left as it is.
            EXPECT_FALSE((angle > 900 && angle < 1800) || (angle > 1800 && angle < 2700))
                << "step " << step << " angle " << angle;
        }
    }
    // The total is not wrapped back to 0 after a full circle.
    EXPECT_FLOAT_EQ(form->TotalRotation, 360.0f);
    const std::vector<float> polygonAfter = corners(polygon), lineAfter = corners(line);
    // Both shapes have three points, so one index covers the six numbers of either list.
    for (size_t i = 0; i < polygonBefore.size(); ++i) {
        // Each turn rounds the float coordinates, so a small drift over the eight turns is
        // accepted.
        EXPECT_NEAR(polygonAfter[i], polygonBefore[i], 0.05) << i;
        EXPECT_NEAR(lineAfter[i], lineBefore[i], 0.05) << i;
    }
    float cx2 = 0, cy2 = 0;
    map.GetCenter(cx2, cy2);
    EXPECT_NEAR(cx2, cx, 1.0);
    EXPECT_NEAR(cy2, cy, 1.0);
}

// FlyToObjects has three outcomes here: a jump when the scale is too small, a jump when the object
// is out of view, and no movement when it is already well visible.
TEST_F(MainWindowTest, FlyToObjectsJumpsAt40WhenFarAnd30WhenOutside)
{
    TKartoid &map = *form->Karta;
    const int near = addPolygon(map, { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } });
    const int far = addPolygon(map, { { 5000, 5000 }, { 5010, 5000 }, { 5010, 5010 }, { 5000, 5010 } });
    // With flying off the view jumps within the call, so scale and centre can be checked straight
    // away and no flight is left running.
    form->FlyEnabled = false;
    // Scale 1.2 is below 0.8 x FindScale (2 without a project record): a jump at scale 40.
    map.setScale(1.2);
    // The threshold is 0.8 x 2 = 1.6, and 1.2 lies below it.
    form->FlyToObjects({ far }, 200);
    EXPECT_DOUBLE_EQ(map.Scale(), 40.0);
    float x = 0, y = 0;
    map.GetCenter(x, y);
    // The object spans 5000 to 5010 on both axes, so its middle is 5005.
    EXPECT_NEAR(x, 5005, 0.5);
    EXPECT_NEAR(y, 5005, 0.5);
    EXPECT_FALSE(form->FlightRunning);
    // Close enough, but the object lies outside the inner rectangle: a jump at scale 30.
    form->FlyToObjects({ near }, 200);
    EXPECT_DOUBLE_EQ(map.Scale(), 30.0);
    map.GetCenter(x, y);
    EXPECT_NEAR(x, 5, 0.5);
    // In view already: nothing moves.
    map.setScale(100);
    // At scale 100 the window shows 400 by 300 units around (5, 5), so the square of 10 units lies
    // well inside.
    map.CentreAt(100, 5, 5);
    form->FlyToObjects({ near }, 200);
    EXPECT_DOUBLE_EQ(map.Scale(), 100.0);
    // An empty list is accepted and starts no flight.
    form->FlyToObjects({}, 200);
    EXPECT_FALSE(form->FlightRunning);
}

// The help is shown in the program's own window straight from the data store: no copy is written
// anywhere; a damaged document is reported.
TEST_F(MainWindowTest, HelpOpensInTheHelpWindowWithoutCopies)
{
    startUp();
    // No help document: nothing happens.
    form->ShowHelp();
    EXPECT_EQ(form->findChild<HelpViewer *>(), nullptr);

    QFile fixture(QDir::cleanPath(QStringLiteral(GRADNIK_TEST_DATA "/../../platform/data/help.chm")));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray document = fixture.readAll();
    TTableView &project = *form->DM()->ProjectTable;
    // Writes to the first project record, appending one only if the table is empty. The second
    // call therefore replaces the document instead of adding another record.
    auto setHelp = [&](const QByteArray &bytes) {
        project.First();
        ASSERT_TRUE(project.IsEmpty() ? project.Append() : project.Edit());
        project.FieldByName(QStringLiteral("Spravka")).setAsBytes(bytes);
        ASSERT_TRUE(project.Post());
    };
    setHelp(document);
    // Taken just before the help is shown, so a copy written to the temporary folder would appear
    // as an extra name.
    const QStringList tempBefore = QDir::temp().entryList(QDir::Files);
    form->ShowHelp();
    HelpViewer *viewer = form->HelpWindow();
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("Справка"));
    EXPECT_EQ(viewer->currentPage(), QStringLiteral("/index.html"));
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_EQ(QDir::temp().entryList(QDir::Files), tempBefore);

    // Begins with the signature of a CHM file but has no valid content behind it, so the first
    // four bytes alone do not make a document acceptable.
    setHelp(QByteArray("ITSF damaged"));
    form->ShowHelp();
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].startsWith(QStringLiteral("Не удаётся показать документ")));
    // A document that cannot be shown leaves the window on the page it had before.
    EXPECT_EQ(viewer->currentPage(), QStringLiteral("/index.html"));
}

// Without the publisher's database the guide says where it looked and makes nothing there; only a
// missing user database is made anew.
TEST_F(MainWindowTest, MissingPublisherDatabaseIsNamedAndNothingIsCreated)
{
    // The temporary folder is still empty here, so the start-up has to stop and return false.
    EXPECT_FALSE(form->FormCreate(nullptr));
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].contains(QStringLiteral("base/data.dat"))) << m_messages[0].toStdString();
    EXPECT_TRUE(m_messages[0].contains(QDir::toNativeSeparators(m_dir.path()))) << m_messages[0].toStdString();
    // The listing includes folders, so even an empty base folder left behind would be noticed.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

    install();
    ASSERT_TRUE(QFile::remove(m_dir.filePath("base/user.dat")));
    // Drops the message of the failed start above, so the check below sees only the second start.
    m_messages.clear();
    // The new form is built before the assignment destroys the old one.
    form = std::make_unique<TForm1>(m_dir.path());
    EXPECT_TRUE(form->FormCreate(nullptr));
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_TRUE(QFile::exists(m_dir.filePath("base/user.dat")));
}

// A map blob that cannot be read, or only in part, is reported; the directory starts anyway and
// the database file stays byte for byte as it was.
TEST_F(MainWindowTest, DamagedMapIsReportedAndTheFileStaysUntouched)
{
    TKartoid source;
    addPolygon(source, { { 0, 0 }, { 100, 0 }, { 100, 100 } });
    addPolygon(source, { { 200, 0 }, { 300, 0 }, { 300, 100 } });
    // The uncompressed stream of two polygons is the raw material for the whole and the shortened
    // blob.
    const QByteArray stream = source.SaveToStream();
    struct Case {
        const char *name;
        QByteArray blob;
        const char *message; // part of the message, empty: none
        int objects;
    };
    // The second blob starts with 0xFF, which asks for a block type that deflate reserves. The
    // third unpacks correctly but to three bytes only. The last loses 30 bytes before packing, so
    // it unpacks without error and only the second polygon is lost.
    const Case cases[] = {
        { "whole", xem::rawDeflate(stream), "", 2 },
        { "not deflate", QByteArray("\xFF\xFF\xFF not a map"), "Не удаётся прочитать карту города", 0 },
        { "no header", xem::rawDeflate(QByteArray(3, 'x')), "Не удаётся прочитать карту города", 0 },
        { "cut short", xem::rawDeflate(stream.left(stream.size() - 30)), "прочитана не полностью", 1 },
    };
    install();
    for (const Case &c : cases) {
        {
            // The inner block destroys this data module before the file is read and before the
            // form opens the same database.
            TDM dm(m_dir.path());
            ASSERT_TRUE(dm.OpenDatabases(false));
            TTableView &project = *dm.ProjectTable;
            project.First();
            ASSERT_TRUE(project.IsEmpty() ? project.Append() : project.Edit());
            project.FieldByName(QStringLiteral("DATA")).setAsBytes(c.blob);
            ASSERT_TRUE(project.Post());
        }
        QFile file(m_dir.filePath("base/data.dat"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Read after the blob is stored and before the form exists, so any difference later comes
        // from the form.
        const QByteArray before = file.readAll();
        file.close();
        m_messages.clear();
        form = std::make_unique<TForm1>(m_dir.path());
        // A damaged map does not stop the start-up: FormCreate returns true in all four cases.
        ASSERT_TRUE(form->FormCreate(nullptr)) << c.name;
        EXPECT_EQ(form->Karta->ObjectCount(), c.objects) << c.name;
        if (*c.message) {
            ASSERT_EQ(m_messages.size(), 1) << c.name;
            EXPECT_TRUE(m_messages[0].contains(QString::fromUtf8(c.message))) << c.name;
        } else {
            EXPECT_TRUE(m_messages.isEmpty()) << c.name;
        }
        // The form is destroyed before the comparison, so a write made while closing would be
        // found as well.
        form.reset();
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before) << c.name;
        file.close();
    }
}

TEST_F(MainWindowTest, TickerRestartsAtTheRightEdge)
{
    startUp();
    TDM &dm = *form->DM();
    EXPECT_FALSE(dm.TickerText.isEmpty());
    const int width = form->ImageScroll->width();
    // Places the text one pixel before its limit. With a ticker 800 wide the limit is 500 - 800 =
    // -300, so it starts at -299, the first tick brings it to -300 and the second sends it back to
    // the right edge.
    dm.TickerX = 500 - dm.TickerWidth + 1;
    form->ScrollTimerTick();
    EXPECT_EQ(dm.TickerX, 500 - dm.TickerWidth);
    form->ScrollTimerTick();
    EXPECT_EQ(dm.TickerX, width + 10);
    // The widget must be given the same position as the data module holds.
    EXPECT_EQ(form->ImageScroll->tickerX(), width + 10);
    // Dragging moves the text with the mouse and stops the timer until release.
    form->TickerPress(100);
    EXPECT_FALSE(form->ScrollTimer.isActive());
    form->TickerMove(70);
    // The mouse went from 100 to 70, so the text moves 30 pixels to the left.
    EXPECT_EQ(dm.TickerX, width + 10 - 30);
    form->TickerRelease();
    EXPECT_TRUE(form->ScrollTimer.isActive());
}

// The buttons are clicked one after another on the same form, so each row also checks that the
// state of the previous section was undone.
TEST_F(MainWindowTest, SectionButtonsSwitchHostsAndState)
{
    startUp();
    EXPECT_EQ(form->CurrentSection, 0);
    EXPECT_TRUE(form->RubrikatorButton->isChecked());
    // The real-estate banner waits for its section; the other banners run from the start.
    EXPECT_FALSE(form->NedviBannerTimer.isActive());
    EXPECT_TRUE(form->TimerROTATOR.isActive());
    EXPECT_TRUE(form->TimerVIPBanner.isActive());
    struct Step {
        QToolButton *button;
        int section;
        bool upperShown, navigateShown, estatePanel, chosenOnly;
    };
    // NedvigButton and NotebookButton both lead to section 4. They differ in the panels: the first
    // shows the estate panel, the second the navigation panel.
    const Step steps[] = {
        { form->TransportButton, 2, false, false, false, true },
        { form->NedvigButton, 4, false, false, true, true },
        { form->SearshButton, 1, true, false, false, false },
        { form->NotebookButton, 4, false, true, false, true },
        { form->NotesButton, 5, true, true, false, false },
        { form->BookmarksButton, 6, false, true, false, false },
        { form->RubrikatorButton, 0, true, false, false, false },
    };
    for (const Step &s : steps) {
        s.button->click();
        const QString name = s.button->text();
        EXPECT_EQ(form->CurrentSection, s.section) << name.toStdString();
        // isHidden reports the panel's own state, while isVisible would also depend on the window
        // being on the screen.
        EXPECT_EQ(!form->AdvPanel5->isHidden(), s.upperShown) << name.toStdString();
        EXPECT_EQ(!form->NavigatePanel->isHidden(), s.navigateShown) << name.toStdString();
        EXPECT_EQ(!form->TePanel5->isHidden(), s.estatePanel) << name.toStdString();
        EXPECT_EQ(form->NedviBannerTimer.isActive(), s.estatePanel) << name.toStdString();
        EXPECT_EQ(form->DM()->ChosenOnly, s.chosenOnly) << name.toStdString();
        EXPECT_TRUE(s.button->isChecked()) << name.toStdString();
        // Every frame sits in a host or in no visible place at all.
        EXPECT_LE(form->AdvPanel6->layout()->count(), 1);
    }
    // The last step returned to section 0, where the splitter can be dragged. The search section
    // locks it.
    EXPECT_TRUE(form->Splitter->handle(1)->isEnabled());
    form->SearshButton->click();
    EXPECT_FALSE(form->Splitter->handle(1)->isEnabled());
}

TEST_F(MainWindowTest, LogosAndNotesVisibilityFollowTheMenu)
{
    TXemMapObjectMem logo {};
    logo.Kind = cZametka;
    logo.Category = 400002;
    // Starts as false, so the first check proves that the handler sets it. The later call begins
    // with true and must clear it.
    bool visible = false;
    form->KartaFilteredObject(logo, visible);
    EXPECT_TRUE(visible);
    form->ActionLogos->trigger();
    EXPECT_FALSE(form->LogosShown);
    EXPECT_EQ(form->ActionLogos->text(), QStringLiteral("Показать логотипы на карте"));
    form->KartaFilteredObject(logo, visible);
    EXPECT_FALSE(visible);
    form->ActionNotes->trigger();
    EXPECT_FALSE(form->NotesShown);
    EXPECT_EQ(form->ActionNotes->text(), QStringLiteral("Показать заметки на карте"));
    // Setting the state directly must update the menu text too, not only a click on the menu item.
    form->SetNotesShown(true);
    EXPECT_EQ(form->ActionNotes->text(), QStringLiteral("Скрыть заметки на карте"));
}

TEST_F(MainWindowTest, MissingAddressIsReportedAndTheViewStays)
{
    TKartoid &map = *form->Karta;
    map.setScale(100);
    const float x = map.XWind(), y = map.YWind();
    form->ShowAddressOnMap(QString(), QStringLiteral(" "), QString());
    form->ShowAddressOnMap(QString(), QStringLiteral("Нет такой"), QStringLiteral("1"));
    // One message for each call: a blank street is answered in the same way as an unknown one.
    EXPECT_EQ(m_messages, QStringList(2, QStringLiteral("Приносим извинения! Адрес отсутствует на схеме.")));
    // Compared exactly, since the view must not be touched at all.
    EXPECT_EQ(map.XWind(), x);
    EXPECT_EQ(map.YWind(), y);
}

TEST_F(MainWindowTest, AddressDialogListsTheHousesOfAStreetOnce)
{
    TKartoid &map = *form->Karta;
    // Posts the polygon first, then opens it again to fill in the address, so PostObject is needed
    // a second time. ObjectCount() - 1 finds it because new objects go to the end.
    auto building = [&](const QString &street, const QString &house, float x) {
        addPolygon(map, { { x, 0 }, { x + 10, 0 }, { x + 10, 10 } });
        map.EditObject(map.ObjectCount() - 1);
        map.BufferAddress().Street = street;
        map.BufferAddress().House = house;
        map.PostObject();
    };
    building(QStringLiteral("ЛЕНИНА"), QStringLiteral("12"), 0);
    building(QStringLiteral("ЛЕНИНА"), QStringLiteral("10"), 20);
    building(QStringLiteral("ЛЕНИНА"), QStringLiteral("12"), 40);
    building(QStringLiteral("МИРА"), QStringLiteral("3"), 60);
    TFormAdres dialog(&map);
    // Blanks around the name and small letters must still find the street stored in capitals.
    dialog.STREET->setEditText(QStringLiteral(" ленина "));
    ASSERT_TRUE(dialog.FillHouses());
    // Of the three houses in this street two have the number 12, which is listed once. 10 was
    // added after 12 but comes first, so the list is sorted.
    ASSERT_EQ(dialog.HOUSE->count(), 2);
    EXPECT_EQ(dialog.HOUSE->itemText(0), QStringLiteral("10"));
    EXPECT_EQ(dialog.HOUSE->itemText(1), QStringLiteral("12"));
    // Filling the list must not choose a house for the user.
    EXPECT_TRUE(dialog.HOUSE->currentText().isEmpty());
    dialog.STREET->setEditText(QString());
    EXPECT_FALSE(dialog.FillHouses());
    dialog.FillStreets();
    EXPECT_GE(dialog.STREET->count(), 2);
}

// Checks the names and the container against each other, so a name without a picture behind it
// fails here.
TEST(MainWindowPictures, EveryNamedPictureExists)
{
    PictureContainer container;
    pictures::fillPictureContainer(container);
    for (const QString &name : pictures::pictureNames()) {
        const QImage picture = container.picture(name);
        ASSERT_FALSE(picture.isNull()) << name.toStdString();
        // Drawn, not blank.
        EXPECT_NE(picture.pixelColor(8, 8).alpha(), 0) << name.toStdString();
    }
    // 31 in all; adding or removing a picture name means changing this sum.
    EXPECT_EQ(pictures::pictureNames().size(), 13 + 18);
}

} // namespace
