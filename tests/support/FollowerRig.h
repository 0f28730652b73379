#pragma once

#include "device/hid/HidRegistry.h"
#include "device/link/DeviceLinkContext.h"
#include "device/link/MouseConfig.h"
#include "device/sim/FirmwareProtocol.h"
#include "device/sim/MouseFirmware.h"
#include "device/sim/SimulatedBackend.h"
#include "device/sim/SimulatedMouse.h"
#include "focus/ActiveWindowSource.h"
#include "focus/FollowerTimer.h"
#include "focus/ProfileFollower.h"
#include "i18n/LanguageService.h"
#include "session/MouseSessions.h"
#include "session/ProfileLinks.h"
#include "session/ProfileStore.h"
#include "storage/KeyValueStore.h"
#include "SimulatedPc.h"

#include <QTemporaryDir>

#include <memory>

namespace pelmar::test {

// Tells whatever the test says is in front.
class FakeWindowSource : public ActiveWindowSource
{
    Q_OBJECT

public:
    using ActiveWindowSource::ActiveWindowSource;
    QString name() const override { return QStringLiteral("fake"); }
    bool tellsActiveWindow() const override { return true; }
    bool start() override { return true; }
    void show(const ActiveWindow &window) { report(window); }
};

// Fires when the test says the time has passed.
class ManualTimer : public FollowerTimer
{
    Q_OBJECT

public:
    void start(std::chrono::milliseconds interval) override
    {
        m_active = true;
        lastInterval = interval;
        ++starts;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    // The wait is over; false when nothing was waiting.
    bool fire()
    {
        if (!m_active)
            return false;
        m_active = false;
        emit timeout();
        return true;
    }

    std::chrono::milliseconds lastInterval{0};
    int starts = 0;

private:
    bool m_active = false;
};

// Windows of the tests' applications.
inline const ActiveWindow editor{2001, QStringLiteral("editor"), QStringLiteral("Editor")};
inline const ActiveWindow game{2002, QStringLiteral("game-bin"), QStringLiteral("GameWindow")};
inline const ActiveWindow gameSecondWindow{2003, QStringLiteral("game-bin"), QStringLiteral("GameLauncher")};
// A program the desktop gives no process for (its window has no _NET_WM_PID):
// only its class names it.
inline const ActiveWindow paint{0, {}, QStringLiteral("Krita"), QStringLiteral("krita")};
inline const ActiveWindow browser{2005, QStringLiteral("browser"), QStringLiteral("Browser")};

// Simulated mice, their stored profiles and a follower driven by hand.
// Profile 0 is the onboard profile (active), 1 "Game" is linked to the
// executable game-bin (with its window class, as the link dialog stores it)
// and has DPI 1 = 400, 2 "Paint" is linked to the window class krita alone
// and has DPI 1 = 1200.
struct FollowerRig : SimulatedPc
{
    static constexpr int gameDpi = 400;
    static constexpr int paintDpi = 1200;

    MouseSessions mice{registry, link, storage, i18n};
    FakeWindowSource source;
    ManualTimer *timer = new ManualTimer;
    ProfileFollower follower{source, mice, std::unique_ptr<FollowerTimer>(timer)};
    // Button-table and settings writes per mouse, in the order they came.
    QHash<sim::MouseFirmware *, QList<quint8>> writes;

    sim::MouseFirmware *addMouse(const sim::SimulatedMousePreset &preset, bool withProfiles = true)
    {
        sim::MouseFirmware *firmware = backend.addMouse(preset);
        const HidDeviceInfo info = registry.registerDevice(backend.device(firmware));
        if (withProfiles)
            storeProfiles(info.productName.value_or(QString()));
        QObject::connect(firmware, &sim::MouseFirmware::frameReceived, firmware, [this, firmware](const QByteArray &data) {
            const quint8 command = quint8(data.at(1));
            if (command == sim::command::keyTableWrite || command == sim::command::settingsWrite)
                writes[firmware].append(command);
        });
        registry.grant(backend.device(firmware));
        return firmware;
    }

    void storeProfiles(const QString &deviceName)
    {
        ProfileStore store(storage);
        store.initProfiles(deviceName);
        store.setProfiles([](QList<Profile> profiles) {
            profiles = profiles.mid(0, 1);
            Profile gameProfile = profiles.at(0);
            gameProfile.setName(QStringLiteral("Game"));
            gameProfile.setActive(false);
            MouseConfig config = *gameProfile.defaultConfig();
            config.dpi1_value = gameDpi;
            gameProfile.setDefaultConfig(config);
            Profile paintProfile = gameProfile;
            paintProfile.setName(QStringLiteral("Paint"));
            config.dpi1_value = paintDpi;
            paintProfile.setDefaultConfig(config);
            profiles << gameProfile << paintProfile;
            profiles = profile_links::linked(profiles, 1, {QStringLiteral("game-bin"), QStringLiteral("GameWindow")});
            return profile_links::linked(profiles, 2, {{}, QStringLiteral("krita")});
        });
    }

    // Activations the mouse received: one button table and one settings block each.
    int activations(sim::MouseFirmware *firmware) const
    {
        return int(writes.value(firmware).count(sim::command::settingsWrite));
    }
    int dpi1(sim::MouseFirmware *firmware) const
    {
        const auto settings = firmware->settings();
        return settings ? settings->dpi_values[0] : -1;
    }
    int activeProfile(const QString &deviceName) const
    {
        const QList<Profile> profiles = mice.storedProfiles(deviceName);
        for (qsizetype i = 0; i < profiles.size(); ++i) {
            if (profiles.at(i).isActive())
                return int(i);
        }
        return -1;
    }
};

} // namespace pelmar::test
