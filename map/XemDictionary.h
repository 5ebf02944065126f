#pragma once
// A street or town dictionary of the map: upper-case, trimmed names sorted for binary search,
// each with the SmallInt id that stored addresses refer to. Duplicate names are ignored.

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

class XemDictionary
{
public:
    struct Entry {
        QString name;
        int16_t id;
    };

    // The form every name is kept and looked up in: trimmed, upper case (Cyrillic rules).
    static QString normalize(const QString &name);

    void clear() { m_entries.clear(); }
    int count() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }

    // Adds a normalized name; false (nothing added) when the name is already there.
    bool add(const QString &normalizedName, int16_t id);
    // Position of a normalized name in sorted order, or -1.
    int indexOf(const QString &normalizedName) const;
    // Id of a normalized name, or -1.
    int idOf(const QString &normalizedName) const;
    // Name with the given id (linear scan); empty for a negative or unknown id.
    QString nameOf(int id) const;

    const std::vector<Entry> &entries() const { return m_entries; }
    // (name, id) pairs in dictionary order, for combo boxes.
    std::vector<std::pair<QString, int>> pairs() const
    {
        std::vector<std::pair<QString, int>> out;
        out.reserve(m_entries.size());
        for (const Entry &e : m_entries)
            out.emplace_back(e.name, e.id);
        return out;
    }

private:
    std::vector<Entry> m_entries; // sorted by name
};
