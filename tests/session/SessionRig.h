#pragma once

#include "device/hid/HidRegistry.h"
#include "device/link/CommandChannel.h"
#include "device/link/ConnectedMouse.h"
#include "device/link/DeviceLinkContext.h"
#include "device/sim/MouseFirmware.h"
#include "device/sim/SimulatedBackend.h"
#include "device/sim/SimulatedMouse.h"
#include "i18n/LanguageService.h"
#include "session/DeviceSession.h"
#include "SimulatedPc.h"
#include "storage/KeyValueStore.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

// A session over simulated mice, each granted, with its own empty storage.
struct SessionRig : pelmar::test::SimulatedPc
{
    std::unique_ptr<pelmar::DeviceSession> session =
        std::make_unique<pelmar::DeviceSession>(registry, link, storage, i18n);

    explicit SessionRig(const QString &lang = pelmar::LanguageService::english) { i18n.changeLanguage(lang); }

    pelmar::sim::MouseFirmware *addMouse(const pelmar::sim::SimulatedMousePreset &preset)
    {
        pelmar::sim::MouseFirmware *firmware = backend.addMouse(preset);
        registry.grant(backend.device(firmware));
        return firmware;
    }

    bool connect(const QString &productName = {})
    {
        return QCoro::waitFor(session->connectMouse({pelmar::DeviceSession::configInterfaceFilter}, productName));
    }

    // A protocol object of its own on the mouse, to set up its memory the way
    // the program would write it.
    std::unique_ptr<pelmar::ConnectedMouse> directMouse(pelmar::sim::MouseFirmware *firmware)
    {
        const QString address = registry.registerDevice(backend.device(firmware)).address;
        return std::make_unique<pelmar::ConnectedMouse>(pelmar::CommandChannel::create(link, address));
    }

    // The reply to the firmware's frame number `frame` (counted from 0 from
    // now on) is lost, so that command times out.
    void dropReplyTo(pelmar::sim::MouseFirmware *firmware, int frame)
    {
        if (frame == 0) {
            firmware->dropReplies(1);
            return;
        }
        auto seen = std::make_shared<int>(0);
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(firmware, &pelmar::sim::MouseFirmware::frameReceived, firmware,
                                       [firmware, frame, seen, connection] {
                                           if (++*seen == frame) {
                                               firmware->dropReplies(1);
                                               QObject::disconnect(*connection);
                                           }
                                       });
    }
};

// The command byte of every frame the firmware took, in order.
inline QList<int> commandCodes(const QSignalSpy &frames)
{
    QList<int> codes;
    for (const QList<QVariant> &frame : frames)
        codes.append(quint8(frame.at(0).toByteArray().at(1)));
    return codes;
}
