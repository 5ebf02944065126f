#pragma once
// Merging an update database into the live publisher's database, driven by FlagModify: "M"
// inserts the row or replaces the row with the same ID, "D" deletes the row with that ID, any
// other value is ignored. The configuration record (Data.adt) takes only the fields the update
// gives a value; the publication date never moves back.
//
// All or nothing: one update database is merged inside one transaction of the live database, so
// a failure or a killed process leaves the live file exactly as before or exactly as after.
// Merging the same update again gives the same result as merging it once.

#include <QString>
#include <QStringList>

class TDatabase;

struct TMergeResult {
    bool Ok = false;
    QString Error; // Russian
    int Written = 0; // rows inserted or changed
    int Deleted = 0;
    QStringList Tables; // live tables that changed
};

// The publisher's tables in merge order; tables of the update that both databases hold and that
// are not named here follow in name order.
const QStringList &mergeTableOrder();

// Opens `updateFile` with the password (never creating it) and merges every table both databases
// hold into `live` (open). Row caches of the changed tables are reset after the commit, so open
// views read the new rows.
TMergeResult MergeUpdateDatabase(TDatabase &live, const QString &updateFile, const QString &password);

// One table inside the caller's transaction. False with `error` set on a database failure.
bool MergeTable(TDatabase &update, TDatabase &live, const QString &updateTable, const QString &liveTable,
    TMergeResult &result);
