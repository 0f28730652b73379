#pragma once

#include "device/hid/HidBackend.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

namespace pelmar {

class CommandChannel;
class DeviceLinkContext;
class HidRegistry;

// Keeps an eye on the batteries of the granted mice that are plugged in, for
// the tray, whether or not a settings page is open and whether or not the
// window is shown.
//
// Each mouse is asked for its battery state once per query interval, through
// its address's ordered command channel, and only while no flow runs on that
// address and no command is under way there; a mouse skipped for that is
// asked again after the retry interval. The answer, and every battery report
// the mouse sends of its own accord, is read off the device's input reports
// directly: the watch never makes a ConnectedMouse, so it neither takes the
// report decoder from a settings page nor touches its listeners.
//
// At lowLevel percent or below, not charging, lowBattery() is emitted once;
// it fires again only after the mouse was seen charging or above lowLevel.
class BatteryWatch : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultQueryInterval = std::chrono::minutes(5);
    static constexpr std::chrono::milliseconds defaultRetryInterval = std::chrono::seconds(10);
    static constexpr int lowLevel = 10; // percent

    struct Mouse
    {
        QString address;
        QString name;
        // Percent; nothing until the mouse has told (a level of 0 tells nothing).
        std::optional<int> level;
        bool charging = false;
    };

    BatteryWatch(HidRegistry &registry, DeviceLinkContext &link, QObject *parent = nullptr);
    ~BatteryWatch() override;

    void setQueryInterval(std::chrono::milliseconds interval);
    void setRetryInterval(std::chrono::milliseconds interval);

    // Lists the mice, asks each at once and follows plugging and unplugging.
    void start();
    // Lists the mice again (a mouse granted since appears and is asked at once).
    void refresh();

    // The watched mice in the backend's order.
    QList<Mouse> mice() const;

signals:
    // The list of mice or a level or charging state changed.
    void changed();
    void lowBattery(const QString &name, int level);

private:
    struct Watched;

    Watched *find(const QString &address);
    void markAllDue();
    void queryDue();
    QCoro::Task<> query(QString address, std::shared_ptr<CommandChannel> channel);
    void onReport(const QString &address, const QByteArray &data);
    void updateBattery(Watched &mouse, int level, bool charging);

    HidRegistry &m_registry;
    DeviceLinkContext &m_link;
    QList<std::shared_ptr<Watched>> m_mice;
    QTimer m_queryTimer;
    QTimer m_retryTimer;
    bool m_started = false;
};

} // namespace pelmar
