/*
 * Keeps the listeners wrapped by the constructor so that the destructor can pass the same ones to
 * off(). Each subscription asks for monitoring to start, while stopping waits until the count is
 * back at zero.
 */
#include "components/MonitorSubscription.h"

namespace pelmar {

MonitorSubscription::MonitorSubscription(HidMonitor::Callback onConnect, HidMonitor::Callback onRemove)
    : m_connect(HidMonitor::listener(std::move(onConnect)))
    , m_remove(HidMonitor::listener(std::move(onRemove)))
{
    ++s_active;
    HidMonitor::startMonitoring();
    HidMonitor::on(HidMonitor::connectEvent, m_connect);
    HidMonitor::on(HidMonitor::removeEvent, m_remove);
}

MonitorSubscription::~MonitorSubscription()
{
    HidMonitor::off(HidMonitor::connectEvent, m_connect);
    HidMonitor::off(HidMonitor::removeEvent, m_remove);
    if (--s_active == 0)
        HidMonitor::stopMonitoring();
}

} // namespace pelmar
