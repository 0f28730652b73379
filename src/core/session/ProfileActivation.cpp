#include "session/ProfileActivation.h"

#include "session/DeviceSession.h"

#include <QPointer>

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
    // Until the mouse has taken it whole, the next connect sends it again.
    store.setActiveProfileUnsent(true);
    const QPointer<DeviceSession> alive(&session);
    const DeviceSession::ProfileSent sent = co_await session.loadCustomProfileAndWait(store.profiles().at(index));
    if (!alive)
        co_return false;
    if (sent == DeviceSession::ProfileSent::Taken)
        session.profile()->setActiveProfileUnsent(false);
    co_return sent == DeviceSession::ProfileSent::Taken;
}

} // namespace pelmar::profile_activation
