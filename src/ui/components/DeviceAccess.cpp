#include "components/DeviceAccess.h"

namespace pelmar {

namespace {
DeviceAccess::Services s_services;
} // namespace

void DeviceAccess::setServices(const Services &services)
{
    s_services = services;
}

const DeviceAccess::Services &DeviceAccess::services()
{
    return s_services;
}

DeviceAccess *DeviceAccess::create(QQmlEngine *, QJSEngine *)
{
    return new DeviceAccess;
}

} // namespace pelmar
