// The decoder of the reports the mouse sends of its own accord (and of every
// reply, which passes through the same decoder).
#include "FuzzSupport.h"

#include "device/link/DeviceReport.h"

#include <QDebug>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    pelmar::fuzz::ensureApplication();
    const QByteArray report = pelmar::fuzz::bytesOf(data, size);
    const std::optional<pelmar::DeviceReport> decoded = pelmar::decodeDeviceReport(report);
    if (!decoded)
        return 0;
    // A decoded report always has its listener and prints.
    FUZZ_CHECK(!pelmar::listenerName(*decoded).isEmpty());
    QString text;
    QDebug(&text) << *decoded;
    FUZZ_CHECK(text.startsWith(QLatin1Char('{')));
    // Decoding looks only at the bytes it reads: more bytes after them change nothing.
    FUZZ_CHECK(pelmar::decodeDeviceReport(report + QByteArray(8, '\x7f')) == decoded);
    return 0;
}
