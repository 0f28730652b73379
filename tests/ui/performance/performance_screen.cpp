#include "../settings_tab.h"

#include "components/NotificationService.h"
#include "device/sim/SimulatedMousePreset.h"
#include "performance/PerformanceModel.h"

#include <QAccessible>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(PelmarPlugin)

using namespace pelmar;
using pelmar::test::ScreenHarness;
using sim::SimulatedMousePreset;

namespace {

PerformanceModel *panelModel(const ScreenHarness &ui)
{
    QQuickItem *screen = ui.find(QStringLiteral("screen_mouseconfig"));
    QQuickItem *panel = screen ? screen->property("panel").value<QQuickItem *>() : nullptr;
    return panel ? panel->property("model").value<PerformanceModel *>() : nullptr;
}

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
    void cleanup() { NotificationService::instance()->closeAll(); }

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
        auto stored = test::readBackSettings(ui, firmware, frames + 1);
        QVERIFY(stored);
        QCOMPARE(stored->report_rate, 1);
        QCOMPARE(model->pollingChoice(), 1);

        // Never sleep ticked.
        frames = firmware->framesReceived();
        ui.click(ui.find(QStringLiteral("neverSleep")));
        stored = test::readBackSettings(ui, firmware, frames + 1);
        QVERIFY(stored);
        QCOMPARE(stored->sleep_light, 0);
        QCOMPARE(stored->report_rate, 1);
        QVERIFY(ui.find(QStringLiteral("neverSleep"))->property("checked").toBool());

        // Wake-up by keyboard: focus an option, Space chooses it.
        frames = firmware->framesReceived();
        ui.find(QStringLiteral("wakeup_1"))->forceActiveFocus();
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
        QTRY_VERIFY(ui.find(QStringLiteral("polling_3")));
        QVERIFY(!ui.find(QStringLiteral("polling_0")));
        QVERIFY(ui.find(QStringLiteral("polling_3"))->property("checked").toBool());
    }

    void fullPanelSwitchesReachTheMouse()
    {
        ScreenHarness ui;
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
        const bool wasOn = model->sensorStates().at(0);
        QCOMPARE(bool(rippleA11y->state().checked), wasOn);

        const qint64 frames = firmware->framesReceived();
        ui.click(ripple);
        auto stored = test::readBackSettings(ui, firmware, frames + 1);
        QVERIFY(stored);
        QCOMPARE(*stored->sensor_flag & 16, wasOn ? 0 : 16);
        QCOMPARE(ripple->property("checked").toBool(), !wasOn);
        QCOMPARE(bool(rippleA11y->state().checked), !wasOn);

        // Space on the focused eSports switch.
        QQuickItem *esports = switchOf(ui, QStringLiteral("esportsSwitch"));
        esports->forceActiveFocus();
        const bool esportsWas = model->esports();
        const qint64 more = firmware->framesReceived();
        test::pressKey(ui, Qt::Key_Space);
        stored = test::readBackSettings(ui, firmware, more + 1);
        QVERIFY(stored);
        QCOMPARE(stored->highspeed_mode, esportsWas ? 0 : 1);

        QAccessibleInterface *lod = QAccessible::queryAccessibleInterface(ui.find(QStringLiteral("liftOff_1")));
        QVERIFY(lod);
        QCOMPARE(lod->role(), QAccessible::RadioButton);
        QCOMPARE(lod->text(QAccessible::Name), QStringLiteral("2mm"));
        QAccessibleInterface *sleep = QAccessible::queryAccessibleInterface(
            ScreenHarness::findAllUnder(ui.find(QStringLiteral("sleepSlider")), QStringLiteral("valueSlider")).value(0));
        QVERIFY(sleep);
        QCOMPARE(sleep->role(), QAccessible::Slider);
        QVERIFY(sleep->valueInterface());
        QCOMPARE(sleep->valueInterface()->currentValue().toInt(), model->sleepValue());
    }
};

QTEST_MAIN(PerformanceScreenTest)
#include "performance_screen.moc"
