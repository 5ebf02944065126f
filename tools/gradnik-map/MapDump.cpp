/*
 * Renders a loaded map into an OutputBuffer, either as one JSON document or as lines of text for
 * reading. Each form has an entry function that writes the map-wide data and then passes the
 * top-level objects one by one to a writer class, which calls itself for the members of groups.
 * Output is strictly sequential: the entry functions and the writers append to the same buffer, so
 * the order of calls is the order of the text. Neither entry function flushes the buffer, so the
 * caller has to do it and check the result.
 */
#include "MapDump.h"

#include "MapModel.h"
#include "MapObjects.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace mapdump {

namespace {

// Dictionary entries in id order (the order the map's author added them).
std::vector<std::pair<QString, int>> byId(std::vector<std::pair<QString, int>> entries)
{
    // The sort works on the by-value copy, so the map's dictionary keeps its order. It is stable:
    // entries that share an id stay in dictionary order, which makes the output repeatable.
    std::stable_sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
    return entries;
}

QString hexBytes(const uint8_t *bytes, int size)
{
    // Two lower-case digits per byte, without separators: the bytes 0A FF give "0aff".
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes), size).toHex());
}

bool hasTextRecord(const TXemMapObjectMem &rec)
{
    // Must hold before xem::decodeText is called. For a text PointCount is compared with a record
    // size, not used as a number of points, and a value one below kTextRecordOverhead is still
    // accepted.
    return rec.Kind == cText && rec.ShapeData && rec.PointCount >= kTextRecordOverhead - 1;
}

bool hasNoteRecord(const TXemMapObjectMem &rec)
{
    // The same guard for xem::decodeNote; both writers go through it, so they agree on which notes
    // can be decoded.
    return rec.Kind == cZametka && rec.ShapeData && rec.PointCount >= kNoteRecordOverhead - 1;
}

// ---- JSON ----------------------------------------------------------------------------------------

class JsonWriter
{
public:
    explicit JsonWriter(OutputBuffer &out) : m_out(out) {}

    // One member: `prefix` is the JSON that leads to the value (a separator or an opening brace
    // and the quoted key), the value follows in its own notation.
    template <typename Int>
    void intField(const char *prefix, Int value)
    {
        m_out.put(prefix);
        m_out.putInt(value);
    }
    void floatField(const char *prefix, float value)
    {
        m_out.put(prefix);
        m_out.putFloat(value);
    }
    void doubleField(const char *prefix, double value)
    {
        m_out.put(prefix);
        m_out.putDouble(value);
    }
    void stringField(const char *prefix, const QString &value)
    {
        m_out.put(prefix);
        m_out.putJsonString(value);
    }

    // The first prefix opens the object and the last line closes it, so a new field belongs
    // between them. The counts and next ids are the values stored in the header; they are not
    // recomputed from the dictionaries or the object list.
    void header(const TKartoidHeader &h, int fileVersion)
    {
        intField("{\"Version\":", fileVersion);
        stringField(",\"NameMap\":", h.NameMap.text());
        stringField(",\"CreatedBy\":", h.CreatedBy.text());
        intField(",\"Mashtab\":", int32_t(h.Mashtab));
        doubleField(",\"Date\":", h.Date);
        intField(",\"ObjectCount\":", int32_t(h.ObjectCount));
        intField(",\"NextId\":", int32_t(h.NextId));
        doubleField(",\"Scale\":", h.Scale);
        floatField(",\"XWind\":", h.XWind);
        floatField(",\"YWind\":", h.YWind);
        intField(",\"StreetCount\":", int32_t(h.StreetCount));
        intField(",\"NextStreetId\":", int32_t(h.NextStreetId));
        intField(",\"TownCount\":", int32_t(h.TownCount));
        intField(",\"NextTownId\":", int32_t(h.NextTownId));
        m_out.put('}');
    }

    // Written as an array of [id, name] pairs, such as [[1,"A"],[4,"B"]], rather than as an object
    // with ids for keys. This keeps the order given by the caller and also entries that share an
    // id.
    void dictionary(const std::vector<std::pair<QString, int>> &entries)
    {
        m_out.put('[');
        bool first = true;
        for (const auto &[name, id] : entries) {
            if (!first)
                m_out.put(',');
            first = false;
            m_out.put('[');
            m_out.putInt(id);
            m_out.put(',');
            m_out.putJsonString(name);
            m_out.put(']');
        }
        m_out.put(']');
    }

    void point(float x, float y)
    {
        m_out.put('[');
        m_out.putFloat(x);
        m_out.put(',');
        m_out.putFloat(y);
        m_out.put(']');
    }

    // The pointer must lead to at least four points; no count is passed and null is not checked.
    void corners(const TXemPoint *corners)
    {
        m_out.put('[');
        for (int i = 0; i < 4; ++i) {
            if (i)
                m_out.put(',');
            const TXemPoint p = corners[i];
            point(p.X, p.Y);
        }
        m_out.put(']');
    }

    // Writes the fields common to all kinds, then lets shape() add the part that depends on the
    // kind. For a group shape() calls back here for each member, so members have the same layout
    // as top-level objects at any depth.
    void object(const TXemMapObjectMem &rec)
    {
        intField("{\"ID\":", int32_t(rec.ID));
        intField(",\"Reserved1\":", int32_t(rec.Reserved1));
        intField(",\"Reserved2\":", unsigned(rec.Reserved2));
        intField(",\"Kind\":", unsigned(rec.Kind));
        intField(",\"Category\":", int32_t(rec.Category));
        intField(",\"Ploskost\":", int32_t(rec.Ploskost));
        intField(",\"Locked\":", unsigned(rec.Locked));
        intField(",\"PointCount\":", int32_t(rec.PointCount));

        const TXemMapPen pen = rec.Pen;
        // The braces of the nested objects are hidden in the prefixes: this one opens Pen, the
        // Brush prefix closes Pen and opens Brush, and the Alpha prefix closes Brush. Moving or
        // removing one of these calls unbalances the document unless its braces move too.
        intField(",\"Pen\":{\"Color\":", int32_t(pen.Color));
        intField(",\"Style\":", unsigned(pen.Style));
        floatField(",\"Width\":", pen.Width);
        intField(",\"Flags\":", int32_t(pen.Flags));
        const TXemMapBrush brush = rec.Brush;
        intField("},\"Brush\":{\"Color\":", int32_t(brush.Color));
        intField(",\"Style\":", unsigned(brush.Style));
        intField("},\"Alpha\":", unsigned(rec.Alpha));
        floatField(",\"HeightObject\":", rec.HeightObject);
        floatField(",\"CentreX\":", rec.CentreX);
        floatField(",\"CentreY\":", rec.CentreY);
        m_out.put(",\"Corners\":");
        corners(rec.Corners);

        m_out.put(",\"Address\":");
        // The flag and the pointer are both required; a flag without a block gives null, so the
        // Address key is present for every object.
        if (rec.HasAddress && rec.AddressBlock) {
            const TXemMapAddress a = *rec.AddressBlock;
            intField("{\"TownId\":", int16_t(a.TownId));
            intField(",\"StreetId\":", int16_t(a.StreetId));
            stringField(",\"House\":", a.House.text());
            intField(",\"Street1Id\":", int16_t(a.Street1Id));
            stringField(",\"House1\":", a.House1.text());
            m_out.put('}');
        } else {
            m_out.put("null");
        }
        m_out.put(",\"Extra\":");
        if (rec.HasExtra && rec.ExtraBlock)
            m_out.putJsonString(hexBytes(rec.ExtraBlock, kExtraBlockSize));
        else
            m_out.put("null");

        shape(rec);
        m_out.put('}');
    }

private:
    // Adds one member whose key depends on the kind. For a kind not handled here nothing is
    // written, and the object stays valid JSON because each prefix brings its own leading comma.
    void shape(const TXemMapObjectMem &rec)
    {
        const int kind = rec.Kind;
        if (isPointKind(kind)) {
            m_out.put(",\"Points\":[");
            // Without point data the array is empty even if PointCount, written earlier, is not
            // zero.
            if (const TXemPoint *pts = xem::points(rec))
                for (int i = 0; i < rec.PointCount; ++i) {
                    if (i)
                        m_out.put(',');
                    const TXemPoint p = pts[i];
                    point(p.X, p.Y);
                }
            m_out.put(']');
        } else if (kind == cText) {
            m_out.put(",\"Text\":");
            // The key is already out, so a value has to follow: null stands for a record too short
            // to decode. The note and bitmap branches do the same.
            if (!hasTextRecord(rec)) {
                m_out.put("null");
                return;
            }
            const TXemMapText t = xem::decodeText(rec);
            floatField("{\"X\":", t.X);
            floatField(",\"Y\":", t.Y);
            intField(",\"Angle\":", t.Angle);
            intField(",\"FontIndex\":", unsigned(t.FontIndex));
            floatField(",\"FontSize\":", t.FontSize);
            stringField(",\"Text\":", t.Text);
            m_out.put('}');
        } else if (kind == cZametka) {
            m_out.put(",\"Note\":");
            if (!hasNoteRecord(rec)) {
                m_out.put("null");
                return;
            }
            const TXemMapZametka n = xem::decodeNote(rec);
            floatField("{\"X\":", n.X);
            floatField(",\"Y\":", n.Y);
            stringField(",\"NameLib\":", n.NameLib);
            stringField(",\"NamePic\":", n.NamePic);
            stringField(",\"Text\":", n.Text);
            m_out.put('}');
        } else if (kind == cBitmap) {
            m_out.put(",\"Bitmap\":");
            const TXemMapBitmap *bmp = xem::bitmap(rec);
            if (!bmp) {
                m_out.put("null");
                return;
            }
            m_out.put("{\"Corners\":");
            corners(bmp->Corners);
            intField(",\"Format\":", unsigned(bmp->Format));
            intField(",\"Transparent\":", unsigned(bmp->Transparent));
            intField(",\"TransparentColor\":", int32_t(bmp->TransparentColor));
            // Only the size of the picture is given, not its bytes; a missing picture counts as 0.
            intField(",\"PictureSize\":", bmp->Picture ? qint64(bmp->Picture->size()) : qint64(0));
            m_out.put('}');
        } else if (kind == cGroup) {
            m_out.put(",\"Members\":[");
            if (const TXemMapList *list = xem::members(rec)) {
                // Null members are skipped, so the comma depends on whether something was written
                // and not on the index. For the list null, A, B an index test would put a comma
                // before A.
                bool first = true;
                for (const TXemMapObjectMem *member : *list) {
                    if (!member)
                        continue;
                    if (!first)
                        m_out.put(',');
                    first = false;
                    object(*member);
                }
            }
            m_out.put(']');
        }
    }

    OutputBuffer &m_out;
};

// ---- Text ----------------------------------------------------------------------------------------

// TDateTime (days since 1899-12-30, time of day as the fraction) as local date and time.
QString dateText(double date)
{
    // NaN and infinity cannot be rounded to an integer, and the limit of 3.0e6 days keeps the
    // product near 2.6e14 milliseconds, well within qint64.
    if (!std::isfinite(date) || std::fabs(date) > 3.0e6)
        return QStringLiteral("?");
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    // Rounding rather than truncating matters because most times of day are not exact binary
    // fractions: a product just under a whole second would otherwise show the second before.
    return epoch.addMSecs(qint64(std::llround(date * 86400000.0))).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString number(double value)
{
    // Nine significant digits are enough to tell any two float values apart, but a double may be
    // shortened: 1234567.25 is printed in full, 1234567890 as 1.23456789e+09.
    return std::isfinite(value) ? QString::number(value, 'g', 9) : QStringLiteral("нет числа");
}

class TextWriter
{
public:
    // Turns the dictionaries round into lookups by id, since objects refer to streets and towns by
    // id. If two names share an id, the later one wins.
    TextWriter(OutputBuffer &out, const MapModel &map) : m_out(out)
    {
        for (const auto &[name, id] : map.StreetDict.pairs())
            m_streets.insert(id, name);
        for (const auto &[name, id] : map.TownDict.pairs())
            m_towns.insert(id, name);
    }

    void line(const QString &text)
    {
        m_out.putText(text);
        m_out.put('\n');
    }

    // Builds one line for the object and writes it before descending into members, so a group
    // always stands above its contents. Optional parts are appended only when present, so a line
    // without a height or an address simply lacks that part.
    void object(const TXemMapObjectMem &rec, const QString &label, int indent)
    {
        QString s(indent, QLatin1Char(' '));
        // kindName() gives an empty string for a code it has no name for; the code itself is then
        // printed, so unknown objects can still be identified.
        const QString kind = kindName(rec.Kind);
        s += QStringLiteral("%1 ID=%2 %3 Category=%4 Ploskost=%5 PointCount=%6")
                 .arg(label)
                 .arg(int32_t(rec.ID))
                 .arg(kind.isEmpty() ? QStringLiteral("вид %1").arg(unsigned(rec.Kind)) : kind)
                 .arg(int32_t(rec.Category))
                 .arg(int32_t(rec.Ploskost))
                 .arg(int32_t(rec.PointCount));
        float minX, minY, maxX, maxY;
        xem::cornerBox(rec, minX, minY, maxX, maxY);
        s += QStringLiteral(" рамка=(%1 %2)-(%3 %4)").arg(number(minX), number(minY), number(maxX), number(maxY));
        if (rec.Locked)
            s += QStringLiteral(" заблокирован");
        if (rec.HeightObject != 0)
            s += QStringLiteral(" высота=%1").arg(number(rec.HeightObject));
        if (rec.HasAddress && rec.AddressBlock)
            s += QStringLiteral(" адрес=\"%1\"").arg(address(*rec.AddressBlock));
        if (hasTextRecord(rec)) {
            const TXemMapText t = xem::decodeText(rec);
            s += QStringLiteral(" текст=\"%1\" угол=%2 размер=%3").arg(t.Text).arg(t.Angle).arg(number(t.FontSize));
        } else if (hasNoteRecord(rec)) {
            const TXemMapZametka n = xem::decodeNote(rec);
            s += QStringLiteral(" значок=%1/%2 заметка=\"%3\"").arg(n.NameLib, n.NamePic, n.Text);
        } else if (const TXemMapBitmap *bmp = xem::bitmap(rec)) {
            s += QStringLiteral(" рисунок=%1, %2 байт")
                     .arg(bmp->Format == 1 ? QStringLiteral("JPEG") : QStringLiteral("BMP"))
                     .arg(bmp->Picture ? qint64(bmp->Picture->size()) : qint64(0));
        }
        line(s);
        // The label grows by the member's position: member 1 of #3 is #3.1, and its member 0 is
        // #3.1.0, two spaces further in each time. Null members are skipped but still use up a
        // number, so labels match positions in the list.
        if (const TXemMapList *list = xem::members(rec))
            for (size_t i = 0; i < list->size(); ++i)
                if ((*list)[i])
                    object(*(*list)[i], label + QLatin1Char('.') + QString::number(i), indent + 2);
    }

private:
    // A negative TownId or Street1Id leaves that part out, and an id missing from the dictionary
    // is shown as a number. With TownId -1, a StreetId named "Садовая", house 12, Street1Id 7
    // unknown and second house 3, the result is "Садовая 12 / улица 7 3".
    QString address(const TXemMapAddress &a) const
    {
        QString s;
        if (a.TownId >= 0)
            s += m_towns.value(a.TownId, QStringLiteral("город %1").arg(int(a.TownId))) + QStringLiteral(", ");
        s += m_streets.value(a.StreetId, QStringLiteral("улица %1").arg(int(a.StreetId)));
        s += QLatin1Char(' ') + a.House.text();
        if (a.Street1Id >= 0)
            s += QStringLiteral(" / ") + m_streets.value(a.Street1Id, QStringLiteral("улица %1").arg(int(a.Street1Id)))
                + QLatin1Char(' ') + a.House1.text();
        return s;
    }

    OutputBuffer &m_out;
    QHash<int, QString> m_streets;
    QHash<int, QString> m_towns;
};

// Objects by kind code (0..9, then one slot for unknown codes), top level and inside groups.
struct KindCounts {
    std::array<qint64, 11> topLevel{};
    std::array<qint64, 11> inGroups{};

    // Codes above 9 share slot 10, which also keeps the index inside the arrays. Members count as
    // grouped at any depth: a top-level group of three members, one of them a group of two, adds 1
    // to topLevel and 5 to inGroups.
    void add(const TXemMapObjectMem &rec, bool member)
    {
        (member ? inGroups : topLevel)[std::min<size_t>(rec.Kind, 10)]++;
        if (const TXemMapList *list = xem::members(rec))
            for (const TXemMapObjectMem *m : *list)
                if (m)
                    add(*m, true);
    }
};

} // namespace

// Each top-level object starts on a new line, with its members on the same line, so line-based
// tools can compare two dumps. The line breaks fall between JSON tokens and do not affect parsing.
void writeJson(OutputBuffer &out, const MapModel &map, int fileVersion)
{
    JsonWriter json(out);
    out.put("{\"header\":");
    json.header(map.Header, fileVersion);
    out.put(",\n\"streets\":");
    json.dictionary(byId(map.StreetDict.pairs()));
    out.put(",\n\"towns\":");
    json.dictionary(byId(map.TownDict.pairs()));
    // The extent is a bare array, so the order carries the meaning: minimum X, minimum Y, maximum
    // X, maximum Y.
    const TXemMapExtent e = map.Extent;
    out.put(",\n\"extent\":[");
    out.putFloat(e.MinX);
    out.put(',');
    out.putFloat(e.MinY);
    out.put(',');
    out.putFloat(e.MaxX);
    out.put(',');
    out.putFloat(e.MaxY);
    out.put("],\n\"objects\":[");
    bool first = true;
    // Entries of ObjectList must not be null here; unlike group members they are dereferenced
    // without a test.
    for (const TXemMapObjectMem *rec : map.ObjectList) {
        out.put(first ? "\n" : ",\n");
        first = false;
        json.object(*rec);
    }
    out.put("]}\n");
}

void writeText(OutputBuffer &out, const MapModel &map, int fileVersion)
{
    TextWriter text(out, map);
    const TKartoidHeader &h = map.Header;
    text.line(QStringLiteral("Версия файла: %1").arg(fileVersion));
    text.line(QStringLiteral("Название (NameMap): %1").arg(h.NameMap.text()));
    text.line(QStringLiteral("Автор (CreatedBy): %1").arg(h.CreatedBy.text()));
    text.line(QStringLiteral("Масштаб карты (Mashtab): %1").arg(int32_t(h.Mashtab)));
    text.line(QStringLiteral("Дата: %1 (%2)").arg(dateText(h.Date), number(h.Date)));
    text.line(QStringLiteral("Объектов (ObjectCount): %1, следующий ID (NextId): %2")
                  .arg(int32_t(h.ObjectCount))
                  .arg(int32_t(h.NextId)));
    text.line(QStringLiteral("Вид (Scale, XWind, YWind): %1 %2 %3").arg(number(h.Scale), number(h.XWind), number(h.YWind)));
    // The header's count and the real dictionary size are printed side by side, so a disagreement
    // between them can be seen. The towns line does the same.
    text.line(QStringLiteral("Улиц: в заголовке %1, в словаре %2, следующий id %3")
                  .arg(int32_t(h.StreetCount))
                  .arg(map.StreetDict.pairs().size())
                  .arg(int32_t(h.NextStreetId)));
    text.line(QStringLiteral("Городов: в заголовке %1, в словаре %2, следующий id %3")
                  .arg(int32_t(h.TownCount))
                  .arg(map.TownDict.pairs().size())
                  .arg(int32_t(h.NextTownId)));
    const TXemMapExtent e = map.Extent;
    text.line(QStringLiteral("Охват (MapExtent): (%1 %2)-(%3 %4)").arg(number(e.MinX), number(e.MinY), number(e.MaxX), number(e.MaxY)));

    KindCounts counts;
    // The list is walked once for the totals and again for the details, because the totals are
    // printed above the objects.
    for (const TXemMapObjectMem *rec : map.ObjectList)
        counts.add(*rec, false);
    text.line(QStringLiteral("Объекты по видам (верхний уровень / в группах):"));
    for (int k = 0; k <= 10; ++k) {
        // Kinds that occur neither at the top level nor in groups get no line.
        if (!counts.topLevel[size_t(k)] && !counts.inGroups[size_t(k)])
            continue;
        const QString name = k < 10 ? kindName(k) : QStringLiteral("неизвестный вид");
        text.line(QStringLiteral("  %1: %2 / %3").arg(name).arg(counts.topLevel[size_t(k)]).arg(counts.inGroups[size_t(k)]));
    }
    text.line(QStringLiteral("Объекты:"));
    int index = 0;
    // Labels start at #0 and follow the list order; they are positions, not the objects' IDs.
    for (const TXemMapObjectMem *rec : map.ObjectList)
        text.object(*rec, QLatin1Char('#') + QString::number(index++), 2);
}

} // namespace mapdump
