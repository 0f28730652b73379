#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <optional>

namespace pelmar {

class OverlayStackAttached;

// What lies over the page of one window, and the rules every overlay keeps:
//
// - Every popup of the window (dialogs, menus, confirmations; not tool tips)
//   is found on its own, through Qt Quick's overlay layer; a full-window view
//   that is an ordinary item says when it is open (OverlayStackAttached).
// - What lies under the top overlay is inert: a modal popup covers the page
//   and every overlay under it, a view covers what it names. Inert items are
//   disabled, so neither the pointer, nor the keyboard, nor an accessibility
//   action reaches them.
// - Tab and Shift+Tab cycle inside the top view (popups keep Tab inside
//   themselves already).
// - The back gestures (Escape, Alt+Left, the mouse's back button) go to the
//   top overlay first: a popup closes as Escape would close it, a view is
//   asked (backRequested). back() says whether an overlay took the gesture.
// - When an overlay closes, the focus goes back to the control that had it
//   when the overlay opened (or, when that control is gone, to the nearest of
//   its containers that still lives). An overlay that opens while another
//   has just closed (a menu item that opens a dialog) takes over its opener.
//
// One per window, made by the window itself:
//     OverlayStack { window: window; page: pageView }
class OverlayStack : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_ATTACHED(pelmar::OverlayStackAttached)
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    // What a modal popup covers: the window's page.
    Q_PROPERTY(QQuickItem *page READ page WRITE setPage NOTIFY pageChanged)
    // How many overlays are open.
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)

public:
    explicit OverlayStack(QObject *parent = nullptr);
    ~OverlayStack() override;

    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);
    QQuickItem *page() const { return m_page; }
    void setPage(QQuickItem *page);
    int depth() const { return int(m_entries.size()); }

    // The stack of `window`, or null when it has none.
    static OverlayStack *of(const QQuickWindow *window);

    // A back gesture: true when an overlay took it (the page must not go back).
    Q_INVOKABLE bool back();
    // The top overlay: a popup or a view item; null when none is open.
    Q_INVOKABLE QObject *top() const;

    static OverlayStackAttached *qmlAttachedProperties(QObject *object);

    // Called by OverlayStackAttached.
    void openView(OverlayStackAttached *view);
    void closeView(OverlayStackAttached *view);
    void updateCovered();

signals:
    void windowChanged();
    void pageChanged();
    void depthChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry
    {
        QPointer<QObject> overlay; // the popup, or the view's item
        QPointer<QQuickItem> item; // what holds its content: the popup's item, or the view
        QPointer<OverlayStackAttached> view; // set for views
        QPointer<QQuickItem> opener;
        QList<QPointer<QQuickItem>> openerContainers; // nearest first
    };
    struct FocusReturn
    {
        QPointer<QQuickItem> opener;
        QList<QPointer<QQuickItem>> openerContainers;
    };

    bool windowAlive() const;
    void findOverlayLayer();
    void syncPopups();
    void push(Entry entry);
    void remove(qsizetype index);
    Entry *topView();
    void followFocus();
    bool focusLost(const FocusReturn &back) const;
    void returnFocus();
    void enterView(QPointer<QQuickItem> view);
    QQuickItem *openerCandidate(const QQuickItem *overlay) const;
    static QQuickItem *nextInside(QQuickItem *from, const QQuickItem *container, bool forward);
    void release();

    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_page;
    QPointer<QQuickItem> m_overlayLayer;
    QList<Entry> m_entries;
    // Items this stack has disabled, to enable again when uncovered.
    QList<QPointer<QQuickItem>> m_disabled;
    // The focus item before the current one, and the current one.
    QPointer<QQuickItem> m_previousFocus;
    QPointer<QQuickItem> m_currentFocus;
    // A closed overlay's opener, until the focus has gone back to it.
    std::optional<FocusReturn> m_pendingReturn;
    // +1 or -1 while a Tab or Shift+Tab is delivered.
    int m_tabDirection = 0;
    bool m_movingFocus = false;
};

// A full-window view that lies over the page while `open` is true:
//     Item {
//         OverlayStack.open: model.isOpen
//         OverlayStack.covers: frame        // inert while the view is open
//         OverlayStack.onBackRequested: model.exit()
//     }
// The stack owns the covered item's `enabled` while the view is open.
class OverlayStackAttached : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool open READ open WRITE setOpen NOTIFY openChanged)
    Q_PROPERTY(QQuickItem *covers READ covers WRITE setCovers NOTIFY coversChanged)

public:
    explicit OverlayStackAttached(QObject *parent);
    ~OverlayStackAttached() override;

    bool open() const { return m_open; }
    void setOpen(bool open);
    QQuickItem *covers() const { return m_covers; }
    void setCovers(QQuickItem *covers);
    QQuickItem *item() const { return qobject_cast<QQuickItem *>(parent()); }

signals:
    void openChanged();
    void coversChanged();
    // A back gesture while this view is the top overlay.
    void backRequested();

private:
    bool m_open = false;
    QPointer<QQuickItem> m_covers;
    QPointer<OverlayStack> m_stack;
};

} // namespace pelmar
