// The macro list reader and the compiler of the mouse's macro memory image,
// checked against the simulated mouse, which decodes the upload frames on its
// own and refuses any that break the protocol.
#include "FuzzSupport.h"

#include "device/link/MacroImage.h"
#include "device/link/MouseProtocol.h"
#include "device/sim/MouseFirmware.h"

#include <QCoreApplication>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    namespace macros = pelmar::macros;
    pelmar::fuzz::ensureApplication();
    const QByteArray text = pelmar::fuzz::bytesOf(data, size);
    const auto json = nlohmann::ordered_json::parse(text.constBegin(), text.constEnd(), nullptr, false);
    if (json.is_discarded())
        return 0;
    const std::optional<pelmar::MacroList> list = pelmar::macroListFromJson(json);
    if (!list)
        return 0;

    const QByteArray image = macros::buildImage(*list);
    FUZZ_CHECK(image.size() >= macros::firstEventOffset);
    // Only what the upload would send: it refuses more macros or a bigger image.
    if (list->size() > pelmar::protocol::macroSlots || image.size() > pelmar::protocol::macroBankSize)
        return 0;

    pelmar::sim::MouseFirmware firmware(pelmar::sim::SimulatedMousePreset::cable());
    firmware.setReplyLatency(0);
    for (const QByteArray &frame : macros::pieceFrames(image, 0)) {
        FUZZ_CHECK(frame.size() == pelmar::protocol::frameSize);
        firmware.receiveFrame(frame.mid(1));
    }
    firmware.receiveFrame(macros::commitFrame().mid(1));
    QCoreApplication::sendPostedEvents(&firmware);
    FUZZ_CHECK(firmware.protocolErrors().isEmpty());
    FUZZ_CHECK(firmware.macroBank().startsWith(image));
    // The mouse finds every macro the list holds, each ending where it should.
    const pelmar::sim::MacroImage decoded = firmware.macros();
    FUZZ_CHECK(decoded.problems.isEmpty());
    for (qsizetype slot = 0; slot < list->size(); ++slot)
        FUZZ_CHECK(decoded.entries.value(slot).has_value());
    return 0;
}
