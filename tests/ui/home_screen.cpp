/*
 * Runs the home screen over simulated mice and checks what a user would see, hear from a screen
 * reader or reach from the keyboard. All but one of the tests build their own ScreenHarness,
 * usually plug mice into its backend, and load the screens before they act by click, key or direct
 * call. Items are found by object name, while HomeScreenModel, its chooser, the router and the
 * store show the state behind them. Listings finish some time after their cause, so tests let
 * isBusy and isRefreshPending settle before they read a result once. The last tests step or resize
 * the particle background and inspect its canvas.
 */
#include "home_harness.h"

#include "BreakStoreTable.h"

#include "components/NotificationService.h"
#include "device/sim/SimulatedMousePreset.h"
#include "home/DeviceChooserModel.h"
#include "home/HomeScreenModel.h"
#include "home/ParticleBackground.h"
#include "storage/KeyValueStore.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QImageReader>
#include <QPointer>
#include <QQmlContext>
#include <QQmlFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>

// A statically linked QML module is registered only if something refers to its plugin class;
// without this the linker may drop it and the QML imports fail at run time.
Q_IMPORT_QML_PLUGIN(PelmarPlugin)

using pelmar::DeviceChooserModel;
using pelmar::HomeScreenModel;
using pelmar::NotificationService;
using pelmar::ParticleBackground;
using pelmar::Router;
using pelmar::sim::SimulatedMousePreset;
using pelmar::test::ScreenHarness;

namespace {

// Image.Ready: the picture was found and decoded.
constexpr int imageReady = 1;

// Goes through the page's "model" property, so it gives null both when no page is shown and when
// the property holds another type. Call it after LOAD_SCREENS.
HomeScreenModel *homeModel(const ScreenHarness &ui)
{
    QQuickItem *page = ui.currentPage();
    return page ? page->property("model").value<HomeScreenModel *>() : nullptr;
}

// Reads the items afresh on each call, so QTRY_COMPARE can poll it until the list has changed.
// Hidden labels are left out.
QStringList cardNames(const ScreenHarness &ui)
{
    QStringList names;
    for (QQuickItem *item : ui.findAll(QStringLiteral("cardName"))) {
        if (item->isVisible())
            names << ScreenHarness::textOf(item);
    }
    return names;
}

// The card that holds the shown product name.
QQuickItem *cardOf(const ScreenHarness &ui)
{
    // The label sits somewhere inside the card, so climb the parents until an object name has the
    // card's prefix. The result is null if there is no label or no such ancestor.
    QQuickItem *item = ui.find(QStringLiteral("cardName"));
    while (item && !item->objectName().startsWith(QLatin1String("productCard_")))
        item = item->parentItem();
    return item;
}

// All other fields stay as in the dongle preset. The default vendor ID is one the home screen
// lists; chooserGrantsAndListsAtOnce passes 0xA8A6 to get a device that is left out.
SimulatedMousePreset namedMouse(const QString &productName, int vendorId = 0xA8A5)
{
    SimulatedMousePreset preset = SimulatedMousePreset::dongle();
    preset.name = QStringLiteral("custom");
    preset.productName = productName;
    preset.vendorId = vendorId;
    return preset;
}

} // namespace

// Qt Test runs each private slot as a test and calls a slot ending in _data first to fill its
// table. A new harness per run keeps one test's windows and devices out of the next, but
// NotificationService::instance() is shared by the whole process.
class HomeScreenTest : public QObject
{
    Q_OBJECT

private slots:
    void noGrantedDeviceShowsZeroAndNoChooser()
    {
        ScreenHarness ui;
        // With false the mouse is plugged in but has no grant, so it must not count as found.
        ui.addMouse(SimulatedMousePreset::dongle(), false);
        LOAD_SCREENS(ui);
        HomeScreenModel *model = homeModel(ui);
        QVERIFY(model);
        // While the model is busy the count line reads "loading", so the single comparisons below
        // need both flags to have settled.
        QTRY_VERIFY(!model->isBusy() && !model->isRefreshPending());
        QCOMPARE(ScreenHarness::textOf(ui.find(QStringLiteral("deviceCountLine"))),
                 QStringLiteral("当前发现 0 个设备"));
        QVERIFY(cardNames(ui).isEmpty());
        // A listing that finds nothing asks for the chooser, which only opens
        // for the add-device button.
        QVERIFY(!model->chooser()->isOpen());
    }

    // One run of the test per row. The column names and types must match the QFETCH lines of the
    // test.
    void listsGrantedDeviceInBothLanguages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("countLine");
        QTest::addColumn<QString>("addDevice");
        QTest::addColumn<QString>("menuLabel");
        QTest::newRow("zh_CN") << "zh_CN" << "当前发现 1 个设备" << "添加新设备" << "简体中文";
        QTest::newRow("en_US") << "en_US" << "Found 1 devices" << "Add new device" << "English";
    }

    void listsGrantedDeviceInBothLanguages()
    {
        QFETCH(QString, language);
        QFETCH(QString, countLine);
        QFETCH(QString, addDevice);
        QFETCH(QString, menuLabel);

        ScreenHarness ui;
        // Set before the screens load, so the texts are built in this language from the start.
        // languageMenuSwitchesEveryTextAtOnce covers a change while they are shown.
        ui.i18n.changeLanguage(language);
        ui.addMouse(SimulatedMousePreset::dongle());
        LOAD_SCREENS(ui);
        QTRY_COMPARE(cardNames(ui), QStringList({"USB DONGLE"}));
        QTRY_COMPARE(ScreenHarness::textOf(ui.find(QStringLiteral("deviceCountLine"))), countLine);
        QCOMPARE(ui.i18n.plain(QStringLiteral("addDevice")), addDevice);
        QVERIFY(ScreenHarness::textOf(ui.find(QStringLiteral("addDeviceButton"))) == addDevice);
        QCOMPARE(ScreenHarness::textOf(ui.find(QStringLiteral("languageMenuButton"))), menuLabel);
    }

    // The picture is decoded at the size it is shown in device pixels, not
    // larger: the decoded image is what stays in memory. Its file already
    // has that size, so the first frame waits for no large decode and no
    // scaling.
    void cardPictureIsDecodedAtItsShownSize()
    {
        ScreenHarness ui;
        ui.addMouse(SimulatedMousePreset::dongle());
        LOAD_SCREENS(ui);
        QTRY_COMPARE(cardNames(ui), QStringList({"USB DONGLE"}));
        QQuickItem *picture = ui.find(QStringLiteral("cardPicture"));
        QVERIFY(picture);
        QTRY_COMPARE(picture->property("status").toInt(), 1); // Image.Ready
        // Item sizes are in logical pixels. A picture 100 wide on a display with ratio 2 covers
        // 200 device pixels, so 200 is the width it must be decoded at.
        const qreal shownDevicePixels = picture->width() * ui.window->devicePixelRatio();
        // An image item's implicit size is the size it was decoded at.
        QCOMPARE(picture->implicitWidth(), shownDevicePixels);
        QCOMPARE(picture->implicitHeight(), picture->height() * ui.window->devicePixelRatio());
        // The source may be relative to the QML file that names it, so it is resolved in that
        // item's context. QImageReader takes no qrc URL, hence the change from the form qrc:/a.png
        // to :/a.png.
        const QUrl source = qmlContext(picture)->resolvedUrl(picture->property("source").toUrl());
        const QString file = QQmlFile::urlToLocalFileOrQrc(source);
        // The reader asks the file itself for its size, independent of what the item decoded. The
        // shown width is used for both sides, so the picture file has to be square.
        QCOMPARE(QImageReader(file).size(), QSize(int(shownDevicePixels), int(shownDevicePixels)));
    }

    void languageMenuSwitchesEveryTextAtOnce()
    {
        ScreenHarness ui;
        ui.addMouse(SimulatedMousePreset::dongle());
        LOAD_SCREENS(ui);
        HomeScreenModel *model = homeModel(ui);
        QTRY_VERIFY(!model->isBusy() && model->deviceCount() == 1);

        // Looks the three items up again at each call and keeps their order, so the same lambda
        // serves before and after the switch.
        const auto texts = [&ui] {
            QStringList result;
            for (const char *name : {"addDeviceButton", "deviceCountLine", "languageMenuButton"})
                result << ScreenHarness::textOf(ui.find(QLatin1String(name)));
            return result;
        };
        // No language was chosen here: the harness starts in Chinese.
        QCOMPARE(texts(), QStringList({"添加新设备", "当前发现 1 个设备", "简体中文"}));

        ui.click(ui.find(QStringLiteral("languageMenuButton")));
        QQuickItem *english = ui.find(QStringLiteral("language_en_US"));
        QVERIFY(english);
        // An item can be visible before it is laid out. Without a width it has no area that a
        // click could hit.
        QTRY_VERIFY(english->isVisible() && english->width() > 0);
        ui.click(english);

        QTRY_COMPARE(ui.i18n.lang(), QStringLiteral("en_US"));
        // Compared once, without retries: as soon as the language has changed, all three texts
        // must have followed.
        QCOMPARE(texts(), QStringList({"Add new device", "Found 1 devices", "English"}));
        // The choice must also reach the store, under the key "language", and be the last one
        // passed on to the tray.
        QCOMPARE(ui.store.getItem(QStringLiteral("language")), std::optional<QString>("en_US"));
        QCOMPARE(ui.trayLanguages.constLast(), QStringLiteral("en_US"));
        QTRY_VERIFY(!english->isVisible()); // choosing closes the menu
    }

    // The header's buttons are plain items, not controls: they must still be
    // buttons to a screen reader and work from the keyboard alone.
    void headerButtonsWorkFromTheKeyboard()
    {
        ScreenHarness ui;
        ui.addMouse(SimulatedMousePreset::dongle());
        LOAD_SCREENS(ui);
        HomeScreenModel *model = homeModel(ui);
        QTRY_VERIFY(!model->isBusy() && model->deviceCount() == 1);

        QQuickItem *languageButton = ui.find(QStringLiteral("languageMenuButton"));
        QQuickItem *addButton = ui.find(QStringLiteral("addDeviceButton"));
        for (QQuickItem *button : {languageButton, addButton}) {
            QAccessibleInterface *a11y = QAccessible::queryAccessibleInterface(button);
            QVERIFY(a11y);
            QCOMPARE(a11y->role(), QAccessible::Button);
            // The spoken name has to equal the shown text, whichever language is active.
            QCOMPARE(a11y->text(QAccessible::Name), ScreenHarness::textOf(button));
        }

        // Tab reaches the language button; Space opens its menu, the arrow
        // keys walk it and Return chooses.
        for (int i = 0; i < 8 && !languageButton->hasActiveFocus(); ++i)
            QTest::keyClick(ui.window, Qt::Key_Tab);
        // The loop above gives up after eight presses, so a button that Tab cannot reach fails
        // here instead of hanging the test.
        QVERIFY(languageButton->hasActiveFocus());
        QTest::keyClick(ui.window, Qt::Key_Space);
        QQuickItem *english = ui.find(QStringLiteral("language_en_US"));
        QVERIFY(english);
        QTRY_VERIFY(english->isVisible() && english->width() > 0);
        // Two steps down must land on English, so the order of the menu's entries and where the
        // walk begins are part of what is tested.
        QTest::keyClick(ui.window, Qt::Key_Down);
        QTest::keyClick(ui.window, Qt::Key_Down);
        QTest::keyClick(ui.window, Qt::Key_Return);
        QTRY_COMPARE(ui.i18n.lang(), QStringLiteral("en_US"));
        QTRY_VERIFY(!english->isVisible());

        // Tab reaches the add-device button; Space asks for a device.
        for (int i = 0; i < 8 && !addButton->hasActiveFocus(); ++i)
            QTest::keyClick(ui.window, Qt::Key_Tab);
        QVERIFY(addButton->hasActiveFocus());
        // Searched under this button alone, so a ring of the same name elsewhere on the screen
        // cannot satisfy the check.
        const QList<QQuickItem *> rings = ScreenHarness::findAllUnder(addButton, QStringLiteral("focusRing"));
        QCOMPARE(rings.size(), 1);
        QVERIFY(rings.first()->isVisible());
        QTest::keyClick(ui.window, Qt::Key_Space);
        QTRY_VERIFY(model->chooser()->isOpen());
    }

    void plugAndUnplugRefreshOnceAfterTheWait()
    {
        ScreenHarness ui;
        LOAD_SCREENS(ui);
        HomeScreenModel *model = homeModel(ui);
        QTRY_VERIFY(!model->isBusy() && !model->isRefreshPending());
        // Counted after the listing at start has settled, so that one is not charged to the
        // plugging below.
        const int before = model->refreshCounter();

        auto *mouse = ui.addMouse(SimulatedMousePreset::dongle());
        // Unplugging leaves the simulated mouse usable: the same pointer is plugged in again
        // further down.
        ui.backend.unplug(mouse);
        QTRY_VERIFY(!model->isRefreshPending());
        const int afterUnplugSettles = model->refreshCounter();
        ui.backend.plug(mouse);
        // The platform's and the monitor's notice of one plug give one listing.
        QTRY_VERIFY(model->isRefreshPending());
        QTRY_COMPARE(cardNames(ui), QStringList({"USB DONGLE"}));
        QTRY_VERIFY(!model->isRefreshPending() && !model->isBusy());
        // Exactly one more listing for the second plug. If the counter stood at 1 before and at 2
        // after the unplug, it must now be 3.
        QCOMPARE(model->refreshCounter(), afterUnplugSettles + 1);
        // An upper bound, since a mouse that comes and goes at once may cost one listing or none,
        // but not one for each event.
        QVERIFY(afterUnplugSettles <= before + 1);

        ui.backend.unplug(mouse);
        // No grant is lost by unplugging; the card goes because the device is no longer there.
        QTRY_VERIFY(cardNames(ui).isEmpty());
        QCOMPARE(ScreenHarness::textOf(ui.find(QStringLiteral("deviceCountLine"))),
                 QStringLiteral("当前发现 0 个设备"));
    }

    void chooserGrantsAndListsAtOnce()
    {
        ScreenHarness ui;
        ui.addMouse(SimulatedMousePreset::dongle(), false);
        // Same configuration collection, but a keyboard maker's vendor ID:
        // not a mouse, never offered.
        ui.addMouse(namedMouse(QStringLiteral("Keyboard"), 0xA8A6), false);
        LOAD_SCREENS(ui);
        HomeScreenModel *model = homeModel(ui);
        QTRY_VERIFY(!model->isBusy() && !model->isRefreshPending());

        ui.click(ui.find(QStringLiteral("addDeviceButton")));
        DeviceChooserModel *chooser = model->chooser();
        QTRY_VERIFY(chooser->isOpen());
        // The model counts as busy for as long as the chooser is open, which is why the count line
        // shows "loading" instead of a number.
        QVERIFY(model->isBusy());
        QCOMPARE(ScreenHarness::textOf(ui.find(QStringLiteral("deviceCountLine"))), QStringLiteral("loading"));
        // Two devices are plugged in but one is offered: the vendor ID alone rules out the other.
        QCOMPARE(chooser->rowCount(), 1);
        // Vendor and product ID are shown as lower-case hex with a colon between them, so 0xA8A5
        // becomes a8a5.
        QCOMPARE(chooser->index(0).data(DeviceChooserModel::VendorProductRole).toString(),
                 QStringLiteral("a8a5:5a02"));
        // The chooser shows a longer name for this receiver than its card does, which reads "USB
        // DONGLE".
        QCOMPARE(chooser->index(0).data(DeviceChooserModel::ProductNameRole).toString(),
                 QStringLiteral("2.4G USB DONGLE Receiver"));

        QQuickItem *row = ui.find(QStringLiteral("chooserRow_0"));
        QTRY_VERIFY(row && row->isVisible() && row->width() > 0);
        ui.click(row);
        QCOMPARE(chooser->checkedCount(), 1);
        // Taken right before the click, so the difference below counts the listing caused by the
        // grant and no earlier one.
        const int before = model->refreshCounter();
        ui.click(ui.find(QStringLiteral("chooserGrant")));

        // Listed at once, without the 300 ms wait.
        QCOMPARE(model->refreshCounter(), before + 1);
        QVERIFY(!model->isRefreshPending());
        QTRY_COMPARE(cardNames(ui), QStringList({"USB DONGLE"}));
        QTRY_VERIFY(!chooser->isOpen());

        // The grant is stored: a registry of a later run knows it.
        pelmar::HidRegistry later(ui.backend, ui.store);
        QCOMPARE(later.getFilteredDevices().size(), 1);
    }

    void grantThatCannotBeStoredSaysSo()
    {
        ScreenHarness ui;
        ui.addMouse(SimulatedMousePreset::dongle(), false);
        LOAD_SCREENS(ui);
        HomeScreenModel *model = homeModel(ui);
        QTRY_VERIFY(!model->isBusy() && !model->isRefreshPending());
        NotificationService *toasts = NotificationService::instance();
        QVERIFY(toasts);
        // The service outlives single tests, so toasts left by an earlier one would spoil the row
        // count of 1 below.
        toasts->closeAll();

        ui.click(ui.find(QStringLiteral("addDeviceButton")));
        DeviceChooserModel *chooser = model->chooser();
        QTRY_VERIFY(chooser->isOpen());
        QQuickItem *row = ui.find(QStringLiteral("chooserRow_0"));
        QTRY_VERIFY(row && row->isVisible() && row->width() > 0);
        ui.click(row);

        // Another program turns the table into a view: every write now fails.
        QVERIFY(pelmar::test::turnStoreTableIntoView(ui.store.filePath()));
        ui.click(ui.find(QStringLiteral("chooserGrant")));

        QTRY_COMPARE(toasts->rowCount(), 1);
        const QModelIndex toast = toasts->index(0);
        QCOMPARE(toast.data(NotificationService::TitleRole).toString(),
                 ui.i18n.plain(QStringLiteral("storageWriteFailed")));
        // The toast's mark is the picture of its status, and it is there.
        // (A guarded pointer: the toast closes itself after a while.)
        QPointer<QQuickItem> mark;
        QTRY_VERIFY((mark = ui.find(QStringLiteral("toastStatusMark"))));
        // The file name is built from the toast's status role, so the mark and the status cannot
        // drift apart unnoticed.
        QVERIFY(mark->property("source").toUrl().path().endsWith(
            QStringLiteral("status_%1.svg").arg(toast.data(NotificationService::StatusRole).toString())));
        // The expression is evaluated again on each try. If the toast closes meanwhile the pointer
        // turns null, and -1 stands for a missing mark instead of a crash.
        QTRY_COMPARE(mark ? mark->property("status").toInt() : -1, imageReady);
        QTRY_VERIFY(!model->isBusy());
        // A grant that could not be written must not bring up a card either.
        QVERIFY(cardNames(ui).isEmpty());
    }

    void cancelledChooserLogsAndKeepsTheList_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel button") << "click";
        // From the keyboard alone: Tab walks the chooser, not the page behind
        // it, and Escape closes the chooser (on the home screen, where Escape
        // would otherwise mean "back").
        QTest::newRow("Tab through it, then Escape") << "keyboard";
    }

    void cancelledChooserLogsAndKeepsTheList()
    {
        QFETCH(QString, how);
        ScreenHarness ui;
        ui.addMouse(SimulatedMousePreset::dongle(), false);
        LOAD_SCREENS(ui);
        HomeScreenModel *model = homeModel(ui);
        QTRY_VERIFY(!model->isBusy() && !model->isRefreshPending());

        ui.click(ui.find(QStringLiteral("addDeviceButton")));
        DeviceChooserModel *chooser = model->chooser();
        QTRY_VERIFY(chooser->isOpen());
        QQuickItem *cancel = nullptr;
        // Assigned anew on each try, because the button may not exist yet when the chooser has
        // just opened.
        QTRY_VERIFY((cancel = ui.find(QStringLiteral("chooserCancel"))) && cancel->isVisible());
        // Must be set before the cancel. It does more than silence the warning: Qt Test fails the
        // test if no message matching the pattern arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^设备授权失败:")));
        if (how == QLatin1String("click")) {
            ui.click(cancel);
        } else {
            // Focus may sit on a child, such as a row of the list, so the parents are searched
            // too. Reaching the root without a match means that focus has left the chooser.
            const auto insideChooser = [&ui] {
                for (QQuickItem *item = ui.window->activeFocusItem(); item; item = item->parentItem()) {
                    const QString name = item->objectName();
                    if (name == QLatin1String("chooserCancel") || name == QLatin1String("chooserGrant")
                        || name == QLatin1String("chooserList"))
                        return true;
                }
                return false;
            };
            QTRY_VERIFY(ui.window->activeFocusItem());
            // Checked after each press, not just at the end, so focus that slips to the page
            // behind and comes back is still caught.
            for (int i = 0; i < 4; ++i) {
                QTest::keyClick(ui.window, Qt::Key_Tab);
                QVERIFY2(insideChooser(), qPrintable(ui.window->activeFocusItem()->objectName()));
            }
            QTest::keyClick(ui.window, Qt::Key_Escape);
        }
        QTRY_VERIFY(!chooser->isOpen());
        QTRY_VERIFY(!model->isBusy());
        QVERIFY(cardNames(ui).isEmpty());
        // The backend goes on listing the plugged mouse; it is the grant that must be missing.
        QVERIFY(!ui.registry.isGranted(*ui.backend.enumerate().constFirst()));
        // Escape was used up by the chooser and did not also act as "back".
        QCOMPARE(ui.router->page(), Router::Page::Home);
    }

    void addDeviceButtonIgnoresClicksWhileBusy()
    {
        ScreenHarness ui;
        ui.addMouse(SimulatedMousePreset::dongle(), false);
        LOAD_SCREENS(ui);
        HomeScreenModel *model = homeModel(ui);
        QTRY_VERIFY(!model->isBusy() && !model->isRefreshPending());
        ui.click(ui.find(QStringLiteral("addDeviceButton")));
        QTRY_VERIFY(model->chooser()->isOpen());
        QCOMPARE(ScreenHarness::textOf(ui.find(QStringLiteral("addDeviceButton"))), QStringLiteral("操作中..."));
        // The spinner turns where the plus was, and its picture is there.
        QQuickItem *spinner = ui.find(QStringLiteral("addDeviceSpinner"));
        QVERIFY(spinner && spinner->isVisible());
        QTRY_COMPARE(spinner->property("status").toInt(), imageReady);
        // Created after the chooser has opened, so its count starts at zero and would show any
        // further change.
        QSignalSpy reopened(model->chooser(), &DeviceChooserModel::openChanged);
        // Calls the model directly, past the button, so the model itself has to refuse a second
        // request while busy.
        model->addDevice();
        QCOMPARE(reopened.count(), 0);
        // Ends the open request; busy must clear after a cancel, or the button would stay blocked.
        model->chooser()->cancel();
        QTRY_VERIFY(!model->isBusy());
    }

    void cardWithoutNameShowsUnknownAndDoesNothing()
    {
        ScreenHarness ui;
        // An empty product name still gets a card, with a text standing in for the name.
        ui.addMouse(namedMouse(QString()));
        LOAD_SCREENS(ui);
        QTRY_COMPARE(cardNames(ui), QStringList({"未知设备"}));
        const int history = ui.router->historyLength();
        ui.click(ui.find<QQuickItem>(QStringLiteral("cardName")));
        // Compared along with the page, because a visit to the same page could add an entry
        // without changing what is shown.
        QCOMPARE(ui.router->historyLength(), history);
        QCOMPARE(ui.router->page(), Router::Page::Home);
    }

    void longNameIsCutOnOneLine()
    {
        ScreenHarness ui;
        const QString longName = QStringLiteral("Wireless Gaming Mouse With A Very Long Product Name");
        ui.addMouse(namedMouse(longName));
        LOAD_SCREENS(ui);
        // The label keeps the full name as its text; only the drawing is shortened, which
        // "truncated" reports.
        QTRY_COMPARE(cardNames(ui), QStringList({longName}));
        QQuickItem *name = ui.find(QStringLiteral("cardName"));
        QVERIFY(name->property("truncated").toBool());
        QCOMPARE(name->property("lineCount").toInt(), 1);
    }

    void clickingACardOpensItsSettingsPage()
    {
        ScreenHarness ui;
        ui.addMouse(namedMouse(QStringLiteral("Mouse & Co/1")));
        LOAD_SCREENS(ui);
        QTRY_COMPARE(cardNames(ui).size(), 1);
        ui.click(ui.find(QStringLiteral("cardName")));
        QTRY_COMPARE(ui.router->page(), Router::Page::Settings);
        // Space, & and / are escaped as %20, %26 and %2F. A bare & would end the value early and
        // leave "Mouse " as the name; the next check makes sure that decoding restores it.
        QCOMPARE(ui.router->address(), QStringLiteral("/detail?productName=Mouse%20%26%20Co%2F1"));
        QCOMPARE(ui.router->productName(), QStringLiteral("Mouse & Co/1"));
    }

    void keyboardAndScreenReaderOpenACard_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Enter") << "enter";
        QTest::newRow("Space") << "space";
        QTest::newRow("screen reader's press") << "press";
    }

    void keyboardAndScreenReaderOpenACard()
    {
        QFETCH(QString, how);
        ScreenHarness ui;
        ui.addMouse(namedMouse(QStringLiteral("Keyboard Mouse")));
        LOAD_SCREENS(ui);
        QTRY_COMPARE(cardNames(ui).size(), 1);
        QQuickItem *card = cardOf(ui);
        QVERIFY(card);

        QAccessibleInterface *a11y = QAccessible::queryAccessibleInterface(card);
        QVERIFY(a11y);
        QCOMPARE(a11y->role(), QAccessible::Button);
        QCOMPARE(a11y->text(QAccessible::Name), QStringLiteral("Keyboard Mouse"));

        // Tab reaches the card like any other control of the screen.
        for (int i = 0; i < 8 && !card->hasActiveFocus(); ++i)
            QTest::keyClick(ui.window, Qt::Key_Tab);
        QVERIFY(card->hasActiveFocus());
        // Focus from the keyboard raises the card as well, so it can be seen which one a key would
        // open.
        QVERIFY(card->property("lifted").toBool());

        if (how == QLatin1String("enter"))
            QTest::keyClick(ui.window, Qt::Key_Return);
        else if (how == QLatin1String("space"))
            QTest::keyClick(ui.window, Qt::Key_Space);
        else
            a11y->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // All three ways must end on the same page with the same name as a click does.
        QTRY_COMPARE(ui.router->page(), Router::Page::Settings);
        QCOMPARE(ui.router->productName(), QStringLiteral("Keyboard Mouse"));
    }

    void backgroundRunsOnlyWhileShown()
    {
        ScreenHarness ui;
        LOAD_SCREENS(ui);
        auto *background = ui.find<ParticleBackground>(QStringLiteral("particleBackground"));
        QVERIFY(background);
        QVERIFY(background->isRunning());
        QCOMPARE(background->simulation().particles().size(), 600);
        QCOMPARE(background->simulation().size(), QSizeF(ui.window->width(), ui.window->height()));

        ui.window->hide();
        // Hiding takes effect at once and is checked without retries. Minimising goes through the
        // window system, so those checks further down have to wait.
        QVERIFY(!background->isRunning());
        ui.window->show();
        QVERIFY(background->isRunning());
        ui.window->showMinimized();
        QTRY_VERIFY(!background->isRunning());
        ui.window->showNormal();
        QTRY_VERIFY(background->isRunning());
    }

    void backgroundRestartsOnResize()
    {
        ScreenHarness ui;
        LOAD_SCREENS(ui);
        auto *background = ui.find<ParticleBackground>(QStringLiteral("particleBackground"));
        const int restarts = background->restartCount();
        ui.window->resize(900, 600);
        // The new size reaches the item through the window system, so wait for it before looking
        // at the rest.
        QTRY_COMPARE(background->simulation().size(), QSizeF(900, 600));
        // At least one restart: resizing may arrive in several steps, each of which could start
        // the simulation again.
        QVERIFY(background->restartCount() > restarts);
        QCOMPARE(background->simulation().particles().size(), 600);
        for (const pelmar::Particle &p : background->simulation().particles())
            QVERIFY(p.x < 900 && p.y < 600);
        // The simulation works in logical pixels, the canvas in device pixels: at ratio 2 it is
        // 1800 by 1200.
        QCOMPARE(background->canvas().size(),
                 (QSizeF(900, 600) * background->pixelRatio()).toSize());
    }

    // A new canvas is filled only by the first step that draws on it; until
    // then it must read as the clear colour, never as whatever the memory held.
    void backgroundIsClearBeforeItsFirstStep()
    {
        // Stands alone without a window, so nothing advances it between setSize and the look at
        // its canvas.
        ParticleBackground background;
        background.setSize(QSizeF(64, 48));
        const QImage before = background.canvas();
        QCOMPARE(before.size(), QSize(64, 48));
        // Looks at each pixel, 64 * 48 = 3072 of them, since leftover memory could show up
        // anywhere.
        for (int y = 0; y < before.height(); ++y) {
            for (int x = 0; x < before.width(); ++x)
                QCOMPARE(before.pixel(x, y), ParticleBackground::clearColor.rgb());
        }
        background.advanceFrame();
        QCOMPARE(background.frameCount(), quint64(1));
        QCOMPARE(background.canvas().size(), QSize(64, 48));
    }

    void backgroundDrawsTrails()
    {
        ScreenHarness ui;
        LOAD_SCREENS(ui);
        auto *background = ui.find<ParticleBackground>(QStringLiteral("particleBackground"));
        // Drawn frame by frame, the canvas fills with light; the untouched
        // corners stay the clear colour.
        for (int frame = 0; frame < 5; ++frame)
            background->advanceFrame();
        const QImage canvas = background->canvas();
        int lit = 0;
        // Samples every fourth pixel both ways, about one in sixteen, which is plenty to find
        // light and keeps the loop short.
        for (int y = 0; y < canvas.height(); y += 4) {
            for (int x = 0; x < canvas.width(); x += 4)
                lit += QColor(canvas.pixel(x, y)).lightness() > 60 ? 1 : 0;
        }
        // The count is given as the message, so a failure shows how far below the limit it was.
        QVERIFY2(lit > 50, qPrintable(QString::number(lit)));
    }
};

// The class is declared in a .cpp file, so the meta-object code that moc writes for it has to be
// included here for Qt Test to find the slots.
QTEST_MAIN(HomeScreenTest)
#include "home_screen.moc"
