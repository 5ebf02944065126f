#pragma once
// The settings service in the main window: the settings window behind "Настройки", and the tips
// window behind F1 and "Советы", made once per main window and kept (hidden) between showings.

class TForm1;
class TfrmClues;

// The tips window of the main window, made on first use.
TfrmClues *cluesWindow(TForm1 &form);
// Shows the tips window if it is not shown, its check box set from the project's Clues.
void showCluesWindow(TForm1 &form);
// Sets the tips window's "Показывать при запуске" (when the window exists).
void setCluesCheckBox(TForm1 &form, bool on);
// Shows the settings window modally and frees it.
void showSettingsWindow(TForm1 &form);

// Fills the registry slots of settings and tips.
void registerSettingsService();
