#pragma once
// TfrmClues: the tips window ("Справочная система Gradnik"), non-modal and on top. A grid of
// two columns shows one tip at a time in its row 1: the picture cell and the text cell. The
// window is made once and keeps its place among the tips between showings; "Закрыть" hides it.

#include <QDialog>
#include <memory>

class MiniHtmlCell;
class PictureContainer;
class QCheckBox;
class QPushButton;
class TTableView;

// The tips' grid: rows of two mini-HTML cells, the columns 135 and 355 pixels wide at first.
class ClueGrid : public QWidget
{
    Q_OBJECT

public:
    explicit ClueGrid(const PictureContainer *pictures, QWidget *parent = nullptr);
    ~ClueGrid() override;

    void clear();
    void setColumnWidth(int column, int width);
    int columnWidth(int column) const;
    void setRowHeight(int row, int height);
    int rowHeight(int row) const;
    void setCell(int column, int row, const QString &html);
    QString cell(int column, int row) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void layoutCell(int column, int row);

    const PictureContainer *m_pictures;
    int m_widths[2] = { 135, 355 };
    int m_heights[2] = { 4, 160 };
    QString m_html[2][2];
    std::unique_ptr<MiniHtmlCell> m_cells[2][2];
};

class TfrmClues : public QDialog
{
    Q_OBJECT

public:
    // `config`: the project record (the check box writes its Clues field); may be null.
    TfrmClues(const PictureContainer *pictures, TTableView *config, QWidget *parent = nullptr);

    ClueGrid *Grid = nullptr;
    QPushButton *PrevButton = nullptr; // "Предыдущий совет"
    QPushButton *NextButton = nullptr; // "Следующий совет"
    QPushButton *CloseButton = nullptr; // "Закрыть"
    QCheckBox *ShowAtStart = nullptr; // "Показывать при запуске"
    int TipIndex = 2;

    void ShowTip(int n);
    void NextClick();
    void PrevClick();
    // Shows the window if it is not shown, its check box set from the project's Clues.
    void ShowClues();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitColumns();
    void writeClues(bool on);

    TTableView *m_config;
};
