// The tips window: stepping through the 17 tips, the buttons at both ends, and the check box
// that writes the project's Clues.

#include "settings/ClueTexts.h"
#include "DataMod.h"
#include "settings/FrmClues.h"
#include "PictureContainer.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

class CluesWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_dm = std::make_unique<TDM>(m_dir.path());
        ASSERT_TRUE(m_dm->OpenDatabases(false));
        m_pictures.addPicture("clue1", QImage(130, 150, QImage::Format_RGB32));
        window = std::make_unique<TfrmClues>(&m_pictures, m_dm->ProjectTable);
    }

    // The number of the tip the grid shows.
    int shownTip() const
    {
        for (int n = 1; n <= clues::kClueCount; ++n)
            if (window->Grid->cell(1, 1) == clues::clue(n).text)
                return n;
        return 0;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TDM> m_dm;
    PictureContainer m_pictures;
    std::unique_ptr<TfrmClues> window;
};

TEST_F(CluesWindowTest, StartsOnTheFirstTipInTwoColumns)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Справочная система Gradnik"));
    EXPECT_EQ(shownTip(), 1);
    EXPECT_EQ(window->Grid->cell(0, 1), clues::pictureCell("clue1"));
    EXPECT_EQ(window->Grid->columnWidth(0), 135);
    EXPECT_GE(window->Grid->columnWidth(1), 355);
    EXPECT_EQ(window->Grid->rowHeight(1), 160);
    EXPECT_FALSE(window->PrevButton->isEnabled());
    EXPECT_TRUE(window->NextButton->isEnabled());
    EXPECT_TRUE(window->ShowAtStart->isChecked());
    window->resize(800, window->height());
    EXPECT_EQ(window->Grid->columnWidth(1), window->Grid->width() - 135);
}

TEST_F(CluesWindowTest, NextStepsToSeventeenAndStopsPreviousStepsBackToOne)
{
    for (int n = 2; n <= 17; ++n) {
        window->NextButton->click();
        ASSERT_EQ(shownTip(), n);
        EXPECT_TRUE(window->PrevButton->isEnabled());
        // "Следующий совет" on tip 16 shows tip 17 and disables itself.
        EXPECT_EQ(window->NextButton->isEnabled(), n < 17) << n;
    }
    for (int n = 16; n >= 1; --n) {
        window->PrevButton->click();
        ASSERT_EQ(shownTip(), n);
        EXPECT_TRUE(window->NextButton->isEnabled());
        // "Предыдущий совет" on tip 2 shows tip 1 and disables itself.
        EXPECT_EQ(window->PrevButton->isEnabled(), n > 1) << n;
    }
}

TEST_F(CluesWindowTest, CheckBoxWritesCluesAtEveryClickAndShowingReadsIt)
{
    TTableView &project = *m_dm->ProjectTable;
    for (bool expected : { false, true }) {
        window->ShowAtStart->click();
        project.First();
        EXPECT_EQ(project.FieldByName("Clues").AsBoolean(), expected);
    }
    window->ShowAtStart->click(); // Clues false
    window->ShowAtStart->setChecked(true);
    window->ShowClues();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->ShowAtStart->isChecked());
    // Closing hides it and keeps its place among the tips.
    window->NextButton->click();
    window->CloseButton->click();
    EXPECT_FALSE(window->isVisible());
    window->ShowClues();
    EXPECT_EQ(shownTip(), 2);
}

} // namespace
