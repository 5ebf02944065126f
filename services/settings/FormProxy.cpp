/*
 * Builds the modal proxy dialog, fills it from the stored settings and writes the entries back
 * when the user saves. The constructor creates the widgets first and loads into them last, so the
 * texts given at creation remain when ConfigLocale has no record to read. Save hands the entries
 * to proxy::saveProxySettings, which divides them between the config table and the credential
 * store. The two outcomes are handled separately, and the record's outcome decides whether the
 * dialog closes. The data module and the store are held by reference and must outlive the dialog.
 */
#include "FormProxy.h"

#include "DataMod.h"
#include "MessageHook.h"
#include "ProxySettings.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormProxy::TFormProxy(TDM &dm, CredentialStore &store, QWidget *parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_store(store)
{
    setObjectName(QStringLiteral("FormProxy"));
    setWindowTitle(QStringLiteral("Настройка proxy-сервера"));
    setModal(true);

    EditServer = new QLineEdit(this);
    EditPort = new QLineEdit(QStringLiteral("3128"), this);
    EditUser = new QLineEdit(QStringLiteral("USER"), this);
    EditPassword = new QLineEdit(this);
    // The limits match the widths at which saveProxySettings cuts the texts, so nothing typed here
    // is lost on saving. The password goes to the credential store and gets no limit.
    EditServer->setMaxLength(proxy::kServerLength);
    EditPort->setMaxLength(proxy::kPortLength);
    EditUser->setMaxLength(proxy::kUserLength);
    EditPassword->setEchoMode(QLineEdit::Password);
    EditPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    EditServer->setMinimumWidth(220);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Сервер:"), EditServer);
    form->addRow(QStringLiteral("Порт:"), EditPort);
    form->addRow(QStringLiteral("Логин:"), EditUser);
    form->addRow(QStringLiteral("Пароль:"), EditPassword);
    SaveButton = new QPushButton(QStringLiteral("Сохранить"), this);
    CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    SaveButton->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(SaveButton);
    buttons->addWidget(CancelButton);
    auto *column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addLayout(buttons);
    connect(SaveButton, &QPushButton::clicked, this, &TFormProxy::Save);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    if (m_dm.ConfigLocale && m_dm.ConfigLocale->Active() && !m_dm.ConfigLocale->IsEmpty()) {
        const proxy::LoadResult loaded = proxy::loadProxySettings(*m_dm.ConfigLocale, m_store);
        EditServer->setText(loaded.settings.server);
        EditPort->setText(loaded.settings.port);
        EditUser->setText(loaded.settings.user);
        EditPassword->setText(loaded.settings.password);
    }
}

void TFormProxy::Save()
{
    if (!m_dm.ConfigLocale)
        return;
    // The password is not trimmed, since spaces at its ends may belong to it.
    const proxy::ProxySettings values { EditServer->text().trimmed(), EditPort->text().trimmed(),
        EditUser->text().trimmed(), EditPassword->text() };
    const proxy::SaveResult saved = proxy::saveProxySettings(*m_dm.ConfigLocale, m_store, values);
    const auto warn = [this](const QString &text) { messages::show(messages::Kind::Warning, windowTitle(), text); };
    // A store failure is reported but does not keep the dialog open: server, port and login may
    // still have been written.
    if (saved.store != CredentialStore::Status::Ok)
        warn(CredentialStore::unavailableText(saved.storeError));
    // Without a written record the dialog stays open with the entries intact, so the user can try
    // again or cancel.
    if (!saved.recordWritten) {
        warn(QStringLiteral("Не удалось сохранить настройки proxy-сервера."));
        return;
    }
    accept();
}

bool showProxyDialog(TDM &dm, QWidget *parent)
{
    TFormProxy dialog(dm, CredentialStore::system(), parent);
    return dialog.exec() == QDialog::Accepted;
}
