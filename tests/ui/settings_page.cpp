/*
 * Drives the settings page in a real window over simulated mice and checks what a user, a screen
 * reader or an embedding host gets from it. Each test builds its own ScreenHarness, adds its mice,
 * loads the screens, and then opens the page by clicking the home card or by navigating to a
 * device name. Changes go in at the mouse, the keyboard or the pointer, and results are read from
 * the QML items, the page model's session and the router. The connection runs on the event loop,
 * so results that arrive later are polled with the QTRY macros. The notification service is shared
 * by the tests and is emptied after each one.
 */
#include "home_harness.h"
#include "window_queries.h"

#include "components/NotificationService.h"
#include "device/sim/SimulatedMousePreset.h"
#include "session/DeviceSession.h"
#include "settings/SettingsPageModel.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QtQml/qqmlextensionplugin.h>

// Refers to the statically linked plugin class so that the linker keeps it; without this the
// module's QML types could be missing when the screens load.
Q_IMPORT_QML_PLUGIN(PelmarPlugin)

using pelmar::DeviceSession;
using pelmar::NotificationService;
using pelmar::Router;
using pelmar::SettingsPageModel;
using pelmar::sim::MouseFirmware;
using pelmar::sim::SimulatedMousePreset;
using pelmar::test::ScreenHarness;
using namespace pelmar::test;

namespace {

// A missing item gives an empty string, as a missing property does, so a polling compare can start
// before the frame has been built.
QString indicatorText(const ScreenHarness &ui, const QString &indicator)
{
    QQuickItem *item = ui.find(indicator);
    return item ? item->property("text").toString() : QString();
}

QString indicatorIcon(const ScreenHarness &ui, const QString &indicator)
{
    QQuickItem *item = ui.find(indicator);
    return item ? item->property("iconAddress").toString() : QString();
}

// Clicks the one card of the home screen.
bool openFromCard(ScreenHarness &ui)
{
    // The predicate assigns the item on every poll, so `card` holds the item found once the wait
    // succeeds. A timeout returns false, which the callers turn into a failure with QVERIFY.
    QQuickItem *card = nullptr;
    if (!QTest::qWaitFor([&] { return (card = visibleItem(ui, QStringLiteral("cardName"))) != nullptr; }))
        return false;
    ui.click(card);
    // Waits for the route only. The page finds its mouse after that, so callers still have to wait
    // for the frame or an indicator before they look at items.
    return QTest::qWaitFor([&] { return ui.router->page() == Router::Page::Settings; });
}

// The visible header stands for the whole frame. The route alone would not do: a page opened for
// an unknown name is on Settings but shows no header.
bool frameShown(const ScreenHarness &ui)
{
    return visibleItem(ui, QStringLiteral("settingsHeader")) != nullptr;
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class SettingsPageTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test and every data row, also after a failed one. Toasts live in a
    // process-wide service, so one left open would be counted in a later test's rowCount().
    void cleanup()
    {
        NotificationService::instance()->closeAll();
    }

    // `lessThan` is the value put into the battery text, and is empty for texts that take none.
    void cardOpensConnectedFrameWithStatus_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<int>("battery");
        QTest::addColumn<QString>("batteryIcon");
        QTest::addColumn<QString>("batteryKey");
        QTest::addColumn<QString>("lessThan");
        QTest::addColumn<QString>("modeIcon");
        QTest::addColumn<QString>("modeKey");

        // The cable row sets 60 % with the charge flag off and still expects the charging icon:
        // being wired is enough.
        QTest::newRow("cable") << "cable" << 60 << "/svgs/battery_charge.svg" << "charging" << ""
                               << "/svgs/mode_usb.svg" << "wiredConnect";
        // On the receiver the level picks the icon: 60 lies above 50 and up to 75, so it reads
        // "less than 75%", while 80 is past 75 and gets the text without a number.
        QTest::newRow("receiver at 60 %") << "dongle" << 60 << "/svgs/battery_75.svg" << "lessThan" << "75%"
                                          << "/svgs/mode_dongle.svg" << "2.4GConnect";
        QTest::newRow("receiver at 80 %") << "dongle" << 80 << "/svgs/battery_100.svg" << "sufficientCharge" << ""
                                          << "/svgs/mode_dongle.svg" << "2.4GConnect";
    }

    void cardOpensConnectedFrameWithStatus()
    {
        QFETCH(QString, preset);
        QFETCH(int, battery);
        QFETCH(QString, batteryIcon);
        QFETCH(QString, batteryKey);
        QFETCH(QString, lessThan);
        QFETCH(QString, modeIcon);
        QFETCH(QString, modeKey);

        ScreenHarness ui;
        MouseFirmware *mouse = ui.addMouse(*SimulatedMousePreset::byName(preset));
        // Set before the screens load, so the battery read made while connecting already returns
        // the row's level.
        mouse->changeBattery(battery, false);
        LOAD_SCREENS(ui);
        QVERIFY(openFromCard(ui));

        SettingsPageModel *model = pageModel(ui);
        // QVERIFY leaves the test on failure, so a null model is not dereferenced further down.
        QVERIFY(model);
        QTRY_VERIFY(frameShown(ui));
        // Only the icon is waited for. The text is then compared at once, so the two have to
        // change together.
        QTRY_COMPARE(indicatorIcon(ui, QStringLiteral("batteryIndicator")), batteryIcon);
        const QVariantMap values = lessThan.isEmpty() ? QVariantMap() : QVariantMap{{"val", lessThan}};
        QCOMPARE(indicatorText(ui, QStringLiteral("batteryIndicator")), ui.i18n.plain(batteryKey, values));
        QTRY_COMPARE(indicatorIcon(ui, QStringLiteral("connectionModeIndicator")), modeIcon);
        QCOMPARE(indicatorText(ui, QStringLiteral("connectionModeIndicator")), ui.i18n.plain(modeKey));

        QCOMPARE(ScreenHarness::textOf(ui.find(QStringLiteral("displayName"))), QStringLiteral("Pelmar"));
        QCOMPARE(ScreenHarness::textOf(ui.find(QStringLiteral("headerTitle"))),
                 ui.i18n.plain(QStringLiteral("myEquipment")));
        // The session's tab stays "home" until a tab is selected, although the mousekey screen is
        // already the one shown.
        QCOMPARE(model->session()->currentTab(), QStringLiteral("home"));
        QVERIFY(visibleItem(ui, QStringLiteral("screen_mousekey")));
        QVERIFY(!visibleItem(ui, QStringLiteral("screen_mousedpi")));
        // One start-up connection, and it ends.
        QTRY_VERIFY(!model->isStartupConnecting());
    }

    void englishTextsOnTheFrame()
    {
        ScreenHarness ui;
        // Chosen before loading, so the page is built in English. The literals below check the
        // translations themselves, not just the keys.
        ui.i18n.changeLanguage(QStringLiteral("en_US"));
        MouseFirmware *mouse = ui.addMouse(SimulatedMousePreset::dongle());
        mouse->changeBattery(60, false);
        LOAD_SCREENS(ui);
        QVERIFY(openFromCard(ui));
        QTRY_VERIFY(frameShown(ui));
        // 60 % falls in the band that ends at 75, hence the number in the text.
        QTRY_COMPARE(indicatorText(ui, QStringLiteral("batteryIndicator")), QStringLiteral("Less than 75%"));
        QCOMPARE(indicatorText(ui, QStringLiteral("connectionModeIndicator")), QStringLiteral("2.4G"));
        QCOMPARE(ScreenHarness::textOf(ui.find(QStringLiteral("headerTitle"))), QStringLiteral("My device"));
        QStringList titles;
        for (const char *tab : {"tab_mousekey", "tab_mousedpi", "tab_mouseconfig", "tab_mousesetting"})
            titles << ScreenHarness::textOf(ui.find(QLatin1String(tab)));
        QCOMPARE(titles, QStringList({"Key remapping", "DPI", "Performance", "Others"}));

        // A language change while the page is shown reaches every text.
        ui.i18n.changeLanguage(QStringLiteral("zh_CN"));
        QCOMPARE(ScreenHarness::textOf(ui.find(QStringLiteral("headerTitle"))),
                 ui.i18n.plain(QStringLiteral("myEquipment")));
        // Both sides of the compare above come from the same translator; this one proves that the
        // text really left English.
        QVERIFY(ScreenHarness::textOf(ui.find(QStringLiteral("headerTitle"))) != QStringLiteral("My device"));
        QCOMPARE(ScreenHarness::textOf(ui.find(QStringLiteral("tab_mousedpi"))), QStringLiteral("DPI设置"));
        // The 75% must survive the change of language, so the text has to be built again from its
        // key and its value.
        QCOMPARE(indicatorText(ui, QStringLiteral("batteryIndicator")),
                 ui.i18n.plain(QStringLiteral("lessThan"), {{QStringLiteral("val"), QStringLiteral("75%")}}));
    }

    void batteryReportUpdatesTheIndicator()
    {
        ScreenHarness ui;
        MouseFirmware *mouse = ui.addMouse(SimulatedMousePreset::dongle());
        // Starts above 75, so the later drop to 20 has to change the icon.
        mouse->changeBattery(90, false);
        LOAD_SCREENS(ui);
        QVERIFY(openFromCard(ui));
        QTRY_COMPARE(indicatorIcon(ui, QStringLiteral("batteryIndicator")), QStringLiteral("/svgs/battery_100.svg"));
        // The icon already shows the battery read while connecting; the
        // mouse's own reports are followed only once the connection has
        // finished (the settings block is its last read), and a report sent
        // before that is not meant to be seen.
        QTRY_VERIFY(pageModel(ui)->session()->mouseConfigInfo().has_value());
        // 20 lies above 5 and up to 25, which gives battery_25. The next report keeps the level
        // and turns only the charge flag on, so the icon change there comes from the flag alone.
        mouse->changeBattery(20, false);
        QTRY_COMPARE(indicatorIcon(ui, QStringLiteral("batteryIndicator")), QStringLiteral("/svgs/battery_25.svg"));
        mouse->changeBattery(20, true);
        QTRY_COMPARE(indicatorIcon(ui, QStringLiteral("batteryIndicator")), QStringLiteral("/svgs/battery_charge.svg"));
    }

    void tabSelectsAndTellsTheSession_data()
    {
        QTest::addColumn<bool>("byScreenReader");
        QTest::newRow("click") << false;
        QTest::newRow("screen reader's press") << true;
    }

    // Both rows must end in the same state, so the accessible press has to do all that a click
    // does.
    void tabSelectsAndTellsTheSession()
    {
        QFETCH(bool, byScreenReader);
        ScreenHarness ui;
        ui.addMouse(SimulatedMousePreset::dongle());
        LOAD_SCREENS(ui);
        QVERIFY(openFromCard(ui));
        QTRY_VERIFY(frameShown(ui));
        SettingsPageModel *model = pageModel(ui);
        QQuickItem *tab = ui.find(QStringLiteral("tab_mousedpi"));
        if (byScreenReader) {
            QAccessibleInterface *a11y = QAccessible::queryAccessibleInterface(tab);
            // Checked before use, because an item without accessibility support gives a null
            // interface and one without actions a null action interface.
            QVERIFY(a11y && a11y->actionInterface());
            QCOMPARE(a11y->role(), QAccessible::PageTab);
            a11y->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        } else {
            ui.click(tab);
        }
        // No waiting here: the session must know the new tab as soon as the click or press
        // returns.
        QCOMPARE(model->session()->currentTab(), QStringLiteral("mousedpi"));
        QVERIFY(visibleItem(ui, QStringLiteral("screen_mousedpi")));
        QVERIFY(!visibleItem(ui, QStringLiteral("screen_mousekey")));
        // The selected tab is tinted #FF5019 and the one left behind turns white.
        QCOMPARE(ui.find(QStringLiteral("tab_mousedpi"))->property("tint").value<QColor>(), QColor("#FF5019"));
        QCOMPARE(ui.find(QStringLiteral("tab_mousekey"))->property("tint").value<QColor>(), QColor("white"));
    }

    void dpiButtonOnTheMouseKeepsThePage()
    {
        ScreenHarness ui;
        MouseFirmware *mouse = ui.addMouse(SimulatedMousePreset::dongle());
        LOAD_SCREENS(ui);
        QVERIFY(openFromCard(ui));
        QTRY_VERIFY(frameShown(ui));
        SettingsPageModel *model = pageModel(ui);
        // Waits for the last read of the connection, so that a DPI change seen below comes from
        // the button and not from the first read.
        QTRY_VERIFY(model->session()->mouseConfigInfo().has_value());
        const int level = model->session()->mouseDpi();
        const int history = ui.router->historyLength();
        mouse->pressDpiButton();
        // Once the new level has arrived the report has been handled, and only then do the checks
        // that nothing else moved mean anything.
        QTRY_VERIFY(model->session()->mouseDpi() != level);
        QCOMPARE(ui.router->page(), Router::Page::Settings);
        QCOMPARE(ui.router->historyLength(), history);
        // The same model object must still serve the page, which shows that it was not replaced by
        // a fresh one.
        QCOMPARE(pageModel(ui), model);
        QVERIFY(frameShown(ui));
    }

    void unplugReturnsHome_data()
    {
        QTest::addColumn<bool>("unplugTheOtherDevice");
        QTest::newRow("the mouse in use") << false;
        QTest::newRow("another granted mouse") << true;
    }

    // Both rows expect the way home: unplugging the cable mouse ends the page even though its
    // session uses the receiver.
    void unplugReturnsHome()
    {
        QFETCH(bool, unplugTheOtherDevice);
        ScreenHarness ui;
        MouseFirmware *used = ui.addMouse(SimulatedMousePreset::dongle());
        MouseFirmware *other = unplugTheOtherDevice ? ui.addMouse(SimulatedMousePreset::cable()) : nullptr;
        LOAD_SCREENS(ui);
        // Waits until each mouse has its card, so the device name can be resolved when the address
        // is opened.
        QTRY_COMPARE(ui.findAll(QStringLiteral("cardName")).size(),
                     unplugTheOtherDevice ? 2 : 1);
        // Goes by name because openFromCard() does not choose between two cards.
        ui.router->navigate(Router::detailAddress(QStringLiteral("USB DONGLE")));
        QTRY_VERIFY(frameShown(ui));
        SettingsPageModel *model = pageModel(ui);
        // The session must hold the receiver's mouse before the unplug, or the row for the mouse
        // in use would test a page still looking for it.
        QTRY_COMPARE(model->session()->deviceName(), QStringLiteral("USB DONGLE"));

        ui.backend.unplug(unplugTheOtherDevice ? other : used);
        QTRY_COMPARE(ui.router->page(), Router::Page::Home);
        // One step back, to the home screen the page was opened from.
        QCOMPARE(ui.router->historyLength(), 1);
        QTRY_VERIFY(visibleItem(ui, QStringLiteral("addDeviceButton")));
    }

    void secondVisitStillFollowsRemovals()
    {
        // Each page goes only after the next one has started; the one going
        // must not switch off the monitor the new one listens to.
        ScreenHarness ui;
        MouseFirmware *mouse = ui.addMouse(SimulatedMousePreset::dongle());
        LOAD_SCREENS(ui);
        // Two rounds of opening and going back, so the unplug below meets the third page, after
        // two others have gone.
        for (int visit = 0; visit < 2; ++visit) {
            QVERIFY(openFromCard(ui));
            QTRY_VERIFY(frameShown(ui));
            ui.click(ui.find(QStringLiteral("headerTitle")));
            QTRY_COMPARE(ui.router->page(), Router::Page::Home);
        }
        QVERIFY(openFromCard(ui));
        QTRY_VERIFY(frameShown(ui));
        // Had an earlier page stopped the monitor, the removal would go unnoticed and the wait for
        // Home would time out.
        ui.backend.unplug(mouse);
        QTRY_COMPARE(ui.router->page(), Router::Page::Home);
        QCOMPARE(ui.router->historyLength(), 1);
    }

    void nameWithoutDeviceLeavesThePageBlank()
    {
        ScreenHarness ui;
        ui.addMouse(SimulatedMousePreset::dongle());
        // With two mice present, a page that fell back to some connected one would show a frame
        // and fail the test.
        ui.addMouse(SimulatedMousePreset::cable());
        LOAD_SCREENS(ui);
        // Has to be set before the navigation that logs the message. The test also fails if the
        // message does not appear.
        QTest::ignoreMessage(QtInfoMsg, "connectedMouse undefined, not find device!");
        ui.router->navigate(Router::detailAddress(QStringLiteral("No Such Mouse")));
        QTRY_COMPARE(ui.router->page(), Router::Page::Settings);
        SettingsPageModel *model = pageModel(ui);
        QVERIFY(model);
        // The checks that follow are all for things not shown, and would pass too early if the
        // search were still running.
        QTRY_VERIFY(!model->isStartupConnecting());
        QVERIFY(!model->session()->deviceStatus());
        QVERIFY(!frameShown(ui));
        QVERIFY(!visibleItem(ui, QStringLiteral("loadingText")));
        QCOMPARE(NotificationService::instance()->rowCount(), 0);

        // No header to click: the keyboard's back goes home.
        QTest::keyClick(ui.window, Qt::Key_Escape);
        QTRY_COMPARE(ui.router->page(), Router::Page::Home);
    }

    void headerBackControlGoesHome_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("click") << "click";
        QTest::newRow("Tab, then Enter") << "keyboard";
        QTest::newRow("screen reader's press") << "press";
    }

    // Each way in must lead to Home with a single history entry, so going back removes the
    // settings entry instead of adding another Home.
    void headerBackControlGoesHome()
    {
        QFETCH(QString, how);
        ScreenHarness ui;
        ui.addMouse(SimulatedMousePreset::dongle());
        LOAD_SCREENS(ui);
        QVERIFY(openFromCard(ui));
        QTRY_VERIFY(frameShown(ui));
        QQuickItem *back = ui.find(QStringLiteral("backControl"));
        QAccessibleInterface *a11y = QAccessible::queryAccessibleInterface(back);
        QVERIFY(a11y);
        QCOMPARE(a11y->role(), QAccessible::Button);
        // No language is chosen in this test, so the name is the Chinese text the harness starts
        // with.
        QCOMPARE(a11y->text(QAccessible::Name), QStringLiteral("我的设备"));
        if (how == QLatin1String("click")) {
            ui.click(ui.find(QStringLiteral("headerTitle")));
        } else if (how == QLatin1String("keyboard")) {
            // The number of stops before the back control is not fixed, so Tab is pressed until it
            // has focus. The limit of 30 turns an unreachable control into a failure instead of an
            // endless loop.
            for (int i = 0; i < 30 && !back->hasActiveFocus(); ++i)
                QTest::keyClick(ui.window, Qt::Key_Tab);
            QVERIFY(back->hasActiveFocus());
            QTest::keyClick(ui.window, Qt::Key_Return);
        } else {
            a11y->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        }
        QTRY_COMPARE(ui.router->page(), Router::Page::Home);
        QCOMPARE(ui.router->historyLength(), 1);
    }

    void batteryAndWiredForAnEmbeddingHost()
    {
        ScreenHarness ui;
        MouseFirmware *mouse = ui.addMouse(SimulatedMousePreset::dongle());
        // 60 differs from the 100 reported without a device, so the two answers cannot be
        // confused.
        mouse->changeBattery(60, false);
        ui.addMouse(SimulatedMousePreset::cable());
        LOAD_SCREENS(ui);
        ui.router->navigate(Router::detailAddress(QStringLiteral("No Such Mouse")));
        // The null check comes first because the page may not exist yet on the first polls.
        QTRY_VERIFY(pageModel(ui) && !pageModel(ui)->isStartupConnecting());
        // Without a device the answer is a fixed set: full, wired, not charging and offline.
        const QVariantMap offline{{"battery", 100}, {"wired", 1}, {"charge", 0}, {"online", 0}};
        QCOMPARE(pageModel(ui)->getBatteryAndWired(), offline);

        ui.router->back();
        QTRY_COMPARE(ui.router->page(), Router::Page::Home);
        ui.router->navigate(Router::detailAddress(QStringLiteral("USB DONGLE")));
        QTRY_VERIFY(frameShown(ui));
        SettingsPageModel *model = pageModel(ui);
        QTRY_COMPARE(model->session()->battery(), 60);
        // `wired` follows the connection mode, so the mode must have arrived before the map is
        // compared.
        QTRY_COMPARE(model->session()->connectMode(), QStringLiteral("2.4G连接"));
        const QVariantMap online{{"battery", 60}, {"wired", 0}, {"charge", 0},
                                 {"online", model->session()->mouseStatus()}};
        QCOMPARE(model->getBatteryAndWired(), online);
        // The page's QML function answers the same.
        QVariant fromQml;
        // An untyped QML function returns a QVariant, so the result is taken as one and turned
        // into a map afterwards.
        QVERIFY(QMetaObject::invokeMethod(ui.currentPage(), "getBatteryAndWired", Q_RETURN_ARG(QVariant, fromQml)));
        QCOMPARE(fromQml.toMap(), online);
    }

    void toastsShowOnThePage()
    {
        ScreenHarness ui;
        ui.addMouse(SimulatedMousePreset::dongle());
        LOAD_SCREENS(ui);
        QVERIFY(openFromCard(ui));
        QTRY_VERIFY(frameShown(ui));
        NotificationService *toasts = NotificationService::instance();
        // The returned id is part of the toast's object name, which is how its item is found
        // below.
        const int top = toasts->show(QVariantMap{{"title", "Saved"}, {"description", "one\ntwo"},
                                                 {"status", "success"}, {"isClosable", true},
                                                 {"withTopMargin", true}, {"duration", 0}});
        toasts->show(QVariantMap{{"title", "Corner"}, {"position", "bottom-right"}, {"duration", 0}});

        QQuickItem *toast = nullptr;
        QTRY_VERIFY((toast = visibleItem(ui, QStringLiteral("toast_%1").arg(top))));
        // Top centre, below the 60-pixel margin that keeps the header clear.
        QQuickItem *title = ScreenHarness::findAllUnder(toast, QStringLiteral("toastTitle")).constFirst();
        QCOMPARE(ScreenHarness::textOf(title), QStringLiteral("Saved"));
        QVERIFY(title->mapToScene(QPointF(0, 0)).y() >= 60);
        // Distance from the toast's middle to the window's middle: a toast 300 wide at x 350 in a
        // window 1000 wide gives |350 + 150 - 500| = 0.
        const auto centreOffset = [&] {
            return qAbs(toast->mapToScene(QPointF(toast->width() / 2, 0)).x() - ui.window->width() / 2.0);
        };
        QTRY_VERIFY(centreOffset() < 2);
        QCOMPARE(ScreenHarness::textOf(ScreenHarness::findAllUnder(toast, QStringLiteral("toastDescription")).constFirst()),
                 QStringLiteral("one\ntwo"));

        // The page under the toasts still takes clicks.
        ui.click(ui.find(QStringLiteral("tab_mousedpi")));
        QCOMPARE(pageModel(ui)->session()->currentTab(), QStringLiteral("mousedpi"));

        QQuickItem *close = nullptr;
        for (QQuickItem *item : ScreenHarness::findAllUnder(toast, QStringLiteral("toastClose")))
            close = item;
        ui.click(close);
        // Two toasts were shown and one was closed, so the corner toast must remain; cleanup()
        // removes it.
        QTRY_COMPARE(toasts->rowCount(), 1);
    }
};

// Creates the application object that the window and its event loop need.
QTEST_MAIN(SettingsPageTest)
#include "settings_page.moc"
