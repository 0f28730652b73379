// pelmar-hid-classify SYSFS_HIDRAW_DIR
//
// Run by the udev rule 70-pelmar.rules (IMPORT{program}) for a hidraw node of
// one of the mouse's vendors, with the node's folder in sysfs. Prints
// PELMAR_MOUSE_CONFIG=1 when the node carries the mouse's configuration
// interface, judged from its report descriptor by the test the program itself
// uses to find the mouse, and PELMAR_MOUSE_CONFIG=0 for every other interface
// (the mouse's boot interface, a keyboard of the same vendor). Prints nothing
// and exits 1 when the node's HID device cannot be read, so udev imports
// nothing and the rule opens nothing.
#include "device/hid/HidrawSysfsDevice.h"

#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: pelmar-hid-classify /sys/DEVPATH_OF_A_HIDRAW_NODE\n");
        return 2;
    }
    const auto device = pelmar::HidrawSysfsDevice::read(QFile::decodeName(argv[1]));
    if (!device) {
        std::fprintf(stderr, "pelmar-hid-classify: %s: no HID device with a report descriptor\n", argv[1]);
        return 1;
    }
    std::printf("PELMAR_MOUSE_CONFIG=%d\n", device->isMouseConfigInterface() ? 1 : 0);
    return 0;
}
