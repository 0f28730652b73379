/*
 * Starts the built program as separate child processes and judges them by exit code, standard
 * output and log lines on standard error. init() gives each test fresh runtime and data folders,
 * start() points a child at them through its environment, and cleanup() kills whatever is still
 * running in m_running. A process that has to stay alive during a test goes into m_running, while
 * a short-lived one stays local and is waited for. Reading standard error empties it, so tests
 * that poll a running process go through errors(), which keeps the whole log.
 */
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// What a start may find where the single-instance lock goes.
enum class LockLeftOver { EmptyFile, GarbledFile, LinkElsewhere, FolderWithFile };

} // namespace

// Test data columns store their values by meta type, so the enum must be declared as one. The
// macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(LockLeftOver)

// The real executable, started the way a user starts it, several at once.
class TestHostProcess : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void printsVersion();
    void helpListsOptions();
    void unknownOptionFails();
    void secondStartHandsOverAndEnds();
    void crashedInstanceDoesNotBlockTheNext();
    void leftOverLockDoesNotBlockTheStart_data();
    void leftOverLockDoesNotBlockTheStart();
    void reportsFirstFrame();

private:
    // A process of the program sharing this test's runtime and data folders.
    std::unique_ptr<QProcess> start(const QStringList &arguments = {}, const QStringList &extraEnvironment = {});
    // Everything the process wrote to standard error so far.
    QByteArray &errors(QProcess *process);

    // Both folders are replaced in init(), which deletes those of the test before, so no lock,
    // socket or stored setting passes from one test to the next.
    std::unique_ptr<QTemporaryDir> m_runtimeDir;
    std::unique_ptr<QTemporaryDir> m_dataDir;
    // Keyed by address, so it must be emptied together with m_running: a later process could be
    // allocated at the same address and inherit an old log.
    std::map<QProcess *, QByteArray> m_errors;
    // Owns the long-running processes. Tests keep raw pointers into it, which stay valid when the
    // vector grows because only the unique_ptr objects move.
    std::vector<std::unique_ptr<QProcess>> m_running;
};

void TestHostProcess::init()
{
    m_runtimeDir = std::make_unique<QTemporaryDir>();
    m_dataDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_runtimeDir->isValid() && m_dataDir->isValid());
    // A runtime folder is expected to be accessible to its owner only, so the mode is set
    // explicitly.
    QVERIFY(QFile::setPermissions(m_runtimeDir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// Qt Test calls this after a failed check too. A failing QVERIFY returns from the test early, so
// tests leave ending their long-running processes to this method.
void TestHostProcess::cleanup()
{
    for (auto &process : m_running) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            // kill() only requests the end. Waiting makes sure the process is gone before its
            // QProcess is destroyed and the next init() removes its folders.
            process->waitForFinished();
        }
    }
    m_running.clear();
    m_errors.clear();
}

std::unique_ptr<QProcess> TestHostProcess::start(const QStringList &arguments, const QStringList &extraEnvironment)
{
    auto process = std::make_unique<QProcess>();
    // Starts from the inherited environment so that library paths and the like survive. Later
    // inserts replace earlier ones, so extraEnvironment can override the fixed values too.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtimeDir->path());
    environment.insert(QStringLiteral("PELMAR_DATA_DIR"), m_dataDir->path());
    // Lets the windowed program run where there is no display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("pelmar.*=true"));
    // Entries have the form NAME=value and are cut at the first equals sign only: "A=b=c" sets A
    // to "b=c".
    for (const QString &variable : extraEnvironment)
        environment.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(m_dataDir->path());
    // Returns before the child is up, so callers must wait for its end or for a log line before
    // they check anything.
    process->start(QStringLiteral(PELMAR_EXECUTABLE), arguments);
    return process;
}

QByteArray &TestHostProcess::errors(QProcess *process)
{
    // Appends what arrived since the last call and returns the whole log. A line split over two
    // reads is therefore still found, and repeated polling loses nothing.
    return m_errors[process] += process->readAllStandardError();
}

void TestHostProcess::printsVersion()
{
    auto process = start({QStringLiteral("--version")});
    QVERIFY(process->waitForFinished(30000));
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), 0);
    QCOMPARE(process->readAllStandardOutput().trimmed(), QByteArray("Pelmar 1.3.1"));
}

void TestHostProcess::helpListsOptions()
{
    auto process = start({QStringLiteral("--help")});
    QVERIFY(process->waitForFinished(30000));
    QCOMPARE(process->exitCode(), 0);
    const QByteArray help = process->readAllStandardOutput();
    for (const char *option : {"--help", "--version", "--demo"})
        QVERIFY2(help.contains(option), help.constData());
}

void TestHostProcess::unknownOptionFails()
{
    auto process = start({QStringLiteral("--no-such-option")});
    QVERIFY(process->waitForFinished(30000));
    QCOMPARE(process->exitCode(), 1);
    QVERIFY(process->readAllStandardError().contains("no-such-option"));

    // A demo model that does not exist is refused, naming the ones that do.
    auto model = start({QStringLiteral("--demo=nosuch")});
    QVERIFY(model->waitForFinished(30000));
    QCOMPARE(model->exitCode(), 1);
    const QByteArray error = model->readAllStandardError();
    QVERIFY2(error.contains("nosuch") && error.contains("full") && error.contains("r4"), error.constData());
}

void TestHostProcess::secondStartHandsOverAndEnds()
{
    QProcess *first = m_running.emplace_back(start({QStringLiteral("--demo")})).get();
    // The first process must be listening before the second starts, otherwise the two would race
    // for the role of the first instance.
    QTRY_VERIFY_WITH_TIMEOUT(errors(first).contains("single instance: listening"), 30000);

    auto second = start({QStringLiteral("--demo"), QStringLiteral("some argument")});
    QVERIFY(second->waitForFinished(30000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    const QByteArray secondErrors = second->readAllStandardError();
    QVERIFY2(!secondErrors.contains("listening"), secondErrors.constData());

    QTRY_VERIFY_WITH_TIMEOUT(errors(first).contains("main window activated"), 30000);
    QCOMPARE(first->state(), QProcess::Running);

    // Each later start is handed over.
    auto third = start();
    QVERIFY(third->waitForFinished(30000));
    QCOMPARE(third->exitCode(), 0);
    // The count runs over the whole collected log: one activation from the second start plus one
    // from the third makes 2.
    QTRY_COMPARE_WITH_TIMEOUT(errors(first).count("main window activated"), 2, 30000);
}

void TestHostProcess::crashedInstanceDoesNotBlockTheNext()
{
    QProcess *crashed = m_running.emplace_back(start()).get();
    QTRY_VERIFY_WITH_TIMEOUT(errors(crashed).contains("single instance: listening"), 30000);
    crashed->kill(); // leaves its lock and socket files behind
    // The next start has to meet the files of a process that is gone, not of one that is still
    // ending.
    QVERIFY(crashed->waitForFinished(30000));

    QProcess *next = m_running.emplace_back(start()).get();
    QTRY_VERIFY_WITH_TIMEOUT(errors(next).contains("single instance: listening"), 30000);
    QCOMPARE(next->state(), QProcess::Running);
}

void TestHostProcess::leftOverLockDoesNotBlockTheStart_data()
{
    QTest::addColumn<LockLeftOver>("leftOver");
    QTest::addColumn<QByteArray>("logged"); // what the start says about it; empty: nothing
    QTest::addColumn<bool>("guarded");      // a later start hands over to it

    QTest::newRow("empty file") << LockLeftOver::EmptyFile << QByteArray() << true;
    QTest::newRow("garbled file") << LockLeftOver::GarbledFile << QByteArray() << true;
    QTest::newRow("symbolic link elsewhere")
        << LockLeftOver::LinkElsewhere << QByteArray("was a symbolic link (what it points to is left alone)") << true;
    QTest::newRow("folder with a file") << LockLeftOver::FolderWithFile << QByteArray("- running without it")
                                        << false;
}

void TestHostProcess::leftOverLockDoesNotBlockTheStart()
{
    QFETCH(LockLeftOver, leftOver);
    QFETCH(QByteArray, logged);
    QFETCH(bool, guarded);

    // The name must match the one the program uses, user id included: for user 1000 it is
    // "io.pelmar.Pelmar-1000.lock". With another name the program would never meet the planted
    // item.
    const QString lock = QDir(m_runtimeDir->path()).filePath(QStringLiteral("io.pelmar.Pelmar-%1.lock").arg(::getuid()));
    const QString elsewhere = m_dataDir->filePath(QStringLiteral("elsewhere"));
    const QByteArray elsewhereContent("someone else's file\n");
    // Picks the file to write: one inside the folder that takes the lock's place, the target of
    // the link, or the lock itself. The same object is reopened at the end to check the content.
    QFile file(leftOver == LockLeftOver::FolderWithFile ? lock + QStringLiteral("/kept")
               : leftOver == LockLeftOver::LinkElsewhere ? elsewhere
                                                         : lock);
    if (leftOver == LockLeftOver::FolderWithFile)
        QVERIFY(QDir().mkdir(lock));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(leftOver == LockLeftOver::EmptyFile ? QByteArray()
               : leftOver == LockLeftOver::GarbledFile ? QByteArray("\xff\xfe\n\x01")
                                                       : elsewhereContent);
    file.close();
    // Puts a link at the lock's path that points to the file just written, so writing through the
    // lock would change that file.
    if (leftOver == LockLeftOver::LinkElsewhere)
        QVERIFY(QFile::link(elsewhere, lock));

    QProcess *process = m_running.emplace_back(start({QStringLiteral("--demo")})).get();
    // An early exit ends the wait as well, so the next check fails at once and shows the log
    // instead of using up the 30 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(errors(process).contains("ms first frame") || process->state() == QProcess::NotRunning,
                             30000);
    QVERIFY2(process->state() == QProcess::Running, errors(process).constData());
    QVERIFY2(errors(process).contains(logged), errors(process).constData());
    QCOMPARE(errors(process).contains("single instance: listening"), guarded);

    // Without the guard there is no listening instance to hand over to, so a later start is tried
    // only in the guarded rows.
    if (guarded) {
        auto later = start();
        QVERIFY(later->waitForFinished(30000));
        QCOMPARE(later->exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(errors(process).contains("main window activated"), 30000);
    }
    // What lay outside the runtime folder, and in the folder, is as it was.
    if (leftOver == LockLeftOver::LinkElsewhere || leftOver == LockLeftOver::FolderWithFile) {
        // Fails if the start deleted the file, and the comparison fails if it wrote through the
        // link or emptied the file in the folder.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), elsewhereContent);
    }
}

void TestHostProcess::reportsFirstFrame()
{
    auto process = start({}, {QStringLiteral("PELMAR_REPORT_FIRST_FRAME=quit")});
    QVERIFY(process->waitForFinished(60000));
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), 0);
    const QByteArray output = process->readAllStandardOutput();
    // The multiline option lets ^ and $ match at each line, so other output may surround a line
    // such as "first frame after 412 ms".
    QVERIFY2(QRegularExpression(QStringLiteral("^first frame after \\d+ ms$"), QRegularExpression::MultilineOption)
                 .match(QString::fromUtf8(output))
                 .hasMatch(),
             output.constData());
}

// The test itself needs no GUI application object, since the windows belong to the child
// processes.
QTEST_GUILESS_MAIN(TestHostProcess)
#include "tst_hostprocess.moc"
