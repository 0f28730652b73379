// pelmarctl as a user runs it: a separate process per command, on the
// simulated mouse whose memory lives in the test's data folder.
#include "CtlRun.h"

#include "common/DataPaths.h"
#include "device/sim/FirmwareProtocol.h"
#include "device/sim/MacroImage.h"
#include "device/sim/MouseMemoryFile.h"
#include "device/sim/StoredSettings.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

using namespace pelmar;
using namespace pelmar::sim;

using Run = pelmar::test::CtlRun;

// Runs pelmarctl through run() and checks what a user or script can see: the exit status, the two
// output streams, and the memory file the simulated mouse leaves in m_data. Within a case that
// file carries the state from one process to the next, so a value set by one run and printed by
// another has really been stored. Status 0 is success, 1 means the mouse is absent or silent, 2
// means the arguments or an input file were refused. A slot ending in _data fills the table of
// rows that its namesake fetches.
class TestPelmarCtl : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function, and before each row of a data-driven one, so
    // no row sees memory left by the row before it.
    void init();

    void versionAndHelp();
    void setThenSettingsInANewProcess();
    void traceShowsEveryFrame();
    void usageErrorsWriteNothing_data();
    void usageErrorsWriteNothing();
    void listShowsTheMouse_data();
    void listShowsTheMouse();
    void infoOfCableAndReceiver_data();
    void infoOfCableAndReceiver();
    void buttonsAndReset();
    void uploadMacros();
    void badMacroFilesSendNothing_data();
    void badMacroFilesSendNothing();
    void silentMouseFailsWithTimeouts();
    void noDeviceFails_data();
    void noDeviceFails();

private:
    // extra carries environment variables for one run; silentMouseFailsWithTimeouts uses it to
    // stop the simulated mouse from answering.
    Run run(const QStringList &arguments, const QProcessEnvironment &extra = {});
    // A bare --simulate keeps its memory in the cable preset's file, so the default argument suits
    // runs that name no preset.
    QByteArray memoryFile(const QString &preset = QStringLiteral("cable")) const;

    // One folder serves the whole class and is deleted with the object; init() empties it between
    // cases.
    QTemporaryDir m_data;
};

void TestPelmarCtl::init()
{
    // Each case starts with a new mouse.
    QDir dir(m_data.path());
    // entryList gives bare file names, which dir.remove() resolves against the same folder;
    // subfolders and hidden files are not listed. If a removal fails, Qt Test skips the case
    // instead of running it on an old mouse.
    for (const QString &file : dir.entryList(QDir::Files))
        QVERIFY(dir.remove(file));
}

Run TestPelmarCtl::run(const QStringList &arguments, const QProcessEnvironment &extra)
{
    return pelmar::test::runCtl(m_data.path(), arguments, extra);
}

QByteArray TestPelmarCtl::memoryFile(const QString &preset) const
{
    QFile file(m_data.filePath(QStringLiteral("simulated-mouse-%1.json").arg(preset)));
    // A file that cannot be opened gives an empty array, just like an empty file. A caller
    // comparing two snapshots must first check that the earlier one is not empty, or two missing
    // files would pass as unchanged.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestPelmarCtl::versionAndHelp()
{
    const Run version = run({QStringLiteral("--version")});
    QCOMPARE(version.exitCode, 0);
    // The full version text is compared, so this line has to change together with the program's
    // version.
    QCOMPARE(version.out.trimmed(), QStringLiteral("pelmarctl 1.3.1"));

    const Run help = run({QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    // Each entry is looked for as plain text anywhere in the help, so order and layout are free.
    // The word itself is the failure message and tells which one is missing.
    for (const char *word : {"--simulate", "--device", "--trace", "--json", "--lang", "list", "info", "settings",
                             "set FIELD=VALUE", "buttons", "reset-buttons", "upload-macros FILE"})
        QVERIFY2(help.out.contains(QLatin1String(word)), word);
}

void TestPelmarCtl::setThenSettingsInANewProcess()
{
    // Two fields go in one command, so the check below also proves that the second assignment does
    // not undo the first.
    const Run set = run({QStringLiteral("--simulate"), QStringLiteral("set"), QStringLiteral("dpi1_value=1234"),
                         QStringLiteral("report_rate=1")});
    QCOMPARE(set.exitCode, 0);
    QVERIFY2(set.err.isEmpty(), qPrintable(set.err));

    // A new process has nothing in memory from the set command; it can know 1234 only by reading
    // it back from the simulated mouse. The settings command prints JSON even without --json.
    const Run settings = run({QStringLiteral("--simulate"), QStringLiteral("settings")});
    QCOMPARE(settings.exitCode, 0);
    const auto json = settings.json();
    QCOMPARE(json["dpi1_value"].get<int>(), 1234);
    QCOMPARE(json["report_rate"].get<int>(), 1);
    // The rest of the block is what the first read gave (the built-in settings).
    QCOMPARE(json["dpi2_value"].get<int>(), 1600);
    // dpi1_value sorts before light_mode, so light_mode can come first only if the fields keep the
    // order in which they were printed. The check guards that order, not just the presence of the
    // key.
    QCOMPARE(json.begin().key(), std::string("light_mode"));

    // And the mouse itself holds it.
    QString error;
    // Reads the file directly, without pelmarctl, so an error made the same way in its writing and
    // reading code cannot hide. settingsBlock is optional and must be checked before it is
    // dereferenced.
    const auto memory = MouseMemoryFile(m_data.filePath(QStringLiteral("simulated-mouse-cable.json"))).load(&error);
    QVERIFY2(memory && memory->settingsBlock, qPrintable(error));
    // The field names count from one and the decoded array from zero: dpi1_value is dpi_values[0].
    QCOMPARE(StoredSettings::decode(*memory->settingsBlock).dpi_values[0], 1234);
    QCOMPARE(StoredSettings::decode(*memory->settingsBlock).report_rate, 1);

    // The receiver is a mouse of its own with its own memory.
    const Run dongle = run({QStringLiteral("--simulate=dongle"), QStringLiteral("settings")});
    QCOMPARE(dongle.exitCode, 0);
    // 800 is the starting value of a mouse that was never written. Seeing 1234 here would mean
    // that the two presets share a memory file.
    QCOMPARE(dongle.json()["dpi1_value"].get<int>(), 800);
}

void TestPelmarCtl::traceShowsEveryFrame()
{
    // The trace goes to the error stream, which leaves standard output free for the command's own
    // result.
    const Run set = run({QStringLiteral("--simulate"), QStringLiteral("--trace"), QStringLiteral("set"),
                         QStringLiteral("dpi1_value=1234")});
    QCOMPARE(set.exitCode, 0);
    const QStringList lines = set.errLines();
    // Read, write, read back: three frames, three replies.
    QCOMPARE(lines.size(), 6);
    static const QRegularExpression byte(QStringLiteral("^[0-9a-f]{2}$"));
    // Even lines are frames sent and odd lines the replies, because the program waits for each
    // reply before the next frame. mid(2) drops the direction mark and its space, leaving the hex
    // bytes.
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        QCOMPARE(line.left(2), QString(i % 2 ? QStringLiteral("< ") : QStringLiteral("> ")));
        const QStringList bytes = line.mid(2).split(u' ');
        // A sent frame has one byte more than a reply: it starts with the report number 00,
        // followed by 64 bytes.
        QCOMPARE(bytes.size(), i % 2 ? 64 : 65);
        for (const QString &b : bytes)
            QVERIFY2(byte.match(b).hasMatch(), qPrintable(line));
    }
    // The first frame is the read (0e) and the third line the write (0f). The write is made from
    // the block just read, which is how set can change one field and leave the others alone.
    QVERIFY(lines[0].startsWith(QStringLiteral("> 00 55 0e a5 0b 30 01 01 01 00 00 00")));
    // dpi1_value 1234 = 0x04d2 in frame bytes 14, 15.
    QVERIFY(lines[2].startsWith(QStringLiteral("> 00 55 0f ae 0a 2f 01 01 01 00 00 04 06 03 d2 04")));
}

// Each row gives the arguments and a piece of text that the one error line must contain. The rows
// cover the command line itself, the names and ranges of fields, rules between fields, and files
// that cannot be a macro list.
void TestPelmarCtl::usageErrorsWriteNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    const QString sim = QStringLiteral("--simulate");
    const QString set = QStringLiteral("set");
    QTest::newRow("no command") << QStringList {sim} << "no command";
    QTest::newRow("unknown command") << QStringList {sim, QStringLiteral("fly")} << "unknown command";
    QTest::newRow("unknown option") << QStringList {QStringLiteral("--fast"), QStringLiteral("list")} << "fast";
    QTest::newRow("bad preset") << QStringList {QStringLiteral("--simulate=usb"), QStringLiteral("list")} << "cable, dongle, full, r4";
    QTest::newRow("bad language") << QStringList {sim, QStringLiteral("--lang"), QStringLiteral("fr"), QStringLiteral("list")}
                                  << "zh_CN or en_US";
    QTest::newRow("set nothing") << QStringList {sim, set} << "FIELD=VALUE";
    QTest::newRow("not an assignment") << QStringList {sim, set, QStringLiteral("dpi1_value")} << "FIELD=VALUE";
    QTest::newRow("unknown field") << QStringList {sim, set, QStringLiteral("colour=3")} << "unknown field";
    QTest::newRow("field not on the mouse") << QStringList {sim, set, QStringLiteral("move_light_flag=1")}
                                            << "not stored on the mouse";
    // 256 is the first value that no longer fits a byte; cut to eight bits it would become 0, a
    // value in range. The check therefore has to come before any narrowing, and the same goes for
    // -1, which would turn into 255.
    QTest::newRow("byte out of range") << QStringList {sim, set, QStringLiteral("light_mode=256")} << "0 to 255";
    QTest::newRow("negative byte") << QStringList {sim, set, QStringLiteral("sleep_light=-1")} << "0 to 255";
    QTest::newRow("not a number") << QStringList {sim, set, QStringLiteral("key_respond=fast")} << "whole number";
    // Cut to 16 bits, 70000 would become 4464, which lies within 50 to 50000, so a range check
    // made after narrowing would let it through.
    QTest::newRow("dpi out of range") << QStringList {sim, set, QStringLiteral("dpi2_value=70000")} << "50 to 50000";
    // The first assignment is valid and the second is not. Nothing may be written, so all
    // assignments have to be checked before the first write; otherwise the mouse would be left
    // with 900.
    QTest::newRow("one bad among good") << QStringList {sim, set, QStringLiteral("dpi1_value=900"),
                                                        QStringLiteral("report_rate=4")} << "0 to 3";
    // This rule ties two fields together: the chosen level must exist among the levels counted by
    // dpi_count. Neither value can be judged alone.
    QTest::newRow("level beyond the count") << QStringList {sim, set, QStringLiteral("dpi_count=3"),
                                                            QStringLiteral("dpi_index=4")} << "dpi_count";
    QTest::newRow("macro file missing") << QStringList {sim, QStringLiteral("upload-macros"), QStringLiteral("/nonexistent.json")}
                                        << "cannot read";
    QTest::newRow("arguments to list") << QStringList {sim, QStringLiteral("list"), QStringLiteral("all")} << "no arguments";
    QTest::newRow("a field given twice") << QStringList {sim, set, QStringLiteral("dpi1_value=900"),
                                                         QStringLiteral("dpi1_value=1000")} << "more than once";
    // Repeating a field is refused even when both values agree and another field stands between
    // them, so the check cannot just compare neighbours or look for conflicting values.
    QTest::newRow("a field given twice, same value") << QStringList {sim, set, QStringLiteral("lod_value=1"),
                                                                     QStringLiteral("sleep_light=5"),
                                                                     QStringLiteral("lod_value=1")} << "more than once";
    // Reading /dev/zero never reaches an end, so the kind of file has to be checked before its
    // content is read; otherwise the command would not return.
    QTest::newRow("macro file an endless device") << QStringList {sim, QStringLiteral("upload-macros"), QStringLiteral("/dev/zero")}
                                                  << "not a regular file";
    QTest::newRow("macro file a folder") << QStringList {sim, QStringLiteral("upload-macros"), QStringLiteral("/")}
                                         << "folder";
}

void TestPelmarCtl::usageErrorsWriteNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    // Writes once so that the memory file exists with a value, 1000, that differs from the
    // built-in 800. Both a stray write and a fall back to the defaults would then show as a
    // change.
    QCOMPARE(run({QStringLiteral("--simulate"), QStringLiteral("set"), QStringLiteral("dpi1_value=1000")}).exitCode, 0);
    const QByteArray before = memoryFile();
    QVERIFY(!before.isEmpty());

    // --trace puts frames on the error stream too, so the error itself is picked out by its
    // pelmarctl: prefix. Exactly one such line may appear.
    const Run bad = run(QStringList {QStringLiteral("--trace")} + arguments);
    QCOMPARE(bad.exitCode, 2);
    const QStringList errors = bad.errLines().filter(QRegularExpression(QStringLiteral("^pelmarctl: ")));
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].contains(message), qPrintable(errors[0]));
    QVERIFY(bad.out.isEmpty());
    // The whole file is compared byte for byte, so a change in a part unrelated to the arguments
    // fails as well. Below, only write frames are forbidden; a read before the refusal would be
    // accepted.
    QCOMPARE(memoryFile(), before);
    QVERIFY(bad.errLines().filter(QStringLiteral("> 00 55 0f")).isEmpty()); // no settings write on the wire
}

void TestPelmarCtl::listShowsTheMouse_data()
{
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QString>("ids");
    QTest::addColumn<QString>("name");
    // Each row pairs a preset with the USB vendor and product IDs and the product name that the
    // list must show. The receivers are listed under their own names but still with the type
    // mouse.
    QTest::newRow("cable") << "cable" << "a8a4:5a01" << "Wireless USB MOUSE";
    QTest::newRow("dongle") << "dongle" << "a8a5:5a02" << "USB DONGLE";
    QTest::newRow("full performance panel") << "full" << "3837:418d" << "K8 V2 Pro 2.4G Wireless Mouse";
    QTest::newRow("R4") << "r4" << "a8a5:5a03" << "R4 2.4G Wireless Mouse";
}

void TestPelmarCtl::listShowsTheMouse()
{
    QFETCH(QString, preset);
    QFETCH(QString, ids);
    QFETCH(QString, name);

    const Run list = run({QStringLiteral("--simulate=") + preset, QStringLiteral("list")});
    QCOMPARE(list.exitCode, 0);
    // Skipping empty parts drops the piece after the final newline, so one device gives exactly
    // one line.
    const QStringList lines = list.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].contains(ids) && lines[0].contains(name) && lines[0].endsWith(QStringLiteral("mouse")),
             qPrintable(lines[0]));

    const Run json = run({QStringLiteral("--simulate=") + preset, QStringLiteral("--json"), QStringLiteral("list")});
    QCOMPARE(json.exitCode, 0);
    const auto devices = json.json();
    QCOMPARE(devices.size(), size_t(1));
    QCOMPARE(QString::fromStdString(devices[0]["productName"].get<std::string>()), name);
    QCOMPARE(devices[0]["type"].get<std::string>(), std::string("mouse"));
    // Listing does not talk to the mouse.
    const Run traced = run({QStringLiteral("--simulate=") + preset, QStringLiteral("--trace"), QStringLiteral("list")});
    // The error stream must be completely empty: with --trace on, a single frame would put a line
    // there.
    QVERIFY(traced.err.isEmpty());
}

void TestPelmarCtl::infoOfCableAndReceiver_data()
{
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("englishMode");
    // mode is the text the JSON run gives without --lang, englishMode the text of the run with
    // --lang en_US. The two differ so that the language option is seen to work.
    QTest::newRow("cable") << "cable" << QStringLiteral("有线连接") << "Wired";
    QTest::newRow("dongle") << "dongle" << QStringLiteral("2.4G连接") << "2.4G";
}

void TestPelmarCtl::infoOfCableAndReceiver()
{
    QFETCH(QString, preset);
    QFETCH(QString, mode);
    QFETCH(QString, englishMode);

    // No settings were changed first, so the version, battery and charge values are those of a
    // newly made simulated mouse, the same for both presets.
    const Run json = run({QStringLiteral("--simulate=") + preset, QStringLiteral("--json"), QStringLiteral("info")});
    QCOMPARE(json.exitCode, 0);
    const auto info = json.json();
    QCOMPARE(QString::fromStdString(info["connectMode"].get<std::string>()), mode);
    QCOMPARE(info["version"].get<std::string>(), std::string("1.0.3"));
    QCOMPARE(info["battery_value"].get<int>(), 100);
    QCOMPARE(info["charge_flag"].get<int>(), 0);

    const Run text = run({QStringLiteral("--simulate=") + preset, QStringLiteral("--lang"), QStringLiteral("en_US"),
                          QStringLiteral("info")});
    QCOMPARE(text.exitCode, 0);
    QVERIFY2(text.out.contains(QStringLiteral("Connection: ") + englishMode), qPrintable(text.out));
    QVERIFY(text.out.contains(QStringLiteral("Firmware: 1.0.3")));
    QVERIFY(text.out.contains(QStringLiteral("Battery: 100%")));
}

void TestPelmarCtl::buttonsAndReset()
{
    const Run before = run({QStringLiteral("--simulate"), QStringLiteral("--json"), QStringLiteral("--lang"),
                            QStringLiteral("en_US"), QStringLiteral("buttons")});
    QCOMPARE(before.exitCode, 0);
    const auto table = before.json();
    // The JSON lists the buttons from index 0, so the entry called button 1 below is the second in
    // the list.
    QCOMPARE(table.size(), size_t(9));
    QCOMPARE(table[0]["type"].get<int>(), 32);
    QCOMPARE(table[4]["code1"].get<int>(), 16);
    QCOMPARE(table[0]["keyName"].get<std::string>(), std::string("Left button"));

    // Change button 1 on the mouse's memory as another program would, then reset.
    const QString path = m_data.filePath(QStringLiteral("simulated-mouse-cable.json"));
    MouseMemoryFile file(path);
    MouseMemory memory;
    QString error;
    // Byte 5 of the table is code1 of entry 1, as the next run shows by printing 8 for it. The
    // change goes through the file alone, so that run must read the memory afresh to see it.
    QVERIFY(file.update(memory, [](MouseMemory &m) { m.buttonTable[5] = char(8); }, &error));
    const Run changed = run({QStringLiteral("--simulate"), QStringLiteral("--json"), QStringLiteral("buttons")});
    QCOMPARE(changed.json()[1]["code1"].get<int>(), 8);

    const Run reset = run({QStringLiteral("--simulate"), QStringLiteral("reset-buttons")});
    QCOMPARE(reset.exitCode, 0);
    const auto stored = file.load(&error);
    QVERIFY(stored);
    // The whole table is compared with the factory one, so the reset must restore the changed byte
    // and leave the other buttons at their factory values.
    QCOMPARE(stored->buttonTable,
             QByteArray(reinterpret_cast<const char *>(factoryButtonTable.data()), buttonTableSize));
}

void TestPelmarCtl::uploadMacros()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("macros.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // One press of A held for 50: key down, a delay, key up. The delay is an action of its own in
    // the file but not on the mouse, as the decoded events below show.
    file.write(R"([{"name": "A", "type": 0, "actions": [
        {"id": "1", "type": 1, "webCode": "KeyA", "action": "keydown"},
        {"id": "2", "type": 2, "action": "", "delay": 50},
        {"id": "3", "type": 1, "webCode": "KeyA", "action": "keyup"}]}])");
    file.close();

    const Run upload = run({QStringLiteral("--simulate"), QStringLiteral("--trace"), QStringLiteral("upload-macros"), path});
    QCOMPARE(upload.exitCode, 0);
    // The counts are exact for this one short macro: two frames of command 0d and one of command
    // 10. The ^> in the pattern leaves out replies.
    QCOMPARE(upload.errLines().filter(QRegularExpression(QStringLiteral("^> 00 55 0d"))).size(), 2);
    QCOMPARE(upload.errLines().filter(QRegularExpression(QStringLiteral("^> 00 55 10"))).size(), 1);

    QString error;
    const auto memory = MouseMemoryFile(m_data.filePath(QStringLiteral("simulated-mouse-cable.json"))).load(&error);
    QVERIFY(memory);
    // Decodes the stored bank instead of comparing raw bytes, so the test states what the mouse
    // would play. An empty problems list is required before the entry is looked at.
    const MacroImage image = MacroImage::decode(memory->macroBank);
    QVERIFY(image.problems.isEmpty());
    QVERIFY(image.entries[0]);
    // Three actions become two events. The delay of 50 is folded into the key-down event before
    // it; the key-up, with no delay after it in the file, carries 2. The last number, 4, is the
    // USB HID usage of the A key.
    const QList<MacroEvent> expected {{50, macro::kindKey, true, false, 4}, {2, macro::kindKey, false, true, 4}};
    QCOMPARE(image.entries[0]->events, expected);

    // Not a list of macros: refused before anything is sent.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(R"({"name": "A"})");
    file.close();
    const Run bad = run({QStringLiteral("--simulate"), QStringLiteral("--trace"), QStringLiteral("upload-macros"), path});
    // A malformed file ends with status 2 like a wrong argument, not with 1, which stands for
    // trouble with the mouse.
    QCOMPARE(bad.exitCode, 2);
    QVERIFY(bad.errLines().filter(QStringLiteral("> ")).isEmpty());
}

void TestPelmarCtl::badMacroFilesSendNothing_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    // DELAY is a placeholder and not valid JSON; each row copies the constant text and replaces it
    // in the copy. With a sensible number the list is a good one, so a row fails for the one thing
    // it alters.
    const QByteArray macro = R"([{"name": "A", "type": 0, "actions": [
        {"id": "1", "type": 1, "webCode": "KeyA", "action": "keydown"},
        {"id": "2", "type": 2, "action": "", "delay": DELAY},
        {"id": "3", "type": 1, "webCode": "KeyA", "action": "keyup"}]}])";
    // The message counts macros and actions from one: the delay is the second action of the first
    // macro.
    QTest::newRow("negative delay") << QByteArray(macro).replace("DELAY", "-5") << "macro 1 \"A\", action 2 has a negative delay";
    QTest::newRow("negative fraction") << QByteArray(macro).replace("DELAY", "-1.5") << "negative delay";
    // The list is complete and valid up to the NUL. A reader that treats the content as a C string
    // would stop there and accept it. The length 3 is given because the literal would otherwise
    // end at its first byte.
    QTest::newRow("NUL and garbage after") << QByteArray(macro).replace("DELAY", "5") + QByteArray("\0[]", 3)
                                           << "not a JSON list of macros";
    // The brackets balance, so the text is well-formed JSON; it has to be refused for its depth,
    // before a recursive parser can run out of stack.
    QTest::newRow("nested 50000 deep") << QByteArray(50000, '[') + QByteArray(50000, ']') << "not a JSON list of macros";
    // Leading spaces are legal in JSON, so only the length, 2097152 + 2 = 2097154 bytes, is wrong
    // here.
    QTest::newRow("above the size limit") << QByteArray(2 * 1024 * 1024, ' ') + "[]" << "larger than";
}

void TestPelmarCtl::badMacroFilesSendNothing()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("macros.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Compares the number of bytes written, so a short write cannot turn one bad file into a
    // different one.
    QCOMPARE(file.write(content), content.size());
    file.close();

    const Run bad = run({QStringLiteral("--simulate"), QStringLiteral("--trace"), QStringLiteral("upload-macros"), path});
    QCOMPARE(bad.exitCode, 2);
    const QStringList errors = bad.errLines().filter(QRegularExpression(QStringLiteral("^pelmarctl: ")));
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].contains(message), qPrintable(errors[0]));
    // Stricter than the check for settings: no frame at all may be sent, not even a read, so the
    // file has to be judged before the mouse is addressed.
    QVERIFY(bad.errLines().filter(QStringLiteral("> ")).isEmpty());
}

void TestPelmarCtl::silentMouseFailsWithTimeouts()
{
    QProcessEnvironment silent;
    silent.insert(QStringLiteral("PELMAR_SIM_SILENT"), QStringLiteral("1"));
    const Run info = run({QStringLiteral("--simulate"), QStringLiteral("--trace"), QStringLiteral("settings")}, silent);
    QCOMPARE(info.exitCode, 1);
    const QStringList lines = info.errLines();
    // One frame, one timeout, one error: the read is not repeated, and after the timeout the
    // command gives up. A retry would add lines and break this count.
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].startsWith(QStringLiteral("> 00 55 0e")));
    QCOMPARE(lines[1], QStringLiteral("< timeout"));
    QCOMPARE(lines[2], QStringLiteral("pelmarctl: the mouse does not answer"));
    QVERIFY(info.out.isEmpty());
}

void TestPelmarCtl::noDeviceFails_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // Without --simulate the command looks for real hardware. The expected text names the variable
    // that turns this off, so the row depends on it being set for the run.
    QTest::newRow("real devices disabled") << QStringList {QStringLiteral("info")} << "PELMAR_NO_REAL_HID";
    QTest::newRow("no such name") << QStringList {QStringLiteral("--simulate"), QStringLiteral("--device"),
                                                  QStringLiteral("Keyboard"), QStringLiteral("settings")}
                                  << "no mouse named \"Keyboard\"";
}

void TestPelmarCtl::noDeviceFails()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const Run result = run(arguments);
    QCOMPARE(result.exitCode, 1);
    // A single line on the error stream: the reason, with no usage text or second message after
    // it.
    QCOMPARE(result.errLines().size(), 1);
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
}

// Builds a main() with a QCoreApplication and no GUI, so the test needs no display. The moc
// include below is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestPelmarCtl)
#include "tst_pelmarctl.moc"
