#pragma once
// Structured filter conditions of a table view: comparisons of a field with a value, null tests,
// and their combinations with and / or / not. A condition is compiled into SQL whose values are
// all bound parameters; field names are checked against the table declaration, so no text a
// user typed ever becomes part of the SQL itself.

#include "TableTypes.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

// A filter condition (an immutable tree; copies share it). The empty condition keeps every row.
class TFilter
{
public:
    enum Op { Empty, Eq, Ne, Lt, Le, Gt, Ge, IsNull, NotNull, And, Or, Not };

    TFilter() = default;

    // Field compared with a value. `caseInsensitive` compares texts upper-cased by the CP1251
    // letter rules. A null value never matches (use isNull() for null tests).
    static TFilter compare(const QString &field, Op op, const QVariant &value, bool caseInsensitive = false);
    static TFilter equals(const QString &field, const QVariant &value, bool caseInsensitive = false)
    {
        return compare(field, Eq, value, caseInsensitive);
    }
    static TFilter isNull(const QString &field);
    static TFilter notNull(const QString &field);
    // Conjunction / disjunction of the non-empty parts; empty parts are left out.
    static TFilter all(const std::vector<TFilter> &parts);
    static TFilter any(const std::vector<TFilter> &parts);
    static TFilter negate(const TFilter &part);

    bool isEmpty() const { return !m_node; }
    Op op() const { return m_node ? m_node->op : Empty; }
    QString field() const { return m_node ? m_node->field : QString(); }
    QVariant value() const { return m_node ? m_node->value : QVariant(); }
    const std::vector<TFilter> &parts() const;

    // Readable form of the condition, e.g. "(STREET=12) and (HOUSE='5а')"; for messages and
    // comparisons of filters, never for building SQL.
    QString toText() const;

    bool operator==(const TFilter &other) const { return toText() == other.toText(); }

private:
    struct Node {
        Op op = Empty;
        QString field;
        QVariant value;
        bool caseInsensitive = false;
        std::vector<TFilter> parts;
    };
    explicit TFilter(std::shared_ptr<const Node> node)
        : m_node(std::move(node))
    {
    }
    static TFilter combine(Op op, const std::vector<TFilter> &parts);

    std::shared_ptr<const Node> m_node;

    friend class TFilterCompiler;
};

// Compiles filters against one table declaration into an SQL expression with `?` parameters.
class TFilterCompiler
{
public:
    explicit TFilterCompiler(const TTableDef &table)
        : m_table(table)
    {
    }

    // Appends the expression for `filter` to `sql` and its values to `binds`. False (with an
    // explanation in error()) for an unknown field or a value the field's type cannot hold.
    bool compile(const TFilter &filter, QString &sql, std::vector<QVariant> &binds);
    QString error() const { return m_error; }

private:
    const TTableDef &m_table;
    QString m_error;
};
