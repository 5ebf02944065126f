#pragma once
// The journey search done the plain way, as a yardstick for TransportNetwork: both indexes are
// built afresh from a full walk of the stop table and of each stop's link records (the data
// module's StopTable and its detail StopMarchTable), and every look-up in them is a linear scan.
// It gives the same rows in the same order as TransportNetwork::search; the tests and the
// benchmark compare the two.

#include "TransportNetwork.h"

class TDM;

TransportSearchResult literalSearchRoutes(TDM &dm, int fromStopId, int toStopId);
