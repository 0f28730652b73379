/*
 * Drives the performance tab's screen over a simulated mouse and checks that what a user does
 * there ends up in the mouse. The tests build a harness, add a mouse from a preset, load the
 * screens and open the mouseconfig tab before they touch a control. The preset decides what
 * appears: the dongle gives the basic panel, the full preset the full one, and the cable a single
 * polling rate. Results are compared in up to three places: the settings read back from the
 * firmware, the PerformanceModel reached through the panel, and the control's own checked or
 * accessible state.
 */
#include "../settings_tab.h"

#include "components/NotificationService.h"
#include "device/sim/SimulatedMousePreset.h"
#include "performance/PerformanceModel.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QtQml/qqmlextensionplugin.h>

// Refers to the statically linked QML plugin by name. Without such a reference the linker may drop
// it, and its QML types would be missing at run time.
Q_IMPORT_QML_PLUGIN(PelmarPlugin)

using namespace pelmar;
using pelmar::test::ScreenHarness;
using sim::SimulatedMousePreset;

namespace {

// Walks from the screen item through its "panel" property to the panel's "model". A missing link
// at any step gives null instead of a crash, so callers can poll this while the tab is still being
// built.
PerformanceModel *panelModel(const ScreenHarness &ui)
{
    QQuickItem *screen = ui.find(QStringLiteral("screen_mouseconfig"));
    QQuickItem *panel = screen ? screen->property("panel").value<QQuickItem *>() : nullptr;
    return panel ? panel->property("model").value<PerformanceModel *>() : nullptr;
}

// The rows have names of their own, but the switch inside is called just "switch" in each of them,
// so it has to be looked up below its row. Returns null when the row holds no switch.
QQuickItem *switchOf(const ScreenHarness &ui, const QString &row)
{
    QQuickItem *rowItem = ui.find(row);
    const QList<QQuickItem *> found = ScreenHarness::findAllUnder(rowItem, QStringLiteral("switch"));
    return found.isEmpty() ? nullptr : found.constFirst();
}

} // namespace

class PerformanceScreenTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test, also a failed one. The notification service is a singleton that
    // outlives the harness, so open toasts would otherwise carry over into the next test.
    void cleanup() { NotificationService::instance()->closeAll(); }

    // Changes three settings one after the other on the same mouse, so the later checks also show
    // that an earlier choice is still stored.
    void basicPanelWritesToTheMouse()
    {
        ScreenHarness ui;
        sim::MouseFirmware *firmware = ui.addMouse(SimulatedMousePreset::dongle());
        LOAD_SCREENS(ui);
        QVERIFY(test::openSettingsTab(ui, firmware, QStringLiteral("mouseconfig")));
        QTRY_VERIFY(ui.find(QStringLiteral("performanceBasic")));
        QVERIFY(!ui.find(QStringLiteral("performanceFull")));
        PerformanceModel *model = panelModel(ui);
        QVERIFY(model);
        QTRY_VERIFY(model->canWrite());

        // A polling rate chosen by a click.
        qint64 frames = firmware->framesReceived();
        ui.click(ui.find(QStringLiteral("polling_1")));
        // The count was taken before the click, so frames + 1 is the total after one more frame,
        // for example 8 if it stood at 7. Counted after the click, it might already include the
        // write.
        auto stored = test::readBackSettings(ui, firmware, frames + 1);
        QVERIFY(stored);
        QCOMPARE(stored->report_rate, 1);
        QCOMPARE(model->pollingChoice(), 1);

        // Never sleep ticked.
        frames = firmware->framesReceived();
        ui.click(ui.find(QStringLiteral("neverSleep")));
        stored = test::readBackSettings(ui, firmware, frames + 1);
        QVERIFY(stored);
        // Never sleep has no field of its own: it is stored as a sleep time of 0.
        QCOMPARE(stored->sleep_light, 0);
        // The polling rate chosen above must survive this write. A write built from an outdated
        // settings block would put the old rate back.
        QCOMPARE(stored->report_rate, 1);
        QVERIFY(ui.find(QStringLiteral("neverSleep"))->property("checked").toBool());

        // Wake-up by keyboard: focus an option, Space chooses it.
        frames = firmware->framesReceived();
        ui.find(QStringLiteral("wakeup_1"))->forceActiveFocus();
        // Left is the key pressed here. It moves the focus from wakeup_1 to wakeup_0 and chooses
        // that option at once, as the next two checks show.
        test::pressKey(ui, Qt::Key_Left);
        QCOMPARE(model->wakeupChoice(), 0);
        QVERIFY(ui.find(QStringLiteral("wakeup_0"))->hasActiveFocus());
        stored = test::readBackSettings(ui, firmware, frames + 1);
        QVERIFY(stored);
        QCOMPARE(stored->wakeup_flag, 0);
    }

    void cableShowsOneFixedRate()
    {
        ScreenHarness ui;
        sim::MouseFirmware *firmware = ui.addMouse(SimulatedMousePreset::cable());
        LOAD_SCREENS(ui);
        QVERIFY(test::openSettingsTab(ui, firmware, QStringLiteral("mouseconfig")));
        QTRY_VERIFY(panelModel(ui) && panelModel(ui)->fixedCableRate());
        // Wait for the one rate that is offered before checking that polling_0 is absent. On a
        // panel still being built, the absence would prove nothing.
        QTRY_VERIFY(ui.find(QStringLiteral("polling_3")));
        QVERIFY(!ui.find(QStringLiteral("polling_0")));
        QVERIFY(ui.find(QStringLiteral("polling_3"))->property("checked").toBool());
    }

    void fullPanelSwitchesReachTheMouse()
    {
        ScreenHarness ui;
        // Set before the screens load, because the accessible names below are compared with their
        // English texts.
        ui.i18n.changeLanguage(QStringLiteral("en_US"));
        sim::MouseFirmware *firmware = ui.addMouse(SimulatedMousePreset::full());
        LOAD_SCREENS(ui);
        QVERIFY(test::openSettingsTab(ui, firmware, QStringLiteral("mouseconfig")));
        QTRY_VERIFY(ui.find(QStringLiteral("performanceFull")));
        PerformanceModel *model = panelModel(ui);
        QVERIFY(model && model->full());
        QTRY_VERIFY(model->canWrite());

        QQuickItem *ripple = switchOf(ui, QStringLiteral("sensorRipple"));
        QVERIFY(ripple);
        QAccessibleInterface *rippleA11y = QAccessible::queryAccessibleInterface(ripple);
        QVERIFY(rippleA11y);
        QCOMPARE(rippleA11y->text(QAccessible::Name), QStringLiteral("Waveform control"));
        // Position 0 of the sensor states is the ripple switch. The expected results are worked
        // out from this value, so the test holds whichever way the preset starts.
        const bool wasOn = model->sensorStates().at(0);
        QCOMPARE(bool(rippleA11y->state().checked), wasOn);

        const qint64 frames = firmware->framesReceived();
        ui.click(ripple);
        auto stored = test::readBackSettings(ui, firmware, frames + 1);
        QVERIFY(stored);
        // The mask leaves just the ripple bit, so the other sensor bits may have any value. If the
        // switch was on, the masked result must be 0, otherwise 16.
        QCOMPARE(*stored->sensor_flag & 16, wasOn ? 0 : 16);
        QCOMPARE(ripple->property("checked").toBool(), !wasOn);
        QCOMPARE(bool(rippleA11y->state().checked), !wasOn);

        // Space on the focused eSports switch.
        QQuickItem *esports = switchOf(ui, QStringLiteral("esportsSwitch"));
        esports->forceActiveFocus();
        const bool esportsWas = model->esports();
        // A fresh count is needed, since the ripple click has already added frames to the earlier
        // one.
        const qint64 more = firmware->framesReceived();
        test::pressKey(ui, Qt::Key_Space);
        stored = test::readBackSettings(ui, firmware, more + 1);
        QVERIFY(stored);
        QCOMPARE(stored->highspeed_mode, esportsWas ? 0 : 1);

        // From here on nothing is written. The remaining checks compare the role, name and value
        // that a screen reader gets for a lift-off choice and for the sleep slider.
        QAccessibleInterface *lod = QAccessible::queryAccessibleInterface(ui.find(QStringLiteral("liftOff_1")));
        QVERIFY(lod);
        QCOMPARE(lod->role(), QAccessible::RadioButton);
        QCOMPARE(lod->text(QAccessible::Name), QStringLiteral("2mm"));
        // value(0) gives null for an empty list, and the query then returns null too, so a missing
        // slider fails at the QVERIFY below instead of crashing.
        QAccessibleInterface *sleep = QAccessible::queryAccessibleInterface(
            ScreenHarness::findAllUnder(ui.find(QStringLiteral("sleepSlider")), QStringLiteral("valueSlider")).value(0));
        QVERIFY(sleep);
        QCOMPARE(sleep->role(), QAccessible::Slider);
        QVERIFY(sleep->valueInterface());
        QCOMPARE(sleep->valueInterface()->currentValue().toInt(), model->sleepValue());
    }

    // At the window's own size the full panel is taller than the tab: it
    // scrolls, shows its scroll bar, and a control that takes the keyboard
    // focus below the edge is scrolled into view.
    void focusedControlScrollsIntoView()
    {
        ScreenHarness ui;
        sim::MouseFirmware *firmware = ui.addMouse(SimulatedMousePreset::full());
        LOAD_SCREENS(ui);
        // The test depends on this size: in a taller window the whole panel might fit, and there
        // would be nothing to scroll.
        QCOMPARE(ui.window->size(), QSize(1550, 810));
        QVERIFY(test::openSettingsTab(ui, firmware, QStringLiteral("mouseconfig")));
        QTRY_VERIFY(ui.find(QStringLiteral("performanceFull")));
        QQuickItem *screen = ui.find(QStringLiteral("screen_mouseconfig"));
        // Relies on the scrolling area being the screen's first child item. Its class is private
        // to Qt Quick, so it is recognised by class name instead of a cast.
        auto *flick = qobject_cast<QQuickItem *>(screen->childItems().value(0));
        QVERIFY(flick && flick->inherits("QQuickFlickable"));
        QTRY_VERIFY(flick->property("contentHeight").toReal() > flick->height());
        QVERIFY(ui.find(QStringLiteral("performanceScrollBar"))->isVisible());
        QCOMPARE(flick->property("contentY").toReal(), 0.0);

        // Maps the item into the viewport's coordinates, which shift as the content scrolls. The
        // item counts as shown only when it fits entirely: one that is 40 high at y 580 in a
        // viewport 600 high ends at 620 and is not shown.
        const auto shown = [&](QQuickItem *item) {
            const QRectF area = item->mapRectToItem(flick, QRectF(0, 0, item->width(), item->height()));
            return area.top() >= 0 && area.bottom() <= flick->height();
        };
        QQuickItem *reverse = ui.find(QStringLiteral("scroll_1"));
        QVERIFY(!shown(reverse));
        // Focus is given with the Tab reason, as if the user had tabbed there. The check
        // afterwards is polled because scrolling may take some time.
        reverse->forceActiveFocus(Qt::TabFocusReason);
        QTRY_VERIFY(shown(reverse));
        // And back up with Shift+Tab to the first control.
        QQuickItem *sleep = ScreenHarness::findAllUnder(ui.find(QStringLiteral("sleepSlider")),
                                                        QStringLiteral("valueSlider")).value(0);
        sleep->forceActiveFocus(Qt::BacktabFocusReason);
        QTRY_VERIFY(shown(sleep));
    }

    // A screen reader's Toggle or Press on a choice goes the way of a click:
    // the mouse gets the setting, and the control shows what the mouse holds.
    void accessibilityActionsWriteTheMouse_data()
    {
        // "control" is the object name of the item, "field" the key in the settings' JSON form,
        // and "expected" the stored value. That value need not equal the number in the name:
        // liftOff_1 stores 2.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("expected");
        QTest::newRow("Toggle on polling 250") << "polling_1" << QAccessibleActionInterface::toggleAction()
                                               << "report_rate" << 1;
        QTest::newRow("Press on polling 500") << "polling_2" << QAccessibleActionInterface::pressAction()
                                              << "report_rate" << 2;
        QTest::newRow("Toggle on never sleep") << "neverSleep" << QAccessibleActionInterface::toggleAction()
                                               << "sleep_light" << 0;
        QTest::newRow("Toggle on reverse scrolling") << "scroll_1" << QAccessibleActionInterface::toggleAction()
                                                     << "scroll_flag" << 1;
        QTest::newRow("Toggle on 2mm lift-off") << "liftOff_1" << QAccessibleActionInterface::toggleAction()
                                                << "lod_value" << 2;
    }

    // Runs one row of the table: performs the named accessibility action on the control, then
    // checks the mouse's stored field, the control and its accessible state.
    void accessibilityActionsWriteTheMouse()
    {
        QFETCH(QString, control);
        QFETCH(QString, action);
        QFETCH(QString, field);
        QFETCH(int, expected);
        ScreenHarness ui;
        sim::MouseFirmware *firmware = ui.addMouse(SimulatedMousePreset::full());
        LOAD_SCREENS(ui);
        QVERIFY(test::openSettingsTab(ui, firmware, QStringLiteral("mouseconfig")));
        QTRY_VERIFY(panelModel(ui) && panelModel(ui)->canWrite());

        QQuickItem *item = ui.find(control);
        QVERIFY(item);
        // The control must start unchecked. Otherwise the checks at the end would pass even if the
        // action did nothing.
        QVERIFY(!item->property("checked").toBool());
        QAccessibleInterface *a11y = QAccessible::queryAccessibleInterface(item);
        QVERIFY(a11y && a11y->actionInterface());
        QVERIFY(a11y->actionInterface()->actionNames().contains(action));
        const qint64 frames = firmware->framesReceived();
        a11y->actionInterface()->doAction(action);

        const std::optional<MouseConfig> stored = test::readBackSettings(ui, firmware, frames + 1);
        QVERIFY(stored);
        // The JSON form lets the data row pick the field by name, so one test body serves
        // differently named members.
        const nlohmann::ordered_json written = stored->toJson();
        QCOMPARE(written[field.toStdString()].get<int>(), expected);
        QVERIFY(item->property("checked").toBool());
        QVERIFY(a11y->state().checked);
    }
};

// Creates the GUI application that the windows, focus and key events of these tests need.
QTEST_MAIN(PerformanceScreenTest)
#include "performance_screen.moc"
