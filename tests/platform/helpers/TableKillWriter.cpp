// Child process of the table layer's kill test: opens the database named on the command line
// and writes steps (see KillWriterTable.h) until it is killed, printing "C <i>" after each
// committed step.

#include "KillWriterTable.h"
#include "TableEngine.h"
#include "TableView.h"

#include <cstdio>

// Exits with 2 on a wrong argument count and 1 when a checked database call fails; the step loop
// has no end of its own, so a healthy run stops only when killed. Started again on the same
// database, it carries on from the rows already there.
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: table_kill_writer DATABASE\n");
        return 2;
    }
    TDatabase db(QStringLiteral("KILL"));
    db.setDatabaseFileName(QString::fromLocal8Bit(argv[1]));
    db.setPassword(killwriter::password());
    const TOpenStatus status = db.Open(true);
    if (status != TOpenStatus::Opened && status != TOpenStatus::Created) {
        std::fprintf(stderr, "%s\n", qPrintable(db.LastError()));
        return 1;
    }
    TTableDef def = killwriter::table();
    if (!db.TableExists(def.TableName) && !db.CreateTable(def))
        return 1;
    TTableView v(QStringLiteral("log"), &db, &def);
    if (!v.Open() || !v.setIndexName(QStringLiteral("IDINDEX")))
        return 1;
    // Every step locates row 0 to set the counter, so that row must exist before the loop starts.
    if (v.IsEmpty()) {
        v.Append();
        v.FieldByName("ID").setAsInteger(0);
        v.FieldByName("Counter").setAsInteger(0);
        if (!v.Post())
            return 1;
    }
    v.Last();
    // The ID index makes the last row the one with the largest ID. A new table gives 0 and starts
    // at step 1; one whose last committed step was 41 resumes at 42.
    for (int i = v.FieldByName("ID").AsInteger() + 1;; ++i) {
        TTransaction transaction(db);
        v.Append();
        v.FieldByName("ID").setAsInteger(i);
        v.FieldByName("Name").setAsString(killwriter::name(i, false));
        v.FieldByName("Payload").setAsBytes(killwriter::payload(i));
        if (!v.Post() || !v.Locate(QStringLiteral("ID"), {0}) || !v.Edit())
            return 1;
        v.FieldByName("Counter").setAsInteger(i);
        if (!v.Post())
            return 1;
        // Step 3 renames row 2 to "row 2 edited" inside the same transaction as row 3.
        if (killwriter::editsPrevious(i) && i > 1) {
            if (!v.Locate(QStringLiteral("ID"), {i - 1}) || !v.Edit())
                return 1;
            v.FieldByName("Name").setAsString(killwriter::name(i - 1, true));
            if (!v.Post())
                return 1;
        }
        if (!transaction.commit())
            return 1;
        // Printed only after the commit and flushed at once, since buffered output would die with
        // the process. A kill between commit and print leaves the database one step ahead of the
        // output.
        std::printf("C %d\n", i);
        std::fflush(stdout);
    }
}
