// The user's city folder: the first start copies the installed data set, later starts keep the
// folder as the user left it, an interrupted or damaged copy is prepared again without losing the
// user's database, and failures leave a Russian message and the folder as it was.

#include "CityFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// A small installed data set (its contents stand for the real files) and a home to copy it into.
class CityFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        for (const QString &file : CityFolder::requiredFiles())
            writeFile(installed(file), "installed " + file.toUtf8());
        writeFile(installed(QStringLiteral("UPDATE/readme.txt")), "nested folders are copied too");
    }

    QString installed(const QString &file = {}) const { return path(QStringLiteral("share/city"), file); }
    QString user(const QString &file = {}) const { return path(QStringLiteral("home/.local/share/gradnik/city"), file); }
    QString path(const QString &folder, const QString &file) const
    {
        const QString base = m_root.filePath(folder);
        return file.isEmpty() ? base : base + QLatin1Char('/') + file;
    }
    QStringList userSiblings() const
    {
        return QDir(user() + QStringLiteral("/..")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    QTemporaryDir m_root;
};

TEST_F(CityFolderTest, FirstStartCopiesTheDataSetAndLaterStartsKeepTheUsersChanges)
{
    // Installed files are read only for the user; the copies are the user's to change.
    QFile(installed(QStringLiteral("base/data.dat"))).setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadOther);
    CityFolder folder(installed(), user());
    ASSERT_TRUE(folder.prepare()) << folder.error().toStdString();
    for (const QString &file : CityFolder::requiredFiles())
        EXPECT_EQ(readAll(user(file)), readAll(installed(file))) << file.toStdString();
    EXPECT_EQ(readAll(user(QStringLiteral("UPDATE/readme.txt"))), "nested folders are copied too");
    EXPECT_TRUE(QFile(user(QStringLiteral("base/data.dat"))).permissions() & QFileDevice::WriteOwner);
    EXPECT_TRUE(folder.movedAside().isEmpty());

    // The user's database and settings change; the installed set changes too (a package upgrade).
    writeFile(user(QStringLiteral("base/user.dat")), "my notes");
    writeFile(user(QStringLiteral("base/data.dat")), "updated by the online update");
    writeFile(installed(QStringLiteral("base/data.dat")), "a newer package");
    CityFolder again(installed(), user());
    ASSERT_TRUE(again.prepare()) << again.error().toStdString();
    EXPECT_EQ(readAll(user(QStringLiteral("base/user.dat"))), "my notes");
    EXPECT_EQ(readAll(user(QStringLiteral("base/data.dat"))), "updated by the online update");
    EXPECT_EQ(userSiblings(), QStringList({ QStringLiteral("city") }));
}

TEST_F(CityFolderTest, AnInterruptedCopyIsThrownAwayAndMadeAgain)
{
    // What a first start killed in the middle of copying leaves behind: a partial temporary folder.
    writeFile(user() + QStringLiteral(".part-a1b2c3/base/data.dat"), "half");
    CityFolder folder(installed(), user());
    ASSERT_TRUE(folder.prepare()) << folder.error().toStdString();
    EXPECT_TRUE(CityFolder::isComplete(user()));
    EXPECT_EQ(readAll(user(QStringLiteral("base/data.dat"))), readAll(installed(QStringLiteral("base/data.dat"))));
    EXPECT_EQ(userSiblings(), QStringList({ QStringLiteral("city") }));
}

TEST_F(CityFolderTest, ADamagedFolderIsMovedAsideAndPreparedAgainWithTheUsersDatabase)
{
    // A file of the data set is missing or cut to nothing.
    struct Damage
    {
        const char *file;
        bool removed;
    };
    const Damage damages[] = { { "base/data.dat", true }, { "Znaki.lib", false }, { "gradnik.ini", true } };
    for (const Damage &damage : damages) {
        SCOPED_TRACE(damage.file);
        QDir(user() + QStringLiteral("/..")).removeRecursively();
        CityFolder first(installed(), user());
        ASSERT_TRUE(first.prepare());
        writeFile(user(QStringLiteral("base/user.dat")), "my notes");
        const QString damaged = user(QString::fromLatin1(damage.file));
        ASSERT_TRUE(damage.removed ? QFile::remove(damaged) : QFile(damaged).resize(0));
        ASSERT_FALSE(CityFolder::isComplete(user()));

        CityFolder folder(installed(), user());
        ASSERT_TRUE(folder.prepare()) << folder.error().toStdString();
        EXPECT_TRUE(CityFolder::isComplete(user()));
        EXPECT_EQ(readAll(user(QStringLiteral("Znaki.lib"))), readAll(installed(QStringLiteral("Znaki.lib"))));
        EXPECT_EQ(readAll(user(QStringLiteral("base/user.dat"))), "my notes");
        // Nothing is deleted: the damaged folder stays beside, with the user's database in it.
        ASSERT_FALSE(folder.movedAside().isEmpty());
        EXPECT_EQ(readAll(folder.movedAside() + QStringLiteral("/base/user.dat")), "my notes");
    }
}

TEST_F(CityFolderTest, FailuresLeaveARussianMessageAndTheFolderAsItWas)
{
    // No installed data set.
    CityFolder missing(path(QStringLiteral("share/nowhere"), {}), user());
    EXPECT_FALSE(missing.prepare());
    EXPECT_TRUE(missing.error().startsWith(QStringLiteral("Данные города не найдены"))) << missing.error().toStdString();
    EXPECT_FALSE(QFileInfo::exists(user()));

    // The data home cannot be made: a file stands where a folder of its path should be.
    writeFile(path(QStringLiteral("blocked"), {}), "a file, not a folder");
    CityFolder blocked(installed(), path(QStringLiteral("blocked/gradnik/city"), {}));
    EXPECT_FALSE(blocked.prepare());
    EXPECT_TRUE(blocked.error().startsWith(QStringLiteral("Не удаётся создать папку"))) << blocked.error().toStdString();
    EXPECT_EQ(readAll(path(QStringLiteral("blocked"), {})), "a file, not a folder");
}

} // namespace
