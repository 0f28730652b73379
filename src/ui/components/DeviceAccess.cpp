/*
 * Keeps the service pointers and the access check in file-local statics shared by the whole
 * process, so the object that create() gives QML holds no state of its own.
 */
#include "components/DeviceAccess.h"

namespace pelmar {

namespace {
DeviceAccess::Services s_services;
DeviceAccess::AccessCheck s_accessCheck;
} // namespace

void DeviceAccess::setServices(const Services &services)
{
    s_services = services;
}

const DeviceAccess::Services &DeviceAccess::services()
{
    return s_services;
}

void DeviceAccess::setAccessCheck(AccessCheck check)
{
    s_accessCheck = std::move(check);
}

const DeviceAccess::AccessCheck &DeviceAccess::accessCheck()
{
    return s_accessCheck;
}

DeviceAccess *DeviceAccess::create(QQmlEngine *, QJSEngine *)
{
    return new DeviceAccess;
}

} // namespace pelmar
