// OsmHours: a small lexer and parser for the opening_hours forms the directory can hold, and the
// folding of the parsed rules into one week.

#include "OsmHours.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace osmdir {

namespace {

// Minutes in a day. Span ends may exceed it when closing falls after midnight; they are reduced
// modulo kDay only when the result is filled in.
constexpr int kDay = 24 * 60;
// Seven bits with Monday as bit 0, the same layout as Rule::days.
constexpr uint8_t kAllDays = 0x7F;

// A default Token is the End marker, which is what tokenize() appends last. Number covers both a
// bare "9" and a time such as "09:00"; hasMinutes tells them apart.
struct Token {
    enum Kind : uint8_t { Word, Number, Dash, Comma, Semicolon, Colon, Slash, Plus, Fallback, Quote, Other, End };
    Kind kind = End;
    QString word;        // Word: lower case
    int hours = 0;       // Number
    int minutes = 0;     // Number
    // Counts all digits written, leading zeros included, so the parser can tell "7" from "07" and
    // a year from an hour.
    int hourDigits = 0;  // Number
    bool hasMinutes = false;
};

bool isDash(QChar c)
{
    return c == u'-' || c == u'\u2010' || c == u'\u2011' || c == u'\u2012' || c == u'\u2013' || c == u'\u2014'
        || c == u'\u2212';
}

// Narrower than QChar::isDigit(), which accepts digits of other scripts; the arithmetic in
// tokenize() subtracts u'0' and is right only for these ten.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Splits the value into tokens; never fails (unknown characters become Other).
std::vector<Token> tokenize(const QString &text)
{
    std::vector<Token> tokens;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        Token t;
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // Words are runs of letters only, so "Mo-Fr" gives Word, Dash, Word, and "Mo09:00" splits
        // into a word and a number without a space.
        if (c.isLetter()) {
            const qsizetype from = i;
            while (i < n && text[i].isLetter())
                ++i;
            t.kind = Token::Word;
            t.word = text.mid(from, i - from).toLower();
        } else if (isAsciiDigit(c)) {
            t.kind = Token::Number;
            while (i < n && isAsciiDigit(text[i])) {
                // Accumulating stops after six digits so that a long run cannot overflow the int.
                // hourDigits goes on counting, and parseTime() turns down such a number by its
                // length.
                if (t.hourDigits < 6)
                    t.hours = t.hours * 10 + (text[i].unicode() - u'0');
                ++t.hourDigits;
                ++i;
            }
            // "09:00" and the typed "9.00": a separator followed by exactly two digits.
            if (i + 2 < n && (text[i] == u':' || text[i] == u'.') && isAsciiDigit(text[i + 1]) && isAsciiDigit(text[i + 2])
                && (i + 3 >= n || !isAsciiDigit(text[i + 3]))) {
                // The range of the minutes is not checked here: "10:75" becomes a token with 75
                // minutes and parseTime() refuses it. "9.005" does not get this far because of its
                // third digit.
                t.hasMinutes = true;
                t.minutes = (text[i + 1].unicode() - u'0') * 10 + (text[i + 2].unicode() - u'0');
                i += 3;
            }
        } else {
            ++i;
            if (isDash(c))
                t.kind = Token::Dash;
            else if (c == u',')
                t.kind = Token::Comma;
            else if (c == u';')
                t.kind = Token::Semicolon;
            else if (c == u':')
                t.kind = Token::Colon;
            else if (c == u'/')
                t.kind = Token::Slash;
            else if (c == u'+')
                t.kind = Token::Plus;
            else if (c == u'"' || c == u'\u00AB' || c == u'\u201C')
                t.kind = Token::Quote;
            else if (c == u'|' && i < n && text[i] == u'|') {
                // Takes the second bar of "||". A single bar ends up as Other; neither is accepted
                // by the parser, so both lead to Unreadable.
                ++i;
                t.kind = Token::Fallback;
            } else
                t.kind = Token::Other;
        }
        tokens.push_back(std::move(t));
    }
    // The End token keeps the list non-empty even for empty input. Parser::peek() relies on that
    // when it clamps to the last element.
    tokens.push_back(Token {});
    return tokens;
}

enum class WordKind : uint8_t { Weekday, PublicHoliday, SchoolHoliday, Off, RoundTheClock, Sun, Date, Unknown };

struct WordInfo {
    WordKind kind = WordKind::Unknown;
    int weekday = -1; // 0 = Monday
};

// Looks up a lower-case word, which is the form tokenize() produces; a new entry with a capital
// letter would never match. The table is built once, on the first call. A word not in it gives
// Unknown with weekday -1, so weekday may be used as a shift or index only after the kind was
// checked.
WordInfo classify(const QString &word)
{
    static const QHash<QString, WordInfo> words = [] {
        QHash<QString, WordInfo> w;
        const char16_t *const days[7][6] = {
            { u"mo", u"mon", u"monday", u"пн", u"пон", u"понедельник" },
            { u"tu", u"tue", u"tuesday", u"вт", u"вто", u"вторник" },
            { u"we", u"wed", u"wednesday", u"ср", u"сре", u"среда" },
            { u"th", u"thu", u"thursday", u"чт", u"чет", u"четверг" },
            { u"fr", u"fri", u"friday", u"пт", u"пят", u"пятница" },
            { u"sa", u"sat", u"saturday", u"сб", u"суб", u"суббота" },
            { u"su", u"sun", u"sunday", u"вс", u"вос", u"воскресенье" },
        };
        // The row number becomes WordInfo::weekday and later the bit in Rule::days and the index
        // into OsmHours::days, so the rows must stay in order from Monday.
        for (int d = 0; d < 7; ++d)
            for (const char16_t *name : days[d])
                w.insert(QString::fromUtf16(name), { WordKind::Weekday, d });
        w.insert(QStringLiteral("ph"), { WordKind::PublicHoliday });
        w.insert(QStringLiteral("sh"), { WordKind::SchoolHoliday });
        for (const char16_t *off : { u"off", u"closed", u"выходной", u"выходные", u"закрыто" })
            w.insert(QString::fromUtf16(off), { WordKind::Off });
        w.insert(QStringLiteral("круглосуточно"), { WordKind::RoundTheClock });
        for (const char16_t *sun : { u"sunrise", u"sunset", u"dawn", u"dusk" })
            w.insert(QString::fromUtf16(sun), { WordKind::Sun });
        for (const char16_t *date : { u"jan", u"feb", u"mar", u"apr", u"may", u"jun", u"jul", u"aug", u"sep",
                 u"oct", u"nov", u"dec", u"week", u"easter" })
            w.insert(QString::fromUtf16(date), { WordKind::Date });
        return w;
    }();
    return words.value(word);
}

struct Span {
    int from = 0; // minutes since the day's midnight
    int to = 0;   // after `from`, at most a day later
    bool operator==(const Span &) const = default;
};

// One rule as written, before folding. With selector set and days equal to 0 it names holidays
// alone ("PH off") and touches no weekday; with selector unset it applies to the whole week. An
// off rule has no spans.
struct Rule {
    uint8_t days = 0;        // weekday bits, Monday = bit 0
    bool selector = false;   // days or holidays were named
    bool holidays = false;   // PH among them
    bool off = false;
    bool additive = false;   // joined to the previous rule by ","
    std::vector<Span> spans;
};

class Parser
{
public:
    // The parser walks the tokens once, and m_at only moves forward. Each parsing step returns
    // None on success, or the issue that ends the whole parse; the rules gathered up to then are
    // not used by parseOpeningHours().
    explicit Parser(const QString &text) : m_tokens(tokenize(text)) {}

    // The rules of the value, or the issue that stops the mapping.
    HoursIssue parse(std::vector<Rule> &rules)
    {
        // True only for the rule directly after a "," between rules. It is reset after each rule,
        // so in "A, B; C" only B adds to the days it names and C replaces them.
        bool additive = false;
        while (peek().kind != Token::End) {
            Rule rule;
            rule.additive = additive;
            if (const HoursIssue issue = parseRule(rule); issue != HoursIssue::None)
                return issue;
            rules.push_back(std::move(rule));
            additive = false;
            const Token &t = peek();
            if (t.kind == Token::Semicolon) {
                // Swallows runs such as ";;" and a trailing ";". A value that begins with ";" is
                // still refused, since parseRule() meets the semicolon first.
                while (peek().kind == Token::Semicolon)
                    ++m_at;
            } else if (t.kind == Token::Comma) {
                // parseRule() has already taken the commas between days and those before a number,
                // so this one joins two rules, as in "Mo 09:00-18:00, Sa 10:00-16:00".
                ++m_at;
                additive = true;
                if (peek().kind == Token::End)
                    return HoursIssue::Unreadable;
            } else if (t.kind == Token::Word && classify(t.word).kind == WordKind::Weekday) {
                // "Mo-Fr 10:00-19:00 Sa 10:00-17:00": a missing ";" between two rules.
            } else if (t.kind != Token::End) {
                // Anything else after a complete rule stops the parse with its reason: a quote
                // gives Comment, while "||" gives Unreadable.
                return issueAt(t);
            }
        }
        return rules.empty() ? HoursIssue::Unreadable : HoursIssue::None;
    }

private:
    const Token &peek(size_t ahead = 0) const
    {
        // Looking past the end yields the End token, so callers may peek ahead without checking
        // how many tokens are left.
        return m_tokens[std::min(m_at + ahead, m_tokens.size() - 1)];
    }

    // Why a token that is not the syntax stops the mapping.
    static HoursIssue issueAt(const Token &t)
    {
        switch (t.kind) {
        case Token::Quote:
            return HoursIssue::Comment;
        case Token::Plus:
            return HoursIssue::OpenEnd;
        case Token::Word:
            switch (classify(t.word).kind) {
            case WordKind::Sun:
                return HoursIssue::SunEvents;
            case WordKind::Date:
                return HoursIssue::Dates;
            case WordKind::PublicHoliday:
            case WordKind::SchoolHoliday:
                return HoursIssue::Holidays;
            default:
                return HoursIssue::Unreadable;
            }
        case Token::Number:
            // A four-digit number from 1900 to 2100 is taken for a year, so "2024 Mo-Fr
            // 09:00-18:00" is reported as Dates. "0900" has four digits but the value 900 and is
            // Unreadable.
            return t.hourDigits == 4 && t.hours >= 1900 && t.hours <= 2100 ? HoursIssue::Dates : HoursIssue::Unreadable;
        default:
            return HoursIssue::Unreadable;
        }
    }

    bool isSelectorWord(const Token &t) const
    {
        if (t.kind != Token::Word)
            return false;
        const WordKind k = classify(t.word).kind;
        return k == WordKind::Weekday || k == WordKind::PublicHoliday || k == WordKind::SchoolHoliday;
    }

    // "24/7" and the Russian "круглосуточно", alone or after days ("Sa-Su 24/7").
    bool takeRoundTheClock(Rule &rule)
    {
        // "24/7" arrives as three tokens. The digit counts exclude spellings such as "24/07". On a
        // mismatch nothing is consumed, so parseRule() can go on reading the same tokens as days
        // or times.
        if (peek().kind == Token::Number && peek().hours == 24 && peek().hourDigits == 2 && !peek().hasMinutes
            && peek(1).kind == Token::Slash && peek(2).kind == Token::Number && peek(2).hours == 7
            && peek(2).hourDigits == 1 && !peek(2).hasMinutes) {
            m_at += 3;
        } else if (peek().kind == Token::Word && classify(peek().word).kind == WordKind::RoundTheClock) {
            ++m_at;
        } else {
            return false;
        }
        // The same span that "00:00-24:00" gives, so both spellings compare equal when the days
        // are matched.
        rule.spans.push_back({ 0, kDay });
        return true;
    }

    // Reads optional days and holidays, then one of three bodies: round the clock, off, or a list
    // of spans. It stops at the first token that belongs to none of them and leaves the separator
    // to parse().
    HoursIssue parseRule(Rule &rule)
    {
        // Tried before the days because a bare "24/7" starts with a number and would otherwise be
        // read as a time span.
        if (takeRoundTheClock(rule))
            return HoursIssue::None;
        while (isSelectorWord(peek())) {
            rule.selector = true;
            const WordInfo first = classify(peek().word);
            // Any mention of school holidays stops the mapping, even "SH off", unlike "PH off",
            // which is only flagged.
            if (first.kind == WordKind::SchoolHoliday)
                return HoursIssue::Holidays;
            ++m_at;
            if (first.kind == WordKind::PublicHoliday) {
                rule.holidays = true;
            } else if (peek().kind == Token::Dash) {
                ++m_at;
                if (peek().kind != Token::Word || classify(peek().word).kind != WordKind::Weekday)
                    return issueAt(peek());
                const int last = classify(peek().word).weekday;
                ++m_at;
                // The day is set before the comparison, so both ends are included: "Fr-Mo" goes
                // through 4, 5, 6, 0 and gives bits 0x71, and "Mo-Mo" sets Monday alone.
                for (int d = first.weekday;; d = (d + 1) % 7) { // "Fr-Mo" wraps over the weekend
                    rule.days |= uint8_t(1u << d);
                    if (d == last)
                        break;
                }
            } else {
                rule.days |= uint8_t(1u << first.weekday);
            }
            // The comma is taken only when another day or holiday follows. In "Mo, 09:00-18:00" it
            // stays, is found where a number is needed, and makes the value Unreadable.
            if (peek().kind == Token::Comma && isSelectorWord(peek(1)))
                ++m_at;
            else
                break;
        }
        if (peek().kind == Token::Word && classify(peek().word).kind == WordKind::Date)
            return HoursIssue::Dates;
        if (rule.selector && peek().kind == Token::Colon) // "Mo-Fr: 09:00-18:00"
            ++m_at;
        if (rule.selector && takeRoundTheClock(rule))
            return HoursIssue::None;
        // Without a selector this closes the whole week, because the folding reads such a rule as
        // naming every day.
        if (peek().kind == Token::Word && classify(peek().word).kind == WordKind::Off) {
            ++m_at;
            rule.off = true;
            return HoursIssue::None;
        }
        if (peek().kind != Token::Number)
            return issueAt(peek());
        while (true) {
            Span span;
            if (const HoursIssue issue = parseSpan(span); issue != HoursIssue::None)
                return issue;
            rule.spans.push_back(span);
            // A comma continues the spans only before a number. In "Mo 09:00-13:00,Tu 10:00-14:00"
            // a word follows, so the comma is left for parse() to start an additive rule.
            if (peek().kind == Token::Comma && peek(1).kind == Token::Number)
                ++m_at;
            else
                break;
        }
        return HoursIssue::None;
    }

    // One time of day in minutes, or -1. Closing times may run up to 48:00.
    int parseTime(int maxHours)
    {
        // On failure m_at does not move, which lets parseSpan() ask issueAt() about the very token
        // that was refused. The digit count also shuts out numbers whose accumulation was cut
        // short.
        const Token &t = peek();
        if (t.kind != Token::Number || t.hourDigits > 2 || t.hours > maxHours || t.minutes > 59)
            return -1;
        if (t.hours == maxHours && t.minutes > 0)
            return -1;
        ++m_at;
        return t.hours * 60 + t.minutes;
    }

    // Reads "from-to" into minutes counted from the opening day's midnight. A resulting span is
    // never empty and never longer than a day; normalized() and the break calculation build on
    // that.
    HoursIssue parseSpan(Span &span)
    {
        const Token &first = peek();
        const int from = parseTime(23);
        if (from < 0)
            return issueAt(first);
        if (peek().kind == Token::Plus)
            return HoursIssue::OpenEnd;
        if (peek().kind != Token::Dash)
            return issueAt(peek());
        ++m_at;
        if (peek().kind == Token::Word)
            return issueAt(peek()); // "10:00-sunset"
        int to = parseTime(48);
        if (to < 0)
            return issueAt(peek());
        if (peek().kind == Token::Plus)
            return HoursIssue::OpenEnd;
        // "18:00-02:00" is 1080 and 120, so the end becomes 1560. "22:00-26:00" already has 1560
        // after 1320 and is left alone.
        if (to <= from)
            to += kDay; // past midnight
        // From midnight a full day is clear, so "00:00-00:00" passes as 0 to 1440. From any other
        // time, equal clock times are refused.
        if (to == from + kDay && from != 0)
            return HoursIssue::Unreadable; // "10:00-10:00" says nothing clear
        // Possible only with closing hours above 24: "08:00-40:00" ends at 2400, past 480 + 1440 =
        // 1920.
        if (to > from + kDay)
            return HoursIssue::TooManySpans;
        span = { from, to };
        return HoursIssue::None;
    }

    std::vector<Token> m_tokens;
    size_t m_at = 0;
};

// Sorted spans with the overlapping and touching ones joined.
std::vector<Span> normalized(std::vector<Span> spans)
{
    // Sorting by start lets one pass compare each span with the last one kept. 09:00-13:00 and
    // 13:00-18:00 become 09:00-18:00; the maximum keeps the later end when one span lies inside
    // another.
    std::sort(spans.begin(), spans.end(), [](const Span &a, const Span &b) { return a.from < b.from; });
    std::vector<Span> out;
    for (const Span &s : spans) {
        if (!out.empty() && s.from <= out.back().to)
            out.back().to = std::max(out.back().to, s.to);
        else
            out.push_back(s);
    }
    return out;
}

// Starts from a fresh OsmHours, so nothing half-filled by parseOpeningHours() leaks out: times
// stay -1, the day flags false and publicHolidaysIgnored false, even if a "PH off" was met.
OsmHours asText(const QString &value, HoursIssue issue)
{
    OsmHours h;
    h.outcome = HoursOutcome::Text;
    h.issue = issue;
    h.text = value;
    return h;
}

} // namespace

QString OsmHours::clock(int minutes)
{
    if (minutes < 0)
        return QString();
    // Wraps minutes past midnight: 1560 gives "02:00" and 1440 gives "00:00".
    minutes %= kDay;
    return QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

std::array<std::optional<bool>, 7> OsmHours::dayFields() const
{
    // Unless the hours are mapped, all seven fields stay unset, which keeps "unknown" apart from
    // false, a day off.
    std::array<std::optional<bool>, 7> fields;
    if (mapped())
        for (size_t d = 0; d < 7; ++d)
            fields[d] = days[d];
    return fields;
}

// Works in three steps: parse the value into rules, fold them in written order into spans per
// weekday, then check that all open days share one set of spans that fits the fields. A failure at
// any step returns the whole value as text with its reason.
OsmHours parseOpeningHours(const QString &value)
{
    const QString text = value.trimmed();
    if (text.isEmpty())
        return {};
    std::vector<Rule> rules;
    if (const HoursIssue issue = Parser(text).parse(rules); issue != HoursIssue::None)
        return asText(text, issue);

    // Fold the rules into one week: a rule joined by ";" replaces the days it names, one joined by
    // "," adds to them. A rule without days names every day.
    OsmHours h;
    // Indexed from Monday. A day that no rule names stays empty and ends up as a day off, just
    // like one marked "off".
    std::array<std::vector<Span>, 7> week;
    std::vector<Span> holidaySpans;
    // Hours given for PH are gathered from all rules and judged only after the week is known.
    // "Mo-Su,PH 10:00-20:00" can be mapped, while "Mo-Fr,PH 10:00-20:00" stays text because the
    // weekend is closed.
    bool holidayHours = false;
    for (const Rule &rule : rules) {
        if (rule.holidays) {
            if (rule.off) {
                h.publicHolidaysIgnored = true;
            } else {
                holidayHours = true;
                holidaySpans.insert(holidaySpans.end(), rule.spans.begin(), rule.spans.end());
            }
        }
        // Testing selector rather than days matters for "PH off": its day bits are 0, and reading
        // that as "no days named" would close the whole week.
        const uint8_t days = rule.selector ? rule.days : kAllDays;
        for (size_t d = 0; d < 7; ++d) {
            if (!(days & (1u << d)))
                continue;
            // Checked before additive, so an off rule clears its days whichever separator came
            // before it.
            if (rule.off)
                week[d].clear();
            else if (rule.additive)
                week[d].insert(week[d].end(), rule.spans.begin(), rule.spans.end());
            else
                week[d] = rule.spans;
        }
    }

    std::vector<Span> shared;
    bool anyOpen = false;
    for (size_t d = 0; d < 7; ++d) {
        // Spans are normalized before the comparison, so days written differently but open at the
        // same times match: "09:00-13:00,13:00-18:00" equals "09:00-18:00".
        week[d] = normalized(std::move(week[d]));
        h.days[d] = !week[d].empty();
        if (week[d].empty())
            continue;
        // The first open day sets the pattern that later open days must equal; closed days are
        // skipped and do not count as a difference.
        if (!anyOpen)
            shared = week[d];
        else if (week[d] != shared)
            return asText(text, HoursIssue::DiffersByDay);
        anyOpen = true;
    }
    // Holiday hours can be held only when they are every day's hours and every day is open.
    if (holidayHours
        && (normalized(holidaySpans) != shared || std::find(h.days.begin(), h.days.end(), false) != h.days.end()))
        return asText(text, HoursIssue::Holidays);
    h.outcome = HoursOutcome::Mapped;
    // With every day off the result is still Mapped: all day flags are false and the times stay
    // -1. Past this point shared has at least one span, so front() and back() may be used.
    if (!anyOpen)
        return h;
    // Two spans can also stretch too far: "10:00-12:00,22:00-11:00" runs from 600 to 2100, which
    // is 1500 minutes and more than one opening and closing time can express.
    if (shared.size() > 2 || shared.back().to - shared.front().from > kDay)
        return asText(text, HoursIssue::TooManySpans);
    h.start = shared.front().from;
    const int close = shared.back().to;
    // A full day would wrap to end 0, equal to its start, so it is stored as 1439 (23:59). Other
    // closings wrap: 1560 becomes 120, and "18:00-24:00" ends at 0.
    h.end = h.start == 0 && close == kDay ? kDay - 1 : close % kDay;
    if (shared.size() == 2) {
        // The break is the gap between the two spans: "09:00-13:00,14:00-18:00" gives start 540,
        // end 1080 and break 780 to 840.
        h.breakStart = shared.front().to % kDay;
        h.breakEnd = shared.back().from % kDay;
    }
    return h;
}

QString issueText(HoursIssue issue)
{
    switch (issue) {
    case HoursIssue::None:
        return QString();
    case HoursIssue::DiffersByDay:
        return QStringLiteral("часы различаются по дням");
    case HoursIssue::TooManySpans:
        return QStringLiteral("больше двух промежутков в день");
    case HoursIssue::Dates:
        return QStringLiteral("месяцы, даты или недели");
    case HoursIssue::Holidays:
        return QStringLiteral("особые часы в праздники");
    case HoursIssue::Comment:
        return QStringLiteral("комментарий");
    case HoursIssue::SunEvents:
        return QStringLiteral("восход или закат");
    case HoursIssue::OpenEnd:
        return QStringLiteral("время закрытия не указано");
    case HoursIssue::Unreadable:
        return QStringLiteral("запись не разобрана");
    }
    // Reached only by a value outside the enum; a new HoursIssue needs its own case above or the
    // summary shows an empty reason.
    return QString();
}

QString cardText(const QString &value)
{
    // Every alternative of the pattern below needs an entry here. A match without one would be
    // replaced by an empty string and vanish from the card.
    static const QHash<QString, QString> words = {
        { QStringLiteral("Mo"), QStringLiteral("Пн") }, { QStringLiteral("Tu"), QStringLiteral("Вт") },
        { QStringLiteral("We"), QStringLiteral("Ср") }, { QStringLiteral("Th"), QStringLiteral("Чт") },
        { QStringLiteral("Fr"), QStringLiteral("Пт") }, { QStringLiteral("Sa"), QStringLiteral("Сб") },
        { QStringLiteral("Su"), QStringLiteral("Вс") }, { QStringLiteral("PH"), QStringLiteral("праздники") },
        { QStringLiteral("SH"), QStringLiteral("школьные каникулы") }, { QStringLiteral("off"), QStringLiteral("выходной") },
        { QStringLiteral("closed"), QStringLiteral("выходной") }, { QStringLiteral("24/7"), QStringLiteral("круглосуточно") },
    };
    // Case-sensitive and limited to whole words, so "Monday" and "mo" stay as written; the digit
    // checks keep "24/7" from matching inside "124/7" or "24/70".
    static const QRegularExpression word(QStringLiteral("\\b(?:Mo|Tu|We|Th|Fr|Sa|Su|PH|SH|off|closed)\\b|(?<![0-9])24/7(?![0-9])"));
    const QString text = value.trimmed();
    QString out;
    // Even pieces lie outside quotes, odd ones are comments.
    const QStringList pieces = text.split(u'"');
    // The quotes lost in the split are put back before each later piece. If a quote is never
    // closed, the rest of the value counts as a comment and is not translated.
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            out += u'"';
        if (i % 2) {
            out += pieces[i];
            continue;
        }
        // End of the part already copied. Each match adds the text before it, then its
        // translation; what follows the last match is added after the loop, as is the whole piece
        // if nothing matched.
        qsizetype from = 0;
        for (auto it = word.globalMatch(pieces[i]); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            out += QStringView(pieces[i]).mid(from, m.capturedStart() - from);
            out += words.value(m.captured());
            from = m.capturedEnd();
        }
        out += QStringView(pieces[i]).mid(from);
    }
    return out;
}

} // namespace osmdir
