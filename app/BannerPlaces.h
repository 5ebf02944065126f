#pragma once
// BannerPlaces: what the main window asks of the advertising banners (services/banners). The
// banner service attaches itself to the window's banner places, timers and the splash, and
// shows the exit window; the main window calls it at the steps of its start-up and on exit.

class TFormZastav;

class BannerPlaces
{
public:
    virtual ~BannerPlaces() = default;

    // Fills the splash's four banner places from the splash banner cursor (start-up step 4).
    virtual void FillSplashBanners(TFormZastav &splash) = 0;
    // One tick of the header banner and one of the rotating banner (start-up step 6).
    virtual void TickVipBanner() = 0;
    virtual void TickRotator() = 0;
    // The exit window with its banner, shown modally; returns when it has closed.
    virtual void ShowExitWindow() = 0;
};
