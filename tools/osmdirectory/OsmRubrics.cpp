// OsmRubrics: reading the mapping file and filing tags under its categories.

#include "OsmRubrics.h"

#include <QFile>

#include <algorithm>

// The resource lives in a static library: it is registered on first use, outside any namespace.
static void initRubricResource()
{
    Q_INIT_RESOURCE(osmrubrics);
}

namespace osmdir {

namespace {

// Only the first item of a semicolon list counts, so "bakery; pastry" gives "bakery". A missing
// tag, an empty value and a value that starts with ';' all give an empty string, which the callers
// take as no value.
QString firstValue(const QString &value)
{
    return value.section(u';', 0, 0).trimmed();
}

} // namespace

OsmRubrics OsmRubrics::builtIn(QStringList *errors)
{
    // The ":/osm/" path resolves only after registration, so this has to come before the open.
    initRubricResource();
    QFile file(QStringLiteral(":/osm/osm-rubrics.tsv"));
    if (!file.open(QIODevice::ReadOnly)) {
        if (errors)
            errors->append(QStringLiteral("нет встроенного файла рубрик"));
        return {};
    }
    // parse() appends to its list without a null check, so a caller that wants no messages still
    // needs a real list behind the pointer.
    QStringList ignored;
    return parse(file.readAll(), errors ? errors : &ignored);
}

// Goes through the lines once, then makes the checks that need the whole text. `errors` must not
// be null. The @keys line has to stand above the tag lines, because each tag is checked against
// the keys read so far.
OsmRubrics OsmRubrics::parse(const QByteArray &text, QStringList *errors)
{
    OsmRubrics r;
    QHash<QString, int> sectionIndex;
    QHash<QString, int> rubricIndex;
    QHash<QString, int> tagLines;      // the whole tag with its conditions -> its line
    std::vector<int> sectionFirstUse;  // the line that first named each section
    std::vector<QStringList> words;    // per rubric
    auto error = [&](int line, const QString &message) {
        errors->append(QStringLiteral("строка %1: %2").arg(line).arg(message));
    };
    // Adds a section at its first mention, whether by a "*" line or by a category, so the two may
    // come in either order. Until the "*" line is read its synonyms stay empty, and the check
    // after the loop relies on that.
    auto sectionOf = [&](const QString &name, int line) {
        auto it = sectionIndex.find(name);
        if (it != sectionIndex.end())
            return *it;
        r.m_sections.push_back({ name, QString() });
        sectionFirstUse.push_back(line);
        return *sectionIndex.insert(name, int(r.m_sections.size()) - 1);
    };

    const QStringList lines = QString::fromUtf8(text).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int n = int(i) + 1;
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // Splits the untrimmed line: trimming first would drop a leading or trailing tab, and with
        // it an empty field that belongs in the count.
        QStringList fields = lines[i].split(u'\t');
        for (QString &f : fields)
            f = f.trimmed();
        if (fields[0] == u"@keys") {
            if (fields.size() != 2 || !r.m_keys.isEmpty()) {
                error(n, QStringLiteral("строка @keys должна быть одна, с ключами через пробел"));
                continue;
            }
            r.m_keys = fields[1].split(u' ', Qt::SkipEmptyParts);
            r.m_keys.removeDuplicates();
            continue;
        }
        if (fields.size() != 3) {
            error(n, QStringLiteral("ожидались три поля через табуляцию"));
            continue;
        }
        QStringList synonyms;
        for (const QString &w : fields[2].split(u','))
            if (!w.trimmed().isEmpty())
                synonyms.append(w.trimmed());
        if (synonyms.isEmpty()) {
            error(n, QStringLiteral("нет синонимов"));
            continue;
        }
        if (fields[0] == u"*") {
            const int s = sectionOf(fields[1], n);
            if (!r.m_sections[size_t(s)].synonyms.isEmpty())
                error(n, QStringLiteral("раздел «%1» уже описан").arg(fields[1]));
            else
                r.m_sections[size_t(s)].synonyms = synonyms.join(QStringLiteral(", "));
            continue;
        }
        Line entry;
        QString first;
        bool sound = true;
        // The first pair becomes the lookup key and the others become conditions: "a=1&b=2" is
        // filed under "a=1" and asks for b to be 2. The split is at the first '=', so a value may
        // itself contain one.
        for (const QString &part : fields[0].split(u'&')) {
            const qsizetype eq = part.indexOf(u'=');
            const QString key = part.left(eq).trimmed();
            const QString value = part.mid(eq + 1).trimmed();
            if (eq <= 0 || key.isEmpty() || value.isEmpty()) {
                sound = false;
                break;
            }
            if (first.isEmpty())
                first = key + u'=' + value;
            else
                entry.conditions.emplace_back(key, value);
        }
        if (!sound) {
            error(n, QStringLiteral("тег «%1» не в виде ключ=значение").arg(fields[0]));
            continue;
        }
        // Only the first pair's key must be listed, since rubricOf() looks lines up by those keys
        // alone; a condition may use any key.
        if (!r.m_keys.contains(first.section(u'=', 0, 0))) {
            error(n, QStringLiteral("ключа тега «%1» нет в строке @keys").arg(fields[0]));
            continue;
        }
        const QStringList category = fields[1].split(QStringLiteral(" / "));
        if (category.size() != 2 || category[0].trimmed().isEmpty() || category[1].trimmed().isEmpty()) {
            error(n, QStringLiteral("рубрика «%1» не в виде «Раздел / Рубрика»").arg(fields[1]));
            continue;
        }
        // The whole field is compared, so one tag may recur with different conditions. Lines
        // rejected above never reach the insert and so do not count as seen.
        if (const auto seen = tagLines.constFind(fields[0]); seen != tagLines.cend()) {
            error(n, QStringLiteral("тег «%1» уже был в строке %2").arg(fields[0]).arg(*seen));
            continue;
        }
        tagLines.insert(fields[0], n);
        const QString path = category[0].trimmed() + QStringLiteral(" / ") + category[1].trimmed();
        int rubric = rubricIndex.value(path, -1);
        if (rubric < 0) {
            // `words` grows together with m_rubrics, so one index serves both.
            r.m_rubrics.push_back({ sectionOf(category[0].trimmed(), n), category[1].trimmed(), QString() });
            words.emplace_back();
            rubric = int(r.m_rubrics.size()) - 1;
            rubricIndex.insert(path, rubric);
        }
        for (const QString &w : synonyms)
            if (!words[size_t(rubric)].contains(w))
                words[size_t(rubric)].append(w);
        entry.rubric = rubric;
        r.m_lines[first].push_back(std::move(entry));
        ++r.m_tagCount;
    }

    if (r.m_keys.isEmpty())
        errors->append(QStringLiteral("нет строки @keys"));
    for (size_t s = 0; s < r.m_sections.size(); ++s)
        if (r.m_sections[s].synonyms.isEmpty())
            error(sectionFirstUse[s], QStringLiteral("у раздела «%1» нет строки *").arg(r.m_sections[s].name));
    for (size_t k = 0; k < r.m_rubrics.size(); ++k) {
        r.m_rubrics[k].synonyms = words[k].join(QStringLiteral(", "));
        // Text that is too long is reported but kept whole.
        if (r.m_rubrics[k].synonyms.size() > kMaxSynonymLength)
            errors->append(QStringLiteral("синонимы рубрики «%1» длиннее %2 знаков").arg(r.path(int(k))).arg(kMaxSynonymLength));
    }
    // rubricOf() takes the first line that is met, and a line without conditions is always met, so
    // it must come last: condition counts 0, 2, 1 become 2, 1, 0. The stable sort leaves equal
    // counts in file order.
    for (auto &entries : r.m_lines)
        std::stable_sort(entries.begin(), entries.end(),
            [](const Line &a, const Line &b) { return a.conditions.size() > b.conditions.size(); });
    return r;
}

QString OsmRubrics::path(int rubric) const
{
    // Accepts the -1 of rubricOf() and gives an empty string for it.
    if (rubric < 0 || size_t(rubric) >= m_rubrics.size())
        return QString();
    const Rubric &r = m_rubrics[size_t(rubric)];
    return m_sections[size_t(r.section)].name + QStringLiteral(" / ") + r.name;
}

int OsmRubrics::rubricOf(const OsmTags &tags) const
{
    for (const QString &key : m_keys) {
        const QString value = firstValue(tags.value(key));
        if (value.isEmpty())
            continue;
        const auto it = m_lines.constFind(key + u'=' + value);
        // A value without a line does not end the search; a later key may still give the category,
        // as it may when no line's conditions are met.
        if (it == m_lines.cend())
            continue;
        for (const Line &line : *it) {
            const bool met = std::all_of(line.conditions.begin(), line.conditions.end(),
                [&](const auto &c) { return firstValue(tags.value(c.first)) == c.second; });
            if (met)
                return line.rubric;
        }
    }
    return -1;
}

bool OsmRubrics::isPlaceOfInterest(const OsmTags &tags) const
{
    // Weaker than rubricOf(): a value that has no line counts too.
    return std::any_of(m_keys.begin(), m_keys.end(), [&](const QString &key) { return !firstValue(tags.value(key)).isEmpty(); });
}

QStringList OsmRubrics::unmappedTags(const OsmTags &tags) const
{
    QStringList out;
    if (rubricOf(tags) >= 0)
        return out;
    // With no category found, no listed key led to a match, so each one that has a value is
    // reported without another lookup. That includes a pair whose lines all have unmet conditions.
    for (const QString &key : m_keys) {
        const QString value = firstValue(tags.value(key));
        if (!value.isEmpty())
            out.append(key + u'=' + value);
    }
    return out;
}

} // namespace osmdir
