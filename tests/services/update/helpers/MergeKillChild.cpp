// Child of the merge kill test: merges UPDATE into LIVE once, saying "S" before and "D" after,
// and is killed by the test at a random moment.
//
//   merge_kill_child LIVE UPDATE

#include "MergeFixture.h"
#include "UpdateMerge.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    TDatabase live(QStringLiteral("BASE"));
    if (!mergefixture::open(live, QString::fromLocal8Bit(argv[1]), false))
        return 3;
    std::fputs("S\n", stdout);
    std::fflush(stdout);
    const TMergeResult result = MergeUpdateDatabase(live, QString::fromLocal8Bit(argv[2]), mergefixture::password());
    std::fputs(result.Ok ? "D\n" : "F\n", stdout);
    std::fflush(stdout);
    return result.Ok ? 0 : 1;
}
