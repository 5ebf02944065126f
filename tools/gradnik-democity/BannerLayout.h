#pragma once
// Where a demo banner's texts go and how a text is fitted into its box. A banner (pixel sizes of
// its place) holds an emblem, the firm's name, its slogan and, on the larger ones, the phone on a
// light strip at the bottom; the boxes never overlap. A text is fitted into its box at the largest
// size, down to a readable minimum, at which it fits on one line or wrapped over the lines the box
// holds; at the minimum a text still too long is cut, its last line ending with an ellipsis.

#include <QFont>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

namespace democity {

// Smallest text sizes in pixels that read well on screen at 100 % scaling.
constexpr int kMinNamePixels = 12;
constexpr int kMinTextPixels = 11;

// The boxes of one banner, in its pixels. `strip` and `phone` are empty on the small banners,
// which show the phone in the slogan's place on every other frame.
struct BannerBoxes {
    QRectF emblem, name, slogan, strip, phone;
};
BannerBoxes bannerBoxes(const QSize &banner);

// A text fitted into a box: the font (its pixel size) and the lines to draw, top to bottom.
struct FittedText {
    QFont font;
    QStringList lines;
    bool cut = false; // the last line ends with "…": the text did not fit whole
};
// `largest` is the size tried first (pixels); `smallest` the readable minimum.
FittedText fitText(const QString &text, const QSizeF &box, double largest, int smallest, bool bold);

// The font of the banners' texts at a pixel size.
QFont bannerFont(double pixels, bool bold);

} // namespace democity
