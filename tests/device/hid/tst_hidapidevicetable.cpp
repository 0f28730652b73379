/*
 * Checks how the table turns successive listings of HID nodes into device objects that last as
 * long as the device stays plugged in. Each update() compares a listing with the previous state
 * and reports which devices are present and which are gone. Path and identity together decide
 * whether an entry is the same device, and objects that leave the table are retired, so they no
 * longer open.
 */
#include "device/hid/HidapiDeviceTable.h"

#include <QTest>

using pelmar::HidapiDevice;
using pelmar::HidapiDeviceTable;

namespace {

// Node name and plug number are set separately, so a test can keep the path and change the
// identity, as happens when a replugged device gets its old node name back.
HidapiDevice::Description listed(const QString &node, const QString &plugNumber)
{
    HidapiDevice::Description d;
    d.path = QStringLiteral("/dev/") + node;
    d.identity = QStringLiteral("/sys/devices/usb1/0003:A8A5:5001.") + plugNumber;
    d.vendorId = 0xA8A5;
    d.productId = 0x5001;
    return d;
}

} // namespace

class TestHidapiDeviceTable : public QObject
{
    Q_OBJECT

private slots:
    void keepsObjectWhilePlugged();
    void replugOnSamePathMakesNewObject();
    void vanishedDeviceIsGoneAndRetired();
    void describesOnlyNewDevices();
    void duplicatePathsAreListedOnce();
    void arrivalIsAnnouncedOnce();
    void removeTakesDeviceOut();
};

void TestHidapiDeviceTable::keepsObjectWhilePlugged()
{
    HidapiDeviceTable table;
    const auto first = table.update({listed(u"hidraw1"_qs, u"0001"_qs), listed(u"hidraw2"_qs, u"0002"_qs)}, {});
    // The same two devices in reverse order. The empty second argument means that no callback
    // fills in new descriptions.
    const auto second = table.update({listed(u"hidraw2"_qs, u"0002"_qs), listed(u"hidraw1"_qs, u"0001"_qs)}, {});

    QCOMPARE(first.present.size(), 2);
    QVERIFY(second.gone.isEmpty());
    // Same objects, in the order of the latest listing.
    QCOMPARE(second.present, (QList<HidapiDeviceTable::DevicePtr>{first.present.at(1), first.present.at(0)}));
}

void TestHidapiDeviceTable::replugOnSamePathMakesNewObject()
{
    HidapiDeviceTable table;
    const auto before = table.update({listed(u"hidraw3"_qs, u"0007"_qs)}, {}).present.first();
    // Same path, but the identity ends in 0008 instead of 0007, so this is another device and the
    // old object must not be reused.
    const auto update = table.update({listed(u"hidraw3"_qs, u"0008"_qs)}, {});

    QCOMPARE(update.present.size(), 1);
    QVERIFY(update.present.first() != before);
    QCOMPARE(update.gone, QList<HidapiDeviceTable::DevicePtr>{before});
    QString error;
    // Whoever still holds the old object must not reach the new device through the path they
    // share.
    QVERIFY(!before->open(&error));
    QCOMPARE(error, u"/dev/hidraw3 is no longer plugged in"_qs);
}

void TestHidapiDeviceTable::vanishedDeviceIsGoneAndRetired()
{
    HidapiDeviceTable table;
    const auto devices = table.update({listed(u"hidraw1"_qs, u"0001"_qs), listed(u"hidraw2"_qs, u"0002"_qs)}, {});
    const auto update = table.update({listed(u"hidraw2"_qs, u"0002"_qs)}, {});

    QCOMPARE(update.gone, QList<HidapiDeviceTable::DevicePtr>{devices.present.first()});
    // The path is no longer known to the table, although the test still holds the object.
    QCOMPARE(table.find(u"/dev/hidraw1"_qs), nullptr);
    QString error;
    QVERIFY(!devices.present.first()->open(&error));
}

void TestHidapiDeviceTable::describesOnlyNewDevices()
{
    HidapiDeviceTable table;
    QStringList described;
    // The callback changes the description in place before the device is built from it, which is
    // how the collections get in.
    const auto describe = [&described](HidapiDevice::Description &d) {
        described.append(d.path);
        d.collections = QList<pelmar::HidCollection>{{0xFF01, 0x10}};
    };
    table.update({listed(u"hidraw1"_qs, u"0001"_qs)}, describe);
    const auto update = table.update({listed(u"hidraw1"_qs, u"0001"_qs), listed(u"hidraw2"_qs, u"0002"_qs)}, describe);

    // hidraw1 is in both listings but is described only in the first, so the list holds two paths
    // and not three.
    QCOMPARE(described, (QStringList{u"/dev/hidraw1"_qs, u"/dev/hidraw2"_qs}));
    QCOMPARE(update.present.at(1)->collections(),
             std::optional(QList<pelmar::HidCollection>{{0xFF01, 0x10}}));
}

void TestHidapiDeviceTable::duplicatePathsAreListedOnce()
{
    HidapiDeviceTable table;
    // The same node listed twice yields one object, and the second entry does not make the first
    // look replaced.
    const auto update = table.update({listed(u"hidraw1"_qs, u"0001"_qs), listed(u"hidraw1"_qs, u"0001"_qs)}, {});
    QCOMPARE(update.present.size(), 1);
    QVERIFY(update.gone.isEmpty());
}

void TestHidapiDeviceTable::arrivalIsAnnouncedOnce()
{
    HidapiDeviceTable table;
    table.update({listed(u"hidraw1"_qs, u"0001"_qs)}, {});
    // True is returned just once for a listed device. A repeated call and a path that is not in
    // the table both give false, so the caller can announce an arrival on true alone.
    QVERIFY(table.markAnnounced(u"/dev/hidraw1"_qs));
    QVERIFY(!table.markAnnounced(u"/dev/hidraw1"_qs));
    QVERIFY(!table.markAnnounced(u"/dev/hidraw9"_qs));

    // A replugged device is a new arrival.
    table.update({listed(u"hidraw1"_qs, u"0002"_qs)}, {});
    QVERIFY(table.markAnnounced(u"/dev/hidraw1"_qs));
}

void TestHidapiDeviceTable::removeTakesDeviceOut()
{
    HidapiDeviceTable table;
    const auto device = table.update({listed(u"hidraw1"_qs, u"0001"_qs)}, {}).present.first();

    // The removed device is handed back so that the caller can report it. A second call finds
    // nothing and returns null.
    QCOMPARE(table.remove(u"/dev/hidraw1"_qs), device);
    QCOMPARE(table.remove(u"/dev/hidraw1"_qs), nullptr);
    QString error;
    // Removal retires the device just as vanishing from a listing does.
    QVERIFY(!device->open(&error));
    // Listed again later, it is a new object.
    QVERIFY(table.update({listed(u"hidraw1"_qs, u"0001"_qs)}, {}).present.first() != device);
}

QTEST_GUILESS_MAIN(TestHidapiDeviceTable)
#include "tst_hidapidevicetable.moc"
