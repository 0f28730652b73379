// Where the user's changes land: always in the profile the panel shows as
// active, which is the one the mouse holds, across a page opened again and a
// restart of the program; and never somewhere that undoes what the mouse's
// own buttons changed.
#include "../../session/StorageProbe.h"

#include "device/hid/HidRegistry.h"
#include "device/link/CommandChannel.h"
#include "device/link/ConnectedMouse.h"
#include "device/link/DeviceLinkContext.h"
#include "device/sim/MouseFirmware.h"
#include "device/sim/SimulatedBackend.h"
#include "device/sim/SimulatedMousePreset.h"
#include "device/sim/StoredSettings.h"
#include "dpi/DpiScreenModel.h"
#include "i18n/I18nSingleton.h"
#include "i18n/LanguageService.h"
#include "performance/PerformanceModel.h"
#include "profiles/ProfilePanelModel.h"
#include "session/DeviceSession.h"
#include "session/MouseSessions.h"
#include "session/ProfileStore.h"
#include "session/ProfileTransfer.h"
#include "storage/KeyValueStore.h"

#include <QCoro/QCoroTask>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace pelmar;
using sim::SimulatedMousePreset;

namespace {

enum ReportRate { hz125 = 0, hz250 = 1, hz1000 = 3 };

// One run of the program: everything it builds from the data folder, over a
// mouse that outlives it (its memory is the mouse's own).
struct ProgramRun
{
    ProgramRun(sim::SimulatedBackend &backend, const QString &dataDir)
        : storage(dataDir)
        , registry(backend, storage)
        , link(registry)
        , i18n(storage)
    {
        i18n.setTrayLanguageCommand([](const QString &) { return true; });
        i18n.changeLanguage(LanguageService::english);
        I18nSingleton::setInstance(&i18n);
    }

    // A settings page opened on the mouse: a new session that connects.
    DeviceSession &openPage()
    {
        page = std::make_unique<DeviceSession>(registry, link, storage, i18n);
        connected = QCoro::waitFor(page->connectMouse({DeviceSession::configInterfaceFilter}));
        return *page;
    }

    KeyValueStore storage;
    HidRegistry registry;
    DeviceLinkContext link;
    LanguageService i18n;
    std::unique_ptr<DeviceSession> page;
    bool connected = false;
};

// The simulated receiver, granted, with the data folder of every run.
struct MouseOnThePc
{
    QTemporaryDir data;
    sim::SimulatedBackend backend;
    sim::MouseFirmware *firmware = backend.addMouse(SimulatedMousePreset::dongle());

    std::unique_ptr<ProgramRun> start()
    {
        auto run = std::make_unique<ProgramRun>(backend, data.path());
        run->registry.grant(backend.device(firmware));
        return run;
    }

    // Another program on this PC reaches the mouse through a firmware of its
    // own that keeps the same memory file, and takes turns through the same
    // lock folder.
    QString memoryFile() const { return data.filePath(QStringLiteral("mouse.json")); }
    std::unique_ptr<ProgramRun> startSharing(QString *error)
    {
        if (!firmware->attachStorage(memoryFile(), error))
            return nullptr;
        std::unique_ptr<ProgramRun> run = start();
        run->link.setLockDirectory(data.path());
        return run;
    }
    // The other program's view of the same mouse.
    sim::MouseFirmware *sharedMouse(sim::SimulatedBackend &otherBackend, QString *error) const
    {
        sim::MouseFirmware *other = otherBackend.addMouse(SimulatedMousePreset::dongle());
        return other->attachStorage(memoryFile(), error) ? other : nullptr;
    }

    // Waits until the mouse has taken every frame sent so far and is idle.
    bool settle(const DeviceSession &session)
    {
        return QTest::qWaitFor([&] { return session.connectedMouse() && session.connectedMouse()->api().isIdle(); });
    }
};

std::optional<int> storedRate(const DeviceSession &session, int position)
{
    const QList<Profile> &profiles = session.profile()->profiles();
    if (position < 0 || position >= profiles.size())
        return std::nullopt;
    const std::optional<MouseConfig> config = profiles.at(position).defaultConfig();
    return config ? config->report_rate : std::nullopt;
}

void choosePolling(DeviceSession &session, int rate)
{
    PerformanceModel panel;
    panel.setFull(false);
    panel.setSession(&session);
    panel.choosePolling(rate);
}

// Adds profile 1, "Game": a copy of the onboard profile with 125 Hz of its
// own. The onboard profile (1000 Hz) is active again afterwards.
bool addGameAt125Hz(ProfilePanelModel &panel, DeviceSession &page)
{
    if (!panel.create(QStringLiteral("Game")))
        return false;
    panel.activate(1);
    if (!QTest::qWaitFor([&] { return !panel.isBusy(); }))
        return false;
    choosePolling(page, hz125);
    panel.activate(0);
    return QTest::qWaitFor([&] { return !panel.isBusy(); });
}

// Another program with the mouse open and no page, as `pelmarctl set` has
// it: a link of its own over the shared memory file and lock folder.
struct ToolOnTheMouse
{
    QTemporaryDir data;
    sim::SimulatedBackend backend;
    KeyValueStore store{data.path()};
    HidRegistry registry{backend, store};
    DeviceLinkContext link{registry};
    std::unique_ptr<ConnectedMouse> mouse;

    bool start(const MouseOnThePc &pc, QString *error)
    {
        if (!pc.sharedMouse(backend, error))
            return false;
        link.setLockDirectory(pc.data.path());
        const QList<HidDeviceInfo> found = registry.allMatchingDevices();
        if (found.size() != 1)
            return false;
        mouse = std::make_unique<ConnectedMouse>(CommandChannel::create(link, found.first().address));
        return true;
    }

    // Reads the block, changes it and writes it, with no other program on
    // the mouse in between.
    bool changeSettings(const std::function<void(MouseConfig &)> &change)
    {
        return QCoro::waitFor([](ConnectedMouse &mouse, std::function<void(MouseConfig &)> change) -> QCoro::Task<bool> {
            const DeviceLock::Hold hold = co_await mouse.api().lock().hold();
            std::optional<MouseConfig> config = co_await mouse.getMouseConfigInfo();
            if (!config)
                co_return false;
            change(*config);
            co_return co_await mouse.setMouseConfigData(*config);
        }(*mouse, change));
    }

    bool changeButton(int position, const ButtonAction &action)
    {
        std::optional<ButtonTable> table = QCoro::waitFor(mouse->getMouseKeys());
        if (!table)
            return false;
        (*table)[position] = action;
        return QCoro::waitFor(mouse->setMouseKeys(*table));
    }
};

} // namespace

class ActiveProfileFlowsTest : public QObject
{
    Q_OBJECT

private slots:
    // Create a profile, give the onboard one 250 Hz, activate the new one
    // (1000 Hz reaches the mouse), open the page again and choose 125 Hz:
    // the change belongs to the new profile, the onboard one keeps 250 Hz.
    void changesAfterReopeningLandInTheActiveProfile_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::newRow("page opened again") << false;
        QTest::newRow("program started again") << true;
    }

    void changesAfterReopeningLandInTheActiveProfile()
    {
        QFETCH(bool, restart);
        MouseOnThePc pc;
        std::unique_ptr<ProgramRun> run = pc.start();
        DeviceSession &first = run->openPage();
        QVERIFY(run->connected);
        {
            ProfilePanelModel panel;
            panel.setLanguage(&run->i18n);
            panel.setSession(&first);
            QCOMPARE(storedRate(first, 0), hz1000);
            QVERIFY(panel.create(QStringLiteral("Game")));
            choosePolling(first, hz250);
            QCOMPARE(storedRate(first, 0), hz250);
            panel.activate(1);
            QTRY_VERIFY(!panel.isBusy());
        }
        QVERIFY(pc.settle(first));
        QCOMPARE(pc.firmware->reportRate(), int(hz1000));

        if (restart) {
            run->page.reset();
            run = pc.start();
        }
        DeviceSession &again = run->openPage();
        QVERIFY(run->connected);
        QVERIFY(pc.settle(again));

        // Connecting stored what the mouse holds into the profile it holds.
        QCOMPARE(again.profileIndex(), 1);
        QCOMPARE(again.profile()->activeIndex(), 1);
        QCOMPARE(storedRate(again, 0), hz250);
        QCOMPARE(storedRate(again, 1), hz1000);

        choosePolling(again, hz125);
        QVERIFY(pc.settle(again));
        QCOMPARE(pc.firmware->reportRate(), int(hz125));
        QCOMPARE(storedRate(again, 0), hz250);
        QCOMPARE(storedRate(again, 1), hz125);
        const nlohmann::ordered_json stored = StorageProbe::json(run->storage, again.profile()->storageKey());
        QCOMPARE(stored[0]["defaultConfig"]["report_rate"].get<int>(), int(hz250));
        QCOMPARE(stored[1]["defaultConfig"]["report_rate"].get<int>(), int(hz125));
        QVERIFY(stored[1]["active"].get<bool>());
    }

    // A list kept by an earlier version marks one profile active while its
    // pages wrote into the first one. Its first connect still stores into the
    // first profile, and marks that one active, so that the list shown, the
    // mouse and the next change agree from then on; the other profile keeps
    // its own values.
    void aListFromAnEarlierVersionIsTakenOverOnce()
    {
        MouseOnThePc pc;
        {
            std::unique_ptr<ProgramRun> run = pc.start();
            QVERIFY(run->openPage().deviceStatus());
            ProfileStore &store = *run->page->profile();
            QList<Profile> profiles = store.profiles();
            Profile game = profiles.constFirst();
            game.setName(QStringLiteral("Game"));
            MouseConfig slow = *game.defaultConfig();
            slow.report_rate = hz125;
            game.setDefaultConfig(slow);
            profiles.append(game);
            QVERIFY(store.setProfiles(profiles));
            QVERIFY(store.activeProfile(1));
            QVERIFY(run->storage.removeItem(store.activeMarkerKey()));
        }

        std::unique_ptr<ProgramRun> run = pc.start();
        DeviceSession &page = run->openPage();
        QVERIFY(run->connected);
        QCOMPARE(page.profileIndex(), 0);
        QCOMPARE(page.profile()->activeIndex(), 0);
        QCOMPARE(storedRate(page, 1), hz125);
        QVERIFY(run->storage.getItem(page.profile()->activeMarkerKey()).has_value());

        // From now on the active profile is followed: activate Game, open
        // the page again, and the change goes to Game.
        {
            ProfilePanelModel panel;
            panel.setLanguage(&run->i18n);
            panel.setSession(&page);
            panel.activate(1);
            QTRY_VERIFY(!panel.isBusy());
        }
        QVERIFY(pc.settle(page));
        DeviceSession &again = run->openPage();
        QVERIFY(run->connected);
        QCOMPARE(again.profileIndex(), 1);
        choosePolling(again, hz250);
        QCOMPARE(storedRate(again, 1), hz250);
        QCOMPARE(storedRate(again, 0), hz1000);
    }

    // The mouse's own buttons change its DPI level, report rate or lighting;
    // the next write built from the session's settings block, for anything
    // else, must carry the mouse's values, and so must the stored profile.
    void theMouseOwnChangesSurviveTheNextWrite_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("DPI button") << QStringLiteral("dpi");
        QTest::newRow("report rate") << QStringLiteral("rate");
        QTest::newRow("lighting") << QStringLiteral("light");
    }

    void theMouseOwnChangesSurviveTheNextWrite()
    {
        QFETCH(QString, change);
        MouseOnThePc pc;
        std::unique_ptr<ProgramRun> run = pc.start();
        DeviceSession &page = run->openPage();
        QVERIFY(run->connected);
        DpiScreenModel dpiTab;
        dpiTab.setSession(&page);
        PerformanceModel performance;
        performance.setFull(false);
        performance.setSession(&page);
        // A new mouse holds no settings block until one is written.
        performance.toggleEsports();
        QVERIFY(pc.settle(page));
        QVERIFY(pc.firmware->settings());

        const int level = (pc.firmware->activeDpiLevel() + 1) % 6;
        const int rate = pc.firmware->reportRate() == hz250 ? hz125 : hz250;
        const int light = pc.firmware->lightMode() + 3;
        if (change == QLatin1String("dpi")) {
            pc.firmware->pressDpiButton();
            QTRY_COMPARE(dpiTab.selected(), level);
        } else if (change == QLatin1String("rate")) {
            pc.firmware->changeReportRate(rate);
            QTRY_COMPARE(performance.pollingChoice(), rate);
        } else {
            pc.firmware->changeLight(light);
            QTRY_COMPARE(page.mouseLight(), light);
        }
        const sim::StoredSettings before = *pc.firmware->settings();

        // Any other change on the performance tab.
        performance.toggleEsports();
        QVERIFY(pc.settle(page));
        const sim::StoredSettings after = *pc.firmware->settings();
        QVERIFY(after.highspeed_mode != before.highspeed_mode);
        QCOMPARE(after.dpi_index, before.dpi_index);
        QCOMPARE(after.report_rate, before.report_rate);
        QCOMPARE(after.light_mode, before.light_mode);
        if (change == QLatin1String("dpi"))
            QCOMPARE(after.dpi_index, level);
        else if (change == QLatin1String("rate"))
            QCOMPARE(after.report_rate, rate);
        else
            QCOMPARE(after.light_mode, light);

        // The DPI tab still shows the level the mouse is on, and the profile
        // holds what the mouse holds.
        QCOMPARE(dpiTab.selected(), after.dpi_index);
        const std::optional<MouseConfig> stored = page.profile()->profiles().at(page.profileIndex()).defaultConfig();
        QVERIFY(stored);
        QCOMPARE(stored->dpi_index, after.dpi_index);
        QCOMPARE(stored->report_rate, after.report_rate);
    }

    // Another program changed the mouse after the page read it; the page's
    // next write keeps that change, and so do its screens and the profile.
    void anotherProgramsChangeReachesTheProfile()
    {
        MouseOnThePc pc;
        QString error;
        std::unique_ptr<ProgramRun> run = pc.startSharing(&error);
        QVERIFY2(run, qPrintable(error));
        DeviceSession &page = run->openPage();
        QVERIFY(run->connected);
        PerformanceModel performance;
        performance.setFull(false);
        performance.setSession(&page);
        performance.toggleEsports(); // the mouse holds a block from here on
        QVERIFY(pc.settle(page));

        QTemporaryDir toolData;
        sim::SimulatedBackend toolBackend;
        QVERIFY2(pc.sharedMouse(toolBackend, &error), qPrintable(error));
        KeyValueStore toolStore(toolData.path());
        HidRegistry toolRegistry(toolBackend, toolStore);
        DeviceLinkContext toolLink(toolRegistry);
        toolLink.setLockDirectory(pc.data.path());
        const QList<HidDeviceInfo> found = toolRegistry.allMatchingDevices();
        QCOMPARE(found.size(), 1);
        ConnectedMouse tool(CommandChannel::create(toolLink, found.first().address));
        std::optional<MouseConfig> toolConfig = QCoro::waitFor(tool.getMouseConfigInfo());
        QVERIFY(toolConfig);
        toolConfig->dpi1_value = 1500;
        QCoro::waitFor(tool.setMouseConfigData(*toolConfig));

        performance.toggleEsports();
        QVERIFY(pc.settle(page));
        QTRY_COMPARE(page.mouseConfigInfo()->dpi1_value, 1500);
        const std::optional<MouseConfig> stored = page.profile()->profiles().at(page.profileIndex()).defaultConfig();
        QVERIFY(stored);
        QCOMPARE(stored->dpi1_value, 1500);
        QCOMPARE(stored->highspeed_mode, page.mouseConfigInfo()->highspeed_mode);
    }

    // The mouse goes away while a profile is being sent to it: it has taken
    // that profile's buttons but not its settings. The next connect must not
    // store the half-changed mouse into either profile; the chosen profile
    // reaches the mouse whole.
    void aProfileCutOffOnItsWayIsSentWholeOnTheNextConnect_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::newRow("plugged in again") << false;
        QTest::newRow("plugged in after a restart") << true;
    }

    void aProfileCutOffOnItsWayIsSentWholeOnTheNextConnect()
    {
        QFETCH(bool, restart);
        MouseOnThePc pc;
        std::unique_ptr<ProgramRun> run = pc.start();
        DeviceSession &page = run->openPage();
        QVERIFY(run->connected);
        QList<Profile> before;
        {
            ProfilePanelModel panel;
            panel.setLanguage(&run->i18n);
            panel.setSession(&page);
            QVERIFY(addGameAt125Hz(panel, page));
            QVERIFY(pc.settle(page));
            QCOMPARE(pc.firmware->reportRate(), int(hz1000));
            before = page.profile()->profiles();

            // The buttons frame arrives; the settings frame does not.
            pc.backend.unplugAfterFrames(pc.firmware, 1);
            panel.activate(1);
            QTRY_VERIFY(!panel.isBusy());
            QVERIFY(!pc.backend.device(pc.firmware));
            QCOMPARE(pc.firmware->reportRate(), int(hz1000));
        }

        pc.backend.replug(pc.firmware);
        if (restart) {
            run->page.reset();
            run = pc.start();
        } else {
            run->registry.grant(pc.backend.device(pc.firmware));
        }
        DeviceSession &again = run->openPage();
        QVERIFY(run->connected);
        QVERIFY(pc.settle(again));
        QCOMPARE(again.profileIndex(), 1);
        QCOMPARE(again.profile()->profiles().at(0).defaultConfig(), before.at(0).defaultConfig());
        QCOMPARE(again.profile()->profiles().at(1).defaultConfig(), before.at(1).defaultConfig());
        QCOMPARE(again.profile()->profiles().at(0).mouseKeys(), before.at(0).mouseKeys());
        QCOMPARE(pc.firmware->reportRate(), int(hz125));
        QCOMPARE(again.mouseConfigInfo()->report_rate, int(hz125));
    }

    // Another program (the tray's switching in another instance, or
    // pelmarctl) activates another profile while the page is open. What the
    // mouse then holds belongs to that profile: the page's next change goes
    // there and follows it, and the onboard profile keeps its own values.
    void aProfileAnotherProgramActivatedTakesTheNextChange()
    {
        MouseOnThePc pc;
        QString error;
        std::unique_ptr<ProgramRun> run = pc.startSharing(&error);
        QVERIFY2(run, qPrintable(error));
        DeviceSession &page = run->openPage();
        QVERIFY(run->connected);
        {
            ProfilePanelModel panel;
            panel.setLanguage(&run->i18n);
            panel.setSession(&page);
            QVERIFY(addGameAt125Hz(panel, page));
        }
        QVERIFY(pc.settle(page));
        QCOMPARE(pc.firmware->reportRate(), int(hz1000));

        sim::SimulatedBackend otherBackend;
        sim::MouseFirmware *otherFirmware = pc.sharedMouse(otherBackend, &error);
        QVERIFY2(otherFirmware, qPrintable(error));
        {
            ProgramRun other(otherBackend, pc.data.path());
            other.registry.grant(otherBackend.device(otherFirmware));
            other.link.setLockDirectory(pc.data.path());
            DeviceSession &otherPage = other.openPage();
            QVERIFY(other.connected);
            ProfilePanelModel otherPanel;
            otherPanel.setLanguage(&other.i18n);
            otherPanel.setSession(&otherPage);
            otherPanel.activate(1);
            QTRY_VERIFY(!otherPanel.isBusy());
            QVERIFY(QTest::qWaitFor([&] { return otherPage.connectedMouse()->api().isIdle(); }));
        }
        I18nSingleton::setInstance(&run->i18n);
        // The page shows the other program's choice before it changes anything.
        QTRY_COMPARE(page.profileIndex(), 1);
        QCOMPARE(page.profile()->activeIndex(), 1);

        PerformanceModel performance;
        performance.setFull(false);
        performance.setSession(&page);
        const bool esports = page.mouseConfigInfo()->highspeed_mode == 1;
        performance.toggleEsports();
        QVERIFY(pc.settle(page));

        const nlohmann::ordered_json stored = StorageProbe::json(run->storage, page.profile()->storageKey());
        QCOMPARE(stored[0]["defaultConfig"]["report_rate"].get<int>(), int(hz1000));
        QCOMPARE(stored[1]["defaultConfig"]["report_rate"].get<int>(), int(hz125));
        QCOMPARE(stored[1]["defaultConfig"]["highspeed_mode"].get<int>(), esports ? 0 : 1);
        QVERIFY(stored[1]["active"].get<bool>());
        // The page shows the profile the mouse holds, and keeps following it.
        QCOMPARE(page.profileIndex(), 1);
        QCOMPARE(page.profile()->activeIndex(), 1);
        choosePolling(page, hz250);
        QVERIFY(pc.settle(page));
        const nlohmann::ordered_json later = StorageProbe::json(run->storage, page.profile()->storageKey());
        QCOMPARE(later[0]["defaultConfig"]["report_rate"].get<int>(), int(hz1000));
        QCOMPARE(later[1]["defaultConfig"]["report_rate"].get<int>(), int(hz250));
    }

    // Another program imports profiles while the panel is open: the panel
    // lists them without a click, stops offering Create at six, and a
    // create made from a list drawn before the imports is refused.
    void thePanelFollowsImportsOfAnotherProgramAndStopsAtSix()
    {
        MouseOnThePc pc;
        std::unique_ptr<ProgramRun> run = pc.start();
        DeviceSession &page = run->openPage();
        QVERIFY(run->connected);
        ProfilePanelModel panel;
        panel.setLanguage(&run->i18n);
        panel.setSession(&page);
        QVERIFY(panel.create(QStringLiteral("Game")));
        QCOMPARE(panel.count(), 2);

        KeyValueStore toolStorage(pc.data.path());
        ProfileStore toolProfiles(toolStorage);
        toolProfiles.initProfiles(page.deviceId());
        const QByteArray file = ProfileTransfer::exportFile(page.profile()->profiles().at(1), page.deviceId());
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(ProfileTransfer::importProfile(file, page.deviceId(), toolProfiles).outcome,
                     ProfileTransfer::ImportOutcome::Imported);
        }
        QTRY_COMPARE(panel.count(), 5);
        QVERIFY(panel.canAdd());

        // The last import and a create from the panel meet: the store decides.
        QCOMPARE(ProfileTransfer::importProfile(file, page.deviceId(), toolProfiles).outcome,
                 ProfileTransfer::ImportOutcome::Imported);
        QVERIFY(!panel.create(QStringLiteral("Seventh")));
        QCOMPARE(StorageProbe::json(run->storage, page.profile()->storageKey()).size(),
                 std::size_t(ProfileStore::maxProfiles));
        QCOMPARE(panel.count(), ProfileStore::maxProfiles);
        QVERIFY(!panel.canAdd());
        QCOMPARE(ProfileTransfer::importProfile(file, page.deviceId(), toolProfiles).outcome,
                 ProfileTransfer::ImportOutcome::ListFull);
    }

    // An activation cut off by an unplug is finished when the mouse comes
    // back, with no settings page open: the window's tray and switching keep
    // a session per mouse that does it.
    void aCutOffActivationFinishesOnReplugWithNoPageOpen()
    {
        MouseOnThePc pc;
        std::unique_ptr<ProgramRun> run = pc.start();
        DeviceSession &page = run->openPage();
        QVERIFY(run->connected);
        {
            ProfilePanelModel panel;
            panel.setLanguage(&run->i18n);
            panel.setSession(&page);
            QVERIFY(addGameAt125Hz(panel, page));
            QVERIFY(pc.settle(page));
            pc.backend.unplugAfterFrames(pc.firmware, 1);
            panel.activate(1);
            QTRY_VERIFY(!panel.isBusy());
        }
        const QString unsentKey = page.profile()->unsentMarkerKey();
        const QString profilesKey = page.profile()->storageKey();
        QVERIFY(run->storage.getItem(unsentKey));
        QCOMPARE(pc.firmware->reportRate(), int(hz1000));
        run->page.reset(); // the page went home when the mouse went

        MouseSessions mice(run->registry, run->link, run->storage, run->i18n);
        mice.start();
        pc.backend.replug(pc.firmware);
        run->registry.grant(pc.backend.device(pc.firmware));
        QTRY_COMPARE(pc.firmware->reportRate(), int(hz125));
        QTRY_VERIFY(!run->storage.getItem(unsentKey));
        // Nothing the half-changed mouse held went into either profile.
        const nlohmann::ordered_json stored = StorageProbe::json(run->storage, profilesKey);
        QCOMPARE(stored[0]["defaultConfig"]["report_rate"].get<int>(), int(hz1000));
        QCOMPARE(stored[1]["defaultConfig"]["report_rate"].get<int>(), int(hz125));
        QVERIFY(stored[1]["active"].get<bool>());
    }

    // Another program changes the mouse while the page is open: its
    // performance tab and button table show the change with nothing done on
    // the page, nothing of it is stored here (the other program stores its
    // own change), and the page's next change starts from what the mouse
    // holds.
    void anotherProgramsChangeShowsOnTheOpenPage()
    {
        MouseOnThePc pc;
        QString error;
        std::unique_ptr<ProgramRun> run = pc.startSharing(&error);
        QVERIFY2(run, qPrintable(error));
        DeviceSession &page = run->openPage();
        QVERIFY(run->connected);
        PerformanceModel performance;
        performance.setFull(false);
        performance.setSession(&page);
        performance.toggleEsports(); // the mouse holds a block from here on
        QVERIFY(pc.settle(page));
        QCOMPARE(performance.pollingChoice(), int(hz1000));
        QCOMPARE(performance.scrollChoice(), 0);
        const QList<Profile> storedBefore = page.profile()->profiles();

        ToolOnTheMouse tool;
        QVERIFY2(tool.start(pc, &error), qPrintable(error));
        QVERIFY(tool.changeSettings([](MouseConfig &config) {
            config.report_rate = hz250;
            config.scroll_flag = 1;
        }));
        QTRY_COMPARE(performance.pollingChoice(), int(hz250));
        QTRY_COMPARE(performance.scrollChoice(), 1);
        QCOMPARE(page.mouseReportRate(), int(hz250));
        ButtonAction button = page.mouseKeys().at(3);
        button.type = 16;
        button.code1 = 1;
        button.code2 = 6;
        button.code3 = 0;
        QVERIFY(tool.changeButton(3, button));
        QTRY_COMPARE(page.mouseKeys().at(3).code2, 6);
        QVERIFY(pc.settle(page));
        QCOMPARE(page.profile()->profiles(), storedBefore);
        const nlohmann::ordered_json stored = StorageProbe::json(run->storage, page.profile()->storageKey());
        QCOMPARE(stored[page.profileIndex()]["defaultConfig"]["report_rate"].get<int>(), int(hz1000));
        QCOMPARE(stored[page.profileIndex()]["defaultConfig"]["scroll_flag"].get<int>(), 0);

        // Named as a connect names what it reads.
        {
            DeviceSession fresh(run->registry, run->link, run->storage, run->i18n);
            QVERIFY(QCoro::waitFor(fresh.connectMouse({DeviceSession::configInterfaceFilter})));
            QCOMPARE(page.mouseKeys(), fresh.mouseKeys());
            QVERIFY(!page.mouseKeys().at(3).keyName.isEmpty());
        }

        // The next change is one write, with nothing to merge.
        QSignalSpy merged(page.connectedMouse().get(), &ConnectedMouse::settingsMerged);
        const qint64 framesBefore = pc.firmware->framesReceived();
        performance.releaseSleep(7);
        QVERIFY(pc.settle(page));
        QCOMPARE(pc.firmware->framesReceived() - framesBefore, 1);
        QVERIFY(merged.isEmpty());
        const sim::StoredSettings held = *pc.firmware->settings();
        QCOMPARE(held.report_rate, int(hz250));
        QCOMPARE(held.scroll_flag, 1);
        QCOMPARE(held.sleep_light, 7);
        const std::optional<MouseConfig> kept = page.profile()->profiles().at(page.profileIndex()).defaultConfig();
        QVERIFY(kept);
        QCOMPARE(kept->report_rate, int(hz250));
        QCOMPARE(kept->sleep_light, 7);
    }
};

QTEST_GUILESS_MAIN(ActiveProfileFlowsTest)
#include "tst_activeprofileflows.moc"
