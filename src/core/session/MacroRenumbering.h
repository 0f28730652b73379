#pragma once

#include "keys/ButtonAction.h"
#include "keys/Translate.h"
#include "session/Profile.h"

#include <QList>

// Buttons name a macro by its position in the macro list. When a macro is
// deleted every macro behind it moves up one position, so the references
// have to follow, or a button silently plays the macro that took the place.

namespace pelmar {

// The table after macro `deleted` is gone: buttons that played it get their
// own function back (or keep the reference when they have none), and buttons
// that play a later macro point one position lower.
ButtonTable renumberAfterMacroDeleted(const ButtonTable &table, int deleted, const Translate &translate);

// Every profile of the device after macro `deleted` is gone: the profile at
// `profileIndex` takes `liveTable` (the page's current table, already
// renumbered), every other profile has its own table renumbered. Profiles
// without a readable button list stay as they are.
QList<Profile> renumberProfilesAfterMacroDeleted(const QList<Profile> &profiles, int deleted, int profileIndex,
                                                 const ButtonTable &liveTable, const Translate &translate);

} // namespace pelmar
