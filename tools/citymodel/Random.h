#pragma once
// The demo city's random numbers: one seed gives the same city everywhere.

#include "SplitMixRandom.h"

#include <QString>

namespace democity {

using Random = SplitMixRandom;

} // namespace democity
