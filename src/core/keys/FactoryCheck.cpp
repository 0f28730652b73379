/*
 * Decides whether buttons still do what their slot did at the factory. The device name selects a
 * variant, the variant selects one of two rule arrays, and the record's own index selects the rule
 * it is compared with. The table check applies the same test to each record.
 */
#include "keys/FactoryCheck.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace pelmar {

namespace {

struct FactoryAction {
    int type;
    int code1;
    std::optional<int> code2; // compared only where a variant names it
};

using SlotRules = std::optional<FactoryAction>[10];

// The position in the array is the slot index, so the order matters. Slots 6, 7 and 9 have no
// factory function here.
const SlotRules standardRules = {
    FactoryAction{ActionType::MouseButton, MouseButtonBit::Left, {}},
    FactoryAction{ActionType::MouseButton, MouseButtonBit::Right, {}},
    FactoryAction{ActionType::MouseButton, MouseButtonBit::Middle, {}},
    FactoryAction{ActionType::MouseButton, MouseButtonBit::Backward, {}},
    FactoryAction{ActionType::MouseButton, MouseButtonBit::Forward, {}},
    FactoryAction{ActionType::MouseFunction, MouseFunction::DpiLoop, {}},
    std::nullopt,
    std::nullopt,
    FactoryAction{ActionType::MouseFunction, MouseFunction::DpiDown, {}},
    std::nullopt,
};

// Slots 5 and 8 share type and code1, as do slots 6 and 7; only code2 tells each pair apart, so
// those rules name it.
const SlotRules r4Rules = {
    FactoryAction{ActionType::MouseButton, MouseButtonBit::Left, {}},
    FactoryAction{ActionType::MouseButton, MouseButtonBit::Right, {}},
    FactoryAction{ActionType::MouseButton, MouseButtonBit::Middle, {}},
    FactoryAction{ActionType::MouseButton, MouseButtonBit::Backward, {}},
    FactoryAction{ActionType::MouseButton, MouseButtonBit::Forward, {}},
    FactoryAction{ActionType::DpiFunction, 1, DpiFunction::Up},
    FactoryAction{ActionType::MouseFunction, MouseFunction::WheelStep, WheelDirection::Up},
    FactoryAction{ActionType::MouseFunction, MouseFunction::WheelStep, WheelDirection::Down},
    FactoryAction{ActionType::DpiFunction, 1, DpiFunction::Down},
    FactoryAction{ActionType::MouseFunction, MouseFunction::FireKey, {}},
};

} // namespace

FactoryVariant factoryVariantFor(const QString &deviceName)
{
    // The match is case-sensitive and may sit anywhere in the name; other names, an empty one
    // included, give Standard.
    return deviceName.contains(QLatin1String("R4")) ? FactoryVariant::R4 : FactoryVariant::Standard;
}

bool isAtFactoryAction(const ButtonAction &action, FactoryVariant variant)
{
    const SlotRules &rules = variant == FactoryVariant::R4 ? r4Rules : standardRules;
    // The range tests must come before the subscript, which would otherwise read outside the
    // array.
    if (action.index < 0 || action.index >= int(std::size(rules)) || !rules[action.index])
        return false;
    const FactoryAction &factory = *rules[action.index];
    // code3 takes no part in the comparison.
    return action.type == factory.type && action.code1 == factory.code1
        && (!factory.code2 || action.code2 == *factory.code2);
}

bool isTableAtFactory(const ButtonTable &table, FactoryVariant variant)
{
    // An empty table counts as being at factory.
    return std::all_of(table.cbegin(), table.cend(),
                       [variant](const ButtonAction &action) { return isAtFactoryAction(action, variant); });
}

} // namespace pelmar
