/*
 * Turns the contents page of a help document into a flat list of entries with nesting levels, and
 * decodes page bytes into text. parseContents scans the tags one by one: list tags move the depth,
 * an object tag starts an entry, its param tags fill it and the closing tag stores it.
 */
#include "ChmContents.h"

#include "Cp1251.h"

#include <QRegularExpression>

namespace chm {

namespace {

constexpr int kMaxLevel = 32;

// The value of attribute `name` inside one tag's text ("<param name=\"Name\" value=\"x\">").
QString attribute(const QString &tag, const QString &name)
{
    static const QRegularExpression pattern(
        QStringLiteral("([A-Za-z_:-]+)\\s*=\\s*(\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"));
    for (auto it = pattern.globalMatch(tag); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(1).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // One of these groups takes part in a match: the double-quoted, single-quoted or bare
        // value. Testing the start, not the text, lets an empty quoted value count as found.
        for (int group : {3, 4, 5})
            if (m.capturedStart(group) >= 0)
                return m.captured(group);
        return QString();
    }
    return QString();
}

QString unescape(QString text)
{
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    // The ampersand comes last; done earlier, an escaped ampersand followed by "lt;" would be
    // unescaped twice.
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

} // namespace

std::vector<ContentsEntry> parseContents(const QString &html)
{
    std::vector<ContentsEntry> entries;
    int depth = 0;
    bool inObject = false;
    bool sitemap = false;
    ContentsEntry current;
    for (qsizetype at = html.indexOf(QLatin1Char('<')); at >= 0; at = html.indexOf(QLatin1Char('<'), at + 1)) {
        const qsizetype end = html.indexOf(QLatin1Char('>'), at);
        if (end < 0)
            break;
        const QString tag = html.mid(at + 1, end - at - 1).trimmed();
        const QString word = tag.section(QRegularExpression(QStringLiteral("\\s")), 0, 0).toLower();
        if (word == QLatin1String("ul")) {
            ++depth;
        } else if (word == QLatin1String("/ul")) {
            // A stray closing tag cannot take the depth below 0.
            depth = std::max(0, depth - 1);
        } else if (word == QLatin1String("object")) {
            inObject = true;
            sitemap = attribute(tag, QStringLiteral("type")).compare(QLatin1String("text/sitemap"), Qt::CaseInsensitive)
                == 0;
            current = ContentsEntry();
        } else if (word == QLatin1String("param") && inObject) {
            const QString name = attribute(tag, QStringLiteral("name"));
            const QString value = unescape(attribute(tag, QStringLiteral("value")));
            if (name.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0 && current.name.isEmpty())
                current.name = value;
            else if (name.compare(QLatin1String("Local"), Qt::CaseInsensitive) == 0 && current.local.isEmpty())
                current.local = value;
        } else if (word == QLatin1String("/object") && inObject) {
            inObject = false;
            if (sitemap && !current.name.isEmpty()) {
                // Entries of the outermost list have depth 1 and get level 0; those nested deeper
                // than the limit are kept at level 32.
                current.level = std::clamp(depth - 1, 0, kMaxLevel);
                entries.push_back(current);
            }
        }
        at = end;
    }
    return entries;
}

QString decodePage(const QByteArray &bytes)
{
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*[\"']?([A-Za-z0-9_-]+)"),
        QRegularExpression::CaseInsensitiveOption);
    // Latin-1 maps each byte to one character, so the ASCII declaration can be found before the
    // encoding is known. One beyond the first 2048 bytes is not seen, and the page is then taken
    // as CP1251.
    const QRegularExpressionMatch m = charset.match(QString::fromLatin1(bytes.left(2048)));
    if (m.hasMatch() && m.captured(1).compare(QLatin1String("utf-8"), Qt::CaseInsensitive) == 0)
        return QString::fromUtf8(bytes);
    return cp1251::decode(bytes);
}

} // namespace chm
