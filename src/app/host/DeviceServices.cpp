/*
 * Picks a HID backend and builds the device objects on top of it, each taking references to those
 * made before it. The constructor then publishes plain pointers to them through HidMonitor and
 * DeviceAccess, which do not own them. The destructor therefore withdraws those pointers before it
 * destroys anything.
 */
#include "host/DeviceServices.h"

#include "common/Logging.h"
#include "components/DeviceAccess.h"
#include "demo/DemoMouse.h"
#include "device/hid/HidMonitor.h"
#include "device/hid/HidRegistry.h"
#include "device/hid/HidapiBackend.h"
#include "device/link/DeviceLinkContext.h"
#include "device/sim/MouseFirmware.h"
#include "device/sim/SimulatedBackend.h"
#include "host/StartupTrace.h"
#include "session/MouseSessions.h"

namespace pelmar {

DeviceServices::Backend DeviceServices::backendFor(bool demo)
{
    // Demo mode is tested first, so it gets its simulated mouse even with the variable set.
    if (demo)
        return Backend::Simulated;
    // Set by the test suite so that no run of the program can reach real hardware.
    if (qEnvironmentVariableIsSet("PELMAR_NO_REAL_HID"))
        return Backend::None;
    return Backend::Hardware;
}

DeviceServices::DeviceServices(Backend backend, KeyValueStore &store, LanguageService &i18n,
                               const QString &demoModel)
{
    sim::SimulatedBackend *simulated = nullptr;
    switch (backend) {
    case Backend::Hardware:
        m_backend = std::make_unique<HidapiBackend>();
        break;
    case Backend::Simulated:
    case Backend::None: {
        auto owned = std::make_unique<sim::SimulatedBackend>();
        // Kept before ownership moves to m_backend, because DemoMouse needs the simulated type and
        // not the base class. It stays null for real hardware.
        simulated = owned.get();
        m_backend = std::move(owned);
        // None shares the simulated backend, but no DemoMouse is made for it below.
        if (backend == Backend::None)
            qCInfo(lcHost) << "real HID access is switched off (PELMAR_NO_REAL_HID)";
        break;
    }
    }

    m_registry = std::make_unique<HidRegistry>(*m_backend, store);
    m_link = std::make_unique<DeviceLinkContext>(*m_registry);
    m_mouseSessions = std::make_unique<MouseSessions>(*m_registry, *m_link, store, i18n);
    HidMonitor::setBackend(m_backend.get());
    DeviceAccess::setServices({m_registry.get(), m_link.get(), &store, &i18n, m_mouseSessions.get()});
    // The access check is installed only where real devices are used.
    if (backend == Backend::Hardware)
        DeviceAccess::setAccessCheck([] { return HidAccessCheck().run(); });

    // An empty or unknown model name falls back to the dongle preset.
    if (backend == Backend::Simulated)
        m_demoMouse = std::make_unique<DemoMouse>(
            *simulated, *m_registry,
            sim::SimulatedMousePreset::byName(demoModel).value_or(sim::SimulatedMousePreset::dongle()));
    StartupTrace::step("HID backend started");
}

DeviceServices::~DeviceServices()
{
    DeviceAccess::setServices({});
    DeviceAccess::setAccessCheck({});
    HidMonitor::setBackend(nullptr);
    // Reverse order of construction: each object goes before the ones it refers to, the backend
    // last.
    m_demoMouse.reset();
    m_mouseSessions.reset();
    m_link.reset();
    m_registry.reset();
    m_backend.reset();
}

} // namespace pelmar
