/*
 * Stands in for a HID interface without any hardware. What the constructor is given comes back
 * unchanged from the getters, open() succeeds whatever the state, and written reports are kept in
 * order for a test to compare.
 */
#pragma once

#include "device/hid/HidBackend.h"

#include <QList>

namespace pelmar::test {

// A HID interface whose identity and collections a test sets directly.
class FakeHidDevice : public HidDevice
{
public:
    // An empty grantKey is replaced by both ids in decimal, so 0xA8A5 and 0x5001 give
    // "43173:20481". Two fakes with equal ids share that key unless the test passes its own.
    FakeHidDevice(int vendorId, int productId, std::optional<QString> productName,
                  std::optional<QList<HidCollection>> collections, QString grantKey = {})
        : m_vendorId(vendorId)
        , m_productId(productId)
        , m_productName(std::move(productName))
        , m_collections(std::move(collections))
        , m_grantKey(grantKey.isEmpty() ? QStringLiteral("%1:%2").arg(vendorId).arg(productId) : grantKey)
    {
    }

    int vendorId() const override { return m_vendorId; }
    int productId() const override { return m_productId; }
    std::optional<QString> productName() const override { return m_productName; }
    std::optional<QList<HidCollection>> collections() const override { return m_collections; }
    QString grantKey() const override { return m_grantKey; }

    bool isOpen() const override { return m_open; }
    bool open(QString *) override
    {
        m_open = true;
        return true;
    }
    bool sendReport(quint8 reportId, const QByteArray &data, QString *) override
    {
        // The report id goes in front as one byte: id 4 with data 01 02 is stored as 04 01 02.
        sentReports.append(QByteArray(1, char(reportId)) + data);
        return true;
    }

    QList<QByteArray> sentReports;

private:
    int m_vendorId;
    int m_productId;
    std::optional<QString> m_productName;
    std::optional<QList<HidCollection>> m_collections;
    QString m_grantKey;
    bool m_open = false;
};

} // namespace pelmar::test
