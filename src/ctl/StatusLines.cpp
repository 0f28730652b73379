/*
 * Builds the connection and battery lines, with their variable words translated by the caller's
 * function.
 */
#include "StatusLines.h"

#include "device/link/ConnectedMouse.h"

namespace pelmar::ctl {

QString connectionLine(const QString &connectMode, const Translate &t)
{
    // Any mode other than wired is shown as the 2.4G connection.
    const bool wired = connectMode == connect_mode::wired;
    return QStringLiteral("Connection: %1").arg(t(wired ? QStringLiteral("wiredConnect") : QStringLiteral("2.4GConnect")));
}

QString batteryLine(int batteryValue, int chargeFlag, const Translate &t)
{
    // A value of 80 gives "Battery: 80%"; only a charge flag of 1 adds the bracketed word.
    return QStringLiteral("Battery: %1%%2")
        .arg(batteryValue)
        .arg(chargeFlag == 1 ? QStringLiteral(" (%1)").arg(t(QStringLiteral("charging"))) : QString());
}

} // namespace pelmar::ctl
