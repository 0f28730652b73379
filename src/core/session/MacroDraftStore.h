#pragma once

#include "device/link/MacroRecord.h"

#include <QString>

#include <optional>

namespace pelmar {

class KeyValueStore;

// A macro the user was still making or changing when its view went away
// without being closed (the mouse was unplugged and the page left with it).
struct MacroDraft
{
    // The stored macro an edit draft changes: its number, and its name at
    // the time, so that a list changed meanwhile is not edited in the wrong
    // place.
    struct Edited
    {
        int number = -1;
        QString name;

        bool operator==(const Edited &) const = default;
    };

    MacroRecord macro;
    // Nothing for a macro that is not in the list yet.
    std::optional<Edited> edits;

    bool operator==(const MacroDraft &) const = default;
};

// The one draft of a device name, kept on the PC until it is saved or
// discarded, under "macro_draft_" + device name. The entry is a stored
// macro's record (name, type, actions and whatever members other versions
// wrote), an edit draft with one member more: "draftOf": { number, name }.
class MacroDraftStore
{
public:
    static inline const QString storageKeyPrefix = QStringLiteral("macro_draft_");
    static constexpr const char *editsMember = "draftOf";

    MacroDraftStore(KeyValueStore &storage, QString deviceName);

    QString storageKey() const { return storageKeyPrefix + m_deviceName; }

    // Nothing when no draft is stored. An entry that cannot be read is kept
    // aside (key + ".unreadable-<time>") and removed, like a stored list.
    std::optional<MacroDraft> load() const;
    // Replaces the stored draft. False when the store refused it.
    [[nodiscard]] bool keep(const MacroDraft &draft) const;
    [[nodiscard]] bool remove() const;

private:
    KeyValueStore &m_storage;
    QString m_deviceName;
};

} // namespace pelmar
