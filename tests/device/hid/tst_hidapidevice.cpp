/*
 * Exercises the real device class without any hardware, mostly through open() and write calls that
 * must fail with a message the user can act on. The devices are built from a made-up description
 * whose path points at a missing or locked file. The guard against real HID access is tested in a
 * child process, because it aborts the program it runs in.
 */
#include "device/hid/HidapiDevice.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_LINUX
#include <unistd.h>
#endif

using pelmar::HidapiDevice;

class TestHidapiDevice : public QObject
{
    Q_OBJECT

private slots:
    void backendRefusesToStartUnderTestGuard();
    void grantKeySurvivesNodeRenumbering();
    void openOfMissingNodeSaysWhy();
    void openWithoutPermissionNamesTheUdevRule();
    void writeBeforeOpenFails();
    void retiredDeviceDoesNotOpen();

private:
    static HidapiDevice::Description description(const QString &path);
};

// Only path and identity depend on the argument. Two descriptions with different paths thus look
// like the same mouse under another node number.
HidapiDevice::Description TestHidapiDevice::description(const QString &path)
{
    HidapiDevice::Description d;
    d.path = path;
    d.identity = path;
    d.vendorId = 0xA8A5;
    d.productId = 0x5001;
    d.productName = QStringLiteral("2.4G USB DONGLE");
    d.serialNumber = QStringLiteral("SN42");
    d.interfaceNumber = 1;
    d.collections = QList<pelmar::HidCollection>{{0xFF01, 0x10}};
    return d;
}

void TestHidapiDevice::backendRefusesToStartUnderTestGuard()
{
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Added to a copy of the current environment, so the child keeps the settings it needs to
    // start.
    env.insert(QStringLiteral("PELMAR_NO_REAL_HID"), QStringLiteral("1"));
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(HIDAPI_BACKEND_PROBE), {});
    QVERIFY(probe.waitForFinished(60000));

    // abort() ends the process by a signal, which QProcess reports as CrashExit. A probe that got
    // past the guard would return normally and fail here.
    QCOMPARE(probe.exitStatus(), QProcess::CrashExit);
    QVERIFY2(probe.readAllStandardError().contains("PELMAR_NO_REAL_HID is set"), "the abort must say why");
}

void TestHidapiDevice::grantKeySurvivesNodeRenumbering()
{
    const HidapiDevice first(description(QStringLiteral("/dev/hidraw3")));
    const HidapiDevice replugged(description(QStringLiteral("/dev/hidraw7")));
    // The key consists of vendor and product id in hex, the serial number and the interface
    // number. The node path is left out, so a permission granted once still matches after a
    // replug.
    QCOMPARE(first.grantKey(), QStringLiteral("a8a5:5001:SN42:1"));
    QCOMPARE(replugged.grantKey(), first.grantKey());
}

void TestHidapiDevice::openOfMissingNodeSaysWhy()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hidraw-missing"));
    HidapiDevice device(description(path));

    QString error;
    QVERIFY(!device.open(&error));
    QVERIFY(!device.isOpen());
    // Only the start is compared, because the reason after the colon is not fixed by this test.
    QVERIFY2(error.startsWith(QStringLiteral("Could not open %1: ").arg(path)), qPrintable(error));
}

void TestHidapiDevice::openWithoutPermissionNamesTheUdevRule()
{
#ifdef Q_OS_LINUX
    if (::geteuid() == 0)
        QSKIP("root may open any node, so a permission failure cannot be produced");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hidraw-locked"));
    QFile node(path);
    QVERIFY(node.open(QIODevice::WriteOnly));
    node.close();
    // With no permissions left, even the owner of the file is refused, which produces the error a
    // closed hidraw node would give.
    QVERIFY(node.setPermissions({}));
    HidapiDevice device(description(path));

    QString error;
    QVERIFY(!device.open(&error));
    QCOMPARE(error, QStringLiteral("Permission denied opening %1: the udev rule 70-pelmar.rules does not give you "
                                   "access; run \"pelmarctl doctor\" for the commands that install it, then replug "
                                   "the mouse")
                        .arg(path));
#else
    QSKIP("the udev rule exists on Linux only");
#endif
}

void TestHidapiDevice::writeBeforeOpenFails()
{
    HidapiDevice device(description(QStringLiteral("/nonexistent/hidraw0")));
    QString error;
    // The device was never opened, so the call must fail and name the path instead of writing.
    QVERIFY(!device.sendReport(0, QByteArray(64, '\0'), &error));
    QCOMPARE(error, QStringLiteral("/nonexistent/hidraw0 is not open"));
}

void TestHidapiDevice::retiredDeviceDoesNotOpen()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hidraw-gone"));
    HidapiDevice device(description(path));
    // The path does not exist either, so the message also shows that the retired state is checked
    // before an open is tried.
    device.retire();

    QString error;
    QVERIFY(!device.open(&error));
    QCOMPARE(error, QStringLiteral("%1 is no longer plugged in").arg(path));
}

QTEST_GUILESS_MAIN(TestHidapiDevice)
#include "tst_hidapidevice.moc"
