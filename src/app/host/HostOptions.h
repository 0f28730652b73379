#pragma once

#include "host/RendererChoice.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace pelmar {

// The command line of the pelmar executable. Parsed before any application
// object exists, so that --help and --version also work without a display.
struct HostOptions
{
    // Run on the simulated mouse instead of real devices.
    bool demo = false;
    // The simulated model of the demo (--demo=NAME, a simulated mouse preset);
    // empty for the standard mouse on its receiver and cable.
    QString demoModel;
    // --hidden: start in the tray, without showing the window (the autostart
    // entry starts the program this way). Shown anyway when there is no tray.
    bool hidden = false;
    // --renderer, else PELMAR_RENDERER: forces the scene graph; unset means
    // chosen by what the machine has.
    std::optional<Renderer> renderer;
    // Set when the command line only asked for help or the version, or was
    // wrong: the text is printed and the program ends with this status.
    std::optional<int> exitCode;

    static HostOptions parse(const QStringList &arguments);
};

} // namespace pelmar
