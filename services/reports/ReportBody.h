#pragma once
// The error report's rules without widgets: its six lines (check box, form key, grey hint), and
// the POST body. The body keeps the fields and their order — "firmname=", each ticked line's
// key, "info=" with the comment — and encodes every value as
// application/x-www-form-urlencoded over its CP1251 bytes, so "&", "=" and line breaks in what
// the user typed reach the publisher intact.

#include <QByteArray>
#include <QString>
#include <array>
#include <vector>

struct TReportLineDef {
    const char *Caption; // check box
    const char *Key; // form key with its "="
    const char *Hint; // grey text of the empty edit box
};

// The six lines in form order.
const std::array<TReportLineDef, 6> &reportLines();

// What the user filled in: for each of the six lines whether it is ticked and its text.
struct TReportInput {
    QString FirmName;
    std::array<bool, 6> Checked {};
    std::array<QString, 6> Texts;
    QString Comment;
};

namespace reportbody {

// The value as form-encoded CP1251 bytes: letters, digits and "-._~" stay, a blank becomes "+",
// every other byte "%XX".
QByteArray encodeValue(const QString &value);

// "firmname=" value "&", then key value "&" for each ticked line, then "info=" followed by the
// encoded CR LF and each comment line with CR LF.
QByteArray build(const TReportInput &input);

// Whether the form may be sent: a ticked line or a comment.
bool canSend(const TReportInput &input);

// The answer text: its bytes up to the first zero byte.
QByteArray answerText(const QByteArray &answer);

// Delivered only when the answer is exactly "OK".
inline bool delivered(const QByteArray &answer) { return answerText(answer) == "OK"; }

} // namespace reportbody
