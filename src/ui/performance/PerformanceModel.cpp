/*
 * Holds the state of the performance controls and turns each user choice into a write of the whole
 * settings block. A choice changes the view state and emits stateChanged, then
 * writePerformanceConfig() copies the session's block, sets one field and hands the copy on. In
 * the other direction, a block change reported by the session makes syncFromBlock() overwrite the
 * view state.
 */
#include "performance/PerformanceModel.h"

#include "device/link/ConnectedMouse.h"
#include "session/DeviceSession.h"

namespace pelmar {

const std::array<QString, 2> PerformanceVariants::fullVariantNames{QStringLiteral("N5 Pro"),
                                                                   QStringLiteral("K8 V2 Pro")};

// Matches a case-sensitive part of the name: "N5 Pro Max" counts as full, "n5 pro" does not.
bool PerformanceVariants::isFull(const QString &deviceName)
{
    for (const QString &name : fullVariantNames) {
        if (deviceName.contains(name))
            return true;
    }
    return false;
}

PerformanceModel::PerformanceModel(QObject *parent)
    : QObject(parent)
{
}

void PerformanceModel::setSession(DeviceSession *session)
{
    if (session == m_session)
        return;
    if (m_session)
        disconnect(m_session, nullptr, this, nullptr);
    m_session = session;
    // Emitted before the null check, so that bindings also update when the session is taken away.
    emit sessionChanged();
    emit fixedCableRateChanged();
    emit canWriteChanged();
    if (!session)
        return;
    connect(session, &DeviceSession::mouseConfigInfoChanged, this, &PerformanceModel::syncFromBlock);
    connect(session, &DeviceSession::mouseReportRateChanged, this, &PerformanceModel::followReportRate);
    connect(session, &DeviceSession::connectModeChanged, this, &PerformanceModel::fixedCableRateChanged);
    connect(session, &DeviceSession::connectedMouseChanged, this, &PerformanceModel::canWriteChanged);
    connect(session, &DeviceSession::mouseConfigInfoChanged, this, &PerformanceModel::canWriteChanged);
    // The new session may already hold a block, for which no change signal would come.
    syncFromBlock();
}

void PerformanceModel::setFull(bool full)
{
    if (full == m_full)
        return;
    m_full = full;
    emit fullChanged();
    emit fixedCableRateChanged();
}

bool PerformanceModel::fixedCableRate() const
{
    return !m_full && m_session && m_session->connectMode() == connect_mode::wired;
}

bool PerformanceModel::canWrite() const
{
    return m_session && m_session->connectedMouse() && m_session->mouseConfigInfo();
}

// The view state changes even when canWrite() is false; only the write is then skipped. The other
// choose methods do the same.
void PerformanceModel::choosePolling(int code)
{
    if (fixedCableRate())
        return;
    m_polling = code;
    emit stateChanged();
    writePerformanceConfig(&MouseConfig::report_rate, code);
}

void PerformanceModel::chooseScroll(int code)
{
    m_scroll = code;
    emit stateChanged();
    writePerformanceConfig(&MouseConfig::scroll_flag, code);
}

void PerformanceModel::chooseWakeup(int code)
{
    m_wakeup = code;
    emit stateChanged();
    writePerformanceConfig(&MouseConfig::wakeup_flag, code);
}

// Follows the slider without writing; the write and the remembered value wait for releaseSleep().
void PerformanceModel::dragSleep(int minutes)
{
    m_sleep = minutes;
    m_neverSleep = minutes == 0;
    emit stateChanged();
}

void PerformanceModel::releaseSleep(int minutes)
{
    m_sleep = minutes;
    // The value that unticking "never" returns to. Releasing at 30 remembers 30, ticking writes 0
    // and unticking writes 30 again; releasing at 0 remembers the default of 10.
    m_rememberedSleep = minutes == 0 ? rememberedSleepDefault : minutes;
    m_neverSleep = minutes == 0;
    emit stateChanged();
    writePerformanceConfig(&MouseConfig::sleep_light, minutes);
}

void PerformanceModel::setNeverSleepChecked(bool checked)
{
    m_neverSleep = checked;
    m_sleep = checked ? 0 : m_rememberedSleep;
    emit stateChanged();
    writePerformanceConfig(&MouseConfig::sleep_light, m_sleep);
}

void PerformanceModel::changeDebounce(int ms)
{
    m_debounce = ms;
    emit stateChanged();
    writePerformanceConfig(&MouseConfig::key_respond, ms);
}

void PerformanceModel::chooseLiftOff(int k)
{
    m_lod = k;
    emit stateChanged();
    // The block counts from 1 and the view from 0, so k = 1 is stored as 2; syncFromBlock()
    // subtracts the 1 again.
    writePerformanceConfig(&MouseConfig::lod_value, k + 1);
}

void PerformanceModel::toggleSensor(int row)
{
    // Checked before the flip, so a switch that cannot be written does not move.
    if (!canWrite() || row < 0 || row >= int(m_sensors.size()))
        return;
    m_sensors[std::size_t(row)] = !m_sensors[std::size_t(row)];
    // The flag is rebuilt from all three switches: with the first and third on it is 16 | 32 = 48.
    int flag = 0;
    for (std::size_t i = 0; i < m_sensors.size(); ++i) {
        if (m_sensors[i])
            flag |= sensorBits[i];
    }
    emit stateChanged();
    writePerformanceConfig(&MouseConfig::sensor_flag, flag);
}

void PerformanceModel::toggleEsports()
{
    if (!canWrite())
        return;
    m_esports = !m_esports;
    emit stateChanged();
    writePerformanceConfig(&MouseConfig::highspeed_mode, m_esports ? 1 : 0);
}

void PerformanceModel::syncFromBlock()
{
    if (!m_session || !m_session->mouseConfigInfo())
        return;
    const MouseConfig &block = *m_session->mouseConfigInfo();
    const int sleep = block.sleep_light.value_or(0);
    m_sleep = sleep;
    m_neverSleep = sleep == 0;
    // Adopts the block's time only while the remembered one is still the default. A block with 30
    // makes it 30, and a later block with 20 leaves it there.
    if (m_rememberedSleep == rememberedSleepDefault)
        m_rememberedSleep = sleep == 0 ? rememberedSleepDefault : sleep;
    m_polling = block.report_rate.value_or(-1);
    m_scroll = block.scroll_flag.value_or(-1);
    m_wakeup = block.wakeup_flag.value_or(-1);
    // A stored 1 or 2 becomes choice 0 or 1; a missing field or any other value becomes -1.
    m_lod = block.lod_value.value_or(0) - 1;
    if (m_lod != 0 && m_lod != 1)
        m_lod = -1;
    const int sensorFlag = block.sensor_flag.value_or(0);
    for (std::size_t i = 0; i < m_sensors.size(); ++i)
        m_sensors[i] = (sensorFlag & sensorBits[i]) != 0;
    m_esports = (block.highspeed_mode.value_or(0) & 1) != 0;
    m_debounce = block.key_respond.value_or(0);
    emit stateChanged();
}

void PerformanceModel::followReportRate()
{
    if (!m_session)
        return;
    m_polling = m_session->mouseReportRate();
    emit stateChanged();
}

void PerformanceModel::writePerformanceConfig(MouseConfig::Field field, int value)
{
    if (!canWrite())
        return;
    const std::shared_ptr<ConnectedMouse> mouse = m_session->connectedMouse();
    // canWrite() has made sure that both the mouse and the block exist. Working on a copy keeps
    // the other fields as they were and gives the session, the profile and the mouse the same
    // block.
    MouseConfig config = *m_session->mouseConfigInfo();
    config.*field = value;
    m_session->setMouseConfigInfo(config);
    if (ProfileStore *profile = m_session->profile())
        profile->updateActiveMouseConfig(config);
    // Not awaited: nothing about the device write is shown.
    mouse->setMouseConfigData(config);
}

} // namespace pelmar
