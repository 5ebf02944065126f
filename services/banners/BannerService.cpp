/*
 * Fills the banner places of three windows and turns clicks on them into the advertiser's article.
 * A timer tick moves a place's cursor and loads the picture; a later click asks that same cursor
 * for its current record, so both depend on one shared position. The splash and exit windows store
 * the firm number with their places instead. One event filter takes the clicks of the splash and
 * the main window, while the exit window reports its own through a callback. Without a data module
 * the rotating places keep what they show.
 */
#include "BannerService.h"

#include "BannerPicture.h"
#include "BannerRotation.h"
#include "DataMod.h"
#include "FormExit.h"
#include "MainUnit.h"
#include "ServiceRegistry.h"
#include "Zastav.h"

#include <QLabel>
#include <QMouseEvent>

// The form is the QObject parent and deletes this object with its other children. Its timers and
// banner labels must exist beforehand, because they are connected and watched at once.
TBannerPlaces::TBannerPlaces(TForm1 &form)
    : QObject(&form)
    , m_form(form)
{
    setObjectName(QStringLiteral("BannerPlaces"));
    connect(&form.TimerVIPBanner, &QTimer::timeout, this, &TBannerPlaces::TickVipBanner);
    connect(&form.TimerROTATOR, &QTimer::timeout, this, &TBannerPlaces::TickRotator);
    connect(&form.NedviBannerTimer, &QTimer::timeout, this, &TBannerPlaces::TickNedviBanner);
    for (QLabel *place : { form.VIPBANNER, form.ROTATOR, form.NedviBanner })
        place->installEventFilter(this);
}

void TBannerPlaces::FillSplashBanners(TFormZastav &splash)
{
    // The QPointer turns null when the splash is deleted, and eventFilter then skips the splash
    // places.
    m_splash = &splash;
    TDM *dm = m_form.DM();
    const std::vector<banners::Banner> list = dm && dm->ZastavBanner
        ? banners::splashBanners(*dm->ZastavBanner, banners::kSplashField)
        : std::vector<banners::Banner>(4);
    for (int i = 0; i < 4; ++i) {
        QLabel *place = splash.BAN[i];
        // Detached first, so that on a second filling a place left without a picture no longer
        // takes clicks.
        place->removeEventFilter(this);
        const bool shown = LoadBannerPicture(list[size_t(i)].picture, place, BannerFit::Stretch);
        splash.BannerLink[i] = shown ? list[size_t(i)].link : 0;
        place->setVisible(shown);
        if (shown)
            place->installEventFilter(this);
    }
    splash.update();
}

void TBannerPlaces::tick(TTableView *cursor, const QString &field, QLabel *place)
{
    if (!cursor)
        return;
    const banners::Banner banner = banners::nextBanner(*cursor, field);
    LoadBannerPicture(banner.picture, place, BannerFit::Proportional);
}

void TBannerPlaces::TickVipBanner()
{
    if (TDM *dm = m_form.DM())
        tick(dm->VIPBANNER, banners::kVipField, m_form.VIPBANNER);
}

void TBannerPlaces::TickRotator()
{
    if (TDM *dm = m_form.DM())
        tick(dm->ReklamaRotator, banners::kRotatorField, m_form.ROTATOR);
}

void TBannerPlaces::TickNedviBanner()
{
    if (TDM *dm = m_form.DM())
        tick(dm->BANNERNEDVI, banners::kNedviField, m_form.NedviBanner);
}

TTableView *TBannerPlaces::cursorOf(QObject *place) const
{
    TDM *dm = m_form.DM();
    if (!dm)
        return nullptr;
    if (place == m_form.VIPBANNER)
        return dm->VIPBANNER;
    if (place == m_form.ROTATOR)
        return dm->ReklamaRotator;
    if (place == m_form.NedviBanner)
        return dm->BANNERNEDVI;
    return nullptr;
}

void TBannerPlaces::BannerClick(TTableView *cursor)
{
    int link = 0;
    if (cursor && banners::currentLink(*cursor, link))
        m_form.ShowBannerFirm(link);
}

void TBannerPlaces::OpenFirmArticle(int link)
{
    TDM *dm = m_form.DM();
    if (!dm || link == 0)
        return;
    const QString base = QStringLiteral("BASE");
    TTableDef *firmTable = dm->TableDeclaration(base, QStringLiteral("Main.ADT"));
    TTableDef *adTable = dm->TableDeclaration(base, QStringLiteral("Reklama.ADT"));
    if (!firmTable || !adTable)
        return;
    // Views of their own, so that no cursor of the lists moves under the user's feet.
    TTableView firm(QStringLiteral("BannerFirm"), dm->BaseDatabase(), firmTable);
    firm.setDatabaseName(base);
    // Locate is the existence test: a firm number that the main table lacks ends the call before
    // any article is shown.
    if (!firm.Open() || !firm.Locate(QStringLiteral("ID"), { link }))
        return;
    TTableView ads(QStringLiteral("BannerFirmReklama"), dm->BaseDatabase(), adTable);
    ads.setDatabaseName(base);
    ads.setIndexName(QStringLiteral("LINKINDEX"));
    // Only this firm's rows pass, so First below lands on its own first advertisement.
    ads.setFilter(TFilter::equals(QStringLiteral("Link"), link));
    ads.setFiltered(true);
    if (!ads.Open())
        return;
    ads.First();
    m_form.ShowFirmArticle(&ads);
}

TFormExit *TBannerPlaces::CreateExitWindow()
{
    auto *window = new TFormExit(&m_form);
    TDM *dm = m_form.DM();
    if (dm && dm->EXITBANNER) {
        const banners::Banner banner = banners::firstBanner(*dm->EXITBANNER, banners::kExitField);
        // The link is stored only with a loaded picture; otherwise it stays 0 and the window
        // ignores clicks on the banner.
        if (LoadBannerPicture(banner.picture, window->Image2, BannerFit::Proportional))
            window->BannerLink = banner.link;
    }
    window->OnBannerClick = [this](int link) { OpenFirmArticle(link); };
    return window;
}

void TBannerPlaces::ShowExitWindow()
{
    TFormExit *window = CreateExitWindow();
    window->exec();
    // The form is the parent, so without this each exit window would live on until the form ends.
    delete window;
}

bool TBannerPlaces::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (m_splash) {
            for (int i = 0; i < 4; ++i)
                if (watched == m_splash->BAN[i]) {
                    // A link of 0 opens nothing, but the click still counts as handled.
                    OpenFirmArticle(m_splash->BannerLink[i]);
                    return true;
                }
        }
        if (TTableView *cursor = cursorOf(watched)) {
            BannerClick(cursor);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void registerBannerService()
{
    // The new object belongs to the form passed in, not to whoever calls the slot.
    serviceRegistry().bannerPlaces = [](TForm1 &form) -> BannerPlaces * { return new TBannerPlaces(form); };
}
