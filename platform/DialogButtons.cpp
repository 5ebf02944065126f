#include "DialogButtons.h"

#include <QHBoxLayout>
#include <QPushButton>

DialogButtons makeDialogButtons(QWidget *dialog, const QString &okText, const QString &cancelText)
{
    DialogButtons buttons;
    buttons.ok = new QPushButton(okText, dialog);
    buttons.ok->setDefault(true);
    buttons.cancel = new QPushButton(cancelText, dialog);
    buttons.row = new QHBoxLayout;
    buttons.row->addStretch();
    buttons.row->addWidget(buttons.ok);
    buttons.row->addWidget(buttons.cancel);
    return buttons;
}
