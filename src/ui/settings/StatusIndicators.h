#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantMap>

namespace pelmar {

// What an indicator of the settings page's status area shows: an icon under
// the interface's image folder and a localisation key with its values.
struct IndicatorState
{
    QString icon; // e.g. "/svgs/battery_50.svg"
    QString textKey;
    QVariantMap values;
    friend bool operator==(const IndicatorState &, const IndicatorState &) = default;
};

// The battery and connection-mode indicators of the settings page, decided
// from the session's battery level, charging flag and connection mode.
class StatusIndicators : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // The session's connection mode while on the cable.
    static inline const QString wiredMode = QStringLiteral("有线连接");

    using QObject::QObject;

    static IndicatorState battery(int battery, int chargeFlag, const QString &connectMode);
    static IndicatorState connectionMode(const QString &connectMode);

    // QML forms: { icon, textKey, values }.
    Q_INVOKABLE QVariantMap batteryIndicator(int battery, int chargeFlag,
                                             const QString &connectMode) const;
    Q_INVOKABLE QVariantMap connectionModeIndicator(const QString &connectMode) const;
};

} // namespace pelmar
