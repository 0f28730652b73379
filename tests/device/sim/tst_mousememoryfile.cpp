// The simulated mouse keeps its memory in a file, as a real mouse keeps its
// settings: round trip, unknown members, damaged files and two processes.
#include "FirmwareRig.h"

#include "common/DataPaths.h"
#include "device/sim/MouseMemoryFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

using namespace pelmar;
using namespace pelmar::sim;

// Checks that the simulated mouse's memory file survives restarts, damage and competing writers.
// Most tests prepare a file under a path from freshPath(), let MouseFirmware::attachStorage() or
// MouseMemoryFile work on it, and then load it again to see what is really on disk. The tests
// share one temporary folder but no file, since the counter gives each call a new name. The last
// test runs two helper processes against the same file while this process reads it.
class TestMouseMemoryFile : public QObject
{
    Q_OBJECT

private slots:
    void defaultPathIsInTheDataFolder();
    void memorySurvivesARestart();
    void unknownMembersAreKept();
    void damagedFileIsMovedAside_data();
    void damagedFileIsMovedAside();
    void abandonedLockFileIsStale_data();
    void abandonedLockFileIsStale();
    void badMembersAreRefused_data();
    void badMembersAreRefused();
    void twoProcessesWritingAtOnceLoseNothing();

private:
    // Gives a name that has not been used in this run, also across data rows. It does not create
    // the file, so a test can start with none.
    QString freshPath()
    {
        return m_dir.filePath(QStringLiteral("mouse-%1.json").arg(++m_files));
    }

    QTemporaryDir m_dir;
    int m_files = 0;
};

void TestMouseMemoryFile::defaultPathIsInTheDataFolder()
{
    QCOMPARE(MouseMemoryFile::defaultPath(QStringLiteral("dongle")),
             dataDirectory() + QStringLiteral("/simulated-mouse-dongle.json"));
}

// The inner block is the first run of the mouse. Its rig is gone before the second one attaches,
// so whatever the second one knows comes from the file.
void TestMouseMemoryFile::memorySurvivesARestart()
{
    const QString path = freshPath();
    QByteArray bank;
    {
        FirmwareRig rig;
        QString error;
        QVERIFY2(rig.firmware->attachStorage(path, &error), qPrintable(error));
        // Attaching writes the file at once, before any command has changed the memory.
        QVERIFY(QFile::exists(path));
        QByteArray reply;
        SettingsFrame settings;
        settings.dpi[0] = 1234;
        EXCHANGE(rig, settings.data(), reply);
        QByteArray keys = fromFrame({0, 85, 9, 165, 34, 44, 0, 0, 0});
        keys[8] = char(16);
        EXCHANGE(rig, keys, reply);
        EXCHANGE(rig, fromFrame({0, 85, 13, 0, 124, 56, 0, 0, 0, 68, 0}), reply);
        EXCHANGE(rig, fromFrame({0, 85, 16, 165, 34, 0, 0, 0, 5}), reply);
        QVERIFY(rig.firmware->setFirmwareVersion(QStringLiteral("2.0.1")));
        rig.firmware->changeBattery(37, true);
        // Copied out here because the first firmware ends with this block.
        bank = rig.firmware->macroBank();
    }

    FirmwareRig rig;
    QString error;
    QVERIFY(rig.firmware->attachStorage(path, &error));
    QCOMPARE(rig.firmware->settings()->dpi_values[0], 1234);
    QCOMPARE(at(rig.firmware->buttonTable(), 0), 16);
    QCOMPARE(rig.firmware->macroBank(), bank);
    QCOMPARE(rig.firmware->batteryLevel(), 37);
    QVERIFY(rig.firmware->isCharging());
    QByteArray reply;
    EXCHANGE(rig, fromFrame({0, 85, 3}), reply);
    QCOMPARE(reply.mid(23, 3), QByteArray("201"));
}

void TestMouseMemoryFile::unknownMembersAreKept()
{
    const QString path = freshPath();
    auto json = MouseMemory::factoryNew(QStringLiteral("1.0.3")).toJson();
    json["serviceNote"] = "keep me";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(json.dump()));
    // Closing flushes the text to disk before the firmware opens the same path.
    file.close();

    MouseFirmware firmware(SimulatedMousePreset::cable());
    QString error;
    QVERIFY(firmware.attachStorage(path, &error));
    // Handed over directly, without a device or event loop. The load below follows at once, so the
    // change has to be on disk when receiveFrame() returns.
    firmware.receiveFrame(SettingsFrame().data());

    const auto stored = MouseMemoryFile(path).load(&error);
    QVERIFY2(stored, qPrintable(error));
    QVERIFY(stored->settingsBlock);
    QCOMPARE(stored->toJson()["serviceNote"].get<std::string>(), std::string("keep me"));
}

void TestMouseMemoryFile::damagedFileIsMovedAside_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not JSON") << QByteArray("{ not json");
    // Well-formed JSON with balanced brackets; the depth is the problem, and it sits in a member
    // the program does not know.
    QTest::newRow("nested 50000 deep") << QByteArray(R"({"unknown":)") + QByteArray(50000, '[') + QByteArray(50000, ']') + "}";
    // The length 10 keeps the bytes after the NUL. A reader that stopped at the NUL would see a
    // valid empty object.
    QTest::newRow("NUL and garbage after") << QByteArray("{}\0garbage", 10);
}

void TestMouseMemoryFile::damagedFileIsMovedAside()
{
    QFETCH(QByteArray, content);
    const QString path = freshPath();
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    MouseFirmware firmware(SimulatedMousePreset::dongle());
    QString error;
    // Damage is no reason to fail: the mouse starts factory-new, and a valid file takes the place
    // of the old one.
    QVERIFY(firmware.attachStorage(path, &error));
    QVERIFY(!firmware.settings());
    QVERIFY(MouseMemoryFile(path).load(&error));

    const QFileInfo info(path);
    const QStringList aside = info.dir().entryList({info.fileName() + QStringLiteral(".corrupt-*")});
    QCOMPARE(aside.size(), 1);
    QFile kept(info.dir().filePath(aside[0]));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // The damaged file is renamed with its content unchanged, so nothing in it is lost to the
    // user.
    QCOMPARE(kept.readAll(), content);
}

void TestMouseMemoryFile::abandonedLockFileIsStale_data()
{
    QTest::addColumn<QByteArray>("lockContent");
    QTest::addColumn<bool>("readable");
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("garbage") << QByteArray("\x01\x02not a lock") << true;
    QTest::newRow("unreadable") << QByteArray("12345\npelmarctl\nhost\n") << false;
}

void TestMouseMemoryFile::abandonedLockFileIsStale()
{
    QFETCH(QByteArray, lockContent);
    QFETCH(bool, readable);
    const QString path = freshPath();
    // What a process killed between creating the lock file and writing its
    // name into it leaves behind, found a while later.
    if (!readable && ::geteuid() == 0)
        QSKIP("root can read a file without read permission");
    QFile lock(path + QStringLiteral(".lock"));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write(lockContent);
    // Has to come before setFileTime(): bytes still in the buffer would be written at close and
    // set the modification time back to now.
    QVERIFY(lock.flush());
    QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    lock.close();
    // With write permission alone the lock's content cannot be read, so its text is no help in
    // deciding whether it is stale.
    if (!readable)
        QVERIFY(lock.setPermissions(QFileDevice::WriteOwner));

    MouseMemory memory = MouseMemory::factoryNew(QStringLiteral("1.0.0"));
    QString error;
    QVERIFY2(MouseMemoryFile(path).update(memory, [](MouseMemory &m) { m.batteryLevel = 42; }, &error),
             qPrintable(error));
    QCOMPARE(MouseMemoryFile(path).load(&error)->batteryLevel, 42);
    // The update has to remove the lock when done, or the next writer would find it in its way.
    QVERIFY(!QFile::exists(path + QStringLiteral(".lock")));
}

void TestMouseMemoryFile::badMembersAreRefused_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("value"); // JSON text
    QTest::addColumn<QString>("reason");
    QTest::newRow("version") << "firmwareVersion" << "\"1.0\"" << "firmwareVersion";
    QTest::newRow("battery") << "batteryLevel" << "300" << "batteryLevel";
    // Valid hex, but two bytes are far too short for a settings block.
    QTest::newRow("settings length") << "settingsBlock" << "\"ffff\"" << "settingsBlock";
    // Eighty characters are the right length for 40 bytes in hex, so the digits alone are wrong.
    QTest::newRow("buttons not hex") << "buttonTable" << QString(QStringLiteral("\"") + QString(80, u'z') + u'"')
                                     << "buttonTable";
    QTest::newRow("macro bank missing") << "macroBank" << "null" << "macroBank";
}

// Replaces one member of an otherwise valid factory memory. The error has to name that member,
// which shows that the refusal came from it.
void TestMouseMemoryFile::badMembersAreRefused()
{
    QFETCH(QString, member);
    QFETCH(QString, value);
    QFETCH(QString, reason);
    auto json = MouseMemory::factoryNew(QStringLiteral("1.0.3")).toJson();
    json[member.toStdString()] = nlohmann::ordered_json::parse(value.toStdString());
    QString error;
    QVERIFY(!MouseMemory::fromJson(json, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
}

void TestMouseMemoryFile::twoProcessesWritingAtOnceLoseNothing()
{
    const QString path = freshPath();
    // The final count is also used as a button byte, so it has to stay below 256 to be told apart:
    // 300 would be stored as 44.
    constexpr int writes = 150;
    QProcess settingsWriter;
    QProcess buttonsWriter;
    settingsWriter.start(QStringLiteral(SIM_MEMORY_WRITER),
                         {path, QStringLiteral("settings"), QString::number(writes)});
    buttonsWriter.start(QStringLiteral(SIM_MEMORY_WRITER),
                        {path, QStringLiteral("buttons"), QString::number(writes)});
    QVERIFY(settingsWriter.waitForStarted());
    QVERIFY(buttonsWriter.waitForStarted());

    // Whatever moment a reader looks, it finds a whole file.
    int readsWhileWriting = 0;
    while (settingsWriter.state() != QProcess::NotRunning || buttonsWriter.state() != QProcess::NotRunning) {
        QString error;
        const auto seen = MouseMemoryFile(path).load(&error);
        // An empty result without an error means the file does not exist yet, which is fine until
        // the first write. A half-written file would give an error.
        QVERIFY2(seen || error.isEmpty(), qPrintable(error));
        ++readsWhileWriting;
        // Waits up to 1 ms and also lets QProcess notice the exit; no event loop runs here, so
        // state() would not change otherwise.
        settingsWriter.waitForFinished(1);
        buttonsWriter.waitForFinished(1);
    }
    // If both writers had ended before the first look, the loop would have proved nothing.
    QVERIFY(readsWhileWriting > 0);
    QCOMPARE(settingsWriter.exitCode(), 0);
    QCOMPARE(buttonsWriter.exitCode(), 0);

    QString error;
    const auto stored = MouseMemoryFile(path).load(&error);
    QVERIFY2(stored, qPrintable(error));
    QVERIFY(stored->settingsBlock);
    // The writers change different parts of the same file. If one wrote back an old copy of the
    // whole memory, the other's last value, 1150 here or the bytes of 150 below, could be missing.
    QCOMPARE(StoredSettings::decode(*stored->settingsBlock).dpi_values[0], 1000 + writes);
    QCOMPARE(stored->buttonTable, QByteArray(buttonTableSize, char(writes)));
}

QTEST_GUILESS_MAIN(TestMouseMemoryFile)
#include "tst_mousememoryfile.moc"
