#pragma once

#include "device/hid/HidAccessCheck.h"

#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QTimer>

#include <functional>

namespace pelmar {

// The home screen's footer when a hidraw node of the mouse exists but cannot
// be opened: which device, why, and the commands that fix it, which the user
// copies (the program never runs them). Checked when the screen starts, on
// every listing of the home screen (plugs and unplugs), and every few seconds
// while a problem shows, since applying the udev rule changes the node's
// access without an arrival or removal.
class AccessDiagnosticModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool active READ isActive NOTIFY changed)
    // Localization key of the explanation; its placeholders are {{device}},
    // {{nodes}} and {{permissions}}.
    Q_PROPERTY(QString reasonKey READ reasonKey NOTIFY changed)
    Q_PROPERTY(QString device READ device NOTIFY changed)           // "Wireless USB MOUSE (a8a4:5a01)"
    Q_PROPERTY(QString nodes READ nodes NOTIFY changed)             // "/dev/hidraw3, /dev/hidraw4"
    Q_PROPERTY(QString permissions READ permissions NOTIFY changed) // "crw------- root:root, ACL none"
    Q_PROPERTY(QString commands READ commands NOTIFY changed)
    Q_PROPERTY(bool copied READ isCopied NOTIFY copiedChanged)
    // "Pelmar 1.3.1", the footer when all is well.
    Q_PROPERTY(QString versionLine READ versionLine CONSTANT)

public:
    using Check = std::function<HidAccessReport()>;
    static constexpr int recheckIntervalMs = 3000;

    explicit AccessDiagnosticModel(QObject *parent = nullptr);

    // Defaults to the host's (DeviceAccess); an empty check shows nothing.
    void setCheck(Check check);

    bool isActive() const { return !m_commands.isEmpty(); }
    QString reasonKey() const { return m_reasonKey; }
    QString device() const { return m_device; }
    QString nodes() const { return m_nodes; }
    QString permissions() const { return m_permissions; }
    QString commands() const { return m_commands; }
    bool isCopied() const { return m_copied; }
    QString versionLine() const;
    bool isRecheckRunning() const { return m_recheck.isActive(); }
    void setRecheckInterval(int ms) { m_recheck.setInterval(ms); }

    Q_INVOKABLE void refresh();
    // Puts the commands on the clipboard.
    Q_INVOKABLE void copyCommands();

    void classBegin() override {}
    void componentComplete() override { refresh(); }

signals:
    void changed();
    void copiedChanged();

private:
    void setCopied(bool copied);

    Check m_check;
    bool m_checkSet = false;
    QTimer m_recheck;
    QString m_reasonKey;
    QString m_device;
    QString m_nodes;
    QString m_permissions;
    QString m_commands;
    bool m_copied = false;
};

} // namespace pelmar
