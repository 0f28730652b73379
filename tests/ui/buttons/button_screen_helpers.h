#pragma once

// Opening the button screen of a settings page over a simulated mouse, and
// finding its parts, for the window tests and the pictures.

#include "home_harness.h"

#include "router/Router.h"
#include "settings/SettingsPageModel.h"

#include <QQuickItem>
#include <QTest>

namespace pelmar::test {

inline QQuickItem *visibleNamed(const ScreenHarness &ui, const QString &objectName)
{
    for (QQuickItem *item : ui.findAll(objectName)) {
        if (item->isVisible())
            return item;
    }
    return nullptr;
}

// Scrolls the list that holds `item` so that the item shows, as a user
// would before clicking it.
inline void scrollIntoView(QQuickItem *item)
{
    QQuickItem *flickable = item ? item->parentItem() : nullptr;
    while (flickable && !flickable->inherits("QQuickFlickable"))
        flickable = flickable->parentItem();
    if (!flickable)
        return;
    auto *content = flickable->property("contentItem").value<QQuickItem *>();
    const qreal top = item->mapToItem(content, QPointF(0, 0)).y();
    const qreal most = qMax(0.0, flickable->property("contentHeight").toReal() - flickable->height());
    flickable->setProperty("contentY", qBound(0.0, top - 8, most));
}

// The visible row of the assignment panel showing `text`, scrolled into view.
inline QQuickItem *panelRow(const ScreenHarness &ui, const QString &text)
{
    for (QQuickItem *item : ui.findAll(QStringLiteral("keyRow"))) {
        if (item->isVisible() && ScreenHarness::textOf(item) == text) {
            scrollIntoView(item);
            return item;
        }
    }
    return nullptr;
}

inline QQuickItem *hotspot(const ScreenHarness &ui, int position)
{
    return visibleNamed(ui, QStringLiteral("hotspot_") + QString::number(position));
}

// Clicks the home screen's one card and waits for the button screen's
// hotspots and for the connection to finish (it reads the button table last
// and would replace what a test changed before).
inline bool openButtonScreen(ScreenHarness &ui)
{
    auto connecting = [&] {
        QQuickItem *page = ui.currentPage();
        auto *model = page ? page->property("model").value<SettingsPageModel *>() : nullptr;
        return !model || model->isStartupConnecting();
    };
    QQuickItem *card = nullptr;
    if (!QTest::qWaitFor([&] { return (card = visibleNamed(ui, QStringLiteral("cardName"))) != nullptr; }))
        return false;
    const QPointF centre = card->mapToScene(QPointF(card->width() / 2, card->height() / 2));
    QTest::mouseClick(ui.window, Qt::LeftButton, {}, centre.toPoint());
    return QTest::qWaitFor([&] { return ui.router->page() == Router::Page::Settings; })
        && QTest::qWaitFor([&] { return hotspot(ui, 4) != nullptr && !ScreenHarness::textOf(hotspot(ui, 4)).isEmpty(); })
        && QTest::qWaitFor([&] { return !connecting(); });
}

inline QPoint centreOf(const QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// Presses on `from`, moves in steps to `to` and releases there, as a hand
// dragging with the mouse would.
inline void dragTo(QQuickWindow *window, const QQuickItem *from, const QQuickItem *to)
{
    const QPoint start = centreOf(from);
    const QPoint end = centreOf(to);
    QTest::mousePress(window, Qt::LeftButton, {}, start);
    constexpr int steps = 12;
    for (int step = 1; step <= steps; ++step)
        QTest::mouseMove(window, start + (end - start) * step / steps, 10);
    QTest::mouseRelease(window, Qt::LeftButton, {}, end, 10);
}

} // namespace pelmar::test
