// Child process of the notebook's kill test: opens the data store of the folder named on the
// command line and runs the notebook steps after the given one (see NotebookKillSteps.h) until
// it is killed, printing "C <n>" once step n is written.

#include "DataMod.h"
#include "MessageHook.h"
#include "Notebook.h"
#include "NotebookKillSteps.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

// Returns the ID of the row whose NAME matches, or -1 when there is none; the callers take a
// negative ID as a failed step. The step generator puts the step number into each name, so a name
// picks out one row.
int idByName(TTableView &view, const QString &name)
{
    return view.Locate(QStringLiteral("NAME"), { QVariant(name) }) ? view.FieldByName(QStringLiteral("ID")).AsInteger()
                                                                   : -1;
}

// Carries out one step on the real store and tells whether it succeeded. Rows are looked up by
// name at each step, because a writer started again after a kill has no IDs in memory.
bool perform(TDM &dm, const killsteps::Step &s)
{
    using killsteps::Kind;
    switch (s.kind) {
    case Kind::AddGroup:
        return notebook::addGroup(dm, s.group) >= 0;
    case Kind::PutNote: {
        notebook::NoteFields note;
        note.Link = idByName(*dm.MainZametTable, s.group);
        note.Name = s.data.name;
        note.NameLib = s.data.lib;
        note.NamePic = s.data.pic;
        note.Text = s.data.text;
        note.X = s.data.x;
        note.Y = s.data.y;
        // A missing group gives Link -1, and the && then stops before anything is written.
        return note.Link >= 0 && notebook::putNote(dm, note) >= 0;
    }
    case Kind::ChangeNote: {
        const int id = idByName(*dm.ZametTable1, s.note);
        notebook::NoteFields note;
        if (id < 0 || !notebook::readNote(dm, id, note))
            return false;
        // The note is read first and then partly overwritten, so X and Y go back as they were. The
        // step's own data holds 0, 0 for them, and the model expects the position to stay.
        note.Name = s.data.name;
        note.NameLib = s.data.lib;
        note.NamePic = s.data.pic;
        note.Text = s.data.text;
        return notebook::changeNote(dm, id, note);
    }
    case Kind::DeleteNote: {
        // With b = 1, step 6 deletes "Заметка 3", which step 3 put in.
        const int id = idByName(*dm.ZametTable1, s.note);
        return id >= 0 && notebook::deleteNote(dm, id);
    }
    case Kind::AddBookmark:
        return notebook::addBookmark(
                   dm, s.bookmark, QRectF(QPointF(s.view.x, s.view.y), QPointF(s.view.x1, s.view.y1)), s.view.bitmap)
            == notebook::SaveResult::Saved;
    case Kind::DeleteGroup: {
        const int id = idByName(*dm.MainZametTable, s.group);
        return id >= 0 && notebook::deleteGroup(dm, id);
    }
    }
    return false;
}

} // namespace

// Exits with 2 for a wrong argument count and with 1 when the store does not open or a step fails.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Set before the store is opened, so that a message goes to stderr and gets the answer false
    // instead of waiting for a user.
    messages::setHook([](messages::Kind, const QString &, const QString &text) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        return false;
    });
    if (argc != 3) {
        std::fprintf(stderr, "usage: notebook_kill_writer FOLDER DONE_STEPS\n");
        return 2;
    }
    TDM dm(QString::fromLocal8Bit(argv[1]));
    if (!dm.OpenDatabases(false)) {
        std::fprintf(stderr, "%s\n", qPrintable(dm.OpenError()));
        return 1;
    }
    // Text that is not a number gives 0, so the run then starts at step 1.
    const int done = std::atoi(argv[2]);
    // Bounded: the test kills the writer long before it gets there.
    for (int n = done + 1; n <= done + 100000; ++n) {
        if (!perform(dm, killsteps::step(n))) {
            std::fprintf(stderr, "step %d failed\n", n);
            return 1;
        }
        std::printf("C %d\n", n);
        // Flushed at once, since buffered output would be lost with the process. A kill between
        // the write and this output leaves the store one step ahead of the last number printed.
        std::fflush(stdout);
    }
    return 0;
}
