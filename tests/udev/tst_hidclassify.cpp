// pelmar-hid-classify, the program the udev rule asks which hidraw node is the
// mouse's configuration interface: what it prints for each kind of node, on a
// fake sysfs tree, the way udev runs it.
#include "FakeSystemTree.h"
#include "ReportDescriptors.h"

#include <QProcess>
#include <QTest>

using pelmar::test::FakeSystemTree;
using namespace pelmar::test::descriptors;

namespace {

// Outcome of one run of the program. The default exit code of -1 stands for a run that did not
// start, did not end in time or crashed, so it cannot match the 0, 1 or 2 that the tests expect.
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the program to its end and keeps its two output channels apart, so that a test can require
// silence on one of them while it reads the other.
Run classify(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(PELMAR_HID_CLASSIFY), arguments);
    // waitForFinished() also returns false when the program could not be started, and exitStatus()
    // tells a crash from a normal exit. Returning {} keeps the -1 of Run. A process still running
    // after the 30 seconds is killed by the QProcess destructor.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace

class TestHidClassify : public QObject
{
    Q_OBJECT

private slots:
    void node_data();
    void node();
    void unreadableNode_data();
    void unreadableNode();
    void usage();
};

void TestHidClassify::node_data()
{
    QTest::addColumn<int>("vendorId");
    QTest::addColumn<QByteArray>("descriptor");
    QTest::addColumn<bool>("mouseConfig");

    // The same collection counts under three vendor ids. The rows further down show that neither
    // an accepted vendor nor the right collection is enough alone.
    QTest::newRow("configuration interface, cable") << 0xA8A4 << vendorConfig << true;
    QTest::newRow("configuration interface, receiver") << 0xA8A5 << vendorConfig << true;
    QTest::newRow("configuration interface, third vendor") << 0x3837 << vendorConfig << true;
    QTest::newRow("configuration collection beside a mouse in one descriptor")
        << 0xA8A5 << bootMouse + vendorConfig << true;
    QTest::newRow("boot mouse interface") << 0xA8A4 << bootMouse << false;
    QTest::newRow("boot keyboard of a mouse vendor") << 0x3837 << bootKeyboard << false;
    QTest::newRow("vendor collection of another usage") << 0xA8A4 << vendorOtherUsage << false;
    QTest::newRow("configuration collection of another vendor") << 0x046D << vendorConfig << false;
    // 0xA8A6 is next to an accepted id, so a comparison of the leading digits alone would wrongly
    // say yes here.
    QTest::newRow("configuration collection of a keyboard vendor") << 0xA8A6 << vendorConfig << false;
    QTest::newRow("cut inside the first item") << 0xA8A4 << vendorConfig.left(2) << false;
    QTest::newRow("garbage") << 0xA8A4 << QByteArray("\xff\xff\xff\xff\x12\x34\x0b\x01", 8) << false;
    // What was read before the cut counts, for the program as for the rule.
    QTest::newRow("cut after the collection opens") << 0xA8A4 << vendorConfig.left(7) << true;
}

void TestHidClassify::node()
{
    QFETCH(int, vendorId);
    QFETCH(QByteArray, descriptor);
    QFETCH(bool, mouseConfig);

    FakeSystemTree tree;
    tree.addNode(7, vendorId, 0x5A01, QStringLiteral("Some device"), 0600, true, descriptor);
    const Run run = classify({tree.path(QStringLiteral("/sys/class/hidraw/hidraw7"))});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // A node that is not the configuration interface is still a successful run: exit code 0 and an
    // explicit 0 on the output. This differs from a node that cannot be read, which gives exit
    // code 1 and no output.
    QCOMPARE(run.out, mouseConfig ? QByteArray("PELMAR_MOUSE_CONFIG=1\n") : QByteArray("PELMAR_MOUSE_CONFIG=0\n"));
    QVERIFY(run.err.isEmpty());
}

void TestHidClassify::unreadableNode_data()
{
    QTest::addColumn<QString>("uevent"); // empty: no uevent file
    QTest::addColumn<QByteArray>("descriptor");

    // Carries an accepted vendor id, so the missing descriptor is the one thing left that can make
    // the first row fail.
    const QString uevent = QStringLiteral("HID_ID=0003:0000A8A4:00005A01\nHID_NAME=Wireless USB MOUSE\n");
    QTest::newRow("no report descriptor") << uevent << QByteArray();
    QTest::newRow("no uevent") << QString() << vendorConfig;
    QTest::newRow("uevent without HID_ID") << QStringLiteral("DRIVER=hid-generic\n") << vendorConfig;
    QTest::newRow("garbled HID_ID") << QStringLiteral("HID_ID=0003:mouse:0001\n") << vendorConfig;
}

void TestHidClassify::unreadableNode()
{
    QFETCH(QString, uevent);
    QFETCH(QByteArray, descriptor);

    // udev imports nothing from a program that fails, so the rule opens nothing.
    FakeSystemTree tree;
    // An empty column leaves the file out of the tree altogether, which is another case than a
    // file with nothing in it.
    if (!uevent.isEmpty())
        tree.write(QStringLiteral("/sys/class/hidraw/hidraw1/device/uevent"), uevent.toUtf8());
    if (!descriptor.isEmpty())
        tree.write(QStringLiteral("/sys/class/hidraw/hidraw1/device/report_descriptor"), descriptor);
    const Run run = classify({tree.path(QStringLiteral("/sys/class/hidraw/hidraw1"))});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(run.err.startsWith("pelmar-hid-classify: "), run.err.constData());
}

void TestHidClassify::usage()
{
    // No argument and two arguments are both wrong. Exit code 2 sets this apart from the 1 given
    // for a node that cannot be read.
    for (const QStringList &arguments : {QStringList{}, QStringList{QStringLiteral("a"), QStringLiteral("b")}}) {
        const Run run = classify(arguments);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QByteArray());
        QVERIFY2(run.err.startsWith("usage: pelmar-hid-classify "), run.err.constData());
    }
}

QTEST_GUILESS_MAIN(TestHidClassify)
#include "tst_hidclassify.moc"
