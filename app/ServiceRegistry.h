#pragma once
// ServiceRegistry: how the city services (services/: transport, real estate, settings, tips,
// banners, online update, error reports) plug into the main window while app/ knows nothing of
// them. The program entry calls registerCityServices() (services/CityServices.h) before the main
// window is created; each service fills its own slots. A slot left empty keeps the main window's
// placeholder or makes its button do nothing, which is what the tests of app/ run with.
//
// A service whose frame the main window must talk to (beyond showing it) defines a small abstract
// interface in app/ (next to this file) and returns an object implementing it.

#include <functional>

class BannerPlaces;
class GuideServices;
class QWidget;
class ReportService;
class UpdateService;
class TForm1;

struct ServiceRegistry
{
    // A side-panel frame of a section: created once at start-up with the hidden helper window as
    // parent, shown by re-parenting like the frames of app/.
    using FrameFactory = std::function<QWidget *(GuideServices &services, QWidget *parent)>;

    FrameFactory transportFrame; // "Транспорт"
    FrameFactory nedvigFrame; // "Недвижимость"

    // Windows created once with the main window (their parent) and living until exit.
    std::function<UpdateService *(GuideServices &services, QWidget *parent)> updateService; // online update
    std::function<ReportService *(GuideServices &services, QWidget *parent)> reportService; // error reports
    // The advertising banners, attached to the main window once its databases are open; the
    // object is a child of the window.
    std::function<BannerPlaces *(TForm1 &form)> bannerPlaces;
    // "Настройки": the settings window, shown modally.
    std::function<void(TForm1 &form)> showSettings;
    // F1 and the settings window's "Советы": the tips window, created once for the main window.
    std::function<void(TForm1 &form)> showTips;
};

// The one registry of the program.
ServiceRegistry &serviceRegistry();
