#pragma once
// What the kill test's writer process writes, shared by the writer and the test that checks it.
//
// Every step is one transaction: insert row i (a payload that depends on i only), set the
// counter row (ID 0) to i, and on every third step mark row i-1 as edited. So after any kill the
// counter equals the largest ID, every row holds its own payload, and a row is marked edited
// exactly when the step after it has committed and that step was a third one.

#include "TableTypes.h"

#include <QByteArray>
#include <QString>

namespace killwriter {

inline TTableDef table()
{
    TTableDef t;
    t.TableName = QStringLiteral("Log.ADT");
    t.Fields = {{"ID", TFieldType::Integer, 0}, {"Name", TFieldType::String, 40}, {"Counter", TFieldType::Integer, 0},
        {"Payload", TFieldType::Blob, 0}};
    t.Indexes = {{"IDINDEX", {"ID"}, true}};
    return t;
}

inline QString password() { return QStringLiteral("K1llT3st!!"); }

// 1 to 30 000 bytes, so rows span pages and overflow pages.
inline QByteArray payload(int i)
{
    QByteArray bytes(1 + (i * 7919) % 30000, Qt::Uninitialized);
    for (qsizetype k = 0; k < bytes.size(); ++k)
        bytes[k] = char((i * 31 + k * 17) & 0xFF);
    return bytes;
}

inline QString name(int i, bool edited)
{
    return QStringLiteral("row %1%2").arg(i).arg(edited ? QStringLiteral(" edited") : QString());
}

inline bool editsPrevious(int step) { return step % 3 == 0; }

} // namespace killwriter
