#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include "common/DeliveryScope.h"

#include <memory>
#include <optional>

namespace pelmar {

// One top-level collection of a HID interface.
struct HidCollection
{
    int usagePage = 0;
    int usage = 0;
    friend bool operator==(const HidCollection &, const HidCollection &) = default;
};

// A platform HID device object: one plugged-in HID interface. The backend
// hands out the same object for as long as the interface stays plugged in; a
// replugged interface is a new object. Lives on the main thread; input reports
// arrive there as inputReport signals (already deep-copied by the backend).
class HidDevice : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual int vendorId() const = 0;  // -1 when the platform gives none
    virtual int productId() const = 0; // -1 when the platform gives none
    virtual std::optional<QString> productName() const = 0;
    // std::nullopt when the platform has no collection information.
    virtual std::optional<QList<HidCollection>> collections() const = 0;
    // Identifies the interface for persistent grants (stable across replugs and
    // runs, e.g. vendor, product, serial and interface path).
    virtual QString grantKey() const = 0;
    // Names the interface alike in every program that can open it, for the
    // lock that keeps programs sharing it apart (DeviceLock); empty when no
    // other program can reach it.
    virtual QString lockKey() const { return {}; }
    // Whether every program that has the device open gets each input report,
    // replies to the others' commands included (hidraw, Windows HID), rather
    // than its own replies only.
    virtual bool sharesInputReports() const { return false; }

    virtual bool isOpen() const = 0;
    // Opens the device; on failure returns false and sets *error to a sentence a
    // user can act on.
    virtual bool open(QString *error) = 0;
    // Sends one output report (report ID + data). Returns false and sets *error
    // on failure.
    virtual bool sendReport(quint8 reportId, const QByteArray &data, QString *error) = 0;
    // Asks for caughtUp() once every input report that the platform had
    // received when asked has been handed out. A report another program's
    // command brought can be on its way still when that program lets go of
    // the device; this is how a reader knows it has passed.
    virtual void requestCatchUp() { QMetaObject::invokeMethod(this, &HidDevice::caughtUp, Qt::QueuedConnection); }

    // Set by the registry on first registration and never changed after.
    QString address;

signals:
    // One input report's data, without the report ID. Devices send it through
    // deliverInputReport().
    void inputReport(const QByteArray &data);
    void caughtUp();

protected:
    // Hands one input report to every listener. A reply it settles lets its
    // waiter go on once all listeners have had the report, before the next
    // report comes. Nothing of this object is touched after the listeners.
    void deliverInputReport(const QByteArray &data)
    {
        const DeliveryScope delivery;
        emit inputReport(data);
    }
};

using HidDevicePtr = std::shared_ptr<HidDevice>;

// Access to the platform's HID devices: hidapi/hidraw for real mice, or the
// simulated mouse.
class HidBackend : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Every HID interface currently present, in the platform's order. Grants are
    // applied above this layer.
    virtual QList<HidDevicePtr> enumerate() = 0;

signals:
    void deviceConnected(const pelmar::HidDevicePtr &device);
    void deviceDisconnected(const pelmar::HidDevicePtr &device);
};

} // namespace pelmar

Q_DECLARE_METATYPE(pelmar::HidDevicePtr)
