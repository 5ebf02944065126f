// Program entry: one copy per user, the splash and the main window, then the message loop. The
// working folder (base/, gradnik.ini, Default.lib, Znaki.lib) is the current folder.

#include "CityServices.h"
#include "FirstFrameReporter.h"
#include "GuideApplication.h"
#include "Kartoid.h"
#include "MainUnit.h"
#include "SingleInstance.h"
#include "UnitAdres.h"
#include "Zastav.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    SingleInstance instance(QStringLiteral("GRADNIK12345678!#"));
    if (!instance.tryAcquire())
        return 0;

    prepareGuideApplication();
    registerCityServices();

    TFormZastav splash;
    TForm1 form(QDir::currentPath());
    QObject::connect(&form, &TForm1::exitRequested, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    if (!form.FormCreate(&splash))
        return 1;
    // The other windows of the program (mini-map, dialogs, tips, update and error reports) are
    // created by their sections; the address dialog belongs to the main window.
    TFormAdres addressDialog(form.Karta, &form);
    // The check of the installed package starts the guide, waits for its first painted map and
    // lets it end there.
    if (qEnvironmentVariableIsSet(FirstFrameReporter::kExitVariable)) {
        FirstFrameReporter::install(form.Karta);
        QTimer::singleShot(0, &splash, &TFormZastav::Continue);
    }
    return app.exec();
}
