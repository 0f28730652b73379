#pragma once

#include "session/DeviceSession.h"
#include "session/ModelDefaults.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>

#include <optional>

namespace pelmar {

class DpiLevelToast;

// The DPI screen's logic: the levels shown, the selected one, the slider and
// edit values, and every change written through the session (its settings
// block, the current profile, then the mouse). It follows the session: the
// model's levels and range, the settings block when the session asks for a
// sync, and the level the mouse reports; and it keeps the level toast in the
// connected mouse's callback slot while it exists.
class DpiScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pelmar::DeviceSession *session READ session WRITE setSession NOTIFY sessionChanged)
    // [{ key, dpiIndex, dpiValue, dpiColor, dpiBgColor }] of every level.
    Q_PROPERTY(QVariantList levels READ levelsList NOTIFY levelsChanged)
    Q_PROPERTY(int levelCount READ levelCount NOTIFY levelsChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int selected READ selected NOTIFY selectedChanged)
    Q_PROPERTY(int sliderValue READ sliderValue NOTIFY sliderValueChanged)
    // The selected box's text: empty while the box is empty.
    Q_PROPERTY(QString editText READ editText NOTIFY editValueChanged)
    Q_PROPERTY(int min READ min NOTIFY rangeChanged)
    Q_PROPERTY(int max READ max NOTIFY rangeChanged)
    Q_PROPERTY(QVariantList marks READ marksList NOTIFY rangeChanged)
    // The selected level's colour, or the slider's own when there is none.
    Q_PROPERTY(QString selectedColor READ selectedColor NOTIFY selectedColorChanged)

public:
    static constexpr const char *noLevelColor = "#0066FF";

    explicit DpiScreenModel(QObject *parent = nullptr);
    ~DpiScreenModel() override;

    DeviceSession *session() const { return m_session; }
    void setSession(DeviceSession *session);

    const QList<DpiLevel> &levels() const { return m_levels; }
    QVariantList levelsList() const;
    int levelCount() const { return int(m_levels.size()); }
    const DpiRange &range() const { return m_range; }
    int count() const { return m_count; }
    int selected() const { return m_selected; }
    int sliderValue() const { return m_sliderValue; }
    double editValue() const { return m_editValue; }
    QString editText() const;
    int min() const { return m_range.min; }
    int max() const { return m_range.max; }
    QList<int> marks() const { return m_marks; }
    QVariantList marksList() const;
    QString selectedColor() const;

    DpiLevelToast &levelToast() const { return *m_toast; }

    Q_INVOKABLE void selectLevel(int position);
    Q_INVOKABLE void dragSlider(int value);
    Q_INVOKABLE void releaseSlider(int value);
    // The selected box's text as typed; not a number when empty.
    Q_INVOKABLE void typeValue(const QString &text);
    // Enter released in the box, or the box losing the focus.
    Q_INVOKABLE void commitEdit();
    Q_INVOKABLE void commitValue(double value);
    Q_INVOKABLE void restoreDefaults();

signals:
    void sessionChanged();
    void levelsChanged();
    void countChanged();
    void selectedChanged();
    void sliderValueChanged();
    void editValueChanged();
    void rangeChanged();
    void selectedColorChanged();

private:
    void takeModelLevels();
    void scheduleSync();
    void syncFromBlock();
    void followMouseLevel();
    void reinstallToast();
    void writeDpiConfig(const MouseConfig &config);
    const std::optional<MouseConfig> *sessionBlock() const;

    void setLevels(const QList<DpiLevel> &levels);
    void setRange(const DpiRange &range);
    void setCount(int count);
    void setSelected(int selected);
    // Slider and edit value together.
    void showValue(int value);

    QPointer<DeviceSession> m_session;
    QList<DpiLevel> m_levels;
    DpiRange m_range;
    QList<int> m_marks;
    int m_count = 6;
    int m_selected = 2;
    int m_sliderValue = 2400;
    double m_editValue = 2400;
    // What the user typed, shown as typed (a trailing point, leading zeros)
    // until the next operation sets the value.
    std::optional<QString> m_typedText;
    bool m_syncQueued = false;
    DpiLevelToast *m_toast;
};

} // namespace pelmar
