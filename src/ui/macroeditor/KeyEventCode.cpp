/*
 * Names the key behind a key event, trying the native scan code first and the Qt key second; the
 * platform plugin's name decides how scan codes are read.
 */
#include "macroeditor/KeyEventCode.h"

#include <QGuiApplication>

namespace pelmar {

NativeScanCodes platformScanCodes()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland")))
        return NativeScanCodes::XKeycode;
    if (platform == QLatin1String("windows"))
        return NativeScanCodes::WindowsSet1;
    return NativeScanCodes::None;
}

QString keyEventCode(int qtKey, quint32 nativeScanCode, NativeScanCodes scanCodes)
{
    QString code = keyCodeFromNativeScanCode(scanCodes, nativeScanCode);
    if (code.isEmpty())
        code = keyCodeFromQtKey(qtKey);
    // Reached when both lookups found nothing; other such keys keep the empty code.
    if (code.isEmpty() && qtKey == Qt::Key_Shift)
        code = QStringLiteral("ShiftRight");
    return code;
}

} // namespace pelmar
