#pragma once

#include "device/hid/HidBackend.h"

#include <memory>

struct hid_device_;
typedef struct hid_device_ hid_device;

namespace pelmar {

class HidapiReader;

// One plugged-in HID interface reached through hidapi. Writes go through a
// handle of the main thread; input reports come from a second handle that only
// the reader thread uses, so the two never share hidapi state.
class HidapiDevice : public HidDevice
{
    Q_OBJECT

public:
    struct Description
    {
        QString path;        // hidapi path, /dev/hidrawN on Linux
        QString identity;    // tells a replugged interface on the same path apart
        int vendorId = -1;
        int productId = -1;
        std::optional<QString> productName;
        QString serialNumber;
        int interfaceNumber = -1;
        std::optional<QList<HidCollection>> collections;
        bool usesReportIds = false;
    };

    explicit HidapiDevice(Description description);
    ~HidapiDevice() override;

    const Description &description() const { return m_description; }

    int vendorId() const override { return m_description.vendorId; }
    int productId() const override { return m_description.productId; }
    std::optional<QString> productName() const override { return m_description.productName; }
    std::optional<QList<HidCollection>> collections() const override { return m_description.collections; }
    QString grantKey() const override;
    // The node, which every program opens by the same path.
    QString lockKey() const override { return m_description.path; }
    bool sharesInputReports() const override { return true; }

    bool isOpen() const override { return m_writeHandle != nullptr; }
    bool open(QString *error) override;
    bool sendReport(quint8 reportId, const QByteArray &data, QString *error) override;
    void requestCatchUp() override;

    // The interface is gone: stop reading, close, and refuse to open again.
    void retire();

private:
    void close();
    QString openFailure() const;

    Description m_description;
    hid_device *m_writeHandle = nullptr;
    std::unique_ptr<HidapiReader> m_reader;
    bool m_retired = false;
};

} // namespace pelmar
