// The home screen's access diagnostic without a window: which explanation and
// commands a report gives, the copy, and the re-check while a problem shows.
#include "FakeSystemTree.h"

#include "device/hid/UdevRule.h"
#include "home/AccessDiagnosticModel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using namespace pelmar;
using pelmar::test::FakeSystemTree;

// Each test builds a fake file tree, gives the model a check that runs HidAccessCheck on that
// tree, and calls refresh(). The check holds the tree by reference, so the tree is declared before
// the model and is destroyed after it.
class TestAccessDiagnosticModel : public QObject
{
    Q_OBJECT

private slots:
    void reasonAndCommands_data();
    void reasonAndCommands();
    void copyPutsTheCommandsOnTheClipboard();
    void recheckFindsTheFixWithoutAPlug();
    void noCheckShowsNothing();
};

// Each row combines node permissions, an installed rule and a session with the expected outcome.
// An empty reasonKey means that no problem is to be shown.
void TestAccessDiagnosticModel::reasonAndCommands_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("ruleInstalled");
    QTest::addColumn<QString>("seat"); // "" no session, "remote", or a seat name
    QTest::addColumn<QString>("reasonKey");
    QTest::addColumn<QString>("commands");

    // Taken from the same functions the application offers, so the rows test which commands are
    // chosen and not how they are worded.
    const QString install = udevrule::installCommands();
    const QString apply = udevrule::applyCommands();
    // Mode 0666 lets everybody read and write, so the missing rule and session do not matter.
    QTest::newRow("accessible") << 0666 << false << "" << "" << "";
    QTest::newRow("denied, no rule") << 0600 << false << "seat0" << "diagRuleMissing" << install;
    // A missing rule is reported before a missing session: with neither present, the reason is
    // still diagRuleMissing.
    QTest::newRow("denied, no rule, no session") << 0600 << false << "" << "diagRuleMissing" << install;
    QTest::newRow("denied, rule not applied") << 0600 << true << "seat0" << "diagRuleNotApplied" << apply;
    // With the rule installed but a remote session, the advice is a one-off ACL command that names
    // both denied nodes.
    QTest::newRow("denied, remote") << 0600 << true << "remote" << "diagNoLocalSeat"
                                    << "sudo setfacl -m u:\"$USER\":rw /dev/hidraw2 /dev/hidraw3";
}

void TestAccessDiagnosticModel::reasonAndCommands()
{
    QFETCH(int, mode);
    QFETCH(bool, ruleInstalled);
    QFETCH(QString, seat);
    QFETCH(QString, reasonKey);
    QFETCH(QString, commands);

    // The variable may be inherited from the desktop session running the tests, which would spoil
    // the rows without a session. Clearing it here also covers a previous row that failed and
    // returned before the last line.
    qunsetenv("XDG_SESSION_ID");
    FakeSystemTree tree;
    tree.setStrangerIdentity();
    // Two nodes with the same ids and name must end up in one report: the device is named once and
    // both paths are listed.
    tree.addNode(2, 0xA8A5, 0x5A02, QStringLiteral("USB DONGLE"), mode_t(mode));
    tree.addNode(3, 0xA8A5, 0x5A02, QStringLiteral("USB DONGLE"), mode_t(mode));
    if (ruleInstalled) {
        tree.write(QStringLiteral("/usr/lib/udev/rules.d/70-pelmar.rules"), "rule\n");
        tree.installHelper();
    }
    if (!seat.isEmpty()) {
        // The id in the environment has to match the session written to the tree. For "remote" the
        // seat is left empty and the last argument is true.
        qputenv("XDG_SESSION_ID", "5");
        tree.setSession(QStringLiteral("5"), seat == QLatin1String("remote") ? QString() : seat,
                        seat == QLatin1String("remote"));
    }

    AccessDiagnosticModel model;
    model.setCheck([&tree] { return HidAccessCheck(tree.root()).run(); });
    // Connected after the check is set, so the count covers what refresh() causes and nothing
    // earlier.
    QSignalSpy changed(&model, &AccessDiagnosticModel::changed);
    model.refresh();

    QCOMPARE(model.isActive(), !reasonKey.isEmpty());
    QCOMPARE(model.reasonKey(), reasonKey);
    QCOMPARE(model.commands(), commands);
    QCOMPARE(model.isRecheckRunning(), model.isActive());
    // A problem appearing is one change. In the accessible row the model goes from showing nothing
    // to showing nothing, so no signal is expected.
    QCOMPARE(changed.size(), model.isActive() ? 1 : 0);
    if (model.isActive()) {
        QCOMPARE(model.device(), QStringLiteral("USB DONGLE (a8a5:5a02)"));
        QCOMPARE(model.nodes(), QStringLiteral("/dev/hidraw2, /dev/hidraw3"));
        // Mode 0600 reads as "-rw-------". The start and the end of the text are checked, and what
        // stands between them is left open.
        QVERIFY2(model.permissions().startsWith(QStringLiteral("-rw------- ")), qPrintable(model.permissions()));
        QVERIFY(model.permissions().endsWith(QStringLiteral(", ACL none")));
    }
    // The same report again changes nothing.
    model.refresh();
    QCOMPARE(changed.size(), model.isActive() ? 1 : 0);
    qunsetenv("XDG_SESSION_ID");
}

void TestAccessDiagnosticModel::copyPutsTheCommandsOnTheClipboard()
{
    FakeSystemTree tree;
    tree.setStrangerIdentity();
    const QString node = tree.addNode(2, 0xA8A4, 0x5A01, QStringLiteral("Wireless USB MOUSE"), 0600);
    AccessDiagnosticModel model;
    model.setCheck([&tree] { return HidAccessCheck(tree.root()).run(); });
    model.refresh();
    QVERIFY(model.isActive());

    // Known text goes in first, so the comparison below proves that copyCommands() replaced it.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    model.copyCommands();
    QCOMPARE(QGuiApplication::clipboard()->text(), udevrule::installCommands());
    QVERIFY(model.isCopied());

    // Once the rule is in place the commands change, and "copied" no longer holds.
    tree.write(QStringLiteral("/etc/udev/rules.d/70-pelmar.rules"), "rule\n");
    tree.installHelper();
    model.refresh();
    QVERIFY(model.commands() != udevrule::installCommands());
    QVERIFY(!model.isCopied());

    // Nothing to copy once the node opens: the clipboard is left alone.
    tree.chmod(node, 0666);
    model.refresh();
    QVERIFY(!model.isActive());
    QGuiApplication::clipboard()->setText(QStringLiteral("mine"));
    model.copyCommands();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("mine"));
}

void TestAccessDiagnosticModel::recheckFindsTheFixWithoutAPlug()
{
    // Applying the rule changes the node's ACL with no arrival or removal;
    // the re-check notices it while the problem shows, and then stops.
    FakeSystemTree tree;
    tree.setStrangerIdentity();
    const QString node = tree.addNode(2, 0xA8A4, 0x5A01, QStringLiteral("Wireless USB MOUSE"), 0600);
    int checks = 0;
    AccessDiagnosticModel model;
    model.setCheck([&tree, &checks] {
        ++checks;
        return HidAccessCheck(tree.root()).run();
    });
    // A short interval, set before the first refresh(), lets several re-checks happen quickly.
    model.setRecheckInterval(5);
    model.refresh();
    QVERIFY(model.isActive());
    // The first check comes from refresh() itself, so a count of three needs two more that the
    // model started on its own while the report stayed the same.
    QVERIFY(QTest::qWaitFor([&checks] { return checks >= 3; }));
    QVERIFY(model.isActive());

    // From here on the test does not call refresh(); the model has to notice the new mode through
    // its own re-check.
    tree.chmod(node, 0666);
    QVERIFY(QTest::qWaitFor([&model] { return !model.isActive(); }));
    QVERIFY(!model.isRecheckRunning());
    QCOMPARE(model.commands(), QString());
}

void TestAccessDiagnosticModel::noCheckShowsNothing()
{
    // The demo and the screens' tests have no check: the footer shows the version.
    AccessDiagnosticModel model;
    model.refresh();
    QVERIFY(!model.isActive());
    QVERIFY(!model.isRecheckRunning());
    // The version is written out here, so this text has to change together with the application's
    // version.
    QCOMPARE(model.versionLine(), QStringLiteral("Pelmar 1.3.1"));
}

QTEST_MAIN(TestAccessDiagnosticModel)
#include "tst_accessdiagnosticmodel.moc"
