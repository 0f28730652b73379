/*
 * Shifts macro references in button tables after one macro leaves the list; the profile version
 * runs the table version on each readable stored table except the one the caller supplies.
 */
#include "session/MacroRenumbering.h"

#include "keys/MacroReferences.h"

namespace pelmar {

ButtonTable renumberAfterMacroDeleted(const ButtonTable &table, int deleted, const Translate &translate)
{
    ButtonTable renumbered = releaseDeletedMacro(table, deleted, translate);
    for (ButtonAction &action : renumbered) {
        // With deleted = 2, a code1 of 5 becomes 4 while a code1 of 1 stays.
        if (action.type == ActionType::Macro && action.code1 > deleted)
            --action.code1;
    }
    return renumbered;
}

QList<Profile> renumberProfilesAfterMacroDeleted(const QList<Profile> &profiles, int deleted, int profileIndex,
                                                 const ButtonTable &liveTable, const Translate &translate)
{
    QList<Profile> renumbered = profiles;
    for (qsizetype i = 0; i < renumbered.size(); ++i) {
        Profile &profile = renumbered[i];
        if (i == profileIndex) {
            // Renumbering this table again would lower its later references twice, 5 to 3 instead
            // of 4.
            profile.setMouseKeys(liveTable);
            continue;
        }
        if (const std::optional<ButtonTable> keys = profile.mouseKeys())
            profile.setMouseKeys(renumberAfterMacroDeleted(*keys, deleted, translate));
    }
    return renumbered;
}

} // namespace pelmar
