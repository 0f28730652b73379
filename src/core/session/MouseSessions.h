#pragma once

#include "session/Profile.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

namespace pelmar {

class DeviceLinkContext;
class DeviceSession;
class HidRegistry;
class KeyValueStore;
class LanguageService;

// The granted mice that are plugged in, and a way to activate a profile on
// each without the window: through the settings page's session while a page
// is connected to that mouse (so the page follows), otherwise through a
// session of its own, connected the first time it is needed and kept until
// the mouse goes.
//
// The tray and the automatic switching act through this; the profiles are
// always read from storage, so what the page or pelmarctl changed is seen.
class MouseSessions : public QObject
{
    Q_OBJECT

public:
    struct Mouse
    {
        QString address;
        QString deviceName; // the name the profiles are stored under
        friend bool operator==(const Mouse &, const Mouse &) = default;
    };

    MouseSessions(HidRegistry &registry, DeviceLinkContext &link, KeyValueStore &storage, LanguageService &i18n,
                  QObject *parent = nullptr);
    ~MouseSessions() override;

    // Lists the mice and follows plugging and unplugging.
    void start();
    void refresh();
    QList<Mouse> mice() const { return m_mice; }

    // The profiles stored for `deviceName` right now (the default list when
    // nothing is stored yet).
    QList<Profile> storedProfiles(const QString &deviceName) const;
    KeyValueStore &storage() const { return m_storage; }

    // A settings page's session. While it is connected to one of the mice,
    // activations for that mouse go through it. It may go away at any time.
    void addPageSession(DeviceSession *session);

    // Makes profile `index` of the mouse at `address` active and sends it,
    // as the profiles panel does. False when the mouse is gone, cannot be
    // connected, or the profile cannot be loaded.
    QCoro::Task<bool> activate(QString address, int index);

signals:
    void miceChanged();
    // The stored profiles of `deviceName` changed, by whichever program.
    void profilesChanged(const QString &deviceName);

private:
    DeviceSession *pageSessionFor(const QString &address) const;
    QCoro::Task<DeviceSession *> ownSessionFor(QString address);
    QCoro::Task<> finishCutOffActivation(Mouse mouse);

    HidRegistry &m_registry;
    DeviceLinkContext &m_link;
    KeyValueStore &m_storage;
    LanguageService &m_i18n;
    QList<Mouse> m_mice;
    QList<QPointer<DeviceSession>> m_pageSessions;
    QHash<QString, std::shared_ptr<DeviceSession>> m_ownSessions; // by address
    bool m_started = false;
};

} // namespace pelmar
