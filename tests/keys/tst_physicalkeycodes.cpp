/*
 * Checks that a physical key gets one code name whichever platform's scan code reports it, and
 * that the keyboard layout has no influence on that name. Table rows pair evdev and Windows set-1
 * numbers with the expected name, and a sweep over both number ranges then looks for names given
 * twice. Qt key values are tested separately, as they yield a name for some keys and an empty
 * string for others.
 */
#include "keys/KeyCodes.h"
#include "keys/PhysicalKeyCodes.h"

#include <QTest>

using namespace pelmar;

class PhysicalKeyCodesTest : public QObject
{
    Q_OBJECT

private slots:
    // The same key through both platforms' scan codes.
    void bothPlatformsNameTheSameKey_data()
    {
        QTest::addColumn<int>("evdev");
        // The E0 prefix of an extended key is folded in as bit 0x100: Enter is 0x1C, keypad Enter
        // 0x11C.
        QTest::addColumn<int>("set1");
        QTest::addColumn<QString>("code");

        QTest::newRow("A") << 30 << 0x1E << "KeyA";
        QTest::newRow("Q") << 16 << 0x10 << "KeyQ";
        QTest::newRow("Z") << 44 << 0x2C << "KeyZ";
        QTest::newRow("M") << 50 << 0x32 << "KeyM";
        QTest::newRow("1") << 2 << 0x02 << "Digit1";
        QTest::newRow("0") << 11 << 0x0B << "Digit0";
        QTest::newRow("Escape") << 1 << 0x01 << "Escape";
        QTest::newRow("Enter") << 28 << 0x1C << "Enter";
        QTest::newRow("keypad Enter is extended") << 96 << 0x11C << "NumpadEnter";
        QTest::newRow("left Ctrl") << 29 << 0x1D << "ControlLeft";
        QTest::newRow("right Ctrl is extended") << 97 << 0x11D << "ControlRight";
        QTest::newRow("left Shift") << 42 << 0x2A << "ShiftLeft";
        QTest::newRow("right Shift is not extended") << 54 << 0x36 << "ShiftRight";
        QTest::newRow("left Alt") << 56 << 0x38 << "AltLeft";
        QTest::newRow("right Alt") << 100 << 0x138 << "AltRight";
        QTest::newRow("left Meta") << 125 << 0x15B << "MetaLeft";
        QTest::newRow("right Meta") << 126 << 0x15C << "MetaRight";
        QTest::newRow("keypad 7") << 71 << 0x47 << "Numpad7";
        QTest::newRow("Home shares 0x47 with the E0 bit") << 102 << 0x147 << "Home";
        QTest::newRow("arrow left") << 105 << 0x14B << "ArrowLeft";
        QTest::newRow("keypad divide") << 98 << 0x135 << "NumpadDivide";
        QTest::newRow("slash") << 53 << 0x35 << "Slash";
        // NumLock and Pause share the low byte 0x45, and the extended bit belongs to NumLock.
        // Swapping these two rows would exchange the keys on Windows.
        QTest::newRow("NumLock is extended") << 69 << 0x145 << "NumLock";
        QTest::newRow("Pause is not") << 119 << 0x45 << "Pause";
        QTest::newRow("PrintScreen") << 99 << 0x137 << "PrintScreen";
        QTest::newRow("F12") << 88 << 0x58 << "F12";
        // Neither numbering runs on from F12: evdev jumps from 88 to 183 and set 1 from 0x58 to
        // 0x64, so F13 and up can't be computed as an offset from F12.
        QTest::newRow("F13") << 183 << 0x64 << "F13";
        QTest::newRow("F24") << 194 << 0x76 << "F24";
        QTest::newRow("key left of Z on ISO boards") << 86 << 0x56 << "IntlBackslash";
        QTest::newRow("Yen") << 124 << 0x7D << "IntlYen";
        QTest::newRow("Ro") << 89 << 0x73 << "IntlRo";
        QTest::newRow("Backquote") << 41 << 0x29 << "Backquote";
        QTest::newRow("context menu") << 127 << 0x15D << "ContextMenu";
        QTest::newRow("volume up") << 115 << 0x130 << "AudioVolumeUp";
    }

    void bothPlatformsNameTheSameKey()
    {
        QFETCH(int, evdev);
        QFETCH(int, set1);
        QFETCH(QString, code);

        // The two direct lookups are checked before the general function, so a wrong table row
        // fails here and a wrong offset or choice of platform fails below.
        QCOMPARE(keyCodeFromEvdev(evdev), code);
        QCOMPARE(keyCodeFromWindowsScanCode(set1), code);
        // An X keycode is the evdev code plus 8, so A, evdev 30, arrives as 38.
        QCOMPARE(keyCodeFromNativeScanCode(NativeScanCodes::XKeycode, quint32(evdev + 8)), code);
        QCOMPARE(keyCodeFromNativeScanCode(NativeScanCodes::WindowsSet1, quint32(set1)), code);
    }

    void unknownScanCodesGiveNoCode_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<quint32>("scanCode");

        QTest::newRow("X keycode 0") << int(NativeScanCodes::XKeycode) << 0u;
        // 5 - 8 gives -3, which must not reach a table as an index.
        QTest::newRow("X keycode below the evdev range") << int(NativeScanCodes::XKeycode) << 5u;
        // Here the subtraction is fine and gives 84, but no key has that evdev code.
        QTest::newRow("evdev code without a key") << int(NativeScanCodes::XKeycode) << quint32(84 + 8);
        QTest::newRow("set-1 0") << int(NativeScanCodes::WindowsSet1) << 0u;
        // 0x9E is A's 0x1E with the release bit 0x80 set; it must not be masked down to KeyA.
        QTest::newRow("set-1 break code") << int(NativeScanCodes::WindowsSet1) << 0x9Eu;
        // The extended bit is part of the key's identity: dropping it from 0x11E would wrongly
        // give KeyA.
        QTest::newRow("extended A does not exist") << int(NativeScanCodes::WindowsSet1) << 0x11Eu;
        // As an X keycode 38 would be KeyA, so this row shows that the kind decides and the number
        // is ignored.
        QTest::newRow("no scan codes on the platform") << int(NativeScanCodes::None) << 38u;
    }

    void unknownScanCodesGiveNoCode()
    {
        QFETCH(int, kind);
        QFETCH(quint32, scanCode);
        // A null and an empty QString compare equal, so this promises an empty result but not a
        // null one.
        QCOMPARE(keyCodeFromNativeScanCode(NativeScanCodes(kind), scanCode), QString());
    }

    // Every row's code names one key only, in both columns: no two keys may
    // give the same code from different scan codes of one platform.
    void everyCodeTheTableGivesIsOneKey()
    {
        // Filled by the evdev loop and then read by the set-1 loop, so the two loops can't change
        // places.
        QHash<QString, int> evdevOf;
        for (int evdev = 1; evdev < 256; ++evdev) {
            const QString code = keyCodeFromEvdev(evdev);
            if (code.isEmpty())
                continue;
            QVERIFY2(!evdevOf.contains(code), qPrintable(code));
            evdevOf.insert(code, evdev);
        }
        QSet<QString> set1Codes;
        // Runs to 0x1FF to take in the extended codes from 0x100 up. It also passes the release
        // codes: if 0x9E gave KeyA as 0x1E does, the duplicate check would fail.
        for (int scan = 1; scan < 0x200; ++scan) {
            const QString code = keyCodeFromWindowsScanCode(scan);
            if (code.isEmpty())
                continue;
            QVERIFY2(!set1Codes.contains(code), qPrintable(code));
            // Checked in one direction: a name known to set 1 must also exist for evdev, while an
            // evdev name without a set-1 code passes.
            QVERIFY2(evdevOf.contains(code), qPrintable(code));
            set1Codes.insert(code);
        }
        // Every key the mouse can play that a PC keyboard has is reachable.
        const QStringList playable = {"KeyA", "Digit0", "F24", "NumpadComma", "ContextMenu",
                                      "MetaRight", "NumpadEqual", "AudioVolumeMute"};
        for (const QString &code : playable) {
            QVERIFY2(evdevOf.contains(code), qPrintable(code));
            // The name must also be spelled the way getKeyUsage expects it, so renaming a code in
            // just one of the tables fails here.
            QVERIFY2(getKeyUsage(code).has_value(), qPrintable(code));
        }
    }

    // A French or German keyboard produces other characters on these keys;
    // the code follows the place, so the recorded macro plays the same keys.
    void layoutDoesNotChangeTheCode_data()
    {
        QTest::addColumn<int>("xKeycode");
        QTest::addColumn<int>("qtKeyOnLayout");
        QTest::addColumn<QString>("code");

        // 24 - 8 is evdev 16, the place of Q on a US keyboard, although this layout types A there.
        QTest::newRow("AZERTY: the key that types A") << 24 << int(Qt::Key_A) << "KeyQ";
        QTest::newRow("AZERTY: the key that types Z") << 25 << int(Qt::Key_Z) << "KeyW";
        QTest::newRow("AZERTY: the key that types M") << 47 << int(Qt::Key_M) << "Semicolon";
        QTest::newRow("QWERTZ: the key that types Z") << 29 << int(Qt::Key_Z) << "KeyY";
        QTest::newRow("QWERTZ: the key that types ß") << 20 << int(Qt::Key_ssharp) << "Minus";
    }

    void layoutDoesNotChangeTheCode()
    {
        QFETCH(int, xKeycode);
        QFETCH(int, qtKeyOnLayout);
        QFETCH(QString, code);

        QCOMPARE(keyCodeFromNativeScanCode(NativeScanCodes::XKeycode, quint32(xKeycode)), code);
        // The character keys' Qt::Key follows the layout; it never names a code.
        QCOMPARE(keyCodeFromQtKey(qtKeyOnLayout), QString());
    }

    void keysWithoutScanCodeByTheirPlace_data()
    {
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<QString>("code");

        QTest::newRow("Escape") << int(Qt::Key_Escape) << "Escape";
        QTest::newRow("Return") << int(Qt::Key_Return) << "Enter";
        // Qt tells the two Enter keys apart, Key_Return for the main one and Key_Enter for the
        // keypad, so both have a definite place.
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << "NumpadEnter";
        QTest::newRow("Left") << int(Qt::Key_Left) << "ArrowLeft";
        QTest::newRow("F1") << int(Qt::Key_F1) << "F1";
        QTest::newRow("F24") << int(Qt::Key_F24) << "F24";
        // Qt::Key_Control doesn't tell the side either, yet it counts as the left key, while Shift
        // gives no code. The two are deliberately expected to differ.
        QTest::newRow("Control") << int(Qt::Key_Control) << "ControlLeft";
        QTest::newRow("Shift has no side") << int(Qt::Key_Shift) << "";
        QTest::newRow("a letter") << int(Qt::Key_Q) << "";
        QTest::newRow("a digit") << int(Qt::Key_1) << "";
    }

    void keysWithoutScanCodeByTheirPlace()
    {
        QFETCH(int, qtKey);
        QFETCH(QString, code);
        QCOMPARE(keyCodeFromQtKey(qtKey), code);
    }
};

// No application object is created, so the lookups must keep working without one.
QTEST_APPLESS_MAIN(PhysicalKeyCodesTest)
#include "tst_physicalkeycodes.moc"
