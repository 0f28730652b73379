// The window's one interaction model for what lies over the page, through
// the real window: views and dialogs hold the keyboard and the back
// gestures, the page under them is inert, the focus goes back to the control
// that opened them, the macro editor's long list scrolls, and saving always
// tells.

#include "buttons/button_screen_helpers.h"
#include "macros/macro_window.h"
#include "settings_tab.h"
#include "window_queries.h"

#include "components/NotificationService.h"
#include "device/sim/SimulatedMousePreset.h"
#include "i18n/QtTranslations.h"
#include "profiles/ProfilePanelModel.h"
#include "session/JsonVariant.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QWheelEvent>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(PelmarPlugin)

using namespace pelmar;
using namespace pelmar::test;
using pelmar::sim::SimulatedMousePreset;

namespace {

QQuickItem *focused(const ScreenHarness &ui)
{
    return ui.window->activeFocusItem();
}

bool inside(const QQuickItem *container, const QQuickItem *item)
{
    return container && item && (container == item || container->isAncestorOf(item));
}

QString describe(const QQuickItem *item)
{
    if (!item)
        return QStringLiteral("nothing");
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(item->metaObject()->className()), item->objectName());
}

MacroRecord recordOf(const QVariantMap &record)
{
    return MacroRecord::fromJson(variantToJson(record)).value_or(MacroRecord{});
}

// A stored macro with a few actions, and its edit view opened from the
// keyboard on its row's edit icon (the view's opener).
QQuickItem *openEditViewFromKeyboard(ScreenHarness &ui, MacroWindow &macros)
{
    macros.session->macro()->setMacroList({recordOf(pressOfA(QStringLiteral("Burst"), 2))});
    QQuickItem *edit = nullptr;
    if (!QTest::qWaitFor([&] { return (edit = macros.inTab(QStringLiteral("macroRowEdit"))) != nullptr; }))
        return nullptr;
    edit->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(ui.window, Qt::Key_Space);
    if (!QTest::qWaitFor([&] { return macros.views->isVisible() && inside(macros.views, focused(ui)); }))
        return nullptr;
    return edit;
}

// The popup's own item (in the window's overlay layer) that holds `content`.
QQuickItem *popupItemOf(QQuickItem *content)
{
    QQuickItem *item = content;
    while (item && item->parentItem() && !item->parentItem()->inherits("QQuickOverlay"))
        item = item->parentItem();
    return item;
}

// The part of `item` that the window shows: its place in the window, cut by
// every clipping area it lies in.
QRectF shownPart(const QQuickItem *item)
{
    QRectF shown = item->mapRectToScene(item->boundingRect());
    for (const QQuickItem *area = item->parentItem(); area; area = area->parentItem()) {
        if (area->clip())
            shown &= area->mapRectToScene(area->boundingRect());
    }
    return shown & QRectF(QPointF(0, 0), item->window()->size());
}

// Whether the user sees the item: the whole of it, or a good piece of one
// larger than what can show.
bool seen(const QQuickItem *item)
{
    const QRectF shown = shownPart(item);
    const QRectF whole = item->mapRectToScene(item->boundingRect());
    const qreal enough = 24;
    return !shown.isEmpty() && shown.width() >= std::min(whole.width(), enough)
        && shown.height() >= std::min(whole.height(), enough);
}

// `turns` notches of a mouse wheel (120 eighths of a degree each; positive
// scrolls down) over `at` in the window. Stamped on QTest's mouse clock, as
// QTest's own mouse events are: Flickable measures the wheel's speed from
// the time since the last pointer event.
void wheel(QQuickWindow *window, QPointF at, int turns)
{
    QWheelEvent event(at, window->mapToGlobal(at), QPoint(), QPoint(0, -120 * turns), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QTest::lastMouseTimestamp += 500;
    event.setTimestamp(ulong(QTest::lastMouseTimestamp));
    QCoreApplication::sendEvent(window, &event);
}

enum class Gesture { Escape, AltLeft, BackButton };

void perform(const ScreenHarness &ui, Gesture gesture)
{
    switch (gesture) {
    case Gesture::Escape:
        QTest::keyClick(ui.window, Qt::Key_Escape);
        break;
    case Gesture::AltLeft:
        QTest::keyClick(ui.window, Qt::Key_Left, Qt::AltModifier);
        break;
    case Gesture::BackButton:
        QTest::mouseClick(ui.window, Qt::BackButton, {}, QPoint(ui.window->width() / 2, ui.window->height() / 2));
        break;
    }
}

} // namespace

Q_DECLARE_METATYPE(Gesture)

class WindowOverlaysTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { NotificationService::instance()->closeAll(); }

    // Tab and Shift+Tab go round inside an open view; the page under it is
    // disabled (no pointer, keyboard or accessibility action reaches it), and
    // when the view closes, the page is usable again and the focus is back
    // on the edit icon that opened it.
    void tabStaysInsideAnOpenView()
    {
        ScreenHarness ui;
        ui.addMouse(SimulatedMousePreset::cable());
        MacroWindow macros(ui);
        QVERIFY(macros.open());
        QQuickItem *opener = openEditViewFromKeyboard(ui, macros);
        QVERIFY(opener);
        QQuickItem *frame = ui.find(QStringLiteral("settingsFrame"));
        QVERIFY(frame);
        QTRY_VERIFY(!frame->isEnabled());

        for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            QSet<QQuickItem *> reached;
            for (int press = 0; press < 30; ++press) {
                QTest::keyClick(ui.window, key);
                QVERIFY2(inside(macros.views, focused(ui)), qPrintable(describe(focused(ui))));
                reached.insert(focused(ui));
            }
            // It moves from control to control and comes round again.
            QVERIFY2(reached.size() >= 6 && reached.size() < 30, qPrintable(QString::number(reached.size())));
        }

        // A screen reader's press on the page's back control does nothing.
        QQuickItem *back = ui.find(QStringLiteral("backControl"));
        QVERIFY(back && !back->isEnabled());
        QAccessibleInterface *backInterface = QAccessible::queryAccessibleInterface(back);
        QVERIFY(backInterface && backInterface->actionInterface());
        const int history = ui.router->historyLength();
        backInterface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCoreApplication::processEvents();
        QCOMPARE(ui.router->historyLength(), history);
        QCOMPARE(ui.currentPage(), macros.page);

        macros.viewModel->exitDirectly();
        QTRY_VERIFY(!macros.views->isVisible());
        QTRY_VERIFY(frame->isEnabled());
        QTRY_COMPARE(focused(ui), opener);
    }

    // Escape in a view with unsaved work opens the exit dialog, as Exit does,
    // and loses nothing: the stored list and the working macro stay as they
    // were. Escape again closes the dialog only.
    void escapeInAViewWithUnsavedWorkAsks()
    {
        ScreenHarness ui;
        ui.addMouse(SimulatedMousePreset::cable());
        MacroWindow macros(ui);
        QVERIFY(macros.open());
        QVERIFY(openEditViewFromKeyboard(ui, macros));
        const MacroList stored = macros.session->macro()->macroList();
        QVERIFY(macros.editorReports(pressOfA(QStringLiteral("Burst"), 3)));
        const MacroRecord working = macros.viewModel->workingMacro();
        QCOMPARE(working.type, 3);

        QTest::keyClick(ui.window, Qt::Key_Escape);
        QTRY_VERIFY(macros.viewModel->exitDialogOpen());
        QTRY_VERIFY(visibleItem(ui, QStringLiteral("macroSaveExit")));
        QVERIFY(macros.views->isVisible());
        QCOMPARE(macros.session->macro()->macroList(), stored);
        QCOMPARE(macros.viewModel->workingMacro(), working);

        QTest::keyClick(ui.window, Qt::Key_Escape);
        QTRY_VERIFY(!macros.viewModel->exitDialogOpen());
        QTRY_VERIFY(!visibleItem(ui, QStringLiteral("macroSaveExit")));
        QVERIFY(macros.views->isVisible());
        QCOMPARE(macros.viewModel->workingMacro(), working);
        QCOMPARE(macros.session->macro()->macroList(), stored);
        QCOMPARE(ui.currentPage(), macros.page);
    }

    void backGesturesDoNothingWhileAViewIsOpen_data()
    {
        QTest::addColumn<Gesture>("gesture");
        QTest::newRow("Escape") << Gesture::Escape;
        QTest::newRow("Alt+Left") << Gesture::AltLeft;
        QTest::newRow("back button") << Gesture::BackButton;
    }

    // A back gesture reaches the view, never the page: unsaved, it asks as
    // Exit does (and again while the dialog is open it does not leave the
    // page); saved, it closes the view and the page stays.
    void backGesturesDoNothingWhileAViewIsOpen()
    {
        QFETCH(Gesture, gesture);
        ScreenHarness ui;
        ui.addMouse(SimulatedMousePreset::cable());
        MacroWindow macros(ui);
        QVERIFY(macros.open());
        QVERIFY(openEditViewFromKeyboard(ui, macros));
        const int history = ui.router->historyLength();

        perform(ui, gesture);
        QTRY_VERIFY(macros.viewModel->exitDialogOpen());
        perform(ui, gesture);
        QCoreApplication::processEvents();
        QCOMPARE(ui.router->historyLength(), history);
        QCOMPARE(ui.currentPage(), macros.page);
        QVERIFY(macros.views->isVisible());

        macros.viewModel->cancelExit();
        QTRY_VERIFY(!visibleItem(ui, QStringLiteral("macroSaveExit")));
        QVERIFY(macros.viewModel->save());
        perform(ui, gesture);
        QTRY_VERIFY(!macros.views->isVisible());
        QCOMPARE(ui.router->historyLength(), history);
        QCOMPARE(ui.currentPage(), macros.page);

        // With nothing over the page the same gesture goes back.
        QTRY_VERIFY(ui.find(QStringLiteral("settingsFrame"))->isEnabled());
        perform(ui, gesture);
        QTRY_COMPARE(ui.router->page(), Router::Page::Home);
    }

    // 75 key taps with the standard delay make a list of 299 actions, far
    // longer than the view: the list scrolls to keep the record button in
    // view, Pause stops the recording, the focused action is scrolled into
    // view, End and Page Up scroll, and Save stores all of it.
    void longRecordingCanBePausedAndSaved()
    {
        ScreenHarness ui;
        sim::MouseFirmware *mouse = ui.addMouse(SimulatedMousePreset::cable());
        MacroWindow macros(ui);
        QVERIFY(macros.open());
        macros.viewModel->openCreation();
        QVERIFY(macros.viewModel->enterName(QStringLiteral("Long")));
        macros.viewModel->chooseType(2);
        QQuickItem *record = nullptr;
        QTRY_VERIFY((record = macros.inViews(QStringLiteral("recordButton"))) != nullptr);
        QQuickItem *scroller = macros.inViews(QStringLiteral("macroActionScroller"));
        QVERIFY(scroller);
        auto *editor = macros.inViews(QStringLiteral("macroEditor"));

        ui.click(record);
        QTRY_VERIFY(editor->property("recording").toBool());
        for (int tap = 0; tap < 75; ++tap)
            QTest::keyClick(ui.window, Qt::Key_A);
        QTRY_COMPARE(macros.viewModel->workingMacro().actions.size(), 299);

        const QRectF window(0, 0, ui.window->width(), ui.window->height());
        const QRectF area = scroller->mapRectToScene(scroller->boundingRect());
        QVERIFY(area.bottom() <= window.bottom());
        QTRY_VERIFY(scroller->property("contentY").toReal() > 0);
        QTRY_VERIFY(area.contains(record->mapRectToScene(record->boundingRect())));

        ui.click(record);
        QTRY_VERIFY(!editor->property("recording").toBool());
        QCOMPARE(macros.viewModel->workingMacro().actions.size(), 299);

        // The wheel over the list scrolls it, both ways.
        const qreal paused = scroller->property("contentY").toReal();
        wheel(ui.window, area.center(), -3);
        QTRY_VERIFY(scroller->property("contentY").toReal() < paused);
        const qreal wheeledUp = scroller->property("contentY").toReal();
        wheel(ui.window, area.center(), 2);
        QTRY_VERIFY(scroller->property("contentY").toReal() > wheeledUp);

        // The first action, focused, comes into view; Tab walks on and each
        // action it reaches shows.
        QQuickItem *first = macros.inViews(QStringLiteral("macroAction_0"));
        QVERIFY(first);
        first->forceActiveFocus(Qt::TabFocusReason);
        QTRY_COMPARE(scroller->property("contentY").toReal(), 0.0);
        qreal lowest = 0;
        for (int step = 0; step < 200; ++step) {
            QTest::keyClick(ui.window, Qt::Key_Tab);
            QQuickItem *now = focused(ui);
            QVERIFY(inside(macros.views, now));
            if (inside(scroller, now))
                QVERIFY2(area.contains(now->mapRectToScene(now->boundingRect())), qPrintable(describe(now)));
            lowest = std::max(lowest, scroller->property("contentY").toReal());
        }
        QVERIFY(lowest > 0);

        // End (which no action takes) scrolls to the end, Page Up back up.
        first->forceActiveFocus(Qt::TabFocusReason);
        QTRY_COMPARE(scroller->property("contentY").toReal(), 0.0);
        QTest::keyClick(ui.window, Qt::Key_End);
        const qreal end = scroller->property("contentHeight").toReal() - scroller->height();
        QTRY_COMPARE(scroller->property("contentY").toReal(), end);
        const qreal before = scroller->property("contentY").toReal();
        QTest::keyClick(ui.window, Qt::Key_PageUp);
        QTRY_VERIFY(scroller->property("contentY").toReal() < before);

        QTRY_VERIFY(macros.inViews(QStringLiteral("macroSave")));
        ui.click(macros.inViews(QStringLiteral("macroSave")));
        QTRY_VERIFY(macros.viewModel->saved());
        QCOMPARE(macros.session->macro()->count(), 1);
        QCOMPARE(macros.session->macro()->macroList().at(0).actions.size(), 299);
        QTRY_VERIFY(!macros.viewModel->syncing());
        const sim::MacroImage image = mouse->macros();
        QVERIFY(image.entries.at(0).has_value());
        QCOMPARE(image.entries.at(0)->events.size(), 150);
    }

    // A window smaller than the page's layout scrolls the page: every control
    // that Tab reaches on a tab is scrolled into sight, in both languages,
    // and the wheel scrolls the page too.
    void smallWindowShowsWhatHasFocus_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("language");
        for (const QString &language : {QStringLiteral("zh_CN"), QStringLiteral("en_US")}) {
            for (const QString &tab : tabKeys())
                QTest::addRow("%s %s", qPrintable(tab), qPrintable(language)) << tab << language;
        }
    }

    void smallWindowShowsWhatHasFocus()
    {
        QFETCH(QString, tab);
        QFETCH(QString, language);
        ScreenHarness ui;
        ui.i18n.changeLanguage(language);
        sim::MouseFirmware *mouse = ui.addMouse(SimulatedMousePreset::cable());
        QVERIFY(ui.load());
        // The size the shell gives a window it knows nothing about.
        ui.window->resize(800, 600);
        QVERIFY(openSettingsTab(ui, mouse, tab));
        QQuickItem *page = ui.find(QStringLiteral("pageScroller"));
        QVERIFY(page);
        QTRY_VERIFY(page->property("interactive").toBool());

        ui.find(QStringLiteral("settingsHeader"))->forceActiveFocus(Qt::TabFocusReason);
        QSet<QQuickItem *> reached;
        qreal furthestRight = 0;
        for (int step = 0; step < 160; ++step) {
            QTest::keyClick(ui.window, Qt::Key_Tab);
            QVERIFY(QQuickTest::qWaitForPolish(ui.window));
            QQuickItem *now = focused(ui);
            QVERIFY(now);
            QVERIFY2(seen(now), qPrintable(describe(now) + QStringLiteral(" \"") + ScreenHarness::textOf(now)
                                           + QStringLiteral("\" after %1 Tabs").arg(step + 1)));
            reached.insert(now);
            furthestRight = std::max(furthestRight, page->property("contentX").toReal());
        }
        // The maintenance tab has the fewest: the page's ten.
        QVERIFY2(reached.size() >= 10, qPrintable(QString::number(reached.size())));
        // The tabs' right-hand parts lie past the window's right edge.
        QVERIFY(furthestRight > 0);

        // The wheel over the sidebar's heading scrolls the page.
        page->setProperty("contentX", 0);
        page->setProperty("contentY", 0);
        QQuickItem *sidebar = ui.find(QStringLiteral("deviceSidebar"));
        QVERIFY(sidebar);
        wheel(ui.window, sidebar->mapToScene(QPointF(sidebar->width() / 2, 20)), 2);
        QTRY_VERIFY(page->property("contentY").toReal() > 0);
    }

    // Clicks in the view's empty area are recorded even where a control of
    // the covered page lies underneath.
    void clicksOverCoveredControlsAreRecorded()
    {
        ScreenHarness ui;
        ui.addMouse(SimulatedMousePreset::cable());
        MacroWindow macros(ui);
        QVERIFY(macros.open());
        QQuickItem *hidden = ui.find(QStringLiteral("restoreAllButton"));
        QVERIFY(hidden);
        const QPoint over = centreOf(hidden);
        macros.viewModel->openCreation();
        QVERIFY(macros.viewModel->enterName(QStringLiteral("Clicks")));
        macros.viewModel->chooseType(2);
        QQuickItem *record = nullptr;
        QTRY_VERIFY((record = macros.inViews(QStringLiteral("recordButton"))) != nullptr);
        QVERIFY(!record->mapRectToScene(record->boundingRect()).contains(over));

        ui.click(record);
        QTRY_VERIFY(macros.viewModel->recording());
        QTest::mouseClick(ui.window, Qt::LeftButton, {}, over);
        QTRY_COMPARE(macros.viewModel->workingMacro().actions.size(), 3);
        const QList<MacroAction> actions = macros.viewModel->workingMacro().actions;
        QCOMPARE(actions.at(0).type, 3);
        QCOMPARE(actions.at(2).type, 3);
        ui.click(record);
        QTRY_VERIFY(!macros.viewModel->recording());
    }

    // "Save and exit" ends in the view's message even though the view closes:
    // success with a name, failure without one.
    void saveAndExitTells()
    {
        ScreenHarness ui;
        ui.i18n.changeLanguage(QStringLiteral("en_US"));
        ui.addMouse(SimulatedMousePreset::cable());
        MacroWindow macros(ui);
        QVERIFY(macros.open());
        auto noticeShown = [&](const QString &text) {
            const QList<QQuickItem *> notices = ui.findAll(QStringLiteral("macroViewNoticeText"));
            return std::any_of(notices.begin(), notices.end(), [&](QQuickItem *notice) {
                return notice->isVisible() && ScreenHarness::textOf(notice) == text;
            });
        };

        QVERIFY(openEditViewFromKeyboard(ui, macros));
        QVERIFY(macros.editorReports(pressOfA(QStringLiteral("Burst"), 3)));
        ui.click(macros.inViews(QStringLiteral("macroExit")));
        QQuickItem *saveExit = nullptr;
        QTRY_VERIFY((saveExit = visibleItem(ui, QStringLiteral("macroSaveExit"))) != nullptr);
        ui.click(saveExit);
        QTRY_VERIFY(!macros.views->isVisible());
        QTRY_VERIFY(noticeShown(QStringLiteral("Save successful")));
        QCOMPARE(macros.session->macro()->macroList().at(0).type, 3);

        NotificationService::instance()->closeAll();
        macros.viewModel->openCreation();
        QTRY_VERIFY(macros.views->isVisible());
        ui.click(macros.inViews(QStringLiteral("macroExit")));
        QTRY_VERIFY((saveExit = visibleItem(ui, QStringLiteral("macroSaveExit"))) != nullptr);
        ui.click(saveExit);
        QTRY_VERIFY(!macros.views->isVisible());
        QTRY_VERIFY(noticeShown(QStringLiteral("Save fail")));
        QCOMPARE(macros.session->macro()->count(), 1);
    }

    // The focus goes back to the control that opened each dialog and menu
    // once it closes, from the keyboard as a user without a pointer works.
    void focusReturnsToTheOpener()
    {
        ScreenHarness ui;
        ui.i18n.changeLanguage(QStringLiteral("en_US"));
        ui.addMouse(SimulatedMousePreset::cable());
        MacroWindow macros(ui);
        QVERIFY(macros.open());
        auto *profiles = ui.find(QStringLiteral("profilesPanel"))->property("model").value<ProfilePanelModel *>();
        QVERIFY(profiles && profiles->create(QStringLiteral("Work")));
        QTRY_VERIFY(visibleItem(ui, QStringLiteral("profileRow_1")));

        // Opens from `opener` with `keys`, waits for `shown`, closes it with
        // Escape: the focus is on the opener again.
        auto roundTrip = [&](const char *name, QQuickItem *opener, QList<Qt::Key> keys, const QString &shown) {
            QVERIFY2(opener, name);
            opener->forceActiveFocus(Qt::TabFocusReason);
            QTRY_VERIFY2(opener->hasActiveFocus(), name);
            for (Qt::Key key : keys)
                QTest::keyClick(ui.window, key);
            QTRY_VERIFY2(visibleItem(ui, shown), name);
            QVERIFY2(!opener->hasActiveFocus(), name);
            QTest::keyClick(ui.window, Qt::Key_Escape);
            QTRY_VERIFY2(!visibleItem(ui, shown), name);
            QTRY_VERIFY2(opener->hasActiveFocus(), qPrintable(QString::fromLatin1(name) + " gave it to " + describe(focused(ui))));
        };
        QQuickItem *more = itemUnder(ui.find(QStringLiteral("profileRow_1")), QStringLiteral("profileMore"));
        roundTrip("create profile", ui.find(QStringLiteral("createProfileButton")), {Qt::Key_Space},
                  QStringLiteral("createNameField"));
        roundTrip("row menu", more, {Qt::Key_Return}, QStringLiteral("menuExport"));
        roundTrip("rename", more, {Qt::Key_Return, Qt::Key_Return}, QStringLiteral("renameNameField"));
        roundTrip("delete", more, {Qt::Key_Return, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return},
                  QStringLiteral("deleteQuestion"));

        // A changed button makes "restore all" available.
        ui.find(QStringLiteral("assignmentPanel"))->setProperty("currentTab", 2);
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = panelRow(ui, QStringLiteral("Ctrl + C"))) != nullptr);
        ui.click(row);
        QTRY_VERIFY(ui.find(QStringLiteral("restoreAllButton"))->isEnabled());
        roundTrip("restore all", ui.find(QStringLiteral("restoreAllButton")), {Qt::Key_Space},
                  QStringLiteral("dialogReset"));

        macros.viewModel->openCreation();
        QVERIFY(macros.viewModel->enterName(QStringLiteral("Keys")));
        macros.viewModel->chooseType(2);
        QTRY_VERIFY(macros.inViews(QStringLiteral("macroReset")));
        roundTrip("macro exit", macros.inViews(QStringLiteral("macroExit")), {Qt::Key_Space},
                  QStringLiteral("macroSaveExit"));
        roundTrip("macro reset", macros.inViews(QStringLiteral("macroReset")), {Qt::Key_Space},
                  QStringLiteral("macroResetConfirm"));
        macros.viewModel->exitDirectly();
        QTRY_VERIFY(!macros.views->isVisible());

        QQuickItem *tabs = ui.find(QStringLiteral("settingsTabs"));
        QMetaObject::invokeMethod(tabs, "selectTab", Q_ARG(QVariant, 3));
        QTRY_VERIFY(visibleItem(ui, QStringLiteral("restoreButton")));
        roundTrip("factory restore", ui.find(QStringLiteral("restoreButton")), {Qt::Key_Return},
                  QStringLiteral("restoreDialogBody"));
    }

    // The reset confirmation stands inside the window, its confirm button
    // whole, in both languages.
    void resetConfirmationFitsTheWindow_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("zh_CN") << QStringLiteral("zh_CN");
        QTest::newRow("en_US") << QStringLiteral("en_US");
    }

    void resetConfirmationFitsTheWindow()
    {
        QFETCH(QString, language);
        ScreenHarness ui;
        ui.i18n.changeLanguage(language);
        ui.addMouse(SimulatedMousePreset::cable());
        MacroWindow macros(ui);
        QVERIFY(macros.open());
        macros.session->macro()->setMacroList({recordOf(pressOfA(QStringLiteral("Burst"), 2))});
        QVERIFY(macros.viewModel->openEdit(0));
        QTRY_VERIFY(macros.inViews(QStringLiteral("macroReset")));
        QTRY_VERIFY(macros.inViews(QStringLiteral("macroReset"))->x() > 0);
        ui.click(macros.inViews(QStringLiteral("macroReset")));
        QQuickItem *confirm = nullptr;
        QTRY_VERIFY((confirm = visibleItem(ui, QStringLiteral("macroResetConfirm"))) != nullptr);
        QVERIFY(QQuickTest::qWaitForPolish(ui.window));
        const QRectF window(0, 0, ui.window->width(), ui.window->height());
        QQuickItem *box = popupItemOf(confirm);
        QVERIFY(window.contains(box->mapRectToScene(box->boundingRect())));
        QVERIFY(window.contains(confirm->mapRectToScene(confirm->boundingRect())));

        // While it asks, the view under it is inert; Reset empties the list.
        QVERIFY(!macros.inViews(QStringLiteral("macroSave"))->isEnabled());
        ui.click(confirm);
        QTRY_VERIFY(macros.viewModel->workingMacro().actions.isEmpty());
        QTRY_VERIFY(macros.inViews(QStringLiteral("macroSave"))->isEnabled());
    }

    // A delay inserted from an action's "+" menu opens its field with the
    // focus in it, ready for the number.
    void insertedDelayTakesItsField()
    {
        ScreenHarness ui;
        ui.addMouse(SimulatedMousePreset::cable());
        MacroWindow macros(ui);
        QVERIFY(macros.open());
        macros.session->macro()->setMacroList({recordOf(pressOfA(QStringLiteral("Burst"), 2))});
        QVERIFY(macros.viewModel->openEdit(0));
        QQuickItem *first = nullptr;
        QTRY_VERIFY((first = macros.inViews(QStringLiteral("macroAction_0"))) != nullptr);
        first->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(ui.window, Qt::Key_Insert);
        QQuickItem *delayEntry = nullptr;
        QTRY_VERIFY((delayEntry = visibleItem(ui, QStringLiteral("insertDelayTime"))) != nullptr);
        ui.click(delayEntry);
        QTRY_COMPARE(macros.viewModel->workingMacro().actions.size(), 4);
        QTRY_VERIFY2(focused(ui) && focused(ui)->objectName() == QLatin1String("delayField"),
                     qPrintable(describe(focused(ui))));
        QVERIFY(inside(macros.inViews(QStringLiteral("macroAction_1")), focused(ui)));
        for (char digit : {'3', '0', '0'})
            QTest::keyClick(ui.window, digit);
        QTest::keyClick(ui.window, Qt::Key_Return);
        QTRY_COMPARE(macros.viewModel->workingMacro().actions.at(1).delay, 300);
    }

    // Catalogue rows reached with Tab scroll into view.
    void tabbedCatalogueRowsShow()
    {
        ScreenHarness ui;
        ui.addMouse(SimulatedMousePreset::cable());
        MacroWindow macros(ui);
        QVERIFY(macros.open());
        ui.find(QStringLiteral("assignmentPanel"))->setProperty("currentTab", 1);
        QQuickItem *list = nullptr;
        QTRY_VERIFY((list = visibleItem(ui, QStringLiteral("keyboardList"))) != nullptr);
        QQuickItem *scroller = itemUnder(list, QStringLiteral("catalogueScroller"));
        QVERIFY(scroller);
        QQuickItem *firstRow = itemUnder(list, QStringLiteral("keyRow"));
        QVERIFY(firstRow);
        firstRow->forceActiveFocus(Qt::TabFocusReason);
        const QRectF area = scroller->mapRectToScene(scroller->boundingRect());
        auto *flickable = scroller->property("contentItem").value<QQuickItem *>();
        QVERIFY(flickable);
        int rows = 0;
        qreal lowest = 0;
        for (int step = 0; step < 150; ++step) {
            QTest::keyClick(ui.window, Qt::Key_Tab);
            QQuickItem *now = focused(ui);
            if (!inside(list, now) || now->objectName() != QLatin1String("keyRow"))
                continue;
            ++rows;
            QVERIFY2(area.contains(now->mapRectToScene(now->boundingRect())), qPrintable(ScreenHarness::textOf(now)));
            lowest = std::max(lowest, flickable->property("contentY").toReal());
        }
        QVERIFY(rows > 40);
        QVERIFY(lowest > 0);
    }

    // Qt's own texts (the standard dialogs' buttons) follow the chosen
    // language, and the export dialog is a save dialog with a save button.
    void standardDialogsSpeakTheChosenLanguage()
    {
        ScreenHarness ui;
        ui.addMouse(SimulatedMousePreset::cable());
        MacroWindow macros(ui);
        QVERIFY(macros.open());
        auto *translations = ui.i18n.findChild<QtTranslations *>();
        QVERIFY(translations);

        ui.i18n.changeLanguage(QStringLiteral("zh_CN"));
        QVERIFY2(translations->loaded(), qPrintable(QtTranslations::folder()));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
        QObject *exportDialog = ui.find(QStringLiteral("profilesPanel"))->findChild<QObject *>(QStringLiteral("exportFileDialog"));
        QVERIFY(exportDialog);
        constexpr int saveFile = 2; // FileDialog.SaveFile
        QCOMPARE(exportDialog->property("fileMode").toInt(), saveFile);
        QCOMPARE(exportDialog->property("acceptLabel").toString(), QStringLiteral("保存"));

        ui.i18n.changeLanguage(QStringLiteral("en_US"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
        QCOMPARE(exportDialog->property("acceptLabel").toString(), QStringLiteral("Save"));
    }
};

QTEST_MAIN(WindowOverlaysTest)
#include "window_overlays.moc"
