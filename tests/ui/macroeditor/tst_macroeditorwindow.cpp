/*
 * Drives the macro editor in its window with simulated keys, clicks, hovering and drags, then
 * reads the list back as text from the model behind it. The test functions create their own
 * EditorHarness, load a macro and reach the controls through their object names. The page around
 * the editor counts the back shortcuts and the back button, so a test can tell whether the editor
 * kept an input or let it through. The page also hands each reported macro back to the editor, so
 * edits here go through the same round trip as with a real owner.
 */
#include "editor_harness.h"
#include "window_queries.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QtQml/qqmlextensionplugin.h>

// Needed when the QML module is linked statically: nothing else refers to its plugin class, and
// without it the page's "import Pelmar" could not be resolved.
Q_IMPORT_QML_PLUGIN(PelmarPlugin)

using pelmar::MacroEditorModel;
using pelmar::test::EditorHarness;
using pelmar::test::ScreenHarness;
using namespace pelmar::test;
using pelmar::test::macroFromText;

namespace {

// Gives the point in scene coordinates, which is what QTest's mouse functions expect for a window;
// the item's own coordinates would be off by its position.
QPoint centreOf(const QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// Asks the QML item and not the model, so the property the owner sees is tested as well.
bool recording(const EditorHarness &ui)
{
    return ui.editor->property("recording").toBool();
}

// Gives the type numbers in the order of the container's children, because the tests compare the
// order too. Hidden buttons are left out: type 4 counts only while it is shown. mid(10) cuts off
// "macroType_", so "macroType_3" becomes "3".
QStringList visibleTypeButtons(const EditorHarness &ui)
{
    QStringList names;
    for (QQuickItem *button : ui.findAll(QStringLiteral("macroTypeButtons")).value(0)->childItems()) {
        if (button->isVisible() && button->objectName().startsWith(u"macroType_"))
            names << button->objectName().mid(10);
    }
    return names;
}

} // namespace

class MacroEditorWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Qt Quick builds accessible interfaces only while accessibility is on.
        QAccessible::setActive(true);
    }

    // A walk through a recording: keys and buttons that would go
    // back are recorded instead; Pause is a click that is not recorded.
    void recordingInTheWindow()
    {
        EditorHarness ui;
        ui.i18n.changeLanguage(QStringLiteral("en_US"));
        QVERIFY(ui.loadEditor(macroFromText("")));
        QQuickItem *record = ui.find(QStringLiteral("recordButton"));
        QVERIFY(record);
        QCOMPARE(ScreenHarness::textOf(record), QStringLiteral("Record"));

        ui.click(record);
        QVERIFY(recording(ui));
        QCOMPARE(ScreenHarness::textOf(record), QStringLiteral("Pause"));

        // The text compared next begins with Escape, so the click that started the recording has
        // left no mouse action in the list.
        QTest::keyClick(ui.window, Qt::Key_Escape);
        QCOMPARE(ui.text(), QStringLiteral("kd:Escape d:50 ku:Escape"));
        // QTest sends the modifier as key events of its own, around those of the arrow: Alt down,
        // Left down, Left up, Alt up. That makes four actions, each with a delay in front.
        QTest::keyClick(ui.window, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(ui.text(), QStringLiteral("kd:Escape d:50 ku:Escape d:50 kd:AltLeft d:50 kd:ArrowLeft d:50 "
                                           "ku:ArrowLeft d:50 ku:AltLeft"));
        // In the 1000 by 440 window this is (970, 410), away from the record and type buttons.
        const QPoint empty(ui.window->width() - 30, ui.window->height() - 30);
        QTest::mouseClick(ui.window, Qt::BackButton, {}, empty);
        // The recorder takes the button before the page's own back-button area, which lies on top
        // of everything with z 1000, can see it.
        QCOMPARE(ui.backCount(), 0);
        QVERIFY2(ui.text().endsWith(u"ku:AltLeft d:50 md:3 d:50 mu:3"), qPrintable(ui.text()));

        // Replacing the record does not end the recording. As the list is empty again, the next
        // press is written without a delay in front.
        ui.model->setRecord(macroFromText("")); // start the list over, still recording
        QTest::mouseClick(ui.window, Qt::LeftButton, {}, empty);
        QTest::mouseClick(ui.window, Qt::RightButton, {}, empty);
        QCOMPARE(ui.text(), QStringLiteral("md:0 d:50 mu:0 d:50 md:2 d:50 mu:2"));

        // The type buttons are disabled, and a click on one is not recorded.
        ui.click(ui.find(QStringLiteral("macroType_3")));
        QCOMPARE(ui.model->type(), 2);
        QCOMPARE(ui.text(), QStringLiteral("md:0 d:50 mu:0 d:50 md:2 d:50 mu:2"));

        ui.click(record);
        QVERIFY(!recording(ui));
        QCOMPARE(ui.text(), QStringLiteral("md:0 d:50 mu:0 d:50 md:2 d:50 mu:2"));
        // The button reads Record for an empty list and Resume once there is something to go on
        // from.
        QCOMPARE(ScreenHarness::textOf(record), QStringLiteral("Resume"));
        // Neither the refused type nor the click on Pause may have changed the model without a
        // report, so the last macro the page received still equals the current one.
        QCOMPARE(ui.window->property("reported").toMap(), ui.model->macro());

        // Not recording: the shortcuts work again.
        QTest::keyClick(ui.window, Qt::Key_Escape);
        QCOMPARE(ui.backCount(), 1);

        // The label has to follow a language change while the editor is open, without being loaded
        // again.
        ui.i18n.changeLanguage(QStringLiteral("zh_CN"));
        QCOMPARE(ScreenHarness::textOf(record), ui.i18n.plain(QStringLiteral("continueRecording")));
    }

    // Enter on the focused record button starts recording on its press; its
    // release is not part of the macro.
    void recordFromTheKeyboard()
    {
        EditorHarness ui;
        QVERIFY(ui.loadEditor(macroFromText("")));
        QQuickItem *record = ui.find(QStringLiteral("recordButton"));
        record->forceActiveFocus();
        // Press and release are sent apart so that the state between them can be checked. With a
        // keyClick, a button that reacted only to the release would pass as well.
        QTest::keyPress(ui.window, Qt::Key_Return);
        QVERIFY(recording(ui));
        QTest::keyRelease(ui.window, Qt::Key_Return);
        QCOMPARE(ui.text(), QString());
        QTest::keyClick(ui.window, Qt::Key_F2);
        // The record button still has the focus, but during recording Enter is just another key:
        // it is written to the list and does not pause.
        QTest::keyClick(ui.window, Qt::Key_Return);
        QCOMPARE(ui.text(), QStringLiteral("kd:F2 d:50 ku:F2 d:50 kd:Enter d:50 ku:Enter"));
    }

    void endRecordingFromTheOwner()
    {
        EditorHarness ui;
        QVERIFY(ui.loadEditor(macroFromText("kd:KeyA")));
        ui.click(ui.find(QStringLiteral("recordButton")));
        QVERIFY(recording(ui));
        // Called by name because endRecording is a function of the QML item; the owner can use it
        // to stop a recording from outside.
        QMetaObject::invokeMethod(ui.editor, "endRecording");
        QVERIFY(!recording(ui));
        QTest::keyClick(ui.window, Qt::Key_F2);
        // No delay is left at the end either: one is added only together with the event that
        // follows it.
        QCOMPARE(ui.text(), QStringLiteral("kd:KeyA"));
    }

    void typeButtons_data()
    {
        QTest::addColumn<bool>("type4");
        QTest::addColumn<int>("given");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("chosen");

        QTest::newRow("before 2.0.0") << false << 2 << QStringList{"2", "3", "0"} << "2";
        QTest::newRow("2.0.0 and later") << true << 0 << QStringList{"2", "4", "3", "0"} << "0";
        // The editor does not put another type in place of one it cannot show: no button is
        // marked, and the 4 stays until the user picks something.
        QTest::newRow("type 4 where it is not offered") << false << 4 << QStringList{"2", "3", "0"} << "";
    }

    void typeButtons()
    {
        QFETCH(bool, type4);
        QFETCH(int, given);
        QFETCH(QStringList, buttons);
        QFETCH(QString, chosen);

        EditorHarness ui;
        QVERIFY(ui.loadEditor(macroFromText("kd:KeyA", given), type4));
        QCOMPARE(visibleTypeButtons(ui), buttons);
        // Collects every marked button, so two marked at once would give "2,3" and fail, where a
        // search for the expected one alone would pass.
        QStringList chosenButtons;
        for (const QString &type : buttons) {
            if (ui.find(QStringLiteral("macroType_") + type)->property("chosen").toBool())
                chosenButtons << type;
        }
        QCOMPARE(chosenButtons.join(u','), chosen);

        // Type 3 is offered in each row of the table and is never the given one, so this click is
        // always a real change that must be reported.
        ui.click(ui.find(QStringLiteral("macroType_3")));
        QCOMPARE(ui.model->type(), 3);
        QCOMPARE(ui.window->property("reported").toMap().value("type").toInt(), 3);
        QVERIFY(ui.find(QStringLiteral("macroType_3"))->property("chosen").toBool());
    }

    // Tab reaches the type buttons and the actions; Space and Enter work them;
    // a screen reader sees their roles and names.
    void keyboardAndScreenReader()
    {
        EditorHarness ui;
        ui.i18n.changeLanguage(QStringLiteral("en_US"));
        QVERIFY(ui.loadEditor(macroFromText("kd:KeyA d:70 md:4", 3)));

        // The macro starts as type 3, so choosing type 2 with Space and then 3 with Enter are both
        // visible changes.
        QQuickItem *holding = ui.find(QStringLiteral("macroType_2"));
        QTest::keyClick(ui.window, Qt::Key_Tab);
        QCOMPARE(ui.window->activeFocusItem(), holding);
        QTest::keyClick(ui.window, Qt::Key_Space);
        QCOMPARE(ui.model->type(), 2);
        QTest::keyClick(ui.window, Qt::Key_Tab);
        // Type 4 is not on offer here, and its hidden button must not take a place in the Tab
        // order between 2 and 3.
        QCOMPARE(ui.window->activeFocusItem(), ui.find(QStringLiteral("macroType_3")));
        QTest::keyClick(ui.window, Qt::Key_Return);
        QCOMPARE(ui.model->type(), 3);

        QAccessibleInterface *typeButton = QAccessible::queryAccessibleInterface(holding);
        QVERIFY(typeButton);
        QCOMPARE(typeButton->role(), QAccessible::Button);
        QVERIFY(typeButton->state().checkable);
        // Type 3 was chosen last, so the button for type 2 has to report itself unchecked again; a
        // state set once and never updated would fail here.
        QVERIFY(!typeButton->state().checked);
        QVERIFY(QAccessible::queryAccessibleInterface(ui.find(QStringLiteral("macroType_3")))->state().checked);
        QCOMPARE(typeButton->text(QAccessible::Name), QStringLiteral("Hold down to the loop"));
        QVERIFY(typeButton->text(QAccessible::Description).startsWith(u"Pressing the key"));

        QCOMPARE(accessibleName(ui.action(0)), QStringLiteral("Press A"));
        QCOMPARE(accessibleName(ui.action(1)), QStringLiteral("Delay 70 ms"));
        QCOMPARE(accessibleName(ui.action(2)), QStringLiteral("Press Forward"));
        QAccessibleInterface *key = QAccessible::queryAccessibleInterface(ui.action(0));
        QCOMPARE(key->role(), QAccessible::ListItem);
        // The macro was loaded with actions in it, so the button offers to resume although nothing
        // has been recorded in this window.
        QCOMPARE(accessibleName(ui.find(QStringLiteral("recordButton"))), QStringLiteral("Resume"));

        // The actions are in the Tab order after the controls above them.
        ui.action(0)->forceActiveFocus();
        QTest::keyClick(ui.window, Qt::Key_Tab);
        QCOMPARE(ui.window->activeFocusItem(), ui.action(1));
        QTest::keyClick(ui.window, Qt::Key_Tab);
        QCOMPARE(ui.window->activeFocusItem(), ui.action(2));

        // On the mouse-button action: Down switches the sense, Enter waits
        // for a button, and 1 chooses the middle one.
        QTest::keyClick(ui.window, Qt::Key_Down);
        QCOMPARE(ui.text(), QStringLiteral("kd:KeyA d:70 mu:4"));
        QCOMPARE(accessibleName(ui.action(2)), QStringLiteral("Release Forward"));
        QTest::keyClick(ui.window, Qt::Key_Return);
        // While the action waits, the digit is taken as the button number itself. The sense stays
        // as Down left it, so mu:4 becomes mu:1.
        QTest::keyClick(ui.window, Qt::Key_1);
        QCOMPARE(ui.text(), QStringLiteral("kd:KeyA d:70 mu:1"));
        // Ctrl+Left moves it in front of the delay, and it keeps the focus.
        QTest::keyClick(ui.window, Qt::Key_Left, Qt::ControlModifier);
        QCOMPARE(ui.text(), QStringLiteral("kd:KeyA mu:1 d:70"));
        // Waits because the focus may follow the moved item only after the event loop has run. The
        // Delete below acts on the focused action, so it must not be sent before that.
        QTRY_COMPARE(ui.window->activeFocusItem(), ui.action(1));
        QTest::keyClick(ui.window, Qt::Key_Delete);
        QCOMPARE(ui.text(), QStringLiteral("kd:KeyA d:70"));

        // The screen reader's press on the key action makes it wait for a key.
        QAccessibleInterface *first = QAccessible::queryAccessibleInterface(ui.action(0));
        QVERIFY(first->actionInterface());
        first->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(ui.action(0)->property("waiting").toBool());
        // The waiting action takes the key as its new code, keeps its sense and stops waiting:
        // kd:KeyA becomes kd:F7.
        QTest::keyClick(ui.window, Qt::Key_F7);
        QCOMPARE(ui.text(), QStringLiteral("kd:F7 d:70"));
        QVERIFY(!ui.action(0)->property("waiting").toBool());
    }

    // "plus" and "entry" are object names: the control at one side of the action, and the line of
    // the menu it opens.
    void insertFromTheMenu_data()
    {
        QTest::addColumn<QString>("plus");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("after");

        QTest::newRow("key before the first") << "insertBefore" << "insertKeyboardKeys" << 0 << "kd: kd:KeyA d:50";
        QTest::newRow("delay after") << "insertAfter" << "insertDelayTime" << 0 << "kd:KeyA dt:0 d:50";
        QTest::newRow("mouse button after the last") << "insertAfter" << "insertMouseButton" << 1
                                                     << "kd:KeyA d:50 md:";
    }

    void insertFromTheMenu()
    {
        QFETCH(QString, plus);
        QFETCH(QString, entry);
        QFETCH(int, row);
        QFETCH(QString, after);

        EditorHarness ui;
        QVERIFY(ui.loadEditor(macroFromText("kd:KeyA d:50")));
        QQuickItem *control = ui.partOf(row, plus);
        QVERIFY(control);
        // The control exists from the start but shows only while the pointer is over the action,
        // hence the move before the click.
        QVERIFY(!control->isVisible());
        QTest::mouseMove(ui.window, centreOf(ui.partOf(row, QStringLiteral("actionBox"))));
        QTRY_VERIFY(control->isVisible());
        ui.click(control);
        QQuickItem *menuEntry = nullptr;
        // Looks the entry up again on each try, because it may not exist or be visible until the
        // menu has opened. The last item found stays in menuEntry for the click below.
        QTRY_VERIFY((menuEntry = ui.find(entry)) && menuEntry->isVisible());
        QVERIFY(control->property("turned").toBool());
        ui.click(menuEntry);
        QCOMPARE(ui.text(), after);
    }

    void insertedKeyWaitsAndTakesTheNextKey()
    {
        EditorHarness ui;
        QVERIFY(ui.loadEditor(macroFromText("kd:KeyA d:50")));
        ui.model->insertAction(0, 1, false);
        // Waiting is set as soon as the action is inserted, while the focus may arrive later and
        // is therefore tried repeatedly.
        QVERIFY(ui.action(0)->property("waiting").toBool());
        QTRY_COMPARE(ui.window->activeFocusItem(), ui.action(0));
        // Escape is a key like any other here; it does not go back.
        QTest::keyClick(ui.window, Qt::Key_Escape);
        QCOMPARE(ui.text(), QStringLiteral("kd:Escape kd:KeyA d:50"));
        QCOMPARE(ui.backCount(), 0);
        QCOMPARE(ScreenHarness::textOf(ui.partOf(0, QStringLiteral("actionBox"))->childItems().value(0)),
                 QStringLiteral("ESC"));
    }

    void insertedButtonTakesTheButtonPressedOnIt()
    {
        EditorHarness ui;
        QVERIFY(ui.loadEditor(macroFromText("kd:KeyA")));
        ui.model->insertAction(0, 3, true);
        QVERIFY(ui.action(1)->property("waiting").toBool());
        // The inserted action is a press with no button chosen. The right button fills in 2, and
        // the release that ends the click neither adds an action nor turns it into mu:2.
        ui.click(ui.partOf(1, QStringLiteral("actionBox")), Qt::RightButton);
        QCOMPARE(ui.text(), QStringLiteral("kd:KeyA md:2"));
        QVERIFY(!ui.action(1)->property("waiting").toBool());
    }

    // "shown" is the field before Enter: it takes digits only, so "300ms" stands there as "300". A
    // field left empty gives 50, not the 80 the delay had before.
    void delayEditing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("after");

        QTest::newRow("with a unit") << "300ms" << "300" << "kd:KeyA d:300";
        QTest::newRow("nothing") << "" << "" << "kd:KeyA d:50";
        QTest::newRow("letters only") << "abc" << "" << "kd:KeyA d:50";
    }

    void delayEditing()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, after);

        EditorHarness ui;
        QVERIFY(ui.loadEditor(macroFromText("kd:KeyA d:80")));
        ui.click(ui.partOf(1, QStringLiteral("actionBox")));
        QQuickItem *field = ui.partOf(1, QStringLiteral("delayField"));
        QTRY_VERIFY(field->isVisible() && field->hasActiveFocus());
        // Clears the 80 first; otherwise the typed digits would be added to it.
        QTest::keySequence(ui.window, QKeySequence::SelectAll);
        QTest::keyClick(ui.window, Qt::Key_Backspace);
        for (const QChar c : typed)
            QTest::keyClick(ui.window, c.toLatin1());
        QCOMPARE(ScreenHarness::textOf(field), shown);
        QTest::keyClick(ui.window, Qt::Key_Return);
        QCOMPARE(ui.text(), after);
        QVERIFY(!field->isVisible());
    }

    void insertedDelayStartsInEditing()
    {
        EditorHarness ui;
        QVERIFY(ui.loadEditor(macroFromText("kd:KeyA")));
        ui.model->insertAction(0, 2, true);
        QQuickItem *field = ui.partOf(1, QStringLiteral("delayField"));
        QVERIFY(field->isVisible());
        // The model holds 0 for a new delay, but the field is empty so that typing can begin
        // straight away.
        QCOMPARE(ScreenHarness::textOf(field), QString());
    }

    // Either arrow switches to the other sense, whichever one is clicked: downArrow turns ku:KeyA
    // into kd:KeyA, and then md:0 into mu:0.
    void arrowsSwitchPressAndRelease()
    {
        EditorHarness ui;
        QVERIFY(ui.loadEditor(macroFromText("kd:KeyA md:0")));
        ui.click(ui.partOf(0, QStringLiteral("upArrow")));
        QCOMPARE(ui.text(), QStringLiteral("ku:KeyA md:0"));
        ui.click(ui.partOf(0, QStringLiteral("downArrow")));
        QCOMPARE(ui.text(), QStringLiteral("kd:KeyA md:0"));
        ui.click(ui.partOf(1, QStringLiteral("downArrow")));
        QCOMPARE(ui.text(), QStringLiteral("kd:KeyA mu:0"));
        // The filled picture marks the sense in force: up for the release that the last click
        // produced.
        QVERIFY(ui.partOf(1, QStringLiteral("upArrow"))->property("source").toString().endsWith(u"arrow_up_fill.svg"));
    }

    void removeControl()
    {
        EditorHarness ui;
        QVERIFY(ui.loadEditor(macroFromText("kd:KeyA d:50 ku:KeyA")));
        QTest::mouseMove(ui.window, centreOf(ui.partOf(1, QStringLiteral("actionBox"))));
        QQuickItem *cross = ui.partOf(1, QStringLiteral("removeAction"));
        QTRY_VERIFY(cross->isVisible());
        ui.click(cross);
        QCOMPARE(ui.text(), QStringLiteral("kd:KeyA ku:KeyA"));
    }

    // "to" is used only when the distance is negative; in the other rows the pointer does not aim
    // at another action.
    void dragToReorder_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        // Downwards by this much; < 0: onto the box of `to`; 0: to the empty
        // right end of the list's line.
        QTest::addColumn<int>("distance");
        QTest::addColumn<QString>("after");

        QTest::newRow("first onto last") << 0 << 2 << -1 << "d:50 ku:KeyB kd:KeyA";
        QTest::newRow("last onto first") << 2 << 0 << -1 << "ku:KeyB kd:KeyA d:50";
        QTest::newRow("less than 5 pixels is a click") << 0 << 0 << 4 << "kd:KeyA d:50 ku:KeyB";
        // 8 pixels are enough to start a drag, but the pointer is still over its own box when let
        // go, so the order stays.
        QTest::newRow("onto itself") << 1 << 1 << 8 << "kd:KeyA d:50 ku:KeyB";
        QTest::newRow("outside the list") << 0 << 0 << 0 << "kd:KeyA d:50 ku:KeyB";
    }

    void dragToReorder()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, distance);
        QFETCH(QString, after);

        EditorHarness ui;
        QVERIFY(ui.loadEditor(macroFromText("kd:KeyA d:50 ku:KeyB")));
        const QPoint start = centreOf(ui.partOf(from, QStringLiteral("actionBox")));
        QPoint end = start + QPoint(0, distance);
        if (distance < 0)
            end = centreOf(ui.partOf(to, QStringLiteral("actionBox")));
        else if (distance == 0)
            end = QPoint(ui.window->width() - 40, start.y());
        QTest::mousePress(ui.window, Qt::LeftButton, {}, start);
        // Moves in ten small steps, as a hand would, so the editor sees the pointer pass its
        // 5-pixel threshold before the release. Step 10 lands exactly on the end point.
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(ui.window, start + (end - start) * step / 10);
        QTest::mouseRelease(ui.window, Qt::LeftButton, {}, end);
        QCOMPARE(ui.text(), after);
    }
};

QTEST_MAIN(MacroEditorWindowTest)
#include "tst_macroeditorwindow.moc"
