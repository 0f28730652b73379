/*
 * Lets the user pick mice from a list, as a list model with an awaitable question. choose() fills
 * the rows, opens the dialog and waits for answered(), which accept() and cancel() send; meanwhile
 * setChecked() marks rows. m_candidates and m_checked run in parallel, one entry per row.
 */
#include "home/DeviceChooserModel.h"

#include "common/Logging.h"
#include "device/hid/HidRegistry.h"

#include <QCoro/QCoroSignal>

namespace pelmar {

DeviceChooserModel::DeviceChooserModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

QString DeviceChooserModel::vendorProduct(const HidDevice &device)
{
    const auto hex4 = [](int id) {
        return id < 0 ? QStringLiteral("????") : QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0'));
    };
    return hex4(device.vendorId()) + QLatin1Char(':') + hex4(device.productId());
}

// No value means refused or cancelled; otherwise the checked devices come back in row order. The
// candidates are taken by value, so the coroutine owns its list.
QCoro::Task<std::optional<QList<HidDevicePtr>>> DeviceChooserModel::choose(QList<HidDevicePtr> candidates)
{
    if (!m_userAction || m_open) {
        qCDebug(lcUi) << "device chooser refused: not opened by the user";
        co_return std::nullopt;
    }
    // The user action is used up here, so one action opens the dialog once.
    m_userAction = false;

    // Only what the program could talk to is offered.
    beginResetModel();
    m_candidates.clear();
    for (const HidDevicePtr &device : candidates) {
        if (device && HidRegistry::isMouseConfigInterface(*device))
            m_candidates.append(device);
    }
    // Sized before the reset ends, because views may then read data() for the new rows.
    m_checked = QList<bool>(m_candidates.size(), false);
    endResetModel();
    emit countChanged();
    emit checkedCountChanged();
    setOpen(true);

    // The registry keeps the chooser alive while it asks; whoever drops the
    // dialog (the home screen going away) cancels it first.
    const bool granted = co_await qCoro(this, &DeviceChooserModel::answered);
    if (!granted)
        co_return std::nullopt;

    QList<HidDevicePtr> chosen;
    for (int row = 0; row < m_candidates.size(); ++row) {
        if (m_checked[row])
            chosen.append(m_candidates[row]);
    }
    co_return chosen;
}

int DeviceChooserModel::checkedCount() const
{
    return int(std::count(m_checked.cbegin(), m_checked.cend(), true));
}

void DeviceChooserModel::setChecked(int row, bool checked)
{
    // Rows out of range and unchanged marks are ignored, so no needless signals go out.
    if (row < 0 || row >= m_checked.size() || m_checked[row] == checked)
        return;
    m_checked[row] = checked;
    emit dataChanged(index(row), index(row), {CheckedRole});
    emit checkedCountChanged();
}

// Does nothing while no row is checked; the dialog then stays open.
void DeviceChooserModel::accept()
{
    if (!m_open || checkedCount() == 0)
        return;
    // Closed before the answer goes out, so once choose() goes on, a new request is not refused
    // because this dialog is still open.
    setOpen(false);
    emit answered(true);
}

// A call while the dialog is closed has no effect, so a repeated cancel sends one answer only.
void DeviceChooserModel::cancel()
{
    if (!m_open)
        return;
    setOpen(false);
    emit answered(false);
}

void DeviceChooserModel::setOpen(bool open)
{
    if (m_open == open)
        return;
    m_open = open;
    emit openChanged();
}

int DeviceChooserModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: rows have no children, so a valid parent gives 0.
    return parent.isValid() ? 0 : int(m_candidates.size());
}

QVariant DeviceChooserModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // choose() leaves null devices out, so the pointer can be followed without a test.
    const HidDevice &device = *m_candidates[index.row()];
    switch (role) {
    case ProductNameRole:
        return device.productName().value_or(QString());
    case VendorProductRole:
        return vendorProduct(device);
    case CheckedRole:
        return m_checked[index.row()];
    default:
        return {};
    }
}

QHash<int, QByteArray> DeviceChooserModel::roleNames() const
{
    // These are the names QML delegates use; the check mark goes by "chosen" there.
    return {
        {ProductNameRole, "productName"},
        {VendorProductRole, "vendorProduct"},
        {CheckedRole, "chosen"},
    };
}

} // namespace pelmar
