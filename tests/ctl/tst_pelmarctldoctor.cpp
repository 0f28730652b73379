// pelmarctl doctor over a fake system tree (--root): which findings it prints,
// the fix it gives for each problem, and its exit status.
#include "CtlRun.h"
#include "FakeSystemTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace pelmar;
using pelmar::test::CtlRun;
using pelmar::test::FakeSystemTree;
namespace descriptors = pelmar::test::descriptors;

namespace {

// What a fixture tree holds; a healthy system has all of the first four.
enum Setup : int {
    MouseNode = 1 << 0,      // /dev/hidraw2 of the cable (a8a4), owner only
    NodeForEveryone = 1 << 1, // … and readable and writable by everyone
    // Both rule flags write the same text under the same file name, one in the administrator's
    // folder and one in the packages' folder.
    RuleInEtc = 1 << 2,
    RuleInUsrLib = 1 << 3,
    LocalSeat = 1 << 4,
    RemoteSession = 1 << 5,
    OtherVendorNode = 1 << 6, // /dev/hidraw3 of another maker, owner only
    // Replaces the data folder with a path below an ordinary file, which makes it impossible to
    // create.
    DataFolderIsAFile = 1 << 7,
    DatabaseLinkDangles = 1 << 8,
    NoHelper = 1 << 9,             // the rule without pelmar-hid-classify, which it runs
    OtherInterfacesOfVendors = 1 << 10, // the cable's boot mouse interface and a 3837 keyboard, owner only
};

// The quotes around EOF keep the shell from expanding anything in the rule text that follows, so
// the rule reaches the file unchanged.
const QString installLine = QStringLiteral("sudo tee /etc/udev/rules.d/70-pelmar.rules >/dev/null <<'EOF'");
// Replays the device events for hidraw nodes, so a new rule takes effect without unplugging the
// mouse.
const QString applyLine = QStringLiteral("sudo udevadm trigger --subsystem-match=hidraw");
// pelmarctl finds the helper built beside it and gives the line that installs it.
const QString helperLine = QStringLiteral("sudo install -m 755 '%1' /usr/lib/udev/pelmar-hid-classify")
                               .arg(QFileInfo(QStringLiteral(PELMAR_HID_CLASSIFY)).canonicalFilePath());

} // namespace

// Each case describes a system as a set of Setup bits. doctor() builds it in a FakeSystemTree,
// runs the command on that tree, and the case checks the report. The findings table does most of
// the work: it pairs a setup with the exit status, the lines that must appear and the texts that
// must not, because a wrong extra fix is as bad as a missing one.
class TestPelmarCtlDoctor : public QObject
{
    Q_OBJECT

private slots:
    void findings_data();
    void findings();
    void jsonFindings();
    void badArguments_data();
    void badArguments();
    void udevRuleIsThePackagedFile();

private:
    CtlRun doctor(const FakeSystemTree &tree, int setup, const QStringList &options = {});

    // Unlike the tree, which each case makes anew, this folder lasts for the whole class and is
    // not emptied between rows. doctor() therefore numbers what it puts here.
    QTemporaryDir m_scratch;
};

CtlRun TestPelmarCtlDoctor::doctor(const FakeSystemTree &tree, int setup, const QStringList &options)
{
    tree.setStrangerIdentity();
    // The number 2 becomes /dev/hidraw2. Mode 0600 has to come out as -rw------- with access
    // denied, 0666 as -rw-rw-rw- and usable.
    if (setup & MouseNode)
        tree.addNode(2, 0xA8A4, 0x5A01, QStringLiteral("Wireless USB MOUSE"), (setup & NodeForEveryone) ? 0666 : 0600);
    if (setup & OtherVendorNode)
        tree.addNode(3, 0x046D, 0xC077, QStringLiteral("Other Mouse"), 0600);
    if (setup & OtherInterfacesOfVendors) {
        // Same vendor and product IDs as the mouse node above; only the report descriptor differs.
        // doctor has to tell the configuration interface by its descriptor, since the IDs cannot
        // separate the two.
        tree.addNode(4, 0xA8A4, 0x5A01, QStringLiteral("Wireless USB MOUSE"), 0600, true, descriptors::bootMouse);
        tree.addNode(5, 0x3837, 0x1001, QStringLiteral("Gaming Keyboard"), 0600, true, descriptors::bootKeyboard);
    }
    // The content is a stub that stands for an installed rule; the rows test where the file is
    // found, not what it says.
    if (setup & RuleInEtc)
        tree.write(QStringLiteral("/etc/udev/rules.d/70-pelmar.rules"), "SUBSYSTEM==\"hidraw\"\n");
    if (setup & RuleInUsrLib)
        tree.write(QStringLiteral("/usr/lib/udev/rules.d/70-pelmar.rules"), "SUBSYSTEM==\"hidraw\"\n");
    // The helper comes along with a rule from either folder unless NoHelper asks for the broken
    // case. A tree without a rule has no helper either.
    if ((setup & (RuleInEtc | RuleInUsrLib)) && !(setup & NoHelper))
        tree.installHelper();
    // A local session gets seat0; a remote one gets no seat and is marked remote. With neither bit
    // there is no session record.
    if (setup & (LocalSeat | RemoteSession))
        tree.setSession(QStringLiteral("3"), (setup & LocalSeat) ? QStringLiteral("seat0") : QString(),
                        setup & RemoteSession);

    // A fresh data folder per run, or one that cannot be a folder at all.
    static int runs = 0;
    // The counter goes up before use, so the first run gets data1. The blocker file below reuses
    // the number and stays unique too.
    QString data = m_scratch.filePath(QStringLiteral("data%1").arg(++runs));
    QDir().mkpath(data);
    // A folder cannot exist below an ordinary file, whoever asks. Taking away write permission
    // instead would not stop a test that runs as root.
    if (setup & DataFolderIsAFile) {
        QFile blocker(m_scratch.filePath(QStringLiteral("blocker%1").arg(runs)));
        blocker.open(QIODevice::WriteOnly);
        data = blocker.fileName() + QStringLiteral("/data");
    }
    // QFile::link takes the target first and the link second. The folder gone does not exist, so
    // opening the link cannot even create the database at its target.
    if (setup & DatabaseLinkDangles)
        QFile::link(data + QStringLiteral("/gone/pelmar.db"), data + QStringLiteral("/pelmar.db"));

    QProcessEnvironment env;
    // Set in both cases and not just left out, so that the session of the person running the tests
    // does not decide the seat finding.
    env.insert(QStringLiteral("XDG_SESSION_ID"), (setup & (LocalSeat | RemoteSession)) ? QStringLiteral("3") : QString());
    return pelmar::test::runCtl(data, options + QStringList{QStringLiteral("doctor"), QStringLiteral("--root"), tree.root()},
                                env);
}

// Entries of present are compared with the start of a line, so the two spaces before fix: count.
// Entries of absent are searched in the whole output, so a short text such as problem rules out
// that word anywhere.
void TestPelmarCtlDoctor::findings_data()
{
    QTest::addColumn<int>("setup");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("present"); // lines (or line starts) that must be printed
    QTest::addColumn<QStringList>("absent");  // texts that must not be

    // The other rows are built from this set by adding or removing bits. The rule needs to be in
    // one of its two folders only.
    const int healthy = MouseNode | NodeForEveryone | RuleInUsrLib | LocalSeat;
    const QString nodeOk = QStringLiteral(
        "ok: /dev/hidraw2: Wireless USB MOUSE (a8a4:5a01), -rw-rw-rw-");
    const QString denied = QStringLiteral(
        "problem: Permission denied opening /dev/hidraw2: Wireless USB MOUSE (a8a4:5a01), -rw-------");

    QTest::newRow("healthy")
        << healthy << 0
        << QStringList{nodeOk, QStringLiteral("ok: udev rule installed: /usr/lib/udev/rules.d/70-pelmar.rules, its "
                                              "helper /usr/lib/udev/pelmar-hid-classify"),
                       QStringLiteral("ok: session 3 is on local seat seat0: uaccess applies"),
                       QStringLiteral("ok: data folder (profiles, macros, simulated mouse) writable: "),
                       QStringLiteral("ok: database writable: ")}
        << QStringList{QStringLiteral("problem"), QStringLiteral("fix:")};
    QTest::newRow("rule in etc") << ((healthy & ~RuleInUsrLib) | RuleInEtc) << 0
                                 << QStringList{QStringLiteral("ok: udev rule installed: /etc/udev/rules.d/70-pelmar.rules")}
                                 << QStringList{QStringLiteral("problem")};
    // With no node to open, the fix is to plug something in, and no device path may be printed.
    QTest::newRow("no mouse") << (RuleInUsrLib | LocalSeat) << 1
                              << QStringList{QStringLiteral(
                                     "problem: no hidraw node of the mouse's configuration interface (vendor IDs "
                                     "a8a4, a8a5, 3837)"),
                                             QStringLiteral("  fix: plug in the mouse's cable or receiver")}
                              << QStringList{QStringLiteral("/dev/hidraw")};
    QTest::newRow("another maker's node is not the mouse")
        << (OtherVendorNode | RuleInUsrLib | LocalSeat) << 1
        << QStringList{QStringLiteral("problem: no hidraw node of the mouse")}
        << QStringList{QStringLiteral("hidraw3"), QStringLiteral("046d")};
    // Expects the complete block to paste: install the helper, write the rule, close the
    // here-document, trigger udev. EOF has to start its line, or the shell would not end the text
    // there. setfacl is not offered, as the rule is enough for a user at a local seat.
    QTest::newRow("denied, no rule")
        << (MouseNode | LocalSeat) << 1
        << QStringList{denied,
                       QStringLiteral("problem: udev rule 70-pelmar.rules is not installed"), helperLine, installLine,
                       QStringLiteral("KERNELS==\"0003:A8A4:*\", GOTO=\"pelmar_classify\""),
                       QStringLiteral("IMPORT{program}=\"pelmar-hid-classify %S%p\""),
                       QStringLiteral("ENV{PELMAR_MOUSE_CONFIG}==\"1\", TAG+=\"uaccess\""),
                       QStringLiteral("EOF"), applyLine}
        << QStringList{QStringLiteral("setfacl")};
    // The rule runs the helper to recognise the mouse, so without it the rule being present must
    // count as a problem. The helper line comes back although the rule file is there.
    QTest::newRow("denied, rule without its helper")
        << (MouseNode | RuleInEtc | NoHelper | LocalSeat) << 1
        << QStringList{denied,
                       QStringLiteral("problem: udev rule installed: /etc/udev/rules.d/70-pelmar.rules, but its "
                                      "helper pelmar-hid-classify is in neither /usr/lib/udev nor /lib/udev: the "
                                      "rule opens nothing"),
                       QStringLiteral("  fix: install the helper with the rule:"), helperLine, installLine,
                       applyLine}
        << QStringList{QStringLiteral("ok: udev rule"), QStringLiteral("setfacl")};
    // The rule leaves the vendors' other nodes closed; the check does not ask for them.
    QTest::newRow("other interfaces of the vendors stay closed")
        << (healthy | OtherInterfacesOfVendors) << 0 << QStringList{nodeOk}
        << QStringList{QStringLiteral("hidraw4"), QStringLiteral("hidraw5"), QStringLiteral("problem")};
    // The vendor IDs match but neither descriptor does, so the result is the same as for no mouse
    // at all.
    QTest::newRow("only other interfaces of the vendors")
        << (OtherInterfacesOfVendors | RuleInUsrLib | LocalSeat) << 1
        << QStringList{QStringLiteral("problem: no hidraw node of the mouse's configuration interface")}
        << QStringList{QStringLiteral("hidraw4"), QStringLiteral("hidraw5")};
    // The rule is already in place, so only reloading and triggering are suggested; offering to
    // install it again would hide the real cause.
    QTest::newRow("denied, rule installed, local seat")
        << (MouseNode | RuleInUsrLib | LocalSeat) << 1
        << QStringList{denied, QStringLiteral("sudo udevadm control --reload-rules"), applyLine}
        << QStringList{installLine, QStringLiteral("setfacl")};
    // uaccess serves the user at the computer's own seat, so no rule helps a remote session. The
    // one row that expects setfacl, which opens this node to the user directly.
    QTest::newRow("denied, rule installed, remote session")
        << (MouseNode | RuleInUsrLib | RemoteSession) << 1
        << QStringList{denied, QStringLiteral("problem: session 3 is remote: uaccess gives the mouse only to the "
                                              "user at the computer's own seat"),
                       QStringLiteral("sudo setfacl -m u:\"$USER\":rw /dev/hidraw2")}
        << QStringList{installLine};
    // The node already opens for everyone, so the missing rule and session are only notes and the
    // status stays 0. With the node denied, the missing rule is a problem.
    QTest::newRow("reachable without the rule or a seat")
        << (MouseNode | NodeForEveryone) << 0
        << QStringList{nodeOk, QStringLiteral("note: udev rule 70-pelmar.rules is not installed"),
                       QStringLiteral("note: no logind session found for this process")}
        << QStringList{QStringLiteral("problem")};
    QTest::newRow("data folder not writable")
        << (healthy | DataFolderIsAFile) << 1
        << QStringList{QStringLiteral("problem: data folder "),
                       QStringLiteral("  fix: make it a folder you can write, or set PELMAR_DATA_DIR to one")}
        << QStringList{QStringLiteral("ok: data folder")};
    // The data folder and the database are judged apart: the folder is still fine while the link
    // inside it leads nowhere.
    QTest::newRow("database link to nothing")
        << (healthy | DatabaseLinkDangles) << 1
        << QStringList{QStringLiteral("ok: data folder"), QStringLiteral("problem: database "),
                       QStringLiteral("  fix: remove the link; the program makes a new database:"),
                       QStringLiteral("rm '")}
        << QStringList{QStringLiteral("ok: database")};
}

void TestPelmarCtlDoctor::findings()
{
    QFETCH(int, setup);
    QFETCH(int, exitCode);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);

    FakeSystemTree tree;
    const CtlRun run = doctor(tree, setup);
    // Not a QCOMPARE, so that a wrong status shows the full report and not just two numbers.
    QVERIFY2(run.exitCode == exitCode, qPrintable(run.out + run.err));
    const QStringList lines = run.out.split(u'\n');
    for (const QString &expected : present) {
        const bool found = std::any_of(lines.cbegin(), lines.cend(),
                                       [&expected](const QString &line) { return line.startsWith(expected); });
        QVERIFY2(found, qPrintable(expected + QStringLiteral("\n--- in ---\n") + run.out));
    }
    for (const QString &unexpected : absent)
        QVERIFY2(!run.out.contains(unexpected), qPrintable(unexpected + QStringLiteral("\n--- in ---\n") + run.out));
}

void TestPelmarCtlDoctor::jsonFindings()
{
    FakeSystemTree tree;
    // The same system as the row for a denied mouse without a rule, this time as JSON.
    const CtlRun run = doctor(tree, MouseNode | LocalSeat, {QStringLiteral("--json")});
    QCOMPARE(run.exitCode, 1);
    const auto findings = run.json();
    QVERIFY(findings.is_array());
    // One finding per check, in a fixed order: node, rule, seat, data folder, database. The lines
    // below rely on these positions.
    QCOMPARE(findings.size(), size_t(5));
    QCOMPARE(findings[0]["check"].get<std::string>(), std::string("hidraw"));
    QCOMPARE(findings[0]["status"].get<std::string>(), std::string("problem"));
    // The commands are one text with newlines, ready to paste, and the helper comes first so that
    // it is in place before the rule that runs it.
    QVERIFY(QString::fromStdString(findings[0]["commands"].get<std::string>())
                .startsWith(helperLine + u'\n' + installLine + u'\n'));
    QCOMPARE(findings[1]["check"].get<std::string>(), std::string("udev-rule"));
    QCOMPARE(findings[2]["check"].get<std::string>(), std::string("seat"));
    QCOMPARE(findings[2]["status"].get<std::string>(), std::string("ok"));
    QCOMPARE(findings[3]["check"].get<std::string>(), std::string("data-folder"));
    QCOMPARE(findings[4]["check"].get<std::string>(), std::string("database"));
}

// Here the arguments themselves are wrong. These runs use no fake tree, so they must be refused
// before any finding is printed.
void TestPelmarCtlDoctor::badArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("unknown option") << QStringList{QStringLiteral("doctor"), QStringLiteral("--fast")};
    QTest::newRow("root that is no folder") << QStringList{QStringLiteral("doctor"), QStringLiteral("--root"),
                                                           QStringLiteral("/nonexistent/pelmar-root")};
    QTest::newRow("udev-rule with an argument") << QStringList{QStringLiteral("udev-rule"), QStringLiteral("x")};
}

void TestPelmarCtlDoctor::badArguments()
{
    QFETCH(QStringList, arguments);
    const CtlRun run = pelmar::test::runCtl(m_scratch.path(), arguments);
    // Status 2 keeps a wrong call apart from status 1, which doctor uses when it finds a problem.
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY(run.err.startsWith(QStringLiteral("pelmarctl: ")));
}

void TestPelmarCtlDoctor::udevRuleIsThePackagedFile()
{
    QFile packaged(QStringLiteral(PELMAR_UDEV_RULE_FILE));
    QVERIFY(packaged.open(QIODevice::ReadOnly));
    const CtlRun run = pelmar::test::runCtl(m_scratch.path(), {QStringLiteral("udev-rule")});
    QCOMPARE(run.exitCode, 0);
    // The whole text is compared, so a line added before the rule or an extra newline at the end
    // would fail.
    QCOMPARE(run.out, QString::fromUtf8(packaged.readAll()));
}

QTEST_GUILESS_MAIN(TestPelmarCtlDoctor)
#include "tst_pelmarctldoctor.moc"
