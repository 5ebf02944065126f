#pragma once
// The 17 usage tips of the tips window: for each, the name of its picture in the window's picture
// store and the HTML of its text cell; the picture cell is built around the picture's name.

#include <QString>

namespace clues {

constexpr int kClueCount = 17;

struct Clue {
    QString picture; // "clue1" ... (tips 15 and 17 show each other's picture)
    QString text; // mini-HTML of the text cell
};

// Tip n, 1 .. kClueCount.
const Clue &clue(int n);
// The picture cell: the named picture 130 x 150 in the tips' blue.
QString pictureCell(const QString &picture);

} // namespace clues
