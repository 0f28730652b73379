/*
 * Watches the window's active focus item and scrolls one flickable so that the focused item shows,
 * and handles paging keys through an event filter on that flickable. setFlickable() and
 * watchWindow() move the connections as the flickable or its window changes. followFocus() leads
 * through ensureVisible() and scrollAxis() to scrollTo(), the one place that writes a position. A
 * map shared by the scrollers lets an outer one find the inner one nearest to an item.
 */
#include "components/FocusScroller.h"

#include <QHash>
#include <QKeyEvent>

#include <algorithm>

namespace pelmar {

namespace {

// Which scroller serves which flickable, so that an outer area can have the
// areas inside it scroll first.
QHash<QQuickItem *, FocusScroller *> &scrollerOf()
{
    static QHash<QQuickItem *, FocusScroller *> scrollers;
    return scrollers;
}

} // namespace

FocusScroller::FocusScroller(QObject *parent)
    : QObject(parent)
{
}

FocusScroller::~FocusScroller()
{
    // Another scroller may have taken over the same flickable since, so the entry is removed only
    // while it still points here.
    if (m_flickable && scrollerOf().value(m_flickable) == this)
        scrollerOf().remove(m_flickable);
}

void FocusScroller::setFlickable(QQuickItem *flickable)
{
    if (m_flickable == flickable)
        return;
    if (m_flickable) {
        m_flickable->removeEventFilter(this);
        disconnect(m_flickable, nullptr, this, nullptr);
        if (scrollerOf().value(m_flickable) == this)
            scrollerOf().remove(m_flickable);
    }
    m_flickable = flickable;
    if (m_flickable) {
        scrollerOf().insert(m_flickable, this);
        // The QPointer is already null when destroyed is emitted, so the lambda captures the raw
        // pointer and uses it only as a map key.
        connect(m_flickable, &QObject::destroyed, this, [this, flickable] {
            if (scrollerOf().value(flickable) == this)
                scrollerOf().remove(flickable);
        });
        m_flickable->installEventFilter(this);
        // The item may get its window only later, or move to another one.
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
    // An area inside this one puts the item where it shows in that area
    // first; only then is it known where this one has to scroll to.
    for (QQuickItem *ancestor = item->parentItem(); ancestor && ancestor != m_flickable; ancestor = ancestor->parentItem()) {
        FocusScroller *inner = scrollerOf().value(ancestor);
        if (inner && inner != this) {
            inner->ensureVisible(item);
            break;
        }
    }
    // Measured after the inner area has scrolled, in the content's coordinates, which contentX and
    // contentY also use.
    const QRectF shown = item->mapRectToItem(inside, item->boundingRect());
    scrollAxis("contentY", "originY", "contentHeight", m_flickable->height(), shown.top(), shown.bottom());
    scrollAxis("contentX", "originX", "contentWidth", m_flickable->width(), shown.left(), shown.right());
}

void FocusScroller::scrollAxis(const char *position, const char *origin, const char *extent, qreal viewSize,
                               qreal itemStart, qreal itemEnd)
{
    const qreal start = m_flickable->property(position).toReal();
    // With a margin of 8 and a view of 200 at position 100, an item from 90 to 120 scrolls to 82,
    // and one from 290 to 320 scrolls to 328 - 200 = 128. An item 190 long needs 206, so its start
    // is aligned instead.
    if (itemStart - m_margin < start || (itemEnd - itemStart) + 2 * m_margin > viewSize)
        scrollTo(position, origin, extent, viewSize, itemStart - m_margin);
    else if (itemEnd + m_margin > start + viewSize)
        scrollTo(position, origin, extent, viewSize, itemEnd + m_margin - viewSize);
}

void FocusScroller::scrollTo(qreal contentY)
{
    scrollTo("contentY", "originY", "contentHeight", m_flickable->height(), contentY);
}

void FocusScroller::scrollTo(const char *position, const char *origin, const char *extent, qreal viewSize, qreal to)
{
    const qreal first = m_flickable->property(origin).toReal();
    // The maximum with 0 keeps last from falling below first, which std::clamp does not allow: 150
    // of content in a view of 200 leaves one position, the origin.
    const qreal last = first + std::max<qreal>(0, m_flickable->property(extent).toReal() - viewSize);
    const qreal clamped = std::clamp(to, first, last);
    // qFuzzyCompare does not work against zero, so both sides are raised by 1.
    if (!qFuzzyCompare(m_flickable->property(position).toReal() + 1, clamped + 1))
        m_flickable->setProperty(position, clamped);
}

bool FocusScroller::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_flickable || event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const qreal top = m_flickable->property("contentY").toReal();
    // Pages overlap by two margins: a height of 200 with a margin of 8 moves by 184. The minimum
    // of 1 keeps the step positive in a very low area.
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
        // This lies past the last position when the area has any height; scrollTo() clamps it.
        scrollTo(m_flickable->property("originY").toReal() + m_flickable->property("contentHeight").toReal());
        return true;
    default:
        return false;
    }
}

} // namespace pelmar
