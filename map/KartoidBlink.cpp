// Blinking of the objects in the blink list.

#include "Kartoid.h"

bool TKartoid::isBlinking(int) const { return false; }
void TKartoid::blinkColours(TXemMapObjectMem &) {}
void TKartoid::StartBlink(const std::vector<int> &, int) {}
void TKartoid::StopBlink() {}
void TKartoid::RefreshObject(int) {}
