#include "CityServices.h"

#include "ServiceRegistry.h"

void registerCityServices()
{
    [[maybe_unused]] ServiceRegistry &registry = serviceRegistry();
}
