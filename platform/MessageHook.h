#pragma once
// Every message box the program shows goes through this one replaceable hook, so tests can catch
// them and the program never blocks on a box nobody sees; nothing else opens a box of its own.
// The hook lives without widgets; a program with windows installs message boxes as the default
// (MessageBoxes.h), one without them gets the text on standard error.

#include <QString>
#include <functional>

namespace messages {

// Question is answered OK or Cancel, YesNo Yes or No.
enum class Kind { Information, Warning, Error, Question, YesNo };

// Returns true for OK / Yes.
using Hook = std::function<bool(Kind kind, const QString &caption, const QString &text)>;

// Replaces the hook; an empty hook restores the default.
void setHook(Hook hook);
// The default used while no hook is set (a program with windows: message boxes). Without one the
// text goes to standard error, and a question is answered "Cancel" (or "No").
void setDefault(Hook fallback);
bool show(Kind kind, const QString &caption, const QString &text);
inline bool showError(const QString &text) { return show(Kind::Error, QString(), text); }

} // namespace messages
