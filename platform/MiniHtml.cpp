#include "MiniHtml.h"

#include "PictureContainer.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>
#include <cmath>
#include <vector>

namespace minihtml {
namespace {

// The style of one run of text, after every state change up to it.
struct RunStyle {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    QColor color;
    int pointSize = 0; // 0 = the cell's default size
    QString face;
    QString href; // empty = not inside an anchor

    bool operator==(const RunStyle &o) const
    {
        return bold == o.bold && italic == o.italic && underline == o.underline && strike == o.strike
            && color == o.color && pointSize == o.pointSize && face == o.face && href == o.href;
    }
};

enum class ItemKind { BlockStart, Text, LineBreak, Image };

// One element of a parsed text: a paragraph start (with its alignment), a run of text, a line
// break or a picture reference with its raw size attributes.
struct Item {
    ItemKind kind = ItemKind::Text;
    QString text; // run text, or the picture's name
    RunStyle style;
    Qt::Alignment align = Qt::AlignLeft; // BlockStart only
    QString width, height;               // Image only, as written
};

struct FontState {
    QColor color;
    int pointSize = 0;
    QString face;
};

struct Attribute {
    QString name; // lower case
    QString value;
};

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f';
}

bool isNameChar(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

QString attributeValue(const std::vector<Attribute> &attributes, QLatin1String name, bool *found = nullptr)
{
    for (const Attribute &a : attributes) {
        if (a.name == name) {
            if (found)
                *found = true;
            return a.value;
        }
    }
    if (found)
        *found = false;
    return QString();
}

QColor parseColor(QString value)
{
    value = value.trimmed();
    if (value.isEmpty())
        return QColor();
    if (value.startsWith(QLatin1String("cl"), Qt::CaseInsensitive) && value.size() > 2)
        value = value.mid(2); // component-library colour names: clRed, clNavy, ...
    QColor c = QColor::fromString(value);
    if (!c.isValid() && value.size() == 6 && !value.startsWith(u'#'))
        c = QColor::fromString(QLatin1Char('#') + value);
    return c;
}

// Alignment of <p align=...>; left for anything unknown.
Qt::Alignment parseAlign(const QString &value)
{
    const QString v = value.trimmed().toLower();
    if (v == QLatin1String("center") || v == QLatin1String("middle"))
        return Qt::AlignHCenter;
    if (v == QLatin1String("right"))
        return Qt::AlignRight;
    if (v == QLatin1String("justify"))
        return Qt::AlignJustify;
    return Qt::AlignLeft;
}

// Decodes one entity starting at text[pos] == '&'; advances pos past it. Unknown or unterminated
// entities stay literal text.
QString decodeEntity(const QString &text, qsizetype &pos)
{
    const qsizetype semi = text.indexOf(u';', pos + 1);
    if (semi < 0 || semi - pos > 10) {
        ++pos;
        return QStringLiteral("&");
    }
    const QString name = text.mid(pos + 1, semi - pos - 1);
    QString out;
    if (name.startsWith(u'#')) {
        bool ok = false;
        const uint code = (name.size() > 1 && (name[1] == u'x' || name[1] == u'X')) ? name.mid(2).toUInt(&ok, 16)
                                                                                 : name.mid(1).toUInt(&ok, 10);
        if (ok && code > 0 && code <= 0x10FFFF && QChar::isPrint(char32_t(code)))
            out = QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
        else if (ok && code == 9)
            out = QStringLiteral(" ");
    } else {
        static const struct {
            const char *name;
            char16_t ch;
        } table[] = {{"nbsp", 0x00A0}, {"amp", u'&'},     {"lt", u'<'},      {"gt", u'>'},      {"quot", u'"'},
                     {"apos", u'\''},  {"laquo", 0x00AB}, {"raquo", 0x00BB}, {"ndash", 0x2013}, {"mdash", 0x2014},
                     {"copy", 0x00A9}, {"reg", 0x00AE},   {"deg", 0x00B0},   {"hellip", 0x2026}, {"bull", 0x2022}};
        const QString lower = name.toLower();
        for (const auto &e : table) {
            if (lower == QLatin1String(e.name)) {
                out = QChar(e.ch);
                break;
            }
        }
    }
    if (out.isEmpty()) {
        ++pos;
        return QStringLiteral("&");
    }
    pos = semi + 1;
    return out;
}

// Finds the '>' that ends the tag opened at text[start] == '<', honouring quoted attribute values;
// falls back to the first '>' when a quote is never closed. -1 = no end.
qsizetype tagEnd(const QString &text, qsizetype start)
{
    QChar quote;
    bool afterEquals = false;
    for (qsizetype i = start + 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'>')
            return i;
        if (c == u'=') {
            afterEquals = true;
        } else if ((c == u'"' || c == u'\'') && afterEquals) {
            quote = c;
            afterEquals = false;
        } else if (!isBlank(c)) {
            afterEquals = false;
        }
    }
    return text.indexOf(u'>', start + 1);
}

// Splits the inside of a tag (between '<' and '>') into its name, closing flag and attributes.
void parseTag(QStringView tag, QString &name, bool &closing, std::vector<Attribute> &attributes)
{
    qsizetype i = 0;
    const qsizetype n = tag.size();
    auto skipBlanks = [&] {
        while (i < n && isBlank(tag[i]))
            ++i;
    };
    skipBlanks();
    closing = false;
    if (i < n && tag[i] == u'/') {
        closing = true;
        ++i;
        skipBlanks();
    }
    const qsizetype nameStart = i;
    while (i < n && isNameChar(tag[i]))
        ++i;
    name = tag.mid(nameStart, i - nameStart).toString().toLower();
    attributes.clear();
    while (i < n) {
        skipBlanks();
        if (i < n && tag[i] == u'/') {
            ++i;
            continue;
        }
        const qsizetype attrStart = i;
        while (i < n && !isBlank(tag[i]) && tag[i] != u'=' && tag[i] != u'/')
            ++i;
        if (i == attrStart) {
            if (i < n && tag[i] == u'=')
                ++i; // a stray '='
            continue;
        }
        Attribute a;
        a.name = tag.mid(attrStart, i - attrStart).toString().toLower();
        skipBlanks();
        if (i < n && tag[i] == u'=') {
            ++i;
            skipBlanks();
            if (i < n && (tag[i] == u'"' || tag[i] == u'\'')) {
                const QChar quote = tag[i++];
                const qsizetype valueStart = i;
                while (i < n && tag[i] != quote)
                    ++i;
                a.value = tag.mid(valueStart, i - valueStart).toString();
                if (i < n)
                    ++i;
            } else {
                const qsizetype valueStart = i;
                while (i < n && !isBlank(tag[i]))
                    ++i;
                a.value = tag.mid(valueStart, i - valueStart).toString();
            }
        }
        attributes.push_back(std::move(a));
    }
}

// Turns a dialect text into items. Every tag is a state change; text runs carry the state in
// force where they stand. White space is collapsed as HTML does (none at a line's start).
class Parser
{
public:
    std::vector<Item> parse(const QString &text)
    {
        qsizetype pos = 0;
        const qsizetype n = text.size();
        QString pendingText;
        while (pos < n) {
            const QChar c = text[pos];
            if (c == u'<' && pos + 1 < n && (text[pos + 1].isLetter() || text[pos + 1] == u'/' || text[pos + 1] == u'!')) {
                if (text.mid(pos, 4) == QLatin1String("<!--")) {
                    flushText(pendingText);
                    const qsizetype end = text.indexOf(QLatin1String("-->"), pos + 4);
                    pos = end < 0 ? n : end + 3;
                    continue;
                }
                const qsizetype end = tagEnd(text, pos);
                if (end > pos) {
                    flushText(pendingText);
                    handleTag(QStringView(text).mid(pos + 1, end - pos - 1));
                    pos = end + 1;
                    continue;
                }
            }
            if (c == u'&') {
                pendingText += decodeEntity(text, pos);
                continue;
            }
            pendingText += c;
            ++pos;
        }
        flushText(pendingText);
        return std::move(m_items);
    }

private:
    RunStyle currentStyle() const
    {
        RunStyle s;
        s.bold = m_bold > 0;
        s.italic = m_italic > 0;
        s.underline = m_underline > 0;
        s.strike = m_strike > 0;
        if (!m_fonts.empty()) {
            s.color = m_fonts.back().color;
            s.pointSize = m_fonts.back().pointSize;
            s.face = m_fonts.back().face;
        }
        s.href = m_href;
        return s;
    }

    // Opens a paragraph if none is open or one was ended; called before any content.
    void openBlock()
    {
        if (m_blockOpen && !m_blockEnded)
            return;
        Item item;
        item.kind = ItemKind::BlockStart;
        item.align = m_nextAlign;
        m_items.push_back(std::move(item));
        m_blockOpen = true;
        m_blockEnded = false;
        m_atLineStart = true;
        m_nextAlign = Qt::AlignLeft;
    }

    // Ends the open paragraph softly: the next content starts a new one; no empty paragraph.
    void endBlock(Qt::Alignment nextAlign)
    {
        if (m_blockOpen)
            m_blockEnded = true;
        m_nextAlign = nextAlign;
    }

    // A blank may stand before new text only inside an open line that does not end in one.
    bool blankAllowed() const { return m_blockOpen && !m_blockEnded && !m_atLineStart && !m_lastWasSpace; }

    void flushText(QString &raw)
    {
        if (raw.isEmpty())
            return;
        QString collapsed;
        collapsed.reserve(raw.size());
        bool space = false;
        for (QChar c : std::as_const(raw)) {
            if (isBlank(c)) {
                space = true;
                continue;
            }
            if (space && (!collapsed.isEmpty() || blankAllowed()))
                collapsed += u' ';
            space = false;
            collapsed += c;
        }
        raw.clear();
        if (collapsed.isEmpty()) {
            if (space && blankAllowed())
                appendText(QStringLiteral(" "));
            return;
        }
        openBlock();
        if (space)
            collapsed += u' ';
        appendText(collapsed);
    }

    void appendText(const QString &text)
    {
        const RunStyle style = currentStyle();
        if (!m_items.empty() && m_items.back().kind == ItemKind::Text && m_items.back().style == style) {
            m_items.back().text += text;
        } else {
            Item item;
            item.kind = ItemKind::Text;
            item.text = text;
            item.style = style;
            m_items.push_back(std::move(item));
        }
        m_atLineStart = false;
        m_lastWasSpace = text.endsWith(u' ');
    }

    void handleTag(QStringView inside)
    {
        QString name;
        bool closing = false;
        parseTag(inside, name, closing, m_attributes);
        auto counter = [&](int &value) {
            value = closing ? qMax(0, value - 1) : value + 1;
        };
        if (name == QLatin1String("b") || name == QLatin1String("strong")) {
            counter(m_bold);
        } else if (name == QLatin1String("i") || name == QLatin1String("em")) {
            counter(m_italic);
        } else if (name == QLatin1String("u")) {
            counter(m_underline);
        } else if (name == QLatin1String("s") || name == QLatin1String("strike")) {
            counter(m_strike);
        } else if (name == QLatin1String("font")) {
            if (closing) {
                if (!m_fonts.empty())
                    m_fonts.pop_back();
                return;
            }
            FontState f = m_fonts.empty() ? FontState() : m_fonts.back();
            bool found = false;
            const QColor color = parseColor(attributeValue(m_attributes, QLatin1String("color"), &found));
            if (found && color.isValid())
                f.color = color;
            const int size = fontPointSize(attributeValue(m_attributes, QLatin1String("size")));
            if (size > 0)
                f.pointSize = size;
            const QString face = attributeValue(m_attributes, QLatin1String("face"), &found).trimmed();
            if (found && !face.isEmpty())
                f.face = face;
            m_fonts.push_back(std::move(f));
        } else if (name == QLatin1String("a")) {
            if (closing) {
                m_href.clear();
                return;
            }
            bool found = false;
            const QString href = attributeValue(m_attributes, QLatin1String("href"), &found);
            if (found)
                m_href = href;
        } else if (name == QLatin1String("br")) {
            openBlock();
            Item item;
            item.kind = ItemKind::LineBreak;
            item.style = currentStyle();
            m_items.push_back(std::move(item));
            m_atLineStart = true;
            m_lastWasSpace = false;
        } else if (name == QLatin1String("p") || name == QLatin1String("div")) {
            endBlock(closing ? Qt::AlignLeft : parseAlign(attributeValue(m_attributes, QLatin1String("align"))));
        } else if (name == QLatin1String("center")) {
            endBlock(closing ? Qt::AlignLeft : Qt::AlignHCenter);
        } else if (name == QLatin1String("img") && !closing) {
            bool found = false;
            const QString src = attributeValue(m_attributes, QLatin1String("src"), &found).trimmed();
            if (!found || src.isEmpty())
                return;
            openBlock();
            Item item;
            item.kind = ItemKind::Image;
            item.text = src;
            item.style = currentStyle();
            item.width = attributeValue(m_attributes, QLatin1String("width")).trimmed();
            item.height = attributeValue(m_attributes, QLatin1String("height")).trimmed();
            m_items.push_back(std::move(item));
            m_atLineStart = false;
            m_lastWasSpace = false;
        }
        // Anything else (html, body, span, hr, table, stray closers) changes nothing.
    }

    std::vector<Item> m_items;
    std::vector<Attribute> m_attributes; // kept to reuse its allocation
    std::vector<FontState> m_fonts;
    QString m_href;
    int m_bold = 0, m_italic = 0, m_underline = 0, m_strike = 0;
    bool m_blockOpen = false;
    bool m_blockEnded = false;
    bool m_atLineStart = true;
    bool m_lastWasSpace = false;
    Qt::Alignment m_nextAlign = Qt::AlignLeft;
};

void appendEscaped(QString &out, QStringView text, bool inAttribute)
{
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        case u'"':
            out += inAttribute ? QLatin1String("&quot;") : QLatin1String("\"");
            break;
        case 0x00A0:
            out += QLatin1String("&nbsp;");
            break;
        default:
            out += c;
        }
    }
}

// Size in pixels of one picture dimension attribute; `full` is what 100% means (0 = unknown).
int dimension(const QString &value, int full, bool *given)
{
    *given = false;
    if (value.isEmpty())
        return 0;
    QString v = value;
    bool percent = false;
    if (v.endsWith(u'%')) {
        percent = true;
        v.chop(1);
    } else if (v.endsWith(QLatin1String("px"), Qt::CaseInsensitive)) {
        v.chop(2);
    }
    bool ok = false;
    const double number = v.trimmed().toDouble(&ok);
    if (!ok || number <= 0 || number > 100000)
        return 0;
    if (percent) {
        if (full <= 0)
            return 0;
        *given = true;
        return qMax(1, int(std::lround(full * number / 100.0)));
    }
    *given = true;
    return qMax(1, int(std::lround(number)));
}

QString spanStyle(const RunStyle &s)
{
    QString css;
    if (s.bold)
        css += QLatin1String("font-weight:bold;");
    if (s.italic)
        css += QLatin1String("font-style:italic;");
    if (s.underline || s.strike || !s.href.isEmpty()) {
        css += QLatin1String("text-decoration:");
        if (s.underline || !s.href.isEmpty())
            css += QLatin1String(" underline");
        if (s.strike)
            css += QLatin1String(" line-through");
        css += u';';
    }
    QColor color = s.color;
    if (!color.isValid() && !s.href.isEmpty())
        color = QColor(0, 0, 255); // anchors without a colour of their own
    if (color.isValid())
        css += QLatin1String("color:") + color.name() + u';';
    if (s.pointSize > 0)
        css += QLatin1String("font-size:") + QString::number(s.pointSize) + QLatin1String("pt;");
    if (!s.face.isEmpty()) {
        QString face = s.face;
        face.remove(u'\'').remove(u'"').remove(u';');
        css += QLatin1String("font-family:'") + face + QLatin1String("';");
    }
    return css;
}

} // namespace

int fontPointSize(const QString &sizeValue)
{
    static const int htmlSizes[] = {8, 10, 12, 14, 18, 24, 36};
    const QString v = sizeValue.trimmed();
    if (v.isEmpty())
        return 0;
    bool ok = false;
    const int number = v.toInt(&ok);
    if (!ok)
        return 0;
    if (v.startsWith(u'+') || v.startsWith(u'-'))
        return htmlSizes[qBound(1, 3 + number, 7) - 1];
    if (number >= 1 && number <= 7)
        return htmlSizes[number - 1];
    if (number > 7 && number <= 200)
        return number;
    return 0;
}

QString pictureKey(const QString &name)
{
    return name.trimmed().toLower();
}

QString pictureUrl(const QString &name)
{
    return QLatin1String("pic:") + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

QString pictureNameFromUrl(const QString &url)
{
    if (!url.startsWith(QLatin1String("pic:")))
        return QString();
    return QUrl::fromPercentEncoding(url.mid(4).toLatin1());
}

bool isPlain(const QString &dialect)
{
    for (QChar c : dialect) {
        if (c == u'<' || c == u'&')
            return false;
    }
    return true;
}

QString toDocumentHtml(const QString &dialect, const PictureContainer *pictures, int fullWidth)
{
    const std::vector<Item> items = Parser().parse(dialect);
    QString out;
    out.reserve(dialect.size() * 2 + 64);
    bool blockOpen = false;
    for (const Item &item : items) {
        switch (item.kind) {
        case ItemKind::BlockStart: {
            if (blockOpen)
                out += QLatin1String("</p>");
            out += QLatin1String("<p style=\"margin-top:0px;margin-bottom:0px;");
            if (item.align == Qt::AlignHCenter)
                out += QLatin1String("text-align:center;");
            else if (item.align == Qt::AlignRight)
                out += QLatin1String("text-align:right;");
            else if (item.align == Qt::AlignJustify)
                out += QLatin1String("text-align:justify;");
            out += QLatin1String("\">");
            blockOpen = true;
            break;
        }
        case ItemKind::Text: {
            const QString css = spanStyle(item.style);
            if (!item.style.href.isEmpty()) {
                out += QLatin1String("<a href=\"");
                appendEscaped(out, item.style.href, true);
                out += QLatin1String("\">");
            }
            if (!css.isEmpty())
                out += QLatin1String("<span style=\"") + css + QLatin1String("\">");
            appendEscaped(out, item.text, false);
            if (!css.isEmpty())
                out += QLatin1String("</span>");
            if (!item.style.href.isEmpty())
                out += QLatin1String("</a>");
            break;
        }
        case ItemKind::LineBreak:
            out += QLatin1String("<br />");
            break;
        case ItemKind::Image: {
            if (!pictures)
                break;
            const QImage image = pictures->picture(item.text);
            if (image.isNull() || image.width() <= 0 || image.height() <= 0)
                break; // a missing picture leaves no trace, not even a frame
            bool hasW = false, hasH = false;
            int w = dimension(item.width, fullWidth, &hasW);
            int h = dimension(item.height, 0, &hasH);
            if (hasW && !hasH)
                h = qMax(1, int(std::lround(double(w) * image.height() / image.width())));
            else if (hasH && !hasW)
                w = qMax(1, int(std::lround(double(h) * image.width() / image.height())));
            else if (!hasW && !hasH) {
                w = image.width();
                h = image.height();
            }
            if (!item.style.href.isEmpty()) {
                out += QLatin1String("<a href=\"");
                appendEscaped(out, item.style.href, true);
                out += QLatin1String("\">");
            }
            out += QLatin1String("<img src=\"");
            appendEscaped(out, pictureUrl(item.text), true);
            out += QLatin1String("\" width=\"") + QString::number(w) + QLatin1String("\" height=\"")
                + QString::number(h) + QLatin1String("\" align=\"middle\" />");
            if (!item.style.href.isEmpty())
                out += QLatin1String("</a>");
            break;
        }
        }
    }
    if (blockOpen)
        out += QLatin1String("</p>");
    return out;
}

QString plainText(const QString &dialect)
{
    if (isPlain(dialect)) {
        // White space as the parser treats it: runs become one blank, none at the start.
        QString out;
        out.reserve(dialect.size());
        bool space = false;
        for (QChar c : dialect) {
            if (isBlank(c)) {
                space = !out.isEmpty();
                continue;
            }
            if (space)
                out += u' ';
            space = false;
            out += c.unicode() == 0x00A0 ? QChar(u' ') : c;
        }
        if (space)
            out += u' ';
        return out;
    }
    const std::vector<Item> items = Parser().parse(dialect);
    QString out;
    bool first = true;
    for (const Item &item : items) {
        switch (item.kind) {
        case ItemKind::BlockStart:
            if (!first)
                out += u'\n';
            first = false;
            break;
        case ItemKind::Text:
            for (QChar c : item.text)
                out += c.unicode() == 0x00A0 ? QChar(u' ') : c;
            break;
        case ItemKind::LineBreak:
            out += u'\n';
            break;
        case ItemKind::Image:
            break;
        }
    }
    return out;
}

} // namespace minihtml

// The document of one cell: resolves "pic:" resources from the picture container.
class MiniHtmlCell::Document : public QTextDocument
{
public:
    const PictureContainer *pictures = nullptr;

protected:
    QVariant loadResource(int type, const QUrl &name) override
    {
        if (type != QTextDocument::ImageResource || !pictures)
            return QVariant();
        const QString picture = minihtml::pictureNameFromUrl(name.toString(QUrl::FullyEncoded));
        const QImage image = pictures->picture(picture);
        return image.isNull() ? QVariant() : QVariant(image);
    }
};

MiniHtmlCell::MiniHtmlCell()
    : m_document(std::make_unique<Document>())
{
    m_document->setUndoRedoEnabled(false);
}

MiniHtmlCell::~MiniHtmlCell() = default;

void MiniHtmlCell::setContent(const QString &dialect, const MiniHtmlStyle &style, QPaintDevice *device)
{
    m_dialect = dialect;
    m_textColor = style.textColor;
    const qreal scale = device ? device->logicalDpiY() / 96.0 : 1.0;
    m_document->pictures = style.pictures;
    m_document->documentLayout()->setPaintDevice(device);
    m_document->setDefaultFont(style.font);
    m_document->setDocumentMargin(style.margin); // the layout scales it to the device itself
    m_document->setTextWidth(style.width < 0 ? -1.0 : style.width * scale);
    const int fullWidth = style.width < 0 ? 0 : qMax(1, int(style.width - 2 * style.margin));
    m_document->setHtml(minihtml::toDocumentHtml(dialect, style.pictures, fullWidth));
}

qreal MiniHtmlCell::height() const
{
    return std::ceil(m_document->size().height());
}

qreal MiniHtmlCell::width() const
{
    return std::ceil(m_document->size().width());
}

void MiniHtmlCell::paint(QPainter *painter, const QPointF &topLeft, const QRectF &clip, const QColor &textColor) const
{
    painter->save();
    painter->translate(topLeft);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, textColor.isValid() ? textColor : m_textColor);
    if (!clip.isEmpty()) {
        context.clip = clip;
        painter->setClipRect(clip, Qt::IntersectClip);
    }
    m_document->documentLayout()->draw(painter, context);
    painter->restore();
}

QString MiniHtmlCell::anchorAt(const QPointF &pos) const
{
    return m_document->documentLayout()->anchorAt(pos);
}

QTextDocument *MiniHtmlCell::document() const
{
    return m_document.get();
}
