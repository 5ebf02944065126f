// The settings window over the main window of the small demo city: the live preview, the bound
// edits that stay after "Закрыть", and "Применить" carrying the settings to the main window and
// into the project record (read again after a restart).

#include "../../app/DemoCityFixture.h"
#include "DataMod.h"
#include "settings/FormConfig.h"
#include "settings/FrmClues.h"
#include "settings/SettingsService.h"
#include "Kartoid.h"
#include "MainUnit.h"
#include "MessageHook.h"
#include "XemIcon.h"
#include "Zastav.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each test starts with a main window over the demo city, while the settings window is built on
// demand, so a test can first change the main window that the settings are read from.
class SettingsWindowTest : public SmallDemoCityTest
{
protected:
    void SetUp() override
    {
        messages::setHook([](messages::Kind, const QString &, const QString &) { return true; });
        form = open();
    }
    void TearDown() override
    {
        // The settings window is built on a reference to the main window, so it has to go first.
        // The hook is cleared last and thus covers messages shown during both destructions.
        window.reset();
        form.reset();
        // The chooser belongs to the class, not to a window, and would outlive the test together
        // with the references to locals that it may have captured.
        TFormConfig::setColorChooser({});
        messages::setHook({});
    }

    std::unique_ptr<TForm1> open()
    {
        // Works on the same demo city path at each call, so a test can destroy `form` and call
        // this again to imitate a restart. A failure is reported with EXPECT because the ASSERT
        // macros need a function returning void.
        auto main = std::make_unique<TForm1>(demoCityPath());
        main->resize(1023, 734);
        EXPECT_TRUE(main->FormCreate(nullptr));
        return main;
    }

    TFormConfig &settingsWindow()
    {
        // The returned reference stays valid until `window` is reset or this is called again.
        window = std::make_unique<TFormConfig>(*form);
        window->show();
        return *window;
    }

    QVariant projectValue(const char *field)
    {
        TTableView &p = *form->DM()->ProjectTable;
        p.First();
        // Reads any field as a floating-point number, so it suits the numeric fields only; tests
        // read the logical ones directly.
        return p.FieldByName(field).AsFloat();
    }

    std::unique_ptr<TForm1> form;
    std::unique_ptr<TFormConfig> window;
};

TEST_F(SettingsWindowTest, PreviewShowsTheMainMapsObjectsWithoutRoutesAndLogos)
{
    TFormConfig &w = settingsWindow();
    TKartoid &preview = *w.Kartoid1;
    EXPECT_EQ(preview.MainKartoid(), form->Karta);
    EXPECT_EQ(preview.ObjectCount(), form->Karta->ObjectCount());
    EXPECT_EQ(preview.size(), QSize(233, 201));
    EXPECT_EQ(preview.BackgroundColor(), form->Karta->BackgroundColor());
    EXPECT_FALSE(preview.Options().mpNumberDom());
    EXPECT_TRUE(preview.Options().View3D());
    EXPECT_EQ(w.Detalize->value(), form->Karta->Options().ObjectView());
    EXPECT_TRUE(preview.Filter());

    // The braces zero the remaining members, so the three objects differ in Category alone.
    TXemMapObjectMem route {}, logo {}, house {};
    route.Category = 69;
    logo.Category = 400002;
    house.Category = 1;
    for (const auto &[object, shown] : { std::pair { route, false }, { logo, false }, { house, true } }) {
        // The filter answers through this reference. Starting from true shows that it hides the
        // route and the logo and leaves the house as it was.
        bool visible = true;
        preview.OnFilteredObject(object, visible);
        EXPECT_EQ(visible, shown) << object.Category;
    }
}

TEST_F(SettingsWindowTest, DetailSliderChangesThePreviewAtOnce)
{
    TFormConfig &w = settingsWindow();
    TKartoid &preview = *w.Kartoid1;
    w.Detalize->setValue(0);
    // The pictures at both ends of the slider are compared as well as the option, so a preview
    // that took the value without redrawing would fail.
    const QImage fine = preview.grab().toImage();
    w.Detalize->setValue(w.Detalize->maximum());
    EXPECT_EQ(preview.Options().ObjectView(), w.Detalize->maximum());
    EXPECT_NE(preview.grab().toImage(), fine);
    // The main map waits for "Применить".
    EXPECT_NE(form->Karta->Options().ObjectView(), w.Detalize->maximum());
}

TEST_F(SettingsWindowTest, BackgroundColourGoesToPreviewThenToMainMapAndSurvivesARestart)
{
    const QColor chosen(12, 34, 56);
    // Stands in for the colour dialog, so chooseColor() gets its answer at once without waiting
    // for a user.
    TFormConfig::setColorChooser([&](const QColor &) { return chosen; });
    TFormConfig &w = settingsWindow();
    const int32_t before = form->Karta->BackgroundColor();
    w.chooseColor(w.ColorBackground);
    const int32_t tcolor = tColorFromColor(chosen);
    EXPECT_EQ(w.Kartoid1->BackgroundColor(), tcolor);
    EXPECT_EQ(form->Karta->BackgroundColor(), before);
    w.ApplyButton->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(form->Karta->BackgroundColor(), tcolor);

    // The old main window must be gone before open() runs, so the colour in the new one can only
    // come from what was stored, not from a live object.
    window.reset();
    form.reset();
    form = open();
    EXPECT_EQ(form->Karta->BackgroundColor(), tcolor);
}

TEST_F(SettingsWindowTest, CloseKeepsWhatTheBoundEditsPosted)
{
    TFormConfig &w = settingsWindow();
    const float main3D = form->Karta->Options().MinScale3D();
    // Cleared first because keyClicks() adds to the text already there. It sends the digits one at
    // a time, as a user types them, so the edit passes through "4" and "45" before "450".
    w.EditMinScale3D->clear();
    QTest::keyClicks(w.EditMinScale3D, "450");
    w.EditFindScale->setText("7.5");
    // The angle is a whole number and the fraction is cut, not rounded: 90.7 gives 90 in the
    // preview and in the project record, where rounding would give 91.
    w.EditView3DAngle->setText("90.7");
    // Toggled from its present state, so the value read back later differs from the initial one
    // whatever the demo data holds.
    w.CheckFly->setChecked(!w.CheckFly->isChecked());
    const bool fly = w.CheckFly->isChecked();
    EXPECT_EQ(w.Kartoid1->Options().MinScale3D(), 450.0f);
    EXPECT_EQ(w.Kartoid1->Options().View3DAngle(), 90);
    w.CloseButton->click();
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_EQ(projectValue("MinScale3D").toDouble(), 450.0);
    EXPECT_EQ(projectValue("FindScale").toDouble(), 7.5);
    EXPECT_EQ(projectValue("View3DAngle").toInt(), 90);
    TTableView &p = *form->DM()->ProjectTable;
    p.First();
    EXPECT_EQ(p.FieldByName("Fly").AsBoolean(), fly);
    // Nothing reached the main map without "Применить".
    EXPECT_EQ(form->Karta->Options().MinScale3D(), main3D);
}

TEST_F(SettingsWindowTest, SearchScaleTypedCountsAfterTheWindowIsClosed)
{
    // showSettingsWindow() returns only after the window is closed, so the typing and the click
    // are queued beforehand and run from its event loop. The window is found as a child of the
    // main window.
    QTimer::singleShot(0, form.get(), [this] {
        auto *shown = form->findChild<TFormConfig *>();
        ASSERT_NE(shown, nullptr);
        shown->EditFindScale->setText("7.5");
        shown->CloseButton->click();
    });
    showSettingsWindow(*form);
    // The main window takes over the search scale although the window was closed without applying,
    // unlike the map options.
    EXPECT_EQ(form->findScale(), 7.5);
}

TEST_F(SettingsWindowTest, ApplyCarriesSpeedBlinkTipsAndViewToTheMainWindow)
{
    // Must be set before the window is built, because the slider takes its position from it: 15
    // steps put it at 2. Moving it to 1 then gives 30 steps after Apply().
    form->FlySteps = 15;
    TFormConfig &w = settingsWindow();
    EXPECT_EQ(w.FlySpeed->value(), 2);
    w.FlySpeed->setValue(1);
    w.Detalize->setValue(7);
    w.BlinkTime->setValue(2);
    EXPECT_EQ(w.BlinkCaption->text(), QStringLiteral("2 сек."));
    w.CheckClues->setChecked(false);
    w.CheckAutoUpdate->setChecked(true);
    w.Apply();
    EXPECT_EQ(form->FlySteps, 30);
    EXPECT_EQ(form->Karta->Options().ObjectView(), 7);
    // The slider and the TimeBlink field count seconds, the timer milliseconds: 2 becomes 2000.
    EXPECT_EQ(form->Timer1.interval(), 2000);
    TTableView &p = *form->DM()->ProjectTable;
    p.First();
    EXPECT_EQ(p.FieldByName("ObjectView").AsInteger(), 7);
    EXPECT_EQ(p.FieldByName("TimeBlink").AsInteger(), 2);
    EXPECT_FALSE(p.FieldByName("Clues").AsBoolean());
    EXPECT_TRUE(p.FieldByName("AutoUpdate").AsBoolean());
    // The test leaves the flight check box alone, so the expected value is taken from the record
    // and not written as a constant.
    EXPECT_EQ(form->FlyEnabled, p.FieldByName("Fly").AsBoolean());
}

TEST_F(SettingsWindowTest, TipsWindowShowsThePicturesOfTheProgram)
{
    // Taken before the tips window is shown, since showing it puts the program's pictures in place
    // of those loaded so far. They measure 260 x 300, twice the 130 x 150 at which a tip's cell
    // draws them.
    const QImage standIn = form->PictureContainer1.picture("clue3");
    showCluesWindow(*form);
    TfrmClues *tips = cluesWindow(*form);
    EXPECT_TRUE(tips->isVisible());
    EXPECT_EQ(cluesWindow(*form), tips); // one window for the whole run
    for (int n = 1; n <= 17; ++n)
        EXPECT_EQ(form->PictureContainer1.picture(QStringLiteral("clue%1").arg(n)).size(), QSize(260, 300)) << n;
    EXPECT_NE(form->PictureContainer1.picture("clue3"), standIn);
    setCluesCheckBox(*form, false);
    EXPECT_FALSE(tips->ShowAtStart->isChecked());
}

// The start of the program: once "Начать работу" shows the main window, the tips window comes up
// when "Показывать при запуске" is ticked, and stays away after it was unticked there.
TEST_F(SettingsWindowTest, TipsShowAtStartWhileShowAtStartIsTicked)
{
    registerSettingsService();
    for (const bool ticked : { true, false }) {
        // The tick is set in one of two ways. If the main window already has a tips window, its
        // check box is used, as on the second pass, where the first pass brought one up; otherwise
        // Clues is written straight into the project record.
        if (TfrmClues *tips = form->findChild<TfrmClues *>(QString(), Qt::FindDirectChildrenOnly)) {
            // Showing the window reads Clues into the check box again, so the comparison below is
            // with the stored value. click() toggles and writes, so it is done only when the two
            // differ.
            showCluesWindow(*form);
            if (tips->ShowAtStart->isChecked() != ticked)
                tips->ShowAtStart->click();
        } else {
            TTableView &p = *form->DM()->ProjectTable;
            p.First();
            ASSERT_TRUE(p.Edit());
            p.FieldByName("Clues").setAsBoolean(ticked);
            ASSERT_TRUE(p.Post());
        }
        // Destroyed explicitly, because the assignment below would build the new main window while
        // the old one was still alive on the same data.
        form.reset();

        TFormZastav splash;
        form = std::make_unique<TForm1>(demoCityPath());
        ASSERT_TRUE(form->FormCreate(&splash));
        EXPECT_EQ(form->findChild<TfrmClues *>(), nullptr) << "no tips before the main window is shown";
        splash.Continue();
        TfrmClues *tips = form->findChild<TfrmClues *>(QString(), Qt::FindDirectChildrenOnly);
        // The unticked pass accepts a missing tips window as well as a hidden one.
        EXPECT_EQ(tips && tips->isVisible(), ticked) << ticked;
        if (tips) {
            EXPECT_TRUE(tips->ShowAtStart->isChecked());
        }
    }
}

TEST_F(SettingsWindowTest, UnknownFlightLengthLeavesTheSpeedSliderWhereItWas)
{
    // 45 matches none of the lengths 60, 30 and 15, so the slider keeps the position 0 it was
    // created with.
    form->FlySteps = 45;
    TFormConfig &w = settingsWindow();
    EXPECT_EQ(w.FlySpeed->value(), 0);
}

} // namespace
