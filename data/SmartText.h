#pragma once
// SmartText: the word-level rules of the forgiving search. Texts are cut into words and folded
// (lower case, ё as е); a word typed on the wrong keyboard layout is turned back (Latin ⇄
// Cyrillic on the standard Russian layout); Russian words and their Latin spellings share a
// sound key ("школа", "shkola", "schkola" -> one key); and a bounded edit distance counts a
// swap of neighbouring letters as one edit.

#include <QString>
#include <cstdint>
#include <vector>

namespace smarttext {

// A word of a text: its place in the original text and its folded form.
struct Word {
    int start = 0; // index of the first character in the text
    int length = 0; // characters in the text
    QString folded;
};

// Lower case with ё folded into е.
QString fold(const QString &text);

// The words of a text: runs of letters and digits, folded.
std::vector<Word> words(const QString &text);

// The text as it would read had it been typed on the other layout of the standard Russian
// keyboard: Latin keys give Cyrillic letters ("rfat" -> "кафе"), Cyrillic letters give the Latin
// keys in their places ("сщааууЖ" -> "coffee;"). Other characters stay. The result is folded.
QString swapLayout(const QString &text);

// True when the text holds a Latin letter.
bool hasLatin(const QString &text);
// True when every character of the text is a key of the Latin layout that stands for a letter on
// the Cyrillic one (letters and the keys ; ' , . [ ] ` with their shifted forms).
bool isLatinKeys(const QString &text);

// The sound key of a folded word: Cyrillic is written in Latin letters, then both are reduced
// alike (sh/sch/shch, ch, zh, kh, ts, ya/ja, yu/ju, yo/jo, y/j/i, x, w, q fold together).
QString soundKey(const QString &folded);

// Number of edits (insert, delete, replace, or swap of two neighbours) that turn `a` into `b`,
// or into some beginning of `b` when `prefix` is set; any value above `limit` is reported as
// limit + 1.
int editDistance(QStringView a, QStringView b, int limit, bool prefix);

// Edits forgiven in a word of this many letters: none below 4, one up to 7, two from 8.
int allowedTypos(int letters);

// A 32-bit mask of the characters of a word (hashed), to rule words out before measuring.
uint32_t letterMask(QStringView word);

} // namespace smarttext
