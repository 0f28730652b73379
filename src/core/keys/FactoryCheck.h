#pragma once

#include "keys/ButtonAction.h"

#include <QString>

namespace pelmar {

// Which slots count as "at their factory action" depends on the model family:
// models whose name contains "R4" keep DPI and wheel functions in slots 5 to 9.
enum class FactoryVariant { Standard, R4 };

FactoryVariant factoryVariantFor(const QString &deviceName);

// Whether `action` still holds the factory function of the slot named by its
// `index`. Slots without a factory function always count as changed.
bool isAtFactoryAction(const ButtonAction &action, FactoryVariant variant);

// Whether every record of `table` is at its factory action.
bool isTableAtFactory(const ButtonTable &table, FactoryVariant variant);

} // namespace pelmar
