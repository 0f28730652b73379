#pragma once

#include "device/sim/FirmwareProtocol.h"
#include "device/sim/MouseFirmware.h"
#include "device/sim/SimulatedBackend.h"
#include "device/sim/SimulatedMouse.h"

#include <QSignalSpy>
#include <QTest>

#include <array>
#include <initializer_list>

// Hand-made frames: the bytes after the report ID, zero-filled to 64.
inline QByteArray dataBytes(std::initializer_list<int> bytes)
{
    QByteArray data(pelmar::sim::reportSize, '\0');
    int i = 0;
    for (int b : bytes)
        data[i++] = char(quint8(b));
    return data;
}

inline int at(const QByteArray &data, int offset)
{
    return quint8(data.at(offset));
}

// One simulated mouse on a simulated bus, opened, with its input reports
// recorded.
struct FirmwareRig
{
    pelmar::sim::SimulatedBackend backend;
    pelmar::sim::MouseFirmware *firmware;
    std::shared_ptr<pelmar::sim::SimulatedMouse> device;
    std::unique_ptr<QSignalSpy> reports;

    explicit FirmwareRig(const pelmar::sim::SimulatedMousePreset &preset = pelmar::sim::SimulatedMousePreset::cable())
        : firmware(backend.addMouse(preset))
        , device(backend.device(firmware))
    {
        QString error;
        if (!device->open(&error))
            qFatal("cannot open the simulated mouse: %s", qPrintable(error));
        reports = std::make_unique<QSignalSpy>(device.get(), &pelmar::HidDevice::inputReport);
    }

    bool send(const QByteArray &data)
    {
        QString error;
        return device->sendReport(0, data, &error);
    }

    QByteArray lastReport() const
    {
        return reports->isEmpty() ? QByteArray() : reports->last().at(0).toByteArray();
    }
};

// Sends a frame and waits for the one report that answers it.
#define EXCHANGE(rig, data, reply)                                     \
    do {                                                               \
        const auto before__ = (rig).reports->count();                  \
        QVERIFY((rig).send(data));                                     \
        QTRY_COMPARE((rig).reports->count(), before__ + 1);            \
        reply = (rig).lastReport();                                    \
    } while (false)

// A frame as the host writes it, report ID first; returns its 64 data bytes.
inline QByteArray fromFrame(std::initializer_list<int> frame)
{
    QByteArray data(pelmar::sim::reportSize, '\0');
    int i = -1;
    for (int b : frame) {
        if (i >= 0)
            data[i] = char(quint8(b));
        ++i;
    }
    return data;
}

// A settings write (frame bytes 10..55 given by field), as data bytes.
struct SettingsFrame
{
    int light = 0, rateIndex = 3, count = 6, level = 2;
    std::array<int, 6> dpi {800, 1600, 2400, 3200, 5000, 12000};
    int scroll = 0, lod = 1, sensor = 53, keyRespond = 8, sleep = 10, highspeed = 0, wakeup = 1;

    QByteArray data() const
    {
        QByteArray d = fromFrame({0, 85, 15, 174, 10, 47, 1, 1, 1, 0});
        d[9] = char(light);           // frame byte 10
        d[10] = char(rateIndex + 1);  // frame byte 11
        d[11] = char(count);          // frame byte 12
        d[12] = char(level + 1);      // frame byte 13
        for (int i = 0; i < 6; ++i) { // frame bytes 14..25
            d[13 + 2 * i] = char(dpi[i] & 0xFF);
            d[14 + 2 * i] = char(dpi[i] >> 8);
        }
        d[48] = char(scroll);         // frame byte 49
        d[49] = char(lod);
        d[50] = char(sensor);
        d[51] = char(keyRespond);
        d[52] = char(sleep);
        d[53] = char(highspeed);
        d[54] = char(wakeup << 4);    // frame byte 55
        return d;
    }
};

// A macro memory write of one piece, with the test's own checksum.
inline QByteArray macroPiece(int address, const QByteArray &piece)
{
    QByteArray d = fromFrame({0, 85, 13, 0, 0, int(piece.size()), address & 0xFF, address >> 8, 0});
    d.replace(8, piece.size(), piece);
    int sum = 0;
    for (int i = 4; i < 8 + piece.size(); ++i)
        sum += quint8(d[i]);
    d[3] = char(sum & 0xFF);
    return d;
}
