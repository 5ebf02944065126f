#include "CityServices.h"

#include "ServiceRegistry.h"
#include "banners/BannerService.h"
#include "reports/SendBugForm.h"
#include "settings/SettingsService.h"
#include "transport/FrameTransport.h"
#include "update/UpdateFrm.h"
#include "update/UpdateSettings.h"

#include <QDir>

void registerCityServices()
{
    [[maybe_unused]] ServiceRegistry &registry = serviceRegistry();
    // The proxy password is to come from the user's credential store (ProxyCredentials).
    registry.updateService = [](GuideServices &services, QWidget *parent) -> UpdateService * {
        return new TUpdateFrm(services, parent);
    };
    registry.reportService = [](GuideServices &, QWidget *parent) -> ReportService * {
        const TUpdateSettings settings = TUpdateSettings::read(QDir::current().filePath(QStringLiteral("gradnik.ini")));
        return new TSendBugForm(settings.WebSite, settings.reportUrl(), parent);
    };
    registry.transportFrame
        = [](GuideServices &services, QWidget *parent) -> QWidget * { return new TFrameTransport(&services, parent); };
    registerBannerService();
    registerSettingsService();
}
