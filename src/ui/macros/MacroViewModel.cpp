/*
 * Drives the macro view from opening to closing: name, play mode and editor for a new macro, the
 * editor at once for a stored one. Changes gather in m_working through setWorkingMacro and reach
 * the list only through store(), which checks the memory, updates the MacroStore and starts the
 * upload. Unsaved work is judged against m_lastSaved, while exit() goes by m_saved. When the
 * device goes away, unsaved work is kept as a draft, which offerDraft brings back into a closed
 * view; saving or closing drops it.
 */
#include "macros/MacroViewModel.h"

#include "common/Logging.h"
#include "components/NotificationService.h"
#include "i18n/Placeholders.h"
#include "session/JsonVariant.h"
#include "session/MacroSync.h"

namespace pelmar {

namespace {

constexpr int memoryFullDurationMs = 5000;
// Long enough to read both lines of the toast that says a draft came back.
constexpr int draftRestoredDurationMs = 10000;

// A list and not a range, as 1 is no play mode here. 4 is accepted for any device;
// MacroEditorModel::typeChoices decides whether it is offered.
bool isMacroType(int type)
{
    return type == 0 || type == 2 || type == 3 || type == 4;
}

// The type needs setting because 0 is a real play mode; page() shows the type choice as long as it
// finds noType.
MacroRecord blankMacro()
{
    MacroRecord macro;
    macro.type = MacroViewModel::noType;
    return macro;
}

} // namespace

MacroViewModel::MacroViewModel(QObject *parent)
    : QObject(parent)
    , m_working(blankMacro())
{
}

void MacroViewModel::setSession(DeviceSession *session)
{
    if (m_session == session)
        return;
    // Without this the old session could still keep or bring back drafts in this view.
    disconnect(m_deviceStatusConnection);
    disconnect(m_deviceNameConnection);
    m_session = session;
    if (m_session) {
        // The page leaves on any removal: the view goes with it unclosed.
        m_deviceStatusConnection = connect(m_session, &DeviceSession::deviceStatusChanged, this, [this] {
            // Acts once the status has turned false, while the view still holds the macro.
            if (m_session && !m_session->deviceStatus())
                keepDraft();
        });
        // The name comes once the device's macros are loaded.
        m_deviceNameConnection = connect(m_session, &DeviceSession::deviceNameChanged, this, &MacroViewModel::offerDraft);
    }
    emit sessionChanged();
    // The session may have its device name already, and then deviceNameChanged need not come
    // again. Without a name offerDraft does nothing.
    offerDraft();
}

bool MacroViewModel::hasUnsavedWork() const
{
    switch (m_mode) {
    // Until the first save a named creation counts as unsaved whatever it holds; after that only a
    // difference from m_lastSaved does.
    case Mode::Creating:
        // The name is the first thing a creation view makes.
        return !m_working.name.isEmpty() && !(m_created && m_working == m_lastSaved);
    case Mode::Editing:
        // Compares contents, so a change that is taken back by hand leaves nothing unsaved.
        return !(m_working == m_lastSaved);
    case Mode::Closed:
        break;
    }
    return false;
}

MacroViewModel::Page MacroViewModel::page() const
{
    if (m_mode == Mode::Creating) {
        // The name comes before the play mode, so a creation with neither starts at naming.
        // Editing skips both steps, and a closed view also answers Editor.
        if (m_working.name.isEmpty())
            return Page::Naming;
        if (m_working.type == noType)
            return Page::Type;
    }
    return Page::Editor;
}

QString MacroViewModel::pageName() const
{
    switch (page()) {
    case Page::Naming:
        return QStringLiteral("naming");
    case Page::Type:
        return QStringLiteral("type");
    case Page::Editor:
        break;
    }
    return QStringLiteral("editor");
}

QVariantMap MacroViewModel::workingMacroMap() const
{
    return jsonToVariant(m_working.toJson()).toMap();
}

// Agrees with page() being Editor, except that a closed view has no header.
bool MacroViewModel::headerShown() const
{
    switch (m_mode) {
    case Mode::Creating:
        return !m_working.name.isEmpty() && m_working.type != noType;
    case Mode::Editing:
        return true;
    case Mode::Closed:
        break;
    }
    return false;
}

void MacroViewModel::setRecording(bool recording)
{
    if (m_recording == recording)
        return;
    m_recording = recording;
    emit recordingChanged();
}

void MacroViewModel::openCreation()
{
    // Left true from an earlier creation, this would make the first save replace the list's last
    // macro instead of adding one.
    m_created = false;
    m_lastSaved = blankMacro();
    open(Mode::Creating, blankMacro());
}

bool MacroViewModel::openEdit(int number)
{
    if (!m_session || number < 0 || number >= m_session->macro()->count())
        return false;
    m_editedNumber = number;
    m_lastSaved = m_session->macro()->macroList().at(number);
    open(Mode::Editing, m_lastSaved);
    return true;
}

// Shared start of creating, editing and restoring. Callers first set m_lastSaved and either
// m_created or m_editedNumber, since the signals sent here let views read the state at once.
void MacroViewModel::open(Mode mode, const MacroRecord &working)
{
    setExitDialogOpen(false);
    setSaved(false);
    setRecording(false);
    m_mode = mode;
    emit modeChanged();
    setWorkingMacro(working);
    // The page and header follow the mode too, even when the working macro is the same.
    emit workingMacroChanged();
    // setWorkingMacro compares the header before and after its own change, when the mode is
    // already the new one. Going from Closed to Editing it sees true both times and stays silent,
    // so the signal is sent here.
    emit headerShownChanged();
}

void MacroViewModel::close()
{
    // Sent while the mode and the working macro are still in place, so handlers can read them.
    emit closing();
    setExitDialogOpen(false);
    setRecording(false);
    m_mode = Mode::Closed;
    m_editedNumber = -1;
    emit modeChanged();
    setWorkingMacro(blankMacro());
    emit workingMacroChanged();
    emit headerShownChanged();
    // Closing is the user's choice: what the view held is saved or given up.
    dropDraft();
}

// Made anew for each use, so it follows the current device name. m_session is used unchecked:
// callers make sure that it is set.
MacroDraftStore MacroViewModel::drafts() const
{
    return MacroDraftStore(m_session->macro()->storage(), m_session->macro()->deviceName());
}

// Names the list entry that a save would replace, or nothing if a save would add one. The name is
// the last saved one and not one typed since, because restore() compares it with the list.
std::optional<MacroDraft::Edited> MacroViewModel::storedCounterpart() const
{
    if (m_mode == Mode::Editing)
        return MacroDraft::Edited{m_editedNumber, m_lastSaved.name};
    // A created macro stays the list's last while its view is open.
    if (m_mode == Mode::Creating && m_created && m_session && m_session->macro()->count() > 0)
        return MacroDraft::Edited{m_session->macro()->count() - 1, m_lastSaved.name};
    return std::nullopt;
}

void MacroViewModel::keepDraft()
{
    // Drafts are filed under the device name, so without one there is nowhere to put them.
    if (!m_session || m_session->macro()->deviceName().isEmpty())
        return;
    // A draft brought back and changed back since is no unsaved work either.
    if (!hasUnsavedWork()) {
        dropDraft();
        return;
    }
    if (drafts().keep(MacroDraft{m_working, storedCounterpart()}))
        m_draftStored = true;
    else
        qCWarning(lcUi).noquote() << "the unsaved macro" << m_working.name << "could not be kept as a draft";
}

void MacroViewModel::offerDraft()
{
    // An open view is left alone: a device name arriving during an edit must not replace the work
    // with an older draft.
    if (!m_session || isOpen() || m_session->macro()->deviceName().isEmpty())
        return;
    const std::optional<MacroDraft> draft = drafts().load();
    if (!draft)
        return;
    // The draft stays in storage after it is shown; this flag lets the next save or close remove
    // it.
    m_draftStored = true;
    restore(*draft);

    NotificationService::Toast toast;
    toast.title = text(QStringLiteral("macroDraftRestored"));
    // Reads the name from m_working, so this has to come after restore().
    toast.description = placeholders::fill(text(QStringLiteral("macroDraftRestoredHint")),
                                           {{QStringLiteral("name"), m_working.name}},
                                           placeholders::ValueEscaping::None);
    toast.status = NotificationService::info;
    toast.durationMs = draftRestoredDurationMs;
    toast.isClosable = true;
    NotificationService::instance()->show(toast);
}

void MacroViewModel::restore(const MacroDraft &draft)
{
    const MacroList &macros = m_session->macro()->macroList();
    const std::optional<MacroDraft::Edited> &edits = draft.edits;
    // The number alone is not enough, as deleting a macro shifts those after it. A draft of number
    // 2 counts as an edit only if entry 2 still has the saved name; otherwise it opens as a
    // creation, so another macro is not overwritten.
    if (edits && edits->number < macros.size() && macros.at(edits->number).name == edits->name) {
        m_editedNumber = edits->number;
        // Taken from the list and not from the draft, so the restored changes show up as unsaved.
        m_lastSaved = macros.at(edits->number);
        open(Mode::Editing, draft.macro);
        return;
    }
    // A new macro, or one deleted or moved since: its save adds it anew.
    m_created = false;
    m_lastSaved = blankMacro();
    open(Mode::Creating, draft.macro);
}

void MacroViewModel::dropDraft()
{
    if (!m_draftStored || !m_session)
        return;
    // If the removal fails the flag stays set, and the next save or close tries again.
    if (drafts().remove())
        m_draftStored = false;
}

bool MacroViewModel::enterName(const QString &text)
{
    // An empty name is refused because page() reads it as not named yet.
    if (m_mode != Mode::Creating || text.isEmpty())
        return false;
    MacroRecord named = m_working;
    named.name = text.left(nameLimit);
    setWorkingMacro(named);
    return true;
}

void MacroViewModel::rename(const QString &text)
{
    if (!isOpen())
        return;
    MacroRecord named = m_working;
    // An empty text is replaced, since in a creation view an empty name would lead back to the
    // naming page and block the save.
    named.name = text.isEmpty() ? defaultName : text.left(nameLimit);
    setWorkingMacro(named);
}

bool MacroViewModel::nameExists(const QString &text) const
{
    return m_session && m_session->macro()->checkName(text);
}

void MacroViewModel::chooseType(int type)
{
    if (!isOpen() || !isMacroType(type))
        return;
    MacroRecord typed = m_working;
    typed.type = type;
    setWorkingMacro(typed);
}

void MacroViewModel::takeEdited(const QVariantMap &changed)
{
    if (!isOpen())
        return;
    // Expects a whole record, as MacroEditorModel::edited carries it. A map that cannot be read
    // leaves the working macro as it was.
    std::optional<MacroRecord> record = MacroRecord::fromJson(variantToJson(changed));
    if (!record)
        return;
    // The editor does not edit the name; the header's name editor does.
    record->name = m_working.name;
    setWorkingMacro(*record);
}

void MacroViewModel::setWorkingMacro(const MacroRecord &macro)
{
    // Read before m_working changes. Choosing a type for a named creation turns the header from
    // hidden to shown, and only such a switch sends headerShownChanged.
    const bool headerWasShown = headerShown();
    if (!(m_working == macro)) {
        m_working = macro;
        emit workingMacroChanged();
    }
    if (headerShown() != headerWasShown)
        emit headerShownChanged();
}

bool MacroViewModel::save()
{
    switch (store()) {
    case SaveOutcome::Stored:
        showNotice(QStringLiteral("saveSuccess"));
        return true;
    case SaveOutcome::NotStored:
        showNotice(QStringLiteral("saveFail"));
        return false;
    // storeCreated or storeEdited has already shown the toast with the figures, so no second
    // notice follows.
    case SaveOutcome::MemoryFull:
        return false;
    }
    return false;
}

MacroViewModel::SaveOutcome MacroViewModel::store()
{
    if (!m_session)
        return SaveOutcome::NotStored;
    // A closed view has nothing to store and counts as not stored.
    const SaveOutcome outcome = m_mode == Mode::Creating ? storeCreated()
        : m_mode == Mode::Editing                       ? storeEdited()
                                                        : SaveOutcome::NotStored;
    // A refused save leaves unsaved work, whatever an earlier save stored.
    setSaved(outcome == SaveOutcome::Stored);
    if (outcome == SaveOutcome::Stored)
        dropDraft();
    return outcome;
}

MacroViewModel::SaveOutcome MacroViewModel::storeCreated()
{
    // A macro without a name or a play mode cannot be played: nothing is stored.
    if (m_working.name.isEmpty() || m_working.type == noType)
        return SaveOutcome::NotStored;
    MacroStore &store = *m_session->macro();
    // A copy with the change applied is measured first, so a macro that does not fit leaves the
    // store and m_created untouched.
    MacroList macros = store.macroList();
    // 1. The first save adds the macro; later ones replace it.
    if (m_created && !macros.isEmpty())
        macros.last() = m_working;
    else
        macros.append(m_working);
    if (!fitsMacroMemory(macros)) {
        showMemoryFull(macros);
        return SaveOutcome::MemoryFull;
    }
    // The store takes the list before the upload starts. Stored therefore means kept here, not
    // that the mouse has taken it.
    store.setMacroList(macros);
    m_created = true;
    m_lastSaved = m_working;
    // 2.
    track(sendMacrosAndTable(*m_session, macros, TableWrite::DuringUpload));
    return SaveOutcome::Stored;
}

MacroViewModel::SaveOutcome MacroViewModel::storeEdited()
{
    MacroStore &store = *m_session->macro();
    // The list may have become shorter since the view was opened.
    if (m_editedNumber < 0 || m_editedNumber >= store.count())
        return SaveOutcome::NotStored;
    // This copy serves the memory check; changeMacro makes the real change, and the list it
    // returns is the one sent to the mouse.
    MacroList macros = store.macroList();
    macros[m_editedNumber] = m_working;
    if (!fitsMacroMemory(macros)) {
        showMemoryFull(macros);
        return SaveOutcome::MemoryFull;
    }
    // 1.
    macros = store.changeMacro(m_editedNumber, m_working);
    m_lastSaved = m_working;
    // 2.
    track(sendMacrosAndTable(*m_session, macros, TableWrite::AfterUpload));
    return SaveOutcome::Stored;
}

void MacroViewModel::resetActions()
{
    if (!isOpen())
        return;
    // Name and play mode stay, and the stored macro keeps its actions until the next save.
    MacroRecord emptied = m_working;
    emptied.actions.clear();
    setWorkingMacro(emptied);
    showNotice(QStringLiteral("haveReset"));
}

void MacroViewModel::exit()
{
    if (!isOpen())
        return;
    // Opening a view clears m_saved, so the dialog also appears when nothing has been changed
    // since.
    if (m_saved) {
        // What changed after the last save is dropped.
        close();
        return;
    }
    setExitDialogOpen(true);
}

void MacroViewModel::saveAndExit()
{
    if (!isOpen())
        return;
    setExitDialogOpen(false);
    // Calls store() and not save(), which answers false for both failures. Here they differ:
    // NotStored closes the view, MemoryFull leaves it open.
    switch (store()) {
    case SaveOutcome::Stored:
        showNotice(QStringLiteral("saveSuccess"));
        close();
        break;
    case SaveOutcome::NotStored:
        showNotice(QStringLiteral("saveFail"));
        close();
        break;
    case SaveOutcome::MemoryFull:
        // The working macro stays in the view so that nothing is lost.
        break;
    }
}

void MacroViewModel::exitDirectly()
{
    if (isOpen())
        close();
}

void MacroViewModel::cancelExit()
{
    setExitDialogOpen(false);
}

void MacroViewModel::setSaved(bool saved)
{
    if (m_saved == saved)
        return;
    m_saved = saved;
    emit savedChanged();
}

void MacroViewModel::setExitDialogOpen(bool open)
{
    if (m_exitDialogOpen == open)
        return;
    m_exitDialogOpen = open;
    emit exitDialogOpenChanged();
}

QString MacroViewModel::text(const QString &key) const
{
    // Without a session there is no translation, and the key itself is shown.
    return m_session ? m_session->translate()(key) : key;
}

void MacroViewModel::showNotice(const QString &key)
{
    emit notice(text(key));
}

void MacroViewModel::showMemoryFull(const MacroList &macros)
{
    // Gets the list that was refused, so the used figure is what the save would have needed and
    // not what is stored now.
    NotificationService::Toast toast;
    toast.title = placeholders::fill(text(QStringLiteral("macroMemoryFull")),
                                     {{QStringLiteral("used"), macroImageBytes(macros)},
                                      {QStringLiteral("capacity"), macroMemoryCapacity()}},
                                     placeholders::ValueEscaping::None);
    toast.status = NotificationService::error;
    toast.durationMs = memoryFullDurationMs;
    toast.isClosable = true;
    NotificationService::instance()->show(toast);
}

void MacroViewModel::track(QCoro::Task<> sync)
{
    // Saves may overlap while uploads run. Two of them count 1, 2, 1, 0, and syncingChanged is
    // sent at the first and the last step only.
    ++m_pendingSyncs;
    if (m_pendingSyncs == 1)
        emit syncingChanged();
    // Comes after the counting, because the coroutine starts at once and may finish before this
    // call returns.
    trackUntilDone(std::move(sync));
}

QCoro::Task<> MacroViewModel::trackUntilDone(QCoro::Task<> sync)
{
    // The view may be destroyed while the upload runs, so members are touched after the wait only
    // if it still exists. The task is taken by value, which keeps it alive in the coroutine until
    // it is done.
    const QPointer<MacroViewModel> self(this);
    co_await sync;
    if (!self)
        co_return;
    --m_pendingSyncs;
    emit syncFinished();
    if (m_pendingSyncs == 0)
        emit syncingChanged();
}

} // namespace pelmar
