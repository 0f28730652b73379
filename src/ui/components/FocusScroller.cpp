#include "components/FocusScroller.h"

#include <QKeyEvent>

#include <algorithm>

namespace pelmar {

FocusScroller::FocusScroller(QObject *parent)
    : QObject(parent)
{
}

void FocusScroller::setFlickable(QQuickItem *flickable)
{
    if (m_flickable == flickable)
        return;
    if (m_flickable) {
        m_flickable->removeEventFilter(this);
        disconnect(m_flickable, nullptr, this, nullptr);
    }
    m_flickable = flickable;
    if (m_flickable) {
        m_flickable->installEventFilter(this);
        connect(m_flickable, &QQuickItem::windowChanged, this, &FocusScroller::watchWindow);
    }
    watchWindow();
    emit flickableChanged();
}

void FocusScroller::setMargin(qreal margin)
{
    if (qFuzzyCompare(m_margin, margin))
        return;
    m_margin = margin;
    emit marginChanged();
}

void FocusScroller::watchWindow()
{
    QQuickWindow *window = m_flickable ? m_flickable->window() : nullptr;
    if (m_window == window)
        return;
    if (m_window)
        disconnect(m_window, nullptr, this, nullptr);
    m_window = window;
    if (m_window)
        connect(m_window, &QQuickWindow::activeFocusItemChanged, this, &FocusScroller::followFocus);
}

QQuickItem *FocusScroller::content() const
{
    return m_flickable ? m_flickable->property("contentItem").value<QQuickItem *>() : nullptr;
}

void FocusScroller::followFocus()
{
    QQuickItem *focus = m_window ? m_window->activeFocusItem() : nullptr;
    QQuickItem *inside = content();
    if (focus && inside && inside->isAncestorOf(focus))
        ensureVisible(focus);
}

void FocusScroller::ensureVisible(QQuickItem *item)
{
    QQuickItem *inside = content();
    if (!item || !inside || !(inside == item || inside->isAncestorOf(item)))
        return;
    const QRectF shown = item->mapRectToItem(inside, item->boundingRect());
    const qreal top = m_flickable->property("contentY").toReal();
    const qreal height = m_flickable->height();
    if (shown.top() - m_margin < top || shown.height() + 2 * m_margin > height)
        scrollTo(shown.top() - m_margin);
    else if (shown.bottom() + m_margin > top + height)
        scrollTo(shown.bottom() + m_margin - height);
}

void FocusScroller::scrollTo(qreal contentY)
{
    const qreal origin = m_flickable->property("originY").toReal();
    const qreal contentHeight = m_flickable->property("contentHeight").toReal();
    const qreal lowest = origin + std::max<qreal>(0, contentHeight - m_flickable->height());
    m_flickable->setProperty("contentY", std::clamp(contentY, origin, lowest));
}

bool FocusScroller::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_flickable || event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const qreal top = m_flickable->property("contentY").toReal();
    const qreal page = std::max<qreal>(m_flickable->height() - 2 * m_margin, 1);
    switch (key->key()) {
    case Qt::Key_PageDown:
        scrollTo(top + page);
        return true;
    case Qt::Key_PageUp:
        scrollTo(top - page);
        return true;
    case Qt::Key_Home:
        scrollTo(m_flickable->property("originY").toReal());
        return true;
    case Qt::Key_End:
        scrollTo(m_flickable->property("originY").toReal() + m_flickable->property("contentHeight").toReal());
        return true;
    default:
        return false;
    }
}

} // namespace pelmar
