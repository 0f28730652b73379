#pragma once

#include "WireTap.h"

#include "device/hid/HidDeviceInfo.h"
#include "keys/Translate.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

namespace pelmar {
class CommandChannel;
class ConnectedMouse;
class DeviceLinkContext;
class HidRegistry;
class KeyValueStore;
namespace sim {
class MouseFirmware;
}
} // namespace pelmar

namespace pelmar::ctl {

struct GlobalOptions
{
    std::optional<QString> simulate; // preset name ("cable", "dongle")
    QString deviceName;              // empty: the first device
    bool trace = false;
    bool json = false;
    QString lang; // "zh_CN" or "en_US"
};

// What every command works with: the options, the output streams, and the
// mouse (simulated or real), picked and opened on demand.
class CtlContext
{
public:
    explicit CtlContext(GlobalOptions options);
    ~CtlContext();
    CtlContext(const CtlContext &) = delete;
    CtlContext &operator=(const CtlContext &) = delete;

    const GlobalOptions &options() const { return m_options; }
    Translate translate() const;

    // One line on stdout.
    void print(const QString &line) const;
    void printJson(const nlohmann::ordered_json &json) const;
    // One line on stderr; return the matching exit code.
    int fail(const QString &message) const;
    int usageError(const QString &message) const;

    // Every present mouse configuration interface, sorted by vendor ID.
    // std::nullopt (after printing why) when no HID access can be had.
    std::optional<QList<HidDeviceInfo>> matchingDevices();
    // The mouse picked by --device, connected; null (after printing why) when
    // there is none.
    ConnectedMouse *connectMouse();
    // What a device session is built on, set up on first call; nothing
    // (after printing why) when no HID access can be had.
    struct SessionParts
    {
        HidRegistry &registry;
        DeviceLinkContext &link;
        KeyValueStore &store;
    };
    std::optional<SessionParts> sessionParts();
    // Whether any input report came from a device so far.
    bool deviceAnswered() const;
    // Frames that went unanswered so far (a mouse unplugged or hung midway).
    qint64 framesUnanswered() const;
    // The simulated mouse under --simulate, else null.
    sim::MouseFirmware *simulatedMouse() const { return m_simulated; }

private:
    bool setUpDevices();

    GlobalOptions m_options;
    std::unique_ptr<KeyValueStore> m_store;
    std::unique_ptr<HidBackend> m_backend;
    std::unique_ptr<TappedBackend> m_tapped;
    std::unique_ptr<HidRegistry> m_registry;
    std::unique_ptr<DeviceLinkContext> m_link;
    std::unique_ptr<ConnectedMouse> m_mouse;
    sim::MouseFirmware *m_simulated = nullptr;
    bool m_devicesSetUp = false;
};

} // namespace pelmar::ctl
