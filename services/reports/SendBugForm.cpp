/*
 * Runs a modal form that collects an error report about one firm and passes it on for sending.
 * ShowReportForm stores the firm name, resets the six lines and blocks in exec(). Meanwhile
 * eventFilter swaps hints for typed text as focus moves. Send takes a snapshot through input(),
 * has reportbody check and build it, and runs the progress dialog over the form. Checks, Edits and
 * reportLines() share one index, so the same number means the same line in all three.
 */
#include "SendBugForm.h"

#include "MessageHook.h"
#include "SendDialogForm.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

const char *const kIntro[] = {
    "                                           Уважаемые пользователи! ",
    "         С помощью данного сервиса Вы можете  принять полноценное ",
    "участие в формировании и поддержке  информации справочника в ",
    "актуальном состоянии. ",
    "          Если Вы заметили неточности или ошибки в информации, просим ",
    " сообщить об этом нам, заполнив данную форму.",
    "                          Благодарим Вас за участие в жизни проекта!",
};

// Changes the Text role alone in a copy of the edit's palette, so its other colours stay as they
// are.
void setGrey(QLineEdit *edit, bool grey)
{
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Text, grey ? QColor(128, 128, 128) : QColor(Qt::black));
    edit->setPalette(palette);
}

} // namespace

TSendBugForm::TSendBugForm(const QString &siteUrl, const QString &reportUrl, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Сообщение об ошибке"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QTextEdit(this);
    intro->setReadOnly(true);
    intro->setFocusPolicy(Qt::NoFocus); // focus goes to the send button instead
    QStringList lines;
    for (const char *line : kIntro)
        lines << QString::fromUtf8(line);
    intro->setPlainText(lines.join(QLatin1Char('\n')));
    QFont bold = intro->font();
    bold.setBold(true);
    intro->setFont(bold);
    // Room for the seven lines of text, one spare line and 8 pixels: a line spacing of 16 gives
    // 136. The bold font has to be set first, since the metrics are read from it.
    intro->setFixedHeight(intro->fontMetrics().lineSpacing() * 8 + 8);
    layout->addWidget(intro);

    auto *grid = new QGridLayout;
    for (int i = 0; i < 6; ++i) {
        Checks[size_t(i)] = new QCheckBox(QString::fromUtf8(reportLines()[size_t(i)].Caption), this);
        Edits[size_t(i)] = new QLineEdit(this);
        Edits[size_t(i)]->installEventFilter(this);
        grid->addWidget(Checks[size_t(i)], i, 0);
        grid->addWidget(Edits[size_t(i)], i, 1);
    }
    layout->addLayout(grid);
    layout->addWidget(new QLabel(QStringLiteral("Комментарий"), this));
    Comment = new QPlainTextEdit(this);
    layout->addWidget(Comment, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    SendButton = new QPushButton(QStringLiteral("Отправить"), this);
    CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    buttons->addWidget(SendButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    connect(SendButton, &QPushButton::clicked, this, &TSendBugForm::Send);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    Dialog = new TSendDialogForm(this);
    Dialog->SiteUrl = siteUrl;
    Dialog->ReportUrl = reportUrl;
    resize(560, 520);
}

void TSendBugForm::ShowReportForm(const QString &firmName)
{
    ReportFirmName = firmName;
    resetForm();
    exec();
}

// The hint goes in as real text, not as a placeholder, so eventFilter has to take it out again and
// input() returns it for a line nobody entered.
void TSendBugForm::showHint(int line)
{
    QLineEdit *edit = Edits[size_t(line)];
    edit->setText(QString::fromUtf8(reportLines()[size_t(line)].Hint));
    setGrey(edit, true);
}

void TSendBugForm::resetForm()
{
    for (int i = 0; i < 6; ++i) {
        showHint(i);
        Checks[size_t(i)]->setChecked(false);
    }
    Comment->clear();
}

// Watches without consuming: the event goes on to the base class, so the edit still handles its
// own focus change. Entering a line ticks its box; leaving it empty brings the hint back but keeps
// the tick.
bool TSendBugForm::eventFilter(QObject *watched, QEvent *event)
{
    for (int i = 0; i < 6; ++i) {
        QLineEdit *edit = Edits[size_t(i)];
        if (watched != edit)
            continue;
        const QString hint = QString::fromUtf8(reportLines()[size_t(i)].Hint);
        if (event->type() == QEvent::FocusIn) {
            Checks[size_t(i)]->setChecked(true);
            // Clears the hint but not other text, so what was typed earlier survives a second
            // visit to the line.
            if (edit->text() == hint)
                edit->clear();
            setGrey(edit, false);
        } else if (event->type() == QEvent::FocusOut && edit->text().isEmpty()) {
            showHint(i);
        }
    }
    return QDialog::eventFilter(watched, event);
}

TReportInput TSendBugForm::input() const
{
    TReportInput in;
    in.FirmName = ReportFirmName;
    for (size_t i = 0; i < 6; ++i) {
        in.Checked[i] = Checks[i]->isChecked();
        in.Texts[i] = Edits[i]->text();
    }
    in.Comment = Comment->toPlainText();
    return in;
}

void TSendBugForm::Send()
{
    const TReportInput in = input();
    if (!reportbody::canSend(in)) {
        messages::show(messages::Kind::Error, windowTitle(), QStringLiteral("Заполните одно из полей для отправки запроса."));
        return;
    }
    // Must be set before exec(): the dialog starts its attempt by itself once shown and sends what
    // Body holds.
    Dialog->Body = reportbody::build(in);
    // The dialog stands over the form (a modal form that hid itself would end its own run);
    // after a failed send the form is there again with what the user typed.
    if (Dialog->exec() == QDialog::Accepted) {
        accept();
        return;
    }
    Dialog->TerminateRequest();
}
