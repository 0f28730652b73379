#pragma once

#include "device/hid/HidDeviceFilter.h"
#include "device/hid/HidDeviceInfo.h"
#include "device/link/MouseConfig.h"
#include "keys/ButtonAction.h"
#include "keys/Translate.h"
#include "session/MacroStore.h"
#include "session/ModelDefaults.h"
#include "session/Profile.h"
#include "session/ProfileStore.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace pelmar {

class ConnectedMouse;
class DeviceLinkContext;
class HidRegistry;
class KeyValueStore;
class LanguageService;

// The state that the screens of one page share, and the flows that span
// several commands: connecting, resetting buttons, restoring factory settings
// and loading a profile into the mouse. One per page, made when the page opens.
//
// Every field is a property whose signal fires once per actual change. The
// flows are coroutines on the main thread; while one waits for the mouse,
// reports and screen events go on and may change fields too.
class DeviceSession : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool deviceStatus READ deviceStatus NOTIFY deviceStatusChanged)
    Q_PROPERTY(QObject *connectedMouse READ connectedMouseObject NOTIFY connectedMouseChanged)
    Q_PROPERTY(bool hasConnectedMouse READ hasConnectedMouse NOTIFY connectedMouseChanged)
    Q_PROPERTY(QString deviceName READ deviceName NOTIFY deviceNameChanged)
    Q_PROPERTY(QString deviceId READ deviceId NOTIFY deviceIdChanged)
    Q_PROPERTY(QString deviceVersion READ deviceVersion NOTIFY deviceVersionChanged)
    Q_PROPERTY(QString dongleVersion READ dongleVersion NOTIFY dongleVersionChanged)
    Q_PROPERTY(QString connectMode READ connectMode NOTIFY connectModeChanged)
    Q_PROPERTY(int battery READ battery NOTIFY batteryChanged)
    Q_PROPERTY(int chargeFlag READ chargeFlag NOTIFY chargeFlagChanged)
    Q_PROPERTY(int mouseStatus READ mouseStatus NOTIFY mouseStatusChanged)
    Q_PROPERTY(int mouseDpi READ mouseDpi NOTIFY mouseDpiChanged)
    Q_PROPERTY(int mouseReportRate READ mouseReportRate NOTIFY mouseReportRateChanged)
    Q_PROPERTY(int mouseLight READ mouseLight NOTIFY mouseLightChanged)
    // QML views of the records: JSON-shaped maps and lists.
    Q_PROPERTY(QVariantMap mouseConfigInfo READ mouseConfigInfoMap NOTIFY mouseConfigInfoChanged)
    Q_PROPERTY(QVariantList mouseKeys READ mouseKeysList NOTIFY mouseKeysChanged)
    Q_PROPERTY(QVariantList mouseLayout READ mouseLayoutList NOTIFY mouseLayoutChanged)
    Q_PROPERTY(QVariantList mouseDPIGroups READ mouseDPIGroupsList NOTIFY mouseDPIGroupsChanged)
    Q_PROPERTY(QVariantMap mouseDPIInfo READ mouseDPIInfoMap NOTIFY mouseDPIInfoChanged)
    Q_PROPERTY(bool dpiSyncData READ dpiSyncData WRITE setDpiSyncData NOTIFY dpiSyncDataChanged)
    Q_PROPERTY(bool hasMacroType4 READ hasMacroType4 NOTIFY hasMacroType4Changed)
    Q_PROPERTY(QString currentTab READ currentTab WRITE setCurrentTab NOTIFY currentTabChanged)
    Q_PROPERTY(int selKeyIndex READ selKeyIndex WRITE setSelKeyIndex NOTIFY selKeyIndexChanged)
    Q_PROPERTY(int profileIndex READ profileIndex WRITE setProfileIndex NOTIFY profileIndexChanged)
    Q_PROPERTY(bool matchMode READ matchMode CONSTANT)
    Q_PROPERTY(pelmar::ProfileStore *profile READ profile CONSTANT)
    Q_PROPERTY(pelmar::MacroStore *macro READ macro CONSTANT)

public:
    // The filter of the mouse's configuration interface.
    static const HidDeviceFilter configInterfaceFilter;

    // Lists the devices to pick from. The default asks the registry for the
    // granted devices; a command-line tool acting for the user directly may
    // list every present one instead.
    using DeviceSource = std::function<QList<HidDeviceInfo>(const QList<HidDeviceFilter> &filters)>;

    DeviceSession(HidRegistry &registry, DeviceLinkContext &link, KeyValueStore &storage, LanguageService &i18n,
                  QObject *parent = nullptr);
    // Names buttons with `translate` instead of the interface language.
    DeviceSession(HidRegistry &registry, DeviceLinkContext &link, KeyValueStore &storage, Translate translate,
                  QObject *parent = nullptr);
    ~DeviceSession() override;

    bool deviceStatus() const { return m_deviceStatus; }
    const std::shared_ptr<ConnectedMouse> &connectedMouse() const { return m_connectedMouse; }
    QObject *connectedMouseObject() const;
    bool hasConnectedMouse() const { return m_connectedMouse != nullptr; }
    QString deviceName() const { return m_deviceName; }
    QString deviceId() const { return m_deviceId; }
    QString deviceVersion() const { return m_deviceVersion; }
    QString dongleVersion() const { return m_dongleVersion; }
    QString connectMode() const { return m_connectMode; }
    int battery() const { return m_battery; }
    int chargeFlag() const { return m_chargeFlag; }
    int mouseStatus() const { return m_mouseStatus; }
    int mouseDpi() const { return m_mouseDpi; }
    int mouseReportRate() const { return m_mouseReportRate; }
    int mouseLight() const { return m_mouseLight; }
    const std::optional<MouseConfig> &mouseConfigInfo() const { return m_mouseConfigInfo; }
    const ButtonTable &mouseKeys() const { return m_mouseKeys; }
    const QList<KeyLayout> &mouseLayout() const { return m_mouseLayout; }
    const QList<DpiLevel> &mouseDPIGroups() const { return m_mouseDPIGroups; }
    const DpiRange &mouseDPIInfo() const { return m_mouseDPIInfo; }
    bool dpiSyncData() const { return m_dpiSyncData; }
    bool hasMacroType4() const { return m_hasMacroType4; }
    QString currentTab() const { return m_currentTab; }
    int selKeyIndex() const { return m_selKeyIndex; }
    int profileIndex() const { return m_profileIndex; }
    bool matchMode() const { return false; }
    ProfileStore *profile() const { return m_profile; }
    MacroStore *macro() const { return m_macro; }
    // The lookup that names buttons; flows that rename buttons use it too.
    const Translate &translate() const { return m_translate; }

    QVariantMap mouseConfigInfoMap() const;
    QVariantList mouseKeysList() const;
    QVariantList mouseLayoutList() const;
    QVariantList mouseDPIGroupsList() const;
    QVariantMap mouseDPIInfoMap() const;

    // What the screens change directly.
    void setCurrentTab(const QString &tab);
    void setSelKeyIndex(int index);
    void setMouseKeys(const ButtonTable &keys);
    void setMouseConfigInfo(const MouseConfig &config);
    void setDpiSyncData(bool sync);
    void setProfileIndex(int index);

    void setDeviceSource(DeviceSource source) { m_deviceSource = std::move(source); }

    // Picks the mouse, loads its model, profiles and macros, reads everything
    // from it and follows its reports. True when a mouse was picked and
    // initialised. A flow that the session outlives no longer (or that a
    // later connect or a disconnect supersedes) ends with false.
    QCoro::Task<bool> connectMouse(QList<HidDeviceFilter> filters = {}, QString productName = {});
    // Drops the mouse; the last values read stay in the fields.
    void disconnectMouse();

    // These fail (false, nothing changed) when there is no mouse or its model
    // cannot be loaded.
    QCoro::Task<bool> resetSingleKey(std::shared_ptr<ConnectedMouse> mouse, int index);
    QCoro::Task<bool> resetAllMouseKeys(std::shared_ptr<ConnectedMouse> mouse);
    QCoro::Task<bool> restoreFactorySettings(std::shared_ptr<ConnectedMouse> mouse);

    // Makes the profile's buttons and settings current and queues them for
    // the mouse (buttons first) without waiting. False, with nothing changed,
    // for a profile without a usable button list or settings block.
    bool loadCustomProfile(const Profile &profile);
    // The same, finishing when the mouse has taken both writes: for callers
    // that must not go away before (a command-line tool about to exit), and
    // for activation, which must know whether the profile arrived whole.
    enum class ProfileSent { Refused, Unanswered, Taken };
    QCoro::Task<ProfileSent> loadCustomProfileAndWait(Profile profile);
    // Sends the profile at `profileIndex`, the active one, and waits as above.
    // Until the mouse has answered both writes the profile stays marked
    // unsent (ProfileStore::activeProfileUnsent), so that the next connect
    // finishes an activation the mouse went away from.
    QCoro::Task<ProfileSent> sendActiveProfile();

    // -1, 0 or 1 by the numbers between the points, as far as `a` has parts;
    // a part that `b` lacks, or that is not a number, decides nothing.
    static int compareVersions(const QString &a, const QString &b);

signals:
    void deviceStatusChanged();
    void connectedMouseChanged();
    void deviceNameChanged();
    void deviceIdChanged();
    void deviceVersionChanged();
    void dongleVersionChanged();
    void connectModeChanged();
    void batteryChanged();
    void chargeFlagChanged();
    void mouseStatusChanged();
    void mouseDpiChanged();
    void mouseReportRateChanged();
    void mouseLightChanged();
    void mouseConfigInfoChanged();
    void mouseKeysChanged();
    void mouseLayoutChanged();
    void mouseDPIGroupsChanged();
    void mouseDPIInfoChanged();
    void dpiSyncDataChanged();
    void hasMacroType4Changed();
    void currentTabChanged();
    void selKeyIndexChanged();
    void profileIndexChanged();

private:
    template<typename T>
    void assign(T &field, const T &value, void (DeviceSession::*changed)())
    {
        if (field == value)
            return;
        field = value;
        emit(this->*changed)();
    }

    std::shared_ptr<ConnectedMouse> pickMouse(const QList<HidDeviceInfo> &devices, const QString &productName);
    // Returns the defaults it applied, or nothing when the model cannot load.
    std::optional<ModelDefaults> loadModel(const ConnectedMouse &mouse);
    QCoro::Task<bool> initialiseDevice(std::shared_ptr<ConnectedMouse> mouse);
    ButtonTable nameButtons(const ButtonTable &factory, const ButtonTable &read, const MacroList &macros) const;
    void registerReportListeners(ConnectedMouse &mouse);
    // The mouse changed a setting itself (its DPI button, its lighting): the
    // settings block and the profile it belongs to take the change, so that
    // the next write built from the block does not undo it.
    void takeMouseChange(const std::function<void(MouseConfig &)> &change);
    // True while `mouse` is still the session's mouse.
    bool isCurrent(const std::shared_ptr<ConnectedMouse> &mouse) const { return m_connectedMouse == mouse; }
    // Makes the profile current and queues its writes; the tasks of the two
    // writes, or nothing (profile refused, or no mouse to send to).
    struct ProfileWrites;
    std::optional<ProfileWrites> applyProfile(const Profile &profile, bool *accepted);

    void setDeviceStatus(bool status);
    void setConnectedMouse(std::shared_ptr<ConnectedMouse> mouse);
    void followOtherPrograms(ConnectedMouse &mouse);
    void followStoredActiveProfile();
    // What another program wrote, as read again from the mouse.
    void showChangeElsewhere(const std::optional<MouseConfig> &settings, const std::optional<ButtonTable> &buttons);
    // The level, report rate and lighting the mouse is on, as shown.
    void showMouseState(const MouseConfig &config);
    void setBatteryState(int battery, int chargeFlag);

    HidRegistry &m_registry;
    DeviceLinkContext &m_link;
    Translate m_translate;
    DeviceSource m_deviceSource;
    ProfileStore *m_profile;
    MacroStore *m_macro;

    bool m_deviceStatus = false;
    std::shared_ptr<ConnectedMouse> m_connectedMouse;
    QString m_deviceName;
    QString m_deviceId;
    QString m_deviceVersion = QStringLiteral("1.0.1");
    QString m_dongleVersion = QStringLiteral("1.0.1");
    QString m_connectMode = QStringLiteral("USB");
    int m_battery = 0;
    int m_chargeFlag = 0;
    int m_mouseStatus = 0;
    int m_mouseDpi = 0;
    int m_mouseReportRate = 0;
    int m_mouseLight = 0;
    std::optional<MouseConfig> m_mouseConfigInfo;
    ButtonTable m_mouseKeys;
    QList<KeyLayout> m_mouseLayout;
    QList<DpiLevel> m_mouseDPIGroups;
    DpiRange m_mouseDPIInfo;
    bool m_dpiSyncData = true;
    bool m_hasMacroType4 = false;
    QString m_currentTab = QStringLiteral("home");
    int m_selKeyIndex = -1;
    int m_profileIndex = 0;
};

} // namespace pelmar
