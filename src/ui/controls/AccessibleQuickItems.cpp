#include "controls/AccessibleQuickItems.h"

#include <QAccessible>
#include <QList>
#include <QPointer>
#include <QQuickItem>

namespace pelmar {
namespace {

// Qt Quick's own interface for one item, with the disabled state added and
// the declared role put first. Every other question goes to Qt Quick's
// interface unchanged, so its actions, value, text and navigation are what
// the platform bridge gets.
class QuickItemAccessible final : public QAccessibleInterface
{
public:
    explicit QuickItemAccessible(QAccessibleInterface *quick)
        : m_quick(quick)
        , m_quickId(QAccessible::uniqueId(quick))
        , m_item(qobject_cast<QQuickItem *>(quick->object()))
    {
        // An assistive technology keeps the states it was told; tell it
        // when this one changes.
        m_connection = QObject::connect(m_item, &QQuickItem::enabledChanged, m_item, [item = m_item] {
            QAccessible::State changed;
            changed.disabled = true;
            QAccessibleStateChangeEvent event(item, changed);
            QAccessible::updateAccessibility(&event);
        });
    }

    ~QuickItemAccessible() override
    {
        QObject::disconnect(m_connection);
        // Qt Quick's interface stays in the cache under its own id; it goes
        // with this one, unless the cache has already let it go.
        if (QAccessible::accessibleInterface(m_quickId) == m_quick)
            QAccessible::deleteAccessibleInterface(m_quickId);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = m_quick->state();
        if (m_item && !m_item->isEnabled()) {
            state.disabled = true;
            state.focusable = false;
        }
        return state;
    }

    bool isValid() const override { return m_item && m_quick->isValid(); }
    QObject *object() const override { return m_quick->object(); }
    QWindow *window() const override { return m_quick->window(); }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        return m_quick->relations(match);
    }
    QAccessibleInterface *focusChild() const override { return m_quick->focusChild(); }
    QAccessibleInterface *childAt(int x, int y) const override { return m_quick->childAt(x, y); }
    QAccessibleInterface *parent() const override { return m_quick->parent(); }
    QAccessibleInterface *child(int index) const override { return m_quick->child(index); }
    int childCount() const override { return m_quick->childCount(); }
    int indexOfChild(const QAccessibleInterface *child) const override { return m_quick->indexOfChild(child); }
    QString text(QAccessible::Text t) const override { return m_quick->text(t); }
    void setText(QAccessible::Text t, const QString &text) override { m_quick->setText(t, text); }
    QRect rect() const override { return m_quick->rect(); }
    QAccessible::Role role() const override
    {
        const int declared = m_item ? m_item->property("accessibleRole").toInt() : 0;
        return declared > 0 ? QAccessible::Role(declared) : m_quick->role();
    }
    QColor foregroundColor() const override { return m_quick->foregroundColor(); }
    QColor backgroundColor() const override { return m_quick->backgroundColor(); }
    void *interface_cast(QAccessible::InterfaceType type) override { return m_quick->interface_cast(type); }
    void virtual_hook(int id, void *data) override { m_quick->virtual_hook(id, data); }

private:
    QAccessibleInterface *m_quick;
    QAccessible::Id m_quickId;
    QPointer<QQuickItem> m_item;
    QMetaObject::Connection m_connection;
};

// Items whose Qt Quick interface is being asked for right now: the factory
// steps aside for them, so the question reaches Qt Quick's own factory.
QList<const QObject *> &itemsInQuestion()
{
    static QList<const QObject *> items;
    return items;
}

QAccessibleInterface *quickItemFactory(const QString &, QObject *object)
{
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item || itemsInQuestion().contains(object))
        return nullptr;
    itemsInQuestion().append(object);
    QAccessibleInterface *quick = QAccessible::queryAccessibleInterface(object);
    itemsInQuestion().removeOne(object);
    // Items that Qt Quick leaves out of the tree stay out.
    return quick ? new QuickItemAccessible(quick) : nullptr;
}

} // namespace

void installAccessibleQuickItems()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // Factories installed later are asked first.
    QAccessible::installFactory(quickItemFactory);
}

} // namespace pelmar
