#pragma once
// The rubricator's category tree as plain data: built from the category views of the data
// module, narrowed by a typed word, and handed to the tree widget to show. Kept apart from the
// widget so that filtering can be tested and timed without one.

#include <QMetaType>
#include <QString>
#include <vector>

class TDM;

// The record every node of the rubricator's tree carries.
struct TKategNode {
    int ID = 0; // Kateg.ADT ID
    bool HasChildren = false; // set when a child node is added under it
    QString Synonym; // Kateg.ADT Synonym, at most kSynonymWidth characters

    static constexpr int kSynonymWidth = 250;
};
Q_DECLARE_METATYPE(TKategNode)

// One node of the tree: its HTML text (the category name, with highlighting after filtering),
// its record and its children in tree order.
struct RubrikatorNode {
    QString Text;
    TKategNode Record;
    std::vector<RubrikatorNode> Children;
};

// The roots of a category tree.
using RubrikatorTree = std::vector<RubrikatorNode>;

namespace rubrikator {

// Levels of Kateg.ADT that the tree shows; deeper categories are left out.
constexpr int kShownLevels = 4;

// Markup wrapped around the matching part of a category's text.
inline constexpr char16_t kMatchOpen[] = u"<B><FONT Color=\"#FF0000\">";
inline constexpr char16_t kMatchClose[] = u"</FONT></B>";

// Roots from KategTable1 (by NAME), their children from KategTable2 and so on to KategTable4
// (each by LINK;NAME). Moves those views; closed views give an empty tree.
RubrikatorTree BuildTree(TDM &dm);

// Narrows a copy of `full` to the categories whose text or synonym contains `text` upper-cased
// (as typed, blanks included). A trimmed empty text gives the whole tree. Matches in children
// are highlighted, and a child found by its synonym shows the synonym in brackets; a root is
// kept without highlighting when its own name or synonym matches or when a descendant matches.
RubrikatorTree FilterTree(const RubrikatorTree &full, const QString &text);

// Narrows the children of `node` by the upper-cased `searchText`; true when some are left.
bool FilterChildren(RubrikatorNode &node, const QString &searchText);

// Number of nodes of a tree, all levels.
int nodeCount(const RubrikatorTree &tree);

} // namespace rubrikator
