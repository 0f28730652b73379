#pragma once

#include "keys/PhysicalKeyCodes.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSet>

class QInputEvent;
class QKeyEvent;
class QMouseEvent;

namespace pelmar {

class MacroEditorModel;

// Live recording for the macro editor: while the model records, every key and
// mouse-button event of the window goes to the model instead of the
// interface. Keys type nothing, shortcuts (Escape, Alt+Left) do not fire and
// the back button does not navigate. Presses on button controls and icons
// (the record button among them) reach their control and are not recorded.
class MacroRecorder : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(pelmar::MacroEditorModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    // Where controls are looked for under a press: the view that shows the
    // editor, so controls of pages it covers do not count. The whole window
    // when not set.
    Q_PROPERTY(QQuickItem *scope READ scope WRITE setScope NOTIFY scopeChanged)
    // Time stamp of the last input event the window received, in milliseconds:
    // the moment the record button was pressed when recording starts.
    Q_PROPERTY(qint64 lastInputTime READ lastInputTime)

public:
    explicit MacroRecorder(QObject *parent = nullptr);
    ~MacroRecorder() override;

    MacroEditorModel *model() const { return m_model; }
    void setModel(MacroEditorModel *model);
    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);
    QQuickItem *scope() const { return m_scope; }
    void setScope(QQuickItem *scope);
    qint64 lastInputTime() const { return m_lastInputTime; }

    // What the key events' native scan codes count in; the platform's by default.
    void setScanCodes(NativeScanCodes scanCodes) { m_scanCodes = scanCodes; }

    // The button number a Qt mouse button records as, or -1.
    static int buttonNumber(Qt::MouseButton button);

signals:
    void modelChanged();
    void windowChanged();
    void scopeChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool recording() const;
    bool belongsToWindow(QObject *watched) const;
    bool handleKey(QKeyEvent *event);
    bool handleMouseButton(QMouseEvent *event);
    bool isOnControl(const QPointF &scenePosition) const;

    QPointer<MacroEditorModel> m_model;
    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_scope;
    NativeScanCodes m_scanCodes;
    qint64 m_lastInputTime = 0;
    // Buttons whose press went to a control: their release goes there too.
    QSet<int> m_passedThrough;
    // Keys pressed since recording started. The release of a key pressed
    // before (Enter on the record button) is not part of the macro.
    QSet<QString> m_heldKeys;
};

} // namespace pelmar
