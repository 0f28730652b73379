#pragma once

#include "device/link/MouseConfig.h"
#include "session/DeviceSession.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

#include <array>

namespace pelmar {

// Which performance panel a device gets, by its product name.
class PerformanceVariants : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    // The product-name words of the models with the full panel.
    static const std::array<QString, 2> fullVariantNames;
    static bool isFull(const QString &deviceName);
    Q_INVOKABLE bool fullFor(const QString &deviceName) const { return isFull(deviceName); }
};

// The view state and writes of one performance panel (basic or full). Each
// control changes its view state and writes one field of the settings block
// through the session (its block, the current profile, then the mouse); the
// view state follows the session's block and reported report rate.
class PerformanceModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pelmar::DeviceSession *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(bool full READ full WRITE setFull NOTIFY fullChanged)
    // Basic panel on the cable: one fixed "1000" that writes nothing.
    Q_PROPERTY(bool fixedCableRate READ fixedCableRate NOTIFY fixedCableRateChanged)
    Q_PROPERTY(bool canWrite READ canWrite NOTIFY canWriteChanged)
    Q_PROPERTY(int pollingChoice READ pollingChoice NOTIFY stateChanged)
    Q_PROPERTY(int scrollChoice READ scrollChoice NOTIFY stateChanged)
    Q_PROPERTY(int sleepValue READ sleepValue NOTIFY stateChanged)
    Q_PROPERTY(int rememberedSleep READ rememberedSleep NOTIFY stateChanged)
    Q_PROPERTY(bool neverSleep READ neverSleep NOTIFY stateChanged)
    Q_PROPERTY(int wakeupChoice READ wakeupChoice NOTIFY stateChanged)
    Q_PROPERTY(int debounceValue READ debounceValue NOTIFY stateChanged)
    Q_PROPERTY(int lodChoice READ lodChoice NOTIFY stateChanged)
    Q_PROPERTY(QList<bool> sensorStates READ sensorStates NOTIFY stateChanged)
    Q_PROPERTY(bool esports READ esports NOTIFY stateChanged)

public:
    // The sensor switches' bits, in display order: ripple control, line
    // correction, motion sync.
    static constexpr std::array<int, 3> sensorBits{16, 1, 32};
    static constexpr int rememberedSleepDefault = 10;
    static constexpr int sleepMax = 100;
    static constexpr int debounceMax = 20;

    explicit PerformanceModel(QObject *parent = nullptr);

    DeviceSession *session() const { return m_session; }
    void setSession(DeviceSession *session);
    bool full() const { return m_full; }
    void setFull(bool full);
    bool fixedCableRate() const;
    bool canWrite() const;

    int pollingChoice() const { return m_polling; }
    int scrollChoice() const { return m_scroll; }
    int sleepValue() const { return m_sleep; }
    int rememberedSleep() const { return m_rememberedSleep; }
    bool neverSleep() const { return m_neverSleep; }
    int wakeupChoice() const { return m_wakeup; }
    int debounceValue() const { return m_debounce; }
    int lodChoice() const { return m_lod; }
    QList<bool> sensorStates() const { return QList<bool>(m_sensors.cbegin(), m_sensors.cend()); }
    bool esports() const { return m_esports; }

    Q_INVOKABLE void choosePolling(int code);
    Q_INVOKABLE void chooseScroll(int code);
    Q_INVOKABLE void chooseWakeup(int code);
    Q_INVOKABLE void dragSleep(int minutes);
    Q_INVOKABLE void releaseSleep(int minutes);
    Q_INVOKABLE void setNeverSleepChecked(bool checked);
    Q_INVOKABLE void changeDebounce(int ms);
    // k = 0 for 1 mm, 1 for 2 mm.
    Q_INVOKABLE void chooseLiftOff(int k);
    Q_INVOKABLE void toggleSensor(int row);
    Q_INVOKABLE void toggleEsports();

signals:
    void sessionChanged();
    void fullChanged();
    void fixedCableRateChanged();
    void canWriteChanged();
    void stateChanged();

private:
    void syncFromBlock();
    void followReportRate();
    void writePerformanceConfig(MouseConfig::Field field, int value);

    QPointer<DeviceSession> m_session;
    bool m_full = false;
    int m_polling = 3;
    int m_scroll = 0;
    int m_sleep = 10;
    int m_rememberedSleep = rememberedSleepDefault;
    bool m_neverSleep = false;
    int m_wakeup = 1;
    int m_debounce = 0;
    int m_lod = -1;
    std::array<bool, 3> m_sensors{};
    bool m_esports = false;
};

} // namespace pelmar
