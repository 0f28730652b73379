/*
 * Checks the macro editor's model without any QML, and the recorder with a real window that is
 * sent hand-made events. Most tests are tables: a macro given as text is loaded, one operation or
 * a series of events runs, and the record is compared as text again. Recording is tested on two
 * levels: straight calls on the model with invented times, and events sent to a RecordingWindow,
 * where a counting item shows what still reaches the scene. Times come from arguments or event
 * timestamps, so the expected delays do not depend on how fast the machine runs.
 */
#include "macro_text.h"

#include "macroeditor/MacroEditorModel.h"
#include "macroeditor/MacroRecorder.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <nlohmann/json.hpp>

using pelmar::MacroAction;
using pelmar::MacroEditorModel;
using pelmar::MacroRecord;
using pelmar::MacroRecorder;
using pelmar::NativeScanCodes;
using pelmar::test::macroFromText;
using pelmar::test::macroText;

namespace {

// Travels through the test table as an int and is cast back in editOperations, so the type needs
// no registration with Qt's meta-type system.
enum class Op { InsertBefore, InsertAfter, Remove, Move, Toggle };

// An item that counts the input it is given, to see what recording keeps away.
class InputCounter : public QQuickItem
{
public:
    InputCounter()
    {
        // A QQuickItem accepts no mouse buttons by default; without this no press would reach
        // mousePressEvent and the count would stay 0.
        setAcceptedMouseButtons(Qt::AllButtons);
        setFlag(ItemIsFocusScope);
    }
    int keys = 0;
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        ++keys;
        event->accept();
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        ++presses;
        event->accept();
    }
};

// A window with one item that covers it, and a recorder on it.
struct RecordingWindow
{
    // The steps depend on each other: the window has to be shown and active before the item takes
    // the focus, because key events sent to the window go on to its active focus item.
    RecordingWindow()
    {
        window.resize(400, 300);
        counter.setParentItem(window.contentItem());
        counter.setSize(QSizeF(400, 300));
        counter.setFocus(true);
        recorder.setModel(&model);
        recorder.setWindow(&window);
        // Set explicitly so that the scan codes in the tests, such as 38 for A, are read as X11
        // keycodes on whatever platform the tests run. scanCodesMakeTheCode replaces it for its
        // Windows rows.
        recorder.setScanCodes(NativeScanCodes::XKeycode);
        window.show();
        window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        counter.forceActiveFocus();
    }

    // Builds the event by hand because QTest's key functions take no native scan code. sendEvent
    // delivers it before returning, so the caller can check the model at once; the timestamp is
    // what measured delays are computed from.
    void key(QEvent::Type type, int qtKey, quint32 scanCode, qint64 time, bool autoRepeat = false)
    {
        QKeyEvent event(type, qtKey, Qt::NoModifier, scanCode, 0, 0, QString(), autoRepeat);
        event.setTimestamp(quint64(time));
        QCoreApplication::sendEvent(&window, &event);
    }

    void mouse(QEvent::Type type, Qt::MouseButton button, qint64 time)
    {
        // The middle of the 400 by 300 window, which the counting item covers, so a press that is
        // not held back lands on that item.
        const QPointF at(200, 150);
        // The argument after the button is the set of buttons held once the event has happened:
        // the button itself for a press, none for a release.
        QMouseEvent event(type, at, at, window.mapToGlobal(at), button,
                          type == QEvent::MouseButtonPress ? button : Qt::NoButton, Qt::NoModifier);
        event.setTimestamp(quint64(time));
        QCoreApplication::sendEvent(&window, &event);
    }

    // Members are destroyed in reverse order, so the recorder goes before the window and the model
    // it was given, and the item goes before the window it is shown in. setParentItem passes no
    // ownership, so keep this order.
    MacroEditorModel model;
    QQuickWindow window;
    InputCounter counter;
    MacroRecorder recorder;
};

} // namespace

class MacroEditorModelTest : public QObject
{
    Q_OBJECT

private slots:
    // A row whose "after" equals its "before" stands for a refused operation, and editOperations
    // then also expects that nothing was reported. For inserts the kinds are 1 for a key, 2 for a
    // delay and 3 for a mouse button, and the new action starts as a press with no code or as a
    // delay of 0.
    void editOperations_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("op");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("arg"); // kind to insert, or the target row of a move
        QTest::addColumn<QString>("after");

        const QString abc = QStringLiteral("kd:KeyA d:50 ku:KeyA");
        QTest::newRow("key before the first") << abc << int(Op::InsertBefore) << 0 << 1 << "kd: kd:KeyA d:50 ku:KeyA";
        QTest::newRow("mouse button after the last")
            << abc << int(Op::InsertAfter) << 2 << 3 << "kd:KeyA d:50 ku:KeyA md:";
        // After row 0 and before row 1 name the same gap, so this row and the next expect the same
        // list.
        QTest::newRow("delay after the first") << abc << int(Op::InsertAfter) << 0 << 2 << "kd:KeyA dt:0 d:50 ku:KeyA";
        QTest::newRow("delay before the middle")
            << abc << int(Op::InsertBefore) << 1 << 2 << "kd:KeyA dt:0 d:50 ku:KeyA";
        // Row 0 does not exist in an empty list, yet the insert is accepted, since otherwise a
        // first action could not be added this way. In a list that has actions, a row equal to the
        // size is refused, as the next case shows with row 3 of three.
        QTest::newRow("key into an empty list") << "" << int(Op::InsertAfter) << 0 << 1 << "kd:";
        QTest::newRow("insert at a row that is not there") << abc << int(Op::InsertAfter) << 3 << 1 << abc;
        QTest::newRow("insert of an unknown kind") << abc << int(Op::InsertAfter) << 0 << 7 << abc;
        QTest::newRow("delete the first") << abc << int(Op::Remove) << 0 << 0 << "d:50 ku:KeyA";
        QTest::newRow("delete the middle") << abc << int(Op::Remove) << 1 << 0 << "kd:KeyA ku:KeyA";
        QTest::newRow("delete the last") << abc << int(Op::Remove) << 2 << 0 << "kd:KeyA d:50";
        QTest::newRow("delete past the end") << abc << int(Op::Remove) << 3 << 0 << abc;
        // The target is the row where the action ends up: kd:KeyA leaves row 0, the other three
        // move up one place, and it lands at row 3.
        QTest::newRow("move first onto last") << "kd:KeyA md:0 d:7 ku:KeyB" << int(Op::Move) << 0 << 3
                                               << "md:0 d:7 ku:KeyB kd:KeyA";
        QTest::newRow("move last onto first") << "kd:KeyA md:0 d:7 ku:KeyB" << int(Op::Move) << 3 << 0
                                               << "ku:KeyB kd:KeyA md:0 d:7";
        QTest::newRow("move onto the next") << "kd:KeyA md:0 d:7 ku:KeyB" << int(Op::Move) << 1 << 2
                                             << "kd:KeyA d:7 md:0 ku:KeyB";
        QTest::newRow("move onto itself") << abc << int(Op::Move) << 1 << 1 << abc;
        // A target past the end is refused and not cut down to the last row: row 5 of three
        // actions leaves the list as it was.
        QTest::newRow("move outside the list") << abc << int(Op::Move) << 1 << 5 << abc;
        QTest::newRow("press becomes release") << abc << int(Op::Toggle) << 0 << 0 << "ku:KeyA d:50 ku:KeyA";
        QTest::newRow("release becomes press") << abc << int(Op::Toggle) << 2 << 0 << "kd:KeyA d:50 kd:KeyA";
        QTest::newRow("mouse press becomes release") << "md:1" << int(Op::Toggle) << 0 << 0 << "mu:1";
        QTest::newRow("mouse release becomes press") << "mu:4" << int(Op::Toggle) << 0 << 0 << "md:4";
        QTest::newRow("a delay has no sense") << abc << int(Op::Toggle) << 1 << 0 << abc;
    }

    void editOperations()
    {
        QFETCH(QString, before);
        QFETCH(int, op);
        QFETCH(int, row);
        QFETCH(int, arg);
        QFETCH(QString, after);

        MacroEditorModel model;
        model.setRecord(macroFromText(before));
        // Attached after setRecord, so the spy counts just what the operation itself reports.
        QSignalSpy edited(&model, &MacroEditorModel::edited);
        switch (Op(op)) {
        case Op::InsertBefore:
            model.insertAction(row, arg, false);
            break;
        case Op::InsertAfter:
            model.insertAction(row, arg, true);
            break;
        case Op::Remove:
            model.removeAction(row);
            break;
        case Op::Move:
            model.moveAction(row, arg);
            break;
        case Op::Toggle:
            model.togglePress(row);
            break;
        }
        QCOMPARE(macroText(model.record()), after);
        // The row count a view sees must follow the stored list through every insert, removal and
        // refusal; a difference would leave the view with missing or surplus rows.
        QCOMPARE(model.rowCount(), model.record().actions.size());
        if (after == before) {
            QCOMPARE(edited.count(), 0);
            return;
        }
        // Every change is reported at once, with the whole record as stored.
        QCOMPARE(edited.count(), 1);
        const QVariantMap reported = edited.first().first().toMap();
        // The signal must carry the same map that macro() returns, because the owner stores the
        // reported one. The name "m" set by macroFromText shows that members the operation does
        // not touch are reported too.
        QCOMPARE(reported, model.macro());
        QCOMPARE(reported.value("actions").toList().size(), model.record().actions.size());
        QCOMPARE(reported.value("name").toString(), QStringLiteral("m"));
    }

    void toggleTwiceGivesThePressBack()
    {
        MacroEditorModel model;
        model.setRecord(macroFromText("kd:KeyA md:0"));
        for (int row : {0, 1}) {
            model.togglePress(row);
            // Checked after each toggle and not only at the end, since a togglePress that did
            // nothing would also leave the text as it was.
            QVERIFY(!model.data(model.index(row), MacroEditorModel::PressRole).toBool());
            model.togglePress(row);
            QVERIFY(model.data(model.index(row), MacroEditorModel::PressRole).toBool());
        }
        QCOMPARE(macroText(model.record()), QStringLiteral("kd:KeyA md:0"));
    }

    // The order of the rows follows the ids, not the positions, through a move.
    void moveKeepsTheIds()
    {
        MacroEditorModel model;
        model.setRecord(macroFromText("kd:KeyA d:7 ku:KeyA"));
        const QString first = model.record().actions.at(0).id;
        // The id given to the action at row 0 has to turn up at row 2; a move that made a new
        // action or only swapped contents would lose it.
        model.moveAction(0, 2);
        QCOMPARE(model.record().actions.at(2).id, first);
    }

    void insertedActionsHaveNewVersion4Ids()
    {
        MacroEditorModel model;
        model.setRecord(macroFromText("kd:KeyA"));
        // Each insert works on the list left by the one before. From [A] the rows become [A, key],
        // then [A, delay, key], then [button, A, delay, key], which is why the JSON checks below
        // look at entries 0, 2 and 3.
        model.insertAction(0, MacroAction::Key, true);
        model.insertAction(0, MacroAction::Delay, true);
        model.insertAction(0, MacroAction::MouseButton, false);
        QSet<QString> ids;
        for (const MacroAction &action : model.record().actions) {
            const QUuid id = QUuid::fromString(action.id);
            QVERIFY2(!id.isNull(), qPrintable(action.id));
            QCOMPARE(id.version(), QUuid::Random);
            // Needs its own check because QUuid::fromString reads ids with braces as well as
            // without.
            QVERIFY(!action.id.startsWith(u'{'));
            ids.insert(action.id);
        }
        // Three inserted ids and the given one; the set would be smaller if two were equal.
        QCOMPARE(ids.size(), 4);
        // As stored: an inserted delay is "time" 0, unchosen codes are "".
        const nlohmann::ordered_json json = model.record().toJson();
        QVERIFY(json["actions"][0]["webCode"] == "");
        QVERIFY(json["actions"][0]["action"] == "mousedown");
        QVERIFY(json["actions"][2]["delay"] == 0);
        QVERIFY(json["actions"][2]["action"] == "time");
        QVERIFY(json["actions"][3]["webCode"] == "");
    }

    // Leading spaces are skipped and the digits that follow are taken up to the first other
    // character, so "12 34" gives 12. When there are no digits there, or the number is 0, the
    // delay becomes 50.
    void typedDelay_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("delay");

        QTest::newRow("empty takes the default") << "" << 50;
        QTest::newRow("unit after the number") << "300ms" << 300;
        QTest::newRow("plain number") << "1234" << 1234;
        // An inserted delay holds 0 until something is typed, but 0 cannot be entered by typing.
        QTest::newRow("zero takes the default") << "0" << 50;
        QTest::newRow("no number") << "ms" << 50;
        QTest::newRow("number after text") << "a12" << 50;
        QTest::newRow("only the leading number") << "12 34" << 12;
        QTest::newRow("leading spaces") << "  42" << 42;
        QTest::newRow("no negative delays") << "-5" << 50;
        // A number beyond the range of int is held at the largest int; it neither wraps round nor
        // falls back to 50.
        QTest::newRow("too long to hold") << "99999999999999" << std::numeric_limits<int>::max();
    }

    void typedDelay()
    {
        QFETCH(QString, typed);
        QFETCH(int, delay);

        MacroEditorModel model;
        model.setRecord(macroFromText("kd:KeyA dt:0 ku:KeyA"));
        model.setDelayText(1, typed);
        QCOMPARE(model.record().actions.at(1).delay, std::optional<qint64>(delay));
        // Typing on a key does nothing.
        model.setDelayText(0, typed);
        QCOMPARE(model.record().actions.at(0).delay, std::nullopt);
    }

    void keyAndButtonChoices()
    {
        MacroEditorModel model;
        model.setRecord(macroFromText("kd: md: dt:0"));
        model.setKeyCode(0, QStringLiteral("ShiftRight"));
        model.setMouseButton(1, 4);
        // Buttons run from 0 to 4, so the 4 chosen on the line above has to stay.
        model.setMouseButton(1, 5); // not a button
        model.setKeyCode(2, QStringLiteral("KeyA")); // a delay has no key
        QCOMPARE(macroText(model.record()), QStringLiteral("kd:ShiftRight md:4 dt:0"));
        // The label leaves out the side of the keyboard, while the stored code keeps it.
        QCOMPARE(model.data(model.index(0), MacroEditorModel::LabelRole).toString(), QStringLiteral("SHIFT"));
        // A button chosen in the editor is stored as a number.
        QVERIFY(model.record().toJson()["actions"][1]["webCode"].is_number());
    }

    void typeChoices_data()
    {
        QTest::addColumn<bool>("hasType4");
        QTest::addColumn<QList<int>>("choices");
        QTest::newRow("firmware before 2.0.0") << false << QList<int>{2, 3, 0};
        QTest::newRow("firmware 2.0.0 or later") << true << QList<int>{2, 4, 3, 0};
    }

    void typeChoices()
    {
        QFETCH(bool, hasType4);
        QFETCH(QList<int>, choices);

        MacroEditorModel model;
        model.setHasMacroType4(hasType4);
        QCOMPARE(model.typeChoices(), choices);
        // Without a record or a choice the type is -1, which is not among the choices offered.
        QCOMPARE(model.type(), -1);
        QSignalSpy edited(&model, &MacroEditorModel::edited);
        // With type 4 on offer, choosing 4 and then 3 gives two reports. Without it the 4 is
        // ignored, the type stays -1, and only the 3 is reported. The 1 between them changes
        // nothing in either case.
        model.chooseType(4);
        QCOMPARE(model.type(), hasType4 ? 4 : -1);
        model.chooseType(1); // never a type
        model.chooseType(3);
        QCOMPARE(model.type(), 3);
        QCOMPARE(edited.count(), hasType4 ? 2 : 1);
        QCOMPARE(edited.last().first().toMap().value("type").toInt(), 3);

        // The type is locked while recording: choosing 2 leaves it at 3.
        model.startRecording(0);
        model.chooseType(2);
        QCOMPARE(model.type(), 3);
    }

    // The owner keeps what the editor reports and hands it back; that must not
    // start the list over, and numbers and unknown members must survive.
    void macroRoundTripsThroughTheOwner()
    {
        MacroEditorModel model;
        // The numbers are doubles, as numbers coming from QML's JavaScript can be, and must be
        // read as the whole numbers 2, 3 and 70. "note" is a member the model has no use for but
        // has to give back when it stores the macro.
        const QVariantMap given{
            {"name", "m"},
            {"type", 2.0},
            {"actions",
             QVariantList{QVariantMap{{"id", "a"}, {"type", 3.0}, {"webCode", 2.0}, {"action", "mousedown"}},
                          QVariantMap{{"id", "b"}, {"type", 2.0}, {"delay", 70.0}, {"action", ""}, {"note", "x"}}}},
        };
        model.setMacro(given);
        QCOMPARE(model.type(), 2);
        QCOMPARE(macroText(model.record()), QStringLiteral("md:2 d:70"));
        QVERIFY(model.record().toJson()["actions"][0]["webCode"].is_number());
        QVERIFY(model.record().toJson()["actions"][1]["note"] == "x");

        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy edited(&model, &MacroEditorModel::edited);
        model.togglePress(0);
        QCOMPARE(edited.count(), 1);
        // Handing back what was just reported must not reset the model, because a reset would make
        // a view rebuild its rows, losing focus and any editing in progress, after each edit.
        model.setMacro(edited.first().first().toMap());
        QCOMPARE(reset.count(), 0);

        // Not a macro: the editor keeps what it has.
        QTest::ignoreMessage(QtWarningMsg, "macro editor: unreadable macro given, keeping the current one");
        // ignoreMessage above keeps the warning out of the log and also fails the test if it never
        // comes. The text expected afterwards has the toggle from before, so the refused map has
        // replaced nothing.
        model.setMacro(QVariantMap{{"name", 5}, {"actions", "no"}});
        QCOMPARE(macroText(model.record()), QStringLiteral("mu:2 d:70"));
    }

    // A delay goes in front of each recorded event unless the list is still empty. With the
    // standard delay on it has the fixed value whatever the times are; otherwise it is the time
    // since the previous event or, for the first event, since the start.
    void recordingTimesTheEvents_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("standardOn");
        QTest::addColumn<int>("standard");
        QTest::addColumn<qint64>("start");
        // Events as "k+KeyA@1000" (press), "k-KeyA@1100" (release), "k*KeyA@..."
        // (automatic repeat), "m+0@..." and "m-0@..." (mouse buttons).
        QTest::addColumn<QString>("events");
        QTest::addColumn<QString>("after");

        QTest::newRow("A on an empty list, standard delay 50")
            << "" << true << 50 << qint64(0) << "k+KeyA@1000 k-KeyA@1400" << "kd:KeyA d:50 ku:KeyA";
        // The events are 1 ms apart but the list gets 120: the standard delay takes the place of
        // the measured one.
        QTest::newRow("standard delay of another value")
            << "" << true << 120 << qint64(0) << "k+KeyA@1000 k-KeyA@1001" << "kd:KeyA d:120 ku:KeyA";
        // Recording starts at 900 and the first key comes at 1000, yet those 100 ms are not kept,
        // because nothing stands before the key.
        QTest::newRow("measured delays") << "" << false << 50 << qint64(900) << "k+KeyA@1000 k-KeyA@1120"
                                         << "kd:KeyA d:120 ku:KeyA";
        // The list already has an action, so the first event does get a delay: 5300 - 5000 = 300.
        QTest::newRow("resume measures from the click on Resume")
            << "kd:KeyB" << false << 50 << qint64(5000) << "k+KeyA@5300" << "kd:KeyB d:300 kd:KeyA";
        QTest::newRow("resume with standard delay") << "kd:KeyB" << true << 50 << qint64(5000) << "k+KeyA@9000"
                                                    << "kd:KeyB d:50 kd:KeyA";
        QTest::newRow("a held key records one press")
            << "" << true << 50 << qint64(0) << "k+KeyA@10 k*KeyA@500 k*KeyA@530 k-KeyA@600"
            << "kd:KeyA d:50 ku:KeyA";
        QTest::newRow("mouse buttons as text") << "" << false << 50 << qint64(0) << "m+0@100 m-0@180 m+4@200 m-2@250"
                                               << "md:0 d:80 mu:0 d:20 md:4 d:50 mu:2";
        // The delays are 180 - 100, 200 - 180 and 250 - 200. The last event releases button 2,
        // which was never pressed here; the model records it all the same.
        QTest::newRow("keys and buttons mixed") << "" << true << 50 << qint64(0) << "k+ShiftLeft@1 m+1@2 k-ShiftLeft@3"
                                                << "kd:ShiftLeft d:50 md:1 d:50 ku:ShiftLeft";
        QTest::newRow("an unknown key keeps its code") << "" << true << 50 << qint64(0) << "k+Lang3@1"
                                                       << "kd:Lang3";
        // 40 - 100 would be -60; a measured delay never goes below 0.
        QTest::newRow("a clock that goes back gives 0") << "" << false << 50 << qint64(0) << "k+KeyA@100 k-KeyA@40"
                                                        << "kd:KeyA d:0 ku:KeyA";
    }

    void recordingTimesTheEvents()
    {
        QFETCH(QString, before);
        QFETCH(bool, standardOn);
        QFETCH(int, standard);
        QFETCH(qint64, start);
        QFETCH(QString, events);
        QFETCH(QString, after);

        MacroEditorModel model;
        model.setRecord(macroFromText(before));
        model.setStandardDelayOn(standardOn);
        model.setStandardDelay(standard);
        QSignalSpy recordingChanged(&model, &MacroEditorModel::recordingChanged);
        QSignalSpy edited(&model, &MacroEditorModel::edited);
        model.startRecording(start);
        QVERIFY(model.recording());
        int recorded = 0;
        // "k*KeyA@500" splits into device k, sense *, code KeyA and time 500. A repeat is passed
        // on as a press with the repeat flag set, just as a keyboard sends it.
        for (const QString &event : events.split(u' ')) {
            const QChar device = event.at(0);
            const QChar sense = event.at(1);
            const QString code = event.mid(2).section(u'@', 0, 0);
            const qint64 time = event.section(u'@', 1).toLongLong();
            if (device == u'k') {
                model.recordKey(code, sense != u'-', sense == u'*', time);
            } else {
                model.recordMouseButton(code.toInt(), sense == u'+', time);
            }
            // An event and the delay in front of it count as one report: pressing and releasing A
            // on an empty list gives three actions but two reports.
            if (sense != u'*')
                ++recorded;
        }
        QCOMPARE(macroText(model.record()), after);
        // One report per recorded event, repeats not counted.
        QCOMPARE(edited.count(), recorded);
        // Recorded delays are "" and recorded buttons are text.
        for (const MacroAction &action : model.record().actions.mid(macroFromText(before).actions.size())) {
            // mid() skips the actions that were there before recording. Text for a recorded button
            // is deliberate: a button chosen in the editor is stored as a number, as
            // keyAndButtonChoices shows.
            if (action.type == MacroAction::Delay)
                QCOMPARE(action.action, QString());
            if (action.type == MacroAction::MouseButton)
                QCOMPARE(action.webCode.typeId(), QMetaType::QString);
        }
        model.stopRecording();
        // One signal for the start and one for the stop. After that, recordKey must leave the list
        // alone.
        QCOMPARE(recordingChanged.count(), 2);
        model.recordKey(QStringLiteral("KeyZ"), true, false, 99999);
        QCOMPARE(macroText(model.record()), after);
    }

    // The code names the place of the key on a US keyboard and comes from the scan code, whatever
    // letter the user's layout puts there: scan code 24 gives KeyQ even when Qt reports A. Qt's
    // key is used only in the rows where the scan code is 0.
    void scanCodesMakeTheCode_data()
    {
        QTest::addColumn<int>("scanCodes");
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<quint32>("scanCode");
        QTest::addColumn<QString>("code");

        const int x11 = int(NativeScanCodes::XKeycode);
        const int windows = int(NativeScanCodes::WindowsSet1);
        QTest::newRow("US A on X11") << x11 << int(Qt::Key_A) << 38u << "KeyA";
        QTest::newRow("French A sits where US Q is") << x11 << int(Qt::Key_A) << 24u << "KeyQ";
        QTest::newRow("German Z sits where US Y is") << x11 << int(Qt::Key_Z) << 29u << "KeyY";
        QTest::newRow("French A on Windows") << windows << int(Qt::Key_A) << 0x10u << "KeyQ";
        // In this set 0x1D is Ctrl, and the added 0x100 marks the extended key, which is the one
        // on the right.
        QTest::newRow("right Ctrl on Windows") << windows << int(Qt::Key_Control) << 0x11Du << "ControlRight";
        QTest::newRow("Escape without scan code") << x11 << int(Qt::Key_Escape) << 0u << "Escape";
        // Without a scan code the side of the key is not known, and the right one is expected.
        QTest::newRow("Shift without scan code") << x11 << int(Qt::Key_Shift) << 0u << "ShiftRight";
        QTest::newRow("left Shift with scan code") << x11 << int(Qt::Key_Shift) << 50u << "ShiftLeft";
    }

    void scanCodesMakeTheCode()
    {
        QFETCH(int, scanCodes);
        QFETCH(int, qtKey);
        QFETCH(quint32, scanCode);
        QFETCH(QString, code);

        RecordingWindow ui;
        ui.recorder.setScanCodes(NativeScanCodes(scanCodes));
        // The standard delay is left at its initial state, on with 50, so the expected text has
        // d:50 although the two events are 10 ms apart.
        ui.model.startRecording(0);
        ui.key(QEvent::KeyPress, qtKey, scanCode, 10);
        ui.key(QEvent::KeyRelease, qtKey, scanCode, 20);
        // One arg() fills both places, since QString::arg replaces every occurrence of the
        // lowest-numbered marker.
        QCOMPARE(macroText(ui.model.record()), QStringLiteral("kd:%1 d:50 ku:%1").arg(code));
    }

    // While recording the window's items get no key or button; before and
    // after, they do, and nothing is recorded.
    void recordingTakesTheInputAway()
    {
        // Goes through three phases with the same window. The counter rises before recording,
        // stands still during it and rises again afterwards, which shows that the recorder lets
        // events through whenever the model is not recording.
        RecordingWindow ui;
        ui.key(QEvent::KeyPress, Qt::Key_A, 38, 5);
        ui.mouse(QEvent::MouseButtonPress, Qt::LeftButton, 6);
        ui.mouse(QEvent::MouseButtonRelease, Qt::LeftButton, 7);
        QCOMPARE(ui.counter.keys, 1);
        QCOMPARE(ui.counter.presses, 1);
        QCOMPARE(ui.model.rowCount(), 0);
        // The recorder notes the time of input even when nothing is recorded, so that a recording
        // can start from the moment of the click that began it.
        QCOMPARE(ui.recorder.lastInputTime(), 7);

        ui.model.setStandardDelayOn(false);
        ui.model.startRecording(ui.recorder.lastInputTime());
        // B was pressed before recording started: its release is left out.
        ui.key(QEvent::KeyRelease, Qt::Key_B, 56, 90);
        ui.key(QEvent::KeyPress, Qt::Key_A, 38, 100);
        // The repeat at 130 is neither recorded nor used as a new starting point: the delay before
        // the release is 150 - 100 = 50, not 20.
        ui.key(QEvent::KeyPress, Qt::Key_A, 38, 130, true);
        ui.key(QEvent::KeyRelease, Qt::Key_A, 38, 150);
        ui.mouse(QEvent::MouseButtonPress, Qt::RightButton, 200);
        ui.mouse(QEvent::MouseButtonRelease, Qt::RightButton, 260);
        ui.mouse(QEvent::MouseButtonPress, Qt::BackButton, 300);
        ui.mouse(QEvent::MouseButtonRelease, Qt::BackButton, 301);
        ui.mouse(QEvent::MouseButtonPress, Qt::ForwardButton, 302);
        ui.mouse(QEvent::MouseButtonPress, Qt::MiddleButton, 310);
        // Still the counts from before the recording: not one of the events above reached the
        // item.
        QCOMPARE(ui.counter.keys, 1);
        QCOMPARE(ui.counter.presses, 1);
        // The delays are the gaps between timestamps: 150 - 100, 200 - 150, 260 - 200, 300 - 260,
        // 301 - 300, 302 - 301 and 310 - 302. Right is stored as 2, back as 3, forward as 4 and
        // middle as 1, which is not the order of Qt's button values.
        QCOMPARE(macroText(ui.model.record()),
                 QStringLiteral("kd:KeyA d:50 ku:KeyA d:50 md:2 d:60 mu:2 d:40 md:3 d:1 mu:3 d:1 md:4 d:8 md:1"));

        ui.model.stopRecording();
        ui.key(QEvent::KeyPress, Qt::Key_B, 56, 400);
        QCOMPARE(ui.counter.keys, 2);
    }
};

// Creates the application object that the windows need and runs the private slots as tests. The
// moc output is included below because a class with Q_OBJECT is declared in a source file.
QTEST_MAIN(MacroEditorModelTest)
#include "tst_macroeditormodel.moc"
