#pragma once
// The publisher's addresses and key from gradnik.ini, and the folders an update uses.
//
//   [Database] Password   the database password; update archives are protected with it too
//   [Update]   Server     base address of the publisher's update server ("http://host/path/");
//                         the list is Server + "update/index.php", archives Server + "update/" + name
//              PublicKey  the publisher's Ed25519 public key (Base64): archives must be signed with it
//              WebSite    the publisher's web site ("На сайт", the connection check of error reports)
//              ReportServer  base address of the report endpoint (Server + "2/index.php")

#include <QByteArray>
#include <QString>

struct TUpdateSettings {
    QString Server;
    QByteArray PublicKey;
    QString WebSite;
    QString ReportServer;
    QString ArchivePassword;

    static TUpdateSettings read(const QString &iniFile);

    QString listUrl() const { return withSlash(Server) + QStringLiteral("update/index.php"); }
    QString archiveUrl(const QString &name) const { return withSlash(Server) + QStringLiteral("update/") + name; }
    QString reportUrl() const { return withSlash(ReportServer) + QStringLiteral("2/index.php"); }

    static QString withSlash(const QString &url)
    {
        return url.isEmpty() || url.endsWith(QLatin1Char('/')) ? url : url + QLatin1Char('/');
    }
};
