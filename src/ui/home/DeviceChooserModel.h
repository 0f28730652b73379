#pragma once

#include "device/hid/DeviceChooser.h"

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>

#include <optional>

namespace pelmar {

// The device chooser: a dialog (DeviceChooserDialog.qml) over this model lists
// the mice that may be granted, with product name and vendor:product, and the
// user grants one or more of them or cancels.
//
// Like a browser's chooser it only opens in answer to a user action: the
// add-device button calls allowOnce() right before asking, and any other
// request (a listing that finds no granted mouse) is refused at once.
class DeviceChooserModel : public QAbstractListModel, public DeviceChooser
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the home screen")
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(int checkedCount READ checkedCount NOTIFY checkedCountChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { ProductNameRole = Qt::UserRole + 1, VendorProductRole, CheckedRole };

    explicit DeviceChooserModel(QObject *parent = nullptr);

    // Lets the next request show the dialog.
    void allowOnce() { m_userAction = true; }
    // Ends the user action whether or not a request used it.
    void endUserAction() { m_userAction = false; }

    QCoro::Task<std::optional<QList<HidDevicePtr>>> choose(QList<HidDevicePtr> candidates) override;

    bool isOpen() const { return m_open; }
    int checkedCount() const;
    int count() const { return int(m_candidates.size()); }
    // "a8a4:5a01"
    static QString vendorProduct(const HidDevice &device);

    Q_INVOKABLE void setChecked(int row, bool checked);
    // The user's answer: grant the checked devices, or cancel.
    Q_INVOKABLE void accept();
    Q_INVOKABLE void cancel();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void openChanged();
    void checkedCountChanged();
    void countChanged();
    void answered(bool granted);

private:
    void setOpen(bool open);

    QList<HidDevicePtr> m_candidates;
    QList<bool> m_checked;
    bool m_open = false;
    bool m_userAction = false;
};

} // namespace pelmar
