/*
 * Shows tips one at a time in a small grid of mini-HTML cells and lets the user step through them.
 * ClueGrid keeps the HTML of each cell beside its laid-out form; changing a text or a column width
 * lays the cell out again, and painting draws the finished layouts. TfrmClues puts a tip's picture
 * and text into row 1 and tracks its place in TipIndex, which holds the number of the tip after
 * the one shown. The check box is read from the project record when the window appears and written
 * back when the user clicks it.
 */
#include "FrmClues.h"

#include "ClueTexts.h"
#include "MiniHtml.h"
#include "SettingsRules.h"
#include "TableView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The two widths equal the grid's initial column widths. They also serve as minimums: the window
// may widen the text column but does not go below these values.
constexpr int kPictureColumn = 135;
constexpr int kTextColumn = 355;
constexpr int kTipRowHeight = 160;

} // namespace

// ---- ClueGrid ---------------------------------------------------------------------------------

ClueGrid::ClueGrid(const PictureContainer *pictures, QWidget *parent)
    : QWidget(parent)
    , m_pictures(pictures)
{
    setObjectName(QStringLiteral("ClueGrid"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

ClueGrid::~ClueGrid() = default;

void ClueGrid::clear()
{
    // Both the texts and their layouts go. Column widths and row heights are kept, so new cells
    // can be set straight away.
    for (auto &column : m_html)
        for (QString &html : column)
            html.clear();
    for (auto &column : m_cells)
        for (auto &cell : column)
            cell.reset();
    update();
}

void ClueGrid::setColumnWidth(int column, int width)
{
    if (column < 0 || column > 1 || width < 1)
        return;
    m_widths[column] = width;
    // The text wraps to the column width, so both cells of the column need a new layout. A row
    // height merely limits what is painted, which is why setRowHeight just repaints.
    for (int row = 0; row < 2; ++row)
        layoutCell(column, row);
    update();
}

int ClueGrid::columnWidth(int column) const
{
    return column >= 0 && column <= 1 ? m_widths[column] : 0;
}

void ClueGrid::setRowHeight(int row, int height)
{
    if (row < 0 || row > 1 || height < 0)
        return;
    m_heights[row] = height;
    update();
}

int ClueGrid::rowHeight(int row) const
{
    return row >= 0 && row <= 1 ? m_heights[row] : 0;
}

void ClueGrid::setCell(int column, int row, const QString &html)
{
    if (column < 0 || column > 1 || row < 0 || row > 1)
        return;
    m_html[column][row] = html;
    layoutCell(column, row);
    update();
}

QString ClueGrid::cell(int column, int row) const
{
    return column >= 0 && column <= 1 && row >= 0 && row <= 1 ? m_html[column][row] : QString();
}

void ClueGrid::layoutCell(int column, int row)
{
    auto &cell = m_cells[column][row];
    // An empty text has no layout object at all, and paintEvent skips such a cell.
    if (m_html[column][row].isEmpty()) {
        cell.reset();
        return;
    }
    if (!cell)
        cell = std::make_unique<MiniHtmlCell>();
    MiniHtmlStyle style;
    style.font = font();
    style.width = m_widths[column];
    style.margin = 3;
    style.pictures = m_pictures;
    cell->setContent(m_html[column][row], style);
}

void ClueGrid::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    int y = 0;
    for (int row = 0; row < 2; ++row) {
        int x = 0;
        for (int column = 0; column < 2; ++column) {
            if (const auto &cell = m_cells[column][row]) {
                p.save();
                // Clipping keeps a tip that is taller than its row, or a wide picture, from
                // running into the neighbouring cells. With the initial sizes the text cell of row
                // 1 is clipped to a rectangle at x = 135, y = 4, 355 wide and 160 high.
                p.setClipRect(QRect(x, y, m_widths[column], m_heights[row]));
                cell->paint(&p, QPointF(x, y));
                p.restore();
            }
            x += m_widths[column];
        }
        y += m_heights[row];
    }
}

// ---- TfrmClues ----------------------------------------------------------------------------------

TfrmClues::TfrmClues(const PictureContainer *pictures, TTableView *config, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
    , m_config(config)
{
    setObjectName(QStringLiteral("frmClues"));
    setWindowTitle(QStringLiteral("Справочная система Gradnik"));
    setModal(false);

    Grid = new ClueGrid(pictures, this);
    Grid->setMinimumSize(kPictureColumn + kTextColumn, 4 + kTipRowHeight);
    PrevButton = new QPushButton(QStringLiteral("Предыдущий совет"), this);
    NextButton = new QPushButton(QStringLiteral("Следующий совет"), this);
    CloseButton = new QPushButton(QStringLiteral("Закрыть"), this);
    ShowAtStart = new QCheckBox(QStringLiteral("Показывать при запуске"), this);
    ShowAtStart->setChecked(true);
    PrevButton->setEnabled(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ShowAtStart);
    buttons->addStretch(1);
    buttons->addWidget(PrevButton);
    buttons->addWidget(NextButton);
    buttons->addWidget(CloseButton);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->addWidget(Grid, 1);
    column->addLayout(buttons);

    connect(NextButton, &QPushButton::clicked, this, &TfrmClues::NextClick);
    connect(PrevButton, &QPushButton::clicked, this, &TfrmClues::PrevClick);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::hide);
    // The signal is clicked, not toggled: setChecked from ShowClues or from outside then does not
    // write the project record, and a user's click does.
    connect(ShowAtStart, &QCheckBox::clicked, this, &TfrmClues::writeClues);

    resize(kPictureColumn + kTextColumn + 12, 4 + kTipRowHeight + 52);
    // ShowTip leaves TipIndex alone, so it is set here to match: tip 1 is shown and tip 2 comes
    // next.
    TipIndex = 2;
    ShowTip(1);
}

void TfrmClues::fitColumns()
{
    Grid->setColumnWidth(0, kPictureColumn);
    // The text column takes the width left beside the picture. A grid 600 wide gives it 465; one
    // narrower than 490 still gives 355.
    Grid->setColumnWidth(1, std::max(kTextColumn, Grid->width() - kPictureColumn));
}

void TfrmClues::ShowTip(int n)
{
    if (n < 1 || n > clues::kClueCount)
        return;
    // Clearing comes before fitColumns, so the outgoing tip is not laid out once more for nothing.
    Grid->clear();
    fitColumns();
    Grid->setRowHeight(1, kTipRowHeight);
    const clues::Clue &tip = clues::clue(n);
    Grid->setCell(0, 1, clues::pictureCell(tip.picture));
    Grid->setCell(1, 1, tip.text);
    // ShowTip just enables buttons. Disabling at either end is left to NextClick and PrevClick,
    // which must do it after calling ShowTip, or the button would be enabled again.
    if (n > 1)
        PrevButton->setEnabled(true);
    if (n == clues::kClueCount)
        NextButton->setEnabled(true);
}

void TfrmClues::NextClick()
{
    // Past the last tip TipIndex equals kClueCount + 1, and there is nothing further to show.
    if (TipIndex > clues::kClueCount)
        return;
    ShowTip(TipIndex);
    ++TipIndex;
    PrevButton->setEnabled(true);
    if (TipIndex > clues::kClueCount)
        NextButton->setEnabled(false);
}

void TfrmClues::PrevClick()
{
    if (TipIndex <= 2)
        return;
    // With tip 3 shown TipIndex is 4; it drops to 3 and tip 2 is shown. At TipIndex 2 tip 1 is on
    // screen and there is no way back.
    --TipIndex;
    ShowTip(TipIndex - 1);
    NextButton->setEnabled(true);
    if (TipIndex <= 2)
        PrevButton->setEnabled(false);
}

void TfrmClues::ShowClues()
{
    if (isVisible())
        return;
    // With no open project table the check box keeps its last state.
    if (m_config && m_config->Active()) {
        m_config->First();
        ShowAtStart->setChecked(m_config->FieldByName(QStringLiteral("Clues")).AsBoolean());
    }
    show();
    raise();
}

void TfrmClues::writeClues(bool on)
{
    if (m_config)
        settings::writeSingleRecord(
            *m_config, [on](TTableView &t) { t.FieldByName(QStringLiteral("Clues")).setAsBoolean(on); });
}

void TfrmClues::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    fitColumns();
}
