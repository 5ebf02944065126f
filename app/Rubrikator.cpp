// TFrameRubrikator: the category tree, its filter edit and the listing of a chosen category.

#include "Rubrikator.h"

#include "DataMod.h"
#include "FrameFirm.h"
#include "GuideServices.h"
#include "HtmlTree.h"
#include "RubrikatorForgiving.h"
#include "SmartSearchIndex.h"

#include <QEvent>
#include <QFrame>
#include <QLineEdit>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

// Also serves as a marker: Timer2Timer treats an edit holding exactly this text as empty, and a
// mouse press clears it.
const QString TFrameRubrikator::kInitialText = QStringLiteral("Пример ввода: кафе окна двери");
const QString TFrameRubrikator::kHint = QStringLiteral("Пример ввода:\nкафе окна двери");

namespace {

// Adds the nodes depth first. A null parent puts them at the top level of the tree; the recursion
// ends at a node with no children.
void addNodes(QTreeWidgetItem *parent, HtmlTree *tree, const std::vector<RubrikatorNode> &nodes)
{
    for (const RubrikatorNode &node : nodes) {
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        HtmlTree::setNodeHtml(item, node.Text);
        HtmlTree::setNodeData(item, QVariant::fromValue(node.Record));
        addNodes(item, tree, node.Children);
    }
}

} // namespace

TFrameRubrikator::TFrameRubrikator(GuideServices *services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
{
    Q_ASSERT(services);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    EditPanel = new QFrame(this);
    // Without tracking, Qt reports mouse moves only while a button is held, and eventFilter could
    // not hide the popup on a plain hover.
    EditPanel->setMouseTracking(true);
    auto *editLayout = new QVBoxLayout(EditPanel);
    editLayout->setContentsMargins(3, 3, 3, 3);
    sEdit1 = new QLineEdit(EditPanel);
    sEdit1->setText(kInitialText);
    sEdit1->setToolTip(kHint);
    sEdit1->setMouseTracking(true);
    editLayout->addWidget(sEdit1);
    layout->addWidget(EditPanel);

    TreeView = new HtmlTree(this);
    TreeView->setIndentation(19);
    TreeView->setToggleOnPress(true);
    TreeView->setPictureContainer(services->pictures());
    layout->addWidget(TreeView, 1);

    // Both timers repeat, so their handlers must stop them, or the listing and the filtering would
    // run again at each interval.
    Timer1.setInterval(kListDelayMs);
    Timer2.setInterval(kFilterDelayMs);

    sEdit1->installEventFilter(this);
    EditPanel->installEventFilter(this);
    connect(sEdit1, &QLineEdit::textChanged, this, [this] { sEdit1Change(); });
    connect(sEdit1, &QLineEdit::returnPressed, this, [this] { Timer2Timer(); });
    connect(TreeView, &QTreeWidget::currentItemChanged, this,
        [this](QTreeWidgetItem *current, QTreeWidgetItem *) { TreeViewChange(current); });
    connect(TreeView, &HtmlTree::mouseMoved, this, [this] { TreeView->setFocus(); });
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(&Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
    // Started regardless of RubrikatorActive: the first pass comes 500 ms later and, with the
    // initial text still in place, shows the full tree collapsed.
    Timer2.start();
}

TFrameRubrikator::~TFrameRubrikator()
{
    // Empties the tree while this frame's members still exist; the child widgets are deleted
    // later, in QWidget's destructor.
    ClearTree();
}

void TFrameRubrikator::SetRubrikatorActive(bool on)
{
    RubrikatorActive = on;
}

void TFrameRubrikator::ClearTree()
{
    // Clearing changes the current item, and that signal must not reach TreeViewChange.
    const QSignalBlocker blocker(TreeView);
    TreeView->clear();
}

void TFrameRubrikator::BuildTree()
{
    ClearTree();
    TDM *dm = m_services->dataModule();
    // Without a data module the full copy becomes empty, and so does the shown tree.
    FullTreeCopy = dm ? rubrikator::BuildTree(*dm) : RubrikatorTree();
    showTree(FullTreeCopy);
}

void TFrameRubrikator::showTree(const RubrikatorTree &tree)
{
    {
        const QSignalBlocker blocker(TreeView);
        TreeView->clear();
        addNodes(nullptr, TreeView, tree);
    }
    TreeView->sortNodes();
}

void TFrameRubrikator::FilterTree(const QString &text)
{
    if (text.trimmed().isEmpty()) {
        showTree(FullTreeCopy);
        TreeView->collapseAll();
        return;
    }
    // Starts from the full copy and not from the shown tree, so deleting a letter brings
    // categories back.
    RubrikatorTree narrowed = rubrikator::FilterTree(FullTreeCopy, text);
    // Nothing contains the text as typed: the forgiving matcher's categories.
    const SmartSearchIndex *index = m_services->smartSearch();
    if (narrowed.empty() && index)
        narrowed = rubrikator::ForgivingFilterTree(FullTreeCopy, text, index->Matcher);
    showTree(narrowed);
    TreeView->expandAll();
    // This fires TreeViewChange. If the first node is a leaf and the frame is active, its firms
    // are listed 300 ms later without a click; a node with children only becomes current.
    if (TreeView->topLevelItemCount() > 0)
        TreeView->setCurrentItem(TreeView->topLevelItem(0));
    TreeView->viewport()->update();
}

void TFrameRubrikator::TreeViewChange(QTreeWidgetItem *node)
{
    // Choosing a branch changes neither CurrentCategory nor a running Timer1, so a leaf chosen
    // just before it is still listed.
    if (!RubrikatorActive || !node || node->childCount() > 0 || TreeView->topLevelItemCount() == 0)
        return;
    const QVariant record = HtmlTree::nodeData(node);
    if (!record.canConvert<TKategNode>())
        return;
    CurrentCategory = record.value<TKategNode>().ID;
    // Starting a running timer restarts it: leaves passed at 0 and 200 ms give one listing, at 500
    // ms, for the second.
    Timer1.start();
}

void TFrameRubrikator::Timer1Timer()
{
    if (CategoryBusy)
        return;
    TFrameFirm *firms = m_services->firmList();
    // Must come before the list is replaced or cleared below.
    if (firms)
        firms->PushHistory();
    if (CurrentCategory < 0) {
        if (firms)
            firms->ClearFirmGrid();
        // The guard below does not exist yet on this path, so the timer is stopped by hand.
        Timer1.stop();
        return;
    }
    CategoryBusy = true;
    // Its destructor stops the repeating timer and frees the busy flag however the function is
    // left, an exception included.
    struct Done {
        TFrameRubrikator *frame;
        ~Done()
        {
            frame->Timer1.stop();
            frame->CategoryBusy = false;
        }
    } done { this };
    m_services->ShowCategoryFirms(CurrentCategory);
    if (firms && firms->FirmCount() > 0) {
        // Flying is switched off while the firms are marked, then put back to what it was.
        const bool fly = m_services->flyEnabled();
        m_services->setFlyEnabled(false);
        firms->ShowFirmsOnMap(false);
        firms->ShowFirmsOnMap(true);
        m_services->setFlyEnabled(fly);
    }
}

void TFrameRubrikator::sEdit1Change()
{
    if (RubrikatorActive)
        Timer2.start();
}

// Runs on the timer or at once on Enter. Stopping Timer2 at the end drops the pass still pending
// from the typing, so Enter does not filter twice.
void TFrameRubrikator::Timer2Timer()
{
    if (FilterBusy)
        return;
    FilterBusy = true;
    const QString text = sEdit1->text();
    FilterTree(text == kInitialText ? QString() : text);
    FilterBusy = false;
    Timer2.stop();
}

bool TFrameRubrikator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == sEdit1 && event->type() == QEvent::MouseButtonPress) {
        if (sEdit1->text() == kInitialText)
            sEdit1->clear();
        else
            QTimer::singleShot(0, sEdit1, &QLineEdit::selectAll);
    } else if ((watched == EditPanel || watched == sEdit1) && event->type() == QEvent::MouseMove) {
        m_services->hidePopup();
    }
    return QWidget::eventFilter(watched, event);
}
