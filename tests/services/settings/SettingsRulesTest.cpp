// Rules of the settings window and the tips' texts.

#include "settings/ClueTexts.h"
#include "settings/SettingsRules.h"
#include "XemMapOptions.h"

#include <gtest/gtest.h>

namespace {

// Three lengths have a position of their own: 60 gives 0, 30 gives 1, 15 gives 2. Other lengths
// return the current position. In the first three cases `current` differs from the expected
// result, so the answer must come from the length; in the last three it is the result.
TEST(SettingsRulesTest, FlightSpeedSliderFollowsFlySteps)
{
    const struct {
        int flySteps, current, position;
    } cases[] = { { 60, 2, 0 }, { 30, 0, 1 }, { 15, 0, 2 }, { 45, 1, 1 }, { 0, 2, 2 }, { -15, 0, 0 } };
    for (const auto &c : cases)
        EXPECT_EQ(settings::flySpeedPosition(c.flySteps, c.current), c.position) << c.flySteps;
    // There and back again. The current position passed is -1, which no slider position equals, so
    // falling back to it would fail the check.
    for (int position : { 0, 1, 2 })
        EXPECT_EQ(settings::flySpeedPosition(settings::flyStepsFor(position), -1), position);
    EXPECT_EQ(settings::blinkCaption(3), QStringLiteral("3 сек."));
}

TEST(SettingsRulesTest, ApplyingCarriesOnlyTheEditedOptionsAndKeepsTheTargetsHook)
{
    TXemMapOptions preview, main;
    int mainNotified = 0;
    main.onChanged = [&] { ++mainNotified; };
    main.setmpNumberDom(true);
    preview.setmpNumberDom(false);
    preview.setmpNoScroll(true);
    preview.setObjectView(9);
    preview.setMinScale3D(450);
    preview.setView3DAngle(90);
    preview.setMinScaleAddress(120);
    // Drops the notifications raised by the setup above, so that the count covers the copy alone.
    mainNotified = 0;
    settings::copyEditedOptions(preview, main);
    EXPECT_EQ(main.ObjectView(), 9);
    EXPECT_EQ(main.MinScale3D(), 450.0f);
    EXPECT_EQ(main.View3DAngle(), 90);
    EXPECT_EQ(main.MinScaleAddress(), 120.0);
    EXPECT_TRUE(main.mpNumberDom());
    EXPECT_FALSE(main.mpNoScroll());
    // One notification for each of the four options carried over. The two flags set differently in
    // `preview` neither arrive nor notify.
    EXPECT_EQ(mainNotified, 4);

    TXemMapOptions fresh;
    int freshNotified = 0;
    fresh.onChanged = [&] { ++freshNotified; };
    // Here the flags go across too. A count of 1 after the later setter shows that the copy itself
    // did not notify and that `fresh` kept its own hook; had it taken over the hook of `main`,
    // `mainNotified` would have become 5.
    settings::copyAllOptions(main, fresh);
    EXPECT_EQ(fresh.ObjectView(), 9);
    EXPECT_TRUE(fresh.mpNumberDom());
    fresh.setObjectView(4);
    EXPECT_EQ(freshNotified, 1);
    EXPECT_EQ(mainNotified, 4);
}

TEST(SettingsRulesTest, NumbersTypedIntoTheEdits)
{
    // Surrounding spaces are ignored, and a comma or a point separates the decimals, so " 12,5 "
    // reads as 12.5. "1e999" has the form of a number but exceeds the range of a double, so it is
    // refused.
    const struct {
        const char *text;
        bool ok;
        double value;
    } cases[] = { { "450", true, 450 }, { " 12,5 ", true, 12.5 }, { "3.25", true, 3.25 }, { "", false, 0 },
        { "abc", false, 0 }, { "1e999", false, 0 }, { "-", false, 0 } };
    for (const auto &c : cases) {
        double value = 0;
        EXPECT_EQ(settings::parseNumber(QString::fromUtf8(c.text), value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        }
    }
}

TEST(ClueTextsTest, SeventeenTipsWithTheirPicturesAndNumbers)
{
    for (int n = 1; n <= clues::kClueCount; ++n) {
        const clues::Clue &tip = clues::clue(n);
        // Tips 15 and 17 show each other's picture.
        const int picture = n == 15 ? 17 : n == 17 ? 15 : n;
        EXPECT_EQ(tip.picture, QStringLiteral("clue%1").arg(picture)) << n;
        // The number in the text follows n even where the picture does not: tip 15 starts with
        // "15. " but shows clue17.
        EXPECT_TRUE(tip.text.startsWith(QStringLiteral("<font color=\"#2B60DE\"><B>%1. ").arg(n))) << n;
    }
    EXPECT_EQ(clues::clue(2).text,
        QStringLiteral("<font color=\"#2B60DE\"><B>2. Чтобы изменить масштаб карты:</b> </font><BR><font "
                       "color=\"#41A317\"><B>Наведите курсор на область карты и вращайте скрол (колёсико) "
                       "мыши.<B><BR>"));
    EXPECT_TRUE(clues::clue(17).text.contains(QStringLiteral("17. Настройки:")));
    EXPECT_EQ(clues::pictureCell(QStringLiteral("clue3")),
        QStringLiteral("<font color=\"#2B60DE\"><img width=\"130\" height=\"150\" src=\"clue3\"></font>"));
}

} // namespace
