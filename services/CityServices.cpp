#include "CityServices.h"

#include "ServiceRegistry.h"
#include "realestate/FrameSearshNedvig.h"
#include "transport/FrameTransport.h"
#include "banners/BannerService.h"
#include "settings/SettingsService.h"

void registerCityServices()
{
    [[maybe_unused]] ServiceRegistry &registry = serviceRegistry();
    registry.nedvigFrame = [](GuideServices &services, QWidget *parent) {
        auto *frame = new TFrameSearshNedvig(&services, parent);
        frame->Init();
        return static_cast<QWidget *>(frame);
    };
    registry.transportFrame
        = [](GuideServices &services, QWidget *parent) -> QWidget * { return new TFrameTransport(&services, parent); };
    registerBannerService();
    registerSettingsService();
}
