#pragma once

#include "device/hid/HidAccessCheck.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#include <functional>

namespace pelmar {

class DeviceLinkContext;
class HidRegistry;
class KeyValueStore;
class LanguageService;
class MouseSessions;

// Hands the program's device objects to the screens: the HID registry, the
// per-address link state, the storage and the language service a page's
// DeviceSession is made from. The host (or a test) sets them before it loads
// any QML; they outlive every page.
class DeviceAccess : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    struct Services
    {
        HidRegistry *registry = nullptr;
        DeviceLinkContext *link = nullptr;
        KeyValueStore *store = nullptr;
        LanguageService *i18n = nullptr;
        // Where a settings page's session is announced, so that the tray and
        // the automatic profile switching go through it; may be null.
        MouseSessions *mouseSessions = nullptr;

        bool isComplete() const { return registry && link && store && i18n; }
    };

    static void setServices(const Services &services);
    static const Services &services();
    static HidRegistry *registry() { return services().registry; }

    // Why the mouse's nodes cannot be opened, for the home screen; unset
    // where there are no real nodes (the demo, tests without a check).
    using AccessCheck = std::function<HidAccessReport()>;
    static void setAccessCheck(AccessCheck check);
    static const AccessCheck &accessCheck();

    static DeviceAccess *create(QQmlEngine *, QJSEngine *);

private:
    using QObject::QObject;
};

} // namespace pelmar
