#include "focus/ActiveWindowSource.h"

#include <algorithm>

namespace pelmar {

QCoro::Task<QList<ActiveWindow>> ActiveWindowSource::openWindows()
{
    co_return QList<ActiveWindow>{};
}

void ActiveWindowSource::addApplication(QList<ActiveWindow> &applications, const ActiveWindow &window)
{
    if (window.executable.isEmpty() && window.windowClass.isEmpty())
        return;
    const bool known = std::any_of(applications.cbegin(), applications.cend(), [&](const ActiveWindow &other) {
        return other.executable == window.executable && other.windowClass == window.windowClass;
    });
    if (!known)
        applications.append(window);
}

void ActiveWindowSource::report(const ActiveWindow &window)
{
    if (window == m_current)
        return;
    m_current = window;
    emit activeWindowChanged(window);
}

} // namespace pelmar
