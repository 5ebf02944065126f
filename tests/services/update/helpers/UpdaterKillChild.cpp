// Child of the updater kill test: swaps the files of FROM into the program folder TO as
// gradnik-updater does, and kills itself (SIGKILL) just before the Nth change it makes to the
// file system. With N = 0 it runs to the end and prints how many changes the swap made.
//
//   updater_kill_child FROM TO N

#include "ProgramReplace.h"

#include <QString>
#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    const long killAt = std::strtol(argv[3], nullptr, 10);
    long changes = 0;
    programreplace::setStepHook([&] {
        if (++changes == killAt)
            std::raise(SIGKILL);
    });
    QString error;
    const bool ok = programreplace::replaceFiles(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]),
        nullptr, &error);
    std::printf("%ld\n", changes);
    return ok ? 0 : 1;
}
