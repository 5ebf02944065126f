#pragma once
// TXemHint: the map's callout boxes ("hints") attached to world points and drawn over the map
// on every paint. Each hint is a rounded box with a pointer triangle towards its anchor.
//
// Box geometry (screen pixels): the left edge lies 15 pixels left of the anchor, the bottom at
// the anchor's y plus the hint's offset, the top one total text height (the sum of the lines'
// heights) above the bottom; corners are rounded with a 5 x 5 corner ellipse.
//
// Layout inside the box (this engine's choice): the box is as wide as its content, not as the
// sum of the line widths. From left to right: the hint's picture (scaled to the box height,
// aspect kept) with a 3-pixel gap, then the text lines, left-aligned, 4 pixels in from the
// left edge and stacked from the top without extra spacing, then 4 pixels of padding; when a
// glyph is shown, a glyph column follows at the top right: the lock glyph, then the close
// glyph, each 3 pixels from its neighbours and 2 pixels from the top edge. The close glyph
// is shown on unlocked hints when a close picture is set; the lock glyph on every hint when
// a lock picture is set (hollow or, on a locked hint, as drawn). A click on the close glyph
// removes the hint; a click on the lock glyph toggles the hint's lock; a locked hint has no
// close glyph and survives ClearUnlocked.

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class QPainter;

// One hint: where it is anchored, what it says, and its geometry from the last layout.
struct TXemMapHintMemory {
    float X = 0; // world anchor
    float Y = 0;
    int Offset = 0; // pixels added to the anchor's y to get the box's bottom (negative: above)
    QImage Picture; // optional
    QString Text;   // lines separated by carriage returns
    bool Locked = false;

    // Computed by TXemHint::layout (screen pixels).
    QPoint Anchor;
    QPoint Corners[4]; // top-left, top-right, bottom-right, bottom-left
    int RadiusX = 5;
    int RadiusY = 5;
    QStringList Lines;
    std::vector<QSize> LineSizes;
    QRect PictureRect;
    QRect LockRect;  // empty when no lock glyph is shown
    QRect CloseRect; // empty when no close glyph is shown

    QRect box() const { return QRect(Corners[0], Corners[2]); }
};

// The map control's hint list with its colours, font and glyph pictures.
class TXemHint
{
public:
    TXemHint();

    // Colours are TColor values ($00BBGGRR).
    int32_t BackgroundColor = 0xFFFFFF;
    int32_t BorderColor = 0x808080;
    QFont Font;
    QColor FontColor = Qt::black;
    QImage CloseGlyph; // drawn by the engine unless replaced; a null image hides the glyph
    QImage LockGlyph;

    // Adds a hint and returns its position in the list.
    int AddHint(float x, float y, int offset, const QString &text, const QImage &picture = QImage());
    // Removes one hint; positions outside the list are ignored.
    void DeleteHint(int index);
    void ClearHints();
    // Removes every hint that is not locked.
    void ClearUnlocked();
    int Count() const { return int(m_hints.size()); }
    TXemMapHintMemory &Hint(int index) { return m_hints[size_t(index)]; }
    const TXemMapHintMemory &Hint(int index) const { return m_hints[size_t(index)]; }

    // Computes every hint's geometry for the given world-to-screen conversion.
    using ToScreen = std::function<QPointF(float x, float y)>;
    void layout(const ToScreen &toScreen);
    // Draws every hint (after layout) onto `canvas`.
    void paint(QPainter &canvas) const;
    // The hint whose box or pointer contains the screen point (the topmost, i.e. the last drawn),
    // or -1. Uses the geometry of the last layout.
    int HintAt(QPoint p) const;
    // Handles a click at a screen point on the glyphs of the last layout: the close glyph removes
    // the hint, the lock glyph toggles its lock. True when a glyph was hit.
    bool Click(QPoint p);

private:
    void layoutOne(TXemMapHintMemory &hint, const QPointF &anchor) const;
    void paintOne(QPainter &canvas, const TXemMapHintMemory &hint) const;

    std::vector<TXemMapHintMemory> m_hints;
};
