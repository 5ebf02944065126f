// The rubricator's forgiving filter.

#include "RubrikatorForgiving.h"

#include "SmartMatcher.h"

#include <QSet>

namespace rubrikator {

namespace {

    // Keeps the children of `node` that were found or lead to one; true when some are left.
    bool keepFound(RubrikatorNode &node, const QSet<int> &found, const QString &text)
    {
        std::vector<RubrikatorNode> kept;
        for (RubrikatorNode &child : node.Children) {
            keepFound(child, found, text);
            if (!child.Children.empty()) {
                kept.push_back(std::move(child));
                continue;
            }
            if (!found.contains(child.Record.ID))
                continue;
            auto parts = SmartMatcher::matchedParts(child.Text, text);
            if (parts.empty() && !child.Record.Synonym.isEmpty()) {
                // Found by the synonym: it is shown behind the name.
                child.Text += QStringLiteral(" (") + child.Record.Synonym + QLatin1Char(')');
                parts = SmartMatcher::matchedParts(child.Text, text);
            }
            child.Text = highlightParts(child.Text, parts);
            kept.push_back(std::move(child));
        }
        node.Children = std::move(kept);
        return !node.Children.empty();
    }

} // namespace

QString highlightParts(QString text, const std::vector<std::pair<int, int>> &parts)
{
    // From the last part back, so that the earlier positions stay valid.
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        text.insert(it->first + it->second, QStringView(kMatchClose));
        text.insert(it->first, QStringView(kMatchOpen));
    }
    return text;
}

RubrikatorTree ForgivingFilterTree(const RubrikatorTree &full, const QString &text, const SmartMatcher &matcher)
{
    QSet<int> found;
    for (const SmartMatcher::Hit &hit : matcher.search(text, SmartMatcher::bit(SmartMatcher::Kind::Category), 0))
        found.insert(matcher.entry(hit).id);
    RubrikatorTree tree;
    if (found.isEmpty())
        return tree;
    for (const RubrikatorNode &root : full) {
        RubrikatorNode copy = root;
        if (keepFound(copy, found, text) || found.contains(copy.Record.ID))
            tree.push_back(std::move(copy));
    }
    return tree;
}

} // namespace rubrikator
