// Crash safety of what the program writes to disk: a child process (this
// test program, started in a child mode) writes continuously and prints each
// write that was acknowledged; it is killed with SIGKILL at a random moment,
// many times over. After every kill the data must open, every stored list must
// parse, and every acknowledged write must be there.
//
//   PELMAR_KILL_SEED  seed of the random kill points (printed on failure)
//   PELMAR_KILL_RUNS  number of kills per store (default 200)
#include "device/sim/FirmwareProtocol.h"
#include "device/sim/MouseFirmware.h"
#include "device/sim/MouseMemoryFile.h"
#include "device/sim/StoredSettings.h"
#include "session/MacroStore.h"
#include "session/ProfileStore.h"
#include "session/StoredJsonList.h"
#include "storage/KeyValueStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>

using namespace pelmar;

namespace {

const QString deviceName = QStringLiteral("USB DONGLE");
constexpr int keptMacros = 8;
// A mouse writer that finds the memory file locked for the whole lock time-out.
constexpr int lockedOutExitCode = 3;

// A write's place in the whole sequence: later runs and later writes are larger.
qint64 sequence(int run, int write)
{
    return qint64(run) * 1000000 + write;
}

QString tagOf(qint64 seq)
{
    return QStringLiteral("w%1").arg(seq);
}

qint64 seqOf(const QString &tag)
{
    return tag.startsWith(QLatin1Char('w')) ? tag.mid(1).toLongLong() : -1;
}

// Values of varying size, so kills land in writes of different lengths.
QString valueFor(qint64 seq)
{
    return QStringLiteral("value-%1-").arg(seq).repeated(1 + int(seq % 97));
}

void acknowledge(const char *kind, qint64 seq)
{
    std::printf("%s %lld\n", kind, static_cast<long long>(seq));
    std::fflush(stdout);
}

// Child: writes to the key-value store through the profile and macro stores
// and directly, forever. A write counts as acknowledged once it reads back.
int storeWriter(const QString &dir, int run)
{
    KeyValueStore storage(dir);
    if (!storage.isOpen())
        return 1;
    ProfileStore profiles(storage);
    profiles.initProfiles(deviceName);
    MacroStore macros(storage);
    macros.initMacro(deviceName);

    for (int write = 1;; ++write) {
        const qint64 seq = sequence(run, write);
        const QString tag = tagOf(seq);
        switch (write % 3) {
        case 0:
            if (storage.setItem(tag, valueFor(seq)))
                acknowledge("kv", seq);
            break;
        case 1:
            profiles.renameProfile(0, tag);
            if (storage.getItem(profiles.storageKey()).value_or(QString()).contains(tag))
                acknowledge("profile", seq);
            break;
        case 2: {
            MacroRecord macro;
            macro.name = tag;
            macros.setMacroList([&macro](const MacroList &list) {
                MacroList next = list.mid(qMax<qsizetype>(0, list.size() - keptMacros + 1));
                next.append(macro);
                return next;
            });
            if (storage.getItem(macros.storageKey()).value_or(QString()).contains(tag))
                acknowledge("macro", seq);
            break;
        }
        }
    }
}

// Child: drives a simulated mouse kept in `path` with button-table and
// settings writes, each carrying its sequence number in its bytes.
int mouseWriter(const QString &path, int run)
{
    using namespace pelmar::sim;
    // Said apart from other failures: a lock left behind by a killed writer
    // must not keep this one out. Nobody else writes the file, so a lock held
    // now can only be abandoned, and the memory file must take it over.
    if (QFileInfo::exists(path)) {
        std::optional<MouseMemory> current = MouseMemoryFile(path).load(nullptr);
        QString lockError;
        if (current && !MouseMemoryFile(path).update(*current, [](MouseMemory &) {}, &lockError))
            return lockedOutExitCode;
    }
    MouseFirmware firmware(SimulatedMousePreset::cable());
    QString error;
    if (!firmware.attachStorage(path, &error))
        return 1;
    const MouseMemoryFile file(path);
    for (int write = 1;; ++write) {
        const qint64 seq = sequence(run, write);
        QByteArray frame(reportSize, '\0');
        if (write % 2) {
            const QByteArray header("\x55\x09\xa5\x22\x2c\x00\x00\x00", 8);
            frame.replace(0, header.size(), header);
            for (int i = 0; i < 8; ++i)
                frame[keyTableWriteFirstByte + i] = char((seq >> (8 * i)) & 0xFF);
        } else {
            const QByteArray header("\x55\x0f\xae\x0a\x2f\x01\x01\x01\x00", 9);
            frame.replace(0, header.size(), header);
            // The first four DPI values carry the sequence number.
            for (int i = 0; i < 8; ++i)
                frame[settings::dpiValues + i] = char((seq >> (8 * i)) & 0xFF);
        }
        firmware.receiveFrame(frame);
        if (!firmware.protocolErrors().isEmpty())
            return 1;
        const std::optional<MouseMemory> stored = file.load(&error);
        if (!stored)
            continue;
        if (write % 2 && stored->buttonTable == firmware.memory().buttonTable)
            acknowledge("buttons", seq);
        else if (!(write % 2) && stored->settingsBlock == firmware.memory().settingsBlock)
            acknowledge("settings", seq);
    }
}

qint64 littleEndian(const QByteArray &bytes, int first)
{
    qint64 value = 0;
    for (int i = 0; i < 8; ++i)
        value |= qint64(quint8(bytes.at(first + i))) << (8 * i);
    return value;
}

// The acknowledgements a killed child printed, by kind; the last one of each.
struct Acknowledged
{
    QMultiHash<QString, qint64> all;
    QHash<QString, qint64> last;

    void read(QProcess &child, QByteArray &pending)
    {
        pending += child.readAllStandardOutput();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> fields = pending.left(end).split(' ');
            pending.remove(0, end + 1);
            if (fields.size() != 2)
                continue;
            const QString kind = QString::fromLatin1(fields.at(0));
            const qint64 seq = fields.at(1).toLongLong();
            all.insert(kind, seq);
            last.insert(kind, seq);
        }
    }
    qsizetype count() const { return all.size(); }
};

int envOr(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

} // namespace

class TestKillSafety : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void storeSurvivesKills();
    void mouseMemorySurvivesKills();
    void staleLockDoesNotBlockWriters();

private:
    // Starts the child `mode` `runs` times, kills it after a random number of
    // acknowledged writes and calls `check` with what it acknowledged.
    void killRepeatedly(const QString &mode, const QString &target,
                        const std::function<void(int run, const Acknowledged &acks)> &check,
                        const std::function<void(int run)> &lockedOut = {});

    quint32 m_seed = 0;
    int m_runs = 0;
};

void TestKillSafety::initTestCase()
{
    m_seed = quint32(envOr("PELMAR_KILL_SEED", 20261215));
    m_runs = envOr("PELMAR_KILL_RUNS", 200);
    qInfo("kill seed %u, %d runs per store (PELMAR_KILL_SEED, PELMAR_KILL_RUNS)", m_seed, m_runs);
}

void TestKillSafety::killRepeatedly(const QString &mode, const QString &target,
                                    const std::function<void(int, const Acknowledged &)> &check,
                                    const std::function<void(int)> &lockedOut)
{
    QRandomGenerator random(m_seed);
    for (int run = 1; run <= m_runs; ++run) {
        // Mostly early kills (start-up and first writes are the fragile part),
        // now and then after a longer stretch.
        const int killAfter = random.bounded(8) == 0 ? int(random.bounded(20, 120)) : int(random.bounded(0, 12));
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {mode, target, QString::number(run)});
        QVERIFY2(child.waitForStarted(), qPrintable(QStringLiteral("seed %1 run %2").arg(m_seed).arg(run)));

        Acknowledged acks;
        QByteArray pending;
        const bool reached = QTest::qWaitFor([&] {
            acks.read(child, pending);
            return acks.count() >= killAfter || child.state() == QProcess::NotRunning;
        }, 30000);
        if (child.state() != QProcess::NotRunning) {
            child.kill(); // SIGKILL: no destructor, no flush, no unlock
            QVERIFY(child.waitForFinished(10000));
        }
        acks.read(child, pending);
        if (lockedOut && child.exitStatus() == QProcess::NormalExit && child.exitCode() == lockedOutExitCode) {
            lockedOut(run);
            if (QTest::currentTestFailed())
                return;
            continue;
        }
        QVERIFY2(reached && child.exitStatus() == QProcess::CrashExit,
                 qPrintable(QStringLiteral("seed %1 run %2: the writer stopped by itself (exit code %3) after %4 writes")
                                .arg(m_seed).arg(run).arg(child.exitCode()).arg(acks.count())));
        check(run, acks);
        if (QTest::currentTestFailed()) {
            qWarning("failed with PELMAR_KILL_SEED=%u at run %d (killed after %d acknowledged writes)", m_seed, run,
                     killAfter);
            return;
        }
    }
}

void TestKillSafety::storeSurvivesKills()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QHash<qint64, bool> everyValue; // every acknowledged direct write of every run
    qint64 lastProfile = -1;
    qint64 lastMacro = -1;

    killRepeatedly(QStringLiteral("--store-writer"), dir.path(), [&](int run, const Acknowledged &acks) {
        const QString where = QStringLiteral("seed %1 run %2").arg(m_seed).arg(run);
        for (qint64 seq : acks.all.values(QStringLiteral("kv")))
            everyValue.insert(seq, true);
        lastProfile = acks.last.value(QStringLiteral("profile"), lastProfile);
        lastMacro = acks.last.value(QStringLiteral("macro"), lastMacro);

        KeyValueStore storage(dir.path());
        QVERIFY2(storage.isOpen(), qPrintable(where + QStringLiteral(": ") + storage.lastError()));
        QVERIFY2(storage.quarantinedPath().isEmpty(), qPrintable(where + QStringLiteral(": store was set aside")));

        // Both lists parse as they are (a failed load would move the text aside).
        const auto profiles = StoredJsonList(storage, ProfileStore::storageKeyPrefix + deviceName).load();
        QVERIFY2(profiles && !profiles->empty(), qPrintable(where + QStringLiteral(": profile list unreadable")));
        ProfileStore profileStore(storage);
        profileStore.initProfiles(deviceName);
        QVERIFY2(seqOf(profileStore.profiles().value(0).name()) >= lastProfile,
                 qPrintable(where + QStringLiteral(": profile name %1, acknowledged %2")
                                       .arg(profileStore.profiles().value(0).name()).arg(tagOf(lastProfile))));

        if (lastMacro >= 0) {
            MacroStore macroStore(storage);
            const MacroList macros = macroStore.initMacro(deviceName);
            QVERIFY2(!macros.isEmpty(), qPrintable(where + QStringLiteral(": macro list unreadable")));
            QVERIFY2(seqOf(macros.constLast().name) >= lastMacro,
                     qPrintable(where + QStringLiteral(": last macro %1, acknowledged %2")
                                           .arg(macros.constLast().name, tagOf(lastMacro))));
        }
        for (qint64 seq : acks.all.values(QStringLiteral("kv"))) {
            QVERIFY2(storage.getItem(tagOf(seq)) == valueFor(seq),
                     qPrintable(where + QStringLiteral(": acknowledged %1 missing").arg(tagOf(seq))));
        }
    });
    if (QTest::currentTestFailed())
        return;

    // Nothing acknowledged in any earlier run was lost later either.
    KeyValueStore storage(dir.path());
    for (auto it = everyValue.cbegin(); it != everyValue.cend(); ++it)
        QVERIFY2(storage.getItem(tagOf(it.key())) == valueFor(it.key()), qPrintable(tagOf(it.key())));
    QVERIFY(!everyValue.isEmpty());
}

void TestKillSafety::mouseMemorySurvivesKills()
{
    using namespace pelmar::sim;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("simulated-mouse.json"));
    qint64 lastButtons = -1;
    qint64 lastSettings = -1;
    // A writer killed while it takes the lock can leave an empty lock file;
    // the next writer must recognise it as abandoned rather than be kept out.
    const auto lockedOut = [&](int run) {
        QFAIL(qPrintable(QStringLiteral("seed %1 run %2: the memory file stayed locked after the writer "
                                        "before was killed").arg(m_seed).arg(run)));
    };
    killRepeatedly(QStringLiteral("--mouse-writer"), path, [&](int run, const Acknowledged &acks) {
        const QString where = QStringLiteral("seed %1 run %2").arg(m_seed).arg(run);
        lastButtons = acks.last.value(QStringLiteral("buttons"), lastButtons);
        lastSettings = acks.last.value(QStringLiteral("settings"), lastSettings);

        QString error;
        const std::optional<MouseMemory> memory = MouseMemoryFile(path).load(&error);
        QVERIFY2(memory, qPrintable(where + QStringLiteral(": memory file unreadable: ") + error));
        // The newest write there is at least the last acknowledged one, and one of ours.
        const qint64 newest = sequence(run + 1, 0);
        const qint64 buttons = littleEndian(memory->buttonTable, 0);
        QVERIFY2(lastButtons < 0 || (buttons >= lastButtons && buttons < newest),
                 qPrintable(where + QStringLiteral(": button table write %1 lost").arg(lastButtons)));
        if (lastSettings >= 0) {
            QVERIFY2(memory->settingsBlock, qPrintable(where + QStringLiteral(": settings lost")));
            const QByteArray block = *memory->settingsBlock;
            const qint64 settingsSeq = littleEndian(block, settings::dpiValues - settingsBegin);
            QVERIFY2(settingsSeq >= lastSettings && settingsSeq < newest,
                     qPrintable(where + QStringLiteral(": settings write %1 lost").arg(lastSettings)));
        }
        // Nothing was found damaged and moved aside.
        const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("*.corrupt-*")});
        QVERIFY2(aside.isEmpty(), qPrintable(where + QStringLiteral(": ") + aside.join(QLatin1Char(' '))));
    }, lockedOut);
    QVERIFY(lastButtons >= 0);
}

void TestKillSafety::staleLockDoesNotBlockWriters()
{
    // What a writer killed between creating the lock file and writing its
    // owner into it leaves behind: an empty lock file.
    using namespace pelmar::sim;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("simulated-mouse.json"));
    {
        MouseFirmware first(SimulatedMousePreset::cable());
        QString error;
        QVERIFY2(first.attachStorage(path, &error), qPrintable(error));
    }
    QFile lock(path + QStringLiteral(".lock"));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.close();

    MouseMemory memory = *MouseMemoryFile(path).load(nullptr);
    QString error;
    const bool stored = MouseMemoryFile(path).update(memory, [](MouseMemory &m) { m.batteryLevel = 42; }, &error);
    QVERIFY2(stored, qPrintable(error));
    QCOMPARE(MouseMemoryFile(path).load(nullptr)->batteryLevel, 42);
}

int main(int argc, char **argv)
{
    if (argc == 4 && (qstrcmp(argv[1], "--store-writer") == 0 || qstrcmp(argv[1], "--mouse-writer") == 0)) {
        QCoreApplication app(argc, argv);
        const QString target = QString::fromLocal8Bit(argv[2]);
        const int run = QByteArray(argv[3]).toInt();
        return qstrcmp(argv[1], "--store-writer") == 0 ? storeWriter(target, run) : mouseWriter(target, run);
    }
    // Kills, not power cuts, are tested here, so the durable syncs of every
    // write need no real disk; on one they would take most of the time.
    if (QFileInfo(QStringLiteral("/dev/shm")).isWritable() && qEnvironmentVariableIsEmpty("PELMAR_KILL_ON_DISK"))
        qputenv("TMPDIR", "/dev/shm");
    QCoreApplication app(argc, argv);
    TestKillSafety test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_killsafety.moc"
