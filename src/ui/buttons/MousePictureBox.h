#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QVariantMap>

namespace pelmar {

// The box that holds the top view of the mouse on the button screen, and
// where the picture sits in it. Families differ in size; the picture is the
// same file for every model, stretched to the given size.
struct MousePictureBox {
    QString style;  // the family's style name
    QSize size;     // the box
    QRect picture;  // the picture, relative to the box

    // First family whose mark the device name contains; the K8 box otherwise.
    static MousePictureBox forDevice(const QString &deviceName);

    // { style, width, height, pictureX, pictureY, pictureWidth, pictureHeight }
    QVariantMap toVariantMap() const;

    bool operator==(const MousePictureBox &) const = default;
};

} // namespace pelmar
