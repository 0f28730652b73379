#pragma once

// The settings page of the real window over a simulated mouse, with a Macro
// tab placed on it the way the button screen's panel shows it, and the
// page's macro views.

#include "home_harness.h"

#include "device/sim/SimulatedMousePreset.h"
#include "macros/MacroViewModel.h"
#include "session/DeviceSession.h"

#include <QQmlComponent>

#include <memory>

namespace pelmar::test {

class MacroWindow
{
public:
    explicit MacroWindow(ScreenHarness &ui)
        : m_ui(ui)
    {
    }

    // Opens the settings page of the one mouse and places the tab. False when
    // the window does not get there.
    bool open()
    {
        return m_ui.load() && m_ui.showsScreens() && enterPage() && placeTab();
    }

    // From the home screen of the loaded window, the settings page of the one
    // mouse (again), by its card.
    bool enterPage()
    {
        QQuickItem *card = nullptr;
        if (!QTest::qWaitFor([&] { return (card = m_ui.find(QStringLiteral("cardName"))) && card->isVisible(); }))
            return false;
        m_ui.click(card);
        if (!QTest::qWaitFor([&] {
                QQuickItem *header = m_ui.find(QStringLiteral("settingsHeader"));
                return header && header->isVisible();
            }))
            return false;
        page = m_ui.currentPage();
        session = page->property("session").value<DeviceSession *>();
        const QList<QQuickItem *> pageViews = ScreenHarness::findAllUnder(page, QStringLiteral("macroViews"));
        views = pageViews.isEmpty() ? nullptr : pageViews.constFirst();
        if (!session || !views)
            return false;
        viewModel = views->property("model").value<MacroViewModel *>();
        return viewModel != nullptr;
    }

    // The button screen's assignment panel shows once a button is selected;
    // its fourth tab is the Macro tab.
    bool placeTab()
    {
        if (!QTest::qWaitFor([&] { return session->mouseConfigInfo().has_value(); }))
            return false;
        session->setSelKeyIndex(2);
        QQuickItem *panel = nullptr;
        if (!QTest::qWaitFor([&] { return (panel = m_ui.find(QStringLiteral("assignmentPanel"))) != nullptr; }))
            return false;
        panel->setProperty("currentTab", 3);
        return QTest::qWaitFor([&] { return (tab = m_ui.find(QStringLiteral("macroTab"))) && tab->isVisible(); });
    }

    QQuickItem *inViews(const QString &name) const
    {
        for (QQuickItem *item : ScreenHarness::findAllUnder(views, name)) {
            if (item->isVisible())
                return item;
        }
        return nullptr;
    }

    QQuickItem *inTab(const QString &name, int at = 0) const
    {
        const QList<QQuickItem *> items = ScreenHarness::findAllUnder(tab, name);
        return at < items.size() ? items.at(at) : nullptr;
    }

    // Hands the views' editor a whole record, as the editor does after a change.
    bool editorReports(const QVariantMap &record) const
    {
        QQuickItem *editor = inViews(QStringLiteral("macroEditor"));
        return editor && QMetaObject::invokeMethod(editor, "edited", Q_ARG(QVariant, QVariant(record)));
    }

    QQuickItem *page = nullptr;
    DeviceSession *session = nullptr;
    QQuickItem *views = nullptr;
    MacroViewModel *viewModel = nullptr;
    QQuickItem *tab = nullptr; // the button screen's Macro tab

private:
    ScreenHarness &m_ui;
};

// Key A pressed, 50 ms, released: what the editor reports for it.
inline QVariantMap pressOfA(const QString &name, int type)
{
    const QVariantList actions{
        QVariantMap{{"id", "a1"}, {"type", 1}, {"webCode", "KeyA"}, {"action", "keydown"}},
        QVariantMap{{"id", "a2"}, {"type", 2}, {"action", ""}, {"delay", 50}},
        QVariantMap{{"id", "a3"}, {"type", 1}, {"webCode", "KeyA"}, {"action", "keyup"}}};
    return {{"name", name}, {"type", type}, {"actions", actions}};
}

} // namespace pelmar::test
