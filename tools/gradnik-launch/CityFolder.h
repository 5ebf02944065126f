// CityFolder: the user's own copy of the installed city data set. The guide reads and writes its
// files in its working folder (base/data.dat, base/user.dat, gradnik.ini, Default.lib, Znaki.lib,
// UPDATE/, errors.log), so an installed guide runs in a folder of the user's: on the first start
// the installed data set is copied there, on every later start the folder is used as it is.
//
// The copy goes into a temporary folder beside the target and is renamed to the target only when
// it is complete, so an interrupted first start never leaves a half-copied city under the
// target's name. A target that lacks one of the data set's files (damaged by hand or by an older
// copy) is moved aside, never deleted, and prepared again; the user's own database in it is
// carried over into the new copy.
#pragma once

#include <QString>
#include <QStringList>

class CityFolder
{
public:
    // installedDataSet: the data set as installed (read only); userFolder: the user's city folder.
    CityFolder(QString installedDataSet, QString userFolder);

    // The files without which the guide cannot start, relative to a city folder.
    static QStringList requiredFiles();
    // Every required file is present in `folder` as a non-empty regular file.
    static bool isComplete(const QString &folder);

    // Makes sure the user's folder is complete, copying the data set when it is not. False with
    // a Russian message in error() when it cannot; the user's folder is then left as it was.
    bool prepare();

    const QString &error() const { return m_error; }
    // Where a damaged user folder was moved by the last prepare(); empty when there was none.
    const QString &movedAside() const { return m_movedAside; }

private:
    bool fail(const QString &text);
    bool copyTree(const QString &from, const QString &to);
    bool copyFile(const QString &from, const QString &to);
    void removeLeftovers() const;
    bool enoughSpaceFor(qint64 bytes);

    QString m_installed;
    QString m_user;
    QString m_error;
    QString m_movedAside;
};
