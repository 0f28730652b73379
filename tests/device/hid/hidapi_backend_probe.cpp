// Constructs the real HID backend and exits. The test runs it with
// PELMAR_NO_REAL_HID set and expects it to abort before touching any device.
#include "device/hid/HidapiBackend.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    pelmar::HidapiBackend backend;
    return 0;
}
