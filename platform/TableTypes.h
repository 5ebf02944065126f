#pragma once
// Declarations of the table layer: field types, field and index declarations, table
// declarations, and the one place where declared types meet SQLite's storage.
//
// A declared type becomes a column type name that records the declared type and its size and,
// by SQLite's affinity rules (a name with INT -> INTEGER, with CHAR/TEXT -> TEXT, with BLOB ->
// none, with DOUB -> REAL), stores values the way the type needs:
//
//   integer         INTEGER                      32-bit signed; other values are refused
//   word            WORD_INT                     0..65535; other values are refused
//   auto-increment  INTEGER PRIMARY KEY AUTOINCREMENT   the engine assigns it; writes are refused
//   float           DOUBLE                       64-bit IEEE
//   boolean         BOOLEAN_INT                  0 or 1
//   date            DATE_TEXT                    ISO text "yyyy-MM-dd"
//   time            TIME_TEXT                    ISO text "HH:mm:ss.zzz"
//   date-time       DATETIME_TEXT                ISO text "yyyy-MM-ddTHH:mm:ss.zzz"
//   string(N)       VARCHAR(N) COLLATE CP1251    longer texts are cut to N characters
//   fixed string(N) FIXCHAR(N) COLLATE CP1251    cut to N; stored and read without the trailing
//                                                blanks that pad it to N
//   memo            MEMO_BLOB                    text (UTF-8) or bytes, kept as given
//   blob            BLOB                         bytes
//
// Dates and times are ISO texts of fixed width, so text order is time order in filters and
// indexes. Texts are ordered by the CP1251 collation: the byte order the code page gives.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

enum class TFieldType {
    Integer,
    Word,
    AutoInc,
    Float,
    Boolean,
    Date,
    Time,
    DateTime,
    String,
    FixedString,
    Memo,
    Blob,
};

// One declared field: name (compared without regard to case), type and size (characters, for
// the two string types; 0 for the others).
struct TFieldDef {
    QString Name;
    TFieldType Type = TFieldType::Integer;
    int Size = 0;

    bool operator==(const TFieldDef &) const = default;
};

// One declared index. A primary index is unique; all other indexes are plain.
struct TIndexDef {
    QString Name;
    QStringList Fields;
    bool Primary = false;

    bool operator==(const TIndexDef &) const = default;
};

// The declaration of one physical table (its name is the table's file name, e.g. "Main.ADT").
struct TTableDef {
    QString TableName;
    std::vector<TFieldDef> Fields;
    std::vector<TIndexDef> Indexes;

    // Position of the field (case ignored), or -1.
    int fieldIndex(const QString &name) const;
    const TFieldDef *field(const QString &name) const;
    const TIndexDef *index(const QString &name) const;
};

namespace tabletypes {

// True for the types whose values are kept out of the in-memory row cache and read on demand.
inline bool isBlobType(TFieldType type) { return type == TFieldType::Memo || type == TFieldType::Blob; }
inline bool isTextType(TFieldType type) { return type == TFieldType::String || type == TFieldType::FixedString; }

// Column type name for CREATE TABLE (without the column name and without the collation).
QString columnTypeName(const TFieldDef &field);
// Column clause "<type>[ PRIMARY KEY AUTOINCREMENT][ COLLATE CP1251]" for CREATE TABLE.
QString columnClause(const TFieldDef &field);
// Reads back a column type name written by columnTypeName(). False for names this layer never
// writes (a table made by someone else): type and size are then left as they were.
bool parseColumnTypeName(const QString &typeName, bool autoIncrement, TFieldType &type, int &size);

// Converts a value given for a field into the form stored in the database (null stays null).
// False when the value does not fit the type (a text that is no number for an integer field, an
// integer out of range, an invalid date); `out` is then untouched.
bool toStorage(const TFieldDef &field, const QVariant &value, QVariant &out);
// Converts a stored value into the value a field hands out: int for integer, word and
// auto-increment, bool, double, QDate, QTime, QDateTime, QString for strings, and for memos and
// blobs the stored text or bytes as they are.
QVariant fromStorage(const TFieldDef &field, const QVariant &stored);

} // namespace tabletypes
