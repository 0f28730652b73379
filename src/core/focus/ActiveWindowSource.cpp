#include "focus/ActiveWindowSource.h"

namespace pelmar {

void ActiveWindowSource::report(const ActiveWindow &window)
{
    if (window == m_current)
        return;
    m_current = window;
    emit activeWindowChanged(window);
}

} // namespace pelmar
