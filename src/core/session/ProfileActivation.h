#pragma once

#include "session/Profile.h"

#include <QCoro/QCoroTask>

#include <QList>

namespace pelmar {

class DeviceSession;

// Choosing a profile, the one way every caller does it: the profiles panel,
// the tray, pelmarctl and the automatic switching. Kept in one place so that
// what "the active profile" is and what activating writes can change here
// alone.
namespace profile_activation {

// The position of the active profile in `profiles`; -1 when none is active.
int activeIndex(const QList<Profile> &profiles);

// Makes the profile at `index` the session's current and active one and
// sends its buttons, then its settings, to the mouse; finishes when the mouse
// has taken both. False when the position is out of range, the profile
// cannot be loaded, or the mouse did not take it (it is then sent again when
// the mouse next connects).
QCoro::Task<bool> activate(DeviceSession &session, int index);

} // namespace profile_activation
} // namespace pelmar
