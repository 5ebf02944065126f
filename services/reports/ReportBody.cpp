/*
 * Builds the text of an error report and reads the answer to it. build joins the firm's name, the
 * ticked lines and the comment into one form body, passing each value through encodeValue while
 * the keys go in as they are. canSend and answerText are independent checks before and after the
 * sending.
 */
#include "ReportBody.h"

#include "Cp1251.h"

#include <QStringList>

// The position links a line to Checked and Texts of TReportInput, so reordering the lines means
// reordering what fills those arrays.
const std::array<TReportLineDef, 6> &reportLines()
{
    static const std::array<TReportLineDef, 6> lines = {{
        {"Ошибка в названии", "errname=", "Укажите правильное название"},
        {"Ошибка в адресе", "erradress=", "Укажите правильный адрес"},
        {"Ошибочная рубрика", "errrubri=", "Укажите правильную рубрику"},
        {"Ошибка в телефоне", "errphone=", "Укажите правильный телефон"},
        {"Ошибка в названии сайта", "errsite=", "Укажите правильный сайт"},
        {"Ошибка в электронной почте", "erremail=", "Укажите правильный e-mail"},
    }};
    return lines;
}

namespace reportbody {

QByteArray encodeValue(const QString &value)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    for (const char c : cp1251::encode(value)) {
        // Unsigned, because Cyrillic bytes lie above 127: as a negative char, b >> 4 would index
        // outside hex. The letter "А" is 0xC0 and becomes "%C0".
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.'
            || b == '_' || b == '~') {
            out += char(b);
        } else if (b == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    return out;
}

QByteArray build(const TReportInput &input)
{
    QByteArray body = "firmname=" + encodeValue(input.FirmName) + '&';
    for (size_t i = 0; i < reportLines().size(); ++i)
        if (input.Checked[i])
            body += QByteArray(reportLines()[i].Key) + encodeValue(input.Texts[i]) + '&';
    // The leading line break is sent even without a comment, giving "info=%0D%0A".
    QString info = QStringLiteral("\r\n");
    if (!input.Comment.isEmpty()) {
        QString comment = input.Comment;
        // Both kinds of line end are first made one, so "a", CR LF, "b" splits into two lines
        // without a stray CR.
        comment.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        for (const QString &line : comment.split(QLatin1Char('\n')))
            info += line + QStringLiteral("\r\n");
    }
    return body + "info=" + encodeValue(info);
}

bool canSend(const TReportInput &input)
{
    for (bool checked : input.Checked)
        if (checked)
            return true;
    return !input.Comment.isEmpty();
}

QByteArray answerText(const QByteArray &answer)
{
    const qsizetype zero = answer.indexOf('\0');
    return zero < 0 ? answer : answer.left(zero);
}

} // namespace reportbody
