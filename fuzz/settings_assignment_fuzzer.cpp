// The FIELD=VALUE arguments of `pelmarctl set`, one argument per input line.
// Whatever the parser accepts must make a settings write the mouse takes.
#include "FuzzSupport.h"

#include "SettingsAssignment.h"
#include "device/link/MouseProtocol.h"
#include "device/link/SettingsBlock.h"
#include "device/sim/MouseFirmware.h"

#include <QCoreApplication>

// Carries one input along the whole path of a settings change: parse, apply to the built-in
// settings, encode as a write frame, then read back from the simulated mouse. Input refused by the
// parser or while applying ends the run early.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    pelmar::fuzz::ensureApplication();
    // The split keeps empty parts, so even empty input gives one (empty) argument and the size
    // check below counts every line.
    const QStringList arguments = QString::fromUtf8(pelmar::fuzz::bytesOf(data, size)).split(QLatin1Char('\n'));
    QString error;
    const auto assignments = pelmar::ctl::parseSettingsAssignments(arguments, &error);
    if (!assignments) {
        FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    FUZZ_CHECK(assignments->size() == arguments.size());
    pelmar::MouseConfig config = pelmar::settings::builtinSettings();
    if (!pelmar::ctl::applySettingsAssignments(config, *assignments).isEmpty())
        return 0;

    pelmar::sim::MouseFirmware firmware(pelmar::sim::SimulatedMousePreset::cable());
    firmware.setReplyLatency(0);
    // The firmware takes a frame without its first byte, hence mid(1) here and for the query.
    firmware.receiveFrame(pelmar::settings::writeFrame(config).mid(1));
    QCoreApplication::sendPostedEvents(&firmware);
    FUZZ_CHECK(firmware.protocolErrors().isEmpty());
    // Each assigned field reads back from the mouse as it was last set.
    QByteArray reply;
    // Connected only after the write's events were delivered, so `reply` holds an answer to the
    // read query.
    QObject::connect(&firmware, &pelmar::sim::MouseFirmware::reportSent,
                     [&reply](const QByteArray &report) { reply = report; });
    const auto &query = pelmar::protocol::settingsReadQuery;
    QByteArray frame(reinterpret_cast<const char *>(query.data()), qsizetype(query.size()));
    // The query is shorter than a frame; zeros fill it up to the full size.
    frame.append(pelmar::protocol::frameSize - frame.size(), '\0');
    firmware.receiveFrame(frame.mid(1));
    QCoreApplication::sendPostedEvents(&firmware);
    FUZZ_CHECK(firmware.protocolErrors().isEmpty());
    const std::optional<pelmar::MouseConfig> reread = pelmar::settings::decodeReply(reply);
    FUZZ_CHECK(reread.has_value());
    // Compares with `config`, not with the assignment's own value, so a field given twice is held
    // to its last value.
    for (const pelmar::ctl::SettingsAssignment &assignment : *assignments)
        FUZZ_CHECK((*reread).*(assignment.field) == config.*(assignment.field));
    return 0;
}
