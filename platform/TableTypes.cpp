/*
 * Maps declared field types to SQLite column type names and back, and converts single values
 * between the form callers use and the form the database holds. A value on its way in goes through
 * toStorage(), which applies the field type's rule, uses the local converters to read it as a
 * number, date or text, and refuses what does not fit. On the way out fromStorage() reuses the
 * date and text converters, so both directions depend on the same format constants.
 * columnTypeName() and parseColumnTypeName() are a pair too: a type name changed in one must be
 * changed in the other.
 */
#include "TableTypes.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <limits>

// Linear scan in declaration order. The first name that matches wins, so a second field differing
// only in case could not be reached by name.
int TTableDef::fieldIndex(const QString &name) const
{
    for (size_t i = 0; i < Fields.size(); ++i)
        if (Fields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// The pointer leads into Fields and goes stale as soon as that vector grows or is reassigned. Null
// means there is no such field.
const TFieldDef *TTableDef::field(const QString &name) const
{
    const int i = fieldIndex(name);
    return i < 0 ? nullptr : &Fields[size_t(i)];
}

// Points into Indexes, with the same limit on its lifetime as the result of field(), and null for
// an unknown name.
const TIndexDef *TTableDef::index(const QString &name) const
{
    for (const TIndexDef &index : Indexes)
        if (index.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &index;
    return nullptr;
}

namespace tabletypes {
namespace {

    // storedDate() and storedTime() have the separators and lengths of these formats built in, so
    // a format changed here must be changed there as well, and texts already stored would no
    // longer match it.
    const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
    const QString kTimeFormat = QStringLiteral("HH:mm:ss.zzz");
    const QString kDateTimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");

    // Reads the value as a 64-bit integer; toStorage() then applies the narrower range of the
    // field. A floating-point value is rounded, 2.6 to 3, but a text must be a whole number, so
    // "2.6" is refused. A failed text conversion still overwrites out, which is why callers pass a
    // local variable.
    bool toInteger(const QVariant &value, qint64 &out)
    {
        switch (value.typeId()) {
        case QMetaType::Bool:
            out = value.toBool() ? 1 : 0;
            return true;
        case QMetaType::Double:
        case QMetaType::Float: {
            const double d = value.toDouble();
            // The range test is negated so that NaN, for which both comparisons are false, is
            // refused as well.
            if (!(d >= double(std::numeric_limits<qint64>::min()) && d <= double(std::numeric_limits<qint64>::max())))
                return false;
            out = qRound64(d);
            return true;
        }
        case QMetaType::QString: {
            bool ok = false;
            out = value.toString().trimmed().toLongLong(&ok);
            return ok;
        }
        default: {
            bool ok = false;
            out = value.toLongLong(&ok);
            return ok;
        }
        }
    }

    // Texts are matched by hand because QVariant::toBool() takes nearly any non-empty text for
    // true. Here "TRUE" and " 1 " give true, "False" and "0" give false, and "yes" is refused.
    bool toBool(const QVariant &value, bool &out)
    {
        if (value.typeId() == QMetaType::QString) {
            const QString text = value.toString().trimmed();
            if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1")) {
                out = true;
                return true;
            }
            if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0")) {
                out = false;
                return true;
            }
            return false;
        }
        if (!value.canConvert<bool>())
            return false;
        out = value.toBool();
        return true;
    }

    // The number written by `count` decimal digits at `at`, or -1 when any of them is no digit.
    int digitsAt(QStringView text, qsizetype at, int count)
    {
        // There is no bounds check here: the caller must already know that the text reaches at +
        // count. For "2024-03-07" with at 5 and count 2, n goes from 0 to 0 and then to 3.
        int n = 0;
        for (qsizetype i = at; i < at + count; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return -1;
            n = n * 10 + (c - u'0');
        }
        return n;
    }

    // Dates and times are stored in exactly the forms of kDateFormat and kTimeFormat; reading
    // them is the commonest conversion of all (the hours of every address), so that form is taken
    // apart by hand. Anything else goes to Qt's parser, which gives the same for the stored form.
    bool storedDate(QStringView text, QDate &out)
    {
        // Ten characters are the minimum, not the exact length, so "2024-03-07T10:15:00.000"
        // yields its date part.
        if (text.size() < 10 || text[4] != u'-' || text[7] != u'-')
            return false;
        const int y = digitsAt(text, 0, 4), m = digitsAt(text, 5, 2), d = digitsAt(text, 8, 2);
        if (y < 0 || m < 0 || d < 0)
            return false;
        // True says only that the shape matched. "2024-13-40" also gets this far and leaves an
        // invalid QDate, which toStorage() catches with isValid().
        out = QDate(y, m, d);
        return true;
    }

    bool storedTime(QStringView text, QTime &out)
    {
        // The exact length is required here, so "08:30" is left to the parsers in toTime().
        if (text.size() != 12 || text[2] != u':' || text[5] != u':' || text[8] != u'.')
            return false;
        const int h = digitsAt(text, 0, 2), m = digitsAt(text, 3, 2), s = digitsAt(text, 6, 2);
        const int ms = digitsAt(text, 9, 3);
        if (h < 0 || m < 0 || s < 0 || ms < 0)
            return false;
        out = QTime(h, m, s, ms);
        return true;
    }

    // Gives an invalid QDate for types that carry no date and for unreadable texts; callers must
    // test isValid().
    QDate toDate(const QVariant &value)
    {
        switch (value.typeId()) {
        case QMetaType::QDate:
            return value.toDate();
        case QMetaType::QDateTime:
            return value.toDateTime().date();
        case QMetaType::QString: {
            const QString text = value.toString();
            QDate d;
            if (storedDate(text, d))
                return d;
            // Cutting to ten characters drops a time part, which the date format would otherwise
            // reject.
            return QDate::fromString(text.left(10), kDateFormat);
        }
        default:
            return {};
        }
    }

    QTime toTime(const QVariant &value)
    {
        switch (value.typeId()) {
        case QMetaType::QTime:
            return value.toTime();
        case QMetaType::QDateTime:
            return value.toDateTime().time();
        case QMetaType::QString: {
            const QString text = value.toString();
            QTime t;
            if (storedTime(text, t))
                return t;
            t = QTime::fromString(text, kTimeFormat);
            // The ISO parser takes the shorter forms, so "08:30" is accepted and later written
            // back as "08:30:00.000".
            if (!t.isValid())
                t = QTime::fromString(text, Qt::ISODate);
            return t;
        }
        default:
            return {};
        }
    }

    // A plain date becomes midnight of that day. Texts are tried in the stored form first and then
    // as general ISO, for example without milliseconds. What cannot be read gives an invalid
    // QDateTime.
    QDateTime toDateTime(const QVariant &value)
    {
        switch (value.typeId()) {
        case QMetaType::QDateTime:
            return value.toDateTime();
        case QMetaType::QDate:
            return QDateTime(value.toDate(), QTime(0, 0));
        case QMetaType::QString: {
            const QString text = value.toString();
            QDateTime t = QDateTime::fromString(text, kDateTimeFormat);
            if (!t.isValid())
                t = QDateTime::fromString(text, Qt::ISODate);
            return t;
        }
        default:
            return {};
        }
    }

    // Bytes are taken as UTF-8; other types go through QVariant's own conversion, so the integer
    // 12 becomes "12".
    QString toText(const QVariant &value)
    {
        if (value.typeId() == QMetaType::QByteArray)
            return QString::fromUtf8(value.toByteArray());
        return value.toString();
    }

    // A size of 0 or less means no limit. The cut comes before the trimming, because cutting can
    // expose new trailing blanks: "AB   CD" with size 5 becomes "AB   " and then "AB". Blanks are
    // the only characters trimmed; tabs stay.
    QString cutText(const QString &text, int size, bool trimRight)
    {
        QString out = size > 0 ? text.left(size) : text;
        if (trimRight) {
            qsizetype end = out.size();
            while (end > 0 && out.at(end - 1) == QLatin1Char(' '))
                --end;
            out.truncate(end);
        }
        return out;
    }

} // namespace

// Integer and AutoInc share one name, so the name alone cannot tell them apart;
// parseColumnTypeName() needs its autoIncrement argument for that. A String of size 30 gives
// "VARCHAR(30)".
QString columnTypeName(const TFieldDef &field)
{
    switch (field.Type) {
    case TFieldType::Integer:
    case TFieldType::AutoInc:
        return QStringLiteral("INTEGER");
    case TFieldType::Word:
        return QStringLiteral("WORD_INT");
    case TFieldType::Float:
        return QStringLiteral("DOUBLE");
    case TFieldType::Boolean:
        return QStringLiteral("BOOLEAN_INT");
    case TFieldType::Date:
        return QStringLiteral("DATE_TEXT");
    case TFieldType::Time:
        return QStringLiteral("TIME_TEXT");
    case TFieldType::DateTime:
        return QStringLiteral("DATETIME_TEXT");
    case TFieldType::String:
        return QStringLiteral("VARCHAR(%1)").arg(field.Size);
    case TFieldType::FixedString:
        return QStringLiteral("FIXCHAR(%1)").arg(field.Size);
    case TFieldType::Memo:
        return QStringLiteral("MEMO_BLOB");
    case TFieldType::Blob:
        return QStringLiteral("BLOB");
    }
    return QStringLiteral("BLOB");
}

QString columnClause(const TFieldDef &field)
{
    QString clause = columnTypeName(field);
    // SQLite accepts AUTOINCREMENT only on a column declared exactly INTEGER PRIMARY KEY, which is
    // why AutoInc must keep the plain INTEGER name.
    if (field.Type == TFieldType::AutoInc)
        clause += QLatin1String(" PRIMARY KEY AUTOINCREMENT");
    // SQLite finds a collation by its name on the connection, so CP1251 has to be registered there
    // before such a column is compared or sorted.
    if (isTextType(field.Type))
        clause += QLatin1String(" COLLATE CP1251");
    return clause;
}

// Case and surrounding blanks are ignored. The two sized types are tried first, then INTEGER, then
// the fixed names; type and size are written only once a name has matched. "varchar(30)" gives
// String with size 30.
bool parseColumnTypeName(const QString &typeName, bool autoIncrement, TFieldType &type, int &size)
{
    const QString name = typeName.trimmed().toUpper();
    static const QRegularExpression sized(QStringLiteral("^(VARCHAR|FIXCHAR)\\((\\d+)\\)$"));
    const QRegularExpressionMatch m = sized.match(name);
    if (m.hasMatch()) {
        type = m.captured(1) == QLatin1String("VARCHAR") ? TFieldType::String : TFieldType::FixedString;
        size = m.captured(2).toInt();
        return true;
    }
    struct Plain {
        const char *name;
        TFieldType type;
    };
    static const Plain plain[] = {
        {"WORD_INT", TFieldType::Word},
        {"DOUBLE", TFieldType::Float},
        {"BOOLEAN_INT", TFieldType::Boolean},
        {"DATE_TEXT", TFieldType::Date},
        {"TIME_TEXT", TFieldType::Time},
        {"DATETIME_TEXT", TFieldType::DateTime},
        {"MEMO_BLOB", TFieldType::Memo},
        {"BLOB", TFieldType::Blob},
    };
    // Kept out of the table above because its type depends on autoIncrement.
    if (name == QLatin1String("INTEGER")) {
        type = autoIncrement ? TFieldType::AutoInc : TFieldType::Integer;
        size = 0;
        return true;
    }
    for (const Plain &p : plain) {
        if (name == QLatin1String(p.name)) {
            type = p.type;
            size = 0;
            return true;
        }
    }
    return false;
}

// Each branch converts into a local variable and assigns out only after the checks have passed,
// which keeps out untouched on failure. Null is accepted for any type, before the type is looked
// at.
bool toStorage(const TFieldDef &field, const QVariant &value, QVariant &out)
{
    if (value.isNull() || !value.isValid()) {
        out = QVariant();
        return true;
    }
    switch (field.Type) {
    case TFieldType::Integer:
    case TFieldType::AutoInc: {
        qint64 v = 0;
        // v is meaningful only if toInteger() succeeded, so that test has to come first.
        // 3000000000 fits qint64 but not 32 bits and is refused.
        if (!toInteger(value, v) || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
            return false;
        out = QVariant(int(v));
        return true;
    }
    case TFieldType::Word: {
        qint64 v = 0;
        if (!toInteger(value, v) || v < 0 || v > 65535)
            return false;
        out = QVariant(int(v));
        return true;
    }
    case TFieldType::Boolean: {
        bool b = false;
        if (!toBool(value, b))
            return false;
        out = QVariant(b ? 1 : 0);
        return true;
    }
    case TFieldType::Float: {
        bool ok = false;
        const double d
            = value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok) : value.toDouble(&ok);
        if (!ok)
            return false;
        out = QVariant(d);
        return true;
    }
    case TFieldType::Date: {
        const QDate d = toDate(value);
        if (!d.isValid())
            return false;
        out = QVariant(d.toString(kDateFormat));
        return true;
    }
    case TFieldType::Time: {
        const QTime t = toTime(value);
        if (!t.isValid())
            return false;
        out = QVariant(t.toString(kTimeFormat));
        return true;
    }
    case TFieldType::DateTime: {
        const QDateTime t = toDateTime(value);
        if (!t.isValid())
            return false;
        // The text has no zone or offset, so the clock reading of the given QDateTime is what gets
        // stored.
        out = QVariant(t.toString(kDateTimeFormat));
        return true;
    }
    case TFieldType::String:
        out = QVariant(cutText(toText(value), field.Size, false));
        return true;
    case TFieldType::FixedString:
        // Trimming here means that "AB" and "AB  " are stored as the same text, and also that
        // search values passed through toStorage() match it.
        out = QVariant(cutText(toText(value), field.Size, true));
        return true;
    case TFieldType::Memo:
        if (value.typeId() == QMetaType::QByteArray)
            out = value;
        else
            out = QVariant(value.toString());
        return true;
    case TFieldType::Blob:
        // A text is turned into bytes so that SQLite stores a BLOB: a column without affinity
        // keeps whatever storage class it is given.
        if (value.typeId() == QMetaType::QString)
            out = QVariant(value.toString().toUtf8());
        else
            out = QVariant(value.toByteArray());
        return true;
    }
    return false;
}

// Does no range or size checks; it relies on toStorage() having made them on writing. A stored
// null comes back as an invalid QVariant.
QVariant fromStorage(const TFieldDef &field, const QVariant &stored)
{
    if (stored.isNull() || !stored.isValid())
        return {};
    switch (field.Type) {
    case TFieldType::Integer:
    case TFieldType::AutoInc:
    case TFieldType::Word:
        return QVariant(stored.toInt());
    case TFieldType::Boolean:
        return QVariant(stored.toLongLong() != 0);
    case TFieldType::Float:
        return QVariant(stored.toDouble());
    case TFieldType::Date:
        return QVariant(toDate(stored));
    case TFieldType::Time:
        return QVariant(toTime(stored));
    case TFieldType::DateTime:
        return QVariant(toDateTime(stored));
    case TFieldType::String:
    case TFieldType::FixedString:
        // A value that is already a text is passed on as it is; bytes or numbers in the column are
        // turned into text first.
        return stored.typeId() == QMetaType::QString ? stored : QVariant(toText(stored));
    case TFieldType::Memo:
    case TFieldType::Blob:
        return stored;
    }
    return stored;
}

} // namespace tabletypes
