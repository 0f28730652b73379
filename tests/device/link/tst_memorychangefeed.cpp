// A program that follows the mouse learns what another program wrote to it:
// once its own commands and flows are done, it reads the settings block and
// the button table again and says what changed, reading once for writes that
// came close together, never for its own writes, and on after the lock file
// was deleted or replaced.

#include "ButtonTableOf.h"
#include "LinkRig.h"
#include "ProgramOnSharedMouse.h"

#include "device/link/MemoryChangeFeed.h"
#include "device/link/MouseProtocol.h"

#include <QFile>
#include <QPointer>
#include <QSaveFile>
#include <QTest>

#include <vector>

using namespace pelmar;
using namespace pelmar::test;

namespace {

// The window follows the mouse from the start and has read it; the tool is
// the other program.
struct WindowFollowsTheMouse
{
    QTemporaryDir dir;
    Program window{dir};
    Program tool{dir};
    bool following = window.mouse->followChangesElsewhere();
    std::optional<MouseConfig> shown = window.readSettings();
    std::optional<ButtonTable> shownButtons = window.readButtons();
    MemoryChangeFeed *feed = window.mouse->findChild<MemoryChangeFeed *>();
    QSignalSpy settings{window.mouse.get(), &ConnectedMouse::settingsChangedElsewhere};
    QSignalSpy buttons{window.mouse.get(), &ConnectedMouse::buttonsChangedElsewhere};
    QSignalSpy looks{feed, &MemoryChangeFeed::looked};

    bool ready() const { return following && feed && shown && shownButtons; }

    // The tool changes the report rate to `rate` from what it reads.
    bool toolSetsReportRate(int rate)
    {
        std::optional<MouseConfig> config = tool.readSettings();
        if (!config)
            return false;
        config->report_rate = rate;
        return QCoro::waitFor(tool.mouse->setMouseConfigData(*config));
    }

    // Frames of the window that read the mouse's memory.
    qsizetype windowReads(quint8 command) const
    {
        qsizetype reads = 0;
        for (const QList<QVariant> &frame : window.frames)
            reads += frame.first().toByteArray().at(1) == char(command) ? 1 : 0;
        return reads;
    }

    bool windowSettled()
    {
        return QTest::qWaitFor([&] { return window.mouse->api().isIdle(); });
    }
};

MouseConfig lastSettings(const QSignalSpy &spy)
{
    return spy.last().first().value<MouseConfig>();
}

} // namespace

class TestMemoryChangeFeed : public QObject
{
    Q_OBJECT

private slots:
    // Only what the other program changed is told, as the mouse holds it.
    void anotherProgramsWriteIsReadAgain_data()
    {
        QTest::addColumn<bool>("changesSettings");
        QTest::addColumn<bool>("changesButtons");
        QTest::newRow("settings block") << true << false;
        QTest::newRow("button table") << false << true;
        QTest::newRow("both") << true << true;
    }

    void anotherProgramsWriteIsReadAgain()
    {
        QFETCH(bool, changesSettings);
        QFETCH(bool, changesButtons);
        WindowFollowsTheMouse mouse;
        QVERIFY(mouse.ready());
        Program &tool = mouse.tool;

        std::optional<MouseConfig> config = tool.readSettings();
        std::optional<ButtonTable> table = tool.readButtons();
        QVERIFY(config && table);
        if (changesSettings) {
            config->report_rate = 1;
            config->scroll_flag = 1;
            QVERIFY(QCoro::waitFor(tool.mouse->setMouseConfigData(*config)));
        }
        if (changesButtons) {
            (*table)[3] = buttonTableOf({{16, 1, 6, 0}}).first();
            QVERIFY(QCoro::waitFor(tool.mouse->setMouseKeys(*table)));
        }

        QTRY_COMPARE(mouse.settings.size(), changesSettings ? 1 : 0);
        QTRY_COMPARE(mouse.buttons.size(), changesButtons ? 1 : 0);
        QVERIFY(mouse.windowSettled());
        const std::optional<MouseConfig> held = tool.readSettings();
        const std::optional<ButtonTable> heldButtons = tool.readButtons();
        QCOMPARE(mouse.settings.size(), changesSettings ? 1 : 0);
        QCOMPARE(mouse.buttons.size(), changesButtons ? 1 : 0);
        if (changesSettings)
            QCOMPARE(lastSettings(mouse.settings), *held);
        if (changesButtons) {
            const ButtonTable told = mouse.buttons.last().first().value<ButtonTable>();
            QCOMPARE(told, *heldButtons);
            QCOMPARE(told.at(3).type, 16);
            QCOMPARE(told.at(3).code2, 6);
        }
    }

    // The window's own writes, and its own takes of the device, change the
    // lock file too: the feed looks, and reads nothing.
    void ownWritesReadNothing()
    {
        WindowFollowsTheMouse mouse;
        QVERIFY(mouse.ready());
        MouseConfig config = *mouse.shown;
        config.sleep_light = 3;
        QVERIFY(QCoro::waitFor(mouse.window.mouse->setMouseConfigData(config)));
        config.report_rate = 2;
        QVERIFY(QCoro::waitFor(mouse.window.mouse->setMouseConfigData(config)));
        ButtonTable table = *mouse.shownButtons;
        table[1] = buttonTableOf({{32, 4, 0, 0}}).first();
        QVERIFY(QCoro::waitFor(mouse.window.mouse->setMouseKeys(table)));
        mouse.window.frames.clear();

        QTRY_VERIFY(!mouse.looks.isEmpty());
        QVERIFY(mouse.windowSettled());
        for (const QList<QVariant> &look : std::as_const(mouse.looks))
            QVERIFY(!look.first().toBool());
        QCOMPARE(mouse.window.frames.size(), 0);
        QVERIFY(mouse.settings.isEmpty());
        QVERIFY(mouse.buttons.isEmpty());

        // The other program's write after them is read, once.
        QVERIFY(mouse.toolSetsReportRate(0));
        QTRY_COMPARE(mouse.settings.size(), 1);
        QVERIFY(mouse.windowSettled());
        QCOMPARE(mouse.settings.size(), 1);
        QCOMPARE(lastSettings(mouse.settings).report_rate, 0);
        QCOMPARE(lastSettings(mouse.settings).sleep_light, 3);
        QCOMPARE(mouse.windowReads(protocol::command::settingsRead), 1);
    }

    // Writes of the other program that come while the window is busy, or
    // back to back, are read together: one read after them, or one more
    // after a read that was under way, never one each.
    void writesCloseTogetherAreReadTogether_data()
    {
        QTest::addColumn<bool>("windowBusy");
        QTest::addColumn<int>("mostReads");
        QTest::newRow("while a flow of the window runs") << true << 1;
        QTest::newRow("back to back") << false << 2;
    }

    void writesCloseTogetherAreReadTogether()
    {
        QFETCH(bool, windowBusy);
        QFETCH(int, mostReads);
        WindowFollowsTheMouse mouse;
        QVERIFY(mouse.ready());
        Program &tool = mouse.tool;
        mouse.window.frames.clear();
        std::optional<MouseConfig> config = tool.readSettings();
        QVERIFY(config);

        if (windowBusy) {
            const FlowMark flow = mouse.window.mouse->api().markFlow();
            for (int sleep = 1; sleep <= 3; ++sleep) {
                config->sleep_light = sleep;
                QVERIFY(QCoro::waitFor(tool.mouse->setMouseConfigData(*config))); // each seen on its own
            }
            // Nothing is read while the flow runs.
            QVERIFY(!mouse.settings.wait(100));
            QCOMPARE(mouse.windowReads(protocol::command::settingsRead), 0);
        } else {
            std::vector<QCoro::Task<bool>> writes;
            for (int sleep = 1; sleep <= 3; ++sleep) {
                config->sleep_light = sleep;
                writes.push_back(tool.mouse->setMouseConfigData(*config));
            }
            for (QCoro::Task<bool> &write : writes)
                QVERIFY(QCoro::waitFor(std::move(write)));
        }

        QTRY_VERIFY(!mouse.settings.isEmpty() && lastSettings(mouse.settings).sleep_light == 3);
        QVERIFY(mouse.windowSettled());
        const qsizetype reads = mouse.windowReads(protocol::command::settingsRead);
        QVERIFY2(reads >= 1 && reads <= mostReads, qPrintable(QString::number(reads)));
    }

    // The runtime folder is cleaned, or the file replaced, while both
    // programs have the mouse open: the feed goes on, on the new file.
    void aLockFileDeletedOrReplacedKeepsTheFeed_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("deleted") << false;
        QTest::newRow("replaced") << true;
    }

    void aLockFileDeletedOrReplacedKeepsTheFeed()
    {
        QFETCH(bool, replaced);
        WindowFollowsTheMouse mouse;
        QVERIFY(mouse.ready());
        const QString path = mouse.window.lock().filePath();
        QVERIFY(QFile::remove(path));
        if (replaced) {
            QSaveFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("left by someone else\n");
            QVERIFY(file.commit());
        }

        for (int rate : {1, 2}) {
            QVERIFY(mouse.toolSetsReportRate(rate));
            QTRY_VERIFY(!mouse.settings.isEmpty() && lastSettings(mouse.settings).report_rate == rate);
        }
        QVERIFY(QFile::exists(path));
    }

    // The feed's mouse object goes (the page closed, the mouse unplugged)
    // while the feed waits for the other program: nothing is read after.
    void aFeedWhoseMouseIsGoneReadsNothing()
    {
        WindowFollowsTheMouse mouse;
        QVERIFY(mouse.ready());
        QPointer<MemoryChangeFeed> feed = mouse.feed;
        DeviceLock::Hold toolFlow = QCoro::waitFor(mouse.tool.lock().hold());
        QVERIFY(mouse.toolSetsReportRate(1));
        // The window hears of it and waits while the tool's flow goes on.
        mouse.tool.firmware->setReplyLatency(20);
        QCOMPARE(QCoro::waitFor(mouse.tool.mouse->getVersionInfo()), QStringLiteral("1.0.3"));
        QVERIFY(mouse.looks.isEmpty());

        mouse.window.frames.clear();
        mouse.window.mouse.reset();
        QVERIFY(feed.isNull());
        toolFlow = DeviceLock::Hold();
        QVERIFY(!mouse.window.frames.wait(100));
    }

    // A device no other program can reach has no lock file, and no feed.
    void aDeviceWithoutALockFileHasNoFeed()
    {
        LinkRig rig;
        ConnectedMouse mouse(rig.channel());
        QVERIFY(mouse.api().lock().filePath().isEmpty());
        QVERIFY(!mouse.followChangesElsewhere());
        QVERIFY(!mouse.findChild<MemoryChangeFeed *>());
    }
};

QTEST_GUILESS_MAIN(TestMemoryChangeFeed)
#include "tst_memorychangefeed.moc"
