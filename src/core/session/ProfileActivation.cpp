#include "session/ProfileActivation.h"

#include "session/DeviceSession.h"

namespace pelmar::profile_activation {

int activeIndex(const QList<Profile> &profiles)
{
    return ProfileStore::activeIndexOf(profiles).value_or(-1);
}

QCoro::Task<bool> activate(DeviceSession &session, int index)
{
    ProfileStore &store = *session.profile();
    if (index < 0 || index >= store.count())
        co_return false;
    // Checked first, so that a profile the mouse cannot take is not left
    // marked active.
    if (!store.profiles().at(index).isSendable())
        co_return false;
    session.setProfileIndex(index);
    store.activeProfile(index);
    co_return co_await session.sendActiveProfile() == DeviceSession::ProfileSent::Taken;
}

} // namespace pelmar::profile_activation
