// gradnik-launch: what the desktop menu runs. Finishes or rolls back a program update that was
// cut off while it swapped the program's files (ProgramReplace.h), prepares the user's city
// folder under the XDG data home (~/.local/share/gradnik/city) from the installed data set on the
// first start, then replaces itself with the guide, started in that folder. The environment
// passes through.

#include "CityFolder.h"
#include "ProgramReplace.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

const QString kTitle = QStringLiteral("Градник");

// The folder of this program; the guide and the installed data set are found from it, so an
// installed tree works wherever its prefix is.
QString programFolder()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

// The message goes to the standard error and, where a screen can show it, into a message box.
int failWith(int argc, char **argv, const QString &text)
{
    std::fprintf(stderr, "gradnik-launch: %s\n", text.toLocal8Bit().constData());
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const bool visible = platform.isEmpty()
        ? !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        : platform != "offscreen" && platform != "minimal";
    if (visible) {
        QApplication app(argc, argv);
        QMessageBox::critical(nullptr, kTitle, text);
    }
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    const QString folder = programFolder();
    QString swapError;
    if (!programreplace::recoverSwap(folder, &swapError))
        return failWith(argc, argv, QStringLiteral("Не удалось завершить прерванное обновление программы.\n\n") + swapError);
    const QString installed = QDir::cleanPath(folder + QLatin1Char('/') + QStringLiteral(GRADNIK_CITY_FROM_BIN));
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty())
        return failWith(argc, argv, QStringLiteral("Не удаётся определить папку данных пользователя."));
    const QString city = QDir(dataHome).filePath(QStringLiteral("gradnik/city"));

    CityFolder cityFolder(installed, city);
    if (!cityFolder.prepare())
        return failWith(argc, argv, QStringLiteral("Не удалось подготовить папку города.\n\n") + cityFolder.error());
    if (!cityFolder.movedAside().isEmpty())
        std::fprintf(stderr, "gradnik-launch: папка города была повреждена и подготовлена заново; прежняя папка: %s\n",
            cityFolder.movedAside().toLocal8Bit().constData());

    const QByteArray guide = QFile::encodeName(QDir(folder).filePath(QStringLiteral("gradnik")));
    if (::chdir(QFile::encodeName(city).constData()) != 0)
        return failWith(argc, argv, QStringLiteral("Не удаётся перейти в папку города «%1».").arg(city));
    char *const guideArgs[] = { const_cast<char *>(guide.constData()), nullptr };
    ::execv(guide.constData(), guideArgs);
    const int error = errno;
    return failWith(argc, argv, QStringLiteral("Не удаётся запустить программу «%1» (%2).")
                                    .arg(QFile::decodeName(guide), QString::fromLocal8Bit(std::strerror(error))));
}
