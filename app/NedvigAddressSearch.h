#pragma once
// The real-estate section as the map linkage talks to it: a pick of a real-estate marker on the
// map lists the offers at the marker's address. The section's frame implements it.

#include <QString>

class NedvigAddressSearch
{
public:
    virtual ~NedvigAddressSearch() = default;
    // Lists the offers at that street (a name of the street table) and house; an unknown street
    // changes nothing.
    virtual void SearchByAddress(const QString &streetName, const QString &house) = 0;
};
