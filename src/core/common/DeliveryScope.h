#pragma once

#include <QList>

#include <functional>

namespace pelmar {

// The span in which one input report is handed to its listeners. A coroutine
// that the report lets go on (its reply has come) is resumed neither inside
// the listener that saw the reply, where the listeners after it would not have
// had the report yet, nor from a later pass of the event loop, where reports
// that came after the reply could overtake it. It resumes as the scope ends:
// after every listener and before the next report.
//
// Scopes nest; work deferred inside one runs when the innermost open scope
// ends, and work that deferred work defers in turn runs in the same ending.
class DeliveryScope
{
public:
    DeliveryScope();
    ~DeliveryScope();
    DeliveryScope(const DeliveryScope &) = delete;
    DeliveryScope &operator=(const DeliveryScope &) = delete;

    // Queues `work` on the innermost scope open on this thread. Returns false,
    // and keeps nothing, when no scope is open.
    static bool defer(std::function<void()> work);

private:
    DeliveryScope *m_outer;
    QList<std::function<void()>> m_deferred;
};

} // namespace pelmar
