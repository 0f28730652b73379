#pragma once

#include "router/Router.h"
#include "session/DeviceSession.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantMap>

#include <memory>

namespace pelmar {

class MonitorSubscription;

// The logic of the settings page: reads the device name from the address,
// owns the page's DeviceSession and connects it once at start, reconnects on
// every HID arrival, and goes back in the history on any HID removal.
//
// The page shows nothing until the session is connected; a failed start-up
// connection leaves it blank until a device arrives.
class SettingsPageModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(pelmar::Router *router READ router WRITE setRouter NOTIFY routerChanged)
    Q_PROPERTY(bool addressRead READ addressRead NOTIFY addressReadChanged)
    Q_PROPERTY(QString productName READ productName NOTIFY addressReadChanged)
    Q_PROPERTY(pelmar::DeviceSession *session READ session CONSTANT)
    Q_PROPERTY(bool startupConnecting READ isStartupConnecting NOTIFY startupConnectingChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY displayNameChanged)

public:
    // The tab keys, in their order on the page.
    static const QStringList tabKeys;

    explicit SettingsPageModel(QObject *parent = nullptr);
    ~SettingsPageModel() override;

    Router *router() const { return m_router; }
    void setRouter(Router *router);
    bool addressRead() const { return m_addressRead; }
    QString productName() const { return m_productName; }
    DeviceSession *session() const { return m_session; }
    bool isStartupConnecting() const { return m_startupConnecting; }
    QString displayName() const;

    // The start sequence. Once only; QML runs it when the page is complete.
    Q_INVOKABLE void start();
    // The back arrow and title: one step back; the session goes with the page.
    Q_INVOKABLE void back();
    Q_INVOKABLE void selectTab(const QString &key);

    // For an embedding host: { battery, wired, charge, online } of the
    // page's latest state.
    Q_INVOKABLE QVariantMap getBatteryAndWired() const;

    void classBegin() override {}
    void componentComplete() override { start(); }

signals:
    void routerChanged();
    void addressReadChanged();
    void startupConnectingChanged();
    void displayNameChanged();

private:
    QCoro::Task<> startupConnection(QString productName);
    void onDeviceRemoved();
    void onDeviceArrived();
    void setStartupConnecting(bool connecting);
    // The name an embedding parent window publishes; there is none.
    static QString parentDeviceName() { return {}; }

    QPointer<Router> m_router;
    DeviceSession *m_session = nullptr;
    std::unique_ptr<MonitorSubscription> m_monitor;
    QString m_productName;
    bool m_addressRead = false;
    bool m_startupConnecting = false;
    bool m_started = false;
    // The page leaves once: further removals (or clicks) while it is on its
    // way out must not take the history back a second step.
    bool m_leaving = false;
};

} // namespace pelmar
