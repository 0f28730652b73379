#pragma once

#include "device/link/MacroRecord.h"

#include <QCoro/QCoroTask>

namespace pelmar {

class DeviceSession;

// Bringing the mouse up to date after the macro list changed: the whole list
// goes to the macro memory, then the button table follows with every macro
// reference carrying its macro's current type.

// Bytes of macro memory the list needs, and whether the mouse can hold it.
int macroImageBytes(const MacroList &macros);
int macroMemoryCapacity();
bool fitsMacroMemory(const MacroList &macros);

enum class TableWrite {
    // Queued while the upload's first frame is on the wire, so the mouse
    // takes the table between the first and second frames (a new macro).
    DuringUpload,
    // Queued once the upload has been committed (a changed or deleted macro).
    AfterUpload,
};

// With a mouse connected: uploads `macros`, refreshes the macro types of the
// live table, stores it in the active profile and writes it to the
// mouse, in the order `tableWrite` says. Ends when both writes have finished
// (or at once without a mouse); stops early when the session goes away.
QCoro::Task<> sendMacrosAndTable(DeviceSession &session, MacroList macros, TableWrite tableWrite);

// Deletes macro `number` everywhere: buttons that played it get their own
// function back and references to later macros move down by one, in the live
// table and in every stored profile of the device; the macro leaves the list;
// with a mouse connected the new list and then the table are sent. False,
// with nothing changed, when there is no such macro.
QCoro::Task<bool> deleteMacroEverywhere(DeviceSession &session, int number);

} // namespace pelmar
