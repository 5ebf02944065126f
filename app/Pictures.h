#pragma once
// The guide's own pictures, drawn with QPainter at run time in one flat, anti-aliased style and
// one palette: the named pictures of the HTML cells, the toolbar and section-button glyphs in
// their normal, hover and selected states, the main window's cursors, the splash background and
// the program icon. Nothing is loaded from files.

#include <QColor>
#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QSize>
#include <QString>

class PictureContainer;

namespace pictures {

// The palette every picture and the window's style sheet share.
namespace palette {
    inline const QColor Primary { 0x1F, 0x6F, 0xD1 }; // blue
    inline const QColor PrimaryDark { 0x16, 0x4F, 0x99 };
    inline const QColor Ink { 0x3A, 0x48, 0x5C }; // glyphs at rest
    inline const QColor Muted { 0x8A, 0x96, 0xA8 };
    inline const QColor Surface { 0xF5, 0xF7, 0xFA };
    inline const QColor Line { 0xDC, 0xE2, 0xEA };
    inline const QColor Green { 0x2E, 0xA0, 0x4E };
    inline const QColor Orange { 0xF0, 0x8A, 0x24 };
    inline const QColor Red { 0xE0, 0x46, 0x46 };
    inline const QColor Violet { 0x7B, 0x5C, 0xD6 };
} // namespace palette

enum class Glyph {
    Pick,
    Drag,
    Zoom,
    Measure,
    MiniMap,
    MiniMapOff,
    Centre,
    RotateLeft,
    RotateRight,
    Help,
    Settings,
    Print,
    Update,
    Rubrikator,
    Searsh,
    Transport,
    Notebook,
    Nedvig,
    Chosen,
    Notes,
    Bookmarks,
};

// One glyph in one colour, `size` device-independent pixels square, for the screen's pixel ratio.
QPixmap glyph(Glyph glyph, int size, const QColor &color, qreal pixelRatio = 1.0);
// The button icon: normal (ink), hover (primary; the Active mode) and selected (white, the On
// state, drawn on the button's selected background by the style sheet).
QIcon buttonIcon(Glyph glyph, int size);

// Fills the container with the named pictures of the HTML cells: "phone", "fax", "web",
// "timework", "map", "Ostanovka", "Statja", "home", "mail", "error", "comment", "page", "photo"
// and "clue1" .. "clue18".
void fillPictureContainer(PictureContainer &container);
// The names fillPictureContainer adds.
QStringList pictureNames();

// Cursors of the main window by number: 900 ruler, 901 pointer, 1008 magnifier, 1020 hand; a
// default arrow for other numbers.
QCursor cursor(int number);

// The splash window's background.
QImage splashBackground(const QSize &size);
// The brand picture shown in a banner place that has no banner yet (laid out across a wide place
// and down a tall one).
QImage brandBanner(const QSize &size, const QString &title, const QString &subtitle);
// The program's window icon.
QIcon appIcon();

} // namespace pictures
