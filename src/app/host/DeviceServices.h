#pragma once

#include <QString>

#include <memory>

namespace pelmar {

class DemoMouse;
class DeviceLinkContext;
class HidBackend;
class HidRegistry;
class KeyValueStore;
class LanguageService;
class MouseSessions;

// The program's device objects, made once at start and handed to the screens:
// the HID backend (hidraw, or the simulated mouse in demo mode), the registry
// with its grants, the per-address link state and, in demo mode, the demo
// mouse. Outlives every page; the host drops it only at exit.
class DeviceServices
{
public:
    enum class Backend {
        Hardware,  // real mice through hidapi
        Simulated, // the demo: one simulated mouse, plugged in and granted
        None,      // no HID access at all (PELMAR_NO_REAL_HID without --demo)
    };
    static Backend backendFor(bool demo);

    // `demoModel`: the simulated preset the demo mouse shows on its receiver
    // (empty: the standard one).
    DeviceServices(Backend backend, KeyValueStore &store, LanguageService &i18n, const QString &demoModel = {});
    ~DeviceServices();
    DeviceServices(const DeviceServices &) = delete;
    DeviceServices &operator=(const DeviceServices &) = delete;

    HidRegistry &registry() const { return *m_registry; }
    DeviceLinkContext &link() const { return *m_link; }
    // The plugged-in mice, for the tray and the automatic profile switching.
    MouseSessions &mouseSessions() const { return *m_mouseSessions; }
    // Null unless the backend is the simulated one.
    DemoMouse *demoMouse() const { return m_demoMouse.get(); }

private:
    std::unique_ptr<HidBackend> m_backend;
    std::unique_ptr<HidRegistry> m_registry;
    std::unique_ptr<DeviceLinkContext> m_link;
    std::unique_ptr<MouseSessions> m_mouseSessions;
    std::unique_ptr<DemoMouse> m_demoMouse;
};

} // namespace pelmar
