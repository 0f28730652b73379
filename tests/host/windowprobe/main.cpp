// The window program as pelmar starts it, with a WindowProbe attached: the
// kernel tests (tests/kernel/hid_path_tests.py) drive it through standard
// input and follow it on standard output.
#include "WindowProbe.h"

#include "host/Host.h"
#include "host/HostMain.h"

int main(int argc, char *argv[])
{
    // Owned by the host: it goes with it, while the application object lives.
    return pelmar::hostMain(argc, argv, [](pelmar::Host &host) { new pelmar::WindowProbe(host, &host); });
}
