#pragma once
// Reading the map out of a publisher's database file (base/data.dat): the file is opened with
// the password of the gradnik.ini that stands beside it (or beside its folder, the program's
// folder), and the map is the DATA field of the project record (Data.adt), a raw-deflate blob.

#include <QByteArray>
#include <QString>

// The settings file that holds the password for a database file: gradnik.ini in the file's
// folder or in the folder above it; empty when there is none.
QString settingsFileForDatabase(const QString &databasePath);

// Reads Data.adt.DATA; the database is only read. False with a message (Russian, for the user).
bool readMapBlobFromDatabase(const QString &databasePath, QByteArray &blob, QString &error);
