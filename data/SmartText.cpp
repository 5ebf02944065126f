// SmartText: folding, words, keyboard layouts, sound keys and the bounded edit distance.

#include "SmartText.h"

#include <algorithm>
#include <array>

namespace smarttext {

namespace {

    // The standard Russian layout: the Latin key and the Cyrillic letter on it, lower case first,
    // then the shifted punctuation keys.
    constexpr std::array<std::pair<char16_t, char16_t>, 40> kLayout = { {
        { u'q', u'й' }, { u'w', u'ц' }, { u'e', u'у' }, { u'r', u'к' }, { u't', u'е' }, { u'y', u'н' },
        { u'u', u'г' }, { u'i', u'ш' }, { u'o', u'щ' }, { u'p', u'з' }, { u'[', u'х' }, { u']', u'ъ' },
        { u'a', u'ф' }, { u's', u'ы' }, { u'd', u'в' }, { u'f', u'а' }, { u'g', u'п' }, { u'h', u'р' },
        { u'j', u'о' }, { u'k', u'л' }, { u'l', u'д' }, { u';', u'ж' }, { u'\'', u'э' }, { u'z', u'я' },
        { u'x', u'ч' }, { u'c', u'с' }, { u'v', u'м' }, { u'b', u'и' }, { u'n', u'т' }, { u'm', u'ь' },
        { u',', u'б' }, { u'.', u'ю' }, { u'`', u'ё' }, { u'{', u'х' }, { u'}', u'ъ' }, { u':', u'ж' },
        { u'"', u'э' }, { u'<', u'б' }, { u'>', u'ю' }, { u'~', u'ё' },
    } };

    // Cyrillic letters а..я in Latin.
    constexpr std::array<const char *, 32> kLatin = {
        "a", "b", "v", "g", "d", "e", "zh", "z", "i", "y", "k", "l", "m", "n", "o", "p",
        "r", "s", "t", "u", "f", "kh", "ts", "ch", "sh", "shch", "", "y", "", "e", "yu", "ya",
    };

    // ASCII letters only; accented Latin letters do not count.
    bool isLatinLetter(QChar c)
    {
        const char16_t u = c.unicode();
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
    }

    // Reductions of Latin spellings, longest first; upper-case letters are the reduced sounds
    // (W for ш and щ, C for ч, T for ц), so that they never meet a typed letter again.
    struct Reduction {
        const char *from;
        const char *to;
    };
    // The first rule that fits is taken, so a longer spelling must stand before its own beginning:
    // with "sh" ahead of "shch", щ would no longer reduce to the single W.
    constexpr std::array<Reduction, 22> kReductions = { {
        { "shch", "W" }, { "sch", "W" }, { "sh", "W" }, { "ch", "C" }, { "zh", "z" }, { "kh", "h" },
        { "ts", "T" }, { "tz", "T" }, { "ya", "a" }, { "ja", "a" }, { "yu", "u" }, { "ju", "u" },
        { "yo", "e" }, { "jo", "e" }, { "ye", "e" }, { "x", "ks" }, { "y", "i" }, { "j", "i" },
        { "w", "v" }, { "q", "k" }, { "c", "k" }, { "'", "" },
    } };

    // Goes once from left to right and never reads its own output again. "shkola" and "schkola"
    // both give "Wkola", and "школа" joins them after soundKey has written it as "shkola".
    // Characters without a rule, digits among them, are copied as they are.
    QString reduceLatin(const QString &latin)
    {
        QString out;
        out.reserve(latin.size());
        for (qsizetype i = 0; i < latin.size();) {
            bool done = false;
            for (const Reduction &r : kReductions) {
                const QLatin1StringView from(r.from);
                if (QStringView(latin).mid(i).startsWith(from)) {
                    out += QLatin1StringView(r.to);
                    i += from.size();
                    done = true;
                    break;
                }
            }
            if (!done)
                out += latin.at(i++);
        }
        return out;
    }

} // namespace

QString fold(const QString &text)
{
    QString out = text.toLower();
    for (QChar &c : out)
        if (c == u'ё')
            c = u'е';
    return out;
}

std::vector<Word> words(const QString &text)
{
    std::vector<Word> result;
    const int n = int(text.size());
    for (int i = 0; i < n;) {
        if (!text.at(i).isLetterOrNumber()) {
            ++i;
            continue;
        }
        int j = i;
        while (j < n && text.at(j).isLetterOrNumber())
            ++j;
        // The word is folded after it is cut out, so start and length stay positions in the
        // original text: "Кафе-бар" gives (0, 4) and (5, 3).
        result.push_back({ i, j - i, fold(text.mid(i, j - i)) });
        i = j;
    }
    return result;
}

QString swapLayout(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : fold(text)) {
        QChar swapped = c;
        // The direction is chosen for each character, so mixed text is turned both ways at once.
        // The unshifted pairs stand first in the table, which is why ж gives ; and not the shifted
        // key.
        for (const auto &[latin, cyrillic] : kLayout) {
            if (c == latin) {
                swapped = cyrillic;
                break;
            }
            if (c == cyrillic) {
                swapped = latin;
                break;
            }
        }
        out += swapped;
    }
    // The ` key gives ё, which this second fold turns into е.
    return fold(out);
}

bool hasLatin(const QString &text)
{
    return std::any_of(text.begin(), text.end(), isLatinLetter);
}

bool isLatinKeys(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        const QChar lower = c.toLower();
        // Letters are left to isLatinLetter; this looks only for the punctuation keys. "[kt,"
        // (хлеб) passes, while a digit or a space makes the whole text fail.
        const bool key = std::any_of(kLayout.begin(), kLayout.end(),
            [lower](const auto &pair) { return lower == pair.first && !QChar(pair.first).isLetter(); });
        if (!isLatinLetter(c) && !key)
            return false;
    }
    return true;
}

QString soundKey(const QString &folded)
{
    QString latin;
    latin.reserve(folded.size() + 4);
    for (QChar c : folded) {
        const char16_t u = c.unicode();
        // The letters а to я are 32 consecutive code points, hence the direct index; ё lies
        // outside them. The input must already be lower case, since capitals would pass through
        // and could be taken for the reduced sounds W, C and T.
        if (u >= u'а' && u <= u'я')
            latin += QLatin1StringView(kLatin[size_t(u - u'а')]);
        else if (u == u'ё')
            latin += QLatin1Char('e');
        else
            latin += c;
    }
    return reduceLatin(latin);
}

int editDistance(QStringView a, QStringView b, int limit, bool prefix)
{
    const int m = int(a.size());
    // Only the beginning of b can take part in a prefix match within the limit.
    const int n = prefix ? std::min(int(b.size()), m + limit) : int(b.size());
    // Each edit changes the length by at most one, so a larger difference in length already
    // exceeds the limit.
    if (!prefix && std::abs(m - n) > limit)
        return limit + 1;
    if (prefix && n < m - limit)
        return limit + 1;
    // Three rows of the table (two back for the swap of neighbours).
    constexpr int kMax = 64;
    // The rows hold indices 0 to 63, so a word of 64 or more characters is reported as beyond the
    // limit, whatever it is compared with.
    if (m >= kMax || n >= kMax)
        return limit + 1;
    std::array<int, kMax> prev2 {}, prev {}, cur {};
    for (int j = 0; j <= n; ++j)
        prev[size_t(j)] = j;
    for (int i = 1; i <= m; ++i) {
        cur[0] = i;
        int rowMin = cur[0];
        for (int j = 1; j <= n; ++j) {
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            int v = std::min({ prev[size_t(j)] + 1, cur[size_t(j - 1)] + 1, prev[size_t(j - 1)] + cost });
            // Two neighbours swapped cost one edit, counted from two rows back: "кфае" is one edit
            // from "кафе", not two.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                v = std::min(v, prev2[size_t(j - 2)] + 1);
            cur[size_t(j)] = v;
            rowMin = std::min(rowMin, v);
        }
        // No later row can get back within the limit. A swap reaches two rows back, but that row's
        // minimum is at most one lower than this one's, and the swap itself adds one.
        if (rowMin > limit)
            return limit + 1;
        prev2 = prev;
        prev = cur;
    }
    int best = prev[size_t(n)];
    // Cell j of the last row is the cost of turning a into the first j characters of b, so the
    // cheapest beginning wins. With limit 1, "аптк" against "аптека" looks at j from 3 to 5 and
    // finds 1, at "апт" or "аптек".
    if (prefix)
        for (int j = std::max(0, m - limit); j <= n; ++j)
            best = std::min(best, prev[size_t(j)]);
    return std::min(best, limit + 1);
}

// "бар" is a single edit from "пар", so words this short get none; "аптека" with six letters gets
// one, "стоматолог" with ten gets two.
int allowedTypos(int letters)
{
    if (letters < 4)
        return 0;
    return letters <= 7 ? 1 : 2;
}

uint32_t letterMask(QStringView word)
{
    uint32_t mask = 0;
    // The low five bits of the code choose the bit. The letters а to я each get their own, but
    // other characters share them: Latin a and Cyrillic с both use bit 1. A clear bit therefore
    // proves a letter absent, while a set bit does not prove it present.
    for (QChar c : word)
        mask |= 1u << (c.unicode() % 32);
    return mask;
}

} // namespace smarttext
