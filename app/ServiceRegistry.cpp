/*
 * Builds the registry on the first call and returns that same object ever after.
 */
#include "ServiceRegistry.h"

ServiceRegistry &serviceRegistry()
{
    static ServiceRegistry registry;
    return registry;
}
