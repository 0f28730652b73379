// A fault soak of the session over the simulated mouse: thousands of random
// operations as the screens issue them (settings, buttons, macros, profile
// loads, resets, what the user does on the mouse itself) while the mouse goes
// silent, answers late or with garbage, loses replies, and is unplugged and
// plugged in again. Nothing may crash, no command may stay in flight longer
// than its reply time-out, the mouse must never see a malformed frame, and
// once the faults stop one resync must make mouse memory, session and stored
// profile agree.
//
//   PELMAR_SOAK_SEED  seed of the operations and faults (printed on failure)
//   PELMAR_SOAK_OPS   number of operations (default sized for about a minute)
#include "../session/SessionRig.h"

#include "device/link/MouseProtocol.h"
#include "device/link/SettingsBlock.h"
#include "device/sim/FirmwareProtocol.h"
#include "device/sim/StoredSettings.h"
#include "session/ModelDefaults.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

#include <algorithm>

using namespace pelmar;
using namespace pelmar::sim;

namespace {

// How much later than its time-out a command may end on a loaded machine
// (timers, sanitizers, other processes).
constexpr qint64 timerSlackMs = 300;
constexpr qint64 commandLimitMs = protocol::replyTimeout.count() + timerSlackMs;
// More queued commands than this and the soak lets the queue drain first, as
// a user waits for a busy screen.
constexpr qsizetype busyQueue = 12;

int envOr(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

// Watches every command queue the session has used: while a queue is being
// drained, one command must end at least every reply time-out.
class QueueWatchdog : public QObject
{
public:
    explicit QueueWatchdog(QObject *parent = nullptr)
        : QObject(parent)
    {
        m_clock.start();
        connect(&m_timer, &QTimer::timeout, this, [this] { check(); });
        m_timer.start(10);
    }

    void watch(const std::shared_ptr<ConnectedMouse> &mouse)
    {
        if (!mouse)
            return;
        for (const Watched &w : std::as_const(m_watched)) {
            if (&w.mouse->api().commandQueueWrapper() == &mouse->api().commandQueueWrapper())
                return;
        }
        m_watched.append({mouse, mouse->api().commandQueueWrapper().finishedCount, m_clock.elapsed()});
    }

    bool idle() const
    {
        return std::all_of(m_watched.cbegin(), m_watched.cend(), [](const Watched &w) {
            const CommandQueueWrapper &queue = w.mouse->api().commandQueueWrapper();
            return !queue.isFlushing && queue.commandQueue.isEmpty();
        });
    }

    qsizetype queued() const
    {
        qsizetype count = 0;
        for (const Watched &w : m_watched)
            count += w.mouse->api().commandQueueWrapper().commandQueue.size();
        return count;
    }

    qint64 longestCommandMs() const { return m_longest; }
    quint64 finishedCommands() const
    {
        quint64 total = 0;
        for (const Watched &w : m_watched)
            total += w.mouse->api().commandQueueWrapper().finishedCount;
        return total;
    }

private:
    struct Watched
    {
        std::shared_ptr<ConnectedMouse> mouse;
        quint64 finished = 0;
        qint64 since = 0; // when the command now in flight started, at the latest
    };

    void check()
    {
        const qint64 now = m_clock.elapsed();
        for (Watched &w : m_watched) {
            const CommandQueueWrapper &queue = w.mouse->api().commandQueueWrapper();
            if (!queue.isFlushing || queue.finishedCount != w.finished) {
                w.finished = queue.finishedCount;
                w.since = now;
                continue;
            }
            m_longest = std::max(m_longest, now - w.since);
        }
    }

    QElapsedTimer m_clock;
    QTimer m_timer;
    QList<Watched> m_watched;
    qint64 m_longest = 0;
};

} // namespace

class TestFaultSoak : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void randomOperationsUnderFaults();

private:
    // --- operations as the screens and the user issue them
    void changeSetting();
    void changeButton();
    void uploadMacros();
    void loadProfile();
    void runSessionFlow();
    void actOnMouse();
    void changeFaults();
    void clearFaults();

    std::shared_ptr<ConnectedMouse> mouse() const { return m_rig->session->connectedMouse(); }
    bool connect();
    void waitIdle();
    QString context() const
    {
        return QStringLiteral("PELMAR_SOAK_SEED=%1, operation %2").arg(m_seed).arg(m_operation);
    }

    quint32 m_seed = 0;
    int m_operations = 0;
    int m_operation = 0;
    QRandomGenerator m_random;
    std::unique_ptr<SessionRig> m_rig;
    MouseFirmware *m_firmware = nullptr;
    QueueWatchdog *m_watchdog = nullptr;
    ButtonTable m_factoryKeys;
    bool m_plugged = true;
    int m_faultFor = 0;     // operations left before the faults stop
    int m_unpluggedFor = 0; // operations left before it is plugged in again
    int m_macroCounter = 0;
};

void TestFaultSoak::initTestCase()
{
    m_seed = quint32(envOr("PELMAR_SOAK_SEED", 4242));
    m_operations = envOr("PELMAR_SOAK_OPS", 2000);
    m_random.seed(m_seed);
    qInfo("soak seed %u, %d operations (PELMAR_SOAK_SEED, PELMAR_SOAK_OPS)", m_seed, m_operations);
    // The soak's thousands of refused and late replies are expected here.
    QLoggingCategory::setFilterRules(QStringLiteral("pelmar.*=false"));
}

bool TestFaultSoak::connect()
{
    const bool connected = QCoro::waitFor(m_rig->session->connectMouse({DeviceSession::configInterfaceFilter}));
    m_watchdog->watch(mouse());
    return connected;
}

void TestFaultSoak::waitIdle()
{
    // The event loop runs until every queue is idle. Not QTest::qWaitFor: it
    // sleeps 10 ms whenever the condition is not met yet, which would cost
    // more than the 1 ms replies of a healthy mouse.
    const qint64 limit = commandLimitMs * (m_watchdog->queued() + 2) + 5000;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&loop, this] {
        if (m_watchdog->idle())
            loop.quit();
    });
    QTimer expiry;
    expiry.setSingleShot(true);
    QObject::connect(&expiry, &QTimer::timeout, &loop, [&loop] { loop.exit(1); });
    if (m_watchdog->idle())
        return;
    poll.start(1);
    expiry.start(int(limit));
    // Every queued command ends within its time-out, so this always ends.
    QVERIFY2(loop.exec() == 0, qPrintable(context() + QStringLiteral(": a command queue does not drain")));
}

void TestFaultSoak::changeSetting()
{
    const std::shared_ptr<ConnectedMouse> target = mouse();
    if (!target)
        return;
    // As a settings screen does: session first, then the stored profile, then the mouse.
    MouseConfig config = m_rig->session->mouseConfigInfo().value_or(pelmar::settings::builtinSettings());
    switch (m_random.bounded(6)) {
    case 0:
        config.report_rate = int(m_random.bounded(4));
        break;
    case 1: {
        const int count = int(m_random.bounded(1, 7));
        config.dpi_count = count;
        config.dpi_index = int(m_random.bounded(count));
        break;
    }
    case 2:
        config.*MouseConfig::dpiValueFields[m_random.bounded(MouseConfig::dpiLevels)] = 50 * int(m_random.bounded(1, 521));
        break;
    case 3:
        config.light_mode = int(m_random.bounded(6));
        break;
    case 4:
        config.lod_value = int(m_random.bounded(1, 3));
        break;
    default:
        config.wakeup_flag = int(m_random.bounded(2));
        config.scroll_flag = int(m_random.bounded(2));
        break;
    }
    m_rig->session->setMouseConfigInfo(config);
    m_rig->session->profile()->updateMouseConfig(m_rig->session->profileIndex(), config);
    target->setMouseConfigData(config);
}

void TestFaultSoak::changeButton()
{
    const std::shared_ptr<ConnectedMouse> target = mouse();
    ButtonTable keys = m_rig->session->mouseKeys();
    if (!target || keys.size() < protocol::assignableButtons || m_factoryKeys.isEmpty())
        return;
    const qsizetype button = m_random.bounded(int(protocol::assignableButtons));
    const ButtonAction &pick = m_factoryKeys.at(m_random.bounded(int(m_factoryKeys.size())));
    ButtonAction &key = keys[button];
    key.keyName = pick.keyName;
    key.type = pick.type;
    key.code1 = pick.code1;
    key.code2 = pick.code2;
    key.code3 = pick.code3;
    m_rig->session->setMouseKeys(keys);
    m_rig->session->profile()->updateMouseKeys(m_rig->session->profileIndex(), keys);
    target->setMouseKeys(keys);
}

void TestFaultSoak::uploadMacros()
{
    const std::shared_ptr<ConnectedMouse> target = mouse();
    if (!target)
        return;
    static const QStringList keyCodes{QStringLiteral("KeyA"), QStringLiteral("KeyZ"), QStringLiteral("Digit1"),
                                      QStringLiteral("ShiftLeft"), QStringLiteral("ControlRight"),
                                      QStringLiteral("Space"), QStringLiteral("F5")};
    MacroList macros;
    const int count = int(m_random.bounded(1, 5));
    for (int m = 0; m < count; ++m) {
        MacroRecord macro;
        macro.name = QStringLiteral("macro %1").arg(++m_macroCounter);
        macro.type = int(m_random.bounded(3));
        const int actions = int(m_random.bounded(0, 8));
        for (int a = 0; a < actions; ++a) {
            MacroAction action;
            action.id = QString::number(a);
            switch (m_random.bounded(3)) {
            case 0:
                action.type = MacroAction::Key;
                action.webCode = keyCodes.at(m_random.bounded(int(keyCodes.size())));
                action.action = m_random.bounded(2) ? QStringLiteral("keydown") : QStringLiteral("keyup");
                break;
            case 1:
                action.type = MacroAction::Delay;
                action.action = QStringLiteral("time");
                action.delay = m_random.bounded(1, 500);
                break;
            default:
                action.type = MacroAction::MouseButton;
                action.webCode = QString::number(m_random.bounded(5));
                action.action = m_random.bounded(2) ? QStringLiteral("mousedown") : QStringLiteral("mouseup");
                break;
            }
            macro.actions.append(action);
        }
        macros.append(macro);
    }
    m_rig->session->macro()->setMacroList(macros);
    target->setMacro(macros);
}

void TestFaultSoak::loadProfile()
{
    ProfileStore &profiles = *m_rig->session->profile();
    if (profiles.count() < 4 && m_random.bounded(2)) {
        profiles.createProfile(QStringLiteral("profile %1").arg(profiles.count()), m_rig->session->profileIndex());
        return;
    }
    const int index = int(m_random.bounded(int(profiles.count())));
    // As the profiles panel does: make it the active one, then load it.
    m_rig->session->setProfileIndex(index);
    profiles.activeProfile(index);
    QVERIFY2(m_rig->session->loadCustomProfile(profiles.profiles().at(index)), qPrintable(context()));
}

void TestFaultSoak::runSessionFlow()
{
    const std::shared_ptr<ConnectedMouse> target = mouse();
    if (!target)
        return;
    switch (m_random.bounded(3)) {
    case 0:
        m_rig->session->resetSingleKey(target, int(m_random.bounded(int(protocol::assignableButtons))));
        break;
    case 1:
        m_rig->session->resetAllMouseKeys(target);
        break;
    default:
        m_rig->session->restoreFactorySettings(target);
        break;
    }
}

void TestFaultSoak::actOnMouse()
{
    switch (m_random.bounded(4)) {
    case 0:
        m_firmware->pressDpiButton();
        break;
    case 1:
        m_firmware->changeReportRate(int(m_random.bounded(4)));
        break;
    case 2:
        m_firmware->changeLight(int(m_random.bounded(6)));
        break;
    default:
        m_firmware->changeBattery(int(m_random.bounded(101)), m_random.bounded(2));
        break;
    }
}

void TestFaultSoak::changeFaults()
{
    // Each fault lasts a few operations. Faults that make commands wait for
    // their full time-out are the slow part of the soak, so they are the
    // rarer ones and the shortest.
    m_faultFor = int(m_random.bounded(1, 4));
    switch (m_random.bounded(10)) {
    case 0:
        m_firmware->setSilent(true);
        m_faultFor = 1;
        break;
    case 1:
    case 2:
        // Mostly within the time-out; now and then after it, so the reply
        // arrives when its command has given up on it.
        m_firmware->setLateBy(m_random.bounded(5) ? int(m_random.bounded(0, 120)) : int(m_random.bounded(500, 650)));
        break;
    case 3:
    case 4:
        m_firmware->setGarbageReplies(true);
        break;
    case 5:
        m_firmware->dropReplies(int(m_random.bounded(1, 3)));
        break;
    case 6:
        if (m_plugged) {
            m_rig->backend.unplug(m_firmware);
            m_plugged = false;
            m_unpluggedFor = int(m_random.bounded(1, 4));
        }
        break;
    case 7:
        // The mouse goes away in the middle of what is being sent, and comes back.
        if (m_plugged)
            m_rig->backend.replugAfterFrames(m_firmware, int(m_random.bounded(1, 8)));
        break;
    default:
        // Reports of the mouse's own between replies.
        m_firmware->pressDpiButton();
        m_firmware->changeBattery(int(m_random.bounded(101)), m_random.bounded(2));
        break;
    }
}

void TestFaultSoak::clearFaults()
{
    m_firmware->setSilent(false);
    m_firmware->setLateBy(0);
    m_firmware->setGarbageReplies(false);
    m_firmware->dropReplies(0);
    m_faultFor = 0;
}

void TestFaultSoak::randomOperationsUnderFaults()
{
    m_rig = std::make_unique<SessionRig>();
    m_firmware = m_rig->addMouse(SimulatedMousePreset::dongle());
    m_watchdog = new QueueWatchdog(this);
    QVERIFY(connect());
    const std::optional<ModelDefaults> defaults = loadDefaultConfig(mouse()->productName().value_or(QString()));
    QVERIFY(defaults);
    // Only actions the mouse really stores for a button (not the empty tail).
    for (const ButtonAction &key : defaults->keys) {
        if (!key.isEmptySlot())
            m_factoryKeys.append(key);
    }
    QElapsedTimer elapsed;
    elapsed.start();

    for (m_operation = 1; m_operation <= m_operations; ++m_operation) {
        const quint32 dice = m_random.bounded(100);
        if (dice < 28)
            changeSetting();
        else if (dice < 50)
            changeButton();
        else if (dice < 58)
            uploadMacros();
        else if (dice < 70)
            loadProfile();
        else if (dice < 74)
            runSessionFlow();
        else if (dice < 82)
            actOnMouse();
        else if (dice < 86 && m_faultFor == 0)
            changeFaults();
        else
            waitIdle();
        if (QTest::currentTestFailed())
            return;

        if (m_faultFor > 0 && --m_faultFor == 0)
            clearFaults();
        if (!m_plugged && --m_unpluggedFor <= 0) {
            m_rig->backend.plug(m_firmware);
            m_plugged = true;
        }
        // A mouse that came back (after an unplug or a replug) is connected
        // again, as the page does when the device reappears.
        if (m_rig->backend.device(m_firmware) && mouse()
            && mouse()->api().getHID().hidDevice()._device != m_rig->backend.device(m_firmware)) {
            connect();
        }
        if (m_watchdog->queued() > busyQueue)
            waitIdle();
        // Let replies and reports in between operations, as the screens do.
        QCoreApplication::processEvents();
        QVERIFY2(m_watchdog->longestCommandMs() <= commandLimitMs,
                 qPrintable(context() + QStringLiteral(": a command was in flight for %1 ms")
                                            .arg(m_watchdog->longestCommandMs())));
        const QList<MouseFirmware::ProtocolError> refused = m_firmware->protocolErrors();
        QVERIFY2(refused.isEmpty(), qPrintable(context() + QStringLiteral(": the mouse refused a frame: ")
                                               + refused.value(0).reason));
    }

    // Faults stop; the mouse is plugged in; what was queued runs out.
    clearFaults();
    if (!m_plugged)
        m_rig->backend.plug(m_firmware);
    waitIdle();
    QVERIFY(!QTest::currentTestFailed());
    qInfo("%d operations, %llu commands in %lld ms; longest command in flight %lld ms", m_operations,
          m_watchdog->finishedCommands(), elapsed.elapsed(), m_watchdog->longestCommandMs());

    // One resync.
    QVERIFY2(connect(), qPrintable(context()));
    waitIdle();
    const DeviceSession &session = *m_rig->session;
    QVERIFY2(m_firmware->protocolErrors().isEmpty(), qPrintable(context()));

    // Mouse memory and session agree, as the mouse itself reads its memory.
    const std::optional<StoredSettings> stored = m_firmware->settings();
    QVERIFY2(stored && session.mouseConfigInfo(), qPrintable(context()));
    const MouseConfig &config = *session.mouseConfigInfo();
    QCOMPARE(config.report_rate, stored->report_rate);
    QCOMPARE(config.dpi_index, stored->dpi_index);
    QCOMPARE(config.dpi_count, stored->dpi_count);
    for (int level = 0; level < MouseConfig::dpiLevels; ++level)
        QCOMPARE(config.*MouseConfig::dpiValueFields[level], stored->dpi_values[level]);
    QCOMPARE(config.light_mode, stored->light_mode);
    QCOMPARE(config.lod_value, stored->lod_value);
    QCOMPARE(config.scroll_flag, stored->scroll_flag);
    QCOMPARE(config.wakeup_flag, stored->wakeup_flag);
    const QByteArray table = m_firmware->buttonTable();
    const ButtonTable &keys = session.mouseKeys();
    for (int i = 0; i < protocol::keyTableReadEntries && i < keys.size(); ++i) {
        const QByteArray entry = table.mid(i * buttonEntrySize, buttonEntrySize);
        if (quint8(entry.at(0)) == ActionType::Empty || quint8(entry.at(0)) == ActionType::EmptyErased)
            continue;
        const QString where = context() + QStringLiteral(": button %1").arg(i);
        QVERIFY2(keys.at(i).type == quint8(entry.at(0)) && keys.at(i).code1 == quint8(entry.at(1))
                     && keys.at(i).code2 == quint8(entry.at(2)) && keys.at(i).code3 == quint8(entry.at(3)),
                 qPrintable(where));
    }

    // The stored profile agrees too, as the next start reads it.
    ProfileStore reread(m_rig->storage);
    reread.initProfiles(session.deviceName());
    QVERIFY(session.profileIndex() < reread.count());
    const Profile &profile = reread.profiles().at(session.profileIndex());
    QCOMPARE(profile.defaultConfig(), session.mouseConfigInfo());
    QCOMPARE(profile.mouseKeys(), std::optional<ButtonTable>(session.mouseKeys()));
}

int main(int argc, char **argv)
{
    // Every settings and button change is a durable store write; on a disk
    // its sync, not the code under test, would take most of the soak's time.
    if (QFileInfo(QStringLiteral("/dev/shm")).isWritable() && qEnvironmentVariableIsEmpty("PELMAR_SOAK_ON_DISK"))
        qputenv("TMPDIR", "/dev/shm");
    QCoreApplication app(argc, argv);
    TestFaultSoak test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_faultsoak.moc"
