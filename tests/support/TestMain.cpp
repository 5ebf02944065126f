// Test entry: one QApplication on the offscreen platform for every test of the executable. No
// test reaches the network or the desktop through a link: web and mail addresses handed to the
// desktop are swallowed here, whatever hook a test sets or resets.
#include <QApplication>
#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class SwallowLinks : public QObject
{
    Q_OBJECT

public slots:
    void open(const QUrl &) {}
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SwallowLinks swallow;
    for (const char *scheme : {"http", "https", "mailto", "ftp"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &swallow, "open");
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    for (const char *scheme : {"http", "https", "mailto", "ftp"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    return result;
}

#include "TestMain.moc"
