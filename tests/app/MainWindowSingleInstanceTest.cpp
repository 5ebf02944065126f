// The program's single-instance lock: a second holder is refused, a released or stale lock is
// taken over, and the key becomes a plain file name.

#include "SingleInstance.h"

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(MainWindowSingleInstance, SecondCopyIsRefusedUntilTheFirstEnds)
{
    QTemporaryDir dir;
    auto first = std::make_unique<SingleInstance>(QStringLiteral("GRADNIK12345678!#"), dir.path());
    ASSERT_TRUE(first->tryAcquire());
    EXPECT_TRUE(first->tryAcquire());
    SingleInstance second(QStringLiteral("GRADNIK12345678!#"), dir.path());
    EXPECT_FALSE(second.tryAcquire());
    first.reset();
    EXPECT_TRUE(second.tryAcquire());
    EXPECT_TRUE(second.lockFileName().endsWith(QStringLiteral("/GRADNIK12345678__.lock")));
}

TEST(MainWindowSingleInstance, LockOfACrashedCopyIsTakenOver)
{
    QTemporaryDir dir;
    SingleInstance instance(QStringLiteral("GRADNIK12345678!#"), dir.path());
    // What a copy leaves behind when it dies: its process ID and a program name that no longer
    // runs under that ID.
    QFile file(instance.lockFileName());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("%1\nno-such-program\n%2\n")
                   .arg(QCoreApplication::applicationPid())
                   .arg(QSysInfo::machineHostName())
                   .toUtf8());
    file.close();
    EXPECT_TRUE(instance.tryAcquire());
}

TEST(MainWindowSingleInstance, KeyBecomesAPlainFileName)
{
    EXPECT_EQ(SingleInstance::sanitisedName(QStringLiteral("GRADNIK12345678!#")), QStringLiteral("GRADNIK12345678__"));
    EXPECT_EQ(SingleInstance::sanitisedName(QStringLiteral("../x y")), QStringLiteral("___x_y"));
    EXPECT_EQ(SingleInstance::sanitisedName(QString()), QStringLiteral("instance"));
}
