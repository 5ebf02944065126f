#pragma once
// CP1251 (Windows Cyrillic) <-> Unicode. Map streams, icon libraries and the error-report body
// carry CP1251 text; the program converts at that boundary only and works with QString inside.

#include <QByteArray>
#include <QString>

namespace cp1251 {

// Decodes `size` bytes of CP1251. The one undefined code (0x98) becomes U+FFFD.
QString decode(const char *data, qsizetype size);
inline QString decode(const QByteArray &bytes) { return decode(bytes.constData(), bytes.size()); }

// Encodes into CP1251; characters the code page lacks become '?'.
QByteArray encode(const QString &text);

// Upper case by Cyrillic letter rules (ё -> Ё included), the same result as upper-casing in CP1251;
// one character for one, so a position in the result is the same position in the text.
QString upper(QString text);

} // namespace cp1251
