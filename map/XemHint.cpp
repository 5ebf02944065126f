// Hint boxes of the map control: layout and drawing.

#include "XemHint.h"

#include "XemIcon.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include <algorithm>

namespace {

constexpr int kAnchorInset = 15;  // anchor lies this far right of the box's left edge
constexpr int kTextLeft = 4;      // text starts this far in from the left edge (or the picture)
constexpr int kTextRight = 4;     // padding after the widest line
constexpr int kPictureGap = 3;    // between picture and text
constexpr int kGlyphGap = 3;      // between glyphs, and between text and the first glyph
constexpr int kGlyphTop = 2;      // glyphs' distance from the top edge
constexpr int kPointerHalf = 5;   // half the width of the pointer triangle's base
// 15 + 5 + 6 = 26 pixels: the pointer's base ends 20 pixels from the left edge, which leaves 6
// before the right one.
constexpr int kMinWidth = kAnchorInset + kPointerHalf + 6; // the pointer always meets the box

QImage drawCloseGlyph()
{
    QImage image(9, 9, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Qt::black, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(1.5, 1.5), QPointF(7.5, 7.5));
    p.drawLine(QPointF(7.5, 1.5), QPointF(1.5, 7.5));
    return image;
}

QImage drawLockGlyph()
{
    QImage image(9, 9, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Qt::black, 1.2));
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree, so this is the upper half of the ellipse. It ends at y
    // = 3.5, where the two short lines take over.
    p.drawArc(QRectF(2, 0.5, 5, 6), 0, 180 * 16);
    p.drawLine(QPointF(2, 3.5), QPointF(2, 4.5));
    p.drawLine(QPointF(7, 3.5), QPointF(7, 4.5));
    p.setBrush(Qt::black);
    p.drawRect(QRectF(1, 4.5, 7, 4));
    return image;
}

} // namespace

TXemHint::TXemHint()
    : Font(QStringLiteral("Arial"), 10)
    , CloseGlyph(drawCloseGlyph())
    , LockGlyph(drawLockGlyph())
{
}

int TXemHint::AddHint(float x, float y, int offset, const QString &text, const QImage &picture)
{
    TXemMapHintMemory hint;
    hint.X = x;
    hint.Y = y;
    hint.Offset = offset;
    hint.Text = text;
    hint.Picture = picture;
    m_hints.push_back(std::move(hint));
    return int(m_hints.size()) - 1;
}

void TXemHint::DeleteHint(int index)
{
    if (index < 0 || index >= Count())
        return;
    // Later hints move down by one, so positions AddHint() returned for them no longer hold.
    m_hints.erase(m_hints.begin() + index);
}

void TXemHint::ClearHints()
{
    m_hints.clear();
}

void TXemHint::ClearUnlocked()
{
    // The locked hints keep their order, and with it which one is drawn on top.
    m_hints.erase(std::remove_if(m_hints.begin(), m_hints.end(), [](const TXemMapHintMemory &h) { return !h.Locked; }),
                  m_hints.end());
}

// paint(), HintAt() and Click() read only the geometry stored here, so this has to run again after
// a change to the hints, font, glyphs or view.
void TXemHint::layout(const ToScreen &toScreen)
{
    for (TXemMapHintMemory &hint : m_hints)
        layoutOne(hint, toScreen(hint.X, hint.Y));
}

void TXemHint::layoutOne(TXemMapHintMemory &hint, const QPointF &anchorF) const
{
    const QFontMetrics metrics(Font);
    QString text = hint.Text;
    // "A\r\nB" gives two lines, while "A\nB" becomes the single line "AB". An empty text still
    // gives one empty line, so the box keeps a height.
    text.remove(QLatin1Char('\n')); // CR LF pairs split at the CR
    hint.Lines = text.split(QLatin1Char('\r'));
    hint.LineSizes.clear();
    int textHeight = 0;
    int textWidth = 0;
    for (const QString &line : std::as_const(hint.Lines)) {
        const QSize size(metrics.horizontalAdvance(line), metrics.height());
        hint.LineSizes.push_back(size);
        textHeight += size.height();
        textWidth = std::max(textWidth, size.width());
    }

    const QPoint anchor(qRound(anchorF.x()), qRound(anchorF.y()));
    hint.Anchor = anchor;
    const int left = anchor.x() - kAnchorInset;
    // Screen y grows downwards: with the anchor at 200, an offset of -20 and two lines of 16
    // pixels, the bottom is 180 and the top 148.
    const int bottom = anchor.y() + hint.Offset;
    const int top = bottom - textHeight;

    int x = left;
    hint.PictureRect = QRect();
    if (!hint.Picture.isNull() && textHeight > 0) {
        // The very large width leaves the height as the limit: a 64 x 32 picture beside 48 pixels
        // of text becomes 96 x 48.
        const QSize scaled = hint.Picture.size().scaled(QSize(10000, textHeight), Qt::KeepAspectRatio);
        hint.PictureRect = QRect(left + 1, top, scaled.width(), scaled.height());
        // kTextLeft is taken off because it is added again below; the text then starts kPictureGap
        // after the picture, as paintOne() draws it.
        x = hint.PictureRect.right() + 1 + kPictureGap - kTextLeft;
    }
    x += kTextLeft + textWidth + kTextRight;

    // Cleared first, so a glyph that is no longer shown leaves no area to draw or click.
    hint.LockRect = QRect();
    hint.CloseRect = QRect();
    if (!LockGlyph.isNull()) {
        hint.LockRect = QRect(QPoint(x, top + kGlyphTop), LockGlyph.size());
        x = hint.LockRect.right() + 1 + kGlyphGap;
    }
    if (!CloseGlyph.isNull() && !hint.Locked) {
        hint.CloseRect = QRect(QPoint(x, top + kGlyphTop), CloseGlyph.size());
        x = hint.CloseRect.right() + 1 + kGlyphGap;
    }
    // With left at 100, no picture, text 50 wide and 9-pixel glyphs, the lock starts at 158, the
    // close glyph at 170 and the edge falls at 182; a locked hint ends at 170. Very short content
    // is widened to 126.
    const int right = std::max(x, left + kMinWidth);
    hint.Corners[0] = QPoint(left, top);
    hint.Corners[1] = QPoint(right, top);
    hint.Corners[2] = QPoint(right, bottom);
    hint.Corners[3] = QPoint(left, bottom);
}

// The pointer triangle from the box edge facing the anchor; empty when the anchor lies within
// the box's rows.
static QPolygon pointerOf(const TXemMapHintMemory &hint, int &baseY)
{
    const QPoint a = hint.Anchor;
    const int top = hint.Corners[0].y(), bottom = hint.Corners[2].y();
    // An anchor at 200 under a bottom of 180 gets a base on the bottom edge. With an offset of 0
    // the bottom lies on the anchor, and there is no pointer.
    if (a.y() > bottom)
        baseY = bottom;
    else if (a.y() < top)
        baseY = top;
    else
        return {};
    return QPolygon({QPoint(a.x() - kPointerHalf, baseY), QPoint(a.x() + kPointerHalf, baseY), a});
}

void TXemHint::paint(QPainter &canvas) const
{
    for (const TXemMapHintMemory &hint : m_hints)
        paintOne(canvas, hint);
}

void TXemHint::paintOne(QPainter &canvas, const TXemMapHintMemory &hint) const
{
    // Keeps the pen, brush, font and render hint set here from reaching the next hint or the
    // caller's drawing.
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    const QColor background = colorFromTColor(BackgroundColor);
    const QColor border = colorFromTColor(BorderColor);
    canvas.setPen(QPen(border, 1));
    canvas.setBrush(background);
    const QRect box = hint.box();
    // Edges exactly on the corner points; a 5 x 5 corner ellipse: radius 2.5 on both axes.
    canvas.drawRoundedRect(QRectF(QPointF(hint.Corners[0]), QPointF(hint.Corners[2])), 2.5, 2.5);

    int baseY = 0;
    const QPolygon pointer = pointerOf(hint, baseY);
    if (!pointer.isEmpty()) {
        canvas.drawPolygon(pointer);
        // The triangle's inner edge again without the border, so the pointer merges with the box.
        canvas.setPen(QPen(background, 1));
        // One pixel shorter at each end, so the border stays whole where the pointer's sides meet
        // the box.
        canvas.drawLine(pointer[0].x() + 1, baseY, pointer[1].x() - 1, baseY);
    }

    if (!hint.PictureRect.isEmpty())
        canvas.drawImage(hint.PictureRect, hint.Picture);
    canvas.setFont(Font);
    canvas.setPen(FontColor);
    const QFontMetrics metrics(Font);
    int x = box.left() + kTextLeft;
    if (!hint.PictureRect.isEmpty())
        x = hint.PictureRect.right() + 1 + kPictureGap;
    int y = box.top();
    // layoutOne() fills both lists together; the smaller count keeps the index valid if a caller
    // changed one through Hint().
    const qsizetype lines = std::min(hint.Lines.size(), qsizetype(hint.LineSizes.size()));
    for (qsizetype i = 0; i < lines; ++i) {
        // drawText() takes the baseline, so the ascent is added to put the top of the line at y.
        canvas.drawText(x, y + metrics.ascent(), hint.Lines[i]);
        y += hint.LineSizes[size_t(i)].height();
    }
    if (!hint.LockRect.isEmpty()) {
        if (hint.Locked) {
            canvas.drawImage(hint.LockRect.topLeft(), LockGlyph);
        } else {
            canvas.setOpacity(0.35); // an unlocked hint shows its lock faded
            canvas.drawImage(hint.LockRect.topLeft(), LockGlyph);
            canvas.setOpacity(1);
        }
    }
    if (!hint.CloseRect.isEmpty())
        canvas.drawImage(hint.CloseRect.topLeft(), CloseGlyph);
    canvas.restore();
}

int TXemHint::HintAt(QPoint p) const
{
    // Goes backwards because paint() draws in list order, so the last match is the one on top.
    for (int i = Count() - 1; i >= 0; --i) {
        const TXemMapHintMemory &hint = m_hints[size_t(i)];
        if (hint.box().contains(p))
            return i;
        int baseY = 0;
        const QPolygon pointer = pointerOf(hint, baseY);
        if (!pointer.isEmpty() && pointer.containsPoint(p, Qt::OddEvenFill))
            return i;
    }
    return -1;
}

bool TXemHint::Click(QPoint p)
{
    const int index = HintAt(p);
    if (index < 0)
        return false;
    TXemMapHintMemory &hint = m_hints[size_t(index)];
    if (!hint.CloseRect.isEmpty() && hint.CloseRect.contains(p)) {
        // The erase ends the life of what `hint` refers to, so it must not be used after this
        // call.
        DeleteHint(index);
        return true;
    }
    if (!hint.LockRect.isEmpty() && hint.LockRect.contains(p)) {
        // Only the flag changes here; the close glyph's area and the box width follow at the next
        // layout().
        hint.Locked = !hint.Locked;
        return true;
    }
    return false;
}
