#pragma once

#include <QObject>

namespace pelmar {

// Tells when a device address falls idle (CommandChannel::isIdle): its last
// queued command has ended and no flow is marked any more. Work that must not
// come between a flow's commands waits for this instead of looking again and
// again.
class IdleNotifier : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    // Sent as the address falls idle, from inside whatever ended last (the
    // drain loop or a flow's mark): a receiver that sends commands connects
    // queued, so that it starts from the event loop.
    void becameIdle();
};

} // namespace pelmar
