#pragma once
// TFormKoment: the dialog "Коментарий" with the user's comment on the firm that the data
// module's MainTable stands on (RemarksTable follows it). The save button reads "Добавить" for a
// new comment and "Изменить" for an existing one; "Удалить" is shown only for an existing one.

#include <QDialog>
#include <functional>

class TDM;
class QPlainTextEdit;
class QPushButton;

class TFormKoment : public QDialog
{
public:
    enum Outcome { Cancelled, Saved, Deleted };

    explicit TFormKoment(QWidget *parent = nullptr);

    // Fills the dialog for MainTable's current firm.
    void Prepare(TDM &dm);
    // Prepare, show modally (or through OnExecute), then save or delete what the user chose.
    Outcome Execute(TDM &dm);

    QPlainTextEdit *Memo = nullptr;
    QPushButton *SaveButton = nullptr;
    QPushButton *DeleteButton = nullptr; // "Удалить"
    QPushButton *CancelButton = nullptr; // "Отменить"

    // Shows the dialog modally and returns the outcome the user chose (tests replace it).
    std::function<Outcome(TFormKoment &dialog)> OnExecute;
};
