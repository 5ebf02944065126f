#pragma once
// TableScan: a cursor over a whole table of the publisher's database in table order, independent
// of the data module's views, with the fields it reads fetched in one pass.

#include "DataMod.h"

#include <QStringList>

class TableScan
{
public:
    // `table` must be a declared table of the publisher's database.
    TableScan(TDM &dm, const char *table, const QStringList &fields)
        : m_view(QStringLiteral("SearshScan"), dm.BaseDatabase(),
            dm.TableDeclaration(QStringLiteral("BASE"), QString::fromLatin1(table)))
    {
        m_ok = m_view.Open();
        if (m_ok)
            m_view.Prefetch(fields);
    }
    bool ok() const { return m_ok; }
    TTableView &view() { return m_view; }
    TField &field(const char *name) { return m_view.FieldByName(QString::fromLatin1(name)); }

private:
    TTableView m_view;
    bool m_ok = false;
};
