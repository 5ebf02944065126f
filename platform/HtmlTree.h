#pragma once
// HtmlTree: a tree whose node texts are mini-HTML (the same dialect as HtmlGrid), sorted by their
// plain text. Nodes that have children are drawn bold with a closed or open folder picture; leaves
// have no picture. Each node carries a QVariant record (Qt::UserRole of column 0).
//
// It is a QTreeWidget: nodes are QTreeWidgetItems whose text(0) is the HTML; the widget only
// changes how they are drawn and measured and how a press behaves.

#include <QTreeWidget>

class PictureContainer;

class HtmlTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit HtmlTree(QWidget *parent = nullptr);
    ~HtmlTree() override;

    void setPictureContainer(const PictureContainer *pictures);
    // Pictures drawn before nodes with children; null images = built-in folder pictures.
    void setFolderPictures(const QImage &closed, const QImage &open);
    // A press on a node's text (not on its expand button) toggles it expanded/collapsed.
    void setToggleOnPress(bool on);

    // The node's HTML text and record.
    static QString nodeHtml(const QTreeWidgetItem *item);
    static void setNodeHtml(QTreeWidgetItem *item, const QString &html);
    static QVariant nodeData(const QTreeWidgetItem *item);
    static void setNodeData(QTreeWidgetItem *item, const QVariant &data);
    // The node's text without markup (what sorting compares).
    static QString nodePlainText(const QTreeWidgetItem *item);

    // Children are kept in plain-text order (upper-cased, Cyrillic; QTreeWidget's own sorting would
    // compare the markup and must stay off). Reordering runs by itself right after nodes are added
    // or renamed, from the event loop; this does it at once.
    void sortNodes();

signals:
    void mouseMoved();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &options, const QModelIndex &index) const override;

private:
    struct Private;
    friend class HtmlTreeDelegate;
    Private *d;
};
