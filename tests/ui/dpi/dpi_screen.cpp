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
        QVERIFY(test::openSettingsTab(ui, firmware, QStringLiteral("mousedpi")));
        DpiScreenModel *model = dpiModel(ui);
        QVERIFY(model);
        QTRY_COMPARE(model->levelCount(), 6);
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
        QVERIFY(test::openSettingsTab(ui, firmware, QStringLiteral("mousedpi")));
        DpiScreenModel *model = dpiModel(ui);
        QVERIFY(model);
        QTRY_COMPARE(model->levelCount(), 6);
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
};

QTEST_MAIN(DpiScreenTest)
#include "dpi_screen.moc"
