/*
 * Builds the whole dialog in its constructor and wires its three buttons. The update and close
 * buttons end the dialog as accepted and rejected, while the site button opens the browser and
 * leaves the dialog open.
 */
#include "AskUpdateFrm.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

TAskUpdateFrm::TAskUpdateFrm(const QString &productName, const QString &siteUrl, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Обновление ") + productName);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Данная версия программы устарела!"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    layout->addWidget(new QLabel(QStringLiteral("Варианты обновления:"), this));
    layout->addWidget(
        new QLabel(QStringLiteral("1) Выйдите из программы, вставьте диск с последней версией ") + productName, this));
    layout->addWidget(new QLabel(QStringLiteral("2) Получить обновление через Интернет, нажав кнопку обновить."), this));
    // Escaping keeps characters such as & or quotes in the address from breaking the markup; the
    // single arg call fills both %1 places, the link target and its visible text.
    auto *site = new QLabel(QStringLiteral("3) Скачать обновление на сайте: <a href=\"%1\">%1</a>").arg(siteUrl.toHtmlEscaped()), this);
    site->setTextFormat(Qt::RichText);
    site->setOpenExternalLinks(true);
    layout->addWidget(site);
    auto *buttons = new QHBoxLayout;
    auto *update = new QPushButton(QStringLiteral("Обновить"), this);
    auto *toSite = new QPushButton(QStringLiteral("На сайт"), this);
    auto *close = new QPushButton(QStringLiteral("Закрыть"), this);
    buttons->addStretch();
    for (QPushButton *b : {update, toSite, close})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    // OnUpdate is looked up at the click, so it may be set after construction; when it is empty
    // the dialog still closes as accepted.
    connect(update, &QPushButton::clicked, this, [this] {
        if (OnUpdate)
            OnUpdate();
        accept();
    });
    // The address is captured by copy, as the constructor's reference parameter is gone by the
    // time of a click.
    connect(toSite, &QPushButton::clicked, this, [siteUrl] { QDesktopServices::openUrl(QUrl(siteUrl)); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}
