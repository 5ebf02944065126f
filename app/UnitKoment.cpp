// TFormKoment: the comment dialog of the firm list.

#include "UnitKoment.h"

#include "MessageHook.h"
#include "Notebook.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormKoment::TFormKoment(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormKoment"));
    setWindowTitle(QStringLiteral("Коментарий"));
    Memo = new QPlainTextEdit(this);
    SaveButton = new QPushButton(QStringLiteral("Добавить"), this);
    SaveButton->setDefault(true);
    DeleteButton = new QPushButton(QStringLiteral("Удалить"), this);
    CancelButton = new QPushButton(QStringLiteral("Отменить"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SaveButton);
    buttons->addWidget(DeleteButton);
    buttons->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Memo, 1);
    layout->addLayout(buttons);
    resize(380, 220);
    // Each button ends the dialog with its Outcome as the result code. Cancelled is 0, the same as
    // QDialog::Rejected, so closing the window or pressing Escape also counts as a cancel.
    connect(SaveButton, &QPushButton::clicked, this, [this] { done(Saved); });
    connect(DeleteButton, &QPushButton::clicked, this, [this] { done(Deleted); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(Cancelled); });
}

// Has to run before each showing: it replaces the text left in Memo and sets the buttons for the
// current firm.
void TFormKoment::Prepare(TDM &dm)
{
    const bool existing = notebook::hasComment(dm);
    Memo->setPlainText(notebook::commentText(dm));
    SaveButton->setText(existing ? QStringLiteral("Изменить") : QStringLiteral("Добавить"));
    DeleteButton->setVisible(existing);
}

TFormKoment::Outcome TFormKoment::Execute(TDM &dm)
{
    Prepare(dm);
    // The cast is valid because the result codes of the dialog are the Outcome values themselves.
    const Outcome outcome = OnExecute ? OnExecute(*this) : Outcome(exec());
    // A failed write is reported and turned into Cancelled, so the caller gets Saved or Deleted
    // only after the notebook call succeeded.
    if (outcome == Saved && !notebook::saveComment(dm, Memo->toPlainText())) {
        messages::showError(QStringLiteral("Не удалось сохранить коментарий."));
        return Cancelled;
    }
    if (outcome == Deleted && !notebook::deleteComment(dm)) {
        messages::showError(QStringLiteral("Не удалось удалить коментарий."));
        return Cancelled;
    }
    return outcome;
}
