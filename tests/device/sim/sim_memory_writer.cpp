// Child process for the two-writer test: drives the simulated mouse stored in
// the given file with `count` writes of one kind, as a second program using
// the same simulated mouse would.
//   sim_memory_writer FILE settings|buttons COUNT
#include "FirmwareRig.h"

#include "device/sim/MouseFirmware.h"

#include <QCoreApplication>

#include <cstdio>

using namespace pelmar::sim;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 3)
        return 2;
    MouseFirmware firmware(SimulatedMousePreset::cable());
    QString error;
    if (!firmware.attachStorage(args[0], &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const bool settings = args[1] == QLatin1String("settings");
    const int count = args[2].toInt();
    for (int i = 1; i <= count; ++i) {
        if (settings) {
            SettingsFrame frame;
            frame.dpi[0] = 1000 + i;
            firmware.receiveFrame(frame.data());
        } else {
            QByteArray frame = fromFrame({0, 85, 9, 165, 34, 44, 0, 0, 0});
            frame.replace(8, buttonTableSize, QByteArray(buttonTableSize, char(i & 0xFF)));
            firmware.receiveFrame(frame);
        }
    }
    return firmware.protocolErrors().isEmpty() ? 0 : 1;
}
