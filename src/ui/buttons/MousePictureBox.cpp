/*
 * Picks the box and picture geometry for a mouse by searching its device name for a family mark,
 * and flattens the result into a map that QML can read.
 */
#include "buttons/MousePictureBox.h"

#include <array>

namespace pelmar {

namespace {

struct Family {
    const char *mark; // part of the device name
    MousePictureBox box;
};

const MousePictureBox k8Box{QStringLiteral("k8_mouse_box"), {252, 476}, {4, 6, 250, 452}};

// Each picture is x, y, width, height: for N5 it starts at 5, 28 and is 270 wide and 447 high. The
// order matters if a name holds two marks, as the earlier entry wins.
const std::array<Family, 3> families = {{
    {"N5", {QStringLiteral("n5_mouse_box"), {280, 477}, {5, 28, 270, 447}}},
    {"Z9s", {QStringLiteral("Z9s_mouse_box"), {252, 476}, {4, 6, 252, 476}}},
    {"K8 V2", {QStringLiteral("k8_v2_mouse_box"), {252, 476}, {4, 6, 250, 452}}},
}};

} // namespace

MousePictureBox MousePictureBox::forDevice(const QString &deviceName)
{
    for (const Family &family : families) {
        // The match is case-sensitive and may sit anywhere in the name.
        if (deviceName.contains(QLatin1String(family.mark)))
            return family.box;
    }
    return k8Box;
}

QVariantMap MousePictureBox::toVariantMap() const
{
    return {
        {QStringLiteral("style"), style},
        {QStringLiteral("width"), size.width()},
        {QStringLiteral("height"), size.height()},
        {QStringLiteral("pictureX"), picture.x()},
        {QStringLiteral("pictureY"), picture.y()},
        {QStringLiteral("pictureWidth"), picture.width()},
        {QStringLiteral("pictureHeight"), picture.height()},
    };
}

} // namespace pelmar
