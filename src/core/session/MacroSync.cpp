/*
 * Measures a macro list against the mouse's macro memory and carries list changes to the mouse.
 * Sending starts the upload, builds the button table from the session's live keys and the macros'
 * types, and puts that table in the session, the active profile and the mouse. Deleting renumbers
 * the button references first, then shortens the list and passes the shorter list to the same send
 * routine.
 */
#include "session/MacroSync.h"

#include "common/Logging.h"
#include "device/link/ConnectedMouse.h"
#include "device/link/MacroImage.h"
#include "device/link/MouseProtocol.h"
#include "keys/MacroReferences.h"
#include "session/DeviceSession.h"
#include "session/MacroRenumbering.h"

#include <QPointer>

namespace pelmar {

namespace {

QList<int> macroTypes(const MacroList &macros)
{
    QList<int> types;
    for (const MacroRecord &macro : macros)
        types.append(macro.type);
    return types;
}

} // namespace

int macroImageBytes(const MacroList &macros)
{
    return int(macros::buildImage(macros).size());
}

int macroMemoryCapacity()
{
    return protocol::macroBankSize;
}

bool fitsMacroMemory(const MacroList &macros)
{
    // Both limits are inclusive: a list that fills the last slot or the last byte still fits.
    return macros.size() <= protocol::macroSlots && macroImageBytes(macros) <= macroMemoryCapacity();
}

QCoro::Task<> sendMacrosAndTable(DeviceSession &session, MacroList macros, TableWrite tableWrite)
{
    // The shared pointer keeps the mouse object alive across the waits below, even if the session
    // lets go of it.
    const std::shared_ptr<ConnectedMouse> mouse = session.connectedMouse();
    if (!mouse)
        co_return;
    QPointer<DeviceSession> self(&session);
    const FlowMark flow = mouse->api().markFlow();

    // A QCoro task starts running when it is called, so the upload is under way here and co_await
    // only collects its result.
    QCoro::Task<MacroUploadResult> upload = mouse->setMacro(macros);
    if (tableWrite == TableWrite::AfterUpload) {
        const MacroUploadResult uploaded = co_await upload;
        if (!uploaded.ok())
            qCWarning(lcSession).noquote() << "macro upload refused:" << uploaded.message;
        if (!self)
            co_return;
    }

    // The live keys are read after the wait, so button changes made during an AfterUpload upload
    // are included.
    const ButtonTable table = refreshMacroTypes(session.mouseKeys(), macroTypes(macros));
    session.setMouseKeys(table);
    session.profile()->updateActiveMouseKeys(table);
    QCoro::Task<bool> tableWritten = mouse->setMouseKeys(table);

    // The session is not touched from here on, so this wait needs no check that it still exists.
    if (tableWrite == TableWrite::DuringUpload) {
        const MacroUploadResult uploaded = co_await upload;
        if (!uploaded.ok())
            qCWarning(lcSession).noquote() << "macro upload refused:" << uploaded.message;
    }
    co_await tableWritten;
}

QCoro::Task<bool> deleteMacroEverywhere(DeviceSession &session, int number)
{
    MacroStore &store = *session.macro();
    if (number < 0 || number >= store.count())
        co_return false;

    // 1. The page's table and every stored profile.
    const ButtonTable live = renumberAfterMacroDeleted(session.mouseKeys(), number, session.translate());
    session.setMouseKeys(live);
    const Translate translate = session.translate();
    session.profile()->setProfiles([&](const QList<Profile> &profiles) {
        // The live table belongs to the profile active as stored now.
        const int active = ProfileStore::activeIndexOf(profiles).value_or(-1);
        // With no active profile the index is -1, which matches none, and each profile has its own
        // table renumbered.
        return renumberProfilesAfterMacroDeleted(profiles, number, active, live, translate);
    });

    // 2. The list.
    store.deleteMacro(number);

    // 3. The mouse: the memory first, so that no button names a slot the
    // memory does not hold yet.
    co_await sendMacrosAndTable(session, store.macroList(), TableWrite::AfterUpload);
    co_return true;
}

} // namespace pelmar
