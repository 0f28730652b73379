/*
 * Filters the events of the whole application and, while the model records, hands the window's key
 * and mouse input to it instead of the interface. eventFilter lets other kinds of events and other
 * windows through, then releases owed to a control, then whatever comes while nothing is recorded.
 * The rest goes to handleKey and handleMouseButton when it is addressed to the window itself, as
 * the same input may be delivered again to an item. Two sets link a press to its release:
 * m_passedThrough for buttons a control took, m_heldKeys for recorded keys.
 */
#include "macroeditor/MacroRecorder.h"

#include "macroeditor/KeyEventCode.h"
#include "macroeditor/MacroEditorModel.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>

#include <algorithm>

namespace pelmar {

namespace {

// Images at most this large count as the interface's icons.
constexpr qreal largestIcon = 64;

// inherits() compares class names up the chain, so controls derived from these types in QML match
// too. An image of 64 by 64 counts, one of 65 by 20 does not.
bool isControl(const QQuickItem *item)
{
    if (item->inherits("QQuickAbstractButton"))
        return true;
    return item->inherits("QQuickImage") && item->width() <= largestIcon && item->height() <= largestIcon;
}

// Whether a visible control or icon at or below `item` lies under the point.
bool controlUnder(QQuickItem *item, const QPointF &scenePosition)
{
    // An item that is not visible hides its children as well, so the whole branch is skipped.
    if (!item->isVisible())
        return false;
    if (isControl(item) && item->contains(item->mapFromScene(scenePosition)))
        return true;
    // Searched even when the point lies outside the item, as children may reach beyond its edges.
    const QList<QQuickItem *> children = item->childItems();
    return std::any_of(children.begin(), children.end(),
                       [&](QQuickItem *child) { return controlUnder(child, scenePosition); });
}

} // namespace

MacroRecorder::MacroRecorder(QObject *parent)
    : QObject(parent)
    , m_scanCodes(platformScanCodes())
{
    // Shortcut overrides go to the focused item and key events to the window
    // before any item sees them; only an application filter meets them all.
    QCoreApplication::instance()->installEventFilter(this);
}

MacroRecorder::~MacroRecorder()
{
    // At shutdown the application object can be gone before this one.
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

void MacroRecorder::setModel(MacroEditorModel *model)
{
    if (m_model == model)
        return;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    m_heldKeys.clear();
    // Runs at start and stop, so a key held from one recording into the next has no entry and its
    // release is dropped.
    if (m_model)
        connect(m_model, &MacroEditorModel::recordingChanged, this, [this] { m_heldKeys.clear(); });
    emit modelChanged();
}

void MacroRecorder::setWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    m_window = window;
    // A leftover entry would let a release in the new window slip past the recording.
    m_passedThrough.clear();
    emit windowChanged();
}

void MacroRecorder::setScope(QQuickItem *scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    emit scopeChanged();
}

int MacroRecorder::buttonNumber(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return 0;
    case Qt::MiddleButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::BackButton:
        return 3;
    case Qt::ForwardButton:
        return 4;
    default:
        return -1;
    }
}

bool MacroRecorder::recording() const
{
    return m_model && m_model->recording();
}

bool MacroRecorder::belongsToWindow(QObject *watched) const
{
    if (!m_window || !watched)
        return false;
    if (watched == m_window)
        return true;
    const auto *item = qobject_cast<QQuickItem *>(watched);
    return item && item->window() == m_window;
}

bool MacroRecorder::eventFilter(QObject *watched, QEvent *event)
{
    // The casts further down rely on this choice of event types.
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::ContextMenu:
        break;
    default:
        return false;
    }
    if (!belongsToWindow(watched))
        return false;
    const bool toWindow = watched == m_window;
    // Noted whether or not a recording runs, since the press on the record button comes before the
    // recording it starts.
    if (toWindow && event->type() != QEvent::ContextMenu)
        m_lastInputTime = qint64(static_cast<QInputEvent *>(event)->timestamp());

    // Asked before recording(), so the entry is used up even if recording ended between press and
    // release. Left behind, it would swallow a release of the next recording.
    if (event->type() == QEvent::MouseButtonRelease && toWindow
        && m_passedThrough.remove(int(static_cast<QMouseEvent *>(event)->button()))) {
        return false;
    }
    if (!recording())
        return false;

    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Taken by "the focused item": no shortcut fires, and the key press
        // that follows comes to the window, where it is recorded.
        event->accept();
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // The window's delivery is the one recorded; a key event sent to an item is stopped so
        // that it types nothing.
        return toWindow ? handleKey(static_cast<QKeyEvent *>(event)) : true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        return toWindow ? handleMouseButton(static_cast<QMouseEvent *>(event)) : false;
    case QEvent::MouseButtonDblClick:
        // Follows the second click's own press, which was recorded already, and passes only if
        // that press went to a control.
        return !m_passedThrough.contains(int(static_cast<QMouseEvent *>(event)->button()));
    default:
        return true; // no context menu while recording
    }
}

bool MacroRecorder::handleKey(QKeyEvent *event)
{
    const QString code = keyEventCode(event->key(), event->nativeScanCode(), m_scanCodes);
    // A key without a code is tracked by its Qt number, so its press and release still pair up.
    const QString held = code.isEmpty() ? QString::number(event->key()) : code;
    const bool press = event->type() == QEvent::KeyPress;
    event->accept();
    // Left out before the set is touched: a held key may repeat as release and press pairs, which
    // would end the hold early.
    if (event->isAutoRepeat())
        return true;
    if (press)
        m_heldKeys.insert(held);
    else if (!m_heldKeys.remove(held))
        return true;
    m_model->recordKey(code, press, false, qint64(event->timestamp()));
    return true;
}

bool MacroRecorder::handleMouseButton(QMouseEvent *event)
{
    const bool press = event->type() == QEvent::MouseButtonPress;
    // The button is remembered so that the release follows its press to the control, even if the
    // pointer has moved away by then.
    if (press && isOnControl(event->scenePosition())) {
        m_passedThrough.insert(int(event->button()));
        return false;
    }
    // A button without a number is not recorded, but still kept from the interface.
    const int number = buttonNumber(event->button());
    if (number >= 0)
        m_model->recordMouseButton(number, press, qint64(event->timestamp()));
    event->accept();
    return true;
}

bool MacroRecorder::isOnControl(const QPointF &scenePosition) const
{
    // m_window is set here, as belongsToWindow has already let the event pass.
    QQuickItem *root = m_scope ? m_scope.data() : m_window->contentItem();
    return root && controlUnder(root, scenePosition);
}

} // namespace pelmar
