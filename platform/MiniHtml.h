#pragma once
// MiniHtml: the program's HTML dialect for list rows, cards, tree nodes and popups, and the layout
// of one such text as a cell.
//
// The dialect is what the row and card builders write: <b>, <i>, <u>, <s>; <font color= size= face=>
// where size 1..7 is an HTML size and a larger number is a size in points; <a href=...>;
// <br>; <p [align=...]>; <img src="name" [width=.. height=..]> with width="100%" meaning the cell's
// full width; entities such as &nbsp;. Tag and attribute names ignore case, blanks may stand around
// '=' and before '>', and tags may cross or stay open: every tag is a state change (bold on/off, a
// font pushed/popped, an anchor begun/ended), not a tree node. Unknown tags are ignored.
//
// `toDocumentHtml` turns such a text into well-formed HTML that QTextDocument renders as meant:
// one <p> per paragraph with no margins, one <span> per run of equal style, anchors per run,
// pictures replaced by "pic:" resources with their pixel size, missing pictures left out.
// `MiniHtmlCell` lays that out for a given width and paints it; all three HTML widgets use it.
//
// Units: widths given to the translation are pixels at 96 dpi (screen pixels); a cell laid out for
// another paint device (a printer) scales its width, margin and pictures by that device's dpi / 96.

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <memory>

class PictureContainer;
class QPainter;
class QPaintDevice;
class QTextDocument;

namespace minihtml {

// Point size of an HTML <font size=...> value as the dialect means it; 0 = not a size.
// "1".."7" are HTML sizes, "+n"/"-n" are relative to size 3, other numbers are points.
int fontPointSize(const QString &sizeValue);

// Well-formed HTML for QTextDocument. `fullWidth` is the width, in 96-dpi pixels, that a picture
// with width="100%" fills; `pictures` may be null (then every picture is left out).
QString toDocumentHtml(const QString &dialect, const PictureContainer *pictures, int fullWidth);

// The text without markup: <br> and paragraph breaks become '\n', &nbsp; a blank, runs of white
// space one blank. Needs no document, so it is cheap enough for sort keys.
QString plainText(const QString &dialect);

// True when the text has no markup and no entity (it can be drawn as plain text).
bool isPlain(const QString &dialect);

// Key under which a picture name is stored and looked up (letter case ignored, Cyrillic included).
QString pictureKey(const QString &name);

// The resource URL text under which `toDocumentHtml` refers to a picture, and back.
QString pictureUrl(const QString &name);
QString pictureNameFromUrl(const QString &url);

} // namespace minihtml

// How a cell is drawn: its default font and colours, the margin around the text and where the
// pictures come from.
struct MiniHtmlStyle {
    QFont font;
    QColor textColor = Qt::black;
    // Margin between the cell's edge and its text, in 96-dpi pixels.
    qreal margin = 2;
    // -1 = no wrapping (one line as long as the text), else the cell width in 96-dpi pixels.
    int width = -1;
    const PictureContainer *pictures = nullptr;
};

// One laid-out mini-HTML text: its size, painting and anchor hit-testing. Coordinates are relative
// to the cell's top-left corner, in the units of the paint device it was laid out for.
class MiniHtmlCell
{
public:
    MiniHtmlCell();
    ~MiniHtmlCell();
    MiniHtmlCell(const MiniHtmlCell &) = delete;
    MiniHtmlCell &operator=(const MiniHtmlCell &) = delete;

    // Lays out `dialect` with `style`; `device` null = screen, else e.g. a printer.
    void setContent(const QString &dialect, const MiniHtmlStyle &style, QPaintDevice *device = nullptr);
    QString dialect() const { return m_dialect; }

    // Size of the laid-out text including the margins (ceil'ed to whole device pixels).
    qreal height() const;
    qreal width() const;
    // Paints the cell with its top-left corner at `topLeft`; `clip` (cell coordinates, empty = all)
    // limits what is drawn. `textColor` overrides the style's default text colour when valid.
    void paint(QPainter *painter, const QPointF &topLeft, const QRectF &clip = QRectF(),
               const QColor &textColor = QColor()) const;
    // The href of the anchor under a point in cell coordinates, or an empty text.
    QString anchorAt(const QPointF &pos) const;

    QTextDocument *document() const;

private:
    class Document;
    std::unique_ptr<Document> m_document;
    QString m_dialect;
    QColor m_textColor;
};
