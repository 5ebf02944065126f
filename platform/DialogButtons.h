#pragma once
// The OK and cancel buttons at the foot of a dialog: right-aligned in a row, OK the default
// button. The caller connects them (some dialogs do more than accept and reject).

#include <QString>

class QHBoxLayout;
class QPushButton;
class QWidget;

struct DialogButtons {
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    QHBoxLayout *row = nullptr; // to be added to the dialog's layout
};

DialogButtons makeDialogButtons(QWidget *dialog, const QString &okText, const QString &cancelText);
