#pragma once

// Report descriptors of the interfaces the program meets, as the kernel
// hands them over: the mouse's configuration interface, the boot interfaces
// of a mouse and a keyboard, and vendor-defined interfaces that are not the
// mouse's.

#include <QByteArray>

#include <initializer_list>

namespace pelmar::test::descriptors {

inline QByteArray bytes(std::initializer_list<quint8> values)
{
    QByteArray result;
    for (quint8 v : values)
        result.append(char(v));
    return result;
}

// A boot-protocol mouse: three buttons and X/Y in a physical collection.
inline const QByteArray bootMouse = bytes({
    0x05, 0x01, // Usage Page (Generic Desktop)
    0x09, 0x02, // Usage (Mouse)
    0xA1, 0x01, // Collection (Application)
    0x09, 0x01, //   Usage (Pointer)
    0xA1, 0x00, //   Collection (Physical)
    0x05, 0x09, //     Usage Page (Button)
    0x19, 0x01, //     Usage Minimum (1)
    0x29, 0x03, //     Usage Maximum (3)
    0x15, 0x00, //     Logical Minimum (0)
    0x25, 0x01, //     Logical Maximum (1)
    0x95, 0x03, //     Report Count (3)
    0x75, 0x01, //     Report Size (1)
    0x81, 0x02, //     Input (Data, Var, Abs)
    0x95, 0x01, //     Report Count (1)
    0x75, 0x05, //     Report Size (5)
    0x81, 0x01, //     Input (Const)
    0x05, 0x01, //     Usage Page (Generic Desktop)
    0x09, 0x30, //     Usage (X)
    0x09, 0x31, //     Usage (Y)
    0x15, 0x81, //     Logical Minimum (-127)
    0x25, 0x7F, //     Logical Maximum (127)
    0x75, 0x08, //     Report Size (8)
    0x95, 0x02, //     Report Count (2)
    0x81, 0x06, //     Input (Data, Var, Rel)
    0xC0,       //   End Collection
    0xC0,       // End Collection
});

// A boot-protocol keyboard: modifiers, reserved byte, LEDs, six key slots.
inline const QByteArray bootKeyboard = bytes({
    0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, // Generic Desktop / Keyboard, Application
    0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7, // Keyboard page, modifiers E0..E7
    0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02,
    0x95, 0x01, 0x75, 0x08, 0x81, 0x01, // reserved byte
    0x95, 0x05, 0x75, 0x01, 0x05, 0x08, 0x19, 0x01, 0x29, 0x05, 0x91, 0x02, // LEDs
    0x95, 0x01, 0x75, 0x03, 0x91, 0x01,
    0x95, 0x06, 0x75, 0x08, 0x15, 0x00, 0x25, 0x65, // key array
    0x05, 0x07, 0x19, 0x00, 0x29, 0x65, 0x81, 0x00,
    0xC0,
});

// The mouse's configuration interface: 64 bytes in, 64 bytes out, no report IDs.
inline const QByteArray vendorConfig = bytes({
    0x06, 0x01, 0xFF, // Usage Page (0xFF01)
    0x09, 0x10,       // Usage (0x10)
    0xA1, 0x01,       // Collection (Application)
    0x09, 0x10,       //   Usage (0x10)
    0x15, 0x00,       //   Logical Minimum (0)
    0x26, 0xFF, 0x00, //   Logical Maximum (255)
    0x75, 0x08,       //   Report Size (8)
    0x95, 0x40,       //   Report Count (64)
    0x81, 0x02,       //   Input (Data, Var, Abs)
    0x09, 0x10,       //   Usage (0x10)
    0x95, 0x40,       //   Report Count (64)
    0x91, 0x02,       //   Output (Data, Var, Abs)
    0xC0,             // End Collection
});

// A vendor-defined interface of the mouse's usage page with another usage.
inline const QByteArray vendorOtherUsage = bytes({
    0x06, 0x01, 0xFF, // Usage Page (0xFF01)
    0x09, 0x01,       // Usage (0x01)
    0xA1, 0x01,       // Collection (Application)
    0x09, 0x01,       //   Usage (0x01)
    0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x20,
    0x81, 0x02,       //   Input (Data, Var, Abs)
    0xC0,             // End Collection
});

} // namespace pelmar::test::descriptors
