#pragma once
// TFrameRubrikator: the rubricator section of the side panel. It shows the category tree, narrows
// it while the user types a word of a category's name or synonyms (red bold matches), and lists
// the firms of a category without sub-categories in the firm list, marking them on the map.

#include "RubrikatorTree.h"

#include <QTimer>
#include <QWidget>

class GuideServices;
class HtmlTree;
class QFrame;
class QLineEdit;
class QTreeWidgetItem;

class TFrameRubrikator : public QWidget
{
    Q_OBJECT
public:
    // Text the filter edit shows until the user types, and its hint.
    static const QString kInitialText;
    static const QString kHint;
    // Delays: from choosing a node to listing its firms, from the last keystroke to filtering.
    static constexpr int kListDelayMs = 300;
    static constexpr int kFilterDelayMs = 500;

    // `services` must outlive the frame.
    explicit TFrameRubrikator(GuideServices *services, QWidget *parent = nullptr);
    ~TFrameRubrikator() override;

    // Fills the tree and FullTreeCopy from the data module's category views.
    void BuildTree();
    // Shows the categories matching `text` (all of them, collapsed, for an empty text).
    void FilterTree(const QString &text);
    // Empties the tree and its node records.
    void ClearTree();
    // Node choice and typing are acted upon only while active.
    void SetRubrikatorActive(bool on);

    // ---- Events ---------------------------------------------------------------------------------
    // The selected node changed: a leaf with a record becomes CurrentCategory and restarts Timer1.
    void TreeViewChange(QTreeWidgetItem *node);
    // Timer1: lists the firms of CurrentCategory.
    void Timer1Timer();
    // Timer2: filters the tree by the edit's text.
    void Timer2Timer();
    // The edit's text changed.
    void sEdit1Change();

    // ---- State ----------------------------------------------------------------------------------
    int CurrentCategory = -1; // category chosen last; -1 = none
    bool RubrikatorActive = false;
    bool CategoryBusy = false; // a listing runs; another is refused
    bool FilterBusy = false;
    // The complete tree; every filtering starts from it.
    RubrikatorTree FullTreeCopy;

    // ---- Widgets --------------------------------------------------------------------------------
    QFrame *EditPanel = nullptr;
    QLineEdit *sEdit1 = nullptr;
    HtmlTree *TreeView = nullptr;
    QTimer Timer1;
    QTimer Timer2;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Replaces the widget's nodes by `tree`.
    void showTree(const RubrikatorTree &tree);

    GuideServices *m_services = nullptr;
};
