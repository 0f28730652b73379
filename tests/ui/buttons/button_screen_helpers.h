#pragma once

// Opening the button screen of a settings page over a simulated mouse, and
// finding its parts, for the window tests and the pictures.

#include "home_harness.h"

#include "router/Router.h"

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

// The visible row of the assignment panel showing `text`.
inline QQuickItem *panelRow(const ScreenHarness &ui, const QString &text)
{
    for (QQuickItem *item : ui.findAll(QStringLiteral("keyRow"))) {
        if (item->isVisible() && ScreenHarness::textOf(item) == text)
            return item;
    }
    return nullptr;
}

inline QQuickItem *hotspot(const ScreenHarness &ui, int position)
{
    return visibleNamed(ui, QStringLiteral("hotspot_") + QString::number(position));
}

// Clicks the home screen's one card and waits for the button screen's
// hotspots.
inline bool openButtonScreen(ScreenHarness &ui)
{
    QQuickItem *card = nullptr;
    if (!QTest::qWaitFor([&] { return (card = visibleNamed(ui, QStringLiteral("cardName"))) != nullptr; }))
        return false;
    const QPointF centre = card->mapToScene(QPointF(card->width() / 2, card->height() / 2));
    QTest::mouseClick(ui.window, Qt::LeftButton, {}, centre.toPoint());
    return QTest::qWaitFor([&] { return ui.router->page() == Router::Page::Settings; })
        && QTest::qWaitFor([&] { return hotspot(ui, 4) != nullptr && !ScreenHarness::textOf(hotspot(ui, 4)).isEmpty(); });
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
