// Every screen of the full simulated mouse walked through the accessibility
// tree, as a screen reader, voice control or switch access drives it: the
// interfaces Qt hands the platform bridge (QAccessible::queryAccessibleInterface
// over the window's items), each control's first action invoked, and what it
// did checked against what a click does: a state changed, a view or dialog
// opened or closed, or a frame went to the mouse. The number of controls
// covered is printed per screen.

#include "buttons/button_screen_helpers.h"
#include "home_harness.h"
#include "settings_tab.h"
#include "window_queries.h"

#include "components/NotificationService.h"
#include "controls/AccessibleQuickItems.h"
#include "device/sim/SimulatedMousePreset.h"
#include "macros/MacroViewModel.h"
#include "profiles/ProfilePanelModel.h"
#include "router/Router.h"
#include "session/DeviceSession.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>

#include <functional>

Q_IMPORT_QML_PLUGIN(PelmarPlugin)

using namespace pelmar;
using namespace pelmar::test;
using pelmar::sim::MouseFirmware;
using pelmar::sim::SimulatedMousePreset;

namespace {

// The action a user of assistive technology reaches first: the control's
// first action other than moving the focus there.
QString firstAction(QAccessibleInterface *control)
{
    QAccessibleActionInterface *actions = control->actionInterface();
    if (!actions)
        return {};
    for (const QString &name : actions->actionNames()) {
        if (name != QAccessibleActionInterface::setFocusAction())
            return name;
    }
    return {};
}

bool isUnder(QObject *object, const QList<QQuickItem *> &roots)
{
    for (auto *item = qobject_cast<QQuickItem *>(object); item; item = item->parentItem()) {
        if (roots.contains(item))
            return true;
    }
    return false;
}

// The shown controls with an action below `iface`, in tree order.
void collect(QAccessibleInterface *iface, const QList<QQuickItem *> &roots, QList<QAccessibleInterface *> &out)
{
    if (!iface || iface->state().invisible)
        return;
    if (!firstAction(iface).isEmpty() && isUnder(iface->object(), roots))
        out.append(iface);
    for (int i = 0; i < iface->childCount(); ++i)
        collect(iface->child(i), roots, out);
}

QString describe(QAccessibleInterface *control)
{
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(control->role())),
             control->text(QAccessible::Name), control->object()->objectName());
}

// Properties whose change is what a control shows of what it did.
const char *const shownProperties[] = {"text", "checked", "selected", "highlighted", "chosen", "open", "currentTab",
                                       "currentIndex", "source", "value", "shownValue", "isOpen", "enabled",
                                       "opened"};

// What the window shows, less the toasts (they come and go by themselves
// and are counted apart) and less geometry (animations move it).
void fingerprint(QQuickItem *item, QString &out)
{
    if (!item->isVisible() || item->objectName() == QLatin1String("toastOverlay"))
        return;
    out += QLatin1String(item->metaObject()->className()) + u'/' + item->objectName();
    for (const char *name : shownProperties) {
        const QVariant value = item->property(name);
        if (value.isValid())
            out += u' ' + QLatin1String(name) + u'=' + value.toString();
    }
    out += u'\n';
    for (QQuickItem *child : item->childItems())
        fingerprint(child, out);
}

struct Snapshot
{
    qint64 frames = 0;
    int toasts = 0;
    Router::Page page = Router::Page::Home;
    QString scene;

    friend bool operator==(const Snapshot &, const Snapshot &) = default;
};

struct Screen
{
    QString name;
    // Brings the window to the screen from wherever the last action left it.
    std::function<bool()> reach;
    // The items whose controls belong to the screen.
    std::function<QList<QQuickItem *>()> roots;
    // Radio buttons and check boxes here stand for a setting of the mouse:
    // their action must reach it, not only change what the screen shows.
    bool settingsReachTheMouse = false;
};

// Controls of screens this walk found not answering, whose fix belongs to
// another change: reported, not failed. The walk fails when one answers,
// so that it is taken off this list.
const QStringList knownFailures{};

struct Tally
{
    int answered = 0;
    // Did nothing, and a click does nothing there either (the tab shown,
    // the active profile, the chosen option).
    int inert = 0;
    int disabled = 0;
    QStringList failures;
};

class Walk
{
public:
    Walk()
    {
        mouse = ui.addMouse(SimulatedMousePreset::full());
        toastSpy = std::make_unique<QSignalSpy>(NotificationService::instance(), &QAbstractItemModel::rowsInserted);
    }

    ScreenHarness ui;
    MouseFirmware *mouse = nullptr;
    std::unique_ptr<QSignalSpy> toastSpy;

    Snapshot snapshot() const
    {
        Snapshot shot;
        shot.frames = mouse->framesReceived();
        shot.toasts = int(toastSpy->count());
        shot.page = ui.router->page();
        fingerprint(ui.window->contentItem(), shot.scene);
        return shot;
    }

    // Every popup and dialog of the window closed, the macro views too.
    void closeEverything()
    {
        for (QObject *object : ui.window->findChildren<QObject *>()) {
            const bool popup = object->inherits("QQuickPopup") || object->inherits("QQuickAbstractDialog");
            if (popup && object->property("visible").toBool())
                QMetaObject::invokeMethod(object, object->inherits("QQuickAbstractDialog") ? "reject" : "close");
        }
        if (MacroViewModel *views = viewModel()) {
            views->setRecording(false);
            if (views->isOpen())
                views->exitDirectly();
        }
        const bool closed = QTest::qWaitFor([&] {
            for (QObject *object : ui.window->findChildren<QObject *>()) {
                if (object->inherits("QQuickPopup") && object->property("visible").toBool())
                    return false;
            }
            return true;
        }, 2000);
        if (!closed)
            qWarning("a popup stayed open; the next control starts from it");
    }

    bool atHome()
    {
        closeEverything();
        if (ui.router->page() != Router::Page::Home)
            ui.router->navigate(QStringLiteral("/"));
        return QTest::qWaitFor([&] { return visibleItem(ui, QStringLiteral("cardName")) != nullptr; }, 10000);
    }

    // The settings page, connected, on tab `tab`, with `button` selected
    // (-1: none) and the assignment panel on `panelTab`.
    bool onPage(int tab, int button = -1, int panelTab = 0)
    {
        closeEverything();
        if (ui.router->page() != Router::Page::Settings) {
            const QString name = ui.registry.registerDevice(ui.backend.device(mouse)).productName.value_or(QString());
            ui.router->navigate(Router::detailAddress(name));
        }
        if (!QTest::qWaitFor([&] { return pageSession(ui) && pageSession(ui)->mouseConfigInfo().has_value(); }, 15000)
            || !QTest::qWaitFor([&] { return pageModel(ui) && !pageModel(ui)->isStartupConnecting(); }, 15000))
            return false;
        // Two profiles, so that the second row's menu offers everything.
        ProfilePanelModel *profiles = profilesModel();
        if (!profiles)
            return false;
        if (profiles->property("rows").toList().size() < 2)
            profiles->create(QStringLiteral("Walk"));
        QQuickItem *tabs = ui.find(QStringLiteral("settingsTabs"));
        QMetaObject::invokeMethod(tabs, "selectTab", Q_ARG(QVariant, tab));
        // The panel is made anew, on its first tab with every group open.
        pageSession(ui)->setSelKeyIndex(-1);
        if (button >= 0) {
            if (!QTest::qWaitFor([&] { return !visibleItem(ui, QStringLiteral("assignmentPanel")); }))
                return false;
            pageSession(ui)->setSelKeyIndex(button);
            QQuickItem *panel = nullptr;
            if (!QTest::qWaitFor([&] { return (panel = visibleItem(ui, QStringLiteral("assignmentPanel"))); }))
                return false;
            panel->setProperty("currentTab", panelTab);
        }
        // Controls made since the last call take their roles now.
        QAccessible::setActive(true);
        return QTest::qWaitFor([&] { return visibleItem(ui, QStringLiteral("screen_") + tabKeys().at(tab)); });
    }

    // A popup or dialog of the page, opened by `open` the way its screen
    // opens it.
    bool withDialog(int tab, const QString &objectName, const std::function<bool(QObject *)> &open)
    {
        if (!onPage(tab))
            return false;
        QObject *dialog = dialogNamed(objectName);
        if (!dialog || !open(dialog))
            return false;
        QAccessible::setActive(true);
        return QTest::qWaitFor([&] { return dialog->property("opened").toBool(); });
    }

    // The popup of that name, the open one first (each profile row has
    // its own menu).
    QObject *dialogNamed(const QString &objectName) const
    {
        QObject *found = nullptr;
        for (QObject *object : ui.window->findChildren<QObject *>(objectName)) {
            if (object->inherits("QQuickPopup") && (!found || object->property("visible").toBool()))
                found = object;
        }
        return found;
    }

    // The macro views at `page` of a creation, or an unsaved change with
    // the exit dialog asked for.
    enum class MacroStep { Naming, Type, Editor, ExitDialog, ResetConfirmation };
    bool inMacroViews(MacroStep step)
    {
        if (!onPage(0, 2, 3))
            return false;
        MacroViewModel *views = viewModel();
        views->openCreation();
        if (step != MacroStep::Naming) {
            views->enterName(QStringLiteral("Walk"));
        }
        if (step != MacroStep::Naming && step != MacroStep::Type)
            views->chooseType(0);
        if (step == MacroStep::ExitDialog)
            views->exit();
        if (step == MacroStep::ResetConfirmation) {
            QQuickItem *reset = nullptr;
            if (!QTest::qWaitFor([&] { return (reset = visibleItem(ui, QStringLiteral("macroReset"))); }))
                return false;
            QMetaObject::invokeMethod(reset, "clicked");
        }
        QAccessible::setActive(true);
        return QTest::qWaitFor([&] { return visibleItem(ui, QStringLiteral("macroViewContent")) != nullptr; });
    }

    MacroViewModel *viewModel() const
    {
        QQuickItem *views = ui.find(QStringLiteral("macroViews"));
        return views ? views->property("model").value<MacroViewModel *>() : nullptr;
    }

    ProfilePanelModel *profilesModel() const
    {
        QQuickItem *panel = ui.find(QStringLiteral("profilesPanel"));
        return panel ? panel->property("model").value<ProfilePanelModel *>() : nullptr;
    }

    QList<QQuickItem *> visibleNamed(std::initializer_list<const char *> names) const
    {
        QList<QQuickItem *> items;
        for (const char *name : names) {
            if (QQuickItem *item = visibleItem(ui, QString::fromLatin1(name)))
                items.append(item);
        }
        return items;
    }

    // The shown part of a popup or dialog: its item in the window's overlay.
    QList<QQuickItem *> popupRoots(const QString &objectName) const
    {
        QObject *popup = dialogNamed(objectName);
        auto *content = popup ? popup->property("contentItem").value<QQuickItem *>() : nullptr;
        return content && content->parentItem() ? QList<QQuickItem *>{content->parentItem()} : QList<QQuickItem *>{};
    }

    QList<QAccessibleInterface *> controls(const QList<QQuickItem *> &roots) const
    {
        QList<QAccessibleInterface *> found;
        collect(QAccessible::queryAccessibleInterface(ui.window), roots, found);
        return found;
    }

    // Walks one screen: every control's first action, each from the screen
    // as reached anew.
    Tally walk(const Screen &screen)
    {
        Tally tally;
        if (!screen.reach()) {
            tally.failures << QStringLiteral("the screen was not reached");
            return tally;
        }
        const int count = int(controls(screen.roots()).size());
        // WALK_LIST=1 lists each screen's controls as the walk finds them.
        if (qEnvironmentVariableIsSet("WALK_LIST")) {
            for (QAccessibleInterface *c : controls(screen.roots()))
                qInfo() << "   " << describe(c) << firstAction(c) << c->state().disabled;
        }
        for (int i = 0; i < count; ++i) {
            if (i > 0 && !screen.reach()) {
                tally.failures << QStringLiteral("the screen was not reached again before control %1").arg(i);
                break;
            }
            const QList<QAccessibleInterface *> now = controls(screen.roots());
            if (i >= now.size()) {
                tally.failures << QStringLiteral("control %1 is gone when the screen is reached again").arg(i);
                break;
            }
            QAccessibleInterface *control = now.at(i);
            const QString label = describe(control);
            const QString action = firstAction(control);
            const QAccessible::Role role = control->role();
            const bool disabled = control->state().disabled;
            const Snapshot before = disabled ? settled() : snapshot();
            control->actionInterface()->doAction(action);
            if (disabled) {
                // A disabled control answers nothing.
                ++tally.disabled;
                if (!(settled() == before))
                    tally.failures << QStringLiteral("%1: %2 acted while disabled").arg(label, action);
                continue;
            }
            const bool mustWrite = screen.settingsReachTheMouse
                                   && (role == QAccessible::RadioButton || role == QAccessible::CheckBox
                                       || role == QAccessible::Slider);
            if (answers(before, mustWrite)) {
                ++tally.answered;
                continue;
            }
            // It did nothing: so must a click on it.
            QQuickItem *item = screen.reach() ? controlItem(screen, i) : nullptr;
            if (!item) {
                tally.failures << QStringLiteral("%1: %2 did nothing, and it is gone for a click").arg(label, action);
                continue;
            }
            const Snapshot beforeClick = snapshot();
            scrollIntoView(item);
            ui.click(item);
            if (answers(beforeClick, mustWrite))
                tally.failures << QStringLiteral("%1: %2 did nothing%3, a click does")
                                      .arg(label, action, mustWrite ? QStringLiteral(" on the mouse") : QString());
            else
                ++tally.inert;
        }
        return tally;
    }

    // What the window shows once the events of the last step (items made
    // or let go, layouts) have been handled.
    Snapshot settled() const
    {
        Snapshot shot = snapshot();
        for (int round = 0; round < 50; ++round) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
            const Snapshot next = snapshot();
            if (next == shot)
                break;
            shot = next;
        }
        return shot;
    }

    // Whether what the window shows (or, for a setting, the mouse) changed
    // since `before`.
    bool answers(const Snapshot &before, bool mustWrite) const
    {
        return QTest::qWaitFor([&] {
            const Snapshot after = snapshot();
            return mustWrite ? after.frames > before.frames : !(after == before);
        }, 2000);
    }

    QQuickItem *controlItem(const Screen &screen, int index) const
    {
        const QList<QAccessibleInterface *> now = controls(screen.roots());
        return index < now.size() ? qobject_cast<QQuickItem *>(now.at(index)->object()) : nullptr;
    }
};

} // namespace

class AccessibilityWalkTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installAccessibleQuickItems(); }

    // What a screen reader is told each kind of control is: the shared
    // controls that the model owns (not checkable, so that Qt never ticks
    // them itself) still say check box, and tabs built on buttons say tab.
    void controlsSayWhatTheyAre_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("inside");
        QTest::addColumn<int>("role");
        QTest::newRow("never-sleep box") << 2 << -1 << "neverSleep" << "" << int(QAccessible::CheckBox);
        QTest::newRow("sensor switch") << 2 << -1 << "switch" << "sensorRipple" << int(QAccessible::CheckBox);
        QTest::newRow("polling radio") << 2 << -1 << "polling_1" << "" << int(QAccessible::RadioButton);
        QTest::newRow("settings tab") << 2 << -1 << "tab_mousedpi" << "" << int(QAccessible::PageTab);
        QTest::newRow("assignment panel tab") << 0 << 2 << "panelTab_keyboardKey" << "" << int(QAccessible::PageTab);
        QTest::newRow("button hotspot") << 0 << 2 << "hotspot_2" << "" << int(QAccessible::Button);
        QTest::newRow("profile row") << 0 << -1 << "profileRow_1" << "" << int(QAccessible::ListItem);
    }

    void controlsSayWhatTheyAre()
    {
        QFETCH(int, tab);
        QFETCH(int, button);
        QFETCH(QString, objectName);
        QFETCH(QString, inside);
        QFETCH(int, role);
        Walk walk;
        LOAD_SCREENS(walk.ui);
        QAccessible::setActive(true);
        QVERIFY(walk.onPage(tab, button));
        QQuickItem *control = nullptr;
        QTRY_VERIFY((control = inside.isEmpty() ? visibleItem(walk.ui, objectName)
                                                : itemUnder(visibleItem(walk.ui, inside), objectName)));
        QCOMPARE(int(accessibleRole(control)), role);
    }

    void everyScreenOfTheFullMouse()
    {
        Walk walk;
        ScreenHarness &ui = walk.ui;
        LOAD_SCREENS(ui);
        QAccessible::setActive(true);

        const QStringList panelTabs{QStringLiteral("System"), QStringLiteral("Keyboard"), QStringLiteral("Instruction"),
                                    QStringLiteral("Macro")};
        QList<Screen> screens;
        screens.append({QStringLiteral("home"), [&] { return walk.atHome(); },
                        [&] { return walk.visibleNamed({"homeScreen"}); }});
        screens.append({QStringLiteral("page frame (header, profiles, tab bar)"), [&] { return walk.onPage(0); },
                        [&] { return walk.visibleNamed({"settingsHeader", "deviceSidebar", "tabBar"}); }});
        for (int tab = 0; tab < 4; ++tab) {
            const QString key = tabKeys().at(tab);
            screens.append({QStringLiteral("tab ") + key, [&walk, tab] { return walk.onPage(tab); },
                            [&walk, key] {
                                QQuickItem *screen = visibleItem(walk.ui, QStringLiteral("screen_") + key);
                                return screen ? QList<QQuickItem *>{screen} : QList<QQuickItem *>{};
                            },
                            tab == 2});
        }
        for (int panelTab = 0; panelTab < 4; ++panelTab) {
            screens.append({QStringLiteral("assignment panel, ") + panelTabs.at(panelTab),
                            [&walk, panelTab] { return walk.onPage(0, 2, panelTab); },
                            [&walk] { return walk.visibleNamed({"assignmentPanel"}); }});
        }
        const auto dialog = [&](const QString &title, int tab, const QString &name,
                                std::function<bool(QObject *)> open) {
            screens.append({title, [&walk, tab, name, open] { return walk.withDialog(tab, name, open); },
                            [&walk, name] { return walk.popupRoots(name); }});
        };
        const auto call = [](const char *method) {
            return [method](QObject *dialog) { return QMetaObject::invokeMethod(dialog, method); };
        };
        const auto openForSecondRow = [](const char *method) {
            return [method](QObject *dialog) {
                return QMetaObject::invokeMethod(dialog, method, Q_ARG(QVariant, 1),
                                                 Q_ARG(QVariant, QStringLiteral("Walk")));
            };
        };
        dialog(QStringLiteral("restore-all dialog"), 0, QStringLiteral("restoreAllDialog"), call("open"));
        dialog(QStringLiteral("create profile dialog"), 0, QStringLiteral("createProfileDialog"), call("openEmpty"));
        dialog(QStringLiteral("rename profile dialog"), 0, QStringLiteral("renameProfileDialog"),
               openForSecondRow("openFor"));
        dialog(QStringLiteral("delete profile dialog"), 0, QStringLiteral("deleteProfileDialog"),
               openForSecondRow("openFor"));
        // The maintenance tab opens its dialog through its model.
        dialog(QStringLiteral("factory restore dialog"), 3, QStringLiteral("restoreDialog"), [&](QObject *) {
            QObject *model = visibleItem(ui, QStringLiteral("screen_mousesetting"))->property("model").value<QObject *>();
            return model && QMetaObject::invokeMethod(model, "openDialog");
        });
        screens.append({QStringLiteral("profile row menu"),
                        [&] {
                            if (!walk.onPage(0))
                                return false;
                            QObject *menu = ScreenHarness::findAllUnder(visibleItem(ui, QStringLiteral("profileRow_1")),
                                                                        QStringLiteral("profileMore"))
                                                .value(0);
                            if (!menu)
                                return false;
                            QMetaObject::invokeMethod(menu, "clicked");
                            QAccessible::setActive(true);
                            return QTest::qWaitFor([&] { return visibleItem(ui, QStringLiteral("menuExport")); });
                        },
                        // The open menu: the popup around its items.
                        [&] {
                            QQuickItem *item = visibleItem(ui, QStringLiteral("menuExport"));
                            QQuickItem *popup = item && item->parentItem() ? item->parentItem()->parentItem() : nullptr;
                            return popup ? QList<QQuickItem *>{popup} : QList<QQuickItem *>{};
                        }});
        using Step = Walk::MacroStep;
        const auto macroView = [&](const QString &title, Step step, std::function<QList<QQuickItem *>()> roots) {
            screens.append({title, [&walk, step] { return walk.inMacroViews(step); }, roots});
        };
        const auto viewContent = [&] { return walk.visibleNamed({"macroViewContent"}); };
        macroView(QStringLiteral("macro creation view, naming page"), Step::Naming, viewContent);
        macroView(QStringLiteral("macro creation view, type page"), Step::Type, viewContent);
        macroView(QStringLiteral("macro creation view, editor"), Step::Editor, viewContent);
        macroView(QStringLiteral("macro exit dialog"), Step::ExitDialog,
                  [&] { return walk.popupRoots(QStringLiteral("macroExitDialog")); });
        macroView(QStringLiteral("macro reset confirmation"), Step::ResetConfirmation,
                  [&] { return walk.popupRoots(QStringLiteral("macroResetConfirmation")); });

        QStringList failures;
        QStringList stillFailing;
        int total = 0;
        for (const Screen &screen : screens) {
            const Tally tally = walk.walk(screen);
            const int covered = tally.answered + tally.inert + tally.disabled + int(tally.failures.size());
            total += covered;
            qInfo("%-40s %3d controls: %3d did what a click does, %2d changed nothing (nor does a click), "
                  "%2d disabled (and did nothing), %2d failed",
                  qPrintable(screen.name), covered, tally.answered, tally.inert, tally.disabled,
                  int(tally.failures.size()));
            for (const QString &failure : tally.failures) {
                const QString line = screen.name + QStringLiteral(": ") + failure;
                if (knownFailures.contains(line))
                    qWarning("known, left to the screen's own change: %s", qPrintable(line));
                else
                    failures << line;
                stillFailing << line;
            }
            QVERIFY2(covered > 0, qPrintable(screen.name + QStringLiteral(": no control found")));
        }
        qInfo("%d controls in all", total);
        for (const QString &known : knownFailures) {
            if (!stillFailing.contains(known))
                failures << QStringLiteral("answers now, take it off the known failures: ") + known;
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    }
};

QTEST_MAIN(AccessibilityWalkTest)
#include "accessibility_walk.moc"
