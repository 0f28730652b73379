#include "common/DeliveryScope.h"

namespace pelmar {

namespace {
thread_local DeliveryScope *innermost = nullptr;
}

DeliveryScope::DeliveryScope()
    : m_outer(innermost)
{
    innermost = this;
}

DeliveryScope::~DeliveryScope()
{
    // Still the innermost while the work runs, so what it defers joins this
    // loop instead of waiting for the event loop.
    while (!m_deferred.isEmpty()) {
        const std::function<void()> work = m_deferred.takeFirst();
        work();
    }
    innermost = m_outer;
}

bool DeliveryScope::defer(std::function<void()> work)
{
    if (!innermost)
        return false;
    innermost->m_deferred.append(std::move(work));
    return true;
}

} // namespace pelmar
