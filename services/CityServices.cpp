/*
 * Puts factories for the city services into the shared service registry. Registration itself
 * builds no window: each lambda creates its widget when it is called, under the parent it is
 * given. The lambdas set on the update window keep a reference to the guide services, which must
 * therefore outlive that window. Banners and settings are registered by functions of their own.
 */
#include "CityServices.h"

#include "DataMod.h"
#include "GuideServices.h"
#include "ServiceRegistry.h"
#include "banners/BannerService.h"
#include "realestate/FrameSearshNedvig.h"
#include "reports/SendBugForm.h"
#include "settings/FormProxy.h"
#include "settings/ProxySettings.h"
#include "settings/SettingsService.h"
#include "transport/FrameTransport.h"
#include "update/UpdateFrm.h"
#include "update/UpdateSettings.h"

#include <QDir>

void registerCityServices()
{
    [[maybe_unused]] ServiceRegistry &registry = serviceRegistry();
    registry.nedvigFrame = [](GuideServices &services, QWidget *parent) {
        auto *frame = new TFrameSearshNedvig(&services, parent);
        frame->Init();
        return static_cast<QWidget *>(frame);
    };
    registry.updateService = [](GuideServices &services, QWidget *parent) -> UpdateService * {
        auto *window = new TUpdateFrm(services, parent);
        // The proxy: server, port and login of config.adt, the password from the credential store.
        window->ProxyCredentials = [&services] {
            TDM *dm = services.dataModule();
            // Without a data module or its configuration the update window gets an empty user and
            // password.
            if (!dm || !dm->ConfigLocale)
                return std::pair<QString, QString>();
            // Loaded anew on each call, so a change saved in the meantime is picked up.
            const proxy::LoadResult loaded = proxy::loadProxySettings(*dm->ConfigLocale, CredentialStore::system());
            return std::make_pair(loaded.settings.user, loaded.settings.password);
        };
        window->OnProxySettings = [&services, window] {
            TDM *dm = services.dataModule();
            // Gives false without opening the dialog when there is no data module.
            return dm && showProxyDialog(*dm, window);
        };
        return window;
    };
    registry.reportService = [](GuideServices &, QWidget *parent) -> ReportService * {
        // The path is resolved against the working directory at the moment the form is created,
        // not at registration.
        const TUpdateSettings settings = TUpdateSettings::read(QDir::current().filePath(QStringLiteral("gradnik.ini")));
        return new TSendBugForm(settings.WebSite, settings.reportUrl(), parent);
    };
    registry.transportFrame
        = [](GuideServices &services, QWidget *parent) -> QWidget * { return new TFrameTransport(&services, parent); };
    registerBannerService();
    registerSettingsService();
}
