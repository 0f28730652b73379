#pragma once

#include "device/link/CommandChannel.h"
#include "device/link/DeviceReport.h"
#include "device/link/MacroRecord.h"
#include "device/link/MouseConfig.h"
#include "keys/ButtonAction.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace pelmar {

class MemoryChangeFeed;

// Battery state as the battery query gives it.
struct BatteryInfo
{
    int battery_value = 0; // percent
    int charge_flag = 0;   // 1 while charging
    bool operator==(const BatteryInfo &) const = default;
};

// How a macro upload ended. A refused upload sends nothing at all.
struct MacroUploadResult
{
    enum class Status {
        Uploaded,
        TooManyMacros,  // more macros than the offset table has slots
        ImageTooLarge,  // the image does not fit its memory bank
        InvalidBank,
    };
    Status status = Status::Uploaded;
    QString message; // a sentence for the user; empty when uploaded

    bool ok() const { return status == Status::Uploaded; }
};

// How a write of the settings block or the button table treats what the
// mouse holds. Change: the writer changed some of what it last knew; a part
// that another program has changed since and the writer has not is kept.
// Replace: the whole block or table is the writer's (a factory restore, a
// profile).
enum class WriteMode { Change, Replace };

// The connection-mode texts the screens compare against.
namespace connect_mode {
inline const QString wired = QStringLiteral("有线连接");
inline const QString receiver = QStringLiteral("2.4G连接");
} // namespace connect_mode

// The protocol object of one connected mouse: its commands, and the decoder of
// the reports it sends of its own accord. Every command goes through the
// device's command channel, so commands from anywhere reach the wire one at a
// time in the order they were issued. A command under way finishes even when
// this object is destroyed meanwhile.
class ConnectedMouse : public QObject
{
    Q_OBJECT

public:
    // Takes over the report-handler slot of the channel's device handle; a
    // newer mouse object for the same device takes it over in turn.
    explicit ConnectedMouse(std::shared_ptr<CommandChannel> api, QObject *parent = nullptr);

    CommandChannel &api() const { return *m_api; }
    int vendorId() const { return m_vendorId; }
    int productId() const { return m_productId; }
    const std::optional<QString> &productName() const { return m_productName; }

    // Receivers of device reports, changed directly by their owners.
    QList<DeviceListener> onListeners;
    // Set by a screen that follows DPI level and report-rate changes made on
    // the mouse; called after the "statu" listener.
    std::function<void(int dpi, int reportRate)> onChangeDpiAndReportRate;

    // Removes every listener named `name`.
    void removeListeners(const QString &name);

    // Cable or receiver, decided by name and IDs alone; sends nothing.
    QString getConnectMode() const;
    static QString connectModeOf(const std::optional<QString> &productName, int vendorId, int productId);

    // Firmware version "d.d.d"; "0.0.0" when the mouse does not answer.
    QCoro::Task<QString> getVersionInfo();
    // Ends with the battery report that answers the query, or with nothing when
    // the command's reply wait ends without one.
    QCoro::Task<std::optional<BatteryInfo>> getBatteryInfo();

    // The settings block (the built-in one when the mouse holds none); nothing
    // when the mouse did not answer.
    QCoro::Task<std::optional<MouseConfig>> getMouseConfigInfo();
    // Writes the whole block; the reply is not looked at. In Change mode,
    // when another program has written to the mouse since this program last
    // read or wrote the block, the block is read again first and the fields
    // this write does not change are taken from it (settingsMerged).
    // True when the mouse answered the write.
    QCoro::Task<bool> setMouseConfigData(MouseConfig config, WriteMode mode = WriteMode::Change);
    static double validateDpiValue(double value);

    // The nine entries of the button table, unnamed; nothing when the reply is
    // not a key table.
    QCoro::Task<std::optional<ButtonTable>> getMouseKeys();
    // Writes buttons 0 to 4 from the first five records and fixed contents
    // after them. False, with nothing sent, when fewer than five are given;
    // false too when the mouse did not answer the write.
    // Change mode keeps what another program changed meanwhile, as
    // setMouseConfigData does (buttonsMerged).
    QCoro::Task<bool> setMouseKeys(ButtonTable buttons, WriteMode mode = WriteMode::Change);
    QCoro::Task<> resetAllMouseKeys();

    // Compiles the whole list into one macro memory image, uploads it piece by
    // piece and commits it. Refuses, sending nothing, what the mouse cannot hold.
    QCoro::Task<MacroUploadResult> setMacro(MacroList macros, int bank = 0);

    // Installs the report decoder in the device handle's report-handler slot.
    void addListeners();

    // From now on, while this object lives, reads the settings block and the
    // button table again whenever another program has written to the mouse
    // (MemoryChangeFeed), and tells what changed through
    // settingsChangedElsewhere and buttonsChangedElsewhere. False, and
    // nothing to follow, for a device no other program can reach.
    bool followChangesElsewhere();

signals:
    // A Change write kept what another program had written: what was written
    // in the end. Only sent when it differs from what the caller gave.
    void settingsMerged(const pelmar::MouseConfig &written);
    void buttonsMerged(const pelmar::ButtonTable &written);
    // Another program changed the mouse's memory: what it holds now.
    void settingsChangedElsewhere(const pelmar::MouseConfig &current);
    void buttonsChangedElsewhere(const pelmar::ButtonTable &current);

private:
    // One read under the caller's hold, remembered as what this program knows.
    static QCoro::Task<std::optional<MouseConfig>> readSettings(std::shared_ptr<CommandChannel> api);
    static QCoro::Task<std::optional<ButtonTable>> readButtons(std::shared_ptr<CommandChannel> api);

    void handleReport(const QByteArray &data);
    void notifyFirstListener(const DeviceReport &report);

    std::shared_ptr<CommandChannel> m_api;
    MemoryChangeFeed *m_changeFeed = nullptr;
    int m_vendorId = -1;
    int m_productId = -1;
    std::optional<QString> m_productName;
};

} // namespace pelmar
