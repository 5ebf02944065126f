/*
 * Keeps the names in one sorted vector and finds them by binary search. add() and indexOf() must
 * use the same case-sensitive order, and neither normalizes, so callers pass names through
 * normalize() first. Ids play no part in the order.
 */
#include "XemDictionary.h"

#include "platform/Cp1251.h"

#include <algorithm>

QString XemDictionary::normalize(const QString &name)
{
    return cp1251::upper(name.trimmed());
}

namespace {
bool entryLess(const XemDictionary::Entry &e, const QString &name)
{
    return QString::compare(e.name, name, Qt::CaseSensitive) < 0;
}
} // namespace

bool XemDictionary::add(const QString &normalizedName, int16_t id)
{
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), normalizedName, entryLess);
    if (it != m_entries.end() && it->name == normalizedName)
        return false;
    // Inserting at the lower bound keeps the vector sorted but shifts later entries, so positions
    // from earlier indexOf() calls may no longer hold.
    m_entries.insert(it, Entry{normalizedName, id});
    return true;
}

int XemDictionary::indexOf(const QString &normalizedName) const
{
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), normalizedName, entryLess);
    if (it != m_entries.end() && it->name == normalizedName)
        return int(it - m_entries.begin());
    return -1;
}

int XemDictionary::idOf(const QString &normalizedName) const
{
    const int i = indexOf(normalizedName);
    return i < 0 ? -1 : m_entries[size_t(i)].id;
}

QString XemDictionary::nameOf(int id) const
{
    // Keeps idOf()'s -1 for an unknown name from matching an entry.
    if (id < 0)
        return {};
    for (const Entry &e : m_entries)
        if (e.id == id)
            return e.name;
    return {};
}
