#pragma once

#include "keys/ButtonAction.h"

#include <array>
#include <initializer_list>

namespace pelmar::test {

// A button table from {type, code1, code2, code3} rows; each record's index
// and keyValue are its position.
inline ButtonTable buttonTableOf(std::initializer_list<std::array<int, 4>> entries)
{
    ButtonTable table;
    for (const auto &entry : entries) {
        ButtonAction action;
        action.index = action.keyValue = int(table.size());
        action.type = entry[0];
        action.code1 = entry[1];
        action.code2 = entry[2];
        action.code3 = entry[3];
        table.append(action);
    }
    return table;
}

} // namespace pelmar::test
