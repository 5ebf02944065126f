/*
 * Fetches the stored map from a database in a chain of steps, each of which needs the one before:
 * find the settings file, take the password from it, get the table declaration from the data
 * module, open the database, open a view on the table and read the field. The first step that
 * fails writes its message to `error` and returns false, and `blob` is assigned only after every
 * check has passed.
 */
#include "MapDatabase.h"

#include "DataMod.h"
#include "TableEngine.h"
#include "TableView.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

// Where the data module keeps the database password in gradnik.ini.
const char *const kPasswordKey = "Database/Password";

} // namespace

QString settingsFileForDatabase(const QString &databasePath)
{
    QDir folder = QFileInfo(databasePath).absoluteDir();
    // For city/base/data.dat the first round looks in city/base and the second in city. At the
    // root of the file system cdUp() fails and the search ends early.
    for (int up = 0; up < 2; ++up) {
        const QString ini = folder.filePath(QStringLiteral("gradnik.ini"));
        if (QFileInfo(ini).isFile())
            return ini;
        if (!folder.cdUp())
            break;
    }
    return {};
}

bool readMapBlobFromDatabase(const QString &databasePath, QByteArray &blob, QString &error)
{
    const QString ini = settingsFileForDatabase(databasePath);
    if (ini.isEmpty()) {
        error = QStringLiteral("%1: рядом нет файла gradnik.ini с паролем базы данных").arg(databasePath);
        return false;
    }
    const QString password = QSettings(ini, QSettings::IniFormat).value(QString::fromLatin1(kPasswordKey)).toString();
    if (password.isEmpty()) {
        error = QStringLiteral("%1: в %2 нет пароля базы данных").arg(databasePath, ini);
        return false;
    }
    // The declarations of the data module describe the project record.
    TDM dm(QFileInfo(ini).absolutePath());
    dm.FixPublisherKeyTypes();
    TTableDef *project = dm.TableDeclaration(QStringLiteral("BASE"), QStringLiteral("Data.adt"));
    if (!project) {
        error = QStringLiteral("в модуле данных нет таблицы Data.adt");
        return false;
    }
    // The database is declared after the data module and the view after both, so they are
    // destroyed in reverse and the view goes before the objects whose pointers it was given. Keep
    // this order.
    TDatabase db(QStringLiteral("BASE"));
    db.setDatabaseFileName(QFileInfo(databasePath).absoluteFilePath());
    db.setPassword(password);
    db.setTempFilesDisabled(true);
    if (db.Open(false) != TOpenStatus::Opened) {
        error = QStringLiteral("%1: база не открывается с паролем из %2: %3").arg(databasePath, ini, db.LastError());
        return false;
    }
    if (!db.TableExists(project->TableName)) {
        error = QStringLiteral("%1: в базе нет таблицы Data.adt").arg(databasePath);
        return false;
    }
    TTableView view(QStringLiteral("ProjectTable"), &db, project);
    if (!view.Open()) {
        error = QStringLiteral("%1: %2").arg(databasePath, view.LastError());
        return false;
    }
    view.First();
    // Only the first record is consulted. Emptiness is tested before the field, so no field is
    // asked for when there is no record.
    if (view.IsEmpty() || view.FieldByName(QStringLiteral("DATA")).IsNull()) {
        error = QStringLiteral("%1: в записи проекта нет карты (поле DATA пусто)").arg(databasePath);
        return false;
    }
    // The bytes are returned as stored; unpacking them is left to the caller.
    blob = view.FieldByName(QStringLiteral("DATA")).AsBytes();
    view.Close();
    db.Close();
    return true;
}
