// The simulated mouse's own frame decoder: a run of output reports of any
// content and size. The first byte picks the mouse and its reply faults; the
// rest is cut into 64-byte frames (the last one may be short).
#include "FuzzSupport.h"

#include "device/sim/FirmwareProtocol.h"
#include "device/sim/MouseFirmware.h"
#include "device/sim/StoredSettings.h"

#include <QCoreApplication>

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace pelmar::sim;
    pelmar::fuzz::ensureApplication();
    if (size == 0)
        return 0;
    const quint8 setup = data[0];
    const QByteArray frames = pelmar::fuzz::bytesOf(data + 1, size - 1);

    MouseFirmware firmware(setup & 1 ? SimulatedMousePreset::dongle() : SimulatedMousePreset::cable());
    firmware.setReplyLatency(0);
    firmware.setGarbageReplies(setup & 2);
    const qsizetype dropped = (setup >> 2) & 3;
    firmware.dropReplies(int(dropped));
    qsizetype replies = 0;
    QObject::connect(&firmware, &MouseFirmware::reportSent, [&replies](const QByteArray &report) {
        FUZZ_CHECK(report.size() == reportSize);
        ++replies;
    });

    qsizetype sent = 0;
    for (qsizetype at = 0; at < frames.size(); at += reportSize, ++sent)
        firmware.receiveFrame(frames.mid(at, reportSize));
    QCoreApplication::sendPostedEvents(&firmware);

    FUZZ_CHECK(firmware.framesReceived() == sent);
    // Every frame is answered once (a refusal too), except the dropped replies.
    FUZZ_CHECK(replies == sent - std::min(dropped, sent));
    // Whatever it took, its memory keeps its shape and reads back.
    const MouseMemory &memory = firmware.memory();
    FUZZ_CHECK(memory.buttonTable.size() == buttonTableSize);
    FUZZ_CHECK(memory.macroBank.size() == macro::bankSize);
    FUZZ_CHECK(!memory.settingsBlock || memory.settingsBlock->size() == settingsSize);
    (void)firmware.macros();
    if (const auto settings = firmware.settings())
        (void)settings->toJson();
    QString error;
    FUZZ_CHECK(MouseMemory::fromJson(memory.toJson(), &error) == memory);
    return 0;
}
