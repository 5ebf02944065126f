#pragma once
// SmartMatcher: the forgiving search over firm names, categories (with their synonyms) and
// street names. Every word of the query is compared with every distinct word of the directory:
// exactly, as the beginning of a word, turned back from the wrong keyboard layout or spelled in
// Latin letters, and with typos forgiven; word order plays no part. Answers are ranked by the
// best kind of match (exact word > word prefix > layout or Latin spelling > typo), then by how
// many query words they match, then by the kinds of their other matches.
//
// The words are gathered once (`finish`) into a dictionary with the entries each occurs in; a
// query scans the dictionary, not the entries. The last query's per-word results are kept, so
// that while a word is being typed the words before it cost nothing.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class SmartMatcher
{
public:
    enum class Kind : uint8_t { Firm, Category, Street };
    // How a query word met a word of an entry; larger is better.
    enum class MatchKind : uint8_t { None = 0, Typo = 1, Spelling = 2, Prefix = 3, Exact = 4 };

    // One answer.
    struct Hit {
        int entry = 0; // index in entries()
        MatchKind best = MatchKind::None; // best kind over the matched query words
        int matchedWords = 0; // query words the entry matches
        int kindSum = 0; // sum of the kinds of all matched words
    };

    struct Entry {
        Kind kind = Kind::Firm;
        int id = 0; // firm, category or street ID
        QString text; // name as shown
        QString detail; // shown beside the name (a firm's first address, a category's synonym)
    };

    SmartMatcher();
    ~SmartMatcher();
    SmartMatcher(SmartMatcher &&) noexcept;
    SmartMatcher &operator=(SmartMatcher &&) noexcept;

    // Adds an entry. `alsoKnownAs` is matched like the name (a category's synonyms); `context`
    // only adds to a match of the name, never makes one alone (a firm's streets, so that
    // "аптека ленина" prefers the pharmacies on Ленина). Returns the entry's index.
    int addEntry(Kind kind, int id, const QString &text, const QString &detail = QString(),
        const QString &alsoKnownAs = QString(), const QString &context = QString());
    // Builds the dictionary; call once after the last addEntry and before searching.
    void finish();

    const std::vector<Entry> &entries() const { return m_entries; }
    const Entry &entry(const Hit &hit) const { return m_entries[size_t(hit.entry)]; }

    // The best answers of the kinds asked for (`kinds`: bit (1 << int(Kind)) per kind), best
    // first, at most `limit` (0 = all).
    std::vector<Hit> search(const QString &query, unsigned kinds, int limit) const;
    // The drop-down's answers: up to `limit` in rank order, with at most three categories and
    // three streets so that firms, categories and streets all get a place.
    std::vector<Hit> suggest(const QString &query, int limit) const;

    // The parts of `text` (start, length) whose words match a word of `query`, for highlighting.
    static std::vector<std::pair<int, int>> matchedParts(const QString &text, const QString &query);
    // How a query word (as typed) meets a folded word of a text.
    static MatchKind compareWord(const QString &queryWord, const QString &folded);

    // Ranking order: true when a comes before b.
    bool before(const Hit &a, const Hit &b) const;

    // Memory the dictionary and entries take, roughly, in bytes.
    size_t memoryBytes() const;
    // Distinct words in the dictionary.
    int wordCount() const;

    static constexpr unsigned kAllKinds = 7;
    static constexpr unsigned bit(Kind kind) { return 1u << unsigned(kind); }

private:
    // Every entry of the kinds asked for that matches, unordered.
    std::vector<Hit> collect(const QString &query, unsigned kinds) const;
    // Orders the hits and keeps the best `limit` (0 = all).
    void rank(std::vector<Hit> &hits, int limit) const;

    struct Data;
    std::unique_ptr<Data> d;
    std::vector<Entry> m_entries;
};
