#pragma once
// The map and the windows name their fonts "Arial Cyr", "Times New Roman Cyr" and "Tahoma";
// this maps them onto the fonts the machine has (Liberation and DejaVu).

namespace fonts {
// Registers the substitutions once per process; safe to call repeatedly.
void installSubstitutions();
} // namespace fonts
