#pragma once

#include "session/DeviceSession.h"
#include "session/MacroStore.h"
#include "session/ProfileStore.h"

#include <QtQml/qqml.h>

namespace pelmar {

// The page's session and its stores as QML types of the module, so that the
// screens declare `DeviceSession session` and their bindings are checked
// against its properties (qmllint and the compiled bindings) instead of
// being looked up by name on a plain object at run time.
struct DeviceSessionQmlType
{
    Q_GADGET
    QML_FOREIGN(pelmar::DeviceSession)
    QML_NAMED_ELEMENT(DeviceSession)
    QML_UNCREATABLE("made by the settings page")
};

struct ProfileStoreQmlType
{
    Q_GADGET
    QML_FOREIGN(pelmar::ProfileStore)
    QML_NAMED_ELEMENT(ProfileStore)
    QML_UNCREATABLE("belongs to a DeviceSession")
};

struct MacroStoreQmlType
{
    Q_GADGET
    QML_FOREIGN(pelmar::MacroStore)
    QML_NAMED_ELEMENT(MacroStore)
    QML_UNCREATABLE("belongs to a DeviceSession")
};

} // namespace pelmar
