// The update list: names read by character positions, the dates, the log and the choice of the
// program update.

#include "ProgramVersion.h"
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

TEST(UpdateList, TheNewestProgramUpdateNewerThanTheProgramIsChosen)
{
    const QString v19 = QStringLiteral("P20261210_99991231_v1.9.zip");
    const QString v110 = QStringLiteral("P20261201_99991231_v1.10.zip");
    const QString v2 = QStringLiteral("P20261101_99991231_v2.0.zip");
    const QString unversioned = QStringLiteral("P20261215_99991231.zip");
    const QString data = QStringLiteral("D20261201_20261215.zip");
    struct Case {
        const char *running;
        QStringList lines;
        QString chosen; // empty: none
        QStringList kept; // what withoutStalePrograms leaves
    };
    const Case cases[] = {
        // Compared as versions, not by file order or date: 1.10 is newer than 1.9.
        {"1.0", {v19, data, v110}, v110, {data, v110, v19}},
        {"1.9", {v19, v2, v110}, v2, {v2, v110}},
        // Nothing newer than the program, however it stands in the list.
        {"2.0", {v19, v2, v110, data}, {}, {data}},
        {"2", {v2}, {}, {}},
        {"2.0.0", {v2}, {}, {}},
        // A name that declares no version is never installed.
        {"0.1", {unversioned, data}, {}, {data}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.running);
        const auto needed = updatelist::neededUpdates(c.lines, {}, QDate(2026, 12, 1));
        const QVersionNumber running = QVersionNumber::fromString(QString::fromLatin1(c.running));
        const int index = programversion::newestProgramUpdate(needed, running);
        EXPECT_EQ(index < 0 ? QString() : needed[size_t(index)].FileName, c.chosen);
        QStringList kept;
        for (const TDownloadFiles &entry : programversion::withoutStalePrograms(needed, running))
            kept << entry.FileName;
        EXPECT_EQ(kept, c.kept);
    }
}

TEST(UpdateList, ProgramVersionsInNamesAndFiles)
{
    const QString name = programversion::archiveName(QDate(2026, 12, 18), QVersionNumber(1, 4, 2));
    EXPECT_EQ(name, QStringLiteral("P20261218_99991231_v1.4.2.zip"));
    TDownloadFiles entry;
    EXPECT_TRUE(updatelist::parseLine(name, entry)); // the list's fixed positions hold
    EXPECT_EQ(programversion::fromName(name), QVersionNumber(1, 4, 2));
    for (const char *bad : {"P20261218_99991231.zip", "P20261218_99991231_v.zip", "P20261218_99991231_v1.2.3.4.5.zip",
             "P20261218_99991231_v1..2.zip", "D20261218_99991231_v1.2.zip", "P20261218_99991231_v1.2.zip.sig"})
        EXPECT_TRUE(programversion::fromName(QString::fromLatin1(bad)).isNull()) << bad;
    EXPECT_EQ(programversion::fromText(" 1.4.2\n"), QVersionNumber(1, 4, 2));
    for (const QByteArray &bad : {QByteArray(), QByteArray("1.4 beta"), QByteArray("v1"), QByteArray(100, '1')})
        EXPECT_TRUE(programversion::fromText(bad).isNull()) << bad.toStdString();
    EXPECT_FALSE(programversion::running().isNull());
}

TEST(UpdateList, TextsOfTheWindow)
{
    EXPECT_EQ(updatelist::databaseName(QStringLiteral("D20261201_20261215.zip")), QStringLiteral("D20261201_20261215.DAT"));
    EXPECT_EQ(updatelist::progressText(512 * 1024, 2048 * 1024), QStringLiteral("25%(512КБ) из 2048КБ"));
    EXPECT_EQ(updatelist::progressText(1023, 4096), QStringLiteral("24%(0КБ) из 4КБ"));
    EXPECT_EQ(updatelist::splitList("A\r\n\r\n  B  \nC"), (QStringList {"A", "B", "C"}));
}
