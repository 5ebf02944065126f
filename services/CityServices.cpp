#include "CityServices.h"

#include "ServiceRegistry.h"
#include "realestate/FrameSearshNedvig.h"

void registerCityServices()
{
    [[maybe_unused]] ServiceRegistry &registry = serviceRegistry();
    registry.nedvigFrame = [](GuideServices &services, QWidget *parent) {
        auto *frame = new TFrameSearshNedvig(&services, parent);
        frame->Init();
        return static_cast<QWidget *>(frame);
    };
}
