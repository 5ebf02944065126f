#pragma once
// The message hook's default for a program with windows: a QMessageBox for every message.

namespace messages {

// Makes message boxes the default of messages::show (MessageHook.h). Called once by a program
// with windows, after its application object is made.
void useMessageBoxes();

} // namespace messages
