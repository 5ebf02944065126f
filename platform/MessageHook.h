#pragma once
// The program's message boxes go through one replaceable hook, so tests can catch them and the
// program never blocks on a box nobody sees.

#include <QString>
#include <functional>

namespace messages {

enum class Kind { Information, Warning, Error, Question };

// Returns true for OK / Yes. The default shows a QMessageBox.
using Hook = std::function<bool(Kind kind, const QString &caption, const QString &text)>;

// Replaces the hook; an empty hook restores the default.
void setHook(Hook hook);
bool show(Kind kind, const QString &caption, const QString &text);
inline bool showError(const QString &text) { return show(Kind::Error, QString(), text); }

} // namespace messages
