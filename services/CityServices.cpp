#include "CityServices.h"

#include "ServiceRegistry.h"
#include "transport/FrameTransport.h"
#include "banners/BannerService.h"
#include "settings/SettingsService.h"

void registerCityServices()
{
    [[maybe_unused]] ServiceRegistry &registry = serviceRegistry();
    registry.transportFrame
        = [](GuideServices &services, QWidget *parent) -> QWidget * { return new TFrameTransport(&services, parent); };
    registerBannerService();
    registerSettingsService();
}
