#pragma once
// The thumbnail picker: shows the icons of one library of a TXemIcon as a grid of cells and
// lets the user pick one with the mouse or the keys.
//
// Geometry in widget pixels: cell (column, row) starts at (column * (XSizeThumbnail +
// StepThumbnail), row * (YSizeThumbnail + StepThumbnail)); the grid shows the icons from
// FirstVisible() on, row by row.

#include "XemIcon.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

enum TXem3DStyle : uint8_t {
    xemRaised,
    xemLowered,
};

// Look of a picker's grid; every change through a setter rebuilds the owning picker's grid.
// Copies carry the values only, never the owner.
class TXemViewOptions
{
public:
    TXemViewOptions() = default;
    TXemViewOptions(const TXemViewOptions &other) : m_values(other.m_values) {}
    TXemViewOptions &operator=(const TXemViewOptions &other);

    // Cell size in pixels (at least 1).
    int XSizeThumbnail() const { return m_values.xSize; }
    void setXSizeThumbnail(int value);
    int YSizeThumbnail() const { return m_values.ySize; }
    void setYSizeThumbnail(int value);
    // Gap between cells in pixels (at least 0).
    int StepThumbnail() const { return m_values.step; }
    void setStepThumbnail(int value);
    // Margin between a cell's edge and its icon in pixels (at least 0).
    int SizeBorder() const { return m_values.border; }
    void setSizeBorder(int value);
    // TColor of the selected cell's background.
    int32_t ColorSelect() const { return m_values.colorSelect; }
    void setColorSelect(int32_t value);
    // TBrushStyle of the selected cell's background: 0 bsSolid, 1 bsClear, 2 bsHorizontal,
    // 3 bsVertical, 4 bsFDiagonal, 5 bsBDiagonal, 6 bsCross, 7 bsDiagCross.
    int StyleBrushSelect() const { return m_values.brushStyle; }
    void setStyleBrushSelect(int value);
    TXem3DStyle Grid3DStyle() const { return m_values.style3D; }
    void setGrid3DStyle(TXem3DStyle value);

private:
    friend class TXemViewIcon;
    struct Values {
        int xSize = 30;
        int ySize = 30;
        int step = 1;
        int border = 5;
        int32_t colorSelect = 0x800000;
        int brushStyle = 0;
        TXem3DStyle style3D = xemRaised;
        bool operator==(const Values &) const = default;
    };
    void set(const Values &values);

    Values m_values;
    std::function<void()> m_changed; // the owning picker's rebuild
};

// Grid of icon thumbnails of one library, with a selected icon.
class TXemViewIcon : public QWidget, public TXemIconClient
{
    Q_OBJECT

public:
    // Column and row of the cell in the visible grid, library name, icon name, icon index.
    using ClickThumbnailEvent =
        std::function<void(int Column, int Row, const QString &NameLib, const QString &PicName, int Position)>;

    explicit TXemViewIcon(QWidget *parent = nullptr);
    ~TXemViewIcon() override;

    TXemIcon *XemIcon() const { return m_xemIcon; }
    void setXemIcon(TXemIcon *icons);
    // Library shown, stored in upper case.
    QString NameLib() const { return m_nameLib; }
    void setNameLib(const QString &name);
    // Name of the selected icon; setting it selects that icon when the library has it.
    QString NamePic() const { return m_namePic; }
    void setNamePic(const QString &name);
    // Index of the selected icon; setting it clamps to the library, scrolls the selection into
    // view and fires OnClickThumbnail.
    int NomerSelect() const { return m_nomerSelect; }
    void setNomerSelect(int index);
    // TColor of the background and of unselected cells.
    int32_t Color() const { return m_color; }
    void setColor(int32_t color);
    TXemViewOptions &Options() { return m_options; }
    const TXemViewOptions &Options() const { return m_options; }
    void setOptions(const TXemViewOptions &options) { m_options = options; }

    ClickThumbnailEvent OnClickThumbnail;

    int Columns() const;
    int Rows() const;
    // Index of the icon in the top-left cell.
    int FirstVisible() const { return m_firstVisible; }
    // Pixel rectangle of a cell of the visible grid.
    QRect cellRect(int column, int row) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

    void iconLibrariesChanged() override;
    void iconComponentDestroyed() override;

private:
    int iconCount() const;
    // Realigns the first visible index to whole rows and keeps the selection in view.
    void rebuild();
    void scrollTo(int index);
    void fireClick(int index);
    void drawCell(QPainter &painter, int column, int row, int index);

    TXemIcon *m_xemIcon = nullptr;
    QString m_nameLib;
    QString m_namePic;
    int m_nomerSelect = 0;
    int m_firstVisible = 0;
    int32_t m_color = kClBtnFace;
    TXemViewOptions m_options;
};
