#pragma once
// TFormProxy: the proxy dialog ("Настройка proxy-сервера") of the online update. Server, port
// and login are kept in config.adt; the password in the user's credential store.

#include <QDialog>
#include <functional>

class CredentialStore;
class QLineEdit;
class QPushButton;
class TDM;

class TFormProxy : public QDialog
{
    Q_OBJECT

public:
    TFormProxy(TDM &dm, CredentialStore &store, QWidget *parent = nullptr);

    QLineEdit *EditServer = nullptr; // "Сервер:"
    QLineEdit *EditPort = nullptr; // "Порт:"
    QLineEdit *EditUser = nullptr; // "Логин:"
    QLineEdit *EditPassword = nullptr; // "Пароль:", masked
    QPushButton *SaveButton = nullptr; // "Сохранить"
    QPushButton *CancelButton = nullptr; // "Отмена"

    // "Сохранить": the values written back; closes with OK. When the credential store cannot be
    // reached the user is told so (the password is then not kept).
    void Save();


private:
    TDM &m_dm;
    CredentialStore &m_store;
};

// Shows the proxy dialog modally over `parent` with the program's credential store; true when
// the user saved.
bool showProxyDialog(TDM &dm, QWidget *parent);
