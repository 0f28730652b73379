/*
 * Three-way merges of the settings block and the button table. Both start from a copy of the
 * writer's version and replace only what the writer left as it was.
 */
#include "device/link/MemoryMerge.h"

#include "device/link/MouseProtocol.h"

#include <algorithm>

namespace pelmar::memory_merge {

namespace {

bool sameBytes(const ButtonAction &a, const ButtonAction &b)
{
    return a.type == b.type && a.code1 == b.code1 && a.code2 == b.code2 && a.code3 == b.code3;
}

} // namespace

MouseConfig settings(const MouseConfig &base, const MouseConfig &mine, const MouseConfig &current)
{
    MouseConfig merged = mine;
    for (const MouseConfig::NamedField &named : MouseConfig::fields) {
        // With base 3 and current 5, mine 3 gives 5 and mine 4 stays 4. Two empty fields count as
        // equal.
        if (mine.*(named.field) == base.*(named.field))
            merged.*(named.field) = current.*(named.field);
    }
    return merged;
}

ButtonTable buttons(const ButtonTable &base, const ButtonTable &mine, const ButtonTable &current)
{
    ButtonTable merged = mine;
    // Entries beyond the shortest table, or beyond the assignable buttons, stay as in `mine`.
    const qsizetype count = std::min({qsizetype(protocol::assignableButtons), mine.size(), base.size(), current.size()});
    for (qsizetype i = 0; i < count; ++i) {
        if (!sameBytes(mine.at(i), base.at(i)) || sameBytes(mine.at(i), current.at(i)))
            continue;
        ButtonAction &entry = merged[i];
        entry.type = current.at(i).type;
        entry.code1 = current.at(i).code1;
        entry.code2 = current.at(i).code2;
        entry.code3 = current.at(i).code3;
    }
    return merged;
}

} // namespace pelmar::memory_merge
