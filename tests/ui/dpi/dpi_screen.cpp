#include "../settings_tab.h"

#include "components/NotificationService.h"
#include "device/sim/SimulatedMousePreset.h"
#include "dpi/DpiScreenModel.h"

#include <QAccessible>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(PelmarPlugin)

using namespace pelmar;
using pelmar::test::ScreenHarness;
using sim::SimulatedMousePreset;

namespace {

DpiScreenModel *dpiModel(const ScreenHarness &ui)
{
    QQuickItem *screen = ui.find(QStringLiteral("screen_mousedpi"));
    return screen ? screen->property("model").value<DpiScreenModel *>() : nullptr;
}

// The DPI tab of a settings page on `firmware`, once the model's six levels
// are shown; nothing when it does not get there.
DpiScreenModel *openDpiTab(ScreenHarness &ui, sim::MouseFirmware *firmware)
{
    if (!test::openSettingsTab(ui, firmware, QStringLiteral("mousedpi")))
        return nullptr;
    DpiScreenModel *model = dpiModel(ui);
    if (!model || !QTest::qWaitFor([model] { return model->levelCount() == 6; }))
        return nullptr;
    return model;
}

QAccessibleInterface *accessible(QQuickItem *item)
{
    return item ? QAccessible::queryAccessibleInterface(item) : nullptr;
}

} // namespace

class DpiScreenTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { NotificationService::instance()->closeAll(); }

    void typedValueReachesTheMouse()
    {
        ScreenHarness ui;
        sim::MouseFirmware *firmware = ui.addMouse(SimulatedMousePreset::cable());
        LOAD_SCREENS(ui);
        DpiScreenModel *model = openDpiTab(ui, firmware);
        QVERIFY(model);
        model->selectLevel(2);
        // The selection's write has reached the mouse before the count starts.
        QVERIFY(test::readBackSettings(ui, firmware, 0));

        // The levels as the mouse holds them, with the third one retyped and
        // the list sorted: what the commit must write.
        const MouseConfig shown = *test::pageSession(ui)->mouseConfigInfo();
        QList<int> expected;
        for (const auto field : MouseConfig::dpiValueFields)
            expected.append((shown.*field).value_or(0));
        expected[2] = 5000;
        std::sort(expected.begin(), expected.end());
        const int expectedSelected = int(expected.indexOf(5000));

        auto *field = ui.find(QStringLiteral("dpiField2"));
        QVERIFY(field);
        field->forceActiveFocus();
        QVERIFY(field->hasActiveFocus());
        QTest::keyClick(ui.window, Qt::Key_A, Qt::ControlModifier);
        const qint64 before = firmware->framesReceived();
        for (char digit : {'5', '0', '0', '0'})
            QTest::keyClick(ui.window, digit);
        QCOMPARE(model->editText(), QStringLiteral("5000"));
        test::pressKey(ui, Qt::Key_Return);
        // Enter's release committed: the selection moved with the value.
        QCOMPARE(model->selected(), expectedSelected);

        // Read until the commit's write is through (a report of the mouse's
        // own may answer a read in its place).
        QTRY_COMPARE_WITH_TIMEOUT(firmware->settings() ? firmware->settings()->dpi_index : -1, expectedSelected,
                                  3000);
        const auto stored = test::readBackSettings(ui, firmware, before);
        QVERIFY(stored);
        for (int level = 0; level < MouseConfig::dpiLevels; ++level)
            QCOMPARE(((*stored).*MouseConfig::dpiValueFields[level]).value_or(-1), expected.at(level));
        QCOMPARE(ui.find(QStringLiteral("dpiField") + QString::number(expectedSelected))->property("text").toString(),
                 QStringLiteral("5000"));
    }

    void keyboardAndScreenReader()
    {
        ScreenHarness ui;
        ui.i18n.changeLanguage(QStringLiteral("en_US"));
        sim::MouseFirmware *firmware = ui.addMouse(SimulatedMousePreset::dongle());
        LOAD_SCREENS(ui);
        DpiScreenModel *model = openDpiTab(ui, firmware);
        QVERIFY(model);
        model->selectLevel(1);

        QAccessibleInterface *restore = accessible(ui.find(QStringLiteral("dpiRestoreButton")));
        QVERIFY(restore);
        QCOMPARE(restore->role(), QAccessible::Button);
        QCOMPARE(restore->text(QAccessible::Name), QStringLiteral("Restore default settings"));

        QAccessibleInterface *box = accessible(ui.find(QStringLiteral("dpiField1")));
        QVERIFY(box);
        QCOMPARE(box->role(), QAccessible::EditableText);
        QCOMPARE(box->text(QAccessible::Name), QStringLiteral("DPI level 2: 1200"));

        QAccessibleInterface *radio = accessible(ui.find(QStringLiteral("dpiRadio3")));
        QVERIFY(radio);
        QCOMPARE(radio->role(), QAccessible::RadioButton);
        QCOMPARE(radio->text(QAccessible::Name), QStringLiteral("Select DPI level 4"));

        QAccessibleInterface *slider = accessible(ui.find(QStringLiteral("dpiSlider")));
        QVERIFY(slider);
        QCOMPARE(slider->role(), QAccessible::Slider);
        QVERIFY(slider->valueInterface());
        QCOMPARE(slider->valueInterface()->currentValue().toInt(), 1200);
        // The range too, or a screen reader hears "0 to 0".
        QCOMPARE(slider->valueInterface()->minimumValue().toInt(), model->min());
        QCOMPARE(slider->valueInterface()->maximumValue().toInt(), model->max());
        QVERIFY(model->max() > model->min());

        // Arrow keys on a radio button move the selection and write it.
        QQuickItem *radioItem = ui.find(QStringLiteral("dpiRadio1"));
        radioItem->forceActiveFocus();
        const qint64 before = firmware->framesReceived();
        test::pressKey(ui, Qt::Key_Right);
        QCOMPARE(model->selected(), 2);
        QVERIFY(ui.find(QStringLiteral("dpiRadio2"))->hasActiveFocus());
        QVERIFY(radio->state().checked == false);
        // Space on the focused restore button restores the defaults.
        ui.find(QStringLiteral("dpiRestoreButton"))->forceActiveFocus();
        model->selectLevel(5);
        test::pressKey(ui, Qt::Key_Space);
        QCOMPARE(model->selected(), 2);
        const auto stored = test::readBackSettings(ui, firmware, before + 3);
        QVERIFY(stored);
        QCOMPARE(stored->dpi_index, 2);

        // The slider follows the keyboard; the key's release commits.
        ui.find(QStringLiteral("dpiSlider"))->forceActiveFocus();
        const int start = model->sliderValue();
        const qint64 beforeSlider = firmware->framesReceived();
        test::pressKey(ui, Qt::Key_Right);
        QCOMPARE(model->sliderValue(), start + 1);
        QCOMPARE(slider->valueInterface()->currentValue().toInt(), start + 1);
        const auto afterSlider = test::readBackSettings(ui, firmware, beforeSlider + 1);
        QVERIFY(afterSlider);
        QCOMPARE(afterSlider->dpi3_value, start + 1);
    }

    // One write per gesture: a key tap, an arrow key held down (its
    // auto-repeated releases are not the user letting go), Home, End.
    void sliderWritesOncePerKeyGesture()
    {
        ScreenHarness ui;
        sim::MouseFirmware *firmware = ui.addMouse(SimulatedMousePreset::cable());
        LOAD_SCREENS(ui);
        DpiScreenModel *model = openDpiTab(ui, firmware);
        QVERIFY(model);
        DeviceSession *session = test::pageSession(ui);
        model->selectLevel(2);
        QTRY_VERIFY(session->connectedMouse()->api().isIdle());
        QQuickItem *slider = ui.find(QStringLiteral("dpiSlider"));
        slider->forceActiveFocus();

        int settingsWrites = 0;
        connect(firmware, &sim::MouseFirmware::frameReceived, this, [&settingsWrites](const QByteArray &frame) {
            if (frame.size() > 1 && quint8(frame.at(1)) == 15)
                ++settingsWrites;
        });
        const auto gestureWrote = [&](int value) {
            const bool settled = QTest::qWaitFor([&] { return settingsWrites >= 1 && session->connectedMouse()->api().isIdle(); });
            const bool once = settingsWrites == 1;
            settingsWrites = 0;
            return settled && once && model->sliderValue() == value && session->mouseConfigInfo()->dpi3_value == value
                && firmware->settings() && firmware->settings()->dpi_values[2] == value;
        };
        const auto key = [&](QEvent::Type type, Qt::Key code, bool autoRepeat) {
            QKeyEvent event(type, code, Qt::NoModifier, QString(), autoRepeat);
            QCoreApplication::sendEvent(ui.window, &event);
        };

        const int start = model->sliderValue();
        test::pressKey(ui, Qt::Key_Right);
        QVERIFY(gestureWrote(start + 1));

        key(QEvent::KeyPress, Qt::Key_Right, false);
        for (int repeat = 0; repeat < 3; ++repeat) {
            key(QEvent::KeyRelease, Qt::Key_Right, true);
            key(QEvent::KeyPress, Qt::Key_Right, true);
        }
        QCOMPARE(model->sliderValue(), start + 5); // the moves show at once
        QCOMPARE(settingsWrites, 0);
        key(QEvent::KeyRelease, Qt::Key_Right, false);
        QVERIFY(gestureWrote(start + 5));

        // Home and End go to the ends; the value is then sorted into place,
        // so the third level holds the lowest or highest of all.
        test::pressKey(ui, Qt::Key_End);
        QTRY_VERIFY(settingsWrites >= 1 && session->connectedMouse()->api().isIdle());
        QCOMPARE(settingsWrites, 1);
        QCOMPARE(session->mouseConfigInfo()->dpi6_value, model->max());
        settingsWrites = 0;
        model->selectLevel(2);
        QTRY_VERIFY(session->connectedMouse()->api().isIdle());
        settingsWrites = 0;
        slider->forceActiveFocus();
        test::pressKey(ui, Qt::Key_Home);
        QTRY_VERIFY(settingsWrites >= 1 && session->connectedMouse()->api().isIdle());
        QCOMPARE(settingsWrites, 1);
        QCOMPARE(session->mouseConfigInfo()->dpi1_value, model->min());
    }
};

QTEST_MAIN(DpiScreenTest)
#include "dpi_screen.moc"
