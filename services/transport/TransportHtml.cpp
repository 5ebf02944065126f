// HTML rows and anchors of the transport section (see TransportHtml.h).

#include "TransportHtml.h"

namespace transporthtml {

namespace {

    // The direct rows and both routes of a variant take their text from here, so a route reads
    // alike in each: TypeStr "Автобус" and Name "5" give "Автобус 5".
    QString routeLabel(const TransportRoute &route)
    {
        return route.TypeStr + QLatin1Char(' ') + route.Name;
    }

    // Stands in for either route of a variant, so the variant keeps its row when a route has no
    // record. The direct list skips such a route instead.
    QString missingRoute()
    {
        return QStringLiteral("<маршрут не найден>");
    }

    // The route boarded at the first stop, as its own paragraph.
    QString boardedRoute(const TransportNetwork &network, int id)
    {
        const TransportRoute *route = network.route(id);
        if (!route)
            return missingRoute();
        // The ID is filled in before the label is appended, so a "%1" inside a stored name is
        // never taken for a placeholder. Keep that order.
        return QStringLiteral("<p><A href=\"#M_%1\"> <b>").arg(id) + routeLabel(*route)
            + QStringLiteral("</b></a></p>");
    }

    // The route ridden after the change, inside its paragraph.
    QString changedRoute(const TransportNetwork &network, int id)
    {
        const TransportRoute *route = network.route(id);
        if (!route)
            return missingRoute();
        return QStringLiteral("<A href=\"#M_%1\"> <b>").arg(id) + routeLabel(*route) + QStringLiteral("</b></a>");
    }

    // The link carries the stop ID, not a map object ID; parseAnchor hands the same number back
    // with the kind Stop.
    QString changeStop(const TransportNetwork &network, int id)
    {
        const TOstanov *stop = network.stop(id);
        if (!stop)
            return QStringLiteral(" <остановка пересадки не обнаружена>");
        return QStringLiteral("<A href=\"#O_%1\"> <b>").arg(id) + stop->Name + QStringLiteral("</B></a>");
    }

} // namespace

QString titleRow()
{
    return QStringLiteral(
        "<p align=\"Center\"><font color=\"#15317E\"><B>Городской транспорт </b></font></center><br>");
}

QString helpRow()
{
    return QStringLiteral(
        "<p align=\"justify\"><font color=\"#347C2C\">1.\tДля поиска интересующего Вас маршрута воспользуйтесь "
        "вкладкой \"поиск маршрута\", выберите маршрут и нажмите кнопку \"показать\".<BR> <BR>2.\tДля поиска "
        "маршрута с пересадкой,нажмите кнопку \"1\" на панели и выберите на карте начальную остановку.  Нажмите "
        "кнопку \"2\" и выберите конечную остановку. После чего нажмите  кнопку \"найти проезд\".<BR> <BR>3.\t "
        "Выбор начальной и конечной остановки так же может осуществляться в автоматическом режиме.  Для этого "
        "достаточно указать начальный и конечный адрес, нажав кнопку с изображением дома рядом с кнопками \"1\" и "
        "\"2\", система автоматически определит ближайшую к введенным адресам остановку.<BR> <BR>Название "
        "остановок так же можно выбрать из списка.</font></p>");
}

// Both names come from the caller and are not looked up, so the heading shows them even for an ID
// the network lacks. Two direct routes and three variants give seven rows: heading, caption,
// joined routes, caption and three variants. With nothing found there are two.
QStringList searchResultRows(const TransportNetwork &network, const TransportSearchResult &result, int fromId,
    const QString &fromName, int toId, const QString &toName)
{
    QStringList rows;
    rows << QStringLiteral("От: <A href=\"#O_%1\"> <b>").arg(fromId) + fromName
            + QStringLiteral("</b></a> До: <A href=\"#O_%1\"> <b>").arg(toId) + toName + QStringLiteral("</B></a>");

    if (result.DirectRoutes.empty()) {
        rows << QStringLiteral("<P><B> Прямых маршрутов нет!</B></p>");
    } else {
        rows << QStringLiteral("<P><B> Прямые маршруты:</B></p>");
        QString direct;
        for (const int id : result.DirectRoutes) {
            // The anchor stays open, as the row has always been written.
            if (const TransportRoute *route = network.route(id))
                direct += QStringLiteral("<p><A href=\"#M_%1\"><b>").arg(id) + routeLabel(*route)
                    + QStringLiteral("</b></p>");
        }
        // Appended even when no direct route had a record; the row is then an empty string, and
        // the caption is still followed by exactly one row.
        rows << direct;
    }

    // Unlike the direct section, this one leaves no line behind when it is empty.
    if (!result.Transfers.empty()) {
        rows << QStringLiteral("<P><B> Маршруты с пересадкой (вариантов:%1)</B></p>").arg(result.Transfers.size());
        for (const TPeresadka &variant : result.Transfers) {
            // boardedRoute closes its own paragraph, so the change stop opens a new one here,
            // while changedRoute and changeStop rely on the paragraph tags written around them.
            rows << boardedRoute(network, variant.Marshrut1) + QStringLiteral("<p> остановка пересадки: ")
                    + changeStop(network, variant.Ostanov) + QStringLiteral("</p>") + QStringLiteral("<p>на маршрут: ")
                    + changedRoute(network, variant.Marshrut2) + QStringLiteral("</p><p></p>");
        }
    }
    return rows;
}

// Needs no network, as the caller has already looked up each kind and name. An empty list gives
// the name line alone.
QString stopCardHtml(const QString &stopName, const std::vector<StopCardRoute> &routes)
{
    QString html = QStringLiteral("<p><b>Остановка:") + stopName + QStringLiteral("</b></p>");
    for (const StopCardRoute &route : routes)
        html += QStringLiteral("<A href=\"#M_%1\"><p><b>").arg(route.MarchId) + route.TypeSTR + QLatin1Char(' ')
            + route.MarchSTR + QStringLiteral("</b></p>");
    return html;
}

// The prefix match is case-sensitive. "#M_12" gives Route and 12, "#O_7" gives Stop and 7; "#M_"
// and "#M_x" give None and 0.
TransportAnchor parseAnchor(const QString &anchor)
{
    TransportAnchor out;
    AnchorKind kind = AnchorKind::None;
    if (anchor.startsWith(QLatin1String("#M_")))
        kind = AnchorKind::Route;
    else if (anchor.startsWith(QLatin1String("#O_")))
        kind = AnchorKind::Stop;
    else
        return out;
    bool ok = false;
    // Both prefixes are three characters long, so one offset serves both. Spaces around the number
    // are dropped; an empty argument or one too large for an int clears ok.
    const int id = anchor.mid(3).trimmed().toInt(&ok);
    if (!ok)
        return out;
    // Kind and ID are set together, only after the number parsed, so a caller may test the kind
    // alone.
    out.kind = kind;
    out.id = id;
    return out;
}

} // namespace transporthtml
