// The real-estate list's texts. The HTML is the list's own markup, tags closed in another order
// than opened included: the grid's renderer accepts it.

#include "NedvigHtml.h"

#include <cstdlib>

namespace nedvig {

namespace {

    const QString kIndent = QStringLiteral("&nbsp;&nbsp;&nbsp;");

    // Besides the empty text only the exact text "0" counts as not filled; "0.0" would still be
    // shown.
    bool filled(const QString &number)
    {
        return !number.isEmpty() && number != QLatin1String("0");
    }

    // One "label: value" line of the card's green part.
    QString greenLine(const QString &label, const QString &value)
    {
        // The line is left open: callers add the <BR> themselves, which lets the floor and the
        // number of floors share one line.
        return QStringLiteral("<font color=\"#348017\">") + label + QStringLiteral("<b>") + value
            + QStringLiteral("</b></font>");
    }

    // Unlike greenLine it starts with its own <BR>, so whatever stands before it, such as the line
    // of areas, needs no closing break.
    QString blueLine(const QString &label, const QString &value)
    {
        return QStringLiteral("<font color=\"#2554C7\"><BR><b>") + label + QStringLiteral("</b>") + value;
    }

    // The town before the first colon stays empty. parseLink splits this form again at its first
    // two colons, so a colon inside the street would move part of it into the house.
    QString addressLink(const QString &street, const QString &house)
    {
        return QStringLiteral("#A_:") + street + QLatin1Char(':') + house;
    }

} // namespace

int rowTint(int n)
{
    return n % 2 == 0 ? 248 : 234;
}

QString priceText(int thousands)
{
    constexpr QChar kNoBreakSpace(0x00A0);
    // Widened to 64 bits before the multiplication: 3000000 thousands are 3000000000 roubles, more
    // than a 32-bit int holds. It also makes the absolute value of the smallest int representable.
    const QString digits = QString::number(std::abs(qlonglong(thousands)) * 1000);
    QString text;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A space goes in where the digits still to come are a multiple of three. "3270000" has
        // seven digits, so that is at i = 1 (six left) and i = 4 (three left). The test i > 0
        // keeps "270000" from starting with a space.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += kNoBreakSpace;
        text += digits.at(i);
    }
    // Added after the grouping, so that the sign is not counted as a digit.
    if (thousands < 0)
        text.prepend(QChar(0x2212)); // minus sign
    return text + kNoBreakSpace + QChar(0x20BD);
}

QString offerRowHtml(const OfferData &offer, const OfferPhotos &photos)
{
    // Written piece by piece into one buffer kept between calls (the whole list is built row
    // after row); the row gets a copy of exactly its length.
    thread_local QString html;
    // The buffer still holds the previous row of this thread; without this the new row would be
    // appended to it.
    html.clear();
    // A flat photo decides the form: with one, the icon links to it by "#M_" and its ID, whether
    // or not there is a house photo. A house photo alone gives the icon without a link.
    if (photos.HousePhotoID || photos.FlatPhotoID) {
        if (!photos.FlatPhotoID) {
            html += QLatin1String("<IMG src=\"photo\">&nbsp;");
        } else {
            html += QLatin1String("<A href=\"#M_");
            html += QString::number(*photos.FlatPhotoID);
            html += QLatin1String("\"><IMG src=\"photo\"></a>&nbsp;");
        }
    }
    html += QLatin1String("<A href=\"#A_:");
    html += offer.StreetStr;
    html += QLatin1Char(':');
    html += offer.House;
    html += QLatin1String("\"><b><font color=\"#2554C7\" size=\"2\">");
    html += offer.StreetStr;
    html += QLatin1String("</b>, <b>");
    html += offer.House;
    html += QLatin1String("</font></a>&nbsp;&nbsp;&nbsp;&nbsp;<font color=\"#254117\" size=\"1\">");
    html += offer.Level;
    html += QStringLiteral(" этаж</font></b><BR>");
    if (offer.Komnat > 0) {
        html += QStringLiteral("<font color=\"#254117\" size=\"1\">Комнат:</font><b> <font color=\"#254117\" size=\"1\">");
        html += QString::number(offer.Komnat);
        html += QLatin1String("</font></b>");
    }
    // The comma parts the price from the rooms, so it is written only when a rooms text came
    // before. The line break belongs to the price: without a positive one "Подробнее..." follows
    // on the same line.
    if (offer.Cena) {
        if (offer.Komnat > 0)
            html += QLatin1String(",&nbsp;");
        if (*offer.Cena > 0) {
            html += QStringLiteral("<font color=\"#254117\" size=\"1\">Цена: </font><font color=\"#254117\" size=\"1\"><b>");
            html += priceText(*offer.Cena);
            html += QLatin1String("</b></font><BR>");
        }
    }
    html += QStringLiteral("<font color=\"#800517\" size=\"1\"><B>Подробнее...</b></font>");
    // Returning html itself would make the row share the kept buffer, spare capacity included.
    return QString(html.constData(), html.size());
}

// Builds the card from top to bottom: photo links, building, premises, agency, agent. The headings
// of building, premises and agency are written even when nothing follows them, while each detail
// appears only if it has a value. The "#P_", "#M_", "#R_", "#S_" and "#A_" anchors made here are
// the ones parseLink understands, so both sides must change together.
QString cardHtml(const OfferData &offer, const OfferPhotos &photos, const std::optional<AgencyData> &agency)
{
    QString html;
    if (photos.HousePhotoID)
        html += QStringLiteral("<A href=\"#P_%1\"><B><font color=\"#800517\">Фотографии дома</A></b></font>")
                    .arg(*photos.HousePhotoID);
    if (photos.FlatPhotoID)
        html += QStringLiteral("<BR><A href=\"#M_%1\"><font color=\"#800517\"><B>Фотографии квартиры</b></font></A><BR>")
                    .arg(*photos.FlatPhotoID);
    html += QStringLiteral("<font color=\"#2554C7\"><B>Здание:</b></font><BR>");
    if (!offer.Type_HouseStr.isEmpty())
        html += greenLine(kIndent + QStringLiteral("тип: "), offer.Type_HouseStr) + QStringLiteral("<BR>");
    if (!offer.Level.isEmpty())
        html += greenLine(kIndent + QStringLiteral("этаж: "), offer.Level);
    // Continues the line of the floor and closes it with the break.
    if (!offer.LevelVsego.isEmpty())
        html += greenLine(QStringLiteral(" этажей: "), offer.LevelVsego) + QStringLiteral("<BR>");
    if (!offer.MaterialStr.isEmpty())
        html += greenLine(kIndent + QStringLiteral("материал: "), offer.MaterialStr) + QStringLiteral("<BR>");
    html += QStringLiteral("<font color=\"#2554C7\"><B>Помещение:</b><BR>");
    // The three areas form one line, each part on its own condition: with "54", "0" and "9" the
    // total and the kitchen are shown and the living area is left out.
    if (filled(offer.Square_Sum))
        html += QStringLiteral("<font color=\"#348017\">") + kIndent + QStringLiteral("S общая: <b>")
            + offer.Square_Sum + QStringLiteral("</b>");
    if (filled(offer.Square_Live))
        html += QStringLiteral("<font color=\"#348017\"> жил: <b>") + offer.Square_Live + QStringLiteral("</b>");
    if (filled(offer.Square_Kitchen))
        html += QStringLiteral("<font color=\"#348017\"> кух: <b>") + offer.Square_Kitchen + QStringLiteral("</b>");
    if (!offer.Type_SanuzelSTR.isEmpty())
        html += blueLine(QStringLiteral("Санузел: "), offer.Type_SanuzelSTR);
    if (!offer.Type_BalkonSTR.isEmpty())
        html += blueLine(QStringLiteral("Балкон: "), offer.Type_BalkonSTR);
    if (!offer.Type_AppartmentSTR.isEmpty())
        html += blueLine(QStringLiteral("Планировка: "), offer.Type_AppartmentSTR);
    // arg is applied to the literal before the agency's name is joined on, so a "%1" inside the
    // name is not taken for a placeholder. The name comes from the offer and is shown even when
    // agency is none.
    html += QStringLiteral("<BR><BR><font color=\"#348017\"><B>Агентство: <A href=\"#R_%1\"><font color=\"#2554C7\">")
                .arg(offer.Rieltor)
        + offer.RijeltorSTR + QStringLiteral("</font></b></A></font><BR>");
    if (agency) {
        // The link leads to the agency's own address, not to that of the offer.
        html += QStringLiteral("<font color=\"#348017\">") + kIndent + QStringLiteral("<IMG src=\"home\">&nbsp;<A href=\"")
            + addressLink(agency->StreetStr, agency->House) + QStringLiteral("\"><b><font color=\"#3BB9FF\">")
            + agency->StreetStr + QStringLiteral(", ") + agency->House + QStringLiteral("</font></b></A></font><BR>");
        if (!agency->PHONE.isEmpty())
            html += kIndent + QStringLiteral("<IMG src=\"PHONE\"><font size=\"10\" color=\"#236B83\">&nbsp;")
                + agency->PHONE + QStringLiteral("</font><BR>");
        // The site is used as the link target as it is stored. parseLink returns such a target as
        // Url as long as it does not begin with "#" or contain "#O" or "#A_".
        if (!agency->WWW.isEmpty())
            html += kIndent + QStringLiteral("<IMG src=\"WEB\"> <A href=\"") + agency->WWW
                + QStringLiteral("\"><font color=\"#2B65EC\">") + agency->WWW + QStringLiteral("</font></A>");
        if (!agency->EMAIL.isEmpty())
            html += QStringLiteral("<BR>") + kIndent + QStringLiteral("<IMG src=\"MAIL\"> <A href=\"mailto:")
                + agency->EMAIL + QStringLiteral("\"><font color=\"#2B65EC\">") + agency->EMAIL
                + QStringLiteral("</font></A>");
        // AgencyData carries no ID, so the link takes the agency ID from the offer.
        if (agency->HasStatja)
            html += QStringLiteral("<BR><A href=\"#S_%1\"><font color=\"#800517\"><B>Рекламная статья агенства</b></font></A>")
                        .arg(offer.Rieltor);
    }
    if (!offer.Agent.isEmpty()) {
        // The bold opened here runs on over the phone and is closed after it.
        html += QStringLiteral("<BR><BR><font color=\"#348017\">Агент: <b>") + offer.Agent + QStringLiteral("</font>");
        if (!offer.Phone.isEmpty())
            html += QStringLiteral(" <IMG src=\"PHONE\"><font size=\"10\" color=\"#236B83\"> ") + offer.Phone
                + QStringLiteral("</font>");
        html += QStringLiteral("</b></p>");
    }
    return html;
}

QString foundText(int offers)
{
    return QStringLiteral("Найдено:%1").arg(offers);
}

QString printQuestion(int cards)
{
    return QStringLiteral("Выбрано для печати  (%1 карточек.)\rНапечатать их?").arg(cards);
}

QString expandAndPrintQuestion(int rows)
{
    return QStringLiteral("Нет развернутых карточек!\rРазвернуть все карточки (%1 шт.) и распечатать?").arg(rows);
}

QString housePhotoCaption(const QString &street, const QString &house)
{
    return QStringLiteral("Фотографии здания по адресу:") + street + QStringLiteral(" д.") + house;
}

QString flatPhotoCaption(const QString &street, const QString &house)
{
    return QStringLiteral("Фотографии квартиры по адресу:") + street + QStringLiteral(" д.") + house;
}

// The order of the tests decides: "#O" anywhere wins, then "#A_" anywhere, then a numbered prefix
// at the very start, and last any text that does not begin with "#" is a Url.
Link parseLink(const QString &anchor)
{
    Link link;
    // Returns the defaults, so clearsAddress stays false and the main window keeps its address.
    if (anchor.contains(QLatin1String("#O")))
        return link;
    link.clearsAddress = !anchor.contains(QLatin1String("#A_"));
    const int at = int(anchor.indexOf(QLatin1String("#A_")));
    if (at >= 0) {
        // The 3 is the length of "#A_". For "#A_:Мира:5" the rest is ":Мира:5", with colons at 0
        // and 5: the town is empty, the street is the 4 characters from 1, the house is "5".
        const QString rest = anchor.mid(at + 3);
        const int first = int(rest.indexOf(QLatin1Char(':')));
        const int second = first < 0 ? -1 : int(rest.indexOf(QLatin1Char(':'), first + 1));
        link.kind = Link::Address;
        // Without a colon the whole rest is the town; with a single one the street takes all that
        // follows and the house is empty. Colons after the second stay in the house.
        if (first < 0) {
            link.town = rest;
        } else {
            link.town = rest.left(first);
            link.street = second < 0 ? rest.mid(first + 1) : rest.mid(first + 1, second - first - 1);
            link.house = second < 0 ? QString() : rest.mid(second + 1);
        }
        return link;
    }
    static const struct {
        const char *prefix;
        Link::Kind kind;
    } numbered[] = { { "#P_", Link::HousePhoto }, { "#M_", Link::FlatPhoto }, { "#R_", Link::Agency },
        { "#S_", Link::Article } };
    for (const auto &n : numbered) {
        const QLatin1String prefix(n.prefix);
        if (!anchor.startsWith(prefix))
            continue;
        // A matching prefix ends the search even if no number follows: "#P_12" gives HousePhoto
        // with ID 12, while "#P_abc" stays Ignored but still has clearsAddress set.
        bool ok = false;
        const int id = anchor.mid(prefix.size()).toInt(&ok);
        if (ok) {
            link.kind = n.kind;
            link.id = id;
        }
        return link;
    }
    // An unknown "#" anchor falls through as Ignored, also with clearsAddress set.
    if (!anchor.startsWith(QLatin1Char('#'))) {
        link.kind = Link::Url;
        link.url = anchor;
    }
    return link;
}

} // namespace nedvig
