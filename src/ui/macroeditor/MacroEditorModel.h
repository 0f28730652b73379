#pragma once

#include "device/link/MacroRecord.h"

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>
#include <QVariantMap>

#include <optional>

namespace pelmar {

// The logic of the macro editor: one macro's play mode and action list, the
// hand edits of that list and live recording. Rows are the macro's actions in
// play order. After every change of the type or the actions `edited` carries
// the whole record in its stored form.
class MacroEditorModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT

    // The macro being edited, { name, type, actions } as stored.
    Q_PROPERTY(QVariantMap macro READ macro WRITE setMacro NOTIFY macroChanged)
    Q_PROPERTY(int type READ type NOTIFY macroChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY macroChanged)
    // The play modes offered, in the order of the type buttons.
    Q_PROPERTY(QList<int> typeChoices READ typeChoices NOTIFY typeChoicesChanged)
    Q_PROPERTY(bool hasMacroType4 READ hasMacroType4 WRITE setHasMacroType4 NOTIFY typeChoicesChanged)
    Q_PROPERTY(bool standardDelayOn READ standardDelayOn WRITE setStandardDelayOn NOTIFY standardDelayChanged)
    Q_PROPERTY(int standardDelay READ standardDelay WRITE setStandardDelay NOTIFY standardDelayChanged)
    Q_PROPERTY(bool recording READ recording NOTIFY recordingChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        KindRole,     // MacroAction::Type
        WebCodeRole,  // as text; "" while not chosen
        PressRole,    // keydown / mousedown
        DelayRole,    // delays: milliseconds
        LabelRole,    // keys: the short label of the key
    };
    Q_ENUM(Role)

    static constexpr int defaultStandardDelay = 50;
    // What a delay typed as nothing (or 0) becomes.
    static constexpr int defaultTypedDelay = 50;
    static constexpr int noType = -1;

    explicit MacroEditorModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QVariantMap macro() const;
    void setMacro(const QVariantMap &macro);
    const MacroRecord &record() const { return m_record; }
    void setRecord(const MacroRecord &record);

    int type() const { return m_record.type; }
    QList<int> typeChoices() const;
    bool hasMacroType4() const { return m_hasMacroType4; }
    void setHasMacroType4(bool has);
    bool standardDelayOn() const { return m_standardDelayOn; }
    void setStandardDelayOn(bool on);
    int standardDelay() const { return m_standardDelay; }
    void setStandardDelay(int milliseconds);
    bool recording() const { return m_recording; }

    // Hand edits. Out-of-range rows change nothing.
    Q_INVOKABLE void chooseType(int type);
    Q_INVOKABLE void insertAction(int row, int kind, bool after);
    Q_INVOKABLE void removeAction(int row);
    // Takes the action out and puts it back at the index `to` had before.
    Q_INVOKABLE void moveAction(int from, int to);
    Q_INVOKABLE void togglePress(int row);
    Q_INVOKABLE void setKeyCode(int row, const QString &webCode);
    Q_INVOKABLE void setMouseButton(int row, int button);
    Q_INVOKABLE void setDelayText(int row, const QString &text);

    // The leading integer of a typed delay, 0 when there is none.
    Q_INVOKABLE static int leadingInteger(const QString &text);
    // The code of a key event as QML sees it (KeyEvent.key, .nativeScanCode).
    Q_INVOKABLE QString keyCodeOf(int qtKey, quint32 nativeScanCode) const;
    Q_INVOKABLE static QString keyLabel(const QString &webCode);

    // Recording. `timestamp` is the milliseconds time stamp of the input event
    // that started recording, or of the recorded event.
    Q_INVOKABLE void startRecording(qint64 timestamp);
    Q_INVOKABLE void stopRecording();
    void recordKey(const QString &webCode, bool press, bool autoRepeat, qint64 timestamp);
    void recordMouseButton(int button, bool press, qint64 timestamp);

signals:
    void macroChanged();
    void typeChoicesChanged();
    void standardDelayChanged();
    void recordingChanged();
    // The whole record in stored form, after every change of type or actions.
    void edited(const QVariantMap &changed);

private:
    bool validRow(int row) const { return row >= 0 && row < m_record.actions.size(); }
    void record(MacroAction event, qint64 timestamp);
    void changed();
    void rowChanged(int row);

    MacroRecord m_record;
    bool m_hasMacroType4 = false;
    bool m_standardDelayOn = true;
    int m_standardDelay = defaultStandardDelay;
    bool m_recording = false;
    qint64 m_lastEventTime = 0;
};

} // namespace pelmar
