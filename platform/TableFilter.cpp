/*
 * Builds immutable condition trees and turns them into readable text or into an SQL expression
 * with `?` parameters. The static factories each wrap a new node in a shared pointer, and leave
 * empty conditions out while combining. TFilterCompiler then walks the tree depth first, appending
 * to the SQL text and to the value list in the same left-to-right order, so the nth placeholder
 * belongs to the nth value. A compile that fails may already have appended to both outputs, so the
 * caller must discard them.
 */
#include "TableFilter.h"

#include "TableSql.h"

TFilter TFilter::compare(const QString &field, Op op, const QVariant &value, bool caseInsensitive)
{
    // The range check needs Eq to Ge to stay contiguous in Op. The operator tables in toText() and
    // compile() are indexed by the same values, so reordering the enum means changing them too.
    Q_ASSERT(op >= Eq && op <= Ge);
    auto node = std::make_shared<Node>();
    node->op = op;
    node->field = field;
    node->value = value;
    node->caseInsensitive = caseInsensitive;
    return TFilter(std::move(node));
}

TFilter TFilter::isNull(const QString &field)
{
    auto node = std::make_shared<Node>();
    node->op = IsNull;
    node->field = field;
    return TFilter(std::move(node));
}

TFilter TFilter::notNull(const QString &field)
{
    auto node = std::make_shared<Node>();
    node->op = NotNull;
    node->field = field;
    return TFilter(std::move(node));
}

TFilter TFilter::combine(Op op, const std::vector<TFilter> &parts)
{
    std::vector<TFilter> kept;
    for (const TFilter &p : parts)
        if (!p.isEmpty())
            kept.push_back(p);
    if (kept.empty())
        return {};
    // A single remaining part is returned as it is, sharing its node, so And and Or nodes made
    // here hold at least two parts.
    if (kept.size() == 1)
        return kept.front();
    auto node = std::make_shared<Node>();
    node->op = op;
    node->parts = std::move(kept);
    return TFilter(std::move(node));
}

TFilter TFilter::all(const std::vector<TFilter> &parts) { return combine(And, parts); }
TFilter TFilter::any(const std::vector<TFilter> &parts) { return combine(Or, parts); }

TFilter TFilter::negate(const TFilter &part)
{
    // The negation of an empty condition stays empty and so still keeps every row. It also means a
    // Not node has exactly one non-empty part, which toText() and compile() rely on when they call
    // front().
    if (part.isEmpty())
        return {};
    auto node = std::make_shared<Node>();
    node->op = Not;
    node->parts = {part};
    return TFilter(std::move(node));
}

const std::vector<TFilter> &TFilter::parts() const
{
    // The static vector gives the empty filter something that outlives the call to return by
    // reference.
    static const std::vector<TFilter> none;
    return m_node ? m_node->parts : none;
}

QString TFilter::toText() const
{
    if (!m_node)
        return {};
    const Node &n = *m_node;
    // Texts and dates are quoted and numbers are not, so the number 5 and the text '5' give
    // different results, which matters because operator== compares this text.
    auto valueText = [&] {
        if (n.value.isNull())
            return QStringLiteral("null");
        switch (n.value.typeId()) {
        case QMetaType::QString:
        case QMetaType::QDate:
        case QMetaType::QTime:
        case QMetaType::QDateTime:
            return QLatin1Char('\'') + n.value.toString() + QLatin1Char('\'');
        default:
            return n.value.toString();
        }
    };
    static const char *const ops[] = {"", "=", "<>", "<", "<=", ">", ">="};
    switch (n.op) {
    case Eq:
    case Ne:
    case Lt:
    case Le:
    case Gt:
    case Ge:
        return QLatin1Char('(') + n.field + QLatin1String(ops[n.op]) + valueText() + QLatin1Char(')');
    case IsNull:
        return QLatin1Char('(') + n.field + QLatin1String(" is null)");
    case NotNull:
        return QLatin1Char('(') + n.field + QLatin1String(" is not null)");
    case And:
    case Or: {
        QStringList texts;
        for (const TFilter &p : n.parts)
            texts << p.toText();
        return QLatin1Char('(') + texts.join(n.op == And ? QLatin1String(" and ") : QLatin1String(" or "))
            + QLatin1Char(')');
    }
    case Not:
        return QLatin1String("not ") + n.parts.front().toText();
    case Empty:
        break;
    }
    return {};
}

bool TFilterCompiler::compile(const TFilter &filter, QString &sql, std::vector<QVariant> &binds)
{
    if (filter.isEmpty()) {
        sql += QLatin1String("1");
        return true;
    }
    const TFilter::Node &n = *filter.m_node;
    switch (n.op) {
    case TFilter::Eq:
    case TFilter::Ne:
    case TFilter::Lt:
    case TFilter::Le:
    case TFilter::Gt:
    case TFilter::Ge:
    case TFilter::IsNull:
    case TFilter::NotNull: {
        // The lookup also supplies the spelling used in the SQL: the column comes from the
        // declaration's Name, while the filter's own field text goes only into the error message.
        const TFieldDef *field = m_table.field(n.field);
        if (!field) {
            m_error = QStringLiteral("В таблице %1 нет поля %2").arg(m_table.TableName, n.field);
            return false;
        }
        const QString column = tablesql::quoteIdentifier(field->Name);
        if (n.op == TFilter::IsNull) {
            sql += QLatin1Char('(') + column + QLatin1String(" IS NULL)");
            return true;
        }
        if (n.op == TFilter::NotNull) {
            sql += QLatin1Char('(') + column + QLatin1String(" IS NOT NULL)");
            return true;
        }
        QVariant stored;
        if (!tabletypes::toStorage(*field, n.value, stored)) {
            m_error = QStringLiteral("Значение %1 не подходит полю %2").arg(n.value.toString(), field->Name);
            return false;
        }
        static const char *const ops[] = {"", " = ", " <> ", " < ", " <= ", " > ", " >= "};
        // Both sides are upper-cased or neither is, and the flag has no effect on fields that are
        // not text. For a text field HOUSE and Eq the result is (GRADNIK_UPPER("HOUSE") =
        // GRADNIK_UPPER(?)).
        const bool upper = n.caseInsensitive && tabletypes::isTextType(field->Type);
        sql += QLatin1Char('(');
        sql += upper ? QStringLiteral("GRADNIK_UPPER(%1)").arg(column) : column;
        sql += QLatin1String(ops[n.op]);
        sql += upper ? QLatin1String("GRADNIK_UPPER(?)") : QLatin1String("?");
        sql += QLatin1Char(')');
        binds.push_back(stored);
        return true;
    }
    case TFilter::And:
    case TFilter::Or: {
        sql += QLatin1Char('(');
        for (size_t i = 0; i < n.parts.size(); ++i) {
            if (i > 0)
                sql += n.op == TFilter::And ? QLatin1String(" AND ") : QLatin1String(" OR ");
            if (!compile(n.parts[i], sql, binds))
                return false;
        }
        sql += QLatin1Char(')');
        return true;
    }
    case TFilter::Not:
        // If a field is NULL, its comparison is NULL and so is the NOT of it, so a WHERE clause
        // drops that row for the comparison and for its negation alike.
        sql += QLatin1String("(NOT ");
        if (!compile(n.parts.front(), sql, binds))
            return false;
        sql += QLatin1Char(')');
        return true;
    case TFilter::Empty:
        break;
    }
    sql += QLatin1String("1");
    return true;
}
