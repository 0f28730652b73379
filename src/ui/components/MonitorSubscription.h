#pragma once

#include "device/hid/HidMonitor.h"

namespace pelmar {

// A screen's listeners on the HID monitor, for as long as the screen lives.
//
// The monitor's on/off switch is global. A page object goes away only after
// the next page has started, so switching the monitor off whenever a page
// goes would silence the page that is already shown. The switch is therefore
// turned off only when the last screen holding a subscription goes.
class MonitorSubscription
{
public:
    MonitorSubscription(HidMonitor::Callback onConnect, HidMonitor::Callback onRemove);
    ~MonitorSubscription();
    MonitorSubscription(const MonitorSubscription &) = delete;
    MonitorSubscription &operator=(const MonitorSubscription &) = delete;

    static int activeCount() { return s_active; }

private:
    HidMonitor::Listener m_connect;
    HidMonitor::Listener m_remove;
    static inline int s_active = 0;
};

} // namespace pelmar
