#include "SettingsService.h"

#include "DataMod.h"
#include "FormConfig.h"
#include "FrmClues.h"
#include "MainUnit.h"
#include "ServiceRegistry.h"

#include <QCheckBox>

TfrmClues *cluesWindow(TForm1 &form)
{
    if (auto *window = form.findChild<TfrmClues *>(QString(), Qt::FindDirectChildrenOnly))
        return window;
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
}

void registerSettingsService()
{
    ServiceRegistry &registry = serviceRegistry();
    registry.showSettings = [](TForm1 &form) { showSettingsWindow(form); };
    registry.showTips = [](TForm1 &form) { showCluesWindow(form); };
}
