#pragma once

#include <thread>

namespace pelmar {

// Fills Qt's font database on a thread of its own while the main thread goes
// on creating the window and loading the QML. Qt fills it on first use, which
// would otherwise be the first text the home screen lays out, on the main
// thread, in front of the first frame. The database's functions are
// thread-safe: a text laid out meanwhile waits for the filling to finish.
//
// Needs the application object; is over (the thread joined) when destroyed,
// so it must go before the application object does.
class FontWarmUp
{
public:
    FontWarmUp();
    ~FontWarmUp();

    FontWarmUp(const FontWarmUp &) = delete;
    FontWarmUp &operator=(const FontWarmUp &) = delete;

private:
    std::thread m_thread;
};

} // namespace pelmar
