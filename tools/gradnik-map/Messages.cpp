// Messages of gradnik-map: errors on standard error, results on standard output, both UTF-8.

#include "Commands.h"

#include <cstdio>

namespace cli {

void printError(const QString &message)
{
    std::fputs(("gradnik-map: " + message + QLatin1Char('\n')).toUtf8().constData(), stderr);
    std::fflush(stderr);
}

int usageError(const QString &message, const QString &usage)
{
    printError(message);
    std::fputs(usage.toUtf8().constData(), stderr);
    if (!usage.endsWith(QLatin1Char('\n')))
        std::fputc('\n', stderr);
    return kExitUsage;
}

void printOut(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

} // namespace cli
