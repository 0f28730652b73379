#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace pelmar {

// Keeps what the keyboard works on in view inside a scrolling area: when the
// focus moves to an item in the flickable's content (Tab, arrows, a new
// item taking it), the flickable scrolls just enough to show it, in both
// directions. Areas inside one another scroll innermost first. Page Up,
// Page Down, Home and End that no item inside took scroll by a page or to
// an end.
//     Flickable {
//         id: area
//         FocusScroller { flickable: area }
//     }
// A ScrollView passes its contentItem (its Flickable).
class FocusScroller : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *flickable READ flickable WRITE setFlickable NOTIFY flickableChanged)
    // Room kept above and below a shown item.
    Q_PROPERTY(qreal margin READ margin WRITE setMargin NOTIFY marginChanged)

public:
    explicit FocusScroller(QObject *parent = nullptr);
    ~FocusScroller() override;

    QQuickItem *flickable() const { return m_flickable; }
    void setFlickable(QQuickItem *flickable);
    qreal margin() const { return m_margin; }
    void setMargin(qreal margin);

    // Scrolls so that `item` (inside the flickable's content) shows whole,
    // or its top part when it is higher than the area.
    Q_INVOKABLE void ensureVisible(QQuickItem *item);

signals:
    void flickableChanged();
    void marginChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindow();
    void followFocus();
    void scrollTo(qreal contentY);
    void scrollTo(const char *position, const char *origin, const char *extent, qreal viewSize, qreal to);
    // One direction of ensureVisible: scrolls just enough to show the span
    // from itemStart to itemEnd, or its start when it is longer than the view.
    void scrollAxis(const char *position, const char *origin, const char *extent, qreal viewSize, qreal itemStart,
                    qreal itemEnd);
    QQuickItem *content() const;

    QPointer<QQuickItem> m_flickable;
    QPointer<QQuickWindow> m_window;
    qreal m_margin = 8;
};

} // namespace pelmar
