/*
 * Tests MaintenanceModel without a window: the restore flow, its dialog state and toasts, the
 * column width and the firmware versions. Most tests build a rig that connects a session to a
 * simulated mouse, optionally alter the mouse over a separate link, and then confirm a restore.
 * Confirming only starts the flow, so a spy on restoreFinished has to exist beforehand and the
 * test waits for it before looking at the mouse, the profiles or the toasts.
 */
#include "../../session/SessionRig.h"

#include "components/NotificationService.h"
#include "device/sim/SimulatedMousePreset.h"
#include "device/sim/StoredSettings.h"
#include "maintenance/MaintenanceModel.h"
#include "session/ProfileStore.h"

#include <QSignalSpy>
#include <QTest>

using namespace pelmar;

namespace {

// A session on a simulated mouse whose memory no longer holds the factory
// state: other DPI values and the first two buttons swapped.
struct MaintenanceRig
{
    // A constructor cannot use QVERIFY to stop the test, so the outcome of connecting is kept in a
    // member for each test to check first. The button table is saved before connecting, while it
    // is still the factory one.
    explicit MaintenanceRig(const sim::SimulatedMousePreset &preset)
    {
        mouse = rig.addMouse(preset);
        factoryButtons = mouse->buttonTable();
        connected = rig.connect();
        model.setLanguage(&rig.i18n);
        model.setSession(rig.session.get());
    }

    bool changeTheMouse()
    {
        const std::unique_ptr<ConnectedMouse> direct = rig.directMouse(mouse);
        MouseConfig config = *rig.session->mouseConfigInfo();
        config.dpi1_value = 1000;
        // The factory index is 2, so moving it to 0 makes the restored index a real result and not
        // a leftover.
        config.dpi_index = 0;
        QCoro::waitFor(direct->setMouseConfigData(config));
        ButtonTable keys = rig.session->mouseKeys();
        std::swap(keys[0].code1, keys[1].code1);
        QCoro::waitFor(direct->setMouseKeys(keys));
        return mouse->settings() && mouse->settings()->dpi_values[0] == 1000 && mouse->buttonTable() != factoryButtons;
    }

    // Declared before the model, which holds pointers into it. Members are destroyed in reverse
    // order, so the model goes first while the session and the translations still exist.
    SessionRig rig;
    sim::MouseFirmware *mouse = nullptr;
    QByteArray factoryButtons;
    bool connected = false;
    MaintenanceModel model;
};

} // namespace

class TestMaintenanceModel : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        NotificationService::instance()->closeAll();
    }

    void columnFollowsTheWindowWidth_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("columnWidth");
        QTest::newRow("narrow") << 1280 << 512;
        // The pair 1439 and 1440 pins the step: one pixel takes the column from 512 to 600, with
        // nothing in between.
        QTest::newRow("one below") << 1439 << 512;
        QTest::newRow("at 1440") << 1440 << 600;
        QTest::newRow("wide") << 1920 << 600;
    }

    void columnFollowsTheWindowWidth()
    {
        QFETCH(int, windowWidth);
        QFETCH(int, columnWidth);
        QCOMPARE(MaintenanceModel::columnWidth(windowWidth), columnWidth);
    }

    void restorePutsTheFactoryStateInTheMouse()
    {
        MaintenanceRig m(sim::SimulatedMousePreset::dongle());
        QVERIFY(m.connected);
        QVERIFY(m.changeTheMouse());
        QSignalSpy finished(&m.model, &MaintenanceModel::restoreFinished);

        m.model.openDialog();
        QVERIFY(m.model.isDialogOpen());
        m.model.confirmRestore();
        // The dialog stays open while the flow runs.
        QCOMPARE(m.model.restoresRunning(), 1);
        QVERIFY(m.model.isDialogOpen());
        QTRY_COMPARE(finished.size(), 1);
        // The signal's first argument tells whether the restore succeeded.
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        QVERIFY(!m.model.isDialogOpen());
        QCOMPARE(m.model.restoresRunning(), 0);

        const std::optional<sim::StoredSettings> settings = m.mouse->settings();
        QVERIFY(settings);
        QCOMPARE(settings->dpi_values, (std::array<int, 6>{800, 1200, 1600, 2400, 3200, 6400}));
        QCOMPARE(settings->dpi_index, 2);
        QCOMPARE(m.mouse->buttonTable(), m.factoryButtons);

        const NotificationService *toasts = NotificationService::instance();
        QCOMPARE(toasts->rowCount(), 1);
        const QModelIndex toast = toasts->index(0);
        QCOMPARE(toast.data(NotificationService::TitleRole).toString(), QStringLiteral("Restore factory settings"));
        QCOMPARE(toast.data(NotificationService::DescriptionRole).toString(), QStringLiteral("Mouse reset"));
        QCOMPARE(toast.data(NotificationService::StatusRole).toString(), QStringLiteral("success"));
        QCOMPARE(toast.data(NotificationService::DurationRole).toInt(), 3000);
        QCOMPARE(toast.data(NotificationService::IsClosableRole).toBool(), true);
        QCOMPARE(toast.data(NotificationService::PositionRole).toString(), QStringLiteral("top"));
        QCOMPARE(toast.data(NotificationService::TopMarginRole).toInt(), 0);
    }

    void confirmingTwiceRunsTwice()
    {
        MaintenanceRig m(sim::SimulatedMousePreset::cable());
        QVERIFY(m.connected);
        QSignalSpy finished(&m.model, &MaintenanceModel::restoreFinished);
        m.model.openDialog();
        m.model.confirmRestore();
        m.model.confirmRestore();
        // A second confirmation is neither ignored nor merged with the first. Each run sends its
        // own signal and adds its own toast, and the counter goes 2 to 0.
        QCOMPARE(m.model.restoresRunning(), 2);
        QTRY_COMPARE(finished.size(), 2);
        QCOMPARE(NotificationService::instance()->rowCount(), 2);
        QCOMPARE(m.model.restoresRunning(), 0);
    }

    void failedRestoreKeepsTheDialog()
    {
        MaintenanceRig m(sim::SimulatedMousePreset::dongle());
        QVERIFY(m.connected);
        // Disconnecting before the confirmation makes the restore fail. The signal still arrives,
        // carrying false, but the dialog stays open and no toast is shown, so closing it is left
        // to the caller.
        m.rig.session->disconnectMouse();
        QSignalSpy finished(&m.model, &MaintenanceModel::restoreFinished);
        m.model.openDialog();
        m.model.confirmRestore();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        QVERIFY(m.model.isDialogOpen());
        QCOMPARE(NotificationService::instance()->rowCount(), 0);
        m.model.closeDialog();
        QVERIFY(!m.model.isDialogOpen());
    }

    void restoreKeepsTheOtherProfiles()
    {
        MaintenanceRig m(sim::SimulatedMousePreset::dongle());
        QVERIFY(m.connected);
        ProfileStore &store = *m.rig.session->profile();
        // The new profile takes index 1, and index 0 remains the one the restore acts on.
        store.createProfile(QStringLiteral("Work"), 0);
        QVERIFY(m.changeTheMouse());
        // A copy made before the restore, so a change to the stored profile would show up in the
        // comparison.
        const Profile other = store.profiles().at(1);
        QSignalSpy finished(&m.model, &MaintenanceModel::restoreFinished);
        // The dialog was not opened here: the restore does not depend on it.
        m.model.confirmRestore();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(store.profiles().at(1), other);
        // A missing value becomes 0 and fails the comparison with 800, so an absent entry cannot
        // pass as restored.
        QCOMPARE(store.profiles().at(0).defaultConfig()->dpi1_value.value_or(0), 800);
    }

    void firmwareVersions_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<bool>("onReceiver");
        QTest::newRow("receiver") << "dongle" << true;
        QTest::newRow("cable") << "cable" << false;
    }

    void firmwareVersions()
    {
        QFETCH(QString, preset);
        QFETCH(bool, onReceiver);
        SessionRig rig;
        // The result of byName() is dereferenced directly, so the names in the data rows have to
        // be existing presets.
        sim::MouseFirmware *mouse = rig.addMouse(*sim::SimulatedMousePreset::byName(preset));
        QVERIFY(mouse->setFirmwareVersion(QStringLiteral("2.3.4")));
        MaintenanceModel model;
        model.setSession(rig.session.get());
        // The model gets its session before the connection exists, and the spy starts after that,
        // so the signals counted come from connecting and not from setSession().
        QSignalSpy changed(&model, &MaintenanceModel::versionsChanged);
        QVERIFY(rig.connect());
        QVERIFY(!changed.isEmpty());
        QCOMPARE(model.mouseFirmwareVersion(), QStringLiteral("2.3.4"));
        QCOMPARE(model.isOnReceiver(), onReceiver);
        // The simulated receiver reports the same version as the mouse. On a cable the receiver
        // version must be empty, not a copy of the mouse's.
        QCOMPARE(model.receiverFirmwareVersion(), onReceiver ? QStringLiteral("2.3.4") : QString());
    }
};

QTEST_MAIN(TestMaintenanceModel)
#include "tst_maintenancemodel.moc"
