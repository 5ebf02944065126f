#pragma once
// HtmlGrid: a one-column grid whose rows hold mini-HTML texts (bold, font colour/size/face, line
// breaks, paragraphs, pictures by name from a PictureContainer, anchors, &nbsp;). Each row is fitted
// in height to its content, carries an attached record (a QVariant) and an optional background
// colour. Anchor clicks are reported as the anchor's text. The whole content, row records
// included, can be saved and restored (list history).
//
// Row numbers start at 0. Changes between beginUpdate() and the matching endUpdate() are laid out
// and painted once, at the end.

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class PictureContainer;
class QPainter;
class QPrinter;

// One saved row: its text, attached record and background (invalid colour = none).
struct HtmlGridRow {
    QString html;
    QVariant data;
    QColor background;
};
using HtmlGridContent = std::vector<HtmlGridRow>;

class HtmlGrid : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit HtmlGrid(QWidget *parent = nullptr);
    ~HtmlGrid() override;

    void setPictureContainer(const PictureContainer *pictures);
    const PictureContainer *pictureContainer() const;
    // Width of the one column in pixels; row texts wrap inside it. 0 (the default) = the
    // viewport's width.
    void setColumnWidth(int width);
    int columnWidth() const;
    // Height of a row whose text is empty.
    void setDefaultRowHeight(int height);
    int defaultRowHeight() const;
    void setCellFont(const QFont &font);
    QFont cellFont() const;

    int rowCount() const;
    // Grows with empty rows or cuts rows off the end.
    void setRowCount(int count);
    void clear();
    int appendRow(const QString &html = QString(), const QVariant &data = QVariant());
    void insertRow(int row, const QString &html = QString(), const QVariant &data = QVariant());
    void removeRows(int row, int count = 1);

    QString cellHtml(int row) const;
    void setCellHtml(int row, const QString &html);
    // The row's text without markup (line breaks kept as '\n').
    QString cellPlainText(int row) const;
    QVariant rowData(int row) const;
    void setRowData(int row, const QVariant &data);
    QColor rowColor(int row) const;
    void setRowColor(int row, const QColor &background);
    int rowHeight(int row) const;
    // Rows are fitted automatically; this forces a new fit (e.g. after the pictures changed).
    void autoSizeRow(int row);

    void beginUpdate();
    void endUpdate();
    bool updating() const;

    // The row the user clicked or moved to with the keys; -1 = none. Rows are never painted as
    // selected.
    int currentRow() const;
    void setCurrentRow(int row);
    int rowAt(const QPoint &viewportPos) const;
    // The anchor under a viewport position, or an empty text.
    QString anchorAt(const QPoint &viewportPos) const;
    void scrollToRow(int row);

    HtmlGridContent saveContent() const;
    void restoreContent(const HtmlGridContent &content);

    // Renders every row, top to bottom, onto the printer's pages at the column width scaled to the
    // page width; a row is never split unless it is taller than a page.
    void print(QPrinter *printer) const;

signals:
    // An anchor's href text as written in the row, e.g. "#A_:Ленина:5" or "mailto:x@y.ru".
    void anchorClicked(const QString &anchor);
    // A left click on a row outside any anchor.
    void rowClicked(int row);
    // Enter or Return on the current row.
    void rowActivated(int row);
    // Any key press the grid does not use itself (Delete, Escape, ...), after currentRow is set.
    void keyPressed(int key, Qt::KeyboardModifiers modifiers);
    void mouseMoved(const QPoint &viewportPos);
    // A context-menu request at a global position, after currentRow was set to the row under it.
    void contextMenuRequested(const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Begins an update of a grid and ends it when the scope is left.
class HtmlGridUpdate
{
public:
    explicit HtmlGridUpdate(HtmlGrid *grid)
        : m_grid(grid)
    {
        m_grid->beginUpdate();
    }
    ~HtmlGridUpdate() { m_grid->endUpdate(); }
    HtmlGridUpdate(const HtmlGridUpdate &) = delete;
    HtmlGridUpdate &operator=(const HtmlGridUpdate &) = delete;

private:
    HtmlGrid *m_grid;
};
