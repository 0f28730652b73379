/*
 * Pins down how HidRegistry sorts a HID interface into mouse, keyboard, gamepad, joystick or
 * unknown, and which interfaces it offers for mouse configuration. The table in classifies_data()
 * feeds a vendor ID and collections to classifies(), which builds one FakeHidDevice from them and
 * asks both questions of it. Read together, the rows fix the precedence between collections and
 * vendor lists. A second pair of methods covers a device whose collections are missing altogether,
 * where a log line is part of the expected result.
 */
#include "FakeHidDevice.h"

#include "device/hid/HidDeviceType.h"
#include "device/hid/HidRegistry.h"

#include <QTest>

using pelmar::HidCollection;
using pelmar::HidRegistry;
using pelmar::test::FakeHidDevice;

// Test data columns are stored by meta type, so the collection type has to be known to Qt's meta
// type system before lists of it can be fetched.
Q_DECLARE_METATYPE(pelmar::HidCollection)

class TestHidDeviceType : public QObject
{
    Q_OBJECT

private slots:
    void classifies_data();
    void classifies();
    void deviceWithoutCollectionsIsUnknownAndSaysSo_data();
    void deviceWithoutCollectionsIsUnknownAndSaysSo();
};

namespace {

constexpr HidCollection config{0xFF01, 0x10};
constexpr HidCollection gdMouse{1, 2};
constexpr HidCollection gdJoystick{1, 4};
constexpr HidCollection gdGamepad{1, 5};
constexpr HidCollection gdKeyboard{1, 6};
constexpr HidCollection buttons{9, 1};
constexpr HidCollection keyboardPage{7, 0};
constexpr HidCollection consumer{0x0C, 1};
constexpr HidCollection firstVendorPage{0xFF00, 1};

constexpr int cableVendor = 0xA8A4;
constexpr int receiverVendor = 0xA8A5;
constexpr int sharedVendor = 0x3837;
constexpr int keyboardVendor = 0xA8A6;
constexpr int otherVendor = 0x1234;

} // namespace

void TestHidDeviceType::classifies_data()
{
    QTest::addColumn<int>("vendorId");
    QTest::addColumn<QList<HidCollection>>("collections");
    QTest::addColumn<QString>("type");
    // Offered to the user as a mouse configuration interface.
    QTest::addColumn<bool>("listed");

    // A lone vendor-page collection does not say what the device is, so the vendor ID decides: the
    // same collection gives mouse, keyboard or unknown in the rows below.
    QTest::newRow("config only, receiver vendor") << receiverVendor << QList{config} << "mouse" << true;
    QTest::newRow("config only, cable vendor") << cableVendor << QList{config} << "mouse" << true;
    QTest::newRow("config only, keyboard vendor") << keyboardVendor << QList{config} << "keyboard" << false;
    // This vendor is on the mouse list and the keyboard list; the mouse list has to win.
    QTest::newRow("config only, vendor of both lists") << sharedVendor << QList{config} << "mouse" << true;
    QTest::newRow("config only, other vendor") << otherVendor << QList{config} << "unknown" << false;
    QTest::newRow("mouse and config, other vendor") << otherVendor << QList{gdMouse, config} << "mouse" << true;
    // A real mouse collection outranks the vendor: config alone from this vendor is a keyboard, as
    // shown above.
    QTest::newRow("config and mouse, keyboard vendor") << keyboardVendor << QList{config, gdMouse} << "mouse" << true;
    // Being a mouse is not enough to be listed; the 0xFF01/0x10 collection must be there too.
    QTest::newRow("mouse only") << cableVendor << QList{gdMouse} << "mouse" << false;
    QTest::newRow("button page") << otherVendor << QList{buttons} << "mouse" << false;
    QTest::newRow("generic desktop keyboard") << otherVendor << QList{gdKeyboard} << "keyboard" << false;
    QTest::newRow("keyboard page") << otherVendor << QList{keyboardPage} << "keyboard" << false;
    // Precedence goes by type and not by position, so a mouse collection wins even when it comes
    // second.
    QTest::newRow("keyboard before mouse in list") << otherVendor << QList{gdKeyboard, gdMouse} << "mouse" << false;
    QTest::newRow("gamepad") << otherVendor << QList{gdGamepad} << "gamepad" << false;
    QTest::newRow("joystick") << otherVendor << QList{gdJoystick} << "joystick" << false;
    QTest::newRow("gamepad and joystick") << otherVendor << QList{gdJoystick, gdGamepad} << "gamepad" << false;
    // The vendor page is settled before gamepad is considered, otherwise this row would give
    // gamepad.
    QTest::newRow("keyboard vendor, vendor page and gamepad")
        << keyboardVendor << QList{firstVendorPage, gdGamepad} << "keyboard" << false;
    // 0xFF00 is the lowest page that makes the vendor ID count. The type becomes mouse, but the
    // collection is not 0xFF01/0x10, so the interface is not listed.
    QTest::newRow("first vendor page counts") << receiverVendor << QList{firstVendorPage} << "mouse" << false;
    // 0xFEFF is one below 0xFF00, so the vendor ID must not be consulted.
    QTest::newRow("page below vendor range") << receiverVendor << QList{HidCollection{0xFEFF, 0x10}} << "unknown"
                                             << false;
    QTest::newRow("consumer control") << receiverVendor << QList{consumer} << "unknown" << false;
    QTest::newRow("generic desktop, other usage") << receiverVendor << QList{HidCollection{1, 0x80}} << "unknown"
                                                  << false;
    // An empty list is a different input from the std::nullopt used in the next test.
    QTest::newRow("no collections at all") << receiverVendor << QList<HidCollection>{} << "unknown" << false;
}

void TestHidDeviceType::classifies()
{
    QFETCH(int, vendorId);
    QFETCH(QList<HidCollection>, collections);
    QFETCH(QString, type);
    QFETCH(bool, listed);

    const FakeHidDevice device(vendorId, 0x0001, QStringLiteral("Some device"), collections);
    QCOMPARE(HidRegistry::getDeviceType(device), type);
    QCOMPARE(HidRegistry::isMouseConfigInterface(device), listed);
}

void TestHidDeviceType::deviceWithoutCollectionsIsUnknownAndSaysSo_data()
{
    QTest::addColumn<std::optional<QString>>("productName");
    QTest::addColumn<QString>("line");
    QTest::newRow("named") << std::optional<QString>(QStringLiteral("Gaming Mouse"))
                           << QStringLiteral("设备 Gaming Mouse 没有 collections 属性");
    QTest::newRow("unnamed") << std::optional<QString>() << QStringLiteral("设备 undefined 没有 collections 属性");
}

void TestHidDeviceType::deviceWithoutCollectionsIsUnknownAndSaysSo()
{
    QFETCH(std::optional<QString>, productName);
    QFETCH(QString, line);

    const FakeHidDevice device(receiverVendor, 0x0001, productName, std::nullopt);
    // The expectation has to be set before the call, and the test fails if the message does not
    // arrive.
    QTest::ignoreMessage(QtInfoMsg, line.toUtf8().constData());
    QCOMPARE(HidRegistry::getDeviceType(device), QStringLiteral("unknown"));
    // One expectation covers one message. The second is needed because isMouseConfigInterface()
    // reports the missing collections again.
    QTest::ignoreMessage(QtInfoMsg, line.toUtf8().constData());
    QVERIFY(!HidRegistry::isMouseConfigInterface(device));
}

QTEST_GUILESS_MAIN(TestHidDeviceType)
#include "tst_hiddevicetype.moc"
