/*
 * Connects Qt values to the SQLite C interface and gives SQL a text order and an upper-casing
 * function that follow CP1251. Values go in through bindValue and come back through columnValue,
 * while Statement owns the prepared handle in between. To sort, SQLite calls the registered
 * collation, which decodes UTF-8 one character at a time and compares CP1251 ranks.
 * registerExtensions has to run on a connection before any SQL there uses CP1251 or GRADNIK_UPPER.
 */
#include "TableSql.h"

#include "Cp1251.h"

#include <QHash>

namespace tablesql {
namespace {

    // Rank of a code point in CP1251 byte order; characters outside the code page come after it.
    uint32_t cp1251Rank(uint32_t cp)
    {
        if (cp < 0x80)
            return cp;
        // The letters А to я are contiguous in both encodings, so an offset is enough: я is
        // 0x044F, giving 0xC0 + 0x3F = 0xFF. Ё lies outside this range and is ranked through the
        // table below.
        if (cp >= 0x0410 && cp <= 0x044F)
            return 0xC0 + (cp - 0x0410);
        // The reverse table is built once, on first use, by decoding each high byte; bytes that
        // decode to the replacement character are left out.
        static const QHash<uint32_t, uint32_t> high = [] {
            QHash<uint32_t, uint32_t> table;
            for (int b = 0x80; b < 0x100; ++b) {
                const char byte = char(b);
                const QString decoded = cp1251::decode(&byte, 1);
                if (decoded.size() == 1 && decoded.at(0).unicode() != 0xFFFD)
                    table.insert(decoded.at(0).unicode(), uint32_t(b));
            }
            return table;
        }();
        const auto it = high.constFind(cp);
        // Adding 0x100 puts characters outside the code page above every byte value while keeping
        // their code point order.
        return it != high.constEnd() ? it.value() : 0x100 + cp;
    }

    // Next code point of a UTF-8 text; a byte that starts no valid sequence counts as itself.
    uint32_t nextCodePoint(const unsigned char *s, int length, int &i)
    {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            return c;
        }
        int extra = 0;
        uint32_t cp = 0;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            ++i;
            return c;
        }
        // Each continuation byte adds six bits: D0 90 gives 0x10, then (0x10 << 6) | 0x10 =
        // 0x0410, the letter А. If the sequence is cut short or broken, only the lead byte is
        // consumed, so the position always moves forward and callers' loops end.
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= length || (s[i + k] & 0xC0) != 0x80) {
                ++i;
                return c;
            }
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        i += extra + 1;
        return cp;
    }

    int collateCp1251(void *, int aLength, const void *a, int bLength, const void *b)
    {
        return compareCp1251(static_cast<const char *>(a), aLength, static_cast<const char *>(b), bLength);
    }

    void upperFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
    {
        if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
        // The text must be fetched before its length, because sqlite3_value_text may convert the
        // value and so change the byte count.
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
        const int length = sqlite3_value_bytes(argv[0]);
        const QByteArray upper = cp1251::upper(QString::fromUtf8(text, length)).toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because the local array is
        // gone after the return.
        sqlite3_result_text(context, upper.constData(), int(upper.size()), SQLITE_TRANSIENT);
    }

} // namespace

QString quoteIdentifier(const QString &name)
{
    QString quoted = name;
    // A name such as a"b becomes "a""b", so a quote inside it cannot end the identifier.
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

int bindValue(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return sqlite3_bind_null(stmt, index);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return sqlite3_bind_int64(stmt, index, value.toLongLong());
    case QMetaType::Bool:
        return sqlite3_bind_int64(stmt, index, value.toBool() ? 1 : 0);
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(stmt, index, value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // An empty array is bound as a zero-length blob, not as NULL, because constData() does not
        // return a null pointer.
        return sqlite3_bind_blob64(stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
    }
    // Types not listed above are bound as their toString() text.
    default: {
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text64(
            stmt, index, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
}

int bindValues(sqlite3_stmt *stmt, const std::vector<QVariant> &values)
{
    for (size_t i = 0; i < values.size(); ++i) {
        // SQLite numbers parameters from 1, so values[0] goes to parameter 1. The first failure
        // stops the loop and is returned.
        const int rc = bindValue(stmt, int(i) + 1, values[i]);
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

QVariant columnValue(sqlite3_stmt *stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: {
        const sqlite3_int64 v = sqlite3_column_int64(stmt, column);
        // The type depends on the value: 2147483647 comes back as int and 2147483648 as qint64, so
        // one column can yield both.
        if (v >= INT32_MIN && v <= INT32_MAX)
            return QVariant(int(v));
        return QVariant(qint64(v));
    }
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(stmt, column)));
    }
    case SQLITE_BLOB: {
        const void *data = sqlite3_column_blob(stmt, column);
        return QVariant(QByteArray(static_cast<const char *>(data), sqlite3_column_bytes(stmt, column)));
    }
    default:
        return {};
    }
}

// Any index built with the CP1251 collation is stored in this order, so changing the result for
// any pair of texts means rebuilding such indexes.
int compareCp1251(const char *a, int aLength, const char *b, int bLength)
{
    const auto *x = reinterpret_cast<const unsigned char *>(a);
    const auto *y = reinterpret_cast<const unsigned char *>(b);
    int i = 0, j = 0;
    while (i < aLength && j < bLength) {
        // Two ASCII bytes rank as themselves and need no decoding. Otherwise each side decodes a
        // whole character, and i and j may advance by different amounts.
        if (x[i] < 0x80 && y[j] < 0x80) {
            if (x[i] != y[j])
                return x[i] < y[j] ? -1 : 1;
            ++i;
            ++j;
            continue;
        }
        const uint32_t ra = cp1251Rank(nextCodePoint(x, aLength, i));
        const uint32_t rb = cp1251Rank(nextCodePoint(y, bLength, j));
        if (ra != rb)
            return ra < rb ? -1 : 1;
    }
    // When one text is a prefix of the other, the shorter sorts first: 'Сад' comes before
    // 'Садовая'.
    if (i < aLength)
        return 1;
    if (j < bLength)
        return -1;
    return 0;
}

int registerExtensions(sqlite3 *db)
{
    int rc = sqlite3_create_collation_v2(db, "CP1251", SQLITE_UTF8, nullptr, collateCp1251, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    // The deterministic flag tells SQLite that equal input gives equal output, so it may evaluate
    // GRADNIK_UPPER(?) once per query instead of once per row.
    return sqlite3_create_function_v2(
        db, "GRADNIK_UPPER", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, upperFunction, nullptr, nullptr, nullptr);
}

Statement::Statement(sqlite3 *db, const QString &sql)
{
    const QByteArray utf8 = sql.toUtf8();
    // Only the first statement in the text is compiled. Blank SQL returns SQLITE_OK with no
    // statement, so ok() is the test to make before binding or stepping, not prepareResult().
    m_prepareResult = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr);
    if (m_prepareResult != SQLITE_OK && m_stmt) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

Statement::~Statement()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

Statement::Statement(Statement &&other) noexcept
    : m_stmt(other.m_stmt)
    , m_prepareResult(other.m_prepareResult)
{
    // Clearing the source leaves a single owner, so the handle is finalized once.
    other.m_stmt = nullptr;
}

Statement &Statement::operator=(Statement &&other) noexcept
{
    if (this != &other) {
        // The handle already held is released before being overwritten, and the self-assignment
        // test keeps that from destroying the one being moved.
        if (m_stmt)
            sqlite3_finalize(m_stmt);
        m_stmt = other.m_stmt;
        m_prepareResult = other.m_prepareResult;
        other.m_stmt = nullptr;
    }
    return *this;
}

} // namespace tablesql
