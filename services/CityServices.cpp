#include "CityServices.h"

#include "ServiceRegistry.h"
#include "banners/BannerService.h"
#include "settings/SettingsService.h"

void registerCityServices()
{
    [[maybe_unused]] ServiceRegistry &registry = serviceRegistry();
    registerBannerService();
    registerSettingsService();
}
