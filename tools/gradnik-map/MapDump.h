#pragma once
// Dumps of a loaded map: one JSON document for programs, or a text listing for people (header,
// dictionaries, extent, object counts by kind, then one line per object). Both are UTF-8; texts
// of the map are decoded from CP1251 on the way out.

#include "OutputBuffer.h"

class MapModel;

namespace mapdump {

// The whole model as one JSON document. `fileVersion` is the version the file carried (the
// loaded header holds the converted form, so the caller passes the original number).
void writeJson(OutputBuffer &out, const MapModel &map, int fileVersion);

// The model as a text listing for people.
void writeText(OutputBuffer &out, const MapModel &map, int fileVersion);

} // namespace mapdump
