#pragma once

#include "focus/ActiveWindow.h"
#include "focus/FollowerTimer.h"
#include "session/Profile.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace pelmar {

class ActiveWindowSource;
class MouseSessions;

// Switches each plugged-in mouse to the profile linked to the application in
// front, and back to the profile the user chose by hand when an application
// without a link comes to the front.
//
// - The focus must stay on a window for `dwell` before anything happens, so
//   Alt+Tab through several windows activates at most the last one.
// - One activation at a time: a window that comes to the front meanwhile is
//   dealt with after it, and only the newest such window.
// - Nothing is written to a mouse whose wanted profile is active already.
// - A mouse plugged in while a linked application is in front gets its
//   profile once it is listed.
// - The profile active when no automatic switch is in effect, or chosen since
//   one was made (panel, tray, pelmarctl), is the one chosen by hand.
// - Pelmar's own window changes nothing: the user comes to it to look at the
//   profile that is in use.
class ProfileFollower : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool paused READ isPaused WRITE setPaused NOTIFY pausedChanged)

public:
    static constexpr std::chrono::milliseconds dwell{300};

    // `source` and `mice` must outlive the follower. Without a timer, the
    // event loop's.
    ProfileFollower(ActiveWindowSource &source, MouseSessions &mice, std::unique_ptr<FollowerTimer> timer = {},
                    QObject *parent = nullptr);
    ~ProfileFollower() override;

    // Follows the source and the mice from now on.
    void start();

    bool isPaused() const { return m_paused; }
    // While paused nothing is switched; resuming looks at the window in front.
    void setPaused(bool paused);

    // Whether an activation is under way or waiting.
    bool isBusy() const { return m_running || m_wanted.has_value(); }
    // The position of the profile linked to `window` in `profiles`, or -1.
    static int linkedProfile(const QList<Profile> &profiles, const ActiveWindow &window);

    // The process whose windows change nothing (Pelmar's own).
    void setOwnProcess(qint64 pid) { m_ownPid = pid; }

signals:
    void pausedChanged();
    // An automatic activation has finished (ok: the mouse took the profile).
    void switched(const QString &deviceName, int index, bool ok);
    // No activation is under way or waiting any more.
    void settled();

private:
    struct DeviceState
    {
        int handChosen = -1; // the profile the user chose
        int automatic = -1;  // the profile this follower activated, while in effect
    };

    void onWindowChanged(const ActiveWindow &window);
    void want(const ActiveWindow &window);
    QCoro::Task<> run();
    // The profile `deviceName` should have for `window`; -1 for no change.
    int target(const QString &deviceName, const QList<Profile> &profiles, const ActiveWindow &window);

    ActiveWindowSource &m_source;
    MouseSessions &m_mice;
    std::unique_ptr<FollowerTimer> m_timer;
    std::optional<ActiveWindow> m_wanted;
    QHash<QString, DeviceState> m_devices; // by device name
    qint64 m_ownPid = 0;
    bool m_paused = false;
    bool m_running = false;
    bool m_started = false;
};

} // namespace pelmar
