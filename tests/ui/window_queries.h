#pragma once

// Small queries on the real window that the window tests share: visible
// items, the settings page's model and session, and what a screen reader
// is told about an item.

#include "home_harness.h"

#include "session/DeviceSession.h"
#include "settings/SettingsPageModel.h"

#include <QAccessible>
#include <QQuickItem>

namespace pelmar::test {

// The item of that object name when it is shown, else null.
inline QQuickItem *visibleItem(const ScreenHarness &ui, const QString &objectName)
{
    QQuickItem *item = ui.find(objectName);
    return item && item->isVisible() ? item : nullptr;
}

// The first item of that object name below `root`, else null.
inline QQuickItem *itemUnder(QQuickItem *root, const QString &objectName)
{
    const QList<QQuickItem *> items = ScreenHarness::findAllUnder(root, objectName);
    return items.isEmpty() ? nullptr : items.constFirst();
}

// The model of the settings page shown now, else null.
inline SettingsPageModel *pageModel(const ScreenHarness &ui)
{
    QQuickItem *page = ui.currentPage();
    return page ? page->property("model").value<SettingsPageModel *>() : nullptr;
}

// The session of the settings page shown now, else null.
inline DeviceSession *pageSession(const ScreenHarness &ui)
{
    SettingsPageModel *model = pageModel(ui);
    return model ? model->session() : nullptr;
}

// The name a screen reader reads for the item; says so when it has no
// accessible interface at all, so a failed comparison shows why.
inline QString accessibleName(QQuickItem *item)
{
    QAccessibleInterface *iface = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    return iface ? iface->text(QAccessible::Name) : QStringLiteral("<no accessible interface>");
}

inline QAccessible::Role accessibleRole(QQuickItem *item)
{
    QAccessibleInterface *iface = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    return iface ? iface->role() : QAccessible::NoRole;
}

} // namespace pelmar::test
