// SmartMatcher: the dictionary of words, the comparison of a query word with a word, and the
// ranking of the entries.

#include "SmartMatcher.h"

#include "SmartText.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <bit>

using namespace smarttext;

namespace {

// Where in an entry a word stands (the low two bits of a posting).
enum Field : uint32_t { NameField = 0, AliasField = 1, ContextField = 2 };

// Query words beyond this many are ignored.
constexpr int kMaxQueryWords = 8;
// Answers per kind other than firms in the drop-down.
constexpr int kSuggestOthers = 3;
// Letters a query word needs before a typo may fall in the beginning of a longer word.
constexpr int kPrefixTypoLetters = 5;
// Letters a query word needs before the streets of firms are looked at.
constexpr int kContextLetters = 3;

// One word of the query in the forms it is compared in.
struct QueryWord {
    QString direct; // folded, letters and digits
    QString layout; // typed on the other layout, turned back (empty when it makes no word)
    QString key; // sound key of a Latin word (empty for Cyrillic)
    uint32_t directMask = 0, layoutMask = 0, keyMask = 0;

    bool operator==(const QueryWord &o) const { return direct == o.direct && layout == o.layout && key == o.key; }
};

QString lettersOnly(const QString &text)
{
    QString out;
    for (const Word &w : words(text))
        out += w.folded;
    return out;
}

QueryWord queryWord(const QString &direct, const QString &layout)
{
    QueryWord q;
    q.direct = direct;
    q.layout = layout.size() >= 2 ? layout : QString();
    if (hasLatin(direct) && direct.size() >= 2)
        q.key = soundKey(direct);
    q.directMask = letterMask(q.direct);
    q.layoutMask = letterMask(q.layout);
    q.keyMask = letterMask(q.key);
    return q;
}

bool isCyrillicWord(const QString &token)
{
    return !token.isEmpty() && std::all_of(token.begin(), token.end(), [](QChar c) {
        const char16_t u = c.toLower().unicode();
        return (u >= u'а' && u <= u'я') || u == u'ё';
    });
}

std::vector<QueryWord> parseQuery(const QString &query)
{
    std::vector<QueryWord> result;
    for (const QString &token : query.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (isLatinKeys(token) || isCyrillicWord(token)) {
            // One word that may have been typed on the other layout.
            const QString direct = lettersOnly(token);
            const QString layout = lettersOnly(swapLayout(token));
            if (!direct.isEmpty() || !layout.isEmpty())
                result.push_back(queryWord(direct.isEmpty() ? layout : direct, layout));
        } else {
            for (const Word &w : words(token))
                result.push_back(queryWord(w.folded, QString()));
        }
        if (int(result.size()) >= kMaxQueryWords)
            break;
    }
    return result;
}

bool startsOrEquals(const QString &word, const QString &part, SmartMatcher::MatchKind &kind,
    SmartMatcher::MatchKind exact, SmartMatcher::MatchKind prefix)
{
    if (part.isEmpty())
        return false;
    if (word == part) {
        kind = exact;
        return true;
    }
    if (word.startsWith(part)) {
        kind = prefix;
        return true;
    }
    return false;
}

bool withinTypos(const QString &typed, uint32_t typedMask, const QString &word, uint32_t wordMask)
{
    const int limit = allowedTypos(int(typed.size()));
    if (limit == 0)
        return false;
    // Each edit loses at most one of the typed letters: more missing letters rule the word out.
    if (std::popcount(typedMask & ~wordMask) > limit)
        return false;
    // A typo in the beginning of a longer word only counts from five letters on: four letters
    // with one edit begin too many words.
    return editDistance(typed, word, limit, typed.size() >= kPrefixTypoLetters) <= limit;
}

// How a query word meets a folded word with its sound key and masks.
SmartMatcher::MatchKind compare(
    const QueryWord &q, const QString &folded, const QString &key, uint32_t mask, uint32_t keyMask)
{
    using MK = SmartMatcher::MatchKind;
    MK kind = MK::None;
    if (startsOrEquals(folded, q.direct, kind, MK::Exact, MK::Prefix))
        return kind;
    if (startsOrEquals(folded, q.layout, kind, MK::Spelling, MK::Spelling))
        return kind;
    if (!q.key.isEmpty() && startsOrEquals(key, q.key, kind, MK::Spelling, MK::Spelling))
        return kind;
    if (withinTypos(q.direct, q.directMask, folded, mask))
        return MK::Typo;
    if (!q.layout.isEmpty() && withinTypos(q.layout, q.layoutMask, folded, mask))
        return MK::Typo;
    if (!q.key.isEmpty() && withinTypos(q.key, q.keyMask, key, keyMask))
        return MK::Typo;
    return MK::None;
}

} // namespace

struct SmartMatcher::Data {
    struct DictWord {
        QString folded;
        QString key;
        uint32_t mask = 0;
        uint32_t keyMask = 0;
        uint32_t first = 0; // first posting
        uint32_t count = 0; // postings, those of names and synonyms first
        uint32_t primaryCount = 0; // postings of names and synonyms
    };
    std::vector<DictWord> words;
    std::vector<uint32_t> postings; // entry << 2 | field
    // Words of each entry while entries are added; emptied by finish().
    std::vector<std::vector<std::pair<QString, uint32_t>>> pending;

    // The words of the last query and the dictionary words each met (word index, kind). Only the
    // interface thread searches.
    struct Cached {
        QueryWord word;
        std::vector<std::pair<uint32_t, MatchKind>> hits;
    };
    std::vector<Cached> cache;
    std::vector<uint8_t> tiers; // per entry and query word, reused
    std::vector<uint8_t> primaryBest; // per entry, reused

    const std::vector<std::pair<uint32_t, MatchKind>> &hitsOf(const QueryWord &q, std::vector<Cached> &fresh)
    {
        for (Cached &c : cache)
            if (c.word == q) {
                fresh.push_back(std::move(c));
                c.word = QueryWord();
                return fresh.back().hits;
            }
        Cached c;
        c.word = q;
        for (size_t i = 0; i < words.size(); ++i) {
            const DictWord &w = words[i];
            const MatchKind kind = compare(q, w.folded, w.key, w.mask, w.keyMask);
            if (kind != MatchKind::None)
                c.hits.push_back({ uint32_t(i), kind });
        }
        fresh.push_back(std::move(c));
        return fresh.back().hits;
    }
};

SmartMatcher::SmartMatcher()
    : d(std::make_unique<Data>())
{
}

SmartMatcher::~SmartMatcher() = default;
SmartMatcher::SmartMatcher(SmartMatcher &&) noexcept = default;
SmartMatcher &SmartMatcher::operator=(SmartMatcher &&) noexcept = default;

int SmartMatcher::addEntry(
    Kind kind, int id, const QString &text, const QString &detail, const QString &alsoKnownAs, const QString &context)
{
    const int index = int(m_entries.size());
    m_entries.push_back({ kind, id, text, detail });
    std::vector<std::pair<QString, uint32_t>> own;
    for (const auto &[source, field] :
        { std::pair { &text, NameField }, std::pair { &alsoKnownAs, AliasField }, std::pair { &context, ContextField } })
        for (Word &w : words(*source))
            own.push_back({ std::move(w.folded), field });
    d->pending.push_back(std::move(own));
    return index;
}

void SmartMatcher::finish()
{
    QHash<QString, uint32_t> index;
    std::vector<std::vector<uint32_t>> lists;
    for (size_t e = 0; e < d->pending.size(); ++e) {
        for (const auto &[word, field] : d->pending[e]) {
            auto it = index.find(word);
            if (it == index.end()) {
                it = index.insert(word, uint32_t(lists.size()));
                lists.emplace_back();
                Data::DictWord w;
                w.folded = word;
                w.key = soundKey(word);
                w.mask = letterMask(w.folded);
                w.keyMask = letterMask(w.key);
                d->words.push_back(std::move(w));
            }
            std::vector<uint32_t> &list = lists[*it];
            const uint32_t posting = uint32_t(e) << 2 | field;
            if (list.empty() || list.back() != posting)
                list.push_back(posting);
        }
    }
    d->pending.clear();
    d->pending.shrink_to_fit();
    size_t total = 0;
    for (const auto &list : lists)
        total += list.size();
    d->postings.reserve(total);
    for (size_t i = 0; i < lists.size(); ++i) {
        d->words[i].first = uint32_t(d->postings.size());
        std::vector<uint32_t> &list = lists[i];
        const auto context = std::stable_partition(
            list.begin(), list.end(), [](uint32_t posting) { return (posting & 3) != ContextField; });
        d->words[i].count = uint32_t(list.size());
        d->words[i].primaryCount = uint32_t(context - list.begin());
        d->postings.insert(d->postings.end(), list.begin(), list.end());
    }
    d->cache.clear();
}

bool SmartMatcher::before(const Hit &a, const Hit &b) const
{
    if (a.best != b.best)
        return a.best > b.best;
    if (a.matchedWords != b.matchedWords)
        return a.matchedWords > b.matchedWords;
    if (a.kindSum != b.kindSum)
        return a.kindSum > b.kindSum;
    const Entry &ea = m_entries[size_t(a.entry)];
    const Entry &eb = m_entries[size_t(b.entry)];
    // Equal matches: a category or a street before a firm, shorter names first.
    if (ea.kind != eb.kind)
        return ea.kind == Kind::Category || (ea.kind == Kind::Street && eb.kind == Kind::Firm);
    if (ea.text.size() != eb.text.size())
        return ea.text.size() < eb.text.size();
    const int byText = QString::compare(ea.text, eb.text, Qt::CaseInsensitive);
    return byText != 0 ? byText < 0 : a.entry < b.entry;
}

std::vector<SmartMatcher::Hit> SmartMatcher::collect(const QString &query, unsigned kinds) const
{
    const std::vector<QueryWord> queryWords = parseQuery(query);
    std::vector<Hit> hits;
    if (queryWords.empty())
        return hits;
    const size_t n = m_entries.size();
    const size_t qn = queryWords.size();
    d->tiers.assign(n * qn, 0);
    d->primaryBest.assign(n, 0);
    std::vector<uint32_t> touched;
    std::vector<Data::Cached> fresh;
    fresh.reserve(qn);
    for (size_t i = 0; i < qn; ++i) {
        // The streets of a firm only add to a match of its name: a word too short to say much
        // leaves them out (they are the longest lists).
        const bool withContext = queryWords[i].direct.size() >= kContextLetters;
        for (const auto &[word, kind] : d->hitsOf(queryWords[i], fresh)) {
            const Data::DictWord &w = d->words[word];
            const uint32_t end = w.first + (withContext ? w.count : w.primaryCount);
            for (uint32_t p = w.first; p < end; ++p) {
                const uint32_t posting = d->postings[p];
                const uint32_t e = posting >> 2;
                if (!(kinds & bit(m_entries[e].kind)))
                    continue;
                uint8_t *row = &d->tiers[e * qn];
                if (std::all_of(row, row + qn, [](uint8_t t) { return t == 0; }))
                    touched.push_back(e);
                row[i] = std::max(row[i], uint8_t(kind));
                if ((posting & 3) != ContextField)
                    d->primaryBest[e] = std::max(d->primaryBest[e], uint8_t(kind));
            }
        }
    }
    d->cache = std::move(fresh);

    hits.reserve(touched.size());
    for (uint32_t e : touched) {
        if (d->primaryBest[e] == 0)
            continue;
        Hit hit;
        hit.entry = int(e);
        hit.best = MatchKind(d->primaryBest[e]);
        for (size_t i = 0; i < qn; ++i) {
            const uint8_t t = d->tiers[e * qn + i];
            hit.matchedWords += t > 0 ? 1 : 0;
            hit.kindSum += t;
        }
        hits.push_back(hit);
    }
    return hits;
}

void SmartMatcher::rank(std::vector<Hit> &hits, int limit) const
{
    const auto order = [this](const Hit &a, const Hit &b) { return before(a, b); };
    if (limit > 0 && size_t(limit) < hits.size()) {
        std::partial_sort(hits.begin(), hits.begin() + limit, hits.end(), order);
        hits.resize(size_t(limit));
    } else {
        std::sort(hits.begin(), hits.end(), order);
    }
}

std::vector<SmartMatcher::Hit> SmartMatcher::search(const QString &query, unsigned kinds, int limit) const
{
    std::vector<Hit> hits = collect(query, kinds);
    rank(hits, limit);
    return hits;
}

std::vector<SmartMatcher::Hit> SmartMatcher::suggest(const QString &query, int limit) const
{
    std::vector<Hit> byKind[3];
    for (const Hit &hit : collect(query, kAllKinds))
        byKind[int(entry(hit).kind)].push_back(hit);
    std::vector<Hit> shown;
    for (int kind = 0; kind < 3; ++kind) {
        rank(byKind[kind], kind == int(Kind::Firm) ? limit : std::min(limit, kSuggestOthers));
        shown.insert(shown.end(), byKind[kind].begin(), byKind[kind].end());
    }
    rank(shown, limit);
    return shown;
}

std::vector<std::pair<int, int>> SmartMatcher::matchedParts(const QString &text, const QString &query)
{
    const std::vector<QueryWord> queryWords = parseQuery(query);
    std::vector<std::pair<int, int>> parts;
    for (const Word &w : words(text)) {
        const QString key = soundKey(w.folded);
        const uint32_t mask = letterMask(w.folded), keyMask = letterMask(key);
        for (const QueryWord &q : queryWords)
            if (compare(q, w.folded, key, mask, keyMask) != MatchKind::None) {
                parts.push_back({ w.start, w.length });
                break;
            }
    }
    return parts;
}

SmartMatcher::MatchKind SmartMatcher::compareWord(const QString &queryWord, const QString &folded)
{
    const std::vector<QueryWord> queryWords = parseQuery(queryWord);
    if (queryWords.empty())
        return MatchKind::None;
    const QString key = soundKey(folded);
    return compare(queryWords.front(), folded, key, letterMask(folded), letterMask(key));
}

size_t SmartMatcher::memoryBytes() const
{
    size_t bytes = sizeof(*this) + sizeof(Data);
    for (const Entry &e : m_entries)
        bytes += sizeof(Entry) + size_t(e.text.capacity() + e.detail.capacity()) * 2;
    for (const Data::DictWord &w : d->words)
        bytes += sizeof(Data::DictWord) + size_t(w.folded.capacity() + w.key.capacity()) * 2 + 32;
    bytes += d->postings.capacity() * sizeof(uint32_t);
    return bytes;
}

int SmartMatcher::wordCount() const
{
    return int(d->words.size());
}
