// The rubricator's category tree: building it from the category views and narrowing it by a
// typed word.

#include "RubrikatorTree.h"
#include "Cp1251.h"

#include "DataMod.h"

#include <algorithm>

namespace rubrikator {

namespace {

    // Loads the category views into a tree of plain nodes and cuts copies of it down to what
    // matches a typed text. BuildTree walks the roots and addLevel recurses through the detail
    // views, whose rows depend on the current row above, so reading goes depth first. FilterTree
    // copies the tree, upper-cases the text once and has FilterChildren prune and highlight the
    // descendants bottom up. Roots are then judged separately, and the source tree stays
    // unchanged.
    TKategNode recordOf(TTableView &view)
    {
        TKategNode record;
        record.ID = view.FieldByName(QStringLiteral("ID")).AsInteger();
        record.Synonym = view.FieldByName(QStringLiteral("Synonym")).AsString().left(TKategNode::kSynonymWidth);
        return record;
    }

    // Appends a node for every row of `views[level]` under `parent` (which follows its master), and
    // below each the next level.
    void addLevel(RubrikatorNode &parent, TTableView *const *views, int level)
    {
        if (level >= kShownLevels)
            return;
        TTableView &view = *views[level];
        if (!view.Active())
            return;
        TField &name = view.FieldByName(QStringLiteral("NAME"));
        for (view.First(); !view.Eof(); view.Next()) {
            parent.Record.HasChildren = true;
            parent.Children.push_back({ name.AsString(), recordOf(view), {} });
            // Recursing before Next keeps this row current while its detail rows are read. The
            // reference to back() stays valid because deeper calls grow only that node's own list.
            addLevel(parent.Children.back(), views, level + 1);
        }
    }

    bool contains(const QString &haystack, const QString &needle)
    {
        return haystack.contains(needle, Qt::CaseSensitive);
    }

} // namespace

RubrikatorTree BuildTree(TDM &dm)
{
    RubrikatorTree tree;
    TTableView *const views[kShownLevels] = { dm.KategTable1, dm.KategTable2, dm.KategTable3, dm.KategTable4 };
    // All the views are checked before a cursor moves, so one missing or closed view gives an
    // empty tree, not a shallower one.
    for (TTableView *view : views)
        if (!view || !view->Active())
            return tree;
    TTableView &roots = *dm.KategTable1;
    TField &name = roots.FieldByName(QStringLiteral("NAME"));
    for (roots.First(); !roots.Eof(); roots.Next()) {
        tree.push_back({ name.AsString(), recordOf(roots), {} });
        addLevel(tree.back(), views, 1);
    }
    return tree;
}

bool FilterChildren(RubrikatorNode &node, const QString &searchText)
{
    std::vector<RubrikatorNode> &children = node.Children;
    size_t kept = 0;
    for (size_t i = 0; i < children.size(); ++i) {
        RubrikatorNode &child = children[i];
        // Children go first: a node with surviving descendants is kept unmarked, and its own text
        // is tested only when none are left.
        FilterChildren(child, searchText);
        bool keep = !child.Children.empty();
        if (!keep) {
            const QString combined = child.Text + QStringLiteral(" (") + child.Record.Synonym + QLatin1Char(')');
            const qsizetype p = cp1251::upper(combined).indexOf(searchText);
            if (p >= 0) {
                // A match in the synonym shows the synonym behind the name.
                if (p >= child.Text.size())
                    child.Text = combined;
                // Searching БАР in Кафе with synonym Бар finds p = 6, past the 4-letter name, so
                // the text becomes Кафе (Бар) and end is 9. A match that starts in the name and
                // runs past it is cut at the name's end.
                const qsizetype end = std::min(p + searchText.size(), child.Text.size());
                // The closing markup goes in first, since inserting at p would shift end.
                child.Text.insert(end, QStringView(kMatchClose));
                child.Text.insert(p, QStringView(kMatchOpen));
                keep = true;
            }
        }
        if (keep) {
            // Survivors slide down in their order; the test avoids moving a node onto itself.
            if (kept != i)
                children[kept] = std::move(child);
            ++kept;
        }
    }
    children.resize(kept);
    return kept > 0;
}

RubrikatorTree FilterTree(const RubrikatorTree &full, const QString &text)
{
    if (text.trimmed().isEmpty())
        return full;
    const QString searchText = cp1251::upper(text);
    RubrikatorTree tree = full;
    size_t kept = 0;
    for (size_t i = 0; i < tree.size(); ++i) {
        RubrikatorNode &root = tree[i];
        FilterChildren(root, searchText);
        const bool keep = !root.Children.empty()
            || contains(cp1251::upper(root.Text + QLatin1Char(' ') + root.Record.Synonym), searchText);
        if (keep) {
            if (kept != i)
                tree[kept] = std::move(root);
            ++kept;
        }
    }
    tree.resize(kept);
    return tree;
}

int nodeCount(const RubrikatorTree &tree)
{
    int count = 0;
    for (const RubrikatorNode &node : tree)
        count += 1 + nodeCount(node.Children);
    return count;
}

} // namespace rubrikator
