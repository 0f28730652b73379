// Faults of the simulated mouse: silence, late, garbage and lost replies, and
// the mouse going away (and coming back) on the bus.
#include "FirmwareRig.h"

#include <QElapsedTimer>

using namespace pelmar;
using namespace pelmar::sim;

namespace {

const QByteArray versionQuery = fromFrame({0, 85, 3});

} // namespace

class TestFirmwareFaults : public QObject
{
    Q_OBJECT

private slots:
    void silentMouseTakesFramesWithoutAnswering();
    void droppedRepliesStillTakeEffect();
    void garbageReplies();
    void lateReplies();
    void unpluggedMouseRefusesEverything();
    void unplugLosesPendingReply();
    void replugMakesNewDevice();
    void replugInTheMiddleOfAnUpload_data();
    void replugInTheMiddleOfAnUpload();
    void presentMiceAreNotAnnounced();
};

void TestFirmwareFaults::silentMouseTakesFramesWithoutAnswering()
{
    FirmwareRig rig;
    rig.firmware->setSilent(true);
    QVERIFY(rig.send(SettingsFrame().data()));
    QVERIFY(rig.send(versionQuery));
    rig.firmware->setSilent(false);
    // Replies come in order, so if the silent frames had been answered their
    // replies would arrive before this one.
    QByteArray reply;
    EXCHANGE(rig, versionQuery, reply);
    QCOMPARE(rig.reports->count(), 1);
    QCOMPARE(reply.mid(23, 3), QByteArray("103"));
    QCOMPARE(rig.firmware->framesReceived(), 3);
    QVERIFY(!rig.firmware->settings()); // the write was not taken
}

void TestFirmwareFaults::droppedRepliesStillTakeEffect()
{
    FirmwareRig rig;
    rig.firmware->dropReplies(1);
    QVERIFY(rig.send(SettingsFrame().data()));
    QByteArray reply;
    EXCHANGE(rig, versionQuery, reply);
    QCOMPARE(rig.reports->count(), 1);
    QCOMPARE(at(reply, 1), 3);
    QVERIFY(rig.firmware->settings());
}

void TestFirmwareFaults::garbageReplies()
{
    FirmwareRig rig;
    rig.firmware->setGarbageReplies(true);
    QByteArray reply;
    for (int i = 0; i < 50; ++i) {
        EXCHANGE(rig, fromFrame({0, 85, 8, 165, 11, 44, 0, 0, 0, 0, 0}), reply);
        QCOMPARE(reply.size(), 64);
        QVERIFY(at(reply, 0) != 170);
        QVERIFY(at(reply, 0) != 19);
    }
    EXCHANGE(rig, SettingsFrame().data(), reply);
    QVERIFY(rig.firmware->settings());
}

void TestFirmwareFaults::lateReplies()
{
    FirmwareRig rig;
    rig.firmware->setReplyLatency(0);
    rig.firmware->setLateBy(40);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(rig.send(versionQuery));
    rig.firmware->sendMatch(); // a report of its own overtakes the late reply
    QTRY_COMPARE(rig.reports->count(), 2);
    QVERIFY(clock.elapsed() >= 40);
    QCOMPARE(at(rig.reports->at(0).at(0).toByteArray(), 0), 19);
    QCOMPARE(at(rig.reports->at(1).at(0).toByteArray(), 1), 3);
}

void TestFirmwareFaults::unpluggedMouseRefusesEverything()
{
    FirmwareRig rig;
    QSignalSpy removed(&rig.backend, &HidBackend::deviceDisconnected);
    rig.backend.unplug(rig.firmware);
    QCOMPARE(removed.count(), 0); // the notification comes through the event loop
    QTRY_COMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).value<HidDevicePtr>(), HidDevicePtr(rig.device));

    QVERIFY(rig.backend.enumerate().isEmpty());
    QVERIFY(!rig.backend.device(rig.firmware));
    QVERIFY(!rig.device->isOpen());
    QString error;
    QVERIFY(!rig.device->sendReport(0, versionQuery, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!rig.device->open(&error));
    QCOMPARE(rig.firmware->framesReceived(), 0);

    rig.firmware->sendMatch();
    rig.backend.plug(rig.firmware);
    const auto fresh = rig.backend.device(rig.firmware);
    QVERIFY(fresh);
    QVERIFY(fresh->open(&error));
    QSignalSpy freshReports(fresh.get(), &HidDevice::inputReport);
    fresh->sendReport(0, versionQuery, &error);
    QTRY_COMPARE(freshReports.count(), 1);
    QCOMPARE(rig.reports->count(), 0); // the old object hears nothing
}

void TestFirmwareFaults::unplugLosesPendingReply()
{
    FirmwareRig rig;
    rig.firmware->setLateBy(20);
    QVERIFY(rig.send(versionQuery));
    rig.backend.replug(rig.firmware);

    // The fresh device's reply is due after the one lost in the replug would
    // have been, so once it is here the lost one can no longer come.
    rig.firmware->setLateBy(40);
    const auto fresh = rig.backend.device(rig.firmware);
    QString error;
    QVERIFY(fresh->open(&error));
    QSignalSpy freshReports(fresh.get(), &HidDevice::inputReport);
    QVERIFY(fresh->sendReport(0, fromFrame({0, 85, 48, 165, 11, 46, 1, 1, 1, 0, 0}), &error));
    QTRY_COMPARE(freshReports.count(), 1);
    QCOMPARE(at(freshReports.at(0).at(0).toByteArray(), 1), 48);
    QCOMPARE(rig.reports->count(), 0);
    QCOMPARE(rig.firmware->framesReceived(), 2);
}

void TestFirmwareFaults::replugMakesNewDevice()
{
    FirmwareRig rig;
    QList<QString> events;
    connect(&rig.backend, &HidBackend::deviceDisconnected, this,
            [&events](const HidDevicePtr &d) { events << QStringLiteral("removed ") + d->grantKey(); });
    connect(&rig.backend, &HidBackend::deviceConnected, this,
            [&events](const HidDevicePtr &d) { events << QStringLiteral("added ") + d->grantKey(); });

    rig.backend.replug(rig.firmware);
    const auto fresh = rig.backend.device(rig.firmware);
    QVERIFY(fresh);
    QVERIFY(fresh != rig.device);
    QCOMPARE(fresh->grantKey(), rig.device->grantKey()); // same mouse, same grant
    QCOMPARE(rig.backend.enumerate(), QList<HidDevicePtr> {fresh});
    QTRY_COMPARE(events.size(), 2);
    QCOMPARE(events, (QList<QString> {QStringLiteral("removed ") + fresh->grantKey(),
                                      QStringLiteral("added ") + fresh->grantKey()}));
}

void TestFirmwareFaults::replugInTheMiddleOfAnUpload_data()
{
    QTest::addColumn<bool>("comesBack");
    QTest::newRow("replugged") << true;
    QTest::newRow("unplugged") << false;
}

void TestFirmwareFaults::replugInTheMiddleOfAnUpload()
{
    QFETCH(bool, comesBack);
    FirmwareRig rig;
    if (comesBack)
        rig.backend.replugAfterFrames(rig.firmware, 2);
    else
        rig.backend.unplugAfterFrames(rig.firmware, 2);

    const QByteArray first = macroPiece(0, QByteArray(56, '\0'));
    const QByteArray second = macroPiece(56, QByteArray(12, '\0'));
    QByteArray reply;
    EXCHANGE(rig, first, reply);
    QVERIFY(rig.send(second)); // taken, then the link drops before the reply
    QVERIFY(!rig.device->isAttached());
    QString error;
    QVERIFY(!rig.device->sendReport(0, fromFrame({0, 85, 16, 165, 34, 0, 0, 0, 5}), &error));
    QCOMPARE(rig.firmware->framesReceived(), 2);

    QCOMPARE(bool(rig.backend.device(rig.firmware)), comesBack);
    if (comesBack) {
        // The new device works; the old one got no reply to its last frame.
        const auto fresh = rig.backend.device(rig.firmware);
        QVERIFY(fresh->open(&error));
        QSignalSpy freshReports(fresh.get(), &HidDevice::inputReport);
        QVERIFY(fresh->sendReport(0, versionQuery, &error));
        QTRY_COMPARE(freshReports.count(), 1);
        QCOMPARE(at(freshReports.at(0).at(0).toByteArray(), 1), 3);
    }
    QCOMPARE(rig.reports->count(), 1);
    // The upload never committed.
    QCOMPARE(rig.firmware->macroBank(), QByteArray(2048, '\xff'));
}

void TestFirmwareFaults::presentMiceAreNotAnnounced()
{
    SimulatedBackend backend;
    QSignalSpy added(&backend, &HidBackend::deviceConnected);
    backend.addMouse(SimulatedMousePreset::cable());
    backend.addMouse(SimulatedMousePreset::dongle());
    const auto devices = backend.enumerate();
    QCOMPARE(devices.size(), 2);
    QVERIFY(devices[0]->grantKey() != devices[1]->grantKey());
    // A later plug is announced; ask the event loop to run by waiting for it.
    backend.unplug(backend.mice().at(1));
    backend.plug(backend.mice().at(1));
    QTRY_COMPARE(added.count(), 1);
}

QTEST_GUILESS_MAIN(TestFirmwareFaults)
#include "tst_firmwarefaults.moc"
