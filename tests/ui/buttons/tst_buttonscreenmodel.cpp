/*
 * Checks the rules behind the button screen without a window: what a click or a drop gives to a
 * button, what is refused, what can be restored, and which texts, toasts and highlights follow.
 * ScreenRig joins a session over one simulated mouse to a ButtonScreenModel, and tests that use it
 * call connectAndSettle first, because there must be a button table before it can change. An
 * assignment shows in the live table and the stored profile as soon as the call returns, while the
 * mouse's own memory follows later. The first two are therefore compared directly and the memory
 * is polled.
 */
#include "../../session/SessionRig.h"

#include "ButtonTableOf.h"
#include "buttons/ButtonScreenModel.h"
#include "buttons/MousePictureBox.h"
#include "components/NotificationService.h"
#include "device/sim/SimulatedMousePreset.h"
#include "keys/KeyTables.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <optional>

using pelmar::ButtonAction;
using pelmar::ButtonScreenModel;
using pelmar::ButtonTable;
using pelmar::LanguageService;
using pelmar::MousePictureBox;
using pelmar::NotificationService;
using pelmar::sim::MouseFirmware;
using pelmar::sim::SimulatedMousePreset;
using pelmar::test::buttonTableOf;

namespace {

// The four numbers of a function without its name or position. This is what a live record and an
// entry in the mouse's memory have in common, so both are turned into it for comparison. The
// fields are int so that -1 can mark an entry that does not exist.
struct Action {
    int type, code1, code2, code3;
    bool operator==(const Action &) const = default;
};

// Leaves out keyName, index and keyValue. Two records can be equal here and still have different
// names, which is why tests that care about the name compare it separately.
Action actionOf(const ButtonAction &record)
{
    return {record.type, record.code1, record.code2, record.code3};
}

// Entry `slot` of the button table in the simulated mouse's own memory.
Action firmwareEntry(const MouseFirmware *firmware, int slot)
{
    // The last byte of the entry must exist, so slot 9 needs a table of at least 40 bytes. On a
    // shorter one the result is four times -1, a value no byte can have, and the comparison fails
    // instead of reading past the end.
    const QByteArray table = firmware->buttonTable();
    if (table.size() < 4 * (slot + 1))
        return {-1, -1, -1, -1};
    // Without the quint8 cast a code such as 226 would turn into -30 where char is signed.
    auto byte = [&](int i) { return int(quint8(table.at(4 * slot + i))); };
    return {byte(0), byte(1), byte(2), byte(3)};
}

// Title of the toast at index 0. With no toast the result is an empty string, so a message that
// did not come shows up as a mismatch in the comparison.
QString lastToast()
{
    NotificationService *toasts = NotificationService::instance();
    if (toasts->rowCount() == 0)
        return {};
    // Toasts at the top are inserted first.
    return toasts->data(toasts->index(0), NotificationService::TitleRole).toString();
}

// Position of the row named `name` in the tab's section, as {group, row}.
std::pair<int, int> rowNamed(int tab, const QString &name)
{
    // Compares the catalogue's own names, such as leftButton, and not the translated texts on the
    // screen. A tab other than System and Keyboard is looked up in the section called other, which
    // serves the Instruction tab.
    const pelmar::KeyCatalogue &catalogue = pelmar::keyCatalogue();
    const pelmar::KeySection &section = tab == ButtonScreenModel::SystemTab ? catalogue.systemKey
        : tab == ButtonScreenModel::KeyboardTab                             ? catalogue.keyboard
                                                                            : catalogue.other;
    for (int g = 0; g < section.list.size(); ++g) {
        const auto &rows = section.list.at(g).keycodes;
        for (int r = 0; r < rows.size(); ++r) {
            if (rows.at(r).name == name)
                return {g, r};
        }
    }
    // Neither number can be a position, so a caller can check the group alone to learn that the
    // name was not found.
    return {-1, -1};
}

// A connected session over one simulated mouse, with the screen's model on it.
struct ScreenRig : SessionRig
{
    MouseFirmware *firmware = nullptr;
    // The model is given pointers to i18n and to the session, which belong to the base part of the
    // rig. Members of the derived class are destroyed before those of its base, so the model goes
    // first and does not outlive them.
    ButtonScreenModel model;

    explicit ScreenRig(const QString &productName = {}, const QString &lang = LanguageService::english)
        : SessionRig(lang)
    {
        SimulatedMousePreset preset = SimulatedMousePreset::cable();
        // An empty name keeps the one that comes with the preset. A name of its own matters to
        // tests of rules that depend on the device name.
        if (!productName.isEmpty())
            preset.productName = productName;
        firmware = addMouse(preset);
        model.setI18n(&i18n);
        model.setSession(session.get());
    }

    bool connectAndSettle()
    {
        // A table of five entries is taken as the sign that the connection brought the buttons
        // along. The tests index buttons 0 to 4 without further checks and rely on this.
        return connect() && session->mouseKeys().size() == 5;
    }

    std::optional<ButtonTable> storedKeys() const
    {
        const auto &profiles = session->profile()->profiles();
        const int index = session->profileIndex();
        // There may be no profile at that index, for instance when it is -1. Otherwise the table
        // is returned by value, so a result taken before an action can be compared with one taken
        // after it.
        if (index < 0 || index >= profiles.size())
            return std::nullopt;
        return profiles.at(index).mouseKeys();
    }
};

} // namespace

class ButtonScreenModelTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each data row as well as after each plain test. lastToast() and the checks for a
    // row count of 0 would otherwise see toasts from an earlier case.
    void cleanup() { NotificationService::instance()->closeAll(); }

    // A click on a row of each catalogue tab: the live table, the profile at
    // profileIndex and the mouse's own memory all hold the function, under
    // the name that tab gives it; the row is highlighted; the message names it.
    void clickAssignsTheRow_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("keyName");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("code1");
        QTest::addColumn<int>("code2");
        // The text after the full-width colon is translated even where the stored name is not: the
        // row forbidden is announced as Disable, and dpiSwitch as DPI switch.
        QTest::addColumn<QString>("message");

        // The System tab stores the translated text as the name, so the row leftButton ends up as
        // Left button. On the Instruction tab the stored name is the catalogue's own, and
        // dpiSwitch stays dpiSwitch.
        QTest::newRow("System: left button on the right button")
            << int(ButtonScreenModel::SystemTab) << "leftButton" << 1 << "Left button" << 32 << 1 << 0
            << "Have set\uFF1ALeft button";
        QTest::newRow("System: scroll down on forward")
            << int(ButtonScreenModel::SystemTab) << "scrollDown" << 4 << "Scroll wheel down" << 33 << 56 << 255
            << "Have set\uFF1AScroll wheel down";
        QTest::newRow("Keyboard: A on backward")
            << int(ButtonScreenModel::KeyboardTab) << "A" << 3 << "A" << 16 << 0 << 4 << "Have set\uFF1AA";
        QTest::newRow("Instruction: Ctrl + C on the middle button")
            << int(ButtonScreenModel::InstructionTab) << "Ctrl + C" << 2 << "Ctrl + C" << 16 << 1 << 6
            << "Have set\uFF1ACtrl + C";
        QTest::newRow("Instruction: disable keeps its key")
            << int(ButtonScreenModel::InstructionTab) << "forbidden" << 2 << "forbidden" << 32 << 0 << 0
            << "Have set\uFF1ADisable";
        QTest::newRow("Instruction: DPI switch")
            << int(ButtonScreenModel::InstructionTab) << "dpiSwitch" << 1 << "dpiSwitch" << 240 << 1 << 3
            << "Have set\uFF1ADPI switch";
    }

    void clickAssignsTheRow()
    {
        QFETCH(int, tab);
        QFETCH(QString, row);
        QFETCH(int, button);
        QFETCH(QString, keyName);
        QFETCH(int, type);
        QFETCH(int, code1);
        QFETCH(int, code2);
        QFETCH(QString, message);

        ScreenRig rig;
        QVERIFY(rig.connectAndSettle());
        // chooseRow addresses a row by group and position, so the readable name from the data is
        // looked up first. The check after it keeps a misspelt name from reaching the model as -1.
        const auto [group, index] = rowNamed(tab, row);
        QVERIFY(group >= 0);

        // chooseRow gives the function to the selected button, so the selection has to come first.
        // Without one the call returns false and changes nothing.
        rig.model.selectButton(button);
        QCOMPARE(rig.session->selKeyIndex(), button);
        QVERIFY(rig.model.chooseRow(tab, group, index));

        // The data has no column for code3, because it is 0 in each of these rows.
        const Action expected{type, code1, code2, 0};
        const ButtonAction live = rig.session->mouseKeys().at(button);
        QCOMPARE(actionOf(live), expected);
        QCOMPARE(live.keyName, keyName);
        // Both index and keyValue hold the button's position in the table, whatever function it
        // has.
        QCOMPARE(live.index, button);
        QCOMPARE(live.keyValue, button);
        const std::optional<ButtonTable> stored = rig.storedKeys();
        QVERIFY(stored);
        QCOMPARE(stored->at(button), live);
        QTRY_COMPARE(firmwareEntry(rig.firmware, button), expected);
        // Only that button changed.
        for (int other = 0; other < 5; ++other) {
            if (other != button)
                QVERIFY(rig.model.restorable().at(other).toBool() == false);
        }
        QCOMPARE(rig.session->selKeyIndex(), button);
        QCOMPARE(lastToast(), message);
        // highlights() has one entry for each tab, and an entry with a clicked row is a map of its
        // group and row.
        QCOMPARE(rig.model.highlights().at(tab).toMap(), (QVariantMap{{"group", group}, {"row", index}}));
    }

    // A drop carries the "keyCode" object; every record type lands in the
    // live table, the profile and the mouse as given.
    void dropAssignsTheObject_data()
    {
        QTest::addColumn<QVariant>("keyCode");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("keyName");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("code1");
        QTest::addColumn<int>("code2");
        QTest::addColumn<int>("code3");
        QTest::addColumn<QString>("message");

        // The dropped data may be JSON text or an object with the same fields. Both forms have to
        // lead to the same kind of record.
        QTest::newRow("mouse function, JSON text")
            << QVariant(R"({"type":32,"keyName":"Middle button","code1":4,"code2":0,"code3":0})") << 1
            << "Middle button" << 32 << 4 << 0 << 0 << "Have set\uFF1AMiddle button";
        QTest::newRow("keyboard shortcut, object")
            << QVariant(QVariantMap{{"type", 16}, {"keyName", "Alt + F4"}, {"code1", 4}, {"code2", 61}, {"code3", 0}})
            << 3 << "Alt + F4" << 16 << 4 << 61 << 0 << "Have set\uFF1AAlt + F4";
        QTest::newRow("consumer control under its key")
            << QVariant(R"({"type":48,"keyName":"mute","code1":226,"code2":0,"code3":0})") << 4 << "mute" << 48
            << 226 << 0 << 0 << "Have set\uFF1AMute";
        QTest::newRow("DPI function")
            << QVariant(R"({"type":240,"keyName":"DPI +","code1":1,"code2":1,"code3":0})") << 2 << "DPI +" << 240
            << 1 << 1 << 0 << "Have set\uFF1ADPI +";
        // A macro's name is shown as it stands, even when it is also a key.
        QTest::newRow("macro named like a key")
            << QVariant(R"({"type":112,"keyName":"copy","code1":2,"code2":0,"code3":3})") << 1 << "copy" << 112 << 2
            << 0 << 3 << "Have set\uFF1Acopy";
    }

    void dropAssignsTheObject()
    {
        QFETCH(QVariant, keyCode);
        QFETCH(int, button);
        QFETCH(QString, keyName);
        QFETCH(int, type);
        QFETCH(int, code1);
        QFETCH(int, code2);
        QFETCH(int, code3);
        QFETCH(QString, message);

        ScreenRig rig;
        QVERIFY(rig.connectAndSettle());
        // Selects button 2 so that the checks below can tell the target of a drop from the
        // selection. In most rows the drop goes to another button, and the selection must still be
        // 2 afterwards.
        rig.model.selectButton(2);

        QVERIFY(rig.model.dropOn(button, keyCode));
        const Action expected{type, code1, code2, code3};
        const ButtonAction live = rig.session->mouseKeys().at(button);
        QCOMPARE(actionOf(live), expected);
        QCOMPARE(live.keyName, keyName);
        QCOMPARE(rig.storedKeys()->at(button), live);
        QTRY_COMPARE(firmwareEntry(rig.firmware, button), expected);
        QCOMPARE(lastToast(), message);
        // A drop neither selects nor highlights.
        QCOMPARE(rig.session->selKeyIndex(), 2);
        // A tab in which no row was clicked has a null entry, and here this must hold for each
        // tab.
        for (const QVariant &highlight : rig.model.highlights())
            QVERIFY(highlight.isNull());
        // Type 112 is the macro row, whose stored name must appear on the button unchanged. For
        // the other types the text shown can differ from the name, as with mute, which is
        // announced as Mute.
        if (type == 112)
            QCOMPARE(rig.model.buttonTexts().at(button), keyName);
    }

    // The payload a row puts on its drag is the one a click would use.
    void rowKeyCodeMatchesTheClick()
    {
        ScreenRig rig;
        QVERIFY(rig.connectAndSettle());
        const auto [group, row] = rowNamed(ButtonScreenModel::SystemTab, "copy");
        const QString keyCode = rig.model.rowKeyCode(ButtonScreenModel::SystemTab, group, row);
        // The drop goes to button 3 and the click to button 4, so that both records exist side by
        // side and can be compared at the end.
        QVERIFY(rig.model.dropOn(3, keyCode));
        const ButtonAction dropped = rig.session->mouseKeys().at(3);
        rig.model.selectButton(4);
        QVERIFY(rig.model.chooseRow(ButtonScreenModel::SystemTab, group, row));
        const ButtonAction clicked = rig.session->mouseKeys().at(4);
        // The row was looked up as copy, and the payload already has the translated name, just as
        // a click on the System tab stores it.
        QCOMPARE(dropped.keyName, QStringLiteral("Copy"));
        QCOMPARE(clicked.keyName, dropped.keyName);
        QCOMPARE(actionOf(clicked), actionOf(dropped));
    }

    void leftButtonIsRefused_data()
    {
        QTest::addColumn<bool>("byDrop");
        QTest::addColumn<int>("selected");
        // The two rows tell the target from the selection: a click is refused because button 0 is
        // selected, a drop because it lands on button 0, although button 3 is selected.
        QTest::newRow("click with the left button selected") << false << 0;
        QTest::newRow("drop on the left button while backward is selected") << true << 3;
    }

    void leftButtonIsRefused()
    {
        QFETCH(bool, byDrop);
        QFETCH(int, selected);

        ScreenRig rig;
        QVERIFY(rig.connectAndSettle());
        const ButtonTable before = rig.session->mouseKeys();
        const std::optional<ButtonTable> storedBefore = rig.storedKeys();
        // Set up after the connection, so that the frames exchanged while connecting are not
        // counted.
        QSignalSpy frames(rig.firmware, &MouseFirmware::frameReceived);
        rig.model.selectButton(selected);

        const auto [group, row] = rowNamed(ButtonScreenModel::InstructionTab, "Ctrl + C");
        if (byDrop)
            QVERIFY(!rig.model.dropOn(0, rig.model.rowKeyCode(ButtonScreenModel::InstructionTab, group, row)));
        else
            QVERIFY(!rig.model.chooseRow(ButtonScreenModel::InstructionTab, group, row));

        QCOMPARE(lastToast(), QStringLiteral("Left button modification not allowed"));
        // A refusal has to leave the live table and the stored profile as they were, and the
        // checks after these cover the highlight and the selection. The toast is its one visible
        // effect.
        QCOMPARE(rig.session->mouseKeys(), before);
        QCOMPARE(rig.storedKeys(), storedBefore);
        QVERIFY(rig.model.highlights().at(ButtonScreenModel::InstructionTab).isNull());
        QCOMPARE(rig.session->selKeyIndex(), selected);
        // Nothing went to the mouse: a later write is the next frame it sees.
        QVERIFY(rig.model.dropOn(1, rig.model.rowKeyCode(ButtonScreenModel::InstructionTab, group, row)));
        QTRY_COMPARE(frames.size(), 1);
        QCOMPARE(firmwareEntry(rig.firmware, 0), (Action{32, 1, 0, 0}));
    }

    // Data that is not a function changes nothing and says nothing.
    void unreadableDropChangesNothing_data()
    {
        QTest::addColumn<QVariant>("keyCode");
        QTest::newRow("not JSON") << QVariant("keyCode");
        QTest::newRow("empty") << QVariant(QString());
        QTest::newRow("empty object") << QVariant("{}");
        // A code takes one byte in the mouse's table. Cut to eight bits, 300 would become 44 and
        // stand for a different key, so the drop has to be turned down as a whole.
        QTest::newRow("code beyond a byte") << QVariant(R"({"type":16,"keyName":"x","code1":0,"code2":300,"code3":0})");
        QTest::newRow("no name") << QVariant(R"({"type":16,"code1":0,"code2":4,"code3":0})");
    }

    void unreadableDropChangesNothing()
    {
        QFETCH(QVariant, keyCode);
        ScreenRig rig;
        QVERIFY(rig.connectAndSettle());
        const ButtonTable before = rig.session->mouseKeys();
        // Has to come before the call that logs the warning. QtTest also fails the test if the
        // announced message does not appear, so this line checks the warning as well as hiding it.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("dropped data is not a function"));
        QVERIFY(!rig.model.dropOn(2, keyCode));
        QCOMPARE(rig.session->mouseKeys(), before);
        QCOMPARE(NotificationService::instance()->rowCount(), 0);
    }

    // Takes button 2 away from its factory function and back again. The record that returns has
    // the key middleButton as its name, and the text shown is translated from it as Middle button.
    void restoreOneButton()
    {
        ScreenRig rig;
        QVERIFY(rig.connectAndSettle());
        QVERIFY(!rig.model.restorable().at(2).toBool());
        QVERIFY(rig.model.dropOn(2, R"({"type":16,"keyName":"Ctrl + Z","code1":1,"code2":29,"code3":0})"));
        QVERIFY(rig.model.restorable().at(2).toBool());
        rig.model.selectButton(2);

        rig.model.restoreButton(2);
        QCOMPARE(rig.session->selKeyIndex(), -1);
        // The selection is cleared by the time restoreButton returns, but the factory record may
        // arrive in the live table later, so this check polls. Once it holds, the text, the
        // restorable flag and the profile are compared directly.
        QTRY_COMPARE(actionOf(rig.session->mouseKeys().at(2)), (Action{32, 4, 0, 0}));
        QCOMPARE(rig.session->mouseKeys().at(2).keyName, QStringLiteral("middleButton"));
        QCOMPARE(rig.model.buttonTexts().at(2), QStringLiteral("Middle button"));
        QVERIFY(!rig.model.restorable().at(2).toBool());
        QCOMPARE(rig.storedKeys()->at(2), rig.session->mouseKeys().at(2));
        QTRY_COMPARE(firmwareEntry(rig.firmware, 2), (Action{32, 4, 0, 0}));
    }

    void restoreAllButtons()
    {
        ScreenRig rig;
        QVERIFY(rig.connectAndSettle());
        QVERIFY(rig.model.dropOn(1, R"({"type":48,"keyName":"mute","code1":226,"code2":0,"code3":0})"));
        QVERIFY(rig.model.dropOn(4, R"({"type":16,"keyName":"A","code1":0,"code2":4,"code3":0})"));
        // Waits until the changed entry is in the mouse's memory. Without this, the later check
        // for 32 and 16 could be met by the entry that was there before the drop.
        QTRY_COMPARE(firmwareEntry(rig.firmware, 4), (Action{16, 0, 4, 0}));
        QVERIFY(rig.model.restoreAllEnabled());
        rig.model.selectButton(4);

        rig.model.restoreAll();
        QCOMPARE(rig.session->selKeyIndex(), -1);
        QVERIFY(!rig.model.restoreAllEnabled());
        for (int slot = 0; slot < 5; ++slot)
            QVERIFY(!rig.model.restorable().at(slot).toBool());
        // The stored profile must equal the live table as a whole, not just in the two buttons
        // that were changed.
        QCOMPARE(*rig.storedKeys(), rig.session->mouseKeys());
        QTRY_COMPARE(firmwareEntry(rig.firmware, 1), (Action{32, 2, 0, 0}));
        QTRY_COMPARE(firmwareEntry(rig.firmware, 4), (Action{32, 16, 0, 0}));
        // The factory write, not a table write, clears slot 9.
        QCOMPARE(firmwareEntry(rig.firmware, 9), (Action{0, 0, 0, 0}));
    }

    // Whether "Reset to default" can be pressed, in both variants of the
    // factory check (chosen by the device name).
    void restoreAllEnabledRule_data()
    {
        QTest::addColumn<QString>("productName");
        QTest::addColumn<ButtonTable>("table");
        QTest::addColumn<bool>("enabled");

        // The five defaults share type 32 and differ in code1, which doubles from button to
        // button: 1, 2, 4, 8, 16.
        const ButtonTable defaults = buttonTableOf({{32, 1, 0, 0}, {32, 2, 0, 0}, {32, 4, 0, 0}, {32, 8, 0, 0}, {32, 16, 0, 0}});
        ButtonTable changed = defaults;
        // Slot 3 goes from 32, 8, 0, 0 to 16, 8, 4, 0. One button off its default must be enough
        // to enable the reset.
        changed[3].type = 16;
        changed[3].code2 = 4;
        // Begins with the same five records as the defaults, yet the reset is expected to be
        // enabled in both variants, so the records from slot 5 on count as well.
        const ButtonTable builtIn = buttonTableOf({{32, 1, 0, 0}, {32, 2, 0, 0}, {32, 4, 0, 0}, {32, 8, 0, 0},
                                                   {32, 16, 0, 0}, {33, 85, 0, 0}, {33, 170, 0, 0}, {33, 170, 0, 0},
                                                   {33, 170, 0, 0}, {33, 97, 0, 0}});
        const ButtonTable dpiLoopAt5 = buttonTableOf({{32, 1, 0, 0}, {32, 2, 0, 0}, {32, 4, 0, 0}, {32, 8, 0, 0},
                                                      {32, 16, 0, 0}, {33, 85, 0, 0}});
        const ButtonTable dpiUpAt5 = buttonTableOf({{32, 1, 0, 0}, {32, 2, 0, 0}, {32, 4, 0, 0}, {32, 8, 0, 0},
                                                    {32, 16, 0, 0}, {240, 1, 1, 0}});

        // Puts each of the five tables under both device names, which gives ten rows. The test for
        // R4 in the name picks the expected result where the variants disagree.
        for (const QString &name : {QStringLiteral("Wireless USB MOUSE"), QStringLiteral("R4 Wireless USB MOUSE")}) {
            const bool r4 = name.contains("R4");
            const QByteArray variant = r4 ? "R4 " : "standard ";
            QTest::newRow(variant + "five defaults") << name << defaults << false;
            QTest::newRow(variant + "backward changed") << name << changed << true;
            QTest::newRow(variant + "built-in ten records") << name << builtIn << true;
            // The variants disagree about slot 5. With 33, 85 there, the reset is enabled for the
            // R4 name and disabled for the standard one; with 240, 1, 1 in the next row it is the
            // other way round.
            QTest::newRow(variant + "DPI loop at slot 5") << name << dpiLoopAt5 << r4;
            QTest::newRow(variant + "DPI up at slot 5") << name << dpiUpAt5 << !r4;
        }
    }

    void restoreAllEnabledRule()
    {
        QFETCH(QString, productName);
        QFETCH(ButtonTable, table);
        QFETCH(bool, enabled);

        ScreenRig rig(productName);
        QVERIFY(rig.connectAndSettle());
        // The variant depends on this name. If the session reported another one, the rows for both
        // names could end up testing the same rule.
        QCOMPARE(rig.session->deviceName(), productName);
        QSignalSpy changes(&rig.model, &ButtonScreenModel::buttonsChanged);
        // Sets the table on the session and not through the model, so the model has to notice the
        // change itself. The check after it also requires the signal to have come by the time this
        // call returns.
        rig.session->setMouseKeys(table);
        QVERIFY(!changes.isEmpty());
        QCOMPARE(rig.model.restoreAllEnabled(), enabled);
    }

    // A function chosen on the System tab keeps the text of the language it
    // was chosen in; buttons that hold their factory record (named by key, as
    // after a reset) follow the language.
    void chosenNameKeepsItsLanguage()
    {
        ScreenRig rig({}, LanguageService::english);
        QVERIFY(rig.connectAndSettle());
        // Gives the buttons their factory records, whose names are keys such as middleButton that
        // can be translated again later. Button 1 is then given a System row, which stores the
        // finished text Left button.
        rig.model.restoreAll();
        QTRY_COMPARE(rig.session->mouseKeys().at(2).keyName, QStringLiteral("middleButton"));
        rig.model.selectButton(1);
        const auto [group, row] = rowNamed(ButtonScreenModel::SystemTab, "leftButton");
        QVERIFY(rig.model.chooseRow(ButtonScreenModel::SystemTab, group, row));
        QCOMPARE(rig.model.buttonTexts().at(1), QStringLiteral("Left button"));

        QSignalSpy changes(&rig.model, &ButtonScreenModel::buttonsChanged);
        rig.i18n.changeLanguage(LanguageService::chinese);
        QVERIFY(!changes.isEmpty());
        QCOMPARE(rig.model.buttonTexts().at(1), QStringLiteral("Left button"));
        QCOMPARE(rig.model.buttonTexts().at(2), rig.i18n.plain("middleButton"));
        // Makes sure that the text really changed. The comparison before it would also pass if the
        // language had stayed English.
        QVERIFY(rig.model.buttonTexts().at(2) != QStringLiteral("Middle button"));
        // The part before the colon is the button's position in the present language, and the part
        // after it is the stored name of its function. After the switch a Chinese position
        // therefore stands beside an English function.
        QCOMPARE(rig.model.hotspotNames().at(1), rig.i18n.plain("rightButton") + QStringLiteral("\uFF1ALeft button"));
    }

    // The highlight marks the last click in a tab; it starts empty whenever
    // the panel opens anew, not when another button is selected.
    void highlightLastsWhileThePanelIsOpen()
    {
        ScreenRig rig;
        QVERIFY(rig.connectAndSettle());
        rig.model.selectButton(1);
        QVERIFY(rig.model.chooseRow(ButtonScreenModel::KeyboardTab, 0, 5));
        rig.model.selectButton(2);
        QCOMPARE(rig.model.highlights().at(ButtonScreenModel::KeyboardTab).toMap().value("row"), QVariant(5));
        QVERIFY(rig.model.highlights().at(ButtonScreenModel::SystemTab).isNull());

        // Button 2 is selected while button 1 is restored, and the selection is still cleared.
        // That closes the panel, so selecting button 3 opens it anew with no highlight.
        rig.model.restoreButton(1);
        QCOMPARE(rig.session->selKeyIndex(), -1);
        rig.model.selectButton(3);
        QVERIFY(rig.model.highlights().at(ButtonScreenModel::KeyboardTab).isNull());
    }

    // With no button selected a click on a row does nothing and shows no toast, unlike the left
    // button, whose refusal is announced.
    void noSelectionNoAssignment()
    {
        ScreenRig rig;
        QVERIFY(rig.connectAndSettle());
        const ButtonTable before = rig.session->mouseKeys();
        QVERIFY(!rig.model.chooseRow(ButtonScreenModel::KeyboardTab, 0, 0));
        QCOMPARE(rig.session->mouseKeys(), before);
        QCOMPARE(NotificationService::instance()->rowCount(), 0);
    }

    // Without a mouse the change still reaches the live table and profile.
    void assignmentWithoutAMouse()
    {
        ScreenRig rig;
        QVERIFY(rig.connectAndSettle());
        // With the link gone, the mouse's memory is left out of the checks. The drop must still
        // return true and reach both the live table and the profile.
        rig.session->disconnectMouse();
        QVERIFY(rig.model.dropOn(3, R"({"type":16,"keyName":"B","code1":0,"code2":5,"code3":0})"));
        QCOMPARE(actionOf(rig.session->mouseKeys().at(3)), (Action{16, 0, 5, 0}));
        QCOMPARE(rig.storedKeys()->at(3), rig.session->mouseKeys().at(3));
    }

    void catalogueGroupsForThePanel()
    {
        // This model has neither a session nor a language service: the groups come from the key
        // catalogue, and their names are its keys, such as mouse.
        ButtonScreenModel model;
        const QVariantList system = model.groups(ButtonScreenModel::SystemTab);
        QCOMPARE(system.size(), 4);
        QCOMPARE(system.at(0).toMap().value("name").toString(), QStringLiteral("mouse"));
        QCOMPARE(system.at(0).toMap().value("rows").toList().size(), 8);
        const QVariantList keyboard = model.groups(ButtonScreenModel::KeyboardTab);
        QCOMPARE(keyboard.size(), 1);
        QCOMPARE(keyboard.at(0).toMap().value("rows").toList().size(), 102);
        const QVariantList other = model.groups(ButtonScreenModel::InstructionTab);
        QCOMPARE(other.size(), 6);
        const QVariantMap zoomOut = other.at(0).toMap().value("rows").toList().at(0).toMap();
        QCOMPARE(zoomOut.value("name").toString(), QStringLiteral("Ctrl + -"));
        QCOMPARE(zoomOut.value("desc").toString(), QStringLiteral("zoomOut"));
        // A number that belongs to no tab gives an empty list.
        QVERIFY(model.groups(3).isEmpty());
    }

    void pictureBoxByDeviceName_data()
    {
        QTest::addColumn<QString>("deviceName");
        QTest::addColumn<QString>("style");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QRect>("picture");
        QTest::newRow("N5") << "Pelmar N5 Pro" << "n5_mouse_box" << QSize(280, 477) << QRect(5, 28, 270, 447);
        QTest::newRow("Z9s") << "Z9s" << "Z9s_mouse_box" << QSize(252, 476) << QRect(4, 6, 252, 476);
        QTest::newRow("K8 V2") << "K8 V2 mouse" << "k8_v2_mouse_box" << QSize(252, 476) << QRect(4, 6, 250, 452);
        // This name contains both marks. The N5 box must be chosen although K8 V2 comes first in
        // the text, so the order of the checks matters and not the position in the name.
        QTest::newRow("N5 wins over K8 V2") << "K8 V2 N5" << "n5_mouse_box" << QSize(280, 477) << QRect(5, 28, 270, 447);
        QTest::newRow("any other") << "USB DONGLE" << "k8_mouse_box" << QSize(252, 476) << QRect(4, 6, 250, 452);
        // The comparison is case-sensitive, so this name matches no special box and gets the
        // default. Default and K8 V2 have the same sizes and differ in the style name alone.
        QTest::newRow("Z9S is not Z9s") << "Z9S" << "k8_mouse_box" << QSize(252, 476) << QRect(4, 6, 250, 452);
    }

    void pictureBoxByDeviceName()
    {
        QFETCH(QString, deviceName);
        QFETCH(QString, style);
        QFETCH(QSize, box);
        QFETCH(QRect, picture);
        const MousePictureBox result = MousePictureBox::forDevice(deviceName);
        QCOMPARE(result.style, style);
        QCOMPARE(result.size, box);
        QCOMPARE(result.picture, picture);
    }
};

// The model and its session need an event loop but no window, so the test runs without a GUI
// application object.
QTEST_GUILESS_MAIN(ButtonScreenModelTest)
#include "tst_buttonscreenmodel.moc"
