#pragma once

#include "device/link/MacroRecord.h"
#include "session/DeviceSession.h"
#include "session/MacroDraftStore.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QVariantMap>

namespace pelmar {

// The logic of the full-window macro views: the creation view (name, then
// type, then the editor) and the edit view of one macro, each with its
// working macro, the name editor, Save, Reset and Exit.
//
// Saving stores the list at once and brings the mouse up to date in the
// background; `syncing` is true until the mouse has taken everything.
//
// Work that is not saved when the mouse goes away (the page leaves with it)
// is kept as the device's draft, and the next view model of that device
// opens its view with it. Saving or closing the view ends the draft.
class MacroViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pelmar::DeviceSession *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(Mode mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY modeChanged)
    Q_PROPERTY(Page page READ page NOTIFY workingMacroChanged)
    // For the views: "naming", "type" or "editor"; whether this is the creation view.
    Q_PROPERTY(QString pageName READ pageName NOTIFY workingMacroChanged)
    Q_PROPERTY(bool creating READ creating NOTIFY modeChanged)
    // The working macro as stored: { name, type, actions }.
    Q_PROPERTY(QVariantMap workingMacro READ workingMacroMap NOTIFY workingMacroChanged)
    Q_PROPERTY(QString name READ name NOTIFY workingMacroChanged)
    Q_PROPERTY(int type READ type NOTIFY workingMacroChanged)
    // Whether the header shows the name editor, Save and Reset.
    Q_PROPERTY(bool headerShown READ headerShown NOTIFY headerShownChanged)
    Q_PROPERTY(bool saved READ saved NOTIFY savedChanged)
    // Reported by the editor; the header is disabled meanwhile.
    Q_PROPERTY(bool recording READ recording WRITE setRecording NOTIFY recordingChanged)
    Q_PROPERTY(bool exitDialogOpen READ exitDialogOpen NOTIFY exitDialogOpenChanged)
    Q_PROPERTY(int editedNumber READ editedNumber NOTIFY modeChanged)
    Q_PROPERTY(bool syncing READ syncing NOTIFY syncingChanged)
    Q_PROPERTY(int maxNameLength READ maxNameLength CONSTANT)
    Q_PROPERTY(QString namePlaceholder READ namePlaceholder CONSTANT)

public:
    enum class Mode { Closed, Creating, Editing };
    Q_ENUM(Mode)
    enum class Page { Naming, Type, Editor };
    Q_ENUM(Page)

    static constexpr int nameLimit = 20;
    static constexpr int noType = -1;
    // Fixed in every language.
    static inline const QString defaultName = QStringLiteral("未命名");
    static inline const QString placeholder = QStringLiteral("为宏命名");

    explicit MacroViewModel(QObject *parent = nullptr);

    DeviceSession *session() const { return m_session; }
    void setSession(DeviceSession *session);
    Mode mode() const { return m_mode; }
    bool isOpen() const { return m_mode != Mode::Closed; }
    Page page() const;
    QString pageName() const;
    bool creating() const { return m_mode == Mode::Creating; }
    const MacroRecord &workingMacro() const { return m_working; }
    QVariantMap workingMacroMap() const;
    QString name() const { return m_working.name; }
    int type() const { return m_working.type; }
    bool headerShown() const;
    bool saved() const { return m_saved; }
    bool recording() const { return m_recording; }
    void setRecording(bool recording);
    bool exitDialogOpen() const { return m_exitDialogOpen; }
    int editedNumber() const { return m_editedNumber; }
    bool syncing() const { return m_pendingSyncs > 0; }
    int maxNameLength() const { return nameLimit; }
    QString namePlaceholder() const { return placeholder; }

    // The create button: a new creation view that has created nothing yet.
    Q_INVOKABLE void openCreation();
    // The edit icon of macro `number`: the edit view on a copy of it.
    Q_INVOKABLE bool openEdit(int number);

    // Enter on the naming page; an empty text changes nothing.
    Q_INVOKABLE bool enterName(const QString &text);
    // The name editor's tick or Enter; an empty text gives the default name.
    Q_INVOKABLE void rename(const QString &text);
    // Asked while a name is typed; names may repeat, so nothing is refused.
    Q_INVOKABLE bool nameExists(const QString &text) const;
    Q_INVOKABLE void chooseType(int type);
    // The editor's whole record after a change of type or actions.
    Q_INVOKABLE void takeEdited(const QVariantMap &changed);
    void setWorkingMacro(const MacroRecord &macro);

    // Save: true when the macro was stored (a notice says so either way).
    Q_INVOKABLE bool save();
    // The reset confirmation's Reset: the working macro loses its actions.
    Q_INVOKABLE void resetActions();
    // Exit: closes a saved view, else opens the exit dialog.
    Q_INVOKABLE void exit();
    Q_INVOKABLE void saveAndExit();
    Q_INVOKABLE void exitDirectly();
    Q_INVOKABLE void cancelExit();

signals:
    void sessionChanged();
    void modeChanged();
    void workingMacroChanged();
    void headerShownChanged();
    void savedChanged();
    void recordingChanged();
    void exitDialogOpenChanged();
    void syncingChanged();
    // A notice of the views (shown at the top for 2 seconds).
    void notice(const QString &text);
    // The mouse has taken the list and table of a save.
    void syncFinished();
    // The view is about to close: the editor must stop recording.
    void closing();

private:
    enum class SaveOutcome { Stored, NotStored, MemoryFull };
    SaveOutcome store();
    SaveOutcome storeCreated();
    SaveOutcome storeEdited();
    void showMemoryFull(const MacroList &macros);
    void showNotice(const QString &key);
    void track(QCoro::Task<> sync);
    QCoro::Task<> trackUntilDone(QCoro::Task<> sync);
    void open(Mode mode, const MacroRecord &working);
    void close();
    // Whether the working macro holds anything that is not stored.
    bool hasUnsavedWork() const;
    MacroDraftStore drafts() const;
    std::optional<MacroDraft::Edited> storedCounterpart() const;
    void keepDraft();
    void offerDraft();
    void restore(const MacroDraft &draft);
    void dropDraft();
    void setSaved(bool saved);
    void setExitDialogOpen(bool open);
    QString text(const QString &key) const;

    QPointer<DeviceSession> m_session;
    Mode m_mode = Mode::Closed;
    MacroRecord m_working;
    // The macro as last stored: the edit view's, or the creation view's once
    // created. The edit view's number.
    MacroRecord m_lastSaved;
    int m_editedNumber = -1;
    // Creation view: whether its macro is in the list yet (its first save).
    bool m_created = false;
    bool m_saved = false;
    bool m_recording = false;
    bool m_exitDialogOpen = false;
    int m_pendingSyncs = 0;
    // Whether the device's draft may be in the store: kept or offered here.
    bool m_draftStored = false;
    QMetaObject::Connection m_deviceStatusConnection;
    QMetaObject::Connection m_deviceNameConnection;
};

} // namespace pelmar
