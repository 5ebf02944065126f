// FirmHtml: the firm list's texts. The HTML is the list's own markup, quirks included (the
// closing tag "</font  >" of the name, the spaced attribute "color = " of address links, and
// tags closed in another order than opened): the grid's renderer accepts all of them.

#include "FirmHtml.h"

#include <QStringList>

namespace firmhtml {

namespace {

    // Six non-breaking spaces indent the map links under an address.
    const QString kIndent = QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;");

    // The field's text without its last `count` characters (nothing left when it is shorter).
    QString cutEnd(const QString &text, int count)
    {
        // A negative length makes left() return the whole string, so the clamp to 0 is what
        // empties a short text: "ab" with count 3 gives -1, and without qMax "ab" would come back
        // uncut.
        return text.left(qMax<qsizetype>(0, text.size() - count));
    }

    // A time field as the card shows it: hours and minutes, the seconds cut off.
    QString timeText(const std::optional<QString> &time)
    {
        // "09:00:00" becomes "09:00". The cut is by position, so the value must end in a separator
        // and two digits of seconds; an unset time gives an empty text.
        return cutEnd(time.value_or(QString()), 3);
    }

    // Both map links of addressPart carry this same target, town first. An empty piece keeps its
    // colon, so the order of the three pieces stays fixed; the office is not part of it.
    QString addressTarget(const FirmAddressData &a)
    {
        return a.TownStr + QLatin1Char(':') + a.StreetStr + QLatin1Char(':') + a.House;
    }

} // namespace

// Parity alone decides: rows 0, 2, 4 get 248 and rows 1, 3, 5 get 234. The test is against 0, so a
// negative odd n, whose remainder is -1, gets 234 too.
int headerTint(int n)
{
    return n % 2 == 0 ? 248 : 234;
}

// The logo does not depend on withNames: with it off, the result is the logo alone, or an empty
// string for a firm without one.
QString headerHtml(const FirmHeaderData &firm, bool withNames)
{
    QString html;
    // arg() replaces just %1 here; the percent sign of the width is followed by a quote, not a
    // digit, and stays as it is.
    if (firm.LogoReklamaID)
        html += QStringLiteral("<IMG width=\"100%\" src=\"#%1\">").arg(*firm.LogoReklamaID);
    if (!withNames)
        return html;
    // The memo and the comment share one picture but are tested separately, so a firm with both
    // shows it twice.
    if (firm.HasMemo)
        html += QStringLiteral("<IMG src=\"comment\">");
    if (firm.HasComment)
        html += QStringLiteral("<IMG src=\"comment\">");
    if (firm.HasArticle)
        html += QStringLiteral("<IMG src=\"page\">");
    html += QStringLiteral("<font color=\"#254117\"> <b>") + firm.Name + QStringLiteral("</b></font  >");
    return html;
}

QString textPart(const FirmCardData &firm)
{
    QString html;
    // The last two characters of the memo are dropped whatever they are; a memo of one or two
    // characters leaves just the line break.
    if (firm.Memo && !firm.Memo->isEmpty())
        html += cutEnd(*firm.Memo, 2) + QStringLiteral("<BR>");
    if (firm.Comment)
        html += QStringLiteral("<IMG src=\"comment\">") + *firm.Comment + QStringLiteral("<br>");
    if (firm.HasArticle)
        html += QStringLiteral("<A href=\"#S_%1\"><font color=\"#C25A7C\"><B>Показать статью</b></A>").arg(firm.ID);
    return html.trimmed().isEmpty() ? QString() : html;
}

// Child rows are skipped, and a firm without any other row gets an empty string, which cardParts
// leaves out.
QString categoryPart(const FirmCardData &firm)
{
    QString html = QStringLiteral("<font color=\"#348017\">Сферы деятельности организации:</font><BR>");
    bool any = false;
    const auto &rows = firm.Categories;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].Child)
            continue;
        any = true;
        // arg() runs on the opening tags before the name is joined on, so a "%1" inside a category
        // name is never taken for a placeholder.
        html
            += QStringLiteral("<A href=\"#K_%1\"><font color=\"#41627E\" face=\"Arial\" size=\"1\">").arg(rows[i].Kateg)
            + rows[i].KategStr + QStringLiteral("</font></A>");
        // The comma looks at the row right after this one only.
        if (i + 1 < rows.size() && !rows[i + 1].KategStr.isEmpty() && !rows[i + 1].Child)
            html += QStringLiteral("<b>,</b> ");
    }
    // The heading is already in the text, so testing it for emptiness would not tell whether a
    // category was written; the flag does.
    return any ? html : QString();
}

// The start time decides whether a line appears; with the end unset the line still shows, as
// "09:00-". OpenNowLine likewise depends on the opening time and is added as it stands, after the
// break.
QString hoursHtml(const FirmAddressData &a)
{
    QString html;
    if (a.StartWorkTime)
        html += QStringLiteral("<font color=\"#348017\"> Время работы: </font><font color=\"#04801F\">")
            + timeText(a.StartWorkTime) + QLatin1Char('-') + timeText(a.EndWorkTime) + QStringLiteral("</font><BR>");
    if (a.StartPereryv)
        html += QStringLiteral("<font color=\"#348017\"> Перерыв: ") + timeText(a.StartPereryv) + QLatin1Char('-')
            + timeText(a.EndPereryv) + QStringLiteral("</font><BR>");
    if (a.StartWorkTime)
        html += a.OpenNowLine;
    return html;
}

QString daysOffHtml(const FirmAddressData &a)
{
    static const std::array<QString, 7> names = {
        QStringLiteral("Пн"),
        QStringLiteral("Вт"),
        QStringLiteral("Ср"),
        QStringLiteral("Чт"),
        QStringLiteral("Пт"),
        QStringLiteral("<FONT color=\"#FF0000\">Сб</FONT>"),
        QStringLiteral("<FONT color=\"#FF0000\">Вс</FONT>"),
    };
    QStringList days;
    // A day has three states: unset means unknown and is not listed, true is a working day, and
    // just an explicit false counts as a day off. WorkDays must run from Monday at index 0 to
    // match the names.
    for (size_t i = 0; i < names.size(); ++i)
        if (a.WorkDays[i].has_value() && !*a.WorkDays[i])
            days << names[i];
    if (days.isEmpty())
        return QString();
    return QStringLiteral("<font color=\"#348017\"> Выходн.дни: ") + days.join(QStringLiteral(", "))
        + QStringLiteral("</font><BR>");
}

QString addressPart(const FirmAddressData &a)
{
    QString html;
    if (a.Otdel && !a.Otdel->trimmed().isEmpty())
        html += QStringLiteral("<B><font color=\"#2554C7\">") + *a.Otdel + QStringLiteral("</font></B><BR>");
    // The town is not counted: an address with nothing but a town gets no address line and no map
    // links.
    const bool placed = !(a.Office + a.StreetStr + a.House).isEmpty();
    const QString target = addressTarget(a);
    if (placed)
        html += QStringLiteral("<IMG src=\"home\"> <A href=\"#A_") + target
            + QStringLiteral("\"><font color = \"#3BB9FF\"><b>") + a.StreetStr + QStringLiteral(", ") + a.House
            + QStringLiteral("</a></B></font>");
    // A non-blank office makes placed true, so this comma always follows the street link written
    // above. The line break comes after it to keep both on one line.
    if (!a.Office.trimmed().isEmpty())
        html += QStringLiteral("<font color = \"#3BB9FF\"><b>, ") + a.Office + QStringLiteral("</b></font>");
    if (placed) {
        html += QStringLiteral("<BR>");
        html += kIndent + QStringLiteral("<A href=\"#A_") + target
            + QStringLiteral("\"><font color = \"#C25A7C\"><b>Показать на карте</a></B></font><BR>");
        html += kIndent + QStringLiteral("<A href=\"#N_") + target
            + QStringLiteral("\"><font color = \"#C25A7C\"><b>Ближайшая остановка</a></B></font><BR>");
    }
    if (!a.Phone.isEmpty())
        html += QStringLiteral("<IMG src=\"PHONE\"><font size=\"10\" color=\"#236B83\">") + a.Phone
            + QStringLiteral("</font><BR>");
    if (!a.Fax.trimmed().isEmpty())
        html += QStringLiteral("<IMG src=\"FAX\"><font size=\"10\" color=\"#236B83\">") + a.Fax
            + QStringLiteral("</font><BR>");
    html += hoursHtml(a);
    html += daysOffHtml(a);
    return html;
}

QString linkPart(const FirmCardData &firm)
{
    QString html;
    if (!firm.WWW.isEmpty())
        html += QStringLiteral("<IMG src=\"WEB\"> <A href=\"") + firm.WWW
            + QStringLiteral("\"><font color=\"#2B65EC\">") + firm.WWW + QStringLiteral("</font></A><BR>");
    if (!firm.Email.isEmpty())
        html += QStringLiteral("<IMG src=\"MAIL\"> <A href=\"mailto:") + firm.Email
            + QStringLiteral("\"><font color=\"#2B65EC\">") + firm.Email + QStringLiteral("</font></A><BR>");
    // One extra break sets the error link apart, added once even when both site and mail are
    // shown.
    if (!firm.WWW.isEmpty() || !firm.Email.isEmpty())
        html += QStringLiteral("<BR>");
    html += QStringLiteral("<A href=\"#E_%1\"><font color=\"#C25A7C\">Сообщить об ошибке</font></A>").arg(firm.ID);
    return html;
}

// Addresses without content give no part, so a part's index does not tell its address. The list is
// never empty, since linkPart always writes the error link.
std::vector<QString> cardParts(const FirmCardData &firm)
{
    std::vector<QString> parts;
    auto add = [&parts](const QString &part) {
        if (!part.isEmpty())
            parts.push_back(part);
    };
    add(textPart(firm));
    add(categoryPart(firm));
    for (const FirmAddressData &a : firm.Addresses)
        add(addressPart(a));
    add(linkPart(firm));
    return parts;
}

// One matching category is enough for the whole firm, child rows included; the match is by
// substring, in any letter case.
bool isTellerCard(const FirmCardData &firm)
{
    QString categories;
    for (const FirmCategoryData &c : firm.Categories)
        categories += c.KategStr;
    const QString lower = categories.toLower();
    return lower.contains(QStringLiteral("банкомат")) || lower.contains(QStringLiteral("терминал"));
}

// One entry per address in the same order, even when its text stays empty, unlike cardParts.
std::vector<TDepartment> departments(const FirmCardData &firm)
{
    std::vector<TDepartment> out;
    out.reserve(firm.Addresses.size());
    for (const FirmAddressData &a : firm.Addresses) {
        TDepartment d;
        if (a.Otdel)
            d.Text += *a.Otdel;
        // House and office appear just together with a street name.
        if (!a.StreetStr.isEmpty())
            d.Text += a.StreetStr + QLatin1Char(' ') + a.House + QLatin1Char(' ') + a.Office;
        if (!a.Phone.isEmpty())
            d.Text += a.Phone;
        if (!a.Fax.trimmed().isEmpty())
            d.Text += QStringLiteral(", ") + a.Fax;
        out.push_back(std::move(d));
    }
    return out;
}

QString clipboardCard(const FirmCardData &firm)
{
    // A teller card leaves out the categories and runs its addresses together on one line; other
    // cards end the categories and each address with a break.
    const bool teller = isTellerCard(firm);
    const QString lineEnd = teller ? QString() : QStringLiteral("<BR>");
    QString card;
    if (!teller) {
        for (const FirmCategoryData &c : firm.Categories)
            card += c.KategStr;
        card += lineEnd;
    }
    for (const TDepartment &d : departments(firm))
        card += d.Text + lineEnd;
    if (!firm.WWW.isEmpty())
        card += firm.WWW;
    if (!firm.Email.isEmpty())
        card += firm.Email;
    return card;
}

// Changes the caller's text and also returns it. The separator follows every card, so "A" and then
// "B" give "A; B; ".
QString appendClipboardCard(QString &clipboardText, const QString &card)
{
    clipboardText += card + QStringLiteral("; ");
    return clipboardText;
}

QString emptyResultText()
{
    return QStringLiteral("По данному запросу ничего не найдено. ");
}

QString countText(int rows)
{
    return QStringLiteral("Количество организаций в списке: %1").arg(rows);
}

QString printQuestion(int cards)
{
    return QStringLiteral("Выбрано для печати  (%1 карточек организаций.)\rНапечатать их?").arg(cards);
}

QString expandAndPrintQuestion(int rows)
{
    return QStringLiteral("Нет развернутых карточек организаций!\rРазвернуть все карточки (%1 шт.) и распечатать?")
        .arg(rows);
}

} // namespace firmhtml
