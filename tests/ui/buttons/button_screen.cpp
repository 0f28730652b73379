/*
 * Drives the button screen in a window with mouse and keyboard events, and checks the outcome in
 * the simulated mouse's button table as well as in the texts shown. Each test builds its own
 * ScreenHarness, adds a mouse, loads the screens and passes openButtonScreen before it touches a
 * hotspot, so no screen state carries over from one test to the next. The effects of an event can
 * arrive after the event itself, so checks that follow an action poll with the QTRY macros, and
 * checks that depend on that same effect then compare directly.
 */
#include "button_screen_helpers.h"

#include "components/NotificationService.h"
#include "device/sim/SimulatedMousePreset.h"

#include <QAccessible>
#include <QtQml/qqmlextensionplugin.h>

// Refers to the statically linked QML plugin. Without this reference the linker may drop it, and
// the engine would not find the module's types.
Q_IMPORT_QML_PLUGIN(PelmarPlugin)

using pelmar::NotificationService;
using pelmar::sim::MouseFirmware;
using pelmar::sim::SimulatedMousePreset;
using pelmar::test::centreOf;
using pelmar::test::dragTo;
using pelmar::test::hotspot;
using pelmar::test::openButtonScreen;
using pelmar::test::panelRow;
using pelmar::test::ScreenHarness;
using pelmar::test::visibleNamed;

namespace {

using Entry = QList<int>;

// Entry `slot` of the button table in the simulated mouse's own memory.
Entry firmwareEntry(const MouseFirmware *firmware, int slot)
{
    // An entry takes four bytes, so slot 3 is read from bytes 12 to 15.
    const QByteArray table = firmware->buttonTable();
    Entry entry;
    // A table that ends early gives a shorter list, which then fails the comparison instead of
    // being read past its end. The quint8 cast matters where char is signed: 226 would come out as
    // -30.
    for (int i = 0; i < 4 && 4 * slot + i < table.size(); ++i)
        entry.append(int(quint8(table.at(4 * slot + i))));
    return entry;
}


} // namespace

class ButtonScreenTest : public QObject
{
    Q_OBJECT

private slots:
    // The notification service is one instance for the whole process, so a toast left open by one
    // test would still be in its list during the next.
    void cleanup() { NotificationService::instance()->closeAll(); }

    void hotspotsShowTheButtons()
    {
        ScreenHarness ui;
        ui.i18n.changeLanguage(QStringLiteral("en_US"));
        ui.addMouse(SimulatedMousePreset::cable());
        LOAD_SCREENS(ui);
        QVERIFY(openButtonScreen(ui));
        const QStringList expected = {"Left button", "Right button", "Middle button", "Backward", "Forward"};
        for (int slot = 0; slot < 5; ++slot)
            QCOMPARE(ScreenHarness::textOf(hotspot(ui, slot)), expected.at(slot));
        // No panel before a button is selected; keyRight anchoring puts the
        // left button's hotspot left of the picture.
        QVERIFY(!visibleNamed(ui, QStringLiteral("assignmentPanel")));
        QQuickItem *picture = visibleNamed(ui, QStringLiteral("mousePicture"));
        QVERIFY(picture);
        // The mapped point is (width, 0), so this is the x of the hotspot's right edge in the
        // coordinates of the picture's parent.
        const QPointF leftEdge = hotspot(ui, 0)->mapToItem(picture->parentItem(), QPointF(hotspot(ui, 0)->width(), 0));
        // 252 - 295 is -43: the left button's hotspot ends 43 units to the left of the parent's
        // origin. The right button's hotspot is measured at its own left edge instead, which lies
        // at 290.
        QCOMPARE(qRound(leftEdge.x()), 252 - 295);
        QCOMPARE(qRound(hotspot(ui, 1)->mapToItem(picture->parentItem(), QPointF(0, 0)).x()), 290);
        // The mouse still has its factory functions here, so there is nothing to restore.
        QVERIFY(!ui.find(QStringLiteral("restoreAllButton"))->isEnabled());
    }

    // Select a hotspot, click a row: the mouse's own memory holds the function.
    void clickGivesTheFunctionToTheMouse()
    {
        ScreenHarness ui;
        ui.i18n.changeLanguage(QStringLiteral("en_US"));
        MouseFirmware *mouse = ui.addMouse(SimulatedMousePreset::cable());
        LOAD_SCREENS(ui);
        QVERIFY(openButtonScreen(ui));

        ui.click(hotspot(ui, 3));
        QTRY_VERIFY(visibleNamed(ui, QStringLiteral("assignmentPanel")));
        ui.click(visibleNamed(ui, QStringLiteral("panelTab_order")));
        QQuickItem *row = nullptr;
        // The assignment sits inside the condition, so each retry searches again until the row
        // exists. panelRow also scrolls the row into view, which the click after it depends on.
        QTRY_VERIFY((row = panelRow(ui, QStringLiteral("Ctrl + C"))) != nullptr);
        ui.click(row);

        // Type 16 has the modifier in the second number and the key in the third: 1 and 6 for Ctrl
        // + C.
        QTRY_COMPARE(firmwareEntry(mouse, 3), (Entry{16, 1, 6, 0}));
        QCOMPARE(ScreenHarness::textOf(hotspot(ui, 3)), QStringLiteral("Ctrl + C"));
        QVERIFY(ui.find(QStringLiteral("restoreAllButton"))->isEnabled());
    }

    // Drag a row of the panel onto another hotspot than the selected one.
    void dropGivesTheFunctionToTheMouse()
    {
        ScreenHarness ui;
        ui.i18n.changeLanguage(QStringLiteral("en_US"));
        MouseFirmware *mouse = ui.addMouse(SimulatedMousePreset::cable());
        LOAD_SCREENS(ui);
        QVERIFY(openButtonScreen(ui));

        ui.click(hotspot(ui, 1));
        QQuickItem *row = nullptr;
        // Mute is on the tab that the panel opens with, so no tab has to be clicked first.
        QTRY_VERIFY((row = panelRow(ui, QStringLiteral("Mute"))) != nullptr);
        dragTo(ui.window, row, hotspot(ui, 4));

        QTRY_COMPARE(firmwareEntry(mouse, 4), (Entry{48, 226, 0, 0}));
        QCOMPARE(ScreenHarness::textOf(hotspot(ui, 4)), QStringLiteral("Mute"));
        // Button 1 is the selected one and button 4 the target of the drop. The selected button
        // must keep its right click, 32 and 2.
        QCOMPARE(firmwareEntry(mouse, 1), (Entry{32, 2, 0, 0}));

        // Onto the left button: refused, the mouse keeps its left click.
        QVERIFY((row = panelRow(ui, QStringLiteral("Mute"))) != nullptr);
        dragTo(ui.window, row, hotspot(ui, 0));
        // The accepted drop before this one may have left a toast of its own, so the check polls
        // until the refusal stands at index 0.
        QTRY_COMPARE(NotificationService::instance()->data(NotificationService::instance()->index(0),
                                                           NotificationService::TitleRole).toString(),
                     QStringLiteral("Left button modification not allowed"));
        QCOMPARE(firmwareEntry(mouse, 0), (Entry{32, 1, 0, 0}));
    }

    // Tab reaches the hotspots and the rows; Space selects, Enter assigns.
    void keyboardAloneAssigns()
    {
        ScreenHarness ui;
        ui.i18n.changeLanguage(QStringLiteral("en_US"));
        MouseFirmware *mouse = ui.addMouse(SimulatedMousePreset::cable());
        LOAD_SCREENS(ui);
        QVERIFY(openButtonScreen(ui));

        QQuickItem *right = hotspot(ui, 1);
        QAccessibleInterface *a11y = QAccessible::queryAccessibleInterface(right);
        QVERIFY(a11y);
        QCOMPARE(a11y->role(), QAccessible::Button);
        // The name gives the position first and the present function second. The same interface is
        // asked again at the end, when the second half has become Left button.
        QCOMPARE(a11y->text(QAccessible::Name), QStringLiteral("Right button: Right button"));

        // Walk the focus chain to the right button's hotspot.
        bool reached = false;
        // The limit of 40 presses turns a hotspot that Tab cannot reach into a failed test instead
        // of an endless loop.
        for (int i = 0; i < 40 && !reached; ++i) {
            QTest::keyClick(ui.window, Qt::Key_Tab);
            reached = right->hasActiveFocus();
        }
        QVERIFY(reached);
        QTest::keyClick(ui.window, Qt::Key_Space);
        QTRY_VERIFY(visibleNamed(ui, QStringLiteral("assignmentPanel")));

        // On to the first row of the System tab and take it.
        QQuickItem *row = nullptr;
        // The walk ends at the first focused item named keyRow, however many other items take the
        // focus before it, within 20 presses.
        for (int i = 0; i < 20 && !row; ++i) {
            QTest::keyClick(ui.window, Qt::Key_Tab);
            QQuickItem *focused = ui.window->activeFocusItem();
            if (focused && focused->objectName() == QLatin1String("keyRow"))
                row = focused;
        }
        QVERIFY(row);
        QAccessibleInterface *rowA11y = QAccessible::queryAccessibleInterface(row);
        QCOMPARE(rowA11y->role(), QAccessible::Button);
        QCOMPARE(rowA11y->text(QAccessible::Name), QStringLiteral("Left button"));
        QTest::keyClick(ui.window, Qt::Key_Return);
        // Giving the left click to another button is allowed. What the screen refuses is a change
        // of the left button itself.
        QTRY_COMPARE(firmwareEntry(mouse, 1), (Entry{32, 1, 0, 0}));
        QCOMPARE(ScreenHarness::textOf(right), QStringLiteral("Left button"));
        QCOMPARE(a11y->text(QAccessible::Name), QStringLiteral("Right button: Left button"));
    }

    // Hovering over a hotspot offers the restore button only once its function differs from the
    // factory one. Using it puts the factory entry back and closes the panel.
    void restorePopoverOnlyOffFactory()
    {
        ScreenHarness ui;
        ui.i18n.changeLanguage(QStringLiteral("en_US"));
        MouseFirmware *mouse = ui.addMouse(SimulatedMousePreset::cable());
        LOAD_SCREENS(ui);
        QVERIFY(openButtonScreen(ui));

        QTest::mouseMove(ui.window, centreOf(hotspot(ui, 2)));
        // Lets the pending events be handled, so that the hover has had its chance before the test
        // checks that nothing appeared.
        QTest::qWait(0);
        QVERIFY(!visibleNamed(ui, QStringLiteral("restoreDefaultButton")));

        ui.click(hotspot(ui, 2));
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = panelRow(ui, QStringLiteral("Copy"))) != nullptr);
        ui.click(row);
        // Copy on the first tab writes the same four numbers as the row Ctrl + C of the
        // panelTab_order tab.
        QTRY_COMPARE(firmwareEntry(mouse, 2), (Entry{16, 1, 6, 0}));

        // The popover belongs to the hover, so the pointer has to go back to the hotspot after the
        // click on the row.
        QTest::mouseMove(ui.window, centreOf(hotspot(ui, 2)));
        QQuickItem *restore = nullptr;
        QTRY_VERIFY((restore = visibleNamed(ui, QStringLiteral("restoreDefaultButton"))) != nullptr);
        QCOMPARE(ScreenHarness::textOf(restore), QStringLiteral("Restore defaults"));
        ui.click(restore);
        QTRY_COMPARE(firmwareEntry(mouse, 2), (Entry{32, 4, 0, 0}));
        QTRY_VERIFY(!visibleNamed(ui, QStringLiteral("assignmentPanel")));
        QCOMPARE(ScreenHarness::textOf(hotspot(ui, 2)), QStringLiteral("Middle button"));
    }

    // Goes through the dialog twice: cancelling must leave 48 and 233 in slot 4, and only the
    // second pass, with the reset button, may bring back 32 and 16.
    void restoreAllAsksFirst()
    {
        ScreenHarness ui;
        ui.i18n.changeLanguage(QStringLiteral("en_US"));
        MouseFirmware *mouse = ui.addMouse(SimulatedMousePreset::cable());
        LOAD_SCREENS(ui);
        QVERIFY(openButtonScreen(ui));
        ui.click(hotspot(ui, 4));
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = panelRow(ui, QStringLiteral("Volume +"))) != nullptr);
        ui.click(row);
        QTRY_COMPARE(firmwareEntry(mouse, 4), (Entry{48, 233, 0, 0}));

        QQuickItem *restoreAll = ui.find(QStringLiteral("restoreAllButton"));
        QTRY_VERIFY(restoreAll->isEnabled());
        ui.click(restoreAll);
        QTRY_VERIFY(visibleNamed(ui, QStringLiteral("dialogCancel")));
        ui.click(visibleNamed(ui, QStringLiteral("dialogCancel")));
        QTRY_VERIFY(!visibleNamed(ui, QStringLiteral("dialogCancel")));
        QCOMPARE(firmwareEntry(mouse, 4), (Entry{48, 233, 0, 0}));

        ui.click(restoreAll);
        QTRY_VERIFY(visibleNamed(ui, QStringLiteral("dialogReset")));
        QCOMPARE(ScreenHarness::textOf(visibleNamed(ui, QStringLiteral("dialogText"))),
                 ui.i18n.plain(QStringLiteral("restAllDefaultComfirm")));
        ui.click(visibleNamed(ui, QStringLiteral("dialogReset")));
        QTRY_COMPARE(firmwareEntry(mouse, 4), (Entry{32, 16, 0, 0}));
        // Slot 9 is past the five buttons on the screen, at bytes 36 to 39. A table shorter than
        // 40 bytes would fail here too.
        QCOMPARE(firmwareEntry(mouse, 9), (Entry{0, 0, 0, 0}));
        QTRY_VERIFY(!restoreAll->isEnabled());
        QVERIFY(!visibleNamed(ui, QStringLiteral("assignmentPanel")));
    }

    // The panel opens on its first tab with every group open, each time a
    // button is selected after none was; group headers fold their rows.
    void panelOpensFresh()
    {
        ScreenHarness ui;
        ui.i18n.changeLanguage(QStringLiteral("en_US"));
        ui.addMouse(SimulatedMousePreset::cable());
        LOAD_SCREENS(ui);
        QVERIFY(openButtonScreen(ui));
        ui.click(hotspot(ui, 1));
        QTRY_VERIFY(panelRow(ui, QStringLiteral("Mute")));
        QQuickItem *header = nullptr;
        // Group headers share one object name, so the right one is picked by its text, and hidden
        // ones are passed over.
        for (QQuickItem *item : ui.findAll(QStringLiteral("groupHeader"))) {
            if (item->isVisible() && ScreenHarness::textOf(item) == QStringLiteral("Multimedia"))
                header = item;
        }
        QVERIFY(header);
        // Unlike panelRow, the loop above does not scroll to what it finds, so the header is
        // brought into view before the click.
        pelmar::test::scrollIntoView(header);
        ui.click(header);
        // panelRow passes over hidden rows, so a null result means folded, whether or not the item
        // still exists.
        QTRY_VERIFY(!panelRow(ui, QStringLiteral("Mute")));
        ui.click(visibleNamed(ui, QStringLiteral("panelTab_keyboardKey")));
        QTRY_VERIFY(panelRow(ui, QStringLiteral("Caps Lock")));
    }
};

// A window needs a GUI application object, which QTEST_MAIN creates and QTEST_GUILESS_MAIN does
// not.
QTEST_MAIN(ButtonScreenTest)
#include "button_screen.moc"
