// Hit-testing and picking of map objects under a world point.

#include "Kartoid.h"

bool TKartoid::FindObjectsAt(float, float) { m_foundList.clear(); return false; }
int TKartoid::PickObjectAt(float, float) { return -1; }
int TKartoid::HitTestObject(float, float, int, const TXemMapList &) { return 0; }
