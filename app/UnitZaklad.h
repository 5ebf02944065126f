#pragma once
// TFrameZaklad: the notebook's bookmarks of map views. A toolbar ("Добавить закладку",
// "Удалить закладку", "Показать") over a grid of the bookmarks by name with their thumbnails;
// the grid's menu deletes and renames. TFormAddZakladka asks for a bookmark's name.

#include "Notebook.h"

#include <QDialog>
#include <QWidget>
#include <functional>

class GuideServices;
class TDM;
class TKartoid;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QToolButton;

class TFormAddZakladka : public QDialog
{
public:
    explicit TFormAddZakladka(QWidget *parent = nullptr);
    QLineEdit *Edit1 = nullptr; // "Название закладки"
    QPushButton *OkButton = nullptr; // "Сохранить"
    QPushButton *CancelButton = nullptr; // "Отменить"
};

class TFrameZaklad : public QWidget
{
public:
    // `services` must outlive the frame.
    explicit TFrameZaklad(GuideServices *services, QWidget *parent = nullptr);

    // Refills the grid from TabTable, keeping the current bookmark.
    void Reload();
    // "Добавить закладку": asks for the name (a default with the date), saves the view.
    void AddBookmark();
    // Deletes the current bookmark without asking.
    void DeleteBookmark();
    // "Переименовать закладку".
    void RenameBookmark();
    // "Показать" or a double click: fits the map to the current bookmark's rectangle.
    void ShowBookmark();
    // Makes the bookmark in grid row `row` current (TabTable follows).
    void SelectRow(int row);

    QToolButton *AddButton = nullptr;
    QToolButton *DeleteButton = nullptr;
    QToolButton *ShowButton = nullptr;
    QTableWidget *DBAdvGrid1 = nullptr;
    QMenu *GridMenu = nullptr;

    // Shows the name dialog modally; true = OK (tests replace it).
    std::function<bool(TFormAddZakladka &dialog)> OnExecuteNameDialog;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    TDM *dm() const;
    bool runNameDialog(TFormAddZakladka &dialog);
    // Asks for a name until it is saved, taken names refused with a message; false on cancel.
    bool askAndSave(const QString &caption, const QString &initial,
        const std::function<notebook::SaveResult(const QString &)> &save);
    void fitPictureColumn();

    GuideServices *m_services;
};
