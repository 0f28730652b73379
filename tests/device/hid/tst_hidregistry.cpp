/*
 * Exercises HidRegistry from device discovery through user consent to the cached device entries. A
 * test plugs fake devices into the backend, grants them directly or through a chooser, and reads
 * the outcome from devices(), getFilteredDevices() and lookup(). Grants live in a KeyValueStore
 * inside a temporary directory, while addresses and the cache live in memory. devices() and
 * requestDevice() are coroutines, so tests drive them with QCoro::waitFor(). The registry refers
 * to the backend and the store, so both have to outlive it.
 */
#include "FakeHidBackend.h"
#include "ScriptedChooser.h"

#include "device/hid/HidGrantStore.h"
#include "device/hid/HidRegistry.h"
#include "storage/KeyValueStore.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <nlohmann/json.hpp>

using namespace pelmar;
using pelmar::test::FakeHidBackend;
using pelmar::test::FakeHidDevice;
using pelmar::test::ScriptedChooser;

namespace {

constexpr HidCollection configCollection{0xFF01, 0x10};
constexpr HidCollection keyboardCollection{1, 6};
constexpr int receiverVendor = 0xA8A5;
const QList<HidDeviceFilter> configFilter{HidDeviceFilter{0xFF01, 0x10}};

// Reduces entries to their addresses, in order, so that two results can be compared in one
// QCOMPARE.
QStringList addressesOf(const QList<HidDeviceInfo> &entries)
{
    QStringList addresses;
    for (const HidDeviceInfo &entry : entries)
        addresses.append(entry.address);
    return addresses;
}

} // namespace

// Holds a chooser's answer until the test releases it.
class ChooserGate : public QObject
{
    Q_OBJECT
signals:
    void answered();
};

// A chooser that stays open until its gate emits answered(), then accepts everything it was
// offered. The test can therefore act between the question and the answer, which ScriptedChooser
// is not used for here.
class PendingChooser : public DeviceChooser
{
public:
    explicit PendingChooser(ChooserGate &gate)
        : m_gate(&gate)
    {
    }
    QCoro::Task<std::optional<QList<HidDevicePtr>>> choose(QList<HidDevicePtr> candidates) override
    {
        // Suspends until the signal fires. Nothing after this line reads a member, so the
        // coroutine can finish even if the chooser has been released in the meantime.
        co_await qCoro(m_gate.data(), &ChooserGate::answered);
        // The candidates were taken by value and so live in the coroutine frame across the wait.
        // Returning them unchanged is a full acceptance, so an empty result in a test cannot come
        // from a refusal here.
        co_return candidates;
    }

private:
    // Guards against a gate that is destroyed early: the pointer turns null instead of dangling.
    QPointer<ChooserGate> m_gate;
};

class TestHidRegistry : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sameObjectKeepsItsAddress();
    void replugGetsNewAddressAndCacheKeepsOld();
    void addressIsUuidAndSharedByRegistries();
    void normalisesProductName_data();
    void normalisesProductName();
    void listsOnlyGrantedConfigInterfaces();
    void grantsPersistAcrossRegistriesAndReplugs();
    void grantsAreStoredAsJsonListKeepingUnknownMembers();
    void unreadableGrantListCountsAsEmpty();
    void devicesIsEmptyWithoutGrantWhenChooserRefuses_data();
    void devicesIsEmptyWithoutGrantWhenChooserRefuses();
    void devicesAsksChooserWithFilteredCandidates();
    void chooserCannotGrantWhatWasNotOffered();
    void forceFlagAsksEvenWithGrantedDevices();
    void forcedRequestThatIsCancelledYieldsEmpty();
    void registryGoneWhileChooserOpenYieldsEmpty();
    void allMatchingDevicesIgnoresGrants();
    void lookupOfUnknownAddressIsEmpty();

private:
    // Declared in order of dependency. Members are destroyed in reverse, so the registry goes
    // before the backend and store it refers to, and the store before its directory.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KeyValueStore> m_store;
    std::unique_ptr<FakeHidBackend> m_backend;
    std::unique_ptr<HidRegistry> m_registry;
};

void TestHidRegistry::init()
{
    // A fresh directory for each test keeps grants from leaking into the next one.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_store = std::make_unique<KeyValueStore>(m_dir->path());
    QVERIFY(m_store->isOpen());
    m_backend = std::make_unique<FakeHidBackend>();
    m_registry = std::make_unique<HidRegistry>(*m_backend, *m_store);
}

void TestHidRegistry::cleanup()
{
    // Same order as member destruction, but done after each test and not just when the fixture
    // ends.
    m_registry.reset();
    m_backend.reset();
    m_store.reset();
    m_dir.reset();
}

void TestHidRegistry::sameObjectKeepsItsAddress()
{
    const auto mouse = m_backend->plug(receiverVendor, 0x5001, QStringLiteral("Mouse"), QList{configCollection});
    // A granted device lets devices() answer without a chooser, and none is set here.
    m_registry->grant(mouse);

    const QList<HidDeviceInfo> first = QCoro::waitFor(m_registry->devices(false, configFilter));
    const QList<HidDeviceInfo> second = QCoro::waitFor(m_registry->devices(false, configFilter));
    QCOMPARE(first.size(), 1);
    QCOMPARE(addressesOf(second), addressesOf(first));
    // The address is also written to the device object, which is how later calls recognise it.
    QCOMPARE(mouse->address, first.first().address);
    // Asking twice must not add a second entry.
    QCOMPARE(m_registry->hid_cache().size(), 1);
}

void TestHidRegistry::replugGetsNewAddressAndCacheKeepsOld()
{
    const auto before = m_backend->plug(receiverVendor, 0x5001, QStringLiteral("Mouse"), QList{configCollection});
    m_registry->grant(before);
    // value(0) yields a default entry when the list is empty, so a failure shows up in the check
    // below and not as an out-of-range access.
    const QString oldAddress = QCoro::waitFor(m_registry->devices()).value(0).address;
    QVERIFY(!oldAddress.isEmpty());

    m_backend->unplug(before);
    // Same vendor, product and name, but a new device object, as after pulling the cable and
    // putting it back.
    const auto after = m_backend->plug(receiverVendor, 0x5001, QStringLiteral("Mouse"), QList{configCollection});
    const QList<HidDeviceInfo> entries = QCoro::waitFor(m_registry->devices());

    // The grant carries over to the new object, and the unplugged one is no longer listed.
    QCOMPARE(entries.size(), 1);
    QVERIFY(entries.first().address != oldAddress);
    QCOMPARE(entries.first()._device, HidDevicePtr(after));
    // One entry for the old address and one for the new. Old entries stay so that code still
    // holding an old address can resolve it.
    QCOMPARE(m_registry->hid_cache().size(), 2);
    QCOMPARE(m_registry->lookup(oldAddress)->_device, HidDevicePtr(before));
    QCOMPARE(m_registry->lookup(entries.first().address)->_device, HidDevicePtr(after));
}

void TestHidRegistry::addressIsUuidAndSharedByRegistries()
{
    const auto mouse = m_backend->plug(receiverVendor, 0x5001, QStringLiteral("Mouse"), QList{configCollection});
    const HidDeviceInfo entry = m_registry->registerDevice(mouse);
    // QUuid::fromString() gives a null UUID for text that is not one.
    QVERIFY(!QUuid::fromString(entry.address).isNull());

    HidRegistry other(*m_backend, *m_store);
    // The second registry has its own cache but finds the address already set on the device, so it
    // must take that over and not make a new one.
    QCOMPARE(other.registerDevice(mouse).address, entry.address);
}

void TestHidRegistry::normalisesProductName_data()
{
    QTest::addColumn<std::optional<QString>>("name");
    QTest::addColumn<std::optional<QString>>("registered");
    // Wraps the literal in an optional, so that a present but empty name stays distinct from a
    // missing one.
    const auto text = [](const char *s) { return std::optional<QString>(QString::fromUtf8(s)); };
    // A name containing "USB DONGLE" is cut down to just that text, so the words before and after
    // it are dropped.
    QTest::newRow("text around dongle") << text("2.4G USB DONGLE Receiver") << text("USB DONGLE");
    QTest::newRow("dongle at start") << text("USB DONGLE v2") << text("USB DONGLE");
    QTest::newRow("exactly dongle") << text("USB DONGLE") << text("USB DONGLE");
    QTest::newRow("other name") << text("Wireless Gaming Mouse") << text("Wireless Gaming Mouse");
    // The match is case sensitive, so this name passes through unchanged.
    QTest::newRow("lower case is another name") << text("usb dongle") << text("usb dongle");
    QTest::newRow("empty name") << text("") << text("");
    // A missing name must stay missing and not turn into an empty string.
    QTest::newRow("missing name") << std::optional<QString>() << std::optional<QString>();
}

void TestHidRegistry::normalisesProductName()
{
    QFETCH(std::optional<QString>, name);
    QFETCH(std::optional<QString>, registered);

    const auto device = m_backend->plug(receiverVendor, 0x5001, name, QList{configCollection});
    const HidDeviceInfo entry = m_registry->registerDevice(device);
    QCOMPARE(entry.productName, registered);
    // The cached entry must carry the normalised name as well, not just the returned one.
    QCOMPARE(m_registry->lookup(entry.address)->productName, registered);
    QCOMPARE(entry.vendorId, receiverVendor);
    QCOMPARE(entry.productId, 0x5001);
}

void TestHidRegistry::listsOnlyGrantedConfigInterfaces()
{
    const auto granted = m_backend->plug(receiverVendor, 0x5001, QStringLiteral("A"), QList{configCollection});
    const auto notGranted = m_backend->plug(0xA8A4, 0x5002, QStringLiteral("B"), QList{configCollection});
    // This vendor ID with a lone config collection is classified as a keyboard, so even a grant
    // must not get it listed.
    const auto keyboard = m_backend->plug(0xA8A6, 0x5003, QStringLiteral("C"), QList{configCollection});
    // A mouse by type, but without the config collection there is nothing to configure through.
    const auto noConfig = m_backend->plug(receiverVendor, 0x5004, QStringLiteral("D"), QList{HidCollection{1, 2}});
    // The second device is left out on purpose: it meets the other conditions and lacks just the
    // grant.
    for (const auto &device : {granted, keyboard, noConfig})
        m_registry->grant(device);

    QCOMPARE(m_registry->getFilteredDevices(), QList<HidDevicePtr>{granted});
    QVERIFY(m_registry->isGranted(*granted));
    QVERIFY(!m_registry->isGranted(*notGranted));
}

void TestHidRegistry::grantsPersistAcrossRegistriesAndReplugs()
{
    const auto mouse = m_backend->plug(receiverVendor, 0x5001, QStringLiteral("Mouse"), QList{configCollection});
    m_registry->grant(mouse);
    // The registry refers to the store, so it has to go first.
    m_registry.reset();
    // Closing the store before opening another on the same path means the grant must be read back
    // from disk.
    m_store.reset();

    KeyValueStore reopened(m_dir->path());
    HidRegistry registry(*m_backend, reopened);
    m_backend->unplug(mouse);
    // A new object that matches the stored grant, which shows that grants are tied to the device's
    // identity and not to its object.
    const auto replugged = m_backend->plug(receiverVendor, 0x5001, QStringLiteral("Mouse"), QList{configCollection});
    QCOMPARE(registry.getFilteredDevices(), QList<HidDevicePtr>{replugged});
}

void TestHidRegistry::grantsAreStoredAsJsonListKeepingUnknownMembers()
{
    const QString key = QString::fromLatin1(HidGrantStore::storageKey);
    // Starts from a list holding a grant for some other device and an object that is not a grant
    // string at all. Both must survive the next write.
    QVERIFY(m_store->setItem(key, QStringLiteral(R"(["old:device",{"note":"kept"}])")));
    // The last argument is the identity under which this device's grant is expected in the stored
    // list.
    const auto mouse = m_backend->plug(receiverVendor, 0x5001, QStringLiteral("Mouse"), QList{configCollection},
                                       QStringLiteral("a8a5:5001:SN1:0"));
    m_registry->grant(mouse);
    // Granting again must not append a duplicate.
    m_registry->grant(mouse);

    // The ordered variant keeps object members as written, so the dump can be compared as text.
    const auto stored = nlohmann::ordered_json::parse(m_store->getItem(key).value_or(QString()).toStdString());
    QCOMPARE(QString::fromStdString(stored.dump()),
             QStringLiteral(R"(["old:device",{"note":"kept"},"a8a5:5001:SN1:0"])"));
}

void TestHidRegistry::unreadableGrantListCountsAsEmpty()
{
    QVERIFY(m_store->setItem(QString::fromLatin1(HidGrantStore::storageKey), QStringLiteral("{not json")));
    const auto mouse = m_backend->plug(receiverVendor, 0x5001, QStringLiteral("Mouse"), QList{configCollection});

    // The broken list is reported and counts as no grants, so the plugged mouse is not returned.
    QTest::ignoreMessage(QtWarningMsg, "Ignoring unreadable device grants stored under hid_granted_devices");
    QVERIFY(m_registry->getFilteredDevices().isEmpty());

    // grant() reads the old list before adding to it and so warns once more.
    QTest::ignoreMessage(QtWarningMsg, "Ignoring unreadable device grants stored under hid_granted_devices");
    m_registry->grant(mouse);
    // The unreadable text has been replaced by a valid list, so the grant now takes effect.
    QCOMPARE(m_registry->getFilteredDevices(), QList<HidDevicePtr>{mouse});
}

void TestHidRegistry::devicesIsEmptyWithoutGrantWhenChooserRefuses_data()
{
    QTest::addColumn<bool>("withChooser");
    QTest::newRow("chooser cancelled") << true;
    QTest::newRow("no chooser") << false;
}

void TestHidRegistry::devicesIsEmptyWithoutGrantWhenChooserRefuses()
{
    QFETCH(bool, withChooser);
    m_backend->plug(receiverVendor, 0x5001, QStringLiteral("Mouse"), QList{configCollection});
    // Created in both rows so that the check on offered works either way; without
    // setDeviceChooser() it is simply not asked.
    auto chooser = std::make_shared<ScriptedChooser>(&ScriptedChooser::cancel);
    if (withChooser)
        m_registry->setDeviceChooser(chooser);

    QVERIFY(QCoro::waitFor(m_registry->devices(false, configFilter)).isEmpty());
    // offered gains one element per question, so this tells a cancelled chooser from one that was
    // not consulted.
    QCOMPARE(chooser->offered.size(), withChooser ? 1 : 0);
    // A refusal must not leave an entry behind in the cache.
    QVERIFY(m_registry->hid_cache().isEmpty());
}

void TestHidRegistry::devicesAsksChooserWithFilteredCandidates()
{
    const auto mouse = m_backend->plug(receiverVendor, 0x5001, QStringLiteral("Mouse"), QList{configCollection});
    // Does not match the filter, so the user must not see it among the candidates.
    m_backend->plug(0x1234, 0x0001, QStringLiteral("Keyboard"), QList{keyboardCollection});
    auto chooser = std::make_shared<ScriptedChooser>(&ScriptedChooser::grantAll);
    m_registry->setDeviceChooser(chooser);

    const QList<HidDeviceInfo> entries = QCoro::waitFor(m_registry->devices(false, configFilter));

    // The outer list has one element per question and the inner one holds the candidates: one
    // question, offering just the mouse.
    QCOMPARE(chooser->offered, QList<QList<HidDevicePtr>>{{mouse}});
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first()._device, HidDevicePtr(mouse));
    QCOMPARE(m_registry->lookup(mouse->address)->_device, HidDevicePtr(mouse));
    // Accepting in the chooser also stores a grant, so the next call need not ask.
    QVERIFY(m_registry->isGranted(*mouse));
}

void TestHidRegistry::chooserCannotGrantWhatWasNotOffered()
{
    const auto offered = m_backend->plug(receiverVendor, 0x5001, QStringLiteral("Mouse"), QList{configCollection});
    // Built directly and not plugged into the backend, so it cannot be among the candidates even
    // though it would match the filter.
    const auto hidden = std::make_shared<FakeHidDevice>(receiverVendor, 0x5002, QStringLiteral("Other"),
                                                        QList{configCollection});
    // Answers with a device that was not on offer, placed ahead of the valid one, whatever the
    // candidates are.
    auto chooser = std::make_shared<ScriptedChooser>(
        [&](const QList<HidDevicePtr> &) { return ScriptedChooser::Answer(QList<HidDevicePtr>{hidden, offered}); });
    m_registry->setDeviceChooser(chooser);

    const auto granted = QCoro::waitFor(m_registry->requestDevice(configFilter));
    // The foreign device is dropped and the rest of the answer still counts. The optional holds a
    // value because the chooser was not cancelled.
    QCOMPARE(granted, std::optional(QList<HidDevicePtr>{offered}));
    QVERIFY(!m_registry->isGranted(*hidden));
}

void TestHidRegistry::forceFlagAsksEvenWithGrantedDevices()
{
    const auto first = m_backend->plug(receiverVendor, 0x5001, QStringLiteral("First"), QList{configCollection});
    m_registry->grant(first);
    auto chooser = std::make_shared<ScriptedChooser>(&ScriptedChooser::grantAll);
    m_registry->setDeviceChooser(chooser);

    // The existing grant is enough for an unforced call, so the chooser stays closed.
    QCOMPARE(QCoro::waitFor(m_registry->devices(false, configFilter)).size(), 1);
    QVERIFY(chooser->offered.isEmpty());

    const auto second = m_backend->plug(0xA8A4, 0x5002, QStringLiteral("Second"), QList{configCollection});
    // The flag opens the chooser although one device is already granted; grantAll accepts what it
    // is offered, including the new one.
    const QList<HidDeviceInfo> entries = QCoro::waitFor(m_registry->devices(true, configFilter));
    QCOMPARE(chooser->offered.size(), 1);
    QCOMPARE(entries.size(), 2);
    // Entries come back in the order the devices were plugged in.
    QCOMPARE(entries.at(0)._device, HidDevicePtr(first));
    QCOMPARE(entries.at(1)._device, HidDevicePtr(second));
}

void TestHidRegistry::forcedRequestThatIsCancelledYieldsEmpty()
{
    const auto mouse = m_backend->plug(receiverVendor, 0x5001, QStringLiteral("Mouse"), QList{configCollection});
    m_registry->grant(mouse);
    m_registry->setDeviceChooser(std::make_shared<ScriptedChooser>(&ScriptedChooser::cancel));

    // A cancelled forced request gives an empty list, not the devices granted earlier: the mouse
    // is granted and still missing from the result.
    QVERIFY(QCoro::waitFor(m_registry->devices(true, configFilter)).isEmpty());
}

void TestHidRegistry::registryGoneWhileChooserOpenYieldsEmpty()
{
    m_backend->plug(receiverVendor, 0x5001, QStringLiteral("Mouse"), QList{configCollection});
    ChooserGate gate;
    m_registry->setDeviceChooser(std::make_shared<PendingChooser>(gate));

    // The coroutine runs up to the chooser and stops there, so the task is not ready yet.
    QCoro::Task<QList<HidDeviceInfo>> pending = m_registry->devices(false, configFilter);
    QVERIFY(!pending.isReady());
    // Destroys the registry while its own coroutine is suspended. When it resumes it must notice
    // this and not touch members of the destroyed object.
    m_registry.reset();
    // Releases the answer, which accepts the mouse. The empty result below is therefore due to the
    // missing registry.
    emit gate.answered();

    QVERIFY(QCoro::waitFor(std::move(pending)).isEmpty());
    QVERIFY(!m_registry);
}

void TestHidRegistry::allMatchingDevicesIgnoresGrants()
{
    const auto mouse = m_backend->plug(receiverVendor, 0x5001, QStringLiteral("2.4G USB DONGLE"),
                                       QList{configCollection});
    // Has the config collection but counts as a keyboard because of its vendor ID, so it is left
    // out.
    m_backend->plug(0xA8A6, 0x5003, QStringLiteral("Keyboard"), QList{configCollection});

    const QList<HidDeviceInfo> entries = m_registry->allMatchingDevices();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first()._device, HidDevicePtr(mouse));
    // Entries from this path go through the same name normalisation: "2.4G USB DONGLE" becomes
    // "USB DONGLE".
    QCOMPARE(entries.first().productName, std::optional<QString>(QStringLiteral("USB DONGLE")));
    // The device is registered and can be looked up, yet listing it must not grant it.
    QVERIFY(m_registry->lookup(mouse->address));
    QVERIFY(!m_registry->isGranted(*mouse));
}

void TestHidRegistry::lookupOfUnknownAddressIsEmpty()
{
    QCOMPARE(m_registry->lookup(QStringLiteral("no-such-address")), std::nullopt);
    // Compares pointers, so backend() must return the very object passed to the constructor and
    // not a copy.
    QCOMPARE(&m_registry->backend(), m_backend.get());
}

QTEST_GUILESS_MAIN(TestHidRegistry)
#include "tst_hidregistry.moc"
