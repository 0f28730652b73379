/*
 * Holds what the desktop sources share: an empty default window list, the merging of windows into
 * one entry per application, and the filter that drops repeated reports.
 */
#include "focus/ActiveWindowSource.h"

#include <algorithm>

namespace pelmar {

QCoro::Task<QList<ActiveWindow>> ActiveWindowSource::openWindows()
{
    co_return QList<ActiveWindow>{};
}

void ActiveWindowSource::addApplication(QList<ActiveWindow> &applications, const ActiveWindow &window)
{
    const ApplicationIdentity identity = window.identity();
    if (!identity.isKnown())
        return;
    const bool listed = std::any_of(applications.cbegin(), applications.cend(), [&](const ActiveWindow &other) {
        return other.identity().sameApplication(identity);
    });
    if (!listed)
        applications.append(window);
}

void ActiveWindowSource::report(const ActiveWindow &window)
{
    if (window == m_current)
        return;
    // Stored before the signal, so a slot that calls current() gets the new window.
    m_current = window;
    emit activeWindowChanged(window);
}

} // namespace pelmar
