// Advertising of the demo city: advertising texts, banners for every place (GIF, some animated,
// JPEG and BMP), logos in the firm list and on the map (both kinds of map logo), the start list,
// the articles of advertisers and agencies, and the program's help.

#include "CityNames.h"
#include "DemoDirectory.h"
#include "Pictures.h"

#include <algorithm>

namespace democity {

namespace {

// The literals in this file are UTF-8, so texts held as plain char pointers have to go through
// fromUtf8 to keep their Cyrillic letters.
QString utf(const char *text) { return QString::fromUtf8(text); }

// Picks one stock text from the group that fits the firm's kind and ends it with CRLF, which
// firmArticle trims off again. The pick draws from the caller's generator, so an added or moved
// call changes the later picks of the same run.
QString memoFor(Random &rnd, const Firm &f)
{
    static const char *const food[] = {
        "Уютный зал на 40 мест, летняя веранда. Бизнес-ланч по будням с 12:00 до 15:00.",
        "Домашняя кухня, свежая выпечка каждое утро. Проводим банкеты и детские праздники.",
        "Кухня до последнего гостя, живая музыка по пятницам. Скидка 10% именинникам.",
    };
    static const char *const shop[] = {
        "Широкий ассортимент по доступным ценам. Доставка по городу, оплата картой.",
        "Новая коллекция уже в продаже! Дисконтная карта — с первой покупки.",
        "Работаем без выходных. Постоянным покупателям — скидки до 15%.",
    };
    static const char *const office[] = {
        "Более 20 лет на рынке города. Индивидуальный подход к каждому клиенту.",
        "Бесплатная консультация специалиста. Работаем с частными лицами и организациями.",
        "Договор, гарантия, честные сроки. Выезд специалиста в день обращения.",
    };
    const char *text = "";
    switch (f.kind) {
    case FirmKind::Food:
        text = rnd.pick(food);
        break;
    case FirmKind::Shop:
    case FirmKind::Auto:
        text = rnd.pick(shop);
        break;
    // Every kind without a case of its own gets the office texts, including any kind added to
    // FirmKind later.
    default:
        text = rnd.pick(office);
        break;
    }
    return utf(text) + QStringLiteral("\r\n");
}

// Gives the hours as, for example, "09:00–18:00, перерыв 13:00–14:00". A null start means that no
// hours are known and gives an empty string, which firmArticle uses to leave out the whole line;
// the break is added only when breakStart is set.
QString hoursText(const FirmAddress &a)
{
    if (a.start.isNull())
        return {};
    QString text = QStringLiteral("%1–%2").arg(a.start.toString(QStringLiteral("HH:mm")), a.end.toString(QStringLiteral("HH:mm")));
    if (!a.breakStart.isNull())
        text += QStringLiteral(", перерыв %1–%2").arg(a.breakStart.toString(QStringLiteral("HH:mm")), a.breakEnd.toString(QStringLiteral("HH:mm")));
    return text;
}

QString escaped(const QString &text) { return text.toHtmlEscaped(); }

// Wraps a body into a complete HTML page. The title is escaped here, but the body goes in as it
// is, so callers must escape every piece of data they put into it and must not escape the title
// beforehand. Both values go through one arg() call, which keeps a "%1" inside the body from being
// taken for a placeholder.
QString page(const QString &title, const QString &body)
{
    return QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">"
                          "<title>%1</title><style>body{font-family:Tahoma,Arial,sans-serif;font-size:10pt;margin:16px}"
                          "h1{color:#2B60DE;font-size:16pt}h2{color:#41A317;font-size:12pt}</style></head><body>%2</body></html>")
        .arg(escaped(title), body);
}

// The article of a firm: its banner, what it offers, where and when.
HelpDocument firmArticle(const City &city, const Firm &f, const QString &memo, const QByteArray &picture, bool jpeg)
{
    HelpDocument doc;
    doc.title = f.name;
    QString body = QStringLiteral("<h1>%1</h1>").arg(escaped(f.name));
    if (!picture.isEmpty()) {
        // The name is used both for the stored file and for the img source, so the two have to
        // stay equal. The caller's jpeg flag decides the extension; anything else is named as a
        // GIF, which is why the caller passes only these two formats.
        const QString file = jpeg ? QStringLiteral("banner.jpg") : QStringLiteral("banner.gif");
        doc.files.push_back({file, picture});
        body += QStringLiteral("<p><img src=\"%1\" alt=\"%2\"></p>").arg(file, escaped(f.name));
    }
    body += QStringLiteral("<h2>%1</h2><p>%2</p>").arg(escaped(f.slogan), escaped(memo.trimmed()));
    body += QStringLiteral("<h2>Адреса и телефоны</h2><ul>");
    for (const FirmAddress &a : f.addresses) {
        // FirmAddress::building is an index into city.buildings and must be valid here.
        const Building &b = city.buildings[size_t(a.building)];
        // A corner building has a second address on another street. When the firm's house number
        // is the building's house1 and a corner street exists (index not negative), the label
        // comes from that street, otherwise from the front street.
        const bool corner = a.house == b.house1 && b.corner.street >= 0;
        const QString street = city.streets[size_t(corner ? b.corner.street : b.front.street)].label;
        body += QStringLiteral("<li>%1, %2%3%4%5</li>")
                    .arg(escaped(street), escaped(a.house), a.office.isEmpty() ? QString() : QStringLiteral(", ") + escaped(a.office),
                         a.phone.isEmpty() ? QString() : QStringLiteral("<br>тел. ") + escaped(a.phone),
                         hoursText(a).isEmpty() ? QString() : QStringLiteral("<br>часы работы: ") + escaped(hoursText(a)));
    }
    body += QStringLiteral("</ul>");
    // A single-argument arg() replaces both occurrences of %1, so the address serves as link
    // target and as link text.
    if (!f.www.isEmpty())
        body += QStringLiteral("<p>Сайт: <a href=\"http://%1\">%1</a></p>").arg(escaped(f.www));
    if (!f.email.isEmpty())
        body += QStringLiteral("<p>Почта: <a href=\"mailto:%1\">%1</a></p>").arg(escaped(f.email));
    doc.pages.push_back({QStringLiteral("index.html"), page(f.name, body)});
    return doc;
}

// Builds the help from fixed texts plus the town's name. The links on the index page name the
// other pages' files literally, so a page renamed in its add() call must be renamed there too.
HelpDocument helpDocument(const City &city)
{
    HelpDocument doc;
    doc.title = QStringLiteral("Справочная система «Градник»");
    doc.contents = true;
    const QString town = city.name;
    // Takes a plain title and ready HTML: the title is escaped once for the heading here and once
    // for the title element in page(). That is why the index page passes the town unescaped in its
    // title but escaped in its body.
    auto add = [&doc](const char *file, const QString &title, const QString &body) {
        doc.pages.push_back({QString::fromLatin1(file), page(title, QStringLiteral("<h1>%1</h1>%2").arg(escaped(title), body))});
    };
    add("index.html", QStringLiteral("Справочник «Градник» — %1").arg(town),
        QStringLiteral("<p>Электронный справочник города %1: карта города, организации, транспорт и недвижимость.</p>"
                       "<ul><li><a href=\"karta.html\">Работа с картой</a></li><li><a href=\"poisk.html\">Поиск организаций</a></li>"
                       "<li><a href=\"transport.html\">Городской транспорт</a></li><li><a href=\"nedvig.html\">Недвижимость</a></li>"
                       "<li><a href=\"kontakty.html\">Контакты издателя</a></li></ul>")
            .arg(escaped(town)));
    add("karta.html", QStringLiteral("Работа с картой"),
        QStringLiteral("<p>Карту можно перемещать мышью, колёсиком и клавишами-стрелками. Колёсико мыши меняет масштаб.</p>"
                       "<p>Щелчок по зданию показывает его адрес и организации, которые в нём находятся. Кнопки панели "
                       "поворачивают карту, измеряют расстояния и показывают весь город.</p>"
                       "<p>Флажок «3D ВИД» показывает здания объёмными, флажок «Сглаживание» делает линии плавными.</p>"));
    add("poisk.html", QStringLiteral("Поиск организаций"),
        QStringLiteral("<p>В рубрикаторе выберите сферу деятельности или введите слово, например «кафе» или «банкомат».</p>"
                       "<p>На вкладке «Поиск» организацию можно найти по названию, адресу, телефону, сайту или почте.</p>"
                       "<p>Ссылка «Показать на карте» в карточке организации показывает здание, а «Ближайшая остановка» — "
                       "остановку рядом.</p>"));
    add("transport.html", QStringLiteral("Городской транспорт"),
        QStringLiteral("<p>Выберите маршрут и нажмите «Показать», чтобы увидеть его на карте. Чтобы найти проезд, укажите "
                       "начальную и конечную остановки: справочник покажет прямые маршруты и варианты с одной пересадкой.</p>"));
    add("nedvig.html", QStringLiteral("Недвижимость"),
        QStringLiteral("<p>Предложения агентств недвижимости города: продажа и аренда квартир, дома, коммерческие помещения. "
                       "Отберите предложения по району, улице, числу комнат, цене и площади.</p>"));
    add("kontakty.html", QStringLiteral("Контакты издателя"),
        QStringLiteral("<p>Издательство «Градник», г. %1, ул. Ленина, 1, оф. 305.<br>Телефон 22-10-01, e-mail "
                       "info@gradnik.ru.</p><p>Сообщайте нам о неточностях в справочнике — ссылка «Сообщить об ошибке» "
                       "есть в каждой карточке организации.</p>")
            .arg(escaped(town)));
    return doc;
}

// Collects what a banner or map icon shows of a firm. The phone comes from the first address that
// has one, and of a comma-separated list only the first number is kept, so "A, B" gives "A".
BannerText bannerText(const Firm &f)
{
    BannerText t;
    t.name = f.name;
    t.slogan = f.slogan;
    t.colour = f.colour;
    for (const FirmAddress &a : f.addresses)
        if (!a.phone.isEmpty()) {
            t.phone = a.phone.section(QLatin1Char(','), 0, 0);
            break;
        }
    // A firm without a phone gets the number that the help's contacts page also gives, so the two
    // should change together.
    if (t.phone.isEmpty())
        t.phone = QStringLiteral("22-10-01");
    return t;
}

} // namespace

// Needs the directory's firms, categories and agencies in place, with each firm's id equal to its
// index plus one. It chooses the advertisers, makes their adverts, then derives articles and map
// logos from those adverts, so the steps can't be swapped. Results are appended to the lists while
// advert and logo ids start at 1, so a second call on the same directory would repeat ids.
void buildAdvertising(const City &city, Directory &dir)
{
    // Seeded from the city's seed, so the same city and directory give the same advertising.
    Random rnd(city.seed * 40503 + 29);
    const SizeParams &p = city.params;
    const bool small = p.size == CitySize::Small;

    // Advertisers: shops, cafes, services and offices with addresses; the agencies advertise too.
    std::vector<int> candidates;
    for (size_t i = 0; i < dir.firms.size(); ++i) {
        const Firm &f = dir.firms[i];
        const Category &c = dir.categories[size_t(f.category)];
        // The address is needed later: a map logo is placed at the building of the firm's first
        // address.
        if (!f.addresses.empty() && c.facility == Facility::None && f.kind != FirmKind::Atm && f.kind != FirmKind::Government)
            candidates.push_back(int(i));
    }
    rnd.shuffle(candidates);
    std::vector<int> advertisers;
    // Agencies go in first and regardless of the p.advertisers limit; the shuffled candidates only
    // fill what remains. An agency can be a candidate as well, hence the search for duplicates
    // below.
    for (const Agency &a : dir.realEstate.agencies)
        advertisers.push_back(a.firm);
    for (int i : candidates)
        if (int(advertisers.size()) < p.advertisers && std::find(advertisers.begin(), advertisers.end(), i) == advertisers.end())
            advertisers.push_back(i);

    // Pictures cycle through the formats so that every place has each of them.
    const PictureFormat formats[] = {PictureFormat::AnimatedGif, PictureFormat::Jpeg, PictureFormat::Bmp, PictureFormat::Gif};
    int formatTurn = 0;
    // One counter serves both the real-estate banners and the logos. With three agencies, their
    // banners take animated GIF, JPEG and BMP, and the first logo goes on with the plain GIF.
    auto nextFormat = [&]() { return formats[formatTurn++ % 4]; };

    const int agencies = int(dir.realEstate.agencies.size());
    // By slot, the big places are: vip 0–3, splash 4–8, exit 9–11. The rotator takes 0–5 and so
    // overlaps vip and the first two splash slots.
    const int vip = 4, splash = 5, rotator = 6, exitBanners = 3, nedvi = std::min(3, agencies);
    for (size_t k = 0; k < advertisers.size(); ++k) {
        Firm &f = dir.firms[size_t(advertisers[k])];
        Advert a;
        a.id = int(k) + 1;
        a.firm = f.id;
        a.memo = memoFor(rnd, f);
        // Written into the directory's firm itself: a multiple of ten, starting at 10. Firms that
        // don't advertise keep the rating they had.
        f.rating = 10 + 10 * rnd.between(0, 4);
        const BannerText text = bannerText(f);
        // Negative for agencies: with three of them, k = 0 to 2 gives -3 to -1 and k = 3 gives 0.
        // The "slot >= 0" tests below keep agencies out of the general places, and keep a negative
        // number out of the format index.
        const int slot = int(k) - agencies; // position among the other advertisers
        if (int(k) < nedvi)
            a.nedvi = makeBanner(BannerPlace::Nedvi, text, nextFormat(), rnd);
        if (slot >= 0 && slot < p.logoFirms) {
            a.banner = makeBanner(BannerPlace::Logo, text, nextFormat(), rnd);
            f.bannerFirstLoad = slot < (small ? 4 : 8);
        }
        // The big places go to the first advertisers, each place cycling through the formats.
        if (slot >= 0 && slot < vip)
            a.vip = makeBanner(BannerPlace::Vip, text, formats[slot % 4], rnd);
        if (slot >= vip && slot < vip + splash)
            a.splash = makeBanner(BannerPlace::Splash, text, formats[(slot - vip) % 4], rnd);
        // The format is shifted by one so that a firm's rotator banner differs in format from its
        // other big one: slot 0 has an animated GIF as vip and a JPEG here, and slot 5 has a JPEG
        // splash and a BMP here.
        if (slot >= 0 && slot < rotator)
            a.rotator = makeBanner(BannerPlace::Rotator, text, formats[(slot + 1) % 4], rnd);
        if (slot >= vip + splash && slot < vip + splash + exitBanners)
            a.exit = makeBanner(BannerPlace::Exit, text, formats[(slot - vip - splash) % 4], rnd);
        dir.adverts.push_back(a);
    }

    // Articles: for the firms behind the big banners first, then further logo firms.
    int articles = 0;
    for (size_t k = 0; k < dir.adverts.size() && articles < p.articles; ++k) {
        Advert &a = dir.adverts[k];
        // The real-estate banner is deliberately absent from this test: an agency's advert has
        // only that picture, and agencies get their articles in the next loop.
        if (a.splash.isEmpty() && a.vip.isEmpty() && a.rotator.isEmpty() && a.exit.isEmpty() && a.banner.isEmpty())
            continue;
        // Advert::firm holds the firm's id, which counts from 1, whereas Agency::firm below is a
        // direct index into dir.firms.
        const Firm &f = dir.firms[size_t(a.firm - 1)];
        // A firm with only a splash or exit banner ends up with the empty vip picture, and its
        // article then has no image.
        const QByteArray &picture = !a.banner.isEmpty() ? a.banner : !a.rotator.isEmpty() ? a.rotator : a.vip;
        // The advert doesn't record its format, so the leading bytes tell it. A BMP matches
        // neither test and is replaced by an empty array, which makes firmArticle leave the
        // picture out.
        const bool jpeg = picture.startsWith("\xFF\xD8\xFF");
        const bool gif = picture.startsWith("GIF");
        dir.articles.push_back(firmArticle(city, f, a.memo, jpeg || gif ? picture : QByteArray(), jpeg));
        // articleAdverts and articleAgencies run parallel to dir.articles, so each article must
        // add one entry to both. They hold zero-based indexes, with -1 in the list that doesn't
        // apply.
        dir.articleAdverts.push_back(int(k));
        dir.articleAgencies.push_back(-1);
        ++articles;
    }
    // An agency or two have an article of their own in the real-estate section.
    for (int k = 0; k < std::min(small ? 1 : 2, agencies); ++k) {
        const Firm &f = dir.firms[size_t(dir.realEstate.agencies[size_t(k)].firm)];
        dir.articles.push_back(firmArticle(city, f, memoFor(rnd, f), QByteArray(), false));
        dir.articleAdverts.push_back(-1);
        dir.articleAgencies.push_back(k);
    }

    // Logos on the map at the logo firms' buildings: icons, and signs stretched over a roof.
    int logoId = 1;
    int iconTurn = 0;
    for (const Advert &a : dir.adverts) {
        if (a.banner.isEmpty())
            continue;
        const Firm &f = dir.firms[size_t(a.firm - 1)];
        // Only non-agency advertisers have a logo banner, and those came from the candidates, so
        // the address list has at least one entry here.
        const Building &b = city.buildings[size_t(f.addresses.front().building)];
        const Vec c = polygonCentre(b.outline);
        MapLogo logo;
        logo.id = logoId;
        logo.firm = f.id;
        logo.name = f.name.left(32);
        // Every third logo is a sign, the others are icons. Since the sign ids are 3, 6, 9 and so
        // on, the parity test below alternates them between JPEG and GIF.
        if (logoId % 3 == 0) {
            logo.typ = 2;
            const BannerText text = bannerText(f);
            logo.picture = makeBanner(BannerPlace::MapSign, text, logoId % 2 ? PictureFormat::Jpeg : PictureFormat::Gif, rnd);
            logo.x = c.x - 18;
            logo.y = c.y - 9;
            logo.x1 = c.x + 18;
            logo.y1 = c.y + 9;
        } else {
            logo.typ = 1;
            // Icons in every format: a bitmap and a GIF keep the see-through magenta exactly (the
            // icon has few colours), a JPEG blurs it, so its corners are white instead.
            QImage icon = mapLogoIcon(bannerText(f));
            // Icons need their own counter: their logo ids are never divisible by three, so logoId
            // % 3 would never reach one of the formats. Logos 1, 2 and 4 become BMP, GIF and JPEG.
            switch (iconTurn++ % 3) {
            case 0:
                logo.picture = encodeImage(icon, "BMP");
                break;
            case 1:
                logo.picture = encodeGif({icon});
                break;
            default:
                for (int y = 0; y < icon.height(); ++y)
                    for (int x = 0; x < icon.width(); ++x)
                        if ((icon.pixel(x, y) & 0xFFFFFF) == 0xFF00FF)
                            icon.setPixel(x, y, qRgb(255, 255, 255));
                logo.picture = encodeImage(icon, "JPEG", 92);
                break;
            }
            // The icon's rectangle is 20 by 20 map units around the building's centre; a sign's is
            // 36 by 18.
            logo.x = c.x - 10;
            logo.y = c.y - 10;
            logo.x1 = c.x + 10;
            logo.y1 = c.y + 10;
        }
        dir.logos.push_back(logo);
        ++logoId;
    }
    dir.help = helpDocument(city);
}

} // namespace democity
