/*
 * Updates button records that refer to macros after the macro list has changed. One path copies
 * current macro types into the references; the other replaces references to a deleted macro with a
 * built-in action picked by the physical button. Both work on a copy and return it, leaving the
 * caller's table as it was.
 */
#include "keys/MacroReferences.h"

#include <QStringView>

#include <iterator>

namespace pelmar {

namespace {

struct GivenBackAction {
    int type;
    int code1;
    QStringView nameKey;
};

// By keyValue: the five buttons and the DPI button.
constexpr GivenBackAction givenBackActions[] = {
    {ActionType::MouseButton, MouseButtonBit::Left, u"leftButton"},
    {ActionType::MouseButton, MouseButtonBit::Right, u"rightButton"},
    {ActionType::MouseButton, MouseButtonBit::Middle, u"middleButton"},
    {ActionType::MouseButton, MouseButtonBit::Backward, u"backward"},
    {ActionType::MouseButton, MouseButtonBit::Forward, u"forward"},
    {ActionType::MouseFunction, MouseFunction::DpiLoop, u"dpi"},
};

bool refersToMacro(const ButtonAction &action)
{
    return action.type == ActionType::Macro;
}

} // namespace

ButtonTable refreshMacroTypes(const ButtonTable &table, const QList<int> &macroTypes)
{
    ButtonTable refreshed = table;
    for (ButtonAction &action : refreshed) {
        // The bounds test guards at(). With three macros, a reference to position 3 is outside the
        // list and keeps its old code3.
        if (refersToMacro(action) && action.code1 >= 0 && action.code1 < macroTypes.size())
            action.code3 = macroTypes.at(action.code1);
    }
    return refreshed;
}

std::optional<ButtonAction> actionAfterMacroDeleted(const ButtonAction &action, const Translate &translate)
{
    // keyValue indexes the array directly, so 0 to 5 have an entry and 6 gives nothing.
    if (action.keyValue < 0 || action.keyValue >= int(std::size(givenBackActions)))
        return std::nullopt;
    const GivenBackAction &given = givenBackActions[action.keyValue];
    // Starting from a copy keeps the members that are not set below.
    ButtonAction restored = action;
    restored.keyName = translate(given.nameKey.toString());
    restored.type = given.type;
    restored.code1 = given.code1;
    restored.code2 = 0;
    restored.code3 = 0;
    return restored;
}

ButtonTable releaseDeletedMacro(const ButtonTable &table, int macroNumber, const Translate &translate)
{
    ButtonTable released = table;
    for (ButtonAction &action : released) {
        if (!refersToMacro(action) || action.code1 != macroNumber)
            continue;
        // A button with no action to give back keeps its record unchanged.
        if (auto restored = actionAfterMacroDeleted(action, translate))
            action = std::move(*restored);
    }
    return released;
}

} // namespace pelmar
