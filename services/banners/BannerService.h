#pragma once
// TBannerPlaces: the advertising banners of the guide. Attached to the main window once its
// databases are open: fills the splash's four places, rotates the header (VIPBANNER, 30 s), the
// side-panel (ROTATOR, 10 s) and the real-estate banner (NedviBanner, 6 s) on the window's own
// timers, leads clicks to the advertiser, and shows the exit window with its banner.

#include "BannerPlaces.h"

#include <QObject>
#include <QPointer>

class QLabel;
class QTimer;
class TForm1;
class TFormExit;
class TTableView;
class TFormZastav;

class TBannerPlaces : public QObject, public BannerPlaces
{
    Q_OBJECT

public:
    explicit TBannerPlaces(TForm1 &form);

    void FillSplashBanners(TFormZastav &splash) override;
    void TickVipBanner() override;
    void TickRotator() override;
    void TickNedviBanner();
    void ShowExitWindow() override;

    // The exit window, made ready (banner loaded, click linked) but not shown; the caller owns it.
    TFormExit *CreateExitWindow();
    // A click on a splash or exit banner: the advertiser's article, if the firm exists.
    void OpenFirmArticle(int link);
    // A click on one of the window's rotating banners: nothing if its cursor has no record,
    // otherwise the advertiser listed and its article opened (ShowBannerFirm).
    void BannerClick(TTableView *cursor);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tick(TTableView *cursor, const QString &field, QLabel *place);
    TTableView *cursorOf(QObject *place) const;

    TForm1 &m_form;
    QPointer<TFormZastav> m_splash;
};

// Fills the registry slot of the banners.
void registerBannerService();
