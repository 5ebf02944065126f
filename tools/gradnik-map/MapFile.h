#pragma once
// Reading a map file as the tool accepts it: a map stream of any version (1..14) or a raw-deflate
// blob of one (the form the map has in the database). The two are told apart by the version
// number at offset 41: a known version with a complete header is a stream; anything else is
// inflated and checked again.

#include <QByteArray>
#include <QString>

class MapModel;

struct MapFile {
    QByteArray stream;     // the map stream (inflated when the file held a blob)
    int version = 0;       // the version number the stream carries at offset 41
    bool deflated = false; // the file held a raw-deflate blob
};

// Version of a map stream: the number at offset 41 when it is 1..14 and the bytes hold that
// version's whole header; 0 otherwise.
int mapStreamVersion(const QByteArray &bytes);

// Classifies and, when needed, inflates file contents. False with a message (Russian, for the
// user) when the bytes are neither a stream nor a blob of one, or carry an unknown version.
bool decodeMapBytes(const QByteArray &bytes, MapFile &out, QString &error);

// Reads and decodes a file; the message names the file. A publisher's database (base/data.dat
// with gradnik.ini beside it or one folder up) yields the map of its project record.
bool readMapFile(const QString &path, MapFile &out, QString &error);

// Loads the decoded stream into a map model (every object read).
void loadMapFile(MapModel &map, const MapFile &file);
