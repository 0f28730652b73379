/*
 * Runs the single-instance guard against real lock and socket files in a temporary folder and
 * checks which role a start gets. The instances live in this one process, so the lock has to
 * conflict between two objects and not just between two processes. A start that gets the lock
 * becomes primary and listens; a later one becomes secondary and passes its folder and arguments
 * on, which arrive as a signal once the event loop turns. The data-driven part puts something at
 * the lock path first, then checks the role, the warning and that nothing outside was touched. A
 * fresh folder for every run keeps the cases apart.
 */
#include "host/SingleInstance.h"

#include "device/link/FileLock.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

using pelmar::FileLock;
using pelmar::SingleInstance;
using Role = SingleInstance::Role;

namespace {

// What a start may find at the lock path.
enum class LeftOver {
    EmptyFile,      // a crash between making the file and writing it
    GarbledFile,
    DeadOwner,      // the owner's number, pid-file style, of a process that ended
    ForeignPid,     // … of a live process that is no instance and holds no lock
    LinkToFile,
    DanglingLink,
    EmptyFolder,
    FolderWithFile,
    SilentHolder,   // held by a live holder that does not answer
};

// "<pid>\n<program>\n<host>\n", the way pid-named lock files are written.
QByteArray ownerLine(qint64 pid)
{
    // ownerLine(4242) gives "4242\npelmar\n\n": the number, the program and an empty host line.
    return QByteArray::number(pid) + "\npelmar\n\n";
}

// Returns a process number that was in use a moment ago and belongs to no running process now: the
// child ends at once and is collected here. Without waitpid() it would stay a zombie, whose number
// still counts as existing.
qint64 pidOfEndedProcess()
{
    const pid_t child = ::fork();
    // _exit() skips the exit handlers and buffered output that the child has copied from the test
    // process; exit() would run them a second time.
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

const QByteArray outsideContent("not the lock's to touch\n");

} // namespace

// Both enums are columns of leftOverLock_data(), so Qt's metatype system has to know them. The
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(LeftOver)
Q_DECLARE_METATYPE(SingleInstance::Role)

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void keyNamesIdentifierAndUser();
    void firstIsPrimaryLaterAreSecondary();
    void handOverDeliversDirectoryAndArguments();
    void lockIsReleasedWithItsOwner();
    void unreadableMessagesAreIgnored_data();
    void unreadableMessagesAreIgnored();
    void handOverFailsWhenNobodyListens();
    void leftOverLock_data();
    void leftOverLock();

private:
    // Puts `leftOver` at the lock path of `instance`; a holder it needs is
    // kept in m_holder.
    void leave(LeftOver leftOver, const SingleInstance &instance);
    // The "outside" folder is made just for the two link cases. In the other cases nothing exists
    // at this path, which leftOverLock() relies on.
    QString outsidePath() const { return m_dir->filePath(QStringLiteral("outside/file")); }

    std::unique_ptr<QTemporaryDir> m_dir;
    // A member and not a local of leave(), because the lock has to stay held while the test
    // function goes on after leave() has returned.
    std::unique_ptr<FileLock> m_holder;
};

// Runs before every test function and every data row. The holder of the previous row goes first,
// so its lock is released before its folder is removed.
void TestSingleInstance::init()
{
    m_holder.reset();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestSingleInstance::keyNamesIdentifierAndUser()
{
    const QString key = SingleInstance::defaultKey();
    QVERIFY2(key.startsWith(QLatin1String("io.pelmar.Pelmar-")), qPrintable(key));
    // Longer than the prefix, so the part after the last hyphen is not empty.
    QVERIFY(key.size() > int(qstrlen("io.pelmar.Pelmar-")));
}

void TestSingleInstance::firstIsPrimaryLaterAreSecondary()
{
    SingleInstance first(QStringLiteral("test"), m_dir->path());
    QCOMPARE(first.claim(), Role::Primary);
    // Both files have to be there as soon as claim() returns; no event loop runs in between.
    QVERIFY(QFile::exists(first.lockPath()));
    QVERIFY(QFile::exists(first.socketPath()));

    SingleInstance second(QStringLiteral("test"), m_dir->path());
    QCOMPARE(second.claim(), Role::Secondary);
    SingleInstance third(QStringLiteral("test"), m_dir->path());
    // A failed claim by the second start must not have disturbed the lock of the first.
    QCOMPARE(third.claim(), Role::Secondary);

    // Another key is another program.
    SingleInstance unrelated(QStringLiteral("other"), m_dir->path());
    QCOMPARE(unrelated.claim(), Role::Primary);
}

void TestSingleInstance::handOverDeliversDirectoryAndArguments()
{
    SingleInstance first(QStringLiteral("test"), m_dir->path());
    QCOMPARE(first.claim(), Role::Primary);
    QSignalSpy secondStart(&first, &SingleInstance::secondStart);

    SingleInstance second(QStringLiteral("test"), m_dir->path());
    QCOMPARE(second.claim(), Role::Secondary);
    // Non-ASCII text, spaces and a line break have to survive the trip. The line break matters
    // most: messages end with one, so an unescaped one would cut this message short.
    const QStringList arguments = {QStringLiteral("/usr/bin/pelmar"), QStringLiteral("--demo"),
                                   QStringLiteral("名前 with spaces\nand a line break")};
    QVERIFY(second.handOver(QStringLiteral("/home/user/文档"), arguments));

    // The listener shares this thread with the sender, so the signal may come after handOver() has
    // returned. QTRY_COMPARE runs the event loop until it does.
    QTRY_COMPARE(secondStart.size(), 1);
    QCOMPARE(secondStart.at(0).at(0).toString(), QStringLiteral("/home/user/文档"));
    QCOMPARE(secondStart.at(0).at(1).toStringList(), arguments);

    // Every later start is handed over, not just the first.
    QVERIFY(second.handOver(QStringLiteral("/"), {}));
    QTRY_COMPARE(secondStart.size(), 2);
}

void TestSingleInstance::lockIsReleasedWithItsOwner()
{
    {
        // The inner scope destroys the first instance, which has to give up the lock without an
        // explicit call.
        SingleInstance first(QStringLiteral("test"), m_dir->path());
        QCOMPARE(first.claim(), Role::Primary);
    }
    SingleInstance next(QStringLiteral("test"), m_dir->path());
    QCOMPARE(next.claim(), Role::Primary);
    // Being primary is not enough: the hand-over shows that the new owner also listens at the
    // socket path the old one used.
    QSignalSpy secondStart(&next, &SingleInstance::secondStart);
    SingleInstance later(QStringLiteral("test"), m_dir->path());
    QCOMPARE(later.claim(), Role::Secondary);
    QVERIFY(later.handOver(QStringLiteral("/"), {}));
    QTRY_COMPARE(secondStart.size(), 1);
}

void TestSingleInstance::unreadableMessagesAreIgnored_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("warning");
    QTest::newRow("not json") << QByteArray("hello\n") << QByteArray("unreadable message from a later start ignored");
    // Valid JSON, but without the list of arguments, so parsing alone must not be enough for a
    // message to be accepted.
    QTest::newRow("json without arguments")
        << QByteArray("{\"workingDirectory\":\"/\"}\n") << QByteArray("unreadable message from a later start ignored");
    // Ten bytes over the limit and without a line end, so the listener has to drop it by its size
    // and cannot wait for the line to finish.
    QTest::newRow("oversized") << QByteArray(SingleInstance::maxMessageBytes + 10, 'x')
                               << QByteArray("oversized message from a later start dropped");
}

void TestSingleInstance::unreadableMessagesAreIgnored()
{
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, warning);

    SingleInstance first(QStringLiteral("test"), m_dir->path());
    QCOMPARE(first.claim(), Role::Primary);
    QSignalSpy secondStart(&first, &SingleInstance::secondStart);

    // A bare socket stands in for a later start, because handOver() writes proper messages and
    // could not send these.
    QLocalSocket client;
    client.connectToServer(first.socketPath());
    QVERIFY(client.waitForConnected(5000));
    QTest::ignoreMessage(QtWarningMsg, warning.constData());
    client.write(message);
    // The listener closes the connection on a bad message. Waiting for that shows the message was
    // dealt with, so the zero count below is not just a signal that has yet to come.
    QTRY_COMPARE(client.state(), QLocalSocket::UnconnectedState);
    QCOMPARE(secondStart.size(), 0);

    // The guard still serves proper starts afterwards.
    SingleInstance second(QStringLiteral("test"), m_dir->path());
    // handOver() works here without a claim() before it; it needs the socket path and no role.
    QVERIFY(second.handOver(QStringLiteral("/"), {}));
    QTRY_COMPARE(secondStart.size(), 1);
}

void TestSingleInstance::handOverFailsWhenNobodyListens()
{
    SingleInstance orphan(QStringLiteral("test"), m_dir->path());
    // No instance has claimed this key in the fresh folder, so there is no listener. The test also
    // fails if the warning does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^the running instance does not answer")));
    QVERIFY(!orphan.handOver(QStringLiteral("/"), {}, 100));
}

void TestSingleInstance::leave(LeftOver leftOver, const SingleInstance &instance)
{
    const QString lock = instance.lockPath();
    // QVERIFY and QCOMPARE return from the function they stand in, here the lambda. A failed write
    // therefore does not stop leave(); it marks the test as failed, and leftOverLock() looks at
    // that.
    const auto write = [](const QString &path, const QByteArray &content) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
    };
    switch (leftOver) {
    case LeftOver::EmptyFile: write(lock, {}); break;
    case LeftOver::GarbledFile: write(lock, QByteArray("\x01\xfe\xff garbage\n\n\n", 17)); break;
    case LeftOver::DeadOwner: write(lock, ownerLine(pidOfEndedProcess())); break;
    // The parent of the test process is alive and is not the test itself, so a check for a running
    // process would wrongly take it for the owner.
    case LeftOver::ForeignPid: write(lock, ownerLine(::getppid())); break;
    case LeftOver::LinkToFile:
        QVERIFY(QDir().mkpath(QFileInfo(outsidePath()).path()));
        write(outsidePath(), outsideContent);
        QVERIFY(QFile::link(outsidePath(), lock));
        break;
    case LeftOver::DanglingLink:
        // Into a folder that exists, so that following the link would make the file.
        QVERIFY(QDir().mkpath(QFileInfo(outsidePath()).path()));
        // The first argument is the target, the second the link's own path. The target file is not
        // made.
        QVERIFY(QFile::link(outsidePath(), lock));
        break;
    case LeftOver::EmptyFolder: QVERIFY(QDir().mkdir(lock)); break;
    case LeftOver::FolderWithFile:
        QVERIFY(QDir().mkdir(lock));
        // The file inside keeps the folder from being removed by a plain rmdir, which works on
        // empty folders alone.
        write(lock + QStringLiteral("/kept"), outsideContent);
        break;
    case LeftOver::SilentHolder:
        // Takes the lock directly, without a listener at the socket path, so a start finds it held
        // but gets no answer.
        m_holder = std::make_unique<FileLock>(QFile::encodeName(lock).toStdString());
        QCOMPARE(m_holder->tryLock(nullptr), FileLock::Result::Taken);
        break;
    }
}

void TestSingleInstance::leftOverLock_data()
{
    QTest::addColumn<LeftOver>("leftOver");
    QTest::addColumn<Role>("role");
    QTest::addColumn<QString>("warning"); // the one warning the start gives, as a pattern; empty: none

    // A pattern whose %1 takes the description of what was found, itself a pattern: "an empty
    // folder" gives "... was an empty folder - replaced it with a new lock file".
    const QString replaced = QStringLiteral("^the single-instance lock .*\\.lock was %1 - replaced it with a new lock file$");
    // The four plain-file rows expect the primary role and no warning whatever the content: a file
    // nobody holds locked does not block a start, even when it names a live process.
    QTest::newRow("empty file") << LeftOver::EmptyFile << Role::Primary << QString();
    QTest::newRow("garbled file") << LeftOver::GarbledFile << Role::Primary << QString();
    QTest::newRow("owner ended") << LeftOver::DeadOwner << Role::Primary << QString();
    QTest::newRow("owner's number now another program's")
        << LeftOver::ForeignPid << Role::Primary << QString();
    QTest::newRow("symbolic link to a file") << LeftOver::LinkToFile << Role::Primary
                                             << replaced.arg(QStringLiteral("a symbolic link \\(.*\\)"));
    QTest::newRow("symbolic link to nothing") << LeftOver::DanglingLink << Role::Primary
                                              << replaced.arg(QStringLiteral("a symbolic link \\(.*\\)"));
    QTest::newRow("empty folder") << LeftOver::EmptyFolder << Role::Primary
                                  << replaced.arg(QStringLiteral("an empty folder"));
    QTest::newRow("folder with a file")
        << LeftOver::FolderWithFile << Role::Unguarded
        << QStringLiteral("^cannot take the single-instance lock: .*\\.lock: .* - running without it$");
    // claim() reports the secondary role without a warning. The warning about the missing answer
    // belongs to handOver().
    QTest::newRow("held by a live holder that does not answer") << LeftOver::SilentHolder << Role::Secondary
                                                                 << QString();
}

void TestSingleInstance::leftOverLock()
{
    QFETCH(LeftOver, leftOver);
    QFETCH(Role, role);
    QFETCH(QString, warning);

    SingleInstance instance(QStringLiteral("test"), m_dir->path());
    leave(leftOver, instance);
    // A failed check inside leave() returns from there alone, so without this the test would go on
    // with a wrong set-up.
    if (QTest::currentTestFailed())
        return;
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    // Any warning with text now fails the test, except those announced with ignoreMessage(), which
    // is consulted first. This holds to the end of the function, so the later claims and
    // hand-overs are covered too.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    QCOMPARE(instance.claim(), role);

    // Whatever lay outside the runtime folder is as it was: a link's target
    // keeps its content, and one that did not exist was not made.
    QFileInfo outside(outsidePath());
    if (leftOver == LeftOver::LinkToFile) {
        QFile file(outsidePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), outsideContent);
    } else {
        // For the dangling link this shows that claim() did not create the target by opening the
        // lock path through the link.
        QVERIFY2(!outside.exists(), qPrintable(outsidePath()));
    }

    switch (role) {
    case Role::Primary: {
        const QFileInfo lock(instance.lockPath());
        // isFile() follows links and would accept a link to a file, hence the second condition.
        QVERIFY(lock.isFile() && !lock.isSymLink());
        // The guard works again: a later start hands over to this one.
        QSignalSpy secondStart(&instance, &SingleInstance::secondStart);
        SingleInstance later(QStringLiteral("test"), m_dir->path());
        QCOMPARE(later.claim(), Role::Secondary);
        QVERIFY(later.handOver(QStringLiteral("/"), {}));
        QTRY_COMPARE(secondStart.size(), 1);
        break;
    }
    case Role::Unguarded: {
        // The folder and what it holds are left alone.
        QFile kept(instance.lockPath() + QStringLiteral("/kept"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), outsideContent);
        break;
    }
    case Role::Secondary:
        // The holder is alive, so its lock is not taken; nobody answers.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^the running instance does not answer")));
        // The warning is announced just above because failOnWarning() is still in force.
        QVERIFY(!instance.handOver(QStringLiteral("/"), {}, 100));
        break;
    }
}

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
