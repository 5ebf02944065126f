#pragma once
// The subcommands of gradnik-map, one function (and one source file) each, and the helpers they
// share for messages. Every command takes its own arguments (without the command name) and
// returns the process exit code.

#include <QString>
#include <QStringList>

struct MapFile;

namespace cli {

// Exit codes.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1; // a file is missing, unreadable or not what it should be
constexpr int kExitUsage = 2;   // the command line is wrong

// "gradnik-map: <message>" on standard error (UTF-8).
void printError(const QString &message);
// The message, then the command's usage text, on standard error; returns kExitUsage.
int usageError(const QString &message, const QString &usage);
// Text on standard output (UTF-8).
void printOut(const QString &text);
// Reads the one map file named in `files`. False when there is not exactly one (usage error) or
// it cannot be read (error message); the message is printed and `exitCode` holds the code.
bool readSingleMapFile(const QStringList &files, const QString &usage, MapFile &file, int &exitCode);
// Reads the map file at `path`; when it cannot be read, prints why and returns false.
bool readMapFileOrSay(const QString &path, MapFile &file);

int runDump(const QStringList &args);
int runConvert(const QStringList &args);
int runIconLib(const QStringList &args);
int runSample(const QStringList &args);
int runRender(const QStringList &args);
int runCheck(const QStringList &args);
int runPrint(const QStringList &args);

extern const char *const kDumpUsage;
extern const char *const kConvertUsage;
extern const char *const kIconLibUsage;
extern const char *const kSampleUsage;
extern const char *const kRenderUsage;
extern const char *const kCheckUsage;
extern const char *const kPrintUsage;

} // namespace cli
