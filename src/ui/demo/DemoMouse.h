#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace pelmar {

class HidRegistry;

namespace sim {
struct SimulatedMousePreset;
class MouseFirmware;
class SimulatedBackend;
} // namespace sim

// The mouse of the demo: one simulated mouse that can sit on its cable or on
// its 2.4 GHz receiver, already granted, whose memory is kept in a file
// between runs like a real mouse's. The tray's demo menu drives it, so every
// change the screens follow can be seen without hardware.
//
// Cable and receiver are two appearances of the same mouse on the bus; both
// keep their memory in the same file, so settings written over one are there
// over the other.
class DemoMouse : public QObject
{
    Q_OBJECT

public:
    enum class Link { Cable, Receiver };
    Q_ENUM(Link)

    // Levels offered by the demo menu, in percent.
    static constexpr int batteryLevels[] = {5, 20, 45, 60, 90, 100};

    // Adds the mouse to `backend`, plugged in on the receiver, and grants
    // both appearances in `registry`. `memoryPath` empty: the data folder.
    DemoMouse(sim::SimulatedBackend &backend, HidRegistry &registry, const QString &memoryPath = {},
              QObject *parent = nullptr);
    // The same with the model to show: "cable" or "dongle" give the standard
    // mouse starting on that link; another preset (a model with other
    // screens) takes the receiver's place and keeps a memory of its own,
    // while the cable stays the standard mouse's.
    DemoMouse(sim::SimulatedBackend &backend, HidRegistry &registry, const sim::SimulatedMousePreset &model,
              const QString &memoryPath = {}, QObject *parent = nullptr);

    bool isPlugged() const { return m_plugged; }
    Link link() const { return m_link; }
    int batteryLevel() const { return m_batteryLevel; }
    bool isCharging() const { return m_charging; }
    QString memoryPath() const { return m_memoryPath; }
    // The firmware of the appearance in use.
    sim::MouseFirmware *activeFirmware() const;

    void pressDpiButton();
    void setLink(Link link);
    void setBatteryLevel(int percent);
    void setCharging(bool charging);
    void unplug();
    void replug();

signals:
    void stateChanged();

private:
    QPointer<sim::SimulatedBackend> m_backend;
    sim::MouseFirmware *m_cable = nullptr;
    sim::MouseFirmware *m_receiver = nullptr;
    QString m_memoryPath;
    Link m_link = Link::Receiver;
    bool m_plugged = true;
    // Kept here as well: the appearance not in use learns of changes only
    // when it next reads the shared memory file.
    int m_batteryLevel = 0;
    bool m_charging = false;
};

} // namespace pelmar
