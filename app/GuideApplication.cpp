// The program-wide look of the guide.

#include "GuideApplication.h"

#include "Fonts.h"
#include "MessageBoxes.h"
#include "Pictures.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>

void prepareGuideApplication()
{
    QApplication::setApplicationName(QStringLiteral("gradnik"));
    QApplication::setApplicationDisplayName(QStringLiteral("Градник"));
    QApplication::setWindowIcon(pictures::appIcon());
    // The program ends through its exit command, not when its last window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    // Messages nobody hooked show as message boxes.
    messages::useMessageBoxes();
    fonts::installSubstitutions();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    QApplication::setFont(font);
    // Qt's own dialogs (colour, printer, message boxes) speak Russian too.
    auto *translator = new QTranslator(qApp);
    if (translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    else
        delete translator;
}
