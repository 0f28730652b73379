/*
 * Builds macro records for the upload tests from key, button and delay actions, so that a test
 * states only what matters to it.
 */
#pragma once

#include "device/link/MacroRecord.h"

#include <QVariant>

namespace pelmar::test {

inline MacroAction keyAction(const QString &webCode, const QString &action)
{
    MacroAction a;
    // The id is made from the arguments alone, so two equal actions in one macro share it, such as
    // "key-KeyA-keydown".
    a.id = QStringLiteral("key-%1-%2").arg(webCode, action);
    a.type = MacroAction::Key;
    a.webCode = webCode;
    a.action = action;
    return a;
}

inline MacroAction buttonAction(const QVariant &button, const QString &action)
{
    MacroAction a;
    a.id = QStringLiteral("button-%1-%2").arg(button.toString(), action);
    a.type = MacroAction::MouseButton;
    a.webCode = button;
    a.action = action;
    return a;
}

// An empty optional is passed on as it is, so a delay action with no time can be built too.
inline MacroAction delayAction(std::optional<qint64> delay)
{
    MacroAction a;
    a.id = QStringLiteral("delay");
    a.type = MacroAction::Delay;
    a.action = QStringLiteral("time");
    a.delay = delay;
    return a;
}

inline MacroRecord macro(const QString &name, QList<MacroAction> actions, int type = 0)
{
    return MacroRecord{name, type, std::move(actions), nlohmann::ordered_json::object()};
}

// The first worked example: key A down, 50 ms, key A up.
inline MacroRecord pressA()
{
    return macro(QStringLiteral("A"), {keyAction(QStringLiteral("KeyA"), QStringLiteral("keydown")), delayAction(50),
                                       keyAction(QStringLiteral("KeyA"), QStringLiteral("keyup"))});
}

} // namespace pelmar::test
