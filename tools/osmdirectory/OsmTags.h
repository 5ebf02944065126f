#pragma once
// OsmTags: the plain form in which the importer hands an OSM object's tags to the directory's
// pieces (key -> value), and the name rule they share.

#include <QMap>
#include <QString>

namespace osmdir {

using OsmTags = QMap<QString, QString>;

// The trimmed value of a tag, empty when it is missing.
inline QString tag(const OsmTags &tags, const QString &key)
{
    return tags.value(key).trimmed();
}

// `name:ru` over `name`, trimmed; empty when neither is given.
inline QString russianName(const OsmTags &tags)
{
    const QString ru = tag(tags, QStringLiteral("name:ru"));
    return ru.isEmpty() ? tag(tags, QStringLiteral("name")) : ru;
}

} // namespace osmdir
