#include "components/OverlayStack.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QScopedValueRollback>

#include <algorithm>
#include <utility>

namespace pelmar {

namespace {

// Popup.CloseOnEscape of Qt Quick Controls' close policy.
constexpr int closeOnEscape = 0x10;

QList<OverlayStack *> &stacks()
{
    static QList<OverlayStack *> all;
    return all;
}

bool isInside(const QQuickItem *container, const QQuickItem *item)
{
    return container && item && (container == item || container->isAncestorOf(item));
}

// Popups that hold something the user works in; tool tips only show.
bool isTrackedPopup(const QObject *object)
{
    return object && object->inherits("QQuickPopup") && !object->inherits("QQuickToolTip");
}

QList<QPointer<QQuickItem>> containersOf(const QQuickItem *item)
{
    QList<QPointer<QQuickItem>> containers;
    for (QQuickItem *up = item ? item->parentItem() : nullptr; up; up = up->parentItem())
        containers.append(up);
    return containers;
}

bool canTakeFocus(const QQuickItem *item)
{
    return item && item->window() && item->isVisible() && item->isEnabled();
}

} // namespace

OverlayStack::OverlayStack(QObject *parent)
    : QObject(parent)
{
}

OverlayStack::~OverlayStack()
{
    release();
    stacks().removeAll(this);
}

void OverlayStack::release()
{
    m_entries.clear();
    for (const QPointer<QQuickItem> &item : std::as_const(m_disabled)) {
        if (item)
            item->setEnabled(true);
    }
    m_disabled.clear();
}

OverlayStack *OverlayStack::of(const QQuickWindow *window)
{
    if (!window)
        return nullptr;
    const QList<OverlayStack *> &all = stacks();
    const auto found = std::find_if(all.begin(), all.end(), [window](OverlayStack *stack) { return stack->m_window == window; });
    return found == all.end() ? nullptr : *found;
}

void OverlayStack::setWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    if (m_window) {
        m_window->removeEventFilter(this);
        disconnect(m_window, nullptr, this, nullptr);
        if (m_window->contentItem())
            disconnect(m_window->contentItem(), nullptr, this, nullptr);
        release();
    }
    m_window = window;
    stacks().removeAll(this);
    if (m_window) {
        stacks().append(this);
        m_window->installEventFilter(this);
        connect(m_window, &QQuickWindow::activeFocusItemChanged, this, &OverlayStack::followFocus);
        // Qt Quick Controls make the overlay layer when the first popup opens;
        // it is known by its type only once it is made, after it was added.
        connect(m_window->contentItem(), &QQuickItem::childrenChanged, this, &OverlayStack::findOverlayLayer,
                Qt::QueuedConnection);
        findOverlayLayer();
    }
    emit windowChanged();
}

void OverlayStack::setPage(QQuickItem *page)
{
    if (m_page == page)
        return;
    m_page = page;
    updateCovered();
    emit pageChanged();
}

// The window clears its content item before it deletes it (and the layer
// with it); nothing is looked at from then on.
bool OverlayStack::windowAlive() const
{
    return m_window && m_window->contentItem();
}

void OverlayStack::findOverlayLayer()
{
    if (m_overlayLayer || !windowAlive())
        return;
    const QList<QQuickItem *> children = m_window->contentItem()->childItems();
    const auto layer = std::find_if(children.begin(), children.end(),
                                    [](const QQuickItem *child) { return child->inherits("QQuickOverlay"); });
    if (layer == children.end())
        return;
    m_overlayLayer = *layer;
    connect(m_overlayLayer, &QQuickItem::childrenChanged, this, &OverlayStack::syncPopups);
    syncPopups();
}

// A popup's item enters the overlay layer as the popup opens and leaves it
// once the popup has closed.
void OverlayStack::syncPopups()
{
    if (!windowAlive())
        return;
    QList<QQuickItem *> shown;
    if (m_overlayLayer) {
        const QList<QQuickItem *> children = m_overlayLayer->childItems();
        std::copy_if(children.begin(), children.end(), std::back_inserter(shown),
                     [](const QQuickItem *child) { return isTrackedPopup(child->parent()); });
    }
    for (qsizetype i = m_entries.size() - 1; i >= 0; --i) {
        const Entry &entry = m_entries.at(i);
        if (!entry.view && (!entry.item || !shown.contains(entry.item.data())))
            remove(i);
    }
    for (QQuickItem *popupItem : std::as_const(shown)) {
        const bool known = std::any_of(m_entries.begin(), m_entries.end(),
                                       [popupItem](const Entry &entry) { return entry.item == popupItem; });
        if (!known)
            push(Entry{popupItem->parent(), popupItem, nullptr, {}, {}});
    }
}

void OverlayStack::openView(OverlayStackAttached *view)
{
    const bool known = std::any_of(m_entries.begin(), m_entries.end(),
                                   [view](const Entry &entry) { return entry.view == view; });
    if (!known && view->item())
        push(Entry{view->item(), view->item(), view, {}, {}});
}

void OverlayStack::closeView(OverlayStackAttached *view)
{
    for (qsizetype i = m_entries.size() - 1; i >= 0; --i) {
        if (m_entries.at(i).view == view)
            remove(i);
    }
}

void OverlayStack::push(Entry entry)
{
    if (m_pendingReturn && focusLost(*m_pendingReturn)) {
        // Opened by what closed just now (a menu's item), before anything
        // took the focus: it gives it back where that one would have.
        entry.opener = m_pendingReturn->opener;
        entry.openerContainers = m_pendingReturn->openerContainers;
        m_pendingReturn.reset();
    } else {
        m_pendingReturn.reset();
        entry.opener = openerCandidate(entry.item);
        entry.openerContainers = containersOf(entry.opener);
    }
    const QPointer<QQuickItem> viewItem = entry.view ? entry.item : nullptr;
    // A popup that goes with its page leaves no entry behind.
    if (!entry.view && entry.overlay)
        connect(entry.overlay, &QObject::destroyed, this, &OverlayStack::syncPopups, Qt::UniqueConnection);
    m_entries.append(std::move(entry));
    updateCovered();
    emit depthChanged();
    if (viewItem)
        QMetaObject::invokeMethod(this, [this, viewItem] { enterView(viewItem); }, Qt::QueuedConnection);
}

void OverlayStack::remove(qsizetype index)
{
    const bool wasTop = index == m_entries.size() - 1;
    const Entry entry = m_entries.takeAt(index);
    // Uncovered first: a disabled control cannot take the focus back.
    updateCovered();
    emit depthChanged();
    if (!wasTop)
        return;
    m_pendingReturn = FocusReturn{entry.opener, entry.openerContainers};
    // After the popup's own closing steps, which move the focus themselves.
    QMetaObject::invokeMethod(this, &OverlayStack::returnFocus, Qt::QueuedConnection);
}

QQuickItem *OverlayStack::openerCandidate(const QQuickItem *overlay) const
{
    if (!m_window)
        return nullptr;
    // A view may have taken the focus already; then it came from the one before.
    QQuickItem *focus = m_window->activeFocusItem();
    if (focus && !isInside(overlay, focus))
        return focus;
    return m_previousFocus && !isInside(overlay, m_previousFocus) ? m_previousFocus.data() : nullptr;
}

// Lost: nowhere, on something hidden (a closed popup), on the window, or on
// a container of the opener. A screen that put the focus somewhere on
// purpose keeps it there.
bool OverlayStack::focusLost(const FocusReturn &back) const
{
    QQuickItem *focus = m_window->activeFocusItem();
    return !focus || !focus->isVisible() || focus == m_window->contentItem() || focus == m_overlayLayer
        || (back.opener && focus != back.opener && focus->isAncestorOf(back.opener))
        || std::any_of(back.openerContainers.begin(), back.openerContainers.end(),
                       [focus](const QPointer<QQuickItem> &container) { return container == focus; });
}

void OverlayStack::returnFocus()
{
    if (!m_pendingReturn || !windowAlive())
        return;
    const FocusReturn back = *m_pendingReturn;
    m_pendingReturn.reset();

    if (!focusLost(back))
        return;

    QQuickItem *target = canTakeFocus(back.opener) ? back.opener.data() : nullptr;
    for (qsizetype i = 0; !target && i < back.openerContainers.size(); ++i) {
        QQuickItem *container = back.openerContainers.at(i);
        if (container && container != m_window->contentItem() && container != m_overlayLayer
            && canTakeFocus(container))
            target = container;
    }
    if (target) {
        QScopedValueRollback moving(m_movingFocus, true);
        target->forceActiveFocus(Qt::PopupFocusReason);
    }
}

void OverlayStack::enterView(QPointer<QQuickItem> view)
{
    if (!view || !windowAlive() || m_entries.isEmpty() || m_entries.constLast().item != view)
        return;
    if (isInside(view, m_window->activeFocusItem()))
        return;
    if (QQuickItem *first = nextInside(view, view, true)) {
        QScopedValueRollback moving(m_movingFocus, true);
        first->forceActiveFocus(Qt::OtherFocusReason);
    }
}

OverlayStack::Entry *OverlayStack::topView()
{
    if (m_entries.isEmpty() || !m_entries.constLast().view)
        return nullptr;
    return &m_entries.last();
}

QQuickItem *OverlayStack::nextInside(QQuickItem *from, const QQuickItem *container, bool forward)
{
    // The chain is finite and wraps; stop when it comes round.
    QQuickItem *item = from;
    for (int step = 0; step < 100000; ++step) {
        item = item->nextItemInFocusChain(forward);
        if (!item || item == from)
            return nullptr;
        if (item != container && isInside(container, item))
            return item;
    }
    return nullptr;
}

// Keeps the focus inside the top view. Tab and Shift+Tab that leave it come
// round to its other end; anything else that takes the focus out (a toast's
// control) gives it back.
void OverlayStack::followFocus()
{
    QQuickItem *now = windowAlive() ? m_window->activeFocusItem() : nullptr;
    if (now != m_currentFocus) {
        m_previousFocus = m_currentFocus;
        m_currentFocus = now;
    }
    if (m_movingFocus || m_pendingReturn || !now)
        return;
    Entry *view = topView();
    if (!view || !view->item || !view->item->isVisible() || isInside(view->item, now))
        return;
    // Focus going up to a container (the view closing) leaves nothing to guard.
    if (now->isAncestorOf(view->item))
        return;
    QQuickItem *target = m_tabDirection != 0 ? nextInside(now, view->item, m_tabDirection > 0) : nullptr;
    if (!target && isInside(view->item, m_previousFocus) && canTakeFocus(m_previousFocus))
        target = m_previousFocus;
    if (!target)
        target = nextInside(view->item, view->item, true);
    if (target) {
        QScopedValueRollback moving(m_movingFocus, true);
        target->forceActiveFocus(m_tabDirection < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    }
}

bool OverlayStack::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::KeyPress || !topView())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if ((key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
        || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    // Delivered here, so that the focus change it makes knows its direction.
    const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
    QScopedValueRollback direction(m_tabDirection, forward ? 1 : -1);
    static_cast<QObject *>(m_window.data())->event(event);
    return true;
}

bool OverlayStack::back()
{
    if (m_entries.isEmpty())
        return false;
    const Entry &top = m_entries.constLast();
    if (top.view) {
        emit top.view->backRequested();
    } else if (top.overlay && (top.overlay->property("closePolicy").toInt() & closeOnEscape)) {
        QMetaObject::invokeMethod(top.overlay, "close");
    }
    return true;
}

QObject *OverlayStack::top() const
{
    return m_entries.isEmpty() ? nullptr : m_entries.constLast().overlay.data();
}

// What lies under the top overlay is disabled: the page under a modal popup
// and every overlay under it, and what a view covers.
void OverlayStack::updateCovered()
{
    if (!windowAlive())
        return;
    QList<QQuickItem *> covered;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const Entry &entry = m_entries.at(i);
        if (entry.view) {
            if (QQuickItem *item = entry.view->covers())
                covered.append(item);
        } else if (entry.overlay && entry.overlay->property("modal").toBool()) {
            if (m_page)
                covered.append(m_page);
            for (qsizetype below = 0; below < i; ++below) {
                if (QQuickItem *item = m_entries.at(below).item)
                    covered.append(item);
            }
        }
    }
    for (qsizetype i = m_disabled.size() - 1; i >= 0; --i) {
        QQuickItem *item = m_disabled.at(i);
        if (!item || !covered.contains(item)) {
            if (item)
                item->setEnabled(true);
            m_disabled.removeAt(i);
        }
    }
    for (QQuickItem *item : std::as_const(covered)) {
        if (!m_disabled.contains(item)) {
            item->setEnabled(false);
            m_disabled.append(item);
        }
    }
}

OverlayStackAttached *OverlayStack::qmlAttachedProperties(QObject *object)
{
    return new OverlayStackAttached(object);
}

OverlayStackAttached::OverlayStackAttached(QObject *parent)
    : QObject(parent)
{
}

OverlayStackAttached::~OverlayStackAttached()
{
    if (m_open && m_stack)
        m_stack->closeView(this);
}

void OverlayStackAttached::setOpen(bool open)
{
    if (m_open == open)
        return;
    m_open = open;
    if (open) {
        m_stack = item() ? OverlayStack::of(item()->window()) : nullptr;
        if (m_stack)
            m_stack->openView(this);
    } else if (m_stack) {
        m_stack->closeView(this);
    }
    emit openChanged();
}

void OverlayStackAttached::setCovers(QQuickItem *covers)
{
    if (m_covers == covers)
        return;
    m_covers = covers;
    if (m_open && m_stack)
        m_stack->updateCovered();
    emit coversChanged();
}

} // namespace pelmar
