#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

namespace pelmar {

// The one-shot timer that waits for the focus to stay put, made replaceable
// so that tests decide when the time has passed.
class FollowerTimer : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    // Starts over: an earlier start no longer fires.
    virtual void start(std::chrono::milliseconds interval) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

signals:
    void timeout();
};

// The timer of the event loop.
class EventLoopFollowerTimer : public FollowerTimer
{
    Q_OBJECT

public:
    explicit EventLoopFollowerTimer(QObject *parent = nullptr)
        : FollowerTimer(parent)
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &FollowerTimer::timeout);
    }
    void start(std::chrono::milliseconds interval) override { m_timer.start(interval); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

} // namespace pelmar
