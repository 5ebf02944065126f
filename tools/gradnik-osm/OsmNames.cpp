/*
 * Rewrites text so that each character has a CP1251 code. Text that already fits is returned
 * untouched; otherwise toCp1251Letters goes character by character and keeps it, looks it up in
 * the replacement table, strips its diacritics or writes its code point, in that order. fitsChar
 * is the one test behind these steps. The table is the only shared state and does not change once
 * built.
 */
#include "OsmNames.h"

#include "Cp1251.h"

#include <QHash>

namespace osmimport {

namespace {

// Letters whose decomposition does not give the usual Latin spelling.
const QHash<QChar, QString> &specialLetters()
{
    // Built on the first call and then shared. Replacements go to the output without another
    // fitsChar test, so a new entry must itself use only characters CP1251 holds.
    static const QHash<QChar, QString> table = [] {
        QHash<QChar, QString> t;
        const char16_t *pairs[][2] = {
            {u"ä", u"ae"}, {u"ö", u"oe"}, {u"ü", u"ue"}, {u"Ä", u"Ae"}, {u"Ö", u"Oe"}, {u"Ü", u"Ue"}, {u"ß", u"ss"},
            {u"ẞ", u"SS"}, {u"ø", u"o"}, {u"Ø", u"O"}, {u"æ", u"ae"}, {u"Æ", u"Ae"}, {u"œ", u"oe"}, {u"Œ", u"Oe"},
            {u"ł", u"l"}, {u"Ł", u"L"}, {u"đ", u"d"}, {u"Đ", u"D"}, {u"ı", u"i"}, {u"þ", u"th"}, {u"Þ", u"Th"},
            {u"ð", u"d"}, {u"Ð", u"D"}, {u"ŋ", u"ng"}, {u"ħ", u"h"}, {u"‐", u"-"}, {u"‑", u"-"}, {u"‒", u"-"},
            {u"′", u"'"}, {u"ʼ", u"'"}, {u"´", u"'"}, {u"×", u"x"}, {u"½", u"1/2"}, {u"¼", u"1/4"}, {u"¾", u"3/4"},
            // Greek
            {u"α", u"a"}, {u"β", u"v"}, {u"γ", u"g"}, {u"δ", u"d"}, {u"ε", u"e"}, {u"ζ", u"z"}, {u"η", u"i"},
            {u"θ", u"th"}, {u"ι", u"i"}, {u"κ", u"k"}, {u"λ", u"l"}, {u"μ", u"m"}, {u"ν", u"n"}, {u"ξ", u"x"},
            {u"ο", u"o"}, {u"π", u"p"}, {u"ρ", u"r"}, {u"σ", u"s"}, {u"ς", u"s"}, {u"τ", u"t"}, {u"υ", u"y"},
            {u"φ", u"f"}, {u"χ", u"ch"}, {u"ψ", u"ps"}, {u"ω", u"o"}, {u"Α", u"A"}, {u"Β", u"V"}, {u"Γ", u"G"},
            {u"Δ", u"D"}, {u"Ε", u"E"}, {u"Ζ", u"Z"}, {u"Η", u"I"}, {u"Θ", u"Th"}, {u"Ι", u"I"}, {u"Κ", u"K"},
            {u"Λ", u"L"}, {u"Μ", u"M"}, {u"Ν", u"N"}, {u"Ξ", u"X"}, {u"Ο", u"O"}, {u"Π", u"P"}, {u"Ρ", u"R"},
            {u"Σ", u"S"}, {u"Τ", u"T"}, {u"Υ", u"Y"}, {u"Φ", u"F"}, {u"Χ", u"Ch"}, {u"Ψ", u"Ps"}, {u"Ω", u"O"},
        };
        // Only the first UTF-16 unit of the key is used, so a key must be a single character of
        // the basic plane.
        for (const auto &p : pairs)
            t.insert(QString::fromUtf16(p[0]).at(0), QString::fromUtf16(p[1]));
        return t;
    }();
    return table;
}

bool fitsChar(QChar c)
{
    // ASCII and the Russian alphabet without asking the code page: nearly every name is made of them.
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0x410 && u <= 0x44F) || u == 0x401 || u == 0x451)
        return true;
    // A '?' from the encoder counts as no code. A real question mark is ASCII and was accepted
    // above.
    const QByteArray b = cp1251::encode(QString(c));
    return b.size() == 1 && b.at(0) != '?';
}

} // namespace

bool fitsCp1251(const QString &text)
{
    for (const QChar c : text)
        if (!fitsChar(c))
            return false;
    return true;
}

QString toCp1251Letters(const QString &text, bool *changed)
{
    if (changed)
        *changed = false;
    if (fitsCp1251(text))
        return text;
    if (changed)
        *changed = true;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (fitsChar(c)) {
            out += c;
            continue;
        }
        // Looked up before decomposition, which would reduce ä to a instead of ae.
        const auto special = specialLetters().constFind(c);
        if (special != specialLetters().constEnd()) {
            out += *special;
            continue;
        }
        // A letter with diacritics: its base letters, the combining marks left out.
        QString kept;
        for (const QChar d : QString(c).normalized(QString::NormalizationForm_D)) {
            if (d.category() == QChar::Mark_NonSpacing || d.category() == QChar::Mark_SpacingCombining)
                continue;
            // The base letter may itself need the table: ά decomposes to α and an accent, and α
            // then becomes a.
            if (fitsChar(d))
                kept += d;
            else if (const auto base = specialLetters().constFind(d); base != specialLetters().constEnd())
                kept += *base;
        }
        if (!kept.isEmpty()) {
            out += kept;
            continue;
        }
        // A combining mark standing on its own is dropped and gets no code point.
        if (c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_SpacingCombining)
            continue;
        // Two surrogates make one code point, and ++i skips the second: D83D DE00 gives U+1F600,
        // not two codes. Shorter codes are padded to four digits.
        char32_t code = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            code = QChar::surrogateToUcs4(c, text.at(++i));
        out += QStringLiteral("U+") + QString::number(uint(code), 16).toUpper().rightJustified(4, QLatin1Char('0'));
    }
    return out;
}

} // namespace osmimport
