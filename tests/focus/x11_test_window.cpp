// A client window for the X11 tests: `x11_test_window CLASS` maps one window
// whose WM_CLASS is CLASS and whose _NET_WM_PID is this process, prints its
// window ID on standard output and stays until it is killed. Copied under
// several file names, it plays several applications.
//
// With `--late` after the class, the window is mapped without _NET_WM_PID,
// as some toolkits and games do, and takes commands from standard input, one
// a line: "pid" sets _NET_WM_PID, "class NAME" sets WM_CLASS anew. Each is
// answered with "done" once the X server has it.
#include <xcb/xcb.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

// Instance in lower case, then the class, as toolkits set it.
void setClass(xcb_connection_t *connection, xcb_window_t window, const std::string &className)
{
    std::string instance = className;
    for (char &c : instance)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    const std::string wmClass = instance + '\0' + className + '\0';
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        uint32_t(wmClass.size()), wmClass.data());
}

void setPid(xcb_connection_t *connection, xcb_window_t window)
{
    const uint32_t pid = uint32_t(getpid());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom(connection, "_NET_WM_PID"), XCB_ATOM_CARDINAL,
                        32, 1, &pid);
}

// A round trip: the server has dealt with every request sent before it.
void sync(xcb_connection_t *connection)
{
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// Carries out the commands of standard input until it closes.
void followCommands(xcb_connection_t *connection, xcb_window_t window)
{
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {xcb_get_file_descriptor(connection), POLLIN, 0}};
    char line[256];
    for (;;) {
        if (poll(fds, 2, -1) < 0)
            return;
        if (fds[1].revents != 0) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(connection))
                std::free(event);
            if (xcb_connection_has_error(connection))
                return;
        }
        if (fds[0].revents == 0)
            continue;
        if (!std::fgets(line, sizeof line, stdin))
            return;
        std::string command(line);
        while (!command.empty() && (command.back() == '\n' || command.back() == '\r'))
            command.pop_back();
        if (command == "pid")
            setPid(connection, window);
        else if (command.rfind("class ", 0) == 0)
            setClass(connection, window, command.substr(6));
        sync(connection);
        std::printf("done\n");
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char **argv)
{
    const bool late = argc == 3 && std::strcmp(argv[2], "--late") == 0;
    if (argc != 2 && !late) {
        std::fprintf(stderr, "usage: %s CLASS [--late]\n", argv[0]);
        return 2;
    }
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    const uint32_t values[] = {screen->white_pixel};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 200, 150, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);

    const std::string className = argv[1];
    setClass(connection, window, className);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        uint32_t(className.size()), className.data());
    if (!late)
        setPid(connection, window);
    xcb_map_window(connection, window);
    xcb_flush(connection);
    std::printf("%u\n", window);
    std::fflush(stdout);

    if (late) {
        followCommands(connection, window);
        return 0;
    }
    while (xcb_generic_event_t *event = xcb_wait_for_event(connection))
        std::free(event);
    return 0;
}
