#pragma once

#include <functional>

namespace pelmar {

class Host;

// The window program from start to end: the options, the application object,
// the single-instance check, the window, its set-up step after the first
// frame, then the event loop; returns the exit status. `attach`, when given,
// runs once the window exists and before the event loop: a program built
// around the same window (the kernel tests' probe) watches and drives it from
// there, so it starts exactly as pelmar does.
int hostMain(int argc, char *argv[], const std::function<void(Host &)> &attach = {});

} // namespace pelmar
