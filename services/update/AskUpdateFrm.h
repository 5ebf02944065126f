#pragma once
// TAskUpdateFrm: the window that tells the user the program is out of date and offers the ways
// to update it. "Обновить" runs the given update action and closes.

#include <QDialog>
#include <functional>

class TAskUpdateFrm : public QDialog
{
    Q_OBJECT
public:
    TAskUpdateFrm(const QString &productName, const QString &siteUrl, QWidget *parent = nullptr);

    // The main window's update action.
    std::function<void()> OnUpdate;
};
