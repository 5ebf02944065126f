#include "SettingsService.h"

#include "DataMod.h"
#include "FormConfig.h"
#include "FrmClues.h"
#include "MainUnit.h"
#include "ServiceRegistry.h"

#include <QCheckBox>
#include <QImage>

// The tips' pictures built into the program replace the container's stand-ins. (At file scope:
// the resource's start-up function is declared where it is named.)
static void loadTipPictures(PictureContainer &container)
{
    Q_INIT_RESOURCE(tips);
    for (int n = 1; n <= 17; ++n) {
        const QString name = QStringLiteral("clue%1").arg(n);
        const QImage picture(QStringLiteral(":/tips/%1.png").arg(name));
        if (!picture.isNull())
            container.addPicture(name, picture);
    }
}

TfrmClues *cluesWindow(TForm1 &form)
{
    if (auto *window = form.findChild<TfrmClues *>(QString(), Qt::FindDirectChildrenOnly))
        return window;
    loadTipPictures(form.PictureContainer1);
    return new TfrmClues(&form.PictureContainer1, form.DM() ? form.DM()->ProjectTable : nullptr, &form);
}

void showCluesWindow(TForm1 &form)
{
    cluesWindow(form)->ShowClues();
}

void setCluesCheckBox(TForm1 &form, bool on)
{
    if (auto *window = form.findChild<TfrmClues *>(QString(), Qt::FindDirectChildrenOnly))
        window->ShowAtStart->setChecked(on);
}

void showSettingsWindow(TForm1 &form)
{
    TFormConfig window(form);
    window.exec();
    // The bound edits wrote the project record even when the window was closed without applying.
    form.ReadProjectValues();
}

void registerSettingsService()
{
    ServiceRegistry &registry = serviceRegistry();
    registry.showSettings = [](TForm1 &form) { showSettingsWindow(form); };
    registry.showTips = [](TForm1 &form) { showCluesWindow(form); };
}
