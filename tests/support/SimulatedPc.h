#pragma once

#include "device/hid/HidRegistry.h"
#include "device/link/DeviceLinkContext.h"
#include "device/sim/SimulatedBackend.h"
#include "i18n/LanguageService.h"
#include "storage/KeyValueStore.h"

#include <QTemporaryDir>

namespace pelmar::test {

// The program's device and storage layers over simulated mice, with an empty
// data folder of its own. There is no tray, so a language change always
// goes through.
struct SimulatedPc
{
    QTemporaryDir dir;
    sim::SimulatedBackend backend;
    KeyValueStore storage{dir.path()};
    HidRegistry registry{backend, storage};
    DeviceLinkContext link{registry};
    LanguageService i18n{storage};

    SimulatedPc() { i18n.setTrayLanguageCommand([](const QString &) { return true; }); }
};

} // namespace pelmar::test
