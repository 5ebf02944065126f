#pragma once
// The journal of a program swap (see ProgramReplace.h) and the durable file operations it rests
// on. The journal is the file ".gradnik-swap" in the program folder; it is replaced whole
// (written beside, synced, renamed, the folder synced), so a reader sees one complete state.
//
// Format, UTF-8 lines:
//   gradnik-swap 1
//   state staging|swapping|committed
//   dir PATH          a folder made for new files (parents before children)
//   file 0|1 PATH     a file of the update; 1 = it had an old version
// PATH is relative to the program folder and percent-encoded. A journal with any other line, or
// a path that is absolute or leaves the folder, is refused.

#include <QString>
#include <QStringList>
#include <vector>

namespace programreplace {

struct SwapJournal {
    enum class State { Staging, Swapping, Committed };
    struct Entry {
        QString path;
        bool hadOld = false;
    };
    State state = State::Staging;
    QStringList madeDirs;
    std::vector<Entry> entries;
};

QString journalPath(const QString &folder);

// Writes the journal durably. False when it could not be written whole.
bool writeJournal(const QString &folder, const SwapJournal &journal);

// Reads the journal. `present` tells whether there is one; false with `present` set for a
// journal that is damaged.
bool readJournal(const QString &folder, SwapJournal &journal, bool *present);

// Removes the journal durably.
bool removeJournal(const QString &folder);

// Flushes a file's or a folder's contents to the disk. False when the system refuses.
bool syncPath(const QString &path);

// The hook of setStepHook, called before each change.
void step();

} // namespace programreplace
