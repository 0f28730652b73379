#pragma once

#include "device/hid/HidRegistry.h"
#include "device/link/ConnectedMouse.h"
#include "device/link/DeviceLinkContext.h"
#include "device/link/DeviceLock.h"
#include "device/sim/MouseFirmware.h"
#include "device/sim/SimulatedBackend.h"
#include "storage/KeyValueStore.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace pelmar::test {

// One program with the shared simulated mouse open: a link context of its
// own, with its own simulated firmware on the memory file in `dir`, and its
// device locks in `dir` (as two processes running --simulate have). File
// locks of two objects exclude each other as those of two processes do.
struct Program
{
    sim::SimulatedBackend backend;
    sim::MouseFirmware *firmware = backend.addMouse(sim::SimulatedMousePreset::cable());
    KeyValueStore store;
    std::unique_ptr<HidRegistry> registry;
    std::unique_ptr<DeviceLinkContext> context;
    std::unique_ptr<ConnectedMouse> mouse;
    QSignalSpy frames{firmware, &sim::MouseFirmware::frameReceived};

    Program(const QTemporaryDir &dir)
        : store(dir.path())
    {
        QString error;
        if (!firmware->attachStorage(dir.filePath(QStringLiteral("mouse.json")), &error))
            qFatal("cannot attach the memory file: %s", qPrintable(error));
        registry = std::make_unique<HidRegistry>(backend, store);
        context = std::make_unique<DeviceLinkContext>(*registry);
        context->setLockDirectory(dir.path());
        const QList<HidDeviceInfo> found = registry->allMatchingDevices();
        if (found.size() != 1)
            qFatal("expected one simulated mouse");
        mouse = std::make_unique<ConnectedMouse>(CommandChannel::create(*context, found.first().address));
    }

    DeviceLock &lock() const { return mouse->api().lock(); }
    std::optional<MouseConfig> readSettings() { return QCoro::waitFor(mouse->getMouseConfigInfo()); }
    std::optional<ButtonTable> readButtons() { return QCoro::waitFor(mouse->getMouseKeys()); }
};

} // namespace pelmar::test
