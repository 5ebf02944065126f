// The update list: names read by character positions, the dates, the log and the choice of the
// program update.

#include "UpdateList.h"

#include <gtest/gtest.h>

TEST(UpdateList, NamesAreReadByCharacterPositions)
{
    struct Case {
        const char *line;
        bool ok;
        QDate from, to;
    };
    const Case cases[] = {
        {"D20261201_20261215.zip", true, {2026, 12, 1}, {2026, 12, 15}},
        {"P20260101-99991231.zip", true, {2026, 1, 1}, {9999, 12, 31}},
        {"X20240229x20240301", true, {2024, 2, 29}, {2024, 3, 1}}, // any separator, no extension
        {"D20230229_20230301.zip", false, {}, {}}, // no 29 February in 2023
        {"D2026120_20261215.zip", false, {}, {}}, // a digit short: the separator falls on a digit
        {"D20261201_2026121", false, {}, {}}, // too short
        {"D20261201_20261215/../../x.zip", false, {}, {}}, // would leave UPDATE/
        {"D20261201_20261215 x.zip", false, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        TDownloadFiles entry;
        EXPECT_EQ(updatelist::parseLine(QString::fromUtf8(c.line), entry), c.ok);
        if (c.ok) {
            EXPECT_EQ(entry.DateFrom, c.from);
            EXPECT_EQ(entry.DateTo, c.to);
            EXPECT_EQ(entry.FileName, QString::fromUtf8(c.line));
        }
    }
}

TEST(UpdateList, NeededUpdatesAreNewerThanTheDataAndNotInTheLog)
{
    const QStringList lines = {QStringLiteral("d20261210_20261220.zip"), QStringLiteral("D20261201_20261215.zip"),
        QStringLiteral("D20261130_20261214.zip"), QStringLiteral("D20261101_20261130.zip"),
        QStringLiteral("D20261120_20261216.zip"), QStringLiteral("broken")};
    const QStringList log = {QStringLiteral("d20261120_20261216.ZIP")};
    const auto needed = updatelist::neededUpdates(lines, log, QDate(2026, 12, 14));
    QStringList names;
    for (const auto &e : needed)
        names << e.FileName;
    // Sorted without case; DateTo equal to DATE_PUBLIC is not needed, a day later is; the logged
    // name in another case is passed over.
    EXPECT_EQ(names, (QStringList {QStringLiteral("D20261201_20261215.zip"), QStringLiteral("d20261210_20261220.zip")}));
}

TEST(UpdateList, OnlyTheLastProgramUpdateIsChosen)
{
    const auto needed = updatelist::neededUpdates({QStringLiteral("P20261201_99991231.zip"),
                                                      QStringLiteral("D20261201_20261215.zip"),
                                                      QStringLiteral("P20261210_99991231.zip")},
        {}, QDate(2026, 12, 1));
    const int index = updatelist::programUpdateIndex(needed);
    ASSERT_GE(index, 0);
    EXPECT_EQ(needed[size_t(index)].FileName, QStringLiteral("P20261210_99991231.zip"));
    EXPECT_EQ(updatelist::programUpdateIndex(updatelist::neededUpdates({QStringLiteral("D20261201_20261215.zip")}, {},
                  QDate(2026, 12, 1))),
        -1);
}

TEST(UpdateList, TextsOfTheWindow)
{
    EXPECT_EQ(updatelist::databaseName(QStringLiteral("D20261201_20261215.zip")), QStringLiteral("D20261201_20261215.DAT"));
    EXPECT_EQ(updatelist::progressText(512 * 1024, 2048 * 1024), QStringLiteral("25%(512КБ) из 2048КБ"));
    EXPECT_EQ(updatelist::progressText(1023, 4096), QStringLiteral("24%(0КБ) из 4КБ"));
    EXPECT_EQ(updatelist::splitList("A\r\n\r\n  B  \nC"), (QStringList {"A", "B", "C"}));
}
