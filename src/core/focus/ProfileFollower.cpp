#include "focus/ProfileFollower.h"

#include "focus/ActiveWindowSource.h"
#include "focus/FocusLogging.h"
#include "session/MouseSessions.h"
#include "session/ProfileActivation.h"

#include <QCoreApplication>
#include <QPointer>

namespace pelmar {

ProfileFollower::ProfileFollower(ActiveWindowSource &source, MouseSessions &mice, std::unique_ptr<FollowerTimer> timer,
                                 QObject *parent)
    : QObject(parent)
    , m_source(source)
    , m_mice(mice)
    , m_timer(timer ? std::move(timer) : std::make_unique<EventLoopFollowerTimer>())
    , m_ownPid(QCoreApplication::applicationPid())
{
    m_timer->setParent(nullptr);
    connect(m_timer.get(), &FollowerTimer::timeout, this, [this] { want(m_source.current()); });
}

ProfileFollower::~ProfileFollower() = default;

void ProfileFollower::start()
{
    if (m_started)
        return;
    m_started = true;
    connect(&m_source, &ActiveWindowSource::activeWindowChanged, this, &ProfileFollower::onWindowChanged);
    // A mouse that has just been listed is set for the window in front; the
    // others are already, so nothing is written to them.
    connect(&m_mice, &MouseSessions::miceChanged, this, [this] {
        if (!m_paused && !m_timer->isActive())
            want(m_source.current());
    });
    if (m_source.current().isKnown())
        onWindowChanged(m_source.current());
}

void ProfileFollower::setPaused(bool paused)
{
    if (m_paused == paused)
        return;
    m_paused = paused;
    qCInfo(lcFocus) << (paused ? "automatic profile switching paused" : "automatic profile switching resumed");
    if (paused) {
        m_timer->stop();
        m_wanted.reset();
    } else {
        want(m_source.current());
    }
    emit pausedChanged();
}

int ProfileFollower::linkedProfile(const QList<Profile> &profiles, const ActiveWindow &window)
{
    if (!window.isKnown())
        return -1;
    for (qsizetype i = 0; i < profiles.size(); ++i) {
        const AppLinks links = profiles.at(i).appLinks();
        for (const AppLink &link : links) {
            if (link.matches(window.identity()))
                return int(i);
        }
    }
    return -1;
}

void ProfileFollower::onWindowChanged(const ActiveWindow &)
{
    if (m_paused)
        return;
    // Every change starts the wait over: only a window that keeps the focus counts.
    m_timer->start(dwell);
}

void ProfileFollower::want(const ActiveWindow &window)
{
    if (m_paused || (m_ownPid > 0 && window.pid == m_ownPid))
        return;
    m_wanted = window;
    if (!m_running)
        run();
}

int ProfileFollower::target(const QString &deviceName, const QList<Profile> &profiles, const ActiveWindow &window)
{
    DeviceState &state = m_devices[deviceName];
    const int active = profile_activation::activeIndex(profiles);
    // No switch of ours in effect, or the user chose another profile since.
    if (state.automatic < 0 || active != state.automatic) {
        state.handChosen = active;
        state.automatic = -1;
    }
    const int linked = linkedProfile(profiles, window);
    const int wanted = linked >= 0 ? linked : state.handChosen;
    if (wanted < 0 || wanted >= profiles.size() || wanted == active)
        return -1;
    return wanted;
}

QCoro::Task<> ProfileFollower::run()
{
    QPointer<ProfileFollower> self(this);
    m_running = true;
    while (m_wanted) {
        const ActiveWindow window = *m_wanted;
        m_wanted.reset();
        const QList<MouseSessions::Mouse> mice = m_mice.mice();
        for (const MouseSessions::Mouse &mouse : mice) {
            const QList<Profile> profiles = m_mice.storedProfiles(mouse.deviceName);
            const int index = target(mouse.deviceName, profiles, window);
            if (index < 0)
                continue;
            const bool linked = linkedProfile(profiles, window) == index;
            qCInfo(lcFocus).noquote() << "switching" << mouse.deviceName << "to profile" << index << "for"
                                      << (window.executable.isEmpty() ? window.windowClass : window.executable);
            const bool ok = co_await m_mice.activate(mouse.address, index);
            if (!self)
                co_return;
            DeviceState &state = m_devices[mouse.deviceName];
            // Marked ours even when the mouse did not take it: the store may
            // already call it active, and it is not the user's choice.
            state.automatic = linked ? index : -1;
            emit switched(mouse.deviceName, index, ok);
            // A newer window decides for the mice not done yet.
            if (m_wanted)
                break;
        }
    }
    m_running = false;
    emit settled();
}

} // namespace pelmar
