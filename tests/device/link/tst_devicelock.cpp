// Programs that share one mouse: the lock that keeps their commands apart,
// and writes that keep what the other program changed. Two programs are two
// link contexts here (ProgramOnSharedMouse.h).

#include "ButtonTableOf.h"
#include "MacroBuilders.h"
#include "ProgramOnSharedMouse.h"

#include "device/hid/HidRegistry.h"
#include "device/link/ConnectedMouse.h"
#include "device/link/DeviceLinkContext.h"
#include "device/link/DeviceLock.h"
#include "device/link/FileLock.h"
#include "device/link/SettingsBlock.h"
#include "device/sim/MouseFirmware.h"
#include "device/sim/SimulatedBackend.h"
#include "storage/KeyValueStore.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace pelmar;
using namespace pelmar::test;

namespace {

// Two programs on one mouse: the window has read the settings block and the
// button table, then the tool has changed the first DPI value and the fourth
// button.
struct ToolChangedTheMouse
{
    QTemporaryDir dir;
    Program window{dir};
    Program tool{dir};
    std::optional<MouseConfig> shown = window.readSettings();
    std::optional<ButtonTable> shownButtons = window.readButtons();

    bool toolWrites()
    {
        std::optional<MouseConfig> config = tool.readSettings();
        std::optional<ButtonTable> table = tool.readButtons();
        if (!shown || !shownButtons || !config || !table)
            return false;
        config->dpi1_value = 1600;
        QCoro::waitFor(tool.mouse->setMouseConfigData(*config));
        (*table)[3] = buttonTableOf({{16, 1, 6, 0}}).first();
        return QCoro::waitFor(tool.mouse->setMouseKeys(*table));
    }
};

std::string lockPathIn(const QTemporaryDir &dir)
{
    return dir.filePath(QStringLiteral("x.lock")).toStdString();
}

} // namespace

class TestDeviceLock : public QObject
{
    Q_OBJECT

private slots:
    void fileLocksExcludeEachOther()
    {
        QTemporaryDir dir;
        FileLock first(lockPathIn(dir));
        FileLock second(lockPathIn(dir));
        std::string error;
        QCOMPARE(first.tryLock(&error), FileLock::Result::Taken);
        QCOMPARE(second.tryLock(&error), FileLock::Result::Busy);
        QCOMPARE(first.readCounter(0), 0u); // a new file holds none
        QCOMPARE(first.readCounter(1), 0u);
        QVERIFY(first.writeCounter(1, 7));
        QVERIFY(first.writeCounter(0, 41));
        first.unlock();
        QVERIFY(!first.writeCounter(0, 1)); // only while held
        QCOMPARE(second.tryLock(&error), FileLock::Result::Taken);
        QCOMPARE(second.readCounter(0), 41u);
        QCOMPARE(second.readCounter(1), 7u);
        QCOMPARE(first.tryLock(&error), FileLock::Result::Busy);
    }

    void fileLockInAMissingFolderFails()
    {
        FileLock lock("/nonexistent-folder/x.lock");
        std::string error;
        QCOMPARE(lock.tryLock(&error), FileLock::Result::Failed);
        QVERIFY(error.find("/nonexistent-folder/x.lock") != std::string::npos);
    }

    // The runtime folder is cleaned, or the file replaced, while programs
    // have it open: they and a program started after it lock one file, the
    // one at the path, and the counters travel in it.
    void aLockFileDeletedOrReplacedIsOpenedAgain_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("deleted") << false;
        QTest::newRow("replaced") << true;
    }

    void aLockFileDeletedOrReplacedIsOpenedAgain()
    {
        QFETCH(bool, replaced);
        QTemporaryDir dir;
        const QString path = QString::fromStdString(lockPathIn(dir));
        FileLock first(lockPathIn(dir));
        FileLock second(lockPathIn(dir));
        std::string error;
        for (FileLock *lock : {&first, &second}) {
            QCOMPARE(lock->tryLock(&error), FileLock::Result::Taken);
            QVERIFY(lock->writeCounter(0, 5));
            lock->unlock();
        }
        QVERIFY(QFile::remove(path));
        if (replaced) {
            QSaveFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("left by someone else\n");
            QVERIFY(file.commit());
        }

        FileLock later(lockPathIn(dir));
        QCOMPARE(first.tryLock(&error), FileLock::Result::Taken);
        QCOMPARE(second.tryLock(&error), FileLock::Result::Busy);
        QCOMPARE(later.tryLock(&error), FileLock::Result::Busy);
        QCOMPARE(first.readCounter(0), 0u); // what the old file held is gone
        QVERIFY(first.writeCounter(0, 9));
        first.unlock();
        QCOMPARE(later.tryLock(&error), FileLock::Result::Taken);
        QCOMPARE(later.readCounter(0), 9u);
        QCOMPARE(second.tryLock(&error), FileLock::Result::Busy);
        later.unlock();
        QCOMPARE(second.tryLock(&error), FileLock::Result::Taken);
        QCOMPARE(second.readCounter(0), 9u);
    }

    void holdsOfOneProcessShareTheLock()
    {
        QTemporaryDir dir;
        const QString path = QString::fromStdString(lockPathIn(dir));
        auto lock = std::make_shared<DeviceLock>(path);
        auto other = std::make_shared<DeviceLock>(path);
        {
            DeviceLock::Hold outer = QCoro::waitFor(lock->hold());
            DeviceLock::Hold inner = QCoro::waitFor(lock->hold()); // does not wait for itself
            QVERIFY(lock->isHeld());
            QCOMPARE(lock->timesTaken(), 1u);
            lock->noteWrite();

            // The other program waits until the last hold here is given back.
            bool otherHolds = false;
            auto waiting = [](std::shared_ptr<DeviceLock> l, bool *held) -> QCoro::Task<> {
                DeviceLock::Hold hold = co_await l->hold();
                *held = true;
            }(other, &otherHolds);
            // It tried at once, and waits.
            QVERIFY(!otherHolds);
            outer = DeviceLock::Hold();
            QVERIFY(lock->isHeld());
            inner = DeviceLock::Hold();
            QVERIFY(!lock->isHeld());
            QTRY_VERIFY(otherHolds);
            QCoro::waitFor(std::move(waiting));
        }
        QVERIFY(!lock->isHeld());
        // The count of writes travels in the file.
        DeviceLock::Hold hold = QCoro::waitFor(other->hold());
        QCOMPARE(other->generation(), 1u);
    }

    void knowsWhetherAnotherProgramHeldTheDevice()
    {
        QTemporaryDir dir;
        const QString path = QString::fromStdString(lockPathIn(dir));
        auto lock = std::make_shared<DeviceLock>(path);
        auto other = std::make_shared<DeviceLock>(path);
        const auto takenByOthers = [](const std::shared_ptr<DeviceLock> &l) {
            DeviceLock::Hold hold = QCoro::waitFor(l->hold());
            return l->takenByOthersBefore();
        };
        QVERIFY(takenByOthers(lock)); // the first take cannot know
        QVERIFY(!takenByOthers(lock));
        QVERIFY(takenByOthers(other));
        QVERIFY(takenByOthers(lock));
        QVERIFY(!takenByOthers(lock));
    }

    // An unanswered command's late reply is owed for a while; the next
    // program to take the device learns until when, and a note older than
    // that is in the past.
    void lateReplyOwedTravelsInTheFile()
    {
        QTemporaryDir dir;
        const QString path = QString::fromStdString(lockPathIn(dir));
        auto lock = std::make_shared<DeviceLock>(path);
        auto other = std::make_shared<DeviceLock>(path);
        using namespace std::chrono;
        {
            DeviceLock::Hold hold = QCoro::waitFor(other->hold());
            QVERIFY(other->lateReplyPossibleUntil() <= steady_clock::now()); // a new file owes nothing
        }
        const auto noted = steady_clock::now();
        {
            DeviceLock::Hold hold = QCoro::waitFor(lock->hold());
            lock->noteLateReplyPossible(milliseconds(60000));
        }
        DeviceLock::Hold hold = QCoro::waitFor(other->hold());
        const auto until = other->lateReplyPossibleUntil();
        QVERIFY(until >= noted + milliseconds(59999));
        QVERIFY(until <= steady_clock::now() + milliseconds(60000));
    }

    void lockFileNamesTellDevicesApart()
    {
        const QString a = DeviceLock::filePathFor(QStringLiteral("/run"), QStringLiteral("/dev/hidraw3"));
        const QString b = DeviceLock::filePathFor(QStringLiteral("/run"), QStringLiteral("/dev/hidraw4"));
        const QString c = DeviceLock::filePathFor(QStringLiteral("/run"), QStringLiteral("/dev_hidraw3"));
        QVERIFY(a.startsWith(QStringLiteral("/run/pelmar-device-dev_hidraw3-")));
        QVERIFY(a != b);
        QVERIFY(a != c); // the same readable part, another key
        QCOMPARE(a, DeviceLock::filePathFor(QStringLiteral("/run"), QStringLiteral("/dev/hidraw3")));
    }

    void aCommandWaitsForTheOtherProgramsFlow()
    {
        QTemporaryDir dir;
        Program window(dir);
        Program tool(dir);
        DeviceLock::Hold flow = QCoro::waitFor(window.mouse->api().lock().hold());

        QCoro::Task<QString> version = tool.mouse->getVersionInfo();
        // The flow's own commands go on meanwhile; the tool's waits.
        window.firmware->setReplyLatency(20);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(QCoro::waitFor(window.mouse->getVersionInfo()), QStringLiteral("1.0.3"));
        QCOMPARE(window.frames.size(), 3);
        QCOMPARE(tool.frames.size(), 0);
        flow = DeviceLock::Hold();
        QCOMPARE(QCoro::waitFor(std::move(version)), QStringLiteral("1.0.3"));
        QCOMPARE(tool.frames.size(), 1);
    }

    void settingsWriteKeepsTheOtherProgramsChange()
    {
        ToolChangedTheMouse mouse;
        QVERIFY(mouse.toolWrites());
        Program &window = mouse.window;
        Program &tool = mouse.tool;
        const std::optional<MouseConfig> &shown = mouse.shown;

        // The window changes the report rate from what it showed: the block
        // is read again first, and the tool's value stays.
        QSignalSpy merged(window.mouse.get(), &ConnectedMouse::settingsMerged);
        MouseConfig windowConfig = *shown;
        windowConfig.report_rate = 1;
        window.frames.clear();
        QCoro::waitFor(window.mouse->setMouseConfigData(windowConfig));
        QCOMPARE(window.frames.size(), 2); // the read, then the write

        const std::optional<MouseConfig> stored = tool.readSettings();
        QVERIFY(stored);
        QCOMPARE(stored->dpi1_value, 1600);
        QCOMPARE(stored->report_rate, 1);
        QCOMPARE(merged.size(), 1);
        QCOMPARE(merged.first().first().value<MouseConfig>().dpi1_value, 1600);

        // Nobody else wrote since: the next change costs one frame.
        windowConfig = merged.first().first().value<MouseConfig>();
        windowConfig.sleep_light = 3;
        window.frames.clear();
        QCoro::waitFor(window.mouse->setMouseConfigData(windowConfig));
        QCOMPARE(window.frames.size(), 1);
        QCOMPARE(merged.size(), 1);
    }

    void writesBuiltBeforeAMergeCameBackKeepTheOtherProgramsChange()
    {
        ToolChangedTheMouse mouse;
        QVERIFY(mouse.toolWrites());
        Program &window = mouse.window;
        Program &tool = mouse.tool;

        // Two changes of the window, the second built on the first as the
        // window asked for it, as a screen does that has not taken in the
        // merged block yet.
        MouseConfig first = *mouse.shown;
        first.report_rate = 1;
        MouseConfig second = first;
        second.sleep_light = 3;
        QSignalSpy merged(window.mouse.get(), &ConnectedMouse::settingsMerged);
        QCoro::waitFor(window.mouse->setMouseConfigData(first));
        window.frames.clear();
        QCoro::waitFor(window.mouse->setMouseConfigData(second));
        QCOMPARE(window.frames.size(), 1); // nobody else wrote since: no read

        std::optional<MouseConfig> stored = tool.readSettings();
        QVERIFY(stored);
        QCOMPARE(stored->dpi1_value, 1600);
        QCOMPARE(stored->report_rate, 1);
        QCOMPARE(stored->sleep_light, 3);
        QCOMPARE(merged.size(), 2);
        QCOMPARE(merged.last().first().value<MouseConfig>(), *stored);

        // A value the window really sets is written, the first level too.
        MouseConfig third = second;
        third.dpi1_value = 2000;
        QCoro::waitFor(window.mouse->setMouseConfigData(third));
        stored = tool.readSettings();
        QCOMPARE(stored->dpi1_value, 2000);
        QCOMPARE(stored->sleep_light, 3);

        // The button table the same way.
        ButtonTable firstTable = *mouse.shownButtons;
        firstTable[1] = buttonTableOf({{32, 4, 0, 0}}).first();
        ButtonTable secondTable = firstTable;
        secondTable[2] = buttonTableOf({{32, 5, 0, 0}}).first();
        QVERIFY(QCoro::waitFor(window.mouse->setMouseKeys(firstTable)));
        QVERIFY(QCoro::waitFor(window.mouse->setMouseKeys(secondTable)));
        const std::optional<ButtonTable> storedTable = tool.readButtons();
        QVERIFY(storedTable);
        QCOMPARE(storedTable->at(1).code1, 4);
        QCOMPARE(storedTable->at(2).code1, 5);
        QCOMPARE(storedTable->at(3).type, 16);
        QCOMPARE(storedTable->at(3).code2, 6);
    }

    void replacingWritesWhatIsGiven()
    {
        ToolChangedTheMouse mouse;
        QVERIFY(mouse.toolWrites());
        Program &window = mouse.window;
        Program &tool = mouse.tool;
        const std::optional<MouseConfig> &shown = mouse.shown;

        // A profile or the factory block is written as it is.
        MouseConfig profile = *shown;
        profile.report_rate = 1;
        QCoro::waitFor(window.mouse->setMouseConfigData(profile, WriteMode::Replace));
        const std::optional<MouseConfig> stored = tool.readSettings();
        QCOMPARE(stored->dpi1_value, shown->dpi1_value);
        QCOMPARE(stored->report_rate, 1);
    }

    void buttonWriteKeepsTheOtherProgramsChange()
    {
        ToolChangedTheMouse mouse;
        QVERIFY(mouse.toolWrites());
        Program &window = mouse.window;
        Program &tool = mouse.tool;
        const std::optional<ButtonTable> &shown = mouse.shownButtons;

        QSignalSpy merged(window.mouse.get(), &ConnectedMouse::buttonsMerged);
        ButtonTable windowTable = *shown;
        windowTable[1] = buttonTableOf({{32, 4, 0, 0}}).first();
        QVERIFY(QCoro::waitFor(window.mouse->setMouseKeys(windowTable)));

        const std::optional<ButtonTable> stored = tool.readButtons();
        QVERIFY(stored);
        QCOMPARE(stored->at(1).code1, 4);
        QCOMPARE(stored->at(3).type, 16);
        QCOMPARE(stored->at(3).code2, 6);
        QCOMPARE(merged.size(), 1);
    }

    void uploadsOfTwoProgramsDoNotMix()
    {
        QTemporaryDir dir;
        Program window(dir);
        Program tool(dir);
        QList<MacroAction> pressesOfA;
        QList<MacroAction> pressesOfB;
        for (int i = 0; i < 40; ++i) {
            pressesOfA << keyAction(QStringLiteral("KeyA"), QStringLiteral("keydown"))
                       << keyAction(QStringLiteral("KeyA"), QStringLiteral("keyup"));
            pressesOfB << keyAction(QStringLiteral("KeyB"), QStringLiteral("keydown"))
                       << keyAction(QStringLiteral("KeyB"), QStringLiteral("keyup"));
        }
        const MacroRecord a = macro(QStringLiteral("A"), pressesOfA);
        const MacroRecord b = macro(QStringLiteral("B"), pressesOfB);
        // Started together: one upload runs whole, then the other.
        QString wire; // who sent each frame, in the order the mouse got them
        connect(window.firmware, &sim::MouseFirmware::frameReceived, this, [&wire] { wire += QLatin1Char('w'); });
        connect(tool.firmware, &sim::MouseFirmware::frameReceived, this, [&wire] { wire += QLatin1Char('t'); });
        QCoro::Task<MacroUploadResult> first = window.mouse->setMacro({a});
        QCoro::Task<MacroUploadResult> second = tool.mouse->setMacro({b});
        QVERIFY(QCoro::waitFor(std::move(first)).ok());
        QVERIFY(QCoro::waitFor(std::move(second)).ok());
        const qsizetype frames = window.frames.size();
        QVERIFY(frames > 2);
        QCOMPARE(wire, QString(frames, QLatin1Char('w')) + QString(frames, QLatin1Char('t')));
        const sim::MacroImage image = window.firmware->macros();
        QVERIFY2(image.problems.isEmpty(), qPrintable(image.problems.join(QLatin1String("; "))));
    }
};

QTEST_GUILESS_MAIN(TestDeviceLock)
#include "tst_devicelock.moc"
