/*
 * Loads the update settings from an ini file into one value; an address that is absent becomes an
 * empty string.
 */
#include "UpdateSettings.h"

#include "Signature.h"

#include <QSettings>

TUpdateSettings TUpdateSettings::read(const QString &iniFile)
{
    QSettings ini(iniFile, QSettings::IniFormat);
    TUpdateSettings s;
    s.Server = ini.value(QStringLiteral("Update/Server")).toString().trimmed();
    s.PublicKey = signature::fromText(ini.value(QStringLiteral("Update/PublicKey")).toString());
    s.WebSite = ini.value(QStringLiteral("Update/WebSite")).toString().trimmed();
    s.ReportServer = ini.value(QStringLiteral("Update/ReportServer")).toString().trimmed();
    // Not trimmed, unlike the addresses: spaces at its ends belong to the password.
    s.ArchivePassword = ini.value(QStringLiteral("Database/Password")).toString();
    return s;
}
