#pragma once
// Every message box the program shows goes through this one replaceable hook, so tests can catch
// them and the program never blocks on a box nobody sees. Nothing else in the program opens a
// plain message box of its own.

#include <QString>
#include <functional>

namespace messages {

// Question is answered OK or Cancel, YesNo Yes or No.
enum class Kind { Information, Warning, Error, Question, YesNo };

// Returns true for OK / Yes. The default shows a QMessageBox over the active window.
using Hook = std::function<bool(Kind kind, const QString &caption, const QString &text)>;

// Replaces the hook; an empty hook restores the default.
void setHook(Hook hook);
bool show(Kind kind, const QString &caption, const QString &text);
inline bool showError(const QString &text) { return show(Kind::Error, QString(), text); }

} // namespace messages
