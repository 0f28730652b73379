#pragma once

#include "keys/PhysicalKeyCodes.h"

#include <QString>

namespace pelmar {

// What the running platform's key events carry as native scan codes.
NativeScanCodes platformScanCodes();

// The keyboard event code of a key event: from its scan code where the
// platform gives one, else from its Qt::Key for keys that sit in the same
// place on every layout. A Shift of unknown side is "ShiftRight".
QString keyEventCode(int qtKey, quint32 nativeScanCode, NativeScanCodes scanCodes);

} // namespace pelmar
