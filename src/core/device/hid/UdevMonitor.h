#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;
struct udev;
struct udev_monitor;

namespace pelmar {

// Reports device nodes of one udev subsystem as they appear and disappear.
// Event driven: the monitor's socket wakes the main loop, nothing polls.
class UdevMonitor : public QObject
{
    Q_OBJECT

public:
    explicit UdevMonitor(const QString &subsystem, QObject *parent = nullptr);
    ~UdevMonitor() override;

    bool isActive() const { return m_notifier != nullptr; }

signals:
    void added(const QString &deviceNode);
    void removed(const QString &deviceNode);

private:
    void readEvents();

    udev *m_udev = nullptr;
    udev_monitor *m_monitor = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace pelmar
